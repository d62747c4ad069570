// Program-wide services that a window's command reaches but does not own.
#pragma once

namespace vornelle {

class ProgramCommands {
public:
    virtual ~ProgramCommands() = default;
    // Ends the program at once with exit code 0; does not return.
    virtual void ExitProgram() = 0;
    virtual void ShowHelp() = 0;
    virtual void ShowUpdatePage() = 0;
    // Opens the console as a modal window; returns once it has been destroyed.
    virtual void OpenConsole() = 0;
};

}  // namespace vornelle
