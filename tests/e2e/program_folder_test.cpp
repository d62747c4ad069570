// The program in a folder the user may not write, as under Program Files without the system's file redirection: the
// console still opens, the count goes on in memory, and every screenshot either reaches a writable place or is
// reported as not saved. Nothing is written anywhere else.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "core/counter_file.h"
#include "core/image_check.h"
#include "core/menu_model.h"
#include "core/messages.h"
#include "core/save_report.h"
#include "driver/console_fixture.h"
#include "driver/message_boxes.h"
#include "driver/running_program.h"
#include "driver/save_dialog.h"
#include "driver/wine.h"
#include "driver/unix_command.h"
#include "support/file_bytes.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

namespace fs = std::filesystem;

const std::wstring CounterName = win::Widen(CounterFileName);
const std::wstring FolderName = win::Widen(ScreenshotFolderName);
const std::wstring Saved = win::Widen(ScreenshotSaved.text);
const std::wstring NotWritten = win::Widen(ScreenshotNotWritten.text);

// Every path under the folder, itself left out.
std::set<fs::path> Contents(const fs::path& folder)
{
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.insert(entry.path());
    return found;
}

// A Windows program and the test wait for each other's end.
bool RunWindowsCommand(std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return false;
    WaitForSingleObject(info.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code == 0;
}

// The folder and everything in it cannot be written or added to until the end of the test. On Windows nobody may
// write there; Wine runs as root here, which writes wherever permissions forbid it, so under Wine the folder and
// its files are made immutable, which binds root too.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder))
    {
        if (RunningUnderWine()) {
            unix_ = UnixPath(folder_);
            applied_ = !unix_.empty() && RunUnixCommand("chattr -R +i '" + unix_ + "'") == 0;
        } else {
            applied_ = RunWindowsCommand(L"icacls \"" + folder_.wstring() + L"\" /deny *S-1-1-0:(OI)(CI)(W,D,DC)");
        }
    }
    ~ReadOnlyFolder()
    {
        if (!applied_) return;
        if (RunningUnderWine()) {
            (void)RunUnixCommand("chattr -R -i '" + unix_ + "'");
        } else {
            (void)RunWindowsCommand(L"icacls \"" + folder_.wstring() + L"\" /remove:d *S-1-1-0");
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // True once a file can no longer be created there, the test's own attempt included.
    bool Holds() const
    {
        if (!applied_) return false;
        const fs::path probe = folder_ / L"write-probe.tmp";
        const HANDLE file =
            CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return true;
        CloseHandle(file);
        DeleteFileW(probe.c_str());
        return false;
    }

private:
    fs::path folder_;
    std::string unix_;
    bool applied_ = false;
};

// What one screenshot command showed.
struct ShotOutcome {
    std::wstring proposedName;  // the file name the dialog offered, empty if none showed
    std::wstring message;       // the text of the box shown after the dialog
};

class ReadOnlyProgramFolder : public LockedVornelle {
protected:
    // Makes the program's folder read-only as it stands, then locks so that the console is created there.
    void LockInReadOnlyFolder()
    {
        before_ = Contents(ProgramFolder());
        readOnly_.emplace(ProgramFolder());
        if (!readOnly_->Holds()) GTEST_SKIP() << "the program's folder cannot be made read-only on this file system";
        ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    }

    // Runs a screenshot command, confirms its dialog with the path, and reads and closes the box that follows.
    ShotOutcome Screenshot(CommandId command, const fs::path& saveAs)
    {
        ShotOutcome outcome;
        RunConsoleCommand(Id(command));
        const HWND dialog = WaitForSaveDialog(Program().ProcessId(), 20s);
        if (!dialog) return outcome;
        WaitUntil([&] { return !SaveDialogFileName(dialog).empty(); }, 3s);
        outcome.proposedName = SaveDialogFileName(dialog);
        EXPECT_TRUE(ConfirmSaveDialog(dialog, saveAs.wstring()));
        if (const HWND box = WaitForMessageBox(Program().ProcessId(), 10s)) {
            outcome.message = MessageBoxText(box);
            CloseMessageBox(box);
        }
        return outcome;
    }

    // The folder holds what it held before the lock, byte for byte where a file was given.
    void ExpectFolderUnchanged(const std::optional<std::string>& counterBytes = std::nullopt)
    {
        EXPECT_EQ(Contents(ProgramFolder()), before_) << "a file or folder was added to the read-only folder";
        if (counterBytes) {
            EXPECT_EQ(test_support::FileBytes(ProgramFolder() / CounterName), *counterBytes);
        }
    }

    bool Responsive() const
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(Console(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    }

private:
    std::set<fs::path> before_;
    // Undone before the fixture removes the folder.
    std::optional<ReadOnlyFolder> readOnly_;
};

struct FormatCase {
    CommandId command;
    const wchar_t* extension;
};

constexpr FormatCase Formats[] = {
    {CommandId::ScreenshotBmp, L".bmp"},
    {CommandId::ScreenshotJpeg, L".jpg"},
    {CommandId::ScreenshotGif, L".gif"},
    {CommandId::ScreenshotPng, L".png"},
};

TEST_F(ReadOnlyProgramFolder, ANewFolderGetsNoFilesEveryFailedSaveIsSaidAndASaveElsewhereWorks)
{
    ASSERT_NO_FATAL_FAILURE(LockInReadOnlyFolder());
    EXPECT_FALSE(fs::exists(ProgramFolder() / CounterName));
    EXPECT_FALSE(fs::exists(ProgramFolder() / FolderName));

    // The count starts at 0 in memory and goes on although it cannot be stored.
    int number = 0;
    for (const FormatCase& format : Formats) {
        SCOPED_TRACE(win::Narrow(format.extension));
        const std::wstring name = std::to_wstring(++number) + format.extension;
        const ShotOutcome shot = Screenshot(format.command, ProgramFolder() / name);
        EXPECT_EQ(shot.proposedName, name);
        EXPECT_EQ(shot.message, NotWritten);
        EXPECT_FALSE(fs::exists(ProgramFolder() / name));
    }

    const TempFolder elsewhere;
    const fs::path target = elsewhere.Path() / L"saved.png";
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, target);
    EXPECT_EQ(shot.proposedName, std::to_wstring(++number) + L".png");
    EXPECT_EQ(shot.message, win::Widen(SavedMessageText({win::Narrow(elsewhere.Path().wstring()), "", ""})));
    const std::string bytes = test_support::FileBytes(target);
    EXPECT_TRUE(
        WholeImageSize(ImageFormat::Png, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        << "the picture saved elsewhere is not a whole PNG";
    ExpectFolderUnchanged();
    EXPECT_TRUE(Responsive());
}

TEST_F(ReadOnlyProgramFolder, AnExistingCounterAndFolderAreReadAndLeftAsTheyWere)
{
    const std::string counter = "; kept\r\n" + FileWithCounter({}, 7);
    std::ofstream(ProgramFolder() / CounterName, std::ios::binary) << counter;
    fs::create_directory(ProgramFolder() / FolderName);
    ASSERT_NO_FATAL_FAILURE(LockInReadOnlyFolder());

    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, ProgramFolder() / FolderName / L"8.png");
    EXPECT_EQ(shot.proposedName, L"8.png");
    EXPECT_EQ(shot.message, NotWritten);
    const ShotOutcome next = Screenshot(CommandId::ScreenshotJpeg, ProgramFolder() / FolderName / L"9.jpg");
    EXPECT_EQ(next.proposedName, L"9.jpg");
    EXPECT_EQ(next.message, NotWritten);
    ExpectFolderUnchanged(counter);
    EXPECT_TRUE(Responsive());
    // The tests run as root: the folder is made immutable (chattr +i), which binds root as a read-only folder
    // binds a user.
    if (RunningUnderWine()) {
        EXPECT_EQ(RunWineRepro(L"virtual-store"), 1u) << "Wine now redirects writes into Program Files";
        NoteWineLimit(
            "Wine has no file virtualisation, so the manifest's asInvoker is checked in the package test "
            "(wine_repro virtual-store: a program without a manifest writes into Program Files in place)");
    }
}

}  // namespace
}  // namespace vornelle::e2e
