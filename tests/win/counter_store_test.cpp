#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "capture/counter_store.h"
#include "win/fixtures.h"

namespace vornelle::capture {
namespace {

using namespace std::string_literals;

// [截图次数统计] and 次数= in GBK, spelled out here rather than taken from the code under test.
const std::string SectionLine = "[\xBD\xD8\xCD\xBC\xB4\xCE\xCA\xFD\xCD\xB3\xBC\xC6]\r\n"s;
const std::string KeyEquals = "\xB4\xCE\xCA\xFD="s;

using test_support::TempDirectory;

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int EntryCount(const std::wstring& folder)
{
    int count = 0;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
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
    const CounterStore store(L"D:", state);
    EXPECT_EQ(store.CounterFilePath(), L"D:\\截图次数统计.ini");
    EXPECT_EQ(store.ScreenshotFolderPath(), L"D:\\已截取图像");
}

TEST(CounterStore, FirstLoadCreatesTheTwoLineFileHoldingZero)
{
    TempDirectory directory;
    ProgramState state;
    state.screenshotCount = 99;
    CounterStore store(directory.Path(), state);

    store.LoadScreenshotCounter();

    EXPECT_EQ(state.screenshotCount, 0);
    EXPECT_EQ(ReadFileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "0\r\n");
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
    EXPECT_EQ(state.screenshotCount, 12);
    EXPECT_EQ(ReadFileBytes(store.CounterFilePath()), before);

    state.screenshotCount = -7;
    store.StoreScreenshotCounter();
    EXPECT_EQ(ReadFileBytes(store.CounterFilePath()),
              "[\xC6\xE4\xCB\xFB]\r\nx=1\r\n" + SectionLine + "; note\r\n" + KeyEquals + " -7 \r\n[z]\r\ny=2");
    EXPECT_EQ(EntryCount(directory.Path()), 1);

    state.screenshotCount = 0;
    store.LoadScreenshotCounter();
    EXPECT_EQ(state.screenshotCount, -7);
}

TEST(CounterStore, StoreWithoutAFileCreatesIt)
{
    TempDirectory directory;
    ProgramState state;
    CounterStore store(directory.Path(), state);
    state.screenshotCount = 41;
    store.StoreScreenshotCounter();
    EXPECT_EQ(ReadFileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "41\r\n");
}

TEST(CounterStore, FailuresLeaveTheCounterInMemoryAndReadAsZero)
{
    ProgramState state;
    {
        TempDirectory directory;
        CounterStore missing(directory.Path() + L"\\不存在", state);
        state.screenshotCount = 5;
        missing.StoreScreenshotCounter();
        EXPECT_EQ(state.screenshotCount, 5);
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
        store.StoreScreenshotCounter();
        EXPECT_TRUE(IsFolder(store.CounterFilePath()));
        EXPECT_EQ(EntryCount(directory.Path()), 1);
    }
    {
        TempDirectory directory;
        CounterStore store(directory.Path(), state);
        state.screenshotCount = 8;
        store.StoreScreenshotCounter();
        SetFileAttributesW(store.CounterFilePath().c_str(), FILE_ATTRIBUTE_READONLY);
        state.screenshotCount = 9;
        store.StoreScreenshotCounter();  // a read-only file is not written, as the system's writer would not
        EXPECT_EQ(ReadFileBytes(store.CounterFilePath()), SectionLine + KeyEquals + "8\r\n");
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
    store.EnsureScreenshotFolder();
    EXPECT_TRUE(IsFolder(store.ScreenshotFolderPath()));

    TempDirectory other;
    CounterStore withFile(other.Path(), state);
    WriteBytes(withFile.ScreenshotFolderPath(), "x");
    withFile.EnsureScreenshotFolder();
    EXPECT_FALSE(IsFolder(withFile.ScreenshotFolderPath()));
    EXPECT_EQ(ReadFileBytes(withFile.ScreenshotFolderPath()), "x");
}

}  // namespace
}  // namespace vornelle::capture
