// The console's screenshot commands: save a numbered picture of the overlay's area, clear the
// counter, open the screenshot folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "capture/counter_store.h"
#include "capture/gdiplus.h"
#include "core/image_format.h"
#include "core/program_state.h"
#include "core/window_geometry.h"
#include "win/message_loop.h"
#include "win/system_library.h"

namespace vornelle::capture {

// The windows one screenshot works with.
struct ScreenshotWindows {
    HWND console;
    WindowGeometry& consoleGeometry;
    HWND overlay;
    const WindowGeometry& overlayGeometry;
};

struct ScreenshotFormat {
    ImageFormat imageFormat;
    std::wstring_view extension;
};

class ScreenshotCommands {
public:
    ScreenshotCommands(const GdiPlus& gdiPlus, ProgramState& state, CounterStore& counter, win::MessageLoop& loop)
        : gdiPlus_(gdiPlus), state_(state), counter_(counter), loop_(loop)
    {
    }

    void SaveScreenshot(const ScreenshotWindows& windows, const ScreenshotFormat& format);
    void ClearScreenshotCount();
    // Opens the folder in the shell; a plain file of that name is never handed to the shell.
    void OpenScreenshotFolder();

private:
    struct SaveChoice {
        win::DialogOutcome outcome;
        DWORD error;
        std::wstring path;
    };
    SaveChoice AskWhereToSave(HWND owner, const std::wstring& folder, const std::wstring& name,
                              std::wstring_view extension);
    void SaveConfirmed(const std::wstring& path, const std::wstring& proposed, std::wstring_view extension,
                       std::span<const std::uint8_t> bytes);
    // The text for a picture written to folder; name and takenName when it took another number.
    std::string SavedMessage(const std::wstring& folder, const std::wstring& name, const std::wstring& takenName) const;
    std::wstring ProposedFolder() const;
    std::wstring DialogFolder(std::wstring_view extension) const;
    void LetTheScreenCatchUp();

    const GdiPlus& gdiPlus_;
    ProgramState& state_;
    CounterStore& counter_;
    win::MessageLoop& loop_;
};

// Writes every byte and replaces the file only then, so a failure leaves the old file whole; true
// only when path is then a disk file of exactly that size.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes);
// The same under a name nothing has yet; whatever takes the name first is left as it is.
[[nodiscard]] NewFileOutcome WriteNewWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

}  // namespace vornelle::capture
