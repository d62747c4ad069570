#include "capture/screenshots.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "capture/overlay_capture.h"
#include "core/counter_file.h"
#include "core/messages.h"
#include "core/save_filter.h"
#include "win/handles.h"
#include "win/message_box.h"
#include "win/system_library.h"
#include "win/text.h"

namespace vornelle::capture {
namespace {

constexpr DWORD FileNameCapacity = 260;

// Far enough left of every monitor that no part of the console lies over the captured area.
std::int64_t OffScreenLeft(const WindowGeometry& console)
{
    return static_cast<std::int64_t>(GetSystemMetrics(SM_XVIRTUALSCREEN)) - console.GetWidth() - 100;
}

// Puts the console back at its left edge however the command ends.
class ConsoleAside {
public:
    explicit ConsoleAside(WindowGeometry& console) : console_(console), left_(console.GetLeft())
    {
        console_.SetLeft(OffScreenLeft(console_));
    }
    ~ConsoleAside() { console_.SetLeft(left_); }
    ConsoleAside(const ConsoleAside&) = delete;
    ConsoleAside& operator=(const ConsoleAside&) = delete;

private:
    WindowGeometry& console_;
    std::int32_t left_;
};

using DwmIsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
using DwmFlushFn = HRESULT(WINAPI*)();

// Waits for the next composition pass where the desktop is composed; false where it is not.
bool FlushComposition()
{
    static const win::UniqueModule dwm = win::LoadSystemLibrary(L"dwmapi.dll");
    if (!dwm) return false;
    auto enabled = reinterpret_cast<DwmIsCompositionEnabledFn>(
        reinterpret_cast<void*>(GetProcAddress(dwm.get(), "DwmIsCompositionEnabled")));
    auto flush = reinterpret_cast<DwmFlushFn>(reinterpret_cast<void*>(GetProcAddress(dwm.get(), "DwmFlush")));
    BOOL composed = FALSE;
    if (!enabled || !flush || FAILED(enabled(&composed)) || !composed) return false;
    return SUCCEEDED(flush());
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    win::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 20));
        DWORD done = 0;
        if (!WriteFile(file.get(), bytes.data() + written, chunk, &done, nullptr) || done == 0) return false;
        written += done;
    }
    return CloseHandle(file.release()) != FALSE;
}

void ScreenshotCommands::SaveScreenshot(const ScreenshotWindows& windows, const ScreenshotFormat& format)
{
    ConsoleAside aside(windows.consoleGeometry);
    LetTheScreenCatchUp();
    const std::vector<std::uint8_t> bytes =
        CaptureOverlayImage(gdiPlus_, {format.imageFormat, windows.overlay, windows.overlayGeometry.GetWidth(),
                                       windows.overlayGeometry.GetHeight()});
    // The number is used up before the dialog, also when the user cancels it.
    ++state_.screenshotCount;
    counter_.StoreScreenshotCounter();
    if (bytes.empty()) {
        win::ShowMessage(ScreenshotNotTaken);
        return;
    }
    const std::wstring initialName = win::Widen(FormatCounter(state_.screenshotCount)) + std::wstring(format.extension);
    const std::wstring path = AskWhereToSave(windows.console, initialName);
    if (path.empty()) return;
    win::ShowMessage(WriteWholeFile(path, bytes) ? ScreenshotSaved : ScreenshotNotWritten);
}

// The console has just left: the screen must show what lay beneath it before it is copied.
void ScreenshotCommands::LetTheScreenCatchUp()
{
    loop_.DispatchPending();
    if (FlushComposition()) return;
    // Without a compositor the windows beneath repaint what the console uncovered, other
    // programs' windows among them.
    constexpr DWORD RepaintWaitMs = 100;
    Sleep(RepaintWaitMs);
    loop_.DispatchPending();
}

std::wstring ScreenshotCommands::AskWhereToSave(HWND owner, const std::wstring& initialName)
{
    const std::wstring filter = win::Widen(DialogFilterList(ScreenshotFilterText));
    const std::wstring folder = counter_.ScreenshotFolderPath();
    std::vector<wchar_t> file(FileNameCapacity, L'\0');
    initialName.copy(file.data(), FileNameCapacity - 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = FileNameCapacity;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return {};
    return std::wstring(file.data());
}

void ScreenshotCommands::ClearScreenshotCount()
{
    state_.screenshotCount = 0;
    counter_.StoreScreenshotCounter();
    win::ShowMessage(CounterCleared);
}

void ScreenshotCommands::OpenScreenshotFolder()
{
    const std::wstring folder = counter_.ScreenshotFolderPath();
    // Recreated when it has gone; a plain file in its place is left alone.
    if (!PathExists(folder)) counter_.EnsureScreenshotFolder();
    if (!IsFolder(folder)) return;
    ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, L"", SW_SHOWNORMAL);
}

}  // namespace vornelle::capture
