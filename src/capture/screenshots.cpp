#include "capture/screenshots.h"

#include <wchar.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "capture/overlay_capture.h"
#include "core/counter_file.h"
#include "core/messages.h"
#include "core/save_filter.h"
#include "core/save_report.h"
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

void ScreenshotCommands::SaveScreenshot(ImageFormat format)
{
    const HWND console = windows_.console.Window();
    if (!console) return;
    const std::wstring extension = win::Widen(FormatDefOf(format).extension);
    ConsoleAside aside(windows_.console);
    LetTheScreenCatchUp();
    const std::vector<std::uint8_t> bytes = CaptureOverlayImage(
        gdiPlus_, {format, windows_.overlay.Window(), windows_.overlay.GetWidth(), windows_.overlay.GetHeight()});
    // The number is used up before the dialog, also when the user cancels it. It goes past the
    // file's own count, which another copy of the program may have raised, and past every name
    // that already stands in the folder the dialog opens in.
    const std::wstring folder = DialogFolder(extension);
    const std::int32_t number = counter_.TakeNextNumber(folder, extension);
    if (bytes.empty()) {
        win::ShowMessage(ScreenshotNotTaken);
        return;
    }
    if (folder.empty()) win::ShowMessage(ScreenshotFolderTooLong);
    const std::wstring proposed = NumberedName(number, extension);
    const SaveChoice choice = AskWhereToSave(console, folder, proposed, extension);
    switch (choice.outcome) {
        case win::DialogOutcome::Cancelled: return;
        case win::DialogOutcome::Failed:
            win::ShowMessage(win::Narrow(DialogFailureText(choice.error)), ScreenshotDialogFailed.caption);
            return;
        case win::DialogOutcome::Confirmed: SaveConfirmed(choice.path, proposed, extension, bytes); return;
    }
}

// A name the user typed or picked is the user's choice and replaces what has it. The offered name
// confirmed as it stands was checked in one folder at one moment: whatever has it now, in the
// folder confirmed, is left alone and the picture takes the next free number there.
void ScreenshotCommands::SaveConfirmed(const std::wstring& path, const std::wstring& proposed,
                                       std::wstring_view extension, std::span<const std::uint8_t> bytes)
{
    const std::wstring folder = FolderOf(path);
    if (_wcsicmp(FileNameOf(path).c_str(), proposed.c_str()) != 0) {
        win::ShowMessage(WriteWholeFile(path, bytes) ? SavedMessage(folder, {}, {}) : ScreenshotNotWritten.text,
                         ScreenshotSaved.caption);
        return;
    }
    std::wstring name = FileNameOf(path);
    constexpr int Attempts = 16;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        switch (WriteNewWholeFile(folder + L"\\" + name, bytes)) {
            case NewFileOutcome::Written:
                win::ShowMessage(attempt == 0 ? SavedMessage(folder, {}, {}) : SavedMessage(folder, name, proposed),
                                 ScreenshotSaved.caption);
                return;
            case NewFileOutcome::Failed: win::ShowMessage(ScreenshotNotWritten); return;
            case NewFileOutcome::NameTaken: break;
        }
        name = NumberedName(counter_.TakeNextNumber(folder, extension), extension);
    }
    win::ShowMessage(ScreenshotNoFreeName);
}

std::string ScreenshotCommands::SavedMessage(const std::wstring& folder, const std::wstring& name,
                                             const std::wstring& takenName) const
{
    SavedPicture picture;
    if (!SamePath(folder, counter_.ScreenshotFolderPath())) picture.otherFolder = win::Narrow(LongPathOf(folder));
    picture.name = win::Narrow(name);
    picture.takenName = win::Narrow(takenName);
    return SavedMessageText(picture);
}

// The screenshot folder while it is there; once it has gone, the program directory, so that the
// dialog opens in a folder whose names were checked rather than in the last one it used.
std::wstring ScreenshotCommands::ProposedFolder() const
{
    const std::wstring folder = counter_.ScreenshotFolderPath();
    return IsFolder(folder) ? folder : counter_.Directory();
}

// The proposed folder as the dialog takes it: the dialog keeps the folder and the name it returns
// within MAX_PATH, so a long folder goes in its short form. Empty when neither form fits.
std::wstring ScreenshotCommands::DialogFolder(std::wstring_view extension) const
{
    const std::wstring folder = ProposedFolder();
    // Room for a backslash and the longest numbered name.
    const std::size_t room = MAX_PATH - 1 - 1 - NumberedName(INT32_MIN, extension).size();
    if (folder.size() <= room) return folder;
    const std::wstring shortForm = ShortPathOf(folder);
    return shortForm.size() <= room ? shortForm : std::wstring();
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
                                                                  const std::wstring& name, std::wstring_view extension)
{
    const std::wstring filter = win::Widen(DialogFilterListLeadingWith(ScreenshotFilterText, win::Narrow(extension)));
    // Without a folder the dialog opens where the system puts it.
    const bool folderFits = !folder.empty() && folder.size() < MAX_PATH;
    // A name typed without an extension gets the command's, so that the file opens with a double-click.
    const std::wstring defaultExtension(extension.starts_with(L'.') ? extension.substr(1) : extension);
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
    dialog.lpstrDefExt = defaultExtension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    const win::SaveDialogResult result = win::ShowSaveDialog(dialog);
    SaveChoice choice{result.outcome, result.error, {}};
    if (result.outcome == win::DialogOutcome::Confirmed) choice.path = file.data();
    return choice;
}

void ScreenshotCommands::ClearScreenshotCount()
{
    win::ShowMessage(counter_.ClearScreenshotCount() ? CounterCleared : CounterNotCleared);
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
