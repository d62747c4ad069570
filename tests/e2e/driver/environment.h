// Changes to the test process's surroundings that a test undoes when it ends.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vornelle::e2e {

// Sets a variable of this process's environment (inherited by programs it starts), restores it at the end.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::wstring name, const std::wstring& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

// Makes the shell open addresses of the given schemes with a command of the test's own, through the class
// registrations under root (root\Software\Classes\<scheme>\shell\open\command); puts everything back at
// the end.
class ScopedUrlHandler {
public:
    ScopedUrlHandler(HKEY root, const std::vector<std::wstring>& schemes, const std::wstring& command);
    ~ScopedUrlHandler();
    ScopedUrlHandler(const ScopedUrlHandler&) = delete;
    ScopedUrlHandler& operator=(const ScopedUrlHandler&) = delete;

    bool Installed() const { return installed_; }

private:
    struct Saved {
        std::wstring scheme;
        // The first key on the way down to the command that was not there before, removed at the end.
        std::optional<std::wstring> createdKey;
        std::optional<std::wstring> previousCommand;
    };
    HKEY root_;
    std::vector<Saved> saved_;
    bool installed_ = true;
};

}  // namespace vornelle::e2e
