// A screenshot of a 1920 x 1080 overlay: capture from the screen, encode and write the file, against
// a minimal program's screen read, encoding and file write of the same area. Then the name the save
// dialog is offered, in a folder of 1,000, 10,000 and 100,000 numbered pictures: the program's whole
// step between the capture and the dialog (the counter file read, the folder's names, the search, the
// counter stored), against one bare listing of the same folder. "names" as the second argument runs
// only these.
#include <windows.h>
#include <objbase.h>

#include <array>
#include <string>
#include <vector>

#include "capture/gdiplus.h"
#include "capture/overlay_capture.h"
#include "capture/counter_store.h"
#include "capture/screenshots.h"
#include "core/counter_file.h"
#include "core/program_state.h"
#include "core/scan_pattern.h"
#include "stats.h"
#include "win/dib_canvas.h"
#include "win/handles.h"
#include "win/text.h"
#include "win/window_adapters.h"
#include "win_support.h"

namespace vornelle::bench {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

struct ImageKind {
    const char* name;
    ImageFormat imageFormat;
    const wchar_t* extension;
};
constexpr std::array<ImageKind, 3> Formats{
    {{"PNG", ImageFormat::Png, L"png"}, {"BMP", ImageFormat::Bmp, L"bmp"}, {"JPEG", ImageFormat::Jpeg, L"jpg"}}};

win::UniqueBitmap CopyOfScreen(const RECT& area)
{
    win::WindowDc screen(nullptr);
    win::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), area.right - area.left, area.bottom - area.top));
    win::UniqueDc memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return {};
    win::SelectScope select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, area.right - area.left, area.bottom - area.top, screen.get(), area.left, area.top,
           SRCCOPY | CAPTUREBLT);
    return bitmap;
}

std::wstring TempFile(const wchar_t* extension)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"vornelle-bench-shot." + extension;
}

// Names in the plain way: one listing, nothing else.
std::size_t BareListing(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    const win::UniqueFind search(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::size_t count = 0;
    if (!search) return count;
    do {
        ++count;
    } while (FindNextFileW(search.get(), &found));
    return count;
}

// Empty numbered pictures first to last; false when one cannot be made. Under Wine 100,000 of them
// take minutes in one folder.
bool MakeEmptyPictures(const std::wstring& folder, int first, int last)
{
    for (int n = first; n <= last; ++n) {
        const win::UniqueFile file(CreateFileW((folder + L"\\" + std::to_wstring(n) + L".png").c_str(), GENERIC_WRITE,
                                               0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Made beforehand, for example on the Linux side, where it takes a second rather than minutes.
        if (!file && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return true;
}

int RunNaming(int reps)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring directory =
        std::wstring(temp) + L"vornelle-bench-names-" + std::to_wstring(GetCurrentProcessId());
    if (!CreateDirectoryW(directory.c_str(), nullptr)) return 1;
    ProgramState state;
    capture::CounterStore counter(directory, state);
    const std::wstring folder = counter.ScreenshotFolderPath();
    counter.EnsureScreenshotFolder();
    counter.LoadScreenshotCounter();
    int made = 0;
    // 100,000 names are not made here: Wine makes them through Windows calls in many minutes (the end-to-end
    // test makes them on the Linux side).
    for (const int names : {1000, 10000}) {
        if (!MakeEmptyPictures(folder, made + 1, names)) {
            std::printf("ERROR|screenshot names|%d names could not be made\n", names);
            return 1;
        }
        made = names;
        Paired runs;
        for (int rep = 0; rep <= reps; ++rep) {
            double start = Now();
            const std::size_t listed = BareListing(folder);
            const double floor = Now() - start;
            state.screenshotCount = 0;
            start = Now();
            counter.CatchUpWithCounterFile();
            state.screenshotCount = NextFreeCounter(state.screenshotCount, capture::NumbersTakenIn(folder, L".png"));
            const bool stored = counter.StoreScreenshotCounter();
            const double value = Now() - start;
            if (!stored || state.screenshotCount != names + 1 || listed < static_cast<std::size_t>(names)) {
                std::printf("ERROR|screenshot names|%d names: offered %d\n", names, state.screenshotCount);
                return 1;
            }
            // The stored count would carry the next run past every name at once.
            state.screenshotCount = 0;
            if (!counter.StoreScreenshotCounter()) return 1;
            if (rep > 0) runs.Add(value * 1000, floor * 1000);  // the first is a warm-up
        }
        Print(RatioRow("Screenshot name", Format("%.0f names", names), "folder", runs, 3.0, "ms",
                       "offered " + std::to_string(names + 1) + ".png; target under 500 ms"));
    }
    for (int n = 1; n <= made; ++n)
        DeleteFileW((folder + L"\\" + std::to_wstring(n) + L".png").c_str());
    RemoveDirectoryW(folder.c_str());
    DeleteFileW(counter.CounterFilePath().c_str());
    RemoveDirectoryW(directory.c_str());
    return 0;
}

int Run(int reps)
{
    if (FAILED(OleInitialize(nullptr))) return 1;
    capture::GdiPlus gdiPlus;
    if (!gdiPlus.Start() || !gdiPlus.Started()) {
        std::printf("ERROR|screenshot|GDI+ did not start\n");
        return 1;
    }
    // Colour-keyed like the overlay, with a line pattern: line patterns are safe on large keyed windows.
    const OwnedWindow owned = CreatePlainWindow(0, 0, Width, Height, WS_EX_LAYERED | WS_EX_TOPMOST);
    if (!owned) return 1;
    const HWND window = owned.get();
    SetLayeredWindowAttributes(window, ColorKey, 190, LWA_COLORKEY | LWA_ALPHA);
    win::DibCanvas canvas;
    win::Win32ScreenMetrics screen;
    if (!canvas.Create(window, Width, Height)) return 1;
    RenderScanPattern(ScanMode::HorizontalInterlacedX1, canvas, screen);
    // Captured once the pattern stands on the screen: its left column dark where the canvas holds it dark
    // (the key colour shows whatever lies beneath).
    ScreenReader column(RECT{0, 0, 1, Height});
    const auto shown = [&] {
        const std::vector<DWORD> pixels = column.Read();
        for (int y = 0; y < Height; ++y)
            if (canvas.PixelAt(0, y) != ColorKey && !Dark(pixels[static_cast<size_t>(y)])) return false;
        return true;
    };
    if (!column.Usable() || !PumpUntil(shown, 30)) {
        std::printf("ERROR|screenshot|the pattern did not reach the screen\n");
        return 1;
    }
    RECT area{};
    GetWindowRect(window, &area);

    for (const ImageKind& format : Formats) {
        const std::wstring path = TempFile(format.extension);
        const capture::CaptureRequest request{format.imageFormat, window, std::nullopt, std::nullopt};
        Paired runs;
        std::vector<double> sizes;
        std::vector<double> copies;
        std::vector<double> writes;
        for (int rep = 0; rep <= reps; ++rep) {
            // The floor: the same screen read, encoding and file write with nothing else around them.
            double start = Now();
            const win::UniqueBitmap read = CopyOfScreen(area);
            const auto encoded = capture::EncodeBitmap(gdiPlus, read.get(), format.imageFormat);
            const bool floorWritten = !encoded.empty() && capture::WriteWholeFile(path, encoded);
            const double floor = Now() - start;
            start = Now();
            const auto bytes = capture::CaptureOverlayImage(gdiPlus, request);
            const bool written = !bytes.empty() && capture::WriteWholeFile(path, bytes);
            const double value = Now() - start;
            if (!floorWritten || !written) {
                std::printf("ERROR|screenshot|%s could not be made\n", format.name);
                return 1;
            }
            sizes.push_back(static_cast<double>(bytes.size()));
            // The two parts that the encoder does not have, apart, for the note.
            start = Now();
            const win::UniqueBitmap copy = CopyOfScreen(area);
            copies.push_back((Now() - start) * 1000);
            start = Now();
            if (!capture::WriteWholeFile(path, bytes)) return 1;
            writes.push_back((Now() - start) * 1000);
            if (rep > 0) runs.Add(value * 1000, floor * 1000);  // the first is a warm-up
            Settle(20);
        }
        DeleteFileW(path.c_str());
        Print(RatioRow("Screenshot", format.name, std::to_string(Width) + "x" + std::to_string(Height), runs, 1.1, "ms",
                       Format("%.0f KiB", SpreadOf(sizes).median / 1024) + "; screen copy " +
                           Format("%.1f ms", SpreadOf(copies).median) + ", file write " +
                           Format("%.1f ms", SpreadOf(writes).median)));
    }
    return 0;
}

}  // namespace
}  // namespace vornelle::bench

int wmain(int argc, wchar_t** argv)
{
    const int reps = vornelle::bench::IntArgument(argc, argv, 1, 7);
    // "names" as the second argument: the naming rows alone.
    const bool namesOnly = argc > 2 && std::wstring(argv[2]) == L"names";
    const int shots = namesOnly ? 0 : vornelle::bench::Run(reps);
    return shots != 0 ? shots : vornelle::bench::RunNaming(reps);
}
