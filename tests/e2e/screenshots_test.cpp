// Screenshots from the console's 功能 menu, through the save dialog as a user saves them: the numbered name, the
// screenshot folder, the counter file, the console kept off the captured area, and the files' formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <string>

#include "core/menu_model.h"
#include "driver/console_fixture.h"
#include "driver/image_file.h"
#include "driver/input.h"
#include "driver/message_boxes.h"
#include "driver/save_dialog.h"
#include "driver/wine.h"
#include "support/file_bytes.h"
#include "win/text.h"

namespace vornelle::e2e {
namespace {

const std::wstring SavedText =
    L"图像已储存至程序根目录的[已截取图像]文件夹内\r\n可通过功能选项下的[打开截图文件夹]来查看图像.";

// The counter file as the program writes it, in GBK: "[截图次数统计]", then "次数=" and the digits.
std::string CounterFileBytes(int count)
{
    return std::string("[\xBD\xD8\xCD\xBC\xB4\xCE\xCA\xFD\xCD\xB3\xBC\xC6]\r\n") + "\xB4\xCE\xCA\xFD" + "=" +
           std::to_string(count) + "\r\n";
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", c);
        out += digits;
    }
    return out;
}

std::uint32_t LittleEndian32(const std::string& bytes, size_t at)
{
    std::uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Empty when the bytes are one whole file of the format, else what is wrong.
std::string WholeFileProblem(ImageKind kind, const std::string& bytes)
{
    const auto startsWith = [&](const std::string& lead) { return bytes.compare(0, lead.size(), lead) == 0; };
    const auto endsWith = [&](const std::string& tail) {
        return bytes.size() >= tail.size() && bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0;
    };
    switch (kind) {
        case ImageKind::Png:
            if (!startsWith(std::string("\x89PNG\r\n\x1A\n", 8))) return "no PNG signature";
            if (!endsWith(std::string("IEND\xAE\x42\x60\x82", 8))) return "does not end with the IEND chunk";
            return {};
        case ImageKind::Bmp:
            if (!startsWith("BM")) return "no BMP signature";
            if (bytes.size() < 6 || LittleEndian32(bytes, 2) != bytes.size())
                return "the header's size is not the file's";
            return {};
        case ImageKind::Jpeg:
            if (!startsWith("\xFF\xD8\xFF")) return "no JPEG signature";
            if (!endsWith("\xFF\xD9")) return "does not end with the end-of-image marker";
            return {};
        case ImageKind::Gif:
            if (!startsWith("GIF87a") && !startsWith("GIF89a")) return "no GIF signature";
            if (!endsWith("\x3B")) return "does not end with the trailer";
            return {};
        case ImageKind::Other: break;
    }
    return "unknown format";
}

class Screenshots : public LockedVornelle {
protected:
    std::filesystem::path ScreenshotFolder() const { return ProgramFolder() / L"已截取图像"; }
    std::filesystem::path CounterFile() const { return ProgramFolder() / L"截图次数统计.ini"; }

    // Runs a screenshot command and waits for its save dialog, which must offer `name`; the console must be off
    // every screen meanwhile.
    HWND OpenSaveDialog(int command, const std::wstring& name)
    {
        consoleBefore_ = WindowRectOf(Console());
        RunConsoleCommand(command);
        const HWND dialog = WaitForSaveDialog(Program().ProcessId());
        EXPECT_TRUE(dialog) << "no save dialog for " << win::Narrow(name);
        if (!dialog) return nullptr;
        EXPECT_EQ(SaveDialogFileName(dialog), name);
        const RECT console = WindowRectOf(Console());
        EXPECT_LE(console.right, GetSystemMetrics(SM_XVIRTUALSCREEN))
            << "the console lies over the screen while the dialog is open: left " << console.left;
        // Moved sideways only. Under Wine the window it unmapped off the screen may report the top the window
        // manager first gave it, as ConsoleBackFrom allows for.
        if (!RunningUnderWine()) {
            EXPECT_EQ(console.top, consoleBefore_.top);
        }
        return dialog;
    }

    // After the dialog closed, by either button.
    void ExpectConsoleBack()
    {
        EXPECT_TRUE(WaitUntil([&] { return ConsoleBackFrom(consoleBefore_); }, 3s))
            << "the console is not back at its left edge " << consoleBefore_.left << ": "
            << WindowRectOf(Console()).left << "," << WindowRectOf(Console()).top;
    }

    // Back where it was. Under Wine a window moved wholly off the screen is unmapped, and mapped again when it
    // comes back; Wine may then report the place the window manager first gave it: there it must lie on the
    // screen whole.
    bool ConsoleBackFrom(const RECT& before)
    {
        const RECT now = WindowRectOf(Console());
        if (EqualRect(&now, &before)) return true;
        if (!RunningUnderWine() || !IsWindowVisible(Console())) return false;
        const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT inside{};
        return now.right - now.left == before.right - before.left &&
               now.bottom - now.top == before.bottom - before.top && IntersectRect(&inside, &now, &screen) &&
               EqualRect(&inside, &now);
    }

    void Save(int command, const std::wstring& offered, const std::wstring& typed = {})
    {
        const HWND dialog = OpenSaveDialog(command, offered);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(ConfirmSaveDialog(dialog, typed)) << "the save dialog did not close";
        // An overwrite question would come here instead, as a box with another text.
        EXPECT_TRUE(ConfirmMessage(L"提示", SavedText));
        ExpectConsoleBack();
        EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "once the saved-picture message is closed";
    }

    void Cancel(int command, const std::wstring& offered)
    {
        const HWND dialog = OpenSaveDialog(command, offered);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(CancelSaveDialog(dialog)) << "the save dialog did not close";
        // The console comes back only after a message would have been closed, so none can come later.
        ExpectConsoleBack();
        EXPECT_FALSE(FindMessageBox(Program().ProcessId())) << "a cancelled dialog shows no message";
    }

    // A whole file of the kind, decodable, with the overlay's size.
    void ExpectPicture(const std::filesystem::path& file, ImageKind kind)
    {
        SCOPED_TRACE(win::Narrow(file.filename().wstring()));
        ASSERT_TRUE(std::filesystem::exists(file)) << "not written";
        EXPECT_EQ(WholeFileProblem(kind, test_support::FileBytes(file)), "");
        const auto decoded = DecodeImageFile(file);
        ASSERT_TRUE(decoded) << "GDI+ cannot decode it";
        EXPECT_EQ(decoded->kind, kind);
        const RECT overlay = WindowRectOf(Overlay());
        EXPECT_EQ(decoded->width, static_cast<UINT>(overlay.right - overlay.left));
        EXPECT_EQ(decoded->height, static_cast<UINT>(overlay.bottom - overlay.top));
    }

    void ExpectCounterFile(int count)
    {
        const std::string bytes = test_support::FileBytes(CounterFile());
        EXPECT_EQ(bytes, CounterFileBytes(count)) << "bytes: " << Hex(bytes);
    }

private:
    RECT consoleBefore_{};
};

const int Png = Id(CommandId::ScreenshotPng);

TEST_F(Screenshots, FirstPngIsNumberOneInTheScreenshotFolder)
{
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    // The console made both on opening.
    EXPECT_TRUE(std::filesystem::is_directory(ScreenshotFolder()));
    ExpectCounterFile(0);

    const HWND dialog = OpenSaveDialog(Png, L"1.png");
    ASSERT_TRUE(dialog);
    ExpectCounterFile(1);  // stored before the dialog is answered
    // Confirmed with the offered name as it stands: it lands in the folder the dialog opened in.
    ASSERT_TRUE(ConfirmSaveDialog(dialog));
    EXPECT_TRUE(ConfirmMessage(L"提示", SavedText));
    ExpectConsoleBack();
    EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "once the saved-picture message is closed";
    ExpectPicture(ScreenshotFolder() / L"1.png", ImageKind::Png);
    ExpectCounterFile(1);
}

TEST_F(Screenshots, CancelsUseUpNumbersAndAResetStartsAgainAtOne)
{
    // Written before the lock: the console reads the counter when it opens.
    {
        std::ofstream file(CounterFile(), std::ios::binary);
        file << CounterFileBytes(7);
    }
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    for (const wchar_t* offered : {L"8.png", L"9.png", L"10.png"}) {
        SCOPED_TRACE(win::Narrow(offered));
        ASSERT_NO_FATAL_FAILURE(Cancel(Png, offered));
    }
    ExpectCounterFile(10);
    ASSERT_NO_FATAL_FAILURE(Save(Png, L"11.png"));
    ExpectCounterFile(11);
    ExpectPicture(ScreenshotFolder() / L"11.png", ImageKind::Png);
    for (const wchar_t* never : {L"8.png", L"9.png", L"10.png"})
        EXPECT_FALSE(std::filesystem::exists(ScreenshotFolder() / never)) << win::Narrow(never);

    RunConsoleCommand(Id(CommandId::ClearScreenshotCount));
    EXPECT_TRUE(ConfirmMessage(L"提示", L"已清除截图次数统计"));
    ExpectCounterFile(0);

    // Number 1 again, but a file of that name is already there: the next free number is offered.
    // A name the user types over it is the user's choice, replaced without a question.
    {
        std::ofstream file(ScreenshotFolder() / L"1.png", std::ios::binary);
        file << "not a picture";
    }
    ASSERT_NO_FATAL_FAILURE(Save(Png, L"2.png", L"1.png"));
    ExpectPicture(ScreenshotFolder() / L"1.png", ImageKind::Png);
    ExpectCounterFile(2);

    // A typed name without an extension gets the command's, so that a double-click opens it.
    ASSERT_NO_FATAL_FAILURE(Save(Png, L"3.png", L"plain"));
    EXPECT_FALSE(std::filesystem::exists(ScreenshotFolder() / L"plain"));
    ExpectPicture(ScreenshotFolder() / L"plain.png", ImageKind::Png);
    // A name with an extension of its own keeps it, with the bytes of the command's format.
    ASSERT_NO_FATAL_FAILURE(Save(Png, L"4.png", L"shot.dat"));
    EXPECT_FALSE(std::filesystem::exists(ScreenshotFolder() / L"shot.dat.png"));
    EXPECT_EQ(WholeFileProblem(ImageKind::Png, test_support::FileBytes(ScreenshotFolder() / L"shot.dat")), "");
}

struct FormatCase {
    const char* name;
    WORD key;  // with Shift
    const wchar_t* extension;
    ImageKind kind;
};

TEST_F(Screenshots, BmpJpegAndGifHotkeysWriteWholeFilesOfTheirFormat)
{
    const FormatCase cases[] = {
        {"BMP", VK_F1, L".bmp", ImageKind::Bmp},
        {"JPEG", VK_F2, L".jpg", ImageKind::Jpeg},
        {"GIF", VK_F3, L".gif", ImageKind::Gif},
    };
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    int number = 0;
    for (const auto& format : cases) {
        SCOPED_TRACE(format.name);
        const std::wstring name = std::to_wstring(++number) + format.extension;
        ASSERT_TRUE(BringToFront(Console()));
        const RECT console = WindowRectOf(Console());
        PressKey(format.key, {VK_SHIFT});
        const HWND dialog = WaitForSaveDialog(Program().ProcessId());
        ASSERT_TRUE(dialog) << "Shift+F" << (format.key - VK_F1 + 1) << " opened no save dialog";
        EXPECT_EQ(SaveDialogFileName(dialog), name);
        ASSERT_TRUE(ConfirmSaveDialog(dialog));
        EXPECT_TRUE(ConfirmMessage(L"提示", SavedText));
        EXPECT_TRUE(WaitUntil([&] { return ConsoleBackFrom(console); }, 3s));
        EXPECT_TRUE(ScreenShows(ScanMode::VerticalInterlacedX1)) << "once the saved-picture message is closed";
        ExpectPicture(ScreenshotFolder() / name, format.kind);
    }
    ExpectCounterFile(number);
}

// Over a game whose every pixel is its own screen position: a picture that starts a pixel off, or leaves out the
// pattern, differs from the screen.
class ScreenshotsOverPositions : public Screenshots {
protected:
    ScreenshotsOverPositions() { gameOptions_.positions = true; }
};

struct ShotCase {
    const char* name;
    CommandId command;
    const wchar_t* extension;
    int tolerance;  // the mean difference per channel the encoding may leave; 0: none at all (the origin exactly)
};

TEST_F(ScreenshotsOverPositions, EachFormatSavesWhatTheScreenShowsFromTheOverlaysCorner)
{
    static constexpr ShotCase cases[] = {
        {"BMP", CommandId::ScreenshotBmp, L".bmp", 0},
        // Measured: about 16 for JPEG, 5 for GIF's 256 colours; a picture one pixel off sideways gives about 97.
        {"JPEG", CommandId::ScreenshotJpeg, L".jpg", 24},
        {"GIF", CommandId::ScreenshotGif, L".gif", 10},
        {"PNG", CommandId::ScreenshotPng, L".png", 0},
    };
    ASSERT_NO_FATAL_FAILURE(LockAndOpenConsole());
    const RECT overlay = WindowRectOf(Overlay());
    const POINT probe{overlay.left + 1, overlay.top + 21};  // a clear pixel of the default pattern
    ASSERT_TRUE(ScreenShowsGamePosition(probe)) << "the game does not show its positions through the overlay";
    int number = 0;
    for (const auto& shot : cases) {
        SCOPED_TRACE(shot.name);
        const std::wstring name = std::to_wstring(++number) + shot.extension;
        const HWND dialog = OpenSaveDialog(Id(shot.command), name);
        ASSERT_TRUE(dialog);
        // The screen as the program captured it, but for the windows the dialog brought.
        const ScreenImage screen = CaptureScreen(overlay);
        const std::vector<RECT> covered = OtherWindowsOfTheProgram();
        ASSERT_TRUE(ConfirmSaveDialog(dialog));
        EXPECT_TRUE(ConfirmMessage(L"提示", SavedText));
        ExpectConsoleBack();
        const auto picture = DecodeImagePixels(ScreenshotFolder() / name);
        ASSERT_TRUE(picture) << "the picture cannot be decoded";
        ASSERT_EQ(picture->width, overlay.right - overlay.left);
        ASSERT_EQ(picture->height, overlay.bottom - overlay.top);
        ASSERT_FALSE(screen.Empty());
        // The mean difference per channel between the picture and the screen; the first pixel that differs.
        const auto meanDifference = [&](int* misses, std::string* first) {
            long long difference = 0;
            long long compared = 0;
            ForEachUncoveredPixel(overlay, covered, [&](int x, int y) {
                const std::uint32_t want = screen.At(x, y);
                const std::uint32_t got = picture->At(x - overlay.left, y - overlay.top);
                ++compared;
                for (int shift : {16, 8, 0})
                    difference +=
                        std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF));
                if (got != want && (*misses)++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "picture (%ld,%ld) is %06X, the screen %06X",
                                  static_cast<long>(x - overlay.left), static_cast<long>(y - overlay.top), got, want);
                    *first = text;
                }
            });
            return compared ? static_cast<double>(difference) / (3.0 * static_cast<double>(compared)) : 1e9;
        };
        int misses = 0;
        std::string first;
        const double mean = meanDifference(&misses, &first);
        if (shot.tolerance == 0) {
            EXPECT_EQ(misses, 0) << misses << " pixels differ; " << first;
        } else {
            EXPECT_LE(mean, shot.tolerance) << "mean difference " << mean << " per channel; " << first;
        }
        std::cout << "[          ] " << shot.name << ": mean difference " << mean << " per channel" << std::endl;
    }
}

}  // namespace
}  // namespace vornelle::e2e
