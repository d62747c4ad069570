// Faults from outside the program: files planted beside it, a counter file it cannot read or write,
// a screenshot folder that goes away, a target that cannot be written, an overlay of impossible size.
// The program must carry on, lose no count and never report a file it did not write.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/counter_file.h"
#include "core/image_check.h"
#include "core/menu_model.h"
#include "core/messages.h"
#include "core/save_report.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/probe_client.h"
#include "driver/processes.h"
#include "driver/running_program.h"
#include "driver/save_dialog.h"
#include "driver/unix_command.h"
#include "driver/wine.h"
#include "support/file_bytes.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

namespace fs = std::filesystem;

const std::wstring CounterName = win::Widen(CounterFileName);
const std::wstring FolderName = win::Widen(ScreenshotFolderName);

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::uint8_t> Bytes(const fs::path& path)
{
    const std::string bytes = test_support::FileBytes(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// What one screenshot command showed.
struct ShotOutcome {
    bool dialog = false;
    std::wstring proposedName;  // the file name the dialog offered
    std::wstring message;       // the text of the box shown after it, if any
};

// Locks a copy of the program from its overlay; its console, or null.
HWND LockCopy(RunningProgram& program, HWND overlay)
{
    if (!BringToFront(overlay)) return nullptr;
    PressKey(VK_F2, {VK_CONTROL, VK_SHIFT});
    const HWND box = WaitForMessageBox(program.ProcessId(), 10s);
    if (!box || !CloseMessageBox(box)) return nullptr;
    return program.WaitForWindow(L"VornelleConsole");
}

// Waits for the save dialog or the box that a screenshot command shows instead.
HWND WaitForShotWindow(RunningProgram& program, HWND& box)
{
    HWND dialog = nullptr;
    box = nullptr;
    WaitUntil(
        [&] {
            dialog = WaitForSaveDialog(program.ProcessId(), 0ms);
            box = dialog ? nullptr : FindMessageBox(program.ProcessId());
            // A #32770 still without its controls may yet turn out to be the dialog.
            if (box && !GetDlgItem(box, 0xFFFF)) box = nullptr;
            return dialog || box || !program.Running();
        },
        20s);
    return dialog;
}

// Runs the console's command and answers its dialog: confirmed with the path when one is given (an
// empty path confirms the offered name), cancelled otherwise. Waits for the box that follows a
// confirmation, reads it and closes it.
ShotOutcome ScreenshotIn(RunningProgram& program, HWND console, CommandId command,
                         const std::optional<fs::path>& saveAs)
{
    ShotOutcome outcome;
    PostMessageW(console, WM_COMMAND, Id(command), 0);
    HWND box = nullptr;
    const HWND dialog = WaitForShotWindow(program, box);
    if (dialog) {
        outcome.dialog = true;
        // The dialog may show before it fills in the name.
        WaitUntil([&] { return !SaveDialogFileName(dialog).empty(); }, 3s);
        outcome.proposedName = SaveDialogFileName(dialog);
        if (!saveAs) {
            CancelSaveDialog(dialog);
            return outcome;
        }
        EXPECT_TRUE(ConfirmSaveDialog(dialog, saveAs->wstring()));
        box = WaitForMessageBox(program.ProcessId(), 10s);
    }
    if (box) {
        outcome.message = MessageBoxText(box);
        CloseMessageBox(box);
    }
    return outcome;
}

// Vornelle copied into a folder the test prepares first, started there and locked.
class PreparedVornelle : public ::testing::Test {
protected:
    const fs::path& Folder() const { return folder_.Path(); }
    fs::path CounterFile() const { return Folder() / CounterName; }
    RunningProgram& Program() { return *program_; }
    HWND Overlay() const { return overlay_; }
    HWND Console() const { return console_; }

    void Start()
    {
        fs::copy_file(BuildFolder() / L"Vornelle.exe", Folder() / L"Vornelle.exe",
                      fs::copy_options::overwrite_existing);
        program_.emplace(Folder() / L"Vornelle.exe");
        overlay_ = program_->WaitForWindow(L"VornelleOverlay");
        ASSERT_TRUE(overlay_) << "Vornelle's overlay window did not appear";
    }

    void StartAndLock()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(Lock());
    }

    void Lock()
    {
        console_ = LockCopy(*program_, overlay_);
        ASSERT_TRUE(console_) << "the console did not open after the lock";
    }

    // Ends the program at once, as a crash or a kill from the task manager would.
    void Kill()
    {
        program_.reset();
        overlay_ = console_ = nullptr;
    }

    ShotOutcome Screenshot(CommandId command, const std::optional<fs::path>& saveAs = std::nullopt)
    {
        return ScreenshotIn(*program_, console_, command, saveAs);
    }

    bool Responsive() const
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(console_ ? console_ : overlay_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    }

    std::optional<std::int32_t> StoredCounter() const
    {
        if (!fs::exists(CounterFile())) return std::nullopt;
        return CounterFromFile(test_support::FileBytes(CounterFile()));
    }

private:
    TempFolder folder_;
    std::optional<RunningProgram> program_;
    HWND overlay_ = nullptr;
    HWND console_ = nullptr;
};

const std::wstring Saved = win::Widen(ScreenshotSaved.text);
// The saved-picture message for a picture that went to another folder than the screenshot folder.
std::wstring SavedIn(const fs::path& folder)
{
    return win::Widen(SavedMessageText({win::Narrow(folder.wstring()), "", ""}));
}
const std::wstring NotTaken = win::Widen(ScreenshotNotTaken.text);
const std::wstring NotWritten = win::Widen(ScreenshotNotWritten.text);

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Full paths of the process's modules whose file name is name.
std::vector<std::wstring> LoadedModules(DWORD processId, const std::wstring& name)
{
    std::vector<std::wstring> found;
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return found;
    HMODULE modules[512] = {};
    DWORD needed = 0;
    if (EnumProcessModules(process, modules, sizeof(modules), &needed)) {
        for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
            wchar_t path[MAX_PATH] = {};
            GetModuleFileNameExW(process, modules[i], path, MAX_PATH);
            if (Lower(fs::path(path).filename().wstring()) == name) found.push_back(path);
        }
    }
    CloseHandle(process);
    return found;
}

// Wine loads its own DLLs whatever file of that name lies beside a program, unless the program is
// told to prefer native DLLs: then a planted file is taken if the search reaches it.
class PreferNativeDll {
public:
    explicit PreferNativeDll(const wchar_t* name) : name_(name)
    {
        if (!RunningUnderWine()) return;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, &disposition) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        static constexpr wchar_t order[] = L"native,builtin";
        RegSetValueExW(key_, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof(order));
    }
    ~PreferNativeDll()
    {
        if (!key_) return;
        RegDeleteValueW(key_, name_);
        RegCloseKey(key_);
        RegDeleteKeyW(HKEY_CURRENT_USER, Key);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Vornelle.exe");
    }
    PreferNativeDll(const PreferNativeDll&) = delete;
    PreferNativeDll& operator=(const PreferNativeDll&) = delete;

private:
    static constexpr wchar_t Key[] = L"Software\\Wine\\AppDefaults\\Vornelle.exe\\DllOverrides";
    const wchar_t* name_;
    HKEY key_ = nullptr;
};

using PlantedFiles = PreparedVornelle;

TEST_F(PlantedFiles, AGdiplusDllBesideTheProgramIsNeverLoaded)
{
    fs::copy_file(BuildFolder() / L"planted" / L"planted_gdiplus.dll", Folder() / L"gdiplus.dll");
    const PreferNativeDll preferNative(L"gdiplus");
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    // A screenshot encodes through GDI+, the last moment a late load could happen.
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, Folder() / L"shot.png");
    EXPECT_EQ(shot.message, SavedIn(Folder()));
    EXPECT_TRUE(WholeImageSize(ImageFormat::Png, [&] {
        const std::string bytes = test_support::FileBytes(Folder() / L"shot.png");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }()));

    EXPECT_FALSE(fs::exists(Folder() / L"planted-dll-loaded.txt")) << "the planted gdiplus.dll ran";
    const auto loaded = LoadedModules(Program().ProcessId(), L"gdiplus.dll");
    ASSERT_EQ(loaded.size(), 1u) << "gdiplus.dll is loaded once";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(Lower(fs::path(loaded[0]).parent_path().wstring()), Lower(system));
}

// uxtheme.dll is no known system DLL: a search that began in the program's folder would take a
// planted one. The common controls, the save dialog and the shell all load it.
TEST_F(PlantedFiles, AUxthemeDllBesideTheProgramIsNeverLoaded)
{
    fs::copy_file(BuildFolder() / L"planted" / L"planted_gdiplus.dll", Folder() / L"uxtheme.dll");
    const PreferNativeDll preferNative(L"uxtheme");
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(fs::exists(Folder() / L"planted-dll-loaded.txt")) << "the planted uxtheme.dll ran at start-up";
    ASSERT_NO_FATAL_FAILURE(Lock());
    // The save dialog and the shell are the last to load what they need.
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, Folder() / L"shot.png");
    EXPECT_EQ(shot.message, SavedIn(Folder()));

    EXPECT_FALSE(fs::exists(Folder() / L"planted-dll-loaded.txt")) << "the planted uxtheme.dll ran";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    for (const std::wstring& path : LoadedModules(Program().ProcessId(), L"uxtheme.dll")) {
        EXPECT_EQ(Lower(fs::path(path).parent_path().wstring()), Lower(system)) << win::Narrow(path);
    }
    // Loaded late, the common controls are still version 6 from the side-by-side store.
    const auto controls = LoadedModules(Program().ProcessId(), L"comctl32.dll");
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_NE(Lower(controls[0]).find(L"winsxs"), std::wstring::npos) << win::Narrow(controls[0]);
    EXPECT_TRUE(Responsive());
}

TEST_F(PlantedFiles, APlainFileInThePlaceOfTheScreenshotFolderIsNeverOpened)
{
    // A program in disguise: were the shell asked to open it, it would run and write its log.
    fs::copy_file(BuildFolder() / L"url_logger.exe", Folder() / FolderName);
    const std::string before = test_support::FileBytes(Folder() / FolderName);
    const fs::path log = Folder() / L"opened.log";
    SetEnvironmentVariableW(L"VORNELLE_URL_LOG", log.c_str());
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    SetEnvironmentVariableW(L"VORNELLE_URL_LOG", nullptr);

    Probe probe(Console());
    ASSERT_TRUE(probe.Hooked());
    PostMessageW(Console(), WM_COMMAND, Id(CommandId::OpenScreenshotFolder), 0);
    // Posted after the command, so answered once the command is done (or from the loop of a box it opened):
    // a shell asked by then has started the program in disguise, which is running or has written its log.
    ASSERT_TRUE(probe.ReadMenuBar(Console())) << "the program did not answer after the command";
    EXPECT_EQ(FindMessageBox(Program().ProcessId()), nullptr);
    EXPECT_TRUE(ChildProcessesOf(Program().ProcessId()).empty()) << "the plain file was handed to the shell";
    EXPECT_FALSE(fs::exists(log)) << "the plain file was handed to the shell";
    EXPECT_TRUE(fs::is_regular_file(Folder() / FolderName)) << "the file was replaced";
    EXPECT_EQ(test_support::FileBytes(Folder() / FolderName), before);
    EXPECT_TRUE(Responsive());
    // The log shows a hand-over only where the shell starts a program without an extension, as Wine 8's does.
    if (RunningUnderWine()) {
        EXPECT_EQ(RunWineRepro(L"no-extension"), 0u) << "Wine's shell no longer starts it";
    }
}

using FileFaults = PreparedVornelle;

TEST_F(FileFaults, AReadOnlyCounterKeepsCountingInMemoryAndScreenshotsAreStillOffered)
{
    // What a read-only folder or share does to the one file the program writes. The tests run as root, who
    // writes into folders whatever their permissions: what is read-only here is the counter file's attribute.
    WriteBytes(CounterFile(), FileWithCounter({}, 7));
    const std::string before = test_support::FileBytes(CounterFile());
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Folder().c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());

    EXPECT_EQ(Screenshot(CommandId::ScreenshotBmp).proposedName, L"8.bmp");
    const ShotOutcome saved = Screenshot(CommandId::ScreenshotJpeg, fs::temp_directory_path() / L"vornelle-ro.jpg");
    EXPECT_EQ(saved.proposedName, L"9.jpg");
    EXPECT_EQ(saved.message, SavedIn((fs::temp_directory_path() / L"vornelle-ro.jpg").parent_path()));
    EXPECT_EQ(test_support::FileBytes(CounterFile()), before) << "a read-only counter file was written";
    EXPECT_TRUE(Responsive());
    fs::remove(fs::temp_directory_path() / L"vornelle-ro.jpg");
    SetFileAttributesW(Folder().c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileFaults, ACounterFileLockedByAnotherProcessLosesNoCount)
{
    WriteBytes(CounterFile(), "; kept\r\n" + FileWithCounter({}, 5));
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    const HANDLE lock =
        CreateFileW(CounterFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Screenshot(CommandId::ScreenshotPng).proposedName, L"6.png");
    EXPECT_EQ(Screenshot(CommandId::ScreenshotGif).proposedName, L"7.gif");
    CloseHandle(lock);
    EXPECT_EQ(StoredCounter(), 5) << "the locked file changed";

    // Once free, the next store writes the count kept in memory, and the rest of the file stays.
    EXPECT_EQ(Screenshot(CommandId::ScreenshotBmp).proposedName, L"8.bmp");
    EXPECT_EQ(StoredCounter(), 8);
    EXPECT_TRUE(test_support::FileBytes(CounterFile()).starts_with("; kept\r\n"));
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, AHugeCounterFileNeitherEndsTheProgramNorIsWrittenOver)
{
    // Sixteen million line ends after the value, just within what is read, in memory that does not
    // grow with them.
    const std::string lines(16'000'000, '\n');
    WriteBytes(CounterFile(), FileWithCounter({}, 42) + lines);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng);
    EXPECT_EQ(shot.proposedName, L"43.png");
    EXPECT_EQ(test_support::FileBytes(CounterFile()), FileWithCounter({}, 43) + lines);
    EXPECT_TRUE(Responsive());
    Kill();

    // Far larger files are no counter file: read as none and left as they are. 64 MB of line ends
    // were once split into 64 million entries, more than a 32-bit process holds: the program ended
    // at the lock.
    struct Huge {
        const char* name;
        std::uintmax_t size;
        bool sparse;  // the rest NUL bytes on no disk space, or line ends written out
    };
    for (const Huge& huge : {Huge{"64 MB of line ends", 64u << 20, false}, Huge{"300 MiB, sparse", 300u << 20, true}}) {
        SCOPED_TRACE(huge.name);
        const std::string head = FileWithCounter({}, 9);
        {
            std::ofstream file(CounterFile(), std::ios::binary | std::ios::trunc);
            file << head;
            if (!huge.sparse) file << std::string(huge.size - head.size(), '\n');
        }
        if (huge.sparse) fs::resize_file(CounterFile(), huge.size);
        ASSERT_NO_FATAL_FAILURE(StartAndLock());
        const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng);
        ASSERT_TRUE(Program().Running()) << "the program ended";
        EXPECT_EQ(shot.proposedName, L"1.png");
        EXPECT_EQ(fs::file_size(CounterFile()), huge.size);
        EXPECT_EQ(test_support::FileBytes(CounterFile(), head.size()), head);
        EXPECT_TRUE(Responsive());
        Kill();
    }
    fs::remove(CounterFile());
}

TEST_F(FileFaults, ACounterFileLockedWhileTheConsoleOpensLosesNoPicture)
{
    WriteBytes(CounterFile(), "; kept\r\n" + FileWithCounter({}, 2));
    fs::create_directory(Folder() / FolderName);
    for (const wchar_t* name : {L"1.png", L"2.png"})
        WriteBytes(Folder() / FolderName / name, "earlier picture");
    const HANDLE lock =
        CreateFileW(CounterFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());

    // Read as 0 while held, but the names already there are passed by.
    const ShotOutcome held = Screenshot(CommandId::ScreenshotPng);
    CloseHandle(lock);
    EXPECT_EQ(held.proposedName, L"3.png");
    EXPECT_EQ(StoredCounter(), 2) << "the file was written while it could not be read";

    // Once free, the file's own count is caught up with, and only ever raised.
    const ShotOutcome saved = Screenshot(CommandId::ScreenshotPng, Folder() / FolderName / L"4.png");
    EXPECT_EQ(saved.proposedName, L"4.png");
    EXPECT_EQ(saved.message, Saved);
    EXPECT_EQ(StoredCounter(), 4);
    EXPECT_TRUE(test_support::FileBytes(CounterFile()).starts_with("; kept\r\n"));
    for (const wchar_t* name : {L"1.png", L"2.png"})
        EXPECT_EQ(test_support::FileBytes(Folder() / FolderName / name), "earlier picture");
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, TheScreenshotFolderDeletedWhileTheConsoleIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    ASSERT_TRUE(fs::is_directory(Folder() / FolderName));
    // The last folder the dialog used holds a 2.png of someone else's.
    TempFolder elsewhere;
    const ShotOutcome first = Screenshot(CommandId::ScreenshotPng, elsewhere.Path() / L"1.png");
    EXPECT_EQ(first.message, SavedIn(elsewhere.Path()));
    WriteBytes(elsewhere.Path() / L"2.png", "another copy's picture");
    fs::remove_all(Folder() / FolderName);

    // The default name, confirmed as it stands, lands beside the program, where it was checked.
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, fs::path());
    EXPECT_EQ(shot.proposedName, L"2.png");
    EXPECT_EQ(shot.message, SavedIn(Folder()));
    EXPECT_EQ(test_support::FileBytes(elsewhere.Path() / L"2.png"), "another copy's picture");
    EXPECT_TRUE(WholeImageSize(ImageFormat::Png, Bytes(Folder() / L"2.png")));
    EXPECT_FALSE(fs::exists(Folder() / FolderName)) << "a screenshot made the folder again";
    EXPECT_EQ(StoredCounter(), 2);

    // Nor does opening it: the shell is told, and the folder stays gone.
    PostMessageW(Console(), WM_COMMAND, Id(CommandId::OpenScreenshotFolder), 0);
    PostMessageW(Console(), WM_COMMAND, Id(CommandId::ClearScreenshotCount), 0);
    const HWND cleared = WaitForMessageBox(Program().ProcessId(), 20s);
    ASSERT_TRUE(cleared) << "the reset that follows showed no box";
    const std::wstring text = MessageBoxText(cleared);
    CloseMessageBox(cleared);
    if (text != win::Widen(CounterCleared.text)) {
        // The shell's own message about the missing folder came first.
        std::printf("[ figures  ] the shell said of the missing folder: %s\n", win::Narrow(text).c_str());
        const HWND next = WaitForMessageBox(Program().ProcessId(), 20s);
        if (next) CloseMessageBox(next);
    } else if (RunningUnderWine()) {
        EXPECT_EQ(RunWineRepro(L"missing-folder"), 1u)
            << "outside the program, Wine's shell now shows a box for a missing folder";
        NoteWineLimit(
            "Wine's shell shows no message for a folder that is missing (wine_repro missing-folder: "
            "ShellExecuteW returns 2, no box)");
    }
    EXPECT_FALSE(fs::exists(Folder() / FolderName)) << "opening the folder made it again";
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, NulAndOtherDevicesAreNeverReportedSaved)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    for (const wchar_t* device : {L"NUL", L"nul.png", L"CON"}) {
        SCOPED_TRACE(win::Narrow(device));
        const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, Folder() / FolderName / device);
        EXPECT_TRUE(shot.dialog);
        EXPECT_EQ(shot.message, NotWritten);
    }
    EXPECT_TRUE(fs::is_empty(Folder() / FolderName));
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, ATargetThatCannotBeWrittenIsReportedNotCalledSaved)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    // Held open without sharing by this process: the program cannot create or empty it.
    const fs::path target = Folder() / L"held.png";
    WriteBytes(target, "old");
    const HANDLE held =
        CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, target);
    CloseHandle(held);
    EXPECT_TRUE(shot.dialog);
    EXPECT_EQ(shot.message, NotWritten);
    EXPECT_EQ(test_support::FileBytes(target), "old");
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, TwoCopiesInOneFolderNeverOfferTheSameNumber)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    RunningProgram second(Folder() / L"Vornelle.exe");
    const HWND secondOverlay = second.WaitForWindow(L"VornelleOverlay");
    ASSERT_TRUE(secondOverlay);
    const HWND secondConsole = LockCopy(second, secondOverlay);
    ASSERT_TRUE(secondConsole) << "the second copy's console did not open";

    // Turn about, each confirming the name it offers.
    std::vector<std::wstring> offered;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [program, console] : {std::pair{&Program(), Console()}, std::pair{&second, secondConsole}}) {
            const ShotOutcome shot = ScreenshotIn(*program, console, CommandId::ScreenshotPng, fs::path());
            EXPECT_EQ(shot.message, Saved);
            offered.push_back(shot.proposedName);
        }
    }
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"1.png", L"2.png", L"3.png", L"4.png"}));
    for (const std::wstring& name : offered) {
        EXPECT_TRUE(WholeImageSize(ImageFormat::Png, Bytes(Folder() / FolderName / name))) << win::Narrow(name);
    }
    EXPECT_EQ(StoredCounter(), 4);
    EXPECT_TRUE(Responsive());
}

// A screenshot command whose dialog is left open, to be answered later.
struct OpenShot {
    RunningProgram* program = nullptr;
    HWND dialog = nullptr;
    std::wstring proposedName;
};

OpenShot WaitForOpenShot(RunningProgram& program)
{
    OpenShot shot{&program, nullptr, {}};
    shot.dialog = WaitForSaveDialog(program.ProcessId(), 20s);
    if (!shot.dialog) return shot;
    WaitUntil([&] { return !SaveDialogFileName(shot.dialog).empty(); }, 3s);
    shot.proposedName = SaveDialogFileName(shot.dialog);
    return shot;
}

OpenShot OpenShotDialog(RunningProgram& program, HWND console, CommandId command)
{
    PostMessageW(console, WM_COMMAND, Id(command), 0);
    return WaitForOpenShot(program);
}

// Confirms the offered name as it stands; the text of the box that follows.
std::wstring ConfirmAsItStands(const OpenShot& shot, Milliseconds timeout = 10s)
{
    if (!shot.dialog || !ConfirmSaveDialog(shot.dialog, {}, timeout)) return {};
    const HWND box = WaitForMessageBox(shot.program->ProcessId(), timeout);
    if (!box) return {};
    const std::wstring text = MessageBoxText(box);
    CloseMessageBox(box);
    return text;
}

// The message for a picture saved in the screenshot folder under another number than the one offered.
std::wstring SavedRenamed(const std::wstring& name, const std::wstring& taken)
{
    return win::Widen(SavedMessageText({"", win::Narrow(name), win::Narrow(taken)}));
}

// Two copies of the program in one folder, both locked.
class TwoCopies : public PreparedVornelle {
protected:
    void StartBoth()
    {
        ASSERT_NO_FATAL_FAILURE(StartAndLock());
        second_.emplace(Folder() / L"Vornelle.exe");
        const HWND overlay = second_->WaitForWindow(L"VornelleOverlay");
        ASSERT_TRUE(overlay);
        secondConsole_ = LockCopy(*second_, overlay);
        ASSERT_TRUE(secondConsole_) << "the second copy's console did not open";
    }
    RunningProgram& Second() { return *second_; }
    HWND SecondConsole() const { return secondConsole_; }

    // Both dialogs open at once, then confirmed as they stand, first the first copy's: whatever the two
    // offered, neither picture replaces the other and no file that was there is touched.
    void ExpectBothSavedApart(const OpenShot& first, const OpenShot& second)
    {
        ASSERT_TRUE(first.dialog && second.dialog) << "a dialog did not open";
        const fs::path shots = Folder() / FolderName;
        EXPECT_EQ(ConfirmAsItStands(first), Saved);
        const std::string firstPicture = test_support::FileBytes(shots / first.proposedName);
        EXPECT_TRUE(WholeImageSize(ImageFormat::Png, Bytes(shots / first.proposedName)));
        const std::wstring message = ConfirmAsItStands(second);
        EXPECT_EQ(test_support::FileBytes(shots / first.proposedName), firstPicture)
            << "the second save replaced the first picture";
        if (second.proposedName != first.proposedName) {
            EXPECT_EQ(message, Saved);
            return;
        }
        // The offered name was taken meanwhile: the next free number, and the message says which.
        const std::int32_t number = *CounterOfFileName(win::Narrow(first.proposedName), ".png");
        const std::wstring next = std::to_wstring(number + 1) + L".png";
        EXPECT_EQ(message, SavedRenamed(next, second.proposedName));
        EXPECT_TRUE(WholeImageSize(ImageFormat::Png, Bytes(shots / next))) << win::Narrow(next);
        std::printf("[ figures  ] both copies offered %s\n", win::Narrow(first.proposedName).c_str());
    }

private:
    std::optional<RunningProgram> second_;
    HWND secondConsole_ = nullptr;
};

TEST_F(TwoCopies, AReadOnlyCounterFileNeverLetsOneCopyReplaceTheOthersPicture)
{
    WriteBytes(CounterFile(), FileWithCounter({}, 7));
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const OpenShot first = OpenShotDialog(Program(), Console(), CommandId::ScreenshotPng);
    const OpenShot second = OpenShotDialog(Second(), SecondConsole(), CommandId::ScreenshotPng);
    // Nothing reserves a number the file cannot store: both offer the same.
    EXPECT_EQ(first.proposedName, L"8.png");
    EXPECT_EQ(second.proposedName, L"8.png");
    ExpectBothSavedApart(first, second);
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(StoredCounter(), 7) << "the read-only file was written";
}

TEST_F(TwoCopies, AResetInOneCopyWhileTheOthersDialogIsOpenLosesNoPicture)
{
    // Earlier pictures up to 2,000, which both searches pass.
    fs::create_directory(Folder() / FolderName);
    ASSERT_EQ(
        RunUnixCommand("cd '" + UnixPath(Folder() / FolderName) + "' && seq 1 2000 | sed 's/$/.png/' | xargs touch"),
        0);
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const OpenShot first = OpenShotDialog(Program(), Console(), CommandId::ScreenshotPng);
    EXPECT_EQ(first.proposedName, L"2001.png");
    // The reset takes back the number the first copy stored: the second comes to the same one.
    PostMessageW(SecondConsole(), WM_COMMAND, Id(CommandId::ClearScreenshotCount), 0);
    const HWND box = WaitForMessageBox(Second().ProcessId(), 10s);
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBoxText(box), win::Widen(CounterCleared.text));
    CloseMessageBox(box);
    const OpenShot second = OpenShotDialog(Second(), SecondConsole(), CommandId::ScreenshotPng);
    EXPECT_EQ(second.proposedName, L"2001.png");
    ExpectBothSavedApart(first, second);
    EXPECT_EQ(fs::file_size(Folder() / FolderName / L"2000.png"), 0u);
}

// Names made on the Linux side in one go: thousands of files in a second, where Windows calls take minutes.
void MakeEmptyPictures(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(folder) + "' && seq 1 " + std::to_string(count) +
                                 " | sed 's/$/.png/' | xargs touch",
                             120s),
              0);
}

TEST_F(FileFaults, AHundredThousandNamesArePassedByAtOnce)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "the names are made on the Linux side";
    const fs::path shots = Folder() / FolderName;
    ASSERT_NO_FATAL_FAILURE(MakeEmptyPictures(shots, 100000));
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    const auto start = std::chrono::steady_clock::now();
    const OpenShot shot = OpenShotDialog(Program(), Console(), CommandId::ScreenshotPng);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(shot.dialog) << "no dialog";
    std::printf("[ figures  ] 100,000 names: %.2f s from the command to the dialog\n", took.count());
    EXPECT_EQ(shot.proposedName, L"100001.png");
    // Wine's dialog lists the folder itself, slowly for so many names.
    EXPECT_EQ(ConfirmAsItStands(shot, 120s), Saved);
    EXPECT_EQ(fs::file_size(shots / L"100000.png"), 0u);
    EXPECT_TRUE(WholeImageSize(ImageFormat::Png, Bytes(shots / L"100001.png")));
    EXPECT_EQ(StoredCounter(), 100001);
    Kill();
    (void)RunUnixCommand("rm -rf '" + UnixPath(shots) + "'", 120s);
}

TEST_F(FileFaults, ACounterFileInUtf8IsReadAndWrittenInUtf8)
{
    const std::string utf8 = "\xEF\xBB\xBF; saved by an editor\r\n[截图次数统计]\r\n次数=7\r\n";
    WriteBytes(CounterFile(), utf8);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    EXPECT_EQ(Screenshot(CommandId::ScreenshotPng).proposedName, L"8.png");
    EXPECT_EQ(test_support::FileBytes(CounterFile()),
              "\xEF\xBB\xBF; saved by an editor\r\n[截图次数统计]\r\n次数=8\r\n");
    EXPECT_TRUE(Responsive());
}

// The box the reset shows; closed.
std::wstring ResetMessage(RunningProgram& program, HWND console)
{
    PostMessageW(console, WM_COMMAND, Id(CommandId::ClearScreenshotCount), 0);
    const HWND box = WaitForMessageBox(program.ProcessId(), 10s);
    if (!box) return {};
    const std::wstring text = MessageBoxText(box);
    CloseMessageBox(box);
    return text;
}

TEST_F(FileFaults, AResetThatCannotBeStoredIsReportedNotCalledDone)
{
    WriteBytes(CounterFile(), FileWithCounter({}, 7));
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    EXPECT_EQ(ResetMessage(Program(), Console()), win::Widen(CounterNotCleared.text));
    EXPECT_EQ(StoredCounter(), 7);
    // The file's count still holds, so the numbers go on after it.
    EXPECT_EQ(Screenshot(CommandId::ScreenshotPng).proposedName, L"8.png");
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ResetMessage(Program(), Console()), win::Widen(CounterCleared.text));
    EXPECT_EQ(StoredCounter(), 0);
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, TheProgramsFolderMovedWhileTheConsoleIsOpenLosesNoPicture)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "a running program's folder is moved on the Linux side";
    WriteBytes(CounterFile(), FileWithCounter({}, 5));
    // Where Wine's dialog opens when its folder has gone: someone's 6.png there.
    wchar_t desktopText[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktopText)));
    const fs::path desktop = desktopText;
    fs::create_directories(desktop);
    const fs::path planted = desktop / L"6.png";
    ASSERT_FALSE(fs::exists(planted)) << "the desktop holds a 6.png already";
    WriteBytes(planted, "someone's picture");
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    const std::string from = UnixPath(Folder());
    const std::string to = from + "-moved";
    ASSERT_EQ(RunUnixCommand("mv '" + from + "' '" + to + "'"), 0);

    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, fs::path());
    EXPECT_EQ(shot.proposedName, L"6.png");
    const std::string kept = test_support::FileBytes(planted);
    const bool savedBeside = fs::exists(desktop / L"7.png");
    fs::remove(planted);
    fs::remove(desktop / L"7.png");
    EXPECT_EQ(kept, "someone's picture") << "the picture in the folder the dialog opened in was replaced";
    // Saved under the next number there, and the message names the folder and both names.
    EXPECT_TRUE(savedBeside);
    EXPECT_EQ(shot.message, win::Widen(SavedMessageText({win::Narrow(desktop.wstring()), "7.png", "6.png"})));
    Kill();
    ASSERT_EQ(RunUnixCommand("mv '" + to + "' '" + from + "'"), 0);
}

using HostileMessages = PreparedVornelle;

BOOL CALLBACK CollectChild(HWND child, LPARAM context)
{
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
    return TRUE;
}

TEST_F(HostileMessages, AMillionCharacterCaptionSentToEveryControlIsCutShort)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    std::vector<HWND> controls;
    EnumChildWindows(Console(), CollectChild, reinterpret_cast<LPARAM>(&controls));
    ASSERT_FALSE(controls.empty());
    const std::wstring huge(1'000'000, L'W');
    const auto start = std::chrono::steady_clock::now();
    for (const HWND control : controls) {
        DWORD_PTR result = 0;
        // Waits for the answer; a console busy for minutes gives none in time.
        ASSERT_NE(SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(huge.c_str()), SMTO_ABORTIFHUNG,
                                      60000, &result),
                  0)
            << "the console did not answer a huge caption";
        EXPECT_LE(GetWindowTextLengthW(control), 256);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("[ figures  ] a million-character caption to %zu controls: %.2f s\n", controls.size(), took.count());
    EXPECT_TRUE(Responsive());
    // The console still works: a screenshot is offered as before.
    EXPECT_EQ(Screenshot(CommandId::ScreenshotPng).proposedName, L"1.png");
}

TEST(WineLimits, ATypedNameOf255CharactersEndsWinesSaveDialog)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "a limit of Wine's own dialog";
    EXPECT_EQ(RunWineRepro(L"long-save-name"), 1u) << "Wine's save dialog now takes a typed name of 255 characters";
    NoteWineLimit(
        "a typed file name of 255 characters or more ends the process inside Wine's save dialog "
        "(wine_repro long-save-name: GetSaveFileNameW alone, the process ends)");
}

// Reads a file by its extended path, which takes any length.
std::string ReadAnyLength(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0)
        bytes.append(block, read);
    CloseHandle(file);
    return bytes;
}

TEST(LongPaths, AProgramInADeepFolderSavesItsDefaultNameBeyondMaxPath)
{
    TempFolder base;
    // The program's folder 245 characters long and a ten-digit number: the offered path is longer
    // than MAX_PATH, the executable's path is not (or it could not be started).
    const std::wstring baseText = base.Path().wstring();
    const std::wstring folder =
        baseText + L"\\" +
        std::wstring(std::max<std::ptrdiff_t>(1, 245 - static_cast<std::ptrdiff_t>(baseText.size()) - 1), L'p');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    const std::wstring executable = folder + L"\\Vornelle.exe";
    ASSERT_TRUE(CopyFileW((BuildFolder() / L"Vornelle.exe").c_str(), (L"\\\\?\\" + executable).c_str(), FALSE));
    WriteBytes(folder + L"\\" + CounterName, FileWithCounter({}, 1234567889));
    RunningProgram program(executable);
    const HWND overlay = program.WaitForWindow(L"VornelleOverlay");
    ASSERT_TRUE(overlay) << "the program did not start from a folder of " << folder.size() << " characters";
    const HWND console = LockCopy(program, overlay);
    ASSERT_TRUE(console);

    const std::wstring target = folder + L"\\" + FolderName + L"\\1234567890.png";
    ASSERT_GT(target.size(), static_cast<std::size_t>(MAX_PATH));
    const ShotOutcome shot = ScreenshotIn(program, console, CommandId::ScreenshotPng, fs::path());
    EXPECT_EQ(shot.proposedName, L"1234567890.png");
    EXPECT_EQ(shot.message, Saved) << "a confirmed dialog must save or say why not";
    const std::string bytes = ReadAnyLength(target);
    DeleteFileW((L"\\\\?\\" + target).c_str());
    EXPECT_TRUE(WholeImageSize(ImageFormat::Png, std::vector<std::uint8_t>(bytes.begin(), bytes.end())))
        << bytes.size() << " bytes";
}

// The program in a folder so long that its screenshot folder's path is MAX_PATH or more: a path
// the dialog takes no longer form.
TEST(LongPaths, ProgramFoldersOf254And258CharactersSaveTheOfferedNameWhereItWasChecked)
{
    for (const std::size_t length : {std::size_t{254}, std::size_t{258}}) {
        SCOPED_TRACE(length);
        TempFolder base;
        const std::wstring baseText = base.Path().wstring();
        ASSERT_LT(baseText.size() + 2, length);
        const std::wstring folder = baseText + L"\\" + std::wstring(length - baseText.size() - 1, L'p');
        ASSERT_EQ(folder.size(), length);
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
        const std::wstring executable = folder + L"\\Vornelle.exe";
        ASSERT_TRUE(CopyFileW((BuildFolder() / L"Vornelle.exe").c_str(), (L"\\\\?\\" + executable).c_str(), FALSE));
        // Someone's picture where a dialog without its folder opens.
        const std::wstring planted = folder + L"\\1.png";
        {
            const HANDLE file = CreateFileW((L"\\\\?\\" + planted).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, "planted", 7, &written, nullptr);
            CloseHandle(file);
        }
        RunningProgram program(executable);
        if (!program.Started() && RunningUnderWine()) {
            EXPECT_EQ(RunWineRepro(L"long-exe-path"), 1u) << "Wine now starts a program from so long a path";
            NoteWineLimit(
                "Wine cannot start a program whose path is MAX_PATH or longer (wine_repro long-exe-path: "
                "CreateProcessW fails with error 2, with and without the \\\\?\\ prefix); the long program "
                "folders are checked on Windows only");
            DeleteFileW((L"\\\\?\\" + planted).c_str());
            DeleteFileW((L"\\\\?\\" + executable).c_str());
            RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
            return;
        }
        const HWND overlay = program.WaitForWindow(L"VornelleOverlay");
        ASSERT_TRUE(overlay) << "the program did not start from a folder of " << length << " characters";
        const HWND console = LockCopy(program, overlay);
        ASSERT_TRUE(console);

        const ShotOutcome shot = ScreenshotIn(program, console, CommandId::ScreenshotPng, fs::path());
        EXPECT_EQ(shot.proposedName, L"1.png");
        EXPECT_EQ(shot.message, Saved) << "a confirmed dialog must save in the screenshot folder or say why not";
        EXPECT_EQ(ReadAnyLength(planted), "planted") << "the picture beside the program was replaced";
        const std::wstring target = folder + L"\\" + FolderName + L"\\1.png";
        const std::string bytes = ReadAnyLength(target);
        EXPECT_TRUE(WholeImageSize(ImageFormat::Png, std::vector<std::uint8_t>(bytes.begin(), bytes.end())))
            << bytes.size() << " bytes";
        EXPECT_TRUE(program.Running());
        // Everything by its extended path: the removal of the base folder does not reach this far.
        DeleteFileW((L"\\\\?\\" + target).c_str());
        RemoveDirectoryW((L"\\\\?\\" + folder + L"\\" + FolderName).c_str());
    }
}

// A file system of a few megabytes of its own (tmpfs, mounted as root), reached through Wine's
// drive Z:. Unix commands run through Wine's start /unix.
class SmallDisk {
public:
    SmallDisk()
        : unixPath_("/tmp/vornelle-small-disk-" + std::to_string(GetCurrentProcessId())),
          path_(L"Z:" + win::Widen(unixPath_))
    {
        std::replace(path_.begin(), path_.end(), L'/', L'\\');
        RunUnix("mkdir -p " + unixPath_ + " && mount -t tmpfs -o size=2m vornelle " + unixPath_);
        mounted_ = WaitUntil(
            [&] {
                ULARGE_INTEGER total{};
                return GetDiskFreeSpaceExW((path_ + L"\\").c_str(), nullptr, &total, nullptr) &&
                       total.QuadPart <= (4u << 20);
            },
            10s);
    }
    ~SmallDisk() { RunUnix("umount " + unixPath_ + "; rmdir " + unixPath_); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    fs::path Path() const { return path_; }

    // Fills the disk up to about `room` bytes with one file.
    void Fill(std::uint64_t room)
    {
        const fs::path filler = Path() / L"filler";
        const HANDLE file =
            CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        const std::string block(64 * 1024, 'f');
        DWORD written = 0;
        while (WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written > 0) {
        }
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        size.QuadPart = std::max<LONGLONG>(0, size.QuadPart - static_cast<LONGLONG>(room));
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }

private:
    static void RunUnix(const std::string& command)
    {
        std::wstring line = L"start.exe /wait /unix /bin/sh -c \"" + win::Widen(command) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            return;
        }
        WaitForSingleObject(process.hProcess, 20000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    std::string unixPath_;
    std::wstring path_;
    bool mounted_ = false;
};

TEST_F(FileFaults, AFullDiskLeavesTheOldFileWholeAndNoPartOfANewOne)
{
    if (!RunningUnderWine()) GTEST_SKIP() << "the small disk is made through Wine's start /unix";
    SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted (mounting needs root)";
    std::string old(300 * 1024, '\0');
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<char>(i * 7);
    WriteBytes(disk.Path() / L"1.bmp", old);
    // Less room than the 640 x 480 picture needs.
    disk.Fill(200 * 1024);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());

    for (const wchar_t* name : {L"1.bmp", L"2.bmp"}) {
        SCOPED_TRACE(win::Narrow(name));
        const ShotOutcome shot = Screenshot(CommandId::ScreenshotBmp, disk.Path() / name);
        EXPECT_TRUE(shot.dialog);
        EXPECT_EQ(shot.message, NotWritten);
    }
    EXPECT_EQ(test_support::FileBytes(disk.Path() / L"1.bmp"), old) << "the old picture was touched";
    std::vector<std::wstring> left;
    for (const auto& entry : fs::directory_iterator(disk.Path()))
        left.push_back(entry.path().filename().wstring());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"1.bmp", L"filler"})) << "a partial file was left";
    EXPECT_TRUE(Responsive());
}

// Temporary files beside the target; files may come and go meanwhile.
std::vector<std::wstring> TemporaryFilesIn(const fs::path& folder)
{
    std::vector<std::wstring> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::wstring name = entry->path().filename().wstring();
        if (name.ends_with(L".tmp")) found.push_back(name);
    }
    return found;
}

TEST_F(FileFaults, AKillDuringASaveLeavesTheOldFileOrTheWholeNewOne)
{
    const fs::path target = Folder() / L"kill.bmp";
    std::string current = "the picture saved before";
    WriteBytes(target, current);
    int oldKept = 0;
    int newWhole = 0;
    for (const int delayMs : {0, 0, 0, 1, 1, 2, 3, 5, 8, 12, 20, 40}) {
        SCOPED_TRACE(delayMs);
        ASSERT_NO_FATAL_FAILURE(StartAndLock());
        // A kill between the write's last step and its move leaves the whole temporary file; the next start
        // removes it.
        EXPECT_EQ(TemporaryFilesIn(Folder()), std::vector<std::wstring>{}) << "a part of a file was left";
        // Full screen: a BMP of several megabytes, written in many pieces.
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(Overlay(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        PostMessageW(Console(), WM_COMMAND, Id(CommandId::ScreenshotBmp), 0);
        HWND box = nullptr;
        const HWND dialog = WaitForShotWindow(Program(), box);
        ASSERT_TRUE(dialog) << "no save dialog";
        SetDlgItemTextW(dialog, 0x47C, target.c_str());
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The kill is timed from the moment the write shows on disk: a temporary file, or the
        // target itself changing.
        const bool writing = WaitUntil(
            [&] {
                std::error_code error;
                const auto size = fs::file_size(target, error);
                return !TemporaryFilesIn(Folder()).empty() || error || size != current.size();
            },
            20s, 1ms);
        EXPECT_TRUE(writing) << "the write never began";
        if (delayMs > 0) Pause(std::chrono::milliseconds(delayMs));
        Kill();

        const std::string bytes = test_support::FileBytes(target);
        const auto size = WholeImageSize(ImageFormat::Bmp, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (bytes == current) {
            ++oldKept;
        } else {
            ASSERT_TRUE(size) << bytes.size() << " bytes are neither the old file nor a whole BMP";
            EXPECT_EQ(size->width, static_cast<std::uint32_t>(width));
            ++newWhole;
            current = bytes;
        }
    }
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    EXPECT_EQ(TemporaryFilesIn(Folder()), std::vector<std::wstring>{}) << "a part of a file was left";
    std::printf("[ figures  ] kills during a save: %d left the old file, %d the whole new one\n", oldKept, newWhole);
}

// Another program's WM_DPICHANGED, with pointers into nowhere.
TEST_F(FileFaults, HostileDpiMessagesLeaveTheConsoleWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    const RECT before = WindowRectOf(Console());
    for (const LPARAM bogus : {LPARAM{0}, LPARAM{0x10}, LPARAM{0x7FFE0FF0}, static_cast<LPARAM>(-16)}) {
        for (const WPARAM dpi : {MAKEWPARAM(96, 96), MAKEWPARAM(192, 192), WPARAM{0}}) {
            PostMessageW(Console(), WM_DPICHANGED, dpi, bogus);
            DWORD_PTR result = 0;
            SendMessageTimeoutW(Console(), WM_DPICHANGED, dpi, bogus, SMTO_ABORTIFHUNG, 5000, &result);
        }
    }
    ASSERT_TRUE(Responsive());
    ASSERT_TRUE(Program().Running()) << "the console crashed";
    const RECT after = WindowRectOf(Console());
    EXPECT_TRUE(EqualRect(&before, &after));
}

using OverlayExtremes = PreparedVornelle;

TEST_F(OverlayExtremes, OffScreenEmptyAndHugeOverlaysGiveAClearResult)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    struct Placement {
        const char* name;
        RECT rect;  // left, top, width, height
    };
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const Placement placements[] = {
        {"wholly off screen", {screenWidth + 500, 200, 300, 200}},
        {"0 x 0", {100, 100, 0, 0}},
        {"32627 x 32627", {0, 0, 32627, 32627}},
        {"wholly off screen to the upper left", {-32627, -32627, 400, 300}},
    };
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.name);
        SetWindowPos(Overlay(), nullptr, placement.rect.left, placement.rect.top, placement.rect.right,
                     placement.rect.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        Pause(200ms);
        const fs::path target = Folder() / L"extreme.bmp";
        fs::remove(target);
        const ShotOutcome shot = Screenshot(CommandId::ScreenshotBmp, target);
        ASSERT_TRUE(Program().Running()) << "the program ended";
        // Read after the shot: a window manager fits a window far larger than the screen to the screen, a
        // moment after the move.
        const RECT actual = WindowRectOf(Overlay());
        if (!shot.dialog) {
            EXPECT_EQ(shot.message, NotTaken);
            EXPECT_FALSE(fs::exists(target));
            continue;
        }
        // Offered only with a whole picture of the overlay's size in hand.
        EXPECT_EQ(shot.message, SavedIn(Folder()));
        const std::string bytes = test_support::FileBytes(target);
        const auto size = WholeImageSize(ImageFormat::Bmp, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(size) << bytes.size() << " bytes are no whole BMP";
        // The window manager may constrain the window meanwhile: the picture has the size the
        // overlay had before or after the command.
        const RECT afterwards = WindowRectOf(Overlay());
        const auto sameSize = [&](const RECT& rect) {
            return size->width == static_cast<std::uint32_t>(rect.right - rect.left) &&
                   size->height == static_cast<std::uint32_t>(rect.bottom - rect.top);
        };
        EXPECT_TRUE(sameSize(actual) || sameSize(afterwards))
            << size->width << " x " << size->height << " from an overlay of " << actual.right - actual.left << " x "
            << actual.bottom - actual.top << ", afterwards " << afterwards.right - afterwards.left << " x "
            << afterwards.bottom - afterwards.top;
    }
    EXPECT_TRUE(Responsive());
}

// The capacity probe DLL hooked into the program's GUI thread.
class CapacityProbe {
public:
    explicit CapacityProbe(HWND programWindow) : target_(programWindow)
    {
        module_ = LoadLibraryW((BuildFolder() / L"capacity_probe.dll").c_str());
        const auto hook =
            module_ ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, "CapacityHook")))
                    : nullptr;
        if (hook) hook_ = SetWindowsHookExW(WH_GETMESSAGE, hook, module_, GetWindowThreadProcessId(target_, nullptr));
        reply_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~CapacityProbe()
    {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (reply_) DestroyWindow(reply_);
        if (module_) FreeLibrary(module_);
    }
    CapacityProbe(const CapacityProbe&) = delete;
    CapacityProbe& operator=(const CapacityProbe&) = delete;

    // Free GDI and USER places of the program; nothing if no answer came.
    std::optional<std::pair<long, long>> Measure()
    {
        if (!hook_) return std::nullopt;
        const UINT request = RegisterWindowMessageW(L"VornelleCapacityRequest");
        const UINT reply = RegisterWindowMessageW(L"VornelleCapacityReply");
        PostMessageW(target_, request, 0, reinterpret_cast<LPARAM>(reply_));
        // Its own loop: a general pump would hand the reply to the window before it is read.
        std::optional<std::pair<long, long>> figures;
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!figures && std::chrono::steady_clock::now() < end) {
            MSG message{};
            if (PeekMessageW(&message, reply_, reply, reply, PM_REMOVE)) {
                figures = std::pair{static_cast<long>(message.wParam), static_cast<long>(message.lParam)};
            } else {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 15, QS_POSTMESSAGE);
            }
        }
        return figures;
    }

private:
    HWND target_;
    HMODULE module_ = nullptr;
    HHOOK hook_ = nullptr;
    HWND reply_ = nullptr;
};

BOOL CALLBACK CollectPushButton(HWND child, LPARAM context)
{
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    const LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
    if (std::wstring(name) == L"Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
    }
    return TRUE;
}

// The fine-tune buttons, the console's only push buttons.
std::vector<HWND> ButtonsOf(HWND console)
{
    std::vector<HWND> buttons;
    EnumChildWindows(console, CollectPushButton, reinterpret_cast<LPARAM>(&buttons));
    return buttons;
}

HWND SliderOf(HWND console)
{
    return FindWindowExW(console, nullptr, L"msctls_trackbar32", nullptr);
}

using Soak = PreparedVornelle;

// VORNELLE_SOAK_MINUTES sets the length, 10 by default; only the long run has it.
TEST_F(Soak, MinutesOfMixedCommandsLeaveTheProgramResponsiveWithItsCountsAndCounter)
{
#ifndef VORNELLE_LONG_TESTS
    GTEST_SKIP() << "the soak test runs with ./tools/test --long";
#endif
    wchar_t minutesText[16] = {};
    const int minutes =
        GetEnvironmentVariableW(L"VORNELLE_SOAK_MINUTES", minutesText, 16) ? std::max(1, _wtoi(minutesText)) : 10;
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    // Small, and no one-pixel grid or dot matrix: tens of thousands of holes in a window's shape
    // are more than Wine's X11 driver takes.
    SetWindowPos(Overlay(), nullptr, 300, 200, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<HWND> buttons = ButtonsOf(Console());
    const HWND slider = SliderOf(Console());
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(slider);
    CapacityProbe probe(Overlay());

    int screenshots = 0;
    std::map<std::string, int> done;
    const fs::path target = Folder() / L"soak.png";
    auto round = [&](int n) {
        static constexpr ScanMode modes[] = {ScanMode::HorizontalInterlacedX1, ScanMode::HorizontalDoubleX2,
                                             ScanMode::VerticalInterlacedX2, ScanMode::VerticalDoubleX1,
                                             ScanMode::GridX2};
        PostMessageW(Console(), WM_COMMAND, ModeCommandId(modes[n % 5]), 0);
        ++done["mode"];
        for (int i = 0; i < 6; ++i) {
            PostMessageW(buttons[static_cast<size_t>(n * 6 + i) % buttons.size()], BM_CLICK, 0, 0);
            ++done["fine-tune"];
        }
        const int position = (n * 53) % 256;
        PostMessageW(slider, TBM_SETPOS, TRUE, position);
        PostMessageW(Console(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(slider));
        ++done["strength"];
        if (n % 7 == 0) {
            PostMessageW(Console(), WM_COMMAND, Id(CommandId::FullScreen), 0);
            Pause(100ms);
            PostMessageW(Console(), WM_COMMAND, Id(CommandId::Windowed), 0);
            ++done["full screen and back"];
        }
        if (n % 3 == 0) {
            static constexpr CommandId formats[] = {CommandId::ScreenshotBmp, CommandId::ScreenshotJpeg,
                                                    CommandId::ScreenshotGif, CommandId::ScreenshotPng};
            const ShotOutcome shot = Screenshot(formats[(n / 3) % 4], target);
            EXPECT_TRUE(shot.dialog);
            EXPECT_EQ(shot.message, SavedIn(Folder()));
            ++screenshots;
        }
        Pause(30ms);
    };
    for (int n = 0; n < 12; ++n)
        round(n);  // once each first: one-time objects
    // What the save dialog alone keeps in this run: screenshots whose dialog is cancelled, which
    // write nothing and show no box.
    constexpr int DialogSamples = 20;
    const auto beforeDialogs = probe.Measure();
    for (int i = 0; i < DialogSamples; ++i)
        EXPECT_TRUE(Screenshot(CommandId::ScreenshotPng).dialog);
    const auto afterDialogs = probe.Measure();
    ASSERT_TRUE(beforeDialogs && afterDialogs) << "the capacity probe did not answer";
    const double dialogCost = static_cast<double>(beforeDialogs->second - afterDialogs->second) / DialogSamples;
    std::printf("[ figures  ] soak: the save dialog keeps %.2f USER objects a use\n", dialogCost);
    // Wine's dialog keeps one (see the in-process handle test); more would be the program's.
    EXPECT_LE(dialogCost, RunningUnderWine() ? 1.0 : 0.0);

    const auto before = probe.Measure();
    const int screenshotsBefore = screenshots;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
    int rounds = 12;
    while (std::chrono::steady_clock::now() < end && Program().Running())
        round(rounds++);
    // A full round back to where the warm-up left the window.
    while (rounds % 84 != 0 && Program().Running())
        round(rounds++);
    Pause(500ms);
    ASSERT_TRUE(Program().Running()) << "the program ended";
    EXPECT_TRUE(Responsive());
    const auto after = probe.Measure();

    std::printf("[ figures  ] soak: %d minutes, %d rounds:", minutes, rounds);
    for (const auto& [what, count] : done)
        std::printf(" %s %d,", what.c_str(), count);
    std::printf(" screenshots %d\n", screenshots);
    EXPECT_EQ(StoredCounter(), screenshots + DialogSamples);
    ASSERT_TRUE(before && after) << "the capacity probe did not answer";
    std::printf("[ figures  ] soak: free GDI %ld -> %ld, free USER %ld -> %ld\n", before->first, after->first,
                before->second, after->second);
    EXPECT_LE(before->first - after->first, 16);
    // Allowed: what the dialog was measured to keep, for every screenshot since.
    const auto dialogAllowance = static_cast<long>(std::ceil(dialogCost * (screenshots - screenshotsBefore)));
    EXPECT_LE(before->second - after->second, 16 + dialogAllowance);
}

}  // namespace
}  // namespace vornelle::e2e
