/*
 * Runs a screenshot counter kept in an ini file, and the whole-file replacement that can stand in
 * for its target, against real files in temporary directories. A counter test ties a CounterStore
 * to a ProgramState, puts exact bytes on disk where it needs a starting file, calls the store, and
 * then compares the count in memory and the raw bytes of the file. The state is shared with the
 * store, so setting screenshotCount plays the running program and reading it shows what a load
 * did. Counting directory entries afterwards exposes temporary files left behind.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include <winioctl.h>

#include "capture/counter_store.h"
#include "capture/file_io.h"
#include "support/file_bytes.h"
#include "win/text.h"
#include "win/fixtures.h"

namespace vornelle::capture {
namespace {

using namespace std::string_literals;

// [截图次数统计] and 次数= in GBK, spelled out here rather than taken from the code under test.
const std::string SectionLine = "[\xBD\xD8\xCD\xBC\xB4\xCE\xCA\xFD\xCD\xB3\xBC\xC6]\r\n"s;
// A hex escape takes in every hex digit that follows it, so the value is joined on with + instead
// of being written into the same literal.
const std::string KeyEquals = "\xB4\xCE\xCA\xFD="s;

using test_support::FileBytes;
using test_support::TempDirectory;

// Creates the file or empties an existing one, then writes the bytes unchanged. It returns void
// because ASSERT_NE needs that; a failed assertion leaves only this helper, and the calling test
// goes on.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The handle was opened with share mode 0, so it must be closed before the store or FileBytes
    // can open the same path.
    CloseHandle(file);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them. Without the first
    // comparison a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Counts the direct children of a folder, files and subfolders alike, without descending. A folder
// that cannot be searched gives 0, the same as an empty one.
int EntryCount(const std::wstring& folder)
{
    int count = 0;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    // FindFirstFileW has already delivered the first entry, so the body runs before FindNextFileW
    // is asked for another.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

TEST(CounterStore, PathsAreTheDirectoryABackslashAndTheFixedNames)
{
    ProgramState state;
    // The directory is given without a trailing backslash, and the expected paths show that
    // exactly one is put in.
    const CounterStore store(L"D:", state);
    EXPECT_EQ(store.CounterFilePath(), L"D:\\截图次数统计.ini");
    EXPECT_EQ(store.ScreenshotFolderPath(), L"D:\\已截取图像");
}

TEST(CounterStore, FirstLoadCreatesTheTwoLineFileHoldingZero)
{
    TempDirectory directory;
    ProgramState state;
    // A stale value: only a load that really assigns the count can turn 99 into 0.
    state.screenshotCount = 99;
    CounterStore store(directory.Path(), state);

    store.LoadScreenshotCounter();

    EXPECT_EQ(state.screenshotCount, 0);
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "0\r\n");
    // Nothing but the file itself is left behind.
    EXPECT_EQ(EntryCount(directory.Path()), 1);
}

TEST(CounterStore, StoreReplacesOnlyTheValueAndLoadReadsItBack)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    // 其他 in GBK, a comment, the value with blanks, and a last line without its CR LF.
    const std::string before =
        "[\xC6\xE4\xCB\xFB]\r\nx=1\r\n" + SectionLine + "; note\r\n" + KeyEquals + " 12abc \r\n[z]\r\ny=2";
    WriteBytes(store.CounterFilePath(), before);

    store.LoadScreenshotCounter();
    // The number is read from " 12abc " by passing over the leading blank and stopping at the
    // first character that is no digit, which gives 12.
    EXPECT_EQ(state.screenshotCount, 12);
    // Loading an existing file must not tidy it, so even the odd value text stays as it was.
    EXPECT_EQ(FileBytes(store.CounterFilePath()), before);

    state.screenshotCount = -7;
    EXPECT_TRUE(store.StoreScreenshotCounter());
    // The whole of "12abc" gives way to "-7", while the blank on each side stays. The value
    // shrinks from five bytes to two, so everything after it moves; the foreign section, the note
    // and the unfinished last line must survive that.
    EXPECT_EQ(FileBytes(store.CounterFilePath()),
              "[\xC6\xE4\xCB\xFB]\r\nx=1\r\n" + SectionLine + "; note\r\n" + KeyEquals + " -7 \r\n[z]\r\ny=2");
    EXPECT_EQ(EntryCount(directory.Path()), 1);

    // Clears the count in memory so that the -7 expected below can only have come from the file.
    state.screenshotCount = 0;
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, -7);
}

TEST(CounterStore, StoreWithoutAFileCreatesIt)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    // No load comes first: a store has to be able to build the section and key by itself.
    state.screenshotCount = 41;
    EXPECT_TRUE(store.StoreScreenshotCounter());
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "41\r\n");
}

TEST(CounterStore, FailuresLeaveTheCounterInMemoryAndOverwriteNothing)
{
    ProgramState state;
    {
        TempDirectory directory;
        CounterStore missing(directory.Path() + L"\\不存在", state);
        state.screenshotCount = 5;
        EXPECT_FALSE(missing.StoreScreenshotCounter());
        EXPECT_EQ(state.screenshotCount, 5);
        // With no file to read and no folder to create one in, a load still sets the count, here
        // from 5 to 0. A failed store, by contrast, leaves it alone.
        missing.LoadScreenshotCounter();
        EXPECT_EQ(state.screenshotCount, 0);
        missing.EnsureScreenshotFolder();  // one level only: the missing parent is not made
        EXPECT_FALSE(PathExists(missing.ScreenshotFolderPath()));
    }
    {
        // A folder where the file should be counts as present and is neither read nor replaced.
        TempDirectory directory;
        CounterStore store(directory.Path(), state);
        CreateDirectoryW(store.CounterFilePath().c_str(), nullptr);
        state.screenshotCount = 3;
        store.LoadScreenshotCounter();
        EXPECT_EQ(state.screenshotCount, 0);
        state.screenshotCount = 8;
        EXPECT_FALSE(store.StoreScreenshotCounter());
        EXPECT_TRUE(IsFolder(store.CounterFilePath()));
        // The one entry is the folder made above, so the refused store left no temporary file.
        EXPECT_EQ(EntryCount(directory.Path()), 1);
    }
    {
        TempDirectory directory;
        CounterStore store(directory.Path(), state);
        state.screenshotCount = 8;
        EXPECT_TRUE(store.StoreScreenshotCounter());
        // The attribute is set after the first store, so the file holds 8 while memory moves on to
        // 9, and the bytes show which of the two is on disk.
        SetFileAttributesW(store.CounterFilePath().c_str(), FILE_ATTRIBUTE_READONLY);
        state.screenshotCount = 9;
        // A read-only file is not written, as the system's writer would not.
        EXPECT_FALSE(store.StoreScreenshotCounter());
        EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "8\r\n");
        EXPECT_EQ(EntryCount(directory.Path()), 1);
    }
}

TEST(CounterStore, ScreenshotFolderIsMadeOnlyWhenNothingOfItsNameExists)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);

    store.EnsureScreenshotFolder();
    EXPECT_TRUE(IsFolder(store.ScreenshotFolderPath()));
    // A second call finds the folder in place and must leave it there, so callers may repeat it
    // freely.
    store.EnsureScreenshotFolder();
    EXPECT_TRUE(IsFolder(store.ScreenshotFolderPath()));

    TempDirectory other;
    CounterStore withFile(other.Path(), state);
    // An ordinary file already has the folder's name. It blocks the creation and must keep its
    // content.
    WriteBytes(withFile.ScreenshotFolderPath(), "x");
    withFile.EnsureScreenshotFolder();
    EXPECT_FALSE(IsFolder(withFile.ScreenshotFolderPath()));
    EXPECT_EQ(FileBytes(withFile.ScreenshotFolderPath()), "x");
}

// The bytes of a file of size bytes, written sparse: the disk holds only what is written.
void WriteSparse(const std::wstring& path, const std::string& head, LONGLONG size)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
    DWORD written = 0;
    WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    // Moving the pointer past the end does not change the size by itself; SetEndOfFile then makes
    // the file end at that position.
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
}

// Reads the size from the directory information without opening the file. Failure gives -1, which
// cannot be confused with an empty file's 0.
LONGLONG SizeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is
    // undefined.
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST(CounterStore, MillionsOfLinesAreReadAndKeptAndAHugeFileIsLeftAlone)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    // Ten million line ends after the value: read in bounded memory, kept on store.
    const std::string lines(10'000'000, '\n');
    WriteBytes(store.CounterFilePath(), SectionLine + KeyEquals + "42" + lines);
    // The line ends here are bare LF without CR, so the value must end at the first of them.
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, 42);
    state.screenshotCount = 43;
    EXPECT_TRUE(store.StoreScreenshotCounter());
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "43" + lines);

    // Hundreds of megabytes are no counter file: read as none, and never replaced by a short one.
    constexpr LONGLONG Huge = 300LL << 20;
    const std::string head = SectionLine + KeyEquals + "9\r\n";
    WriteSparse(store.CounterFilePath(), head, Huge);
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, 0);
    state.screenshotCount = 1;
    EXPECT_FALSE(store.StoreScreenshotCounter());
    // The file's head says 9, which is above the 1 in memory. That the count stays at 1 shows an
    // oversized file is ignored here too.
    store.CatchUpWithCounterFile();
    EXPECT_EQ(state.screenshotCount, 1);
    EXPECT_EQ(SizeOf(store.CounterFilePath()), Huge);
    // Only as many bytes as the head are compared, so the test need not hold 300 MB in memory; the
    // size check before it covers the rest of the file's length.
    EXPECT_EQ(FileBytes(store.CounterFilePath(), head.size()), head);
    EXPECT_EQ(EntryCount(directory.Path()), 1);
}

TEST(CounterStore, AFileLockedAtLoadIsNeverWrittenBackLower)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    WriteBytes(store.CounterFilePath(), SectionLine + KeyEquals + "5\r\n");
    // Share mode 0 makes other opens of the file fail until this handle is closed, which imitates
    // another program holding it.
    const HANDLE lock = CreateFileW(store.CounterFilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, 0);
    state.screenshotCount = 1;
    EXPECT_FALSE(store.StoreScreenshotCounter());  // while it cannot be read, it is not written
    CloseHandle(lock);
    // Checked after the lock is released, since FileBytes has to open the file as well.
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "5\r\n");

    // Once readable, the next screenshot catches up with it; a lower value in the file changes nothing.
    store.CatchUpWithCounterFile();
    // Catching up takes the larger number: 1 in memory against 5 in the file gives 5, and later 5
    // against 2 stays 5.
    EXPECT_EQ(state.screenshotCount, 5);
    WriteBytes(store.CounterFilePath(), SectionLine + KeyEquals + "2\r\n");
    store.CatchUpWithCounterFile();
    EXPECT_EQ(state.screenshotCount, 5);
}

TEST(CounterStore, AUtf16FileIsReadAndWrittenInUtf16)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    // As Windows' own editors save it: a byte-order mark, then UTF-16 little-endian.
    const auto utf16 = [](const std::wstring& text) {
        // wchar_t is two bytes wide and little-endian on Windows, so the string's memory is
        // already UTF-16LE and its byte length is twice its character count.
        return "\xFF\xFE"s + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    WriteBytes(store.CounterFilePath(), utf16(L"[截图次数统计]\r\n次数=17\r\n"));
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, 17);
    state.screenshotCount = 18;
    EXPECT_TRUE(store.StoreScreenshotCounter());
    EXPECT_EQ(FileBytes(store.CounterFilePath()), utf16(L"[截图次数统计]\r\n次数=18\r\n"));
    // What the system's own profile reader makes of it.
    wchar_t value[16] = {};
    // The full path matters, because this function looks for a bare file name in the Windows
    // directory.
    GetPrivateProfileStringW(L"截图次数统计", L"次数", L"", value, 16, store.CounterFilePath().c_str());
    EXPECT_STREQ(value, L"18");
}

TEST(CounterStore, TheNextNumberPassesTheFileAndTheNamesTakenAndIsStored)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    // The folder has to exist before the pictures below can be written into it.
    store.EnsureScreenshotFolder();
    const std::wstring folder = store.ScreenshotFolderPath();
    // Another copy of the program counted to 7; 8.png and 9.PNG stand in the folder, 10.jpg is another format's.
    WriteBytes(store.CounterFilePath(), SectionLine + KeyEquals + "7\r\n");
    for (const wchar_t* name : {L"8.png", L"9.PNG", L"10.jpg"})
        WriteBytes(folder + L"\\" + name, "picture");
    state.screenshotCount = 3;
    // Memory holds 3 and the file 7, so the search starts after 7. 8 is taken, 9 is taken because
    // the extension is compared without regard to case, and 10 is free because only a .jpg has it.
    EXPECT_EQ(store.TakeNextNumber(folder, L".png"), 10);
    EXPECT_EQ(state.screenshotCount, 10);
    // The file keeps the number just handed out, not the one to follow.
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "10\r\n");

    // Clearing lowers the count both in memory and in the file, which catching up does not do.
    EXPECT_TRUE(store.ClearScreenshotCount());
    EXPECT_EQ(state.screenshotCount, 0);
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "0\r\n");
}

TEST(ReplaceFileBytes, ReplacesOnlyWhenWholeAndLeavesNothingBehind)
{
    TempDirectory directory;
    const std::wstring target = directory.Path() + L"\\shot.bin";
    WriteBytes(target, "old");
    EXPECT_TRUE(ReplaceFileBytes(target, std::string_view("new bytes")));
    EXPECT_EQ(FileBytes(target), "new bytes");
    EXPECT_EQ(EntryCount(directory.Path()), 1);

    // Held open by another program without sharing: the old file stays, and no temporary one.
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReplaceFileBytes(target, std::string_view("lost")));
    CloseHandle(held);
    EXPECT_EQ(FileBytes(target), "new bytes");
    EXPECT_EQ(EntryCount(directory.Path()), 1);

    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(ReplaceFileBytes(target, std::string_view("lost")));
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FileBytes(target), "new bytes");

    const std::wstring folder = directory.Path() + L"\\folder";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_FALSE(ReplaceFileBytes(folder, std::string_view("lost")));
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(ReplaceFileBytes(directory.Path() + L"\\missing\\x.bin", std::string_view("lost")));
    // The two entries are the target and the folder; none of the failed replacements added a
    // third.
    EXPECT_EQ(EntryCount(directory.Path()), 2);
}

TEST(ReplaceFileBytes, NamesPlantedBesideTheTargetAreNeitherUsedNorTouched)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    // The names a temporary file could have had: a folder and a file, planted in advance.
    CreateDirectoryW((store.CounterFilePath() + L".tmp").c_str(), nullptr);
    WriteBytes(directory.Path() + L"\\~vornelle.tmp", "planted");
    state.screenshotCount = 6;
    EXPECT_TRUE(store.StoreScreenshotCounter());
    EXPECT_EQ(FileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "6\r\n");
    EXPECT_TRUE(IsFolder(store.CounterFilePath() + L".tmp"));
    EXPECT_EQ(FileBytes(directory.Path() + L"\\~vornelle.tmp"), "planted");
    // The counter file and the two planted names make three, so a fourth entry would be a leftover
    // temporary file.
    EXPECT_EQ(EntryCount(directory.Path()), 3);
}

TEST(ReplaceFileBytes, DevicesAreNoFilesAndLongPathsAreFine)
{
    TempDirectory directory;
    for (const wchar_t* device : {L"NUL", L"nul.png", L"CON"}) {
        SCOPED_TRACE(win::Narrow(device));
        EXPECT_FALSE(DiskFileSize(directory.Path() + L"\\" + device));
        // Whether the call reports success for a device name is left open. What must not happen is
        // success together with a real four-byte file, the length of "gone".
        EXPECT_FALSE(ReplaceFileBytes(directory.Path() + L"\\" + device, std::string_view("gone")) &&
                     DiskFileSize(directory.Path() + L"\\" + device) == 4u);
    }
    EXPECT_EQ(EntryCount(directory.Path()), 0);

    // A folder of 250 characters: the temporary file's path is longer than MAX_PATH.
    std::wstring deep = directory.Path();
    // Pads the path to 250 characters: a directory of 60 gets a backslash and 189 letters. The
    // signed casts keep the subtraction from wrapping when the directory is already longer, and
    // max then leaves one letter.
    deep += L"\\" + std::wstring(std::max<std::ptrdiff_t>(1, 250 - static_cast<std::ptrdiff_t>(deep.size()) - 1), L'd');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    const std::wstring file = deep + L"\\1.png";
    // The target is six characters longer than the folder, 256 in the usual case, and still fits
    // in MAX_PATH; a longer temporary name beside it does not.
    EXPECT_TRUE(ReplaceFileBytes(file, std::string_view("picture")));
    EXPECT_EQ(FileBytes(file), "picture");
    EXPECT_EQ(DiskFileSize(file), 7u);
    // The file goes first, because RemoveDirectoryW removes only an empty directory.
    DeleteFileW((L"\\\\?\\" + file).c_str());
    RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
}

// Under Wine: a Unix symbolic link at link naming target, a file beside it; false elsewhere or on failure.
bool MakeUnixLink(const std::wstring& link, const std::wstring& target)
{
    using UnixFileNameFn = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine's kernel32 exports this function, so on Windows itself the pointer is null and the
    // calling test is skipped.
    if (!convert) return false;
    const auto unix = [&](const std::wstring& path) {
        char* name = convert(path.c_str());
        std::string text = name ? name : "";
        // The name comes from the process heap and belongs to the caller; it is freed once the
        // string has its own copy.
        if (name) HeapFree(GetProcessHeap(), 0, name);
        return text;
    };
    const std::wstring mark = link + L".made";
    // Wine hands back no handle for a Unix program: the shell leaves a mark when it is done.
    std::wstring line =
        win::Widen("/bin/sh -c \"ln -s '" + unix(target) + "' '" + unix(link) + "'; touch '" + unix(link) + ".made'\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command line, so it gets the string's own modifiable
    // buffer.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
    // Waits at most 1000 times 10 ms, about ten seconds, for the mark to appear.
    for (int i = 0; i < 1000 && GetFileAttributesW(mark.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(10);
    // Deleting the mark fails if it never appeared, which reports the timeout, and it keeps the
    // mark out of the caller's entry count.
    return DeleteFileW(mark.c_str()) != FALSE;
}

TEST(ReplaceFileBytes, ASymbolicLinkStaysALinkAndItsTargetIsReplaced)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    const std::wstring target = directory.Path() + L"\\kept.ini";
    WriteBytes(target, SectionLine + KeyEquals + "4\r\n");
    if (!MakeUnixLink(store.CounterFilePath(), target)) GTEST_SKIP() << "no Unix symbolic link could be made here";
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, 4);
    state.screenshotCount = 5;
    EXPECT_TRUE(store.StoreScreenshotCounter());
    EXPECT_EQ(FileBytes(target), SectionLine + KeyEquals + "5\r\n");
    // The two entries are the link and kept.ini.
    EXPECT_EQ(EntryCount(directory.Path()), 2) << "a temporary file was left";
    // Still a link: a write through it reaches the target.
    WriteBytes(store.CounterFilePath(), "through the link");
    // Had the store put an ordinary file in place of the link, this write would have stayed there
    // and kept.ini would still hold 5.
    EXPECT_EQ(FileBytes(target), "through the link");
}

}  // namespace
}  // namespace vornelle::capture
