#include "capture/screenshots.h"

#include <cstdio>
#include <vector>

#include "capture/overlay_capture.h"
#include "core/counter_file.h"
#include "core/messages.h"
#include "core/save_filter.h"
#include "win/failure_note.h"
#include "win/handles.h"
#include "win/message_box.h"
#include "win/system_library.h"
#include "win/text.h"

namespace vornelle::capture {
namespace {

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
    const auto enabled = win::ProcAddress<DwmIsCompositionEnabledFn>(dwm.get(), "DwmIsCompositionEnabled");
    const auto flush = win::ProcAddress<DwmFlushFn>(dwm.get(), "DwmFlush");
    BOOL composed = FALSE;
    if (!enabled || !flush || FAILED(enabled(&composed)) || !composed) return false;
    return SUCCEEDED(flush());
}

// Room for the longest path the system takes, so that no confirmed name is too long for the buffer.
constexpr DWORD FileNameCapacity = 32768;

std::wstring NumberedName(std::int32_t number, std::wstring_view extension)
{
    return win::Widen(FormatCounter(number)) + std::wstring(extension);
}

std::wstring DialogFailureText(DWORD error)
{
    wchar_t code[16] = {};
    std::swprintf(code, 16, L"0x%04lX", static_cast<unsigned long>(error));
    return win::Widen(ScreenshotDialogFailed.text) + code;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    if (!ReplaceFileBytes(path, bytes)) return false;
    // Only a disk file of every byte counts as saved: a device name such as NUL takes the bytes and keeps none.
    return DiskFileSize(path) == bytes.size();
}

void ScreenshotCommands::SaveScreenshot(const ScreenshotWindows& windows, const ScreenshotFormat& format)
{
    ConsoleAside aside(windows.consoleGeometry);
    LetTheScreenCatchUp();
    const std::vector<std::uint8_t> bytes = CaptureOverlayImage(
        gdiPlus_,
        {format.imageFormat, windows.overlay, windows.overlayGeometry.GetWidth(), windows.overlayGeometry.GetHeight()});
    // The number is used up before the dialog, also when the user cancels it. It goes past the
    // file's own count, which another copy of the program may have raised, and past every name
    // that already stands in the folder the dialog opens in.
    counter_.CatchUpWithCounterFile();
    const std::wstring folder = ProposedFolder();
    state_.screenshotCount = NextFreeCounter(state_.screenshotCount, [&](std::int32_t number) {
        return PathExists(folder + L"\\" + NumberedName(number, format.extension));
    });
    counter_.StoreScreenshotCounter();
    if (bytes.empty()) {
        win::ShowMessage(ScreenshotNotTaken);
        return;
    }
    const SaveChoice choice =
        AskWhereToSave(windows.console, folder, NumberedName(state_.screenshotCount, format.extension));
    switch (choice.outcome) {
        case win::DialogOutcome::Cancelled: return;
        case win::DialogOutcome::Failed:
            win::ShowMessage(win::Narrow(DialogFailureText(choice.error)), ScreenshotDialogFailed.caption);
            return;
        case win::DialogOutcome::Confirmed:
            win::ShowMessage(WriteWholeFile(choice.path, bytes) ? ScreenshotSaved : ScreenshotNotWritten);
            return;
    }
}

// The screenshot folder while it is there; once it has gone, the program directory, so that the
// dialog opens in a folder whose names were checked rather than in the last one it used.
std::wstring ScreenshotCommands::ProposedFolder() const
{
    const std::wstring folder = counter_.ScreenshotFolderPath();
    return IsFolder(folder) ? folder : counter_.Directory();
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

ScreenshotCommands::SaveChoice ScreenshotCommands::AskWhereToSave(HWND owner, const std::wstring& folder,
                                                                  const std::wstring& name)
{
    const std::wstring filter = win::Widen(DialogFilterList(ScreenshotFilterText));
    // A folder too long for the dialog's own paths is left out: the dialog then opens where the
    // system puts it.
    const bool folderFits = !folder.empty() && folder.size() < MAX_PATH;
    std::vector<wchar_t> file(FileNameCapacity, L'\0');
    name.copy(file.data(), FileNameCapacity - 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = FileNameCapacity;
    dialog.lpstrInitialDir = folderFits ? folder.c_str() : nullptr;
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    const win::SaveDialogResult result = win::ShowSaveDialog(dialog);
    SaveChoice choice{result.outcome, result.error, {}};
    if (result.outcome == win::DialogOutcome::Confirmed) choice.path = file.data();
    return choice;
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
    // A plain file of that name is never handed to the shell. A folder that has gone is not made
    // again: the shell's own message tells the user it is missing.
    if (PathExists(folder) && !IsFolder(folder)) return;
    if (!win::ShellOpen(folder.c_str(), L"", SW_SHOWNORMAL)) win::NoteFailure(L"opening the screenshot folder");
}

}  // namespace vornelle::capture
