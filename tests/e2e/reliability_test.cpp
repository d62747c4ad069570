// Faults from outside the program: files planted beside it, a counter file it cannot read or write,
// a screenshot folder that goes away, a target that cannot be written, an overlay of impossible size.
// The program must carry on, lose no count and never report a file it did not write.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/counter_file.h"
#include "core/image_check.h"
#include "core/menu_model.h"
#include "core/messages.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/running_program.h"
#include "driver/save_dialog.h"
#include "driver/wine.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

namespace fs = std::filesystem;

const std::wstring CounterName = win::Widen(CounterFileName);
const std::wstring FolderName = win::Widen(ScreenshotFolderName);

std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What one screenshot command showed.
struct ShotOutcome {
    bool dialog = false;
    std::wstring proposedName;  // the file name the dialog offered
    std::wstring message;       // the text of the box shown after it, if any
};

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
        fs::copy_file(BuildFolder() / L"Vornelle.exe", Folder() / L"Vornelle.exe", fs::copy_options::overwrite_existing);
        program_.emplace(Folder() / L"Vornelle.exe");
        overlay_ = program_->WaitForWindow(L"VornelleOverlay");
        ASSERT_TRUE(overlay_) << "Vornelle's overlay window did not appear";
    }

    void StartAndLock()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(BringToFront(overlay_));
        PressKey(VK_F2, {VK_CONTROL, VK_SHIFT});
        const HWND box = WaitForMessageBox(program_->ProcessId(), 10s);
        ASSERT_TRUE(box) << "no lock confirmation";
        ASSERT_TRUE(CloseMessageBox(box));
        console_ = program_->WaitForWindow(L"VornelleConsole");
        ASSERT_TRUE(console_) << "the console did not open after the lock";
    }

    // Runs the console's command and answers its dialog: confirmed with the path when one is given,
    // cancelled otherwise. Waits for the box that follows a confirmation, reads it and closes it.
    ShotOutcome Screenshot(CommandId command, const std::optional<fs::path>& saveAs = std::nullopt)
    {
        ShotOutcome outcome;
        PostMessageW(console_, WM_COMMAND, Id(command), 0);
        HWND dialog = nullptr;
        HWND box = nullptr;
        WaitUntil(
            [&] {
                dialog = WaitForSaveDialog(program_->ProcessId(), 0ms);
                box = dialog ? nullptr : FindMessageBox(program_->ProcessId());
                // A #32770 still without its controls may yet turn out to be the dialog.
                if (box && !GetDlgItem(box, 0xFFFF)) box = nullptr;
                return dialog || box || !program_->Running();
            },
            20s);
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
            box = WaitForMessageBox(program_->ProcessId(), 10s);
        }
        if (box) {
            outcome.message = MessageBoxText(box);
            CloseMessageBox(box);
        }
        return outcome;
    }

    bool Responsive() const
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(console_ ? console_ : overlay_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    }

    std::optional<std::int32_t> StoredCounter() const
    {
        if (!fs::exists(CounterFile())) return std::nullopt;
        return CounterFromFile(ReadBytes(CounterFile()));
    }

private:
    TempFolder folder_;
    std::optional<RunningProgram> program_;
    HWND overlay_ = nullptr;
    HWND console_ = nullptr;
};

const std::wstring Saved = win::Widen(ScreenshotSaved.text);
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

// Wine loads its own gdiplus.dll whatever file of that name lies beside a program, unless the
// program is told to prefer native DLLs: then a planted file is taken if the search reaches it.
class PreferNativeGdiplus {
public:
    PreferNativeGdiplus()
    {
        if (!RunningUnderWine()) return;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, &disposition) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        static constexpr wchar_t order[] = L"native,builtin";
        RegSetValueExW(key_, L"gdiplus", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof(order));
    }
    ~PreferNativeGdiplus()
    {
        if (!key_) return;
        RegDeleteValueW(key_, L"gdiplus");
        RegCloseKey(key_);
        RegDeleteKeyW(HKEY_CURRENT_USER, Key);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Vornelle.exe");
    }
    PreferNativeGdiplus(const PreferNativeGdiplus&) = delete;
    PreferNativeGdiplus& operator=(const PreferNativeGdiplus&) = delete;

private:
    static constexpr wchar_t Key[] = L"Software\\Wine\\AppDefaults\\Vornelle.exe\\DllOverrides";
    HKEY key_ = nullptr;
};

using PlantedFiles = PreparedVornelle;

TEST_F(PlantedFiles, AGdiplusDllBesideTheProgramIsNeverLoaded)
{
    fs::copy_file(BuildFolder() / L"planted" / L"planted_gdiplus.dll", Folder() / L"gdiplus.dll");
    const PreferNativeGdiplus preferNative;
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    // A screenshot encodes through GDI+, the last moment a late load could happen.
    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, Folder() / L"shot.png");
    EXPECT_EQ(shot.message, Saved);
    EXPECT_TRUE(WholeImageSize(ImageFormat::Png, [&] {
                    const std::string bytes = ReadBytes(Folder() / L"shot.png");
                    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
                }()));

    EXPECT_FALSE(fs::exists(Folder() / L"planted-dll-loaded.txt")) << "the planted gdiplus.dll ran";
    const auto loaded = LoadedModules(Program().ProcessId(), L"gdiplus.dll");
    ASSERT_EQ(loaded.size(), 1u) << "gdiplus.dll is loaded once";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(Lower(fs::path(loaded[0]).parent_path().wstring()), Lower(system));
}

TEST_F(PlantedFiles, APlainFileInThePlaceOfTheScreenshotFolderIsNeverOpened)
{
    // A program in disguise: were the shell asked to open it, it would run and write its log.
    fs::copy_file(BuildFolder() / L"url_logger.exe", Folder() / FolderName);
    const std::string before = ReadBytes(Folder() / FolderName);
    const fs::path log = Folder() / L"opened.log";
    SetEnvironmentVariableW(L"VORNELLE_URL_LOG", log.c_str());
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    SetEnvironmentVariableW(L"VORNELLE_URL_LOG", nullptr);

    PostMessageW(Console(), WM_COMMAND, Id(CommandId::OpenScreenshotFolder), 0);
    Pause(1500ms);
    EXPECT_EQ(FindMessageBox(Program().ProcessId()), nullptr);
    EXPECT_FALSE(fs::exists(log)) << "the plain file was handed to the shell";
    EXPECT_TRUE(fs::is_regular_file(Folder() / FolderName)) << "the file was replaced";
    EXPECT_EQ(ReadBytes(Folder() / FolderName), before);
    EXPECT_TRUE(Responsive());
    NoteWineLimit("Wine's shell has no association for a file without an extension; the log shows only a launch.");
}

using FileFaults = PreparedVornelle;

TEST_F(FileFaults, AReadOnlyCounterKeepsCountingInMemoryAndScreenshotsAreStillOffered)
{
    // What a read-only folder or share does to the one file the program writes.
    WriteBytes(CounterFile(), FileWithCounter({}, 7));
    const std::string before = ReadBytes(CounterFile());
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Folder().c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_NO_FATAL_FAILURE(StartAndLock());

    EXPECT_EQ(Screenshot(CommandId::ScreenshotBmp).proposedName, L"8.bmp");
    const ShotOutcome saved = Screenshot(CommandId::ScreenshotJpeg, fs::temp_directory_path() / L"vornelle-ro.jpg");
    EXPECT_EQ(saved.proposedName, L"9.jpg");
    EXPECT_EQ(saved.message, Saved);
    EXPECT_EQ(ReadBytes(CounterFile()), before) << "a read-only counter file was written";
    EXPECT_TRUE(Responsive());
    fs::remove(fs::temp_directory_path() / L"vornelle-ro.jpg");
    SetFileAttributesW(Folder().c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(CounterFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    NoteWineLimit("as root, Wine writes into folders whatever their permissions: the read-only state is the "
                  "counter file's read-only attribute.");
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
    EXPECT_TRUE(ReadBytes(CounterFile()).starts_with("; kept\r\n"));
    EXPECT_TRUE(Responsive());
}

TEST_F(FileFaults, TheScreenshotFolderDeletedWhileTheConsoleIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(StartAndLock());
    ASSERT_TRUE(fs::is_directory(Folder() / FolderName));
    fs::remove_all(Folder() / FolderName);

    const ShotOutcome shot = Screenshot(CommandId::ScreenshotPng, Folder() / L"elsewhere.png");
    EXPECT_EQ(shot.proposedName, L"1.png");
    EXPECT_EQ(shot.message, Saved);
    EXPECT_TRUE(fs::file_size(Folder() / L"elsewhere.png") > 0);
    EXPECT_EQ(StoredCounter(), 1);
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
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_TRUE(Responsive());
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
        EXPECT_EQ(shot.message, Saved);
        const std::string bytes = ReadBytes(target);
        const auto size = WholeImageSize(ImageFormat::Bmp, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(size) << bytes.size() << " bytes are no whole BMP";
        EXPECT_EQ(size->width, static_cast<std::uint32_t>(actual.right - actual.left));
        EXPECT_EQ(size->height, static_cast<std::uint32_t>(actual.bottom - actual.top));
    }
    EXPECT_TRUE(Responsive());
}


// The capacity probe DLL hooked into the program's GUI thread.
class CapacityProbe {
public:
    explicit CapacityProbe(HWND programWindow) : target_(programWindow)
    {
        module_ = LoadLibraryW((BuildFolder() / L"capacity_probe.dll").c_str());
        const auto hook = module_ ? reinterpret_cast<HOOKPROC>(
                                        reinterpret_cast<void*>(GetProcAddress(module_, "CapacityHook")))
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

HWND SliderOf(HWND console) { return FindWindowExW(console, nullptr, L"msctls_trackbar32", nullptr); }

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
            EXPECT_EQ(shot.message, Saved);
            ++screenshots;
        }
        Pause(30ms);
    };
    for (int n = 0; n < 12; ++n) round(n);  // once each first: one-time objects
    const auto before = probe.Measure();
    const int screenshotsBefore = screenshots;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
    int rounds = 12;
    while (std::chrono::steady_clock::now() < end && Program().Running()) round(rounds++);
    // A full round back to where the warm-up left the window.
    while (rounds % 84 != 0 && Program().Running()) round(rounds++);
    Pause(500ms);
    ASSERT_TRUE(Program().Running()) << "the program ended";
    EXPECT_TRUE(Responsive());
    const auto after = probe.Measure();

    std::printf("[ figures  ] soak: %d minutes, %d rounds:", minutes, rounds);
    for (const auto& [what, count] : done) std::printf(" %s %d,", what.c_str(), count);
    std::printf(" screenshots %d\n", screenshots);
    EXPECT_EQ(StoredCounter(), screenshots);
    ASSERT_TRUE(before && after) << "the capacity probe did not answer";
    std::printf("[ figures  ] soak: free GDI %ld -> %ld, free USER %ld -> %ld\n", before->first, after->first,
                before->second, after->second);
    EXPECT_LE(before->first - after->first, 16);
    // Wine's save dialog keeps one USER object per use (see the in-process handle test).
    EXPECT_LE(before->second - after->second, 16 + (RunningUnderWine() ? screenshots - screenshotsBefore : 0));
}

}  // namespace
}  // namespace vornelle::e2e
