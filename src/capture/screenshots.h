// The console's screenshot commands: save a numbered picture of the overlay's area, clear the
// counter, open the screenshot folder. They own the counter store.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "capture/counter_store.h"
#include "capture/file_io.h"
#include "capture/gdiplus.h"
#include "core/image_format.h"
#include "core/screenshot_service.h"
#include "win/message_loop.h"
#include "win/system_library.h"
#include "win/window_adapters.h"

namespace vornelle::capture {

// The windows the screenshots work with, as the program keeps them for the whole run: the console
// moves aside and owns the dialog, the overlay's area is the picture.
struct ScreenshotWindows {
    win::Win32WindowGeometry& console;
    const win::Win32WindowGeometry& overlay;
};

class ScreenshotCommands : public ScreenshotService {
public:
    ScreenshotCommands(const GdiPlus& gdiPlus, win::MessageLoop& loop, CounterStore counter,
                       const ScreenshotWindows& windows)
        : gdiPlus_(gdiPlus), loop_(loop), counter_(std::move(counter)), windows_(windows)
    {
    }

    void LoadScreenshotCounter() override { counter_.LoadScreenshotCounter(); }
    void EnsureScreenshotFolder() override { counter_.EnsureScreenshotFolder(); }
    // Only while the console is open.
    void SaveScreenshot(ImageFormat format) override;
    void ClearScreenshotCount() override;
    // Opens the folder in the shell; a plain file of that name is never handed to the shell.
    void OpenScreenshotFolder() override;

    const CounterStore& Counter() const { return counter_; }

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
    win::MessageLoop& loop_;
    CounterStore counter_;
    ScreenshotWindows windows_;
};

}  // namespace vornelle::capture
