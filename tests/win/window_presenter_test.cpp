#include <gtest/gtest.h>

#include "win/window_presenter.h"

#include <windows.h>

#include <array>
#include <string>

#include "core/pattern_image.h"

namespace vornelle::win {
namespace {

constexpr COLORREF KeyColour = RGB(0, 255, 0);

// A top-most framed window whose key colour is see-through, as the overlay is.
class KeyedWindow {
public:
    KeyedWindow(int width, int height)
    {
        static const wchar_t* name = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"VornelleKeyedTestWindow";
            windowClass.hbrBackground = CreateSolidBrush(KeyColour);
            RegisterClassW(&windowClass);
            return L"VornelleKeyedTestWindow";
        }();
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED, name, L"keyed", WS_CAPTION | WS_THICKFRAME, 200, 150,
                                  width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetLayeredWindowAttributes(window_, KeyColour, 255, LWA_COLORKEY | LWA_ALPHA);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    ~KeyedWindow() { DestroyWindow(window_); }
    KeyedWindow(const KeyedWindow&) = delete;
    KeyedWindow& operator=(const KeyedWindow&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Another process that reads the screen's area as fast as it can: a read from this process would go over the
// same connection to the X server as the window's pixels and so wait for them.
class KeyColourWatch {
public:
    KeyColourWatch(const RECT& area, DWORD milliseconds)
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring command(path);
        command = L"\"" + command.substr(0, command.find_last_of(L"\\/") + 1) + L"wine_repro.exe\" key-watch " +
                  std::to_wstring(area.left) + L" " + std::to_wstring(area.top) + L" " + std::to_wstring(area.right) +
                  L" " + std::to_wstring(area.bottom) + L" " + std::to_wstring(milliseconds);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
            return;
        CloseHandle(started.hThread);
        process_ = started.hProcess;
    }
    ~KeyColourWatch()
    {
        if (!process_) return;
        if (Reading()) TerminateProcess(process_, 2);
        CloseHandle(process_);
    }
    KeyColourWatch(const KeyColourWatch&) = delete;
    KeyColourWatch& operator=(const KeyColourWatch&) = delete;

    bool Started() const { return process_ != nullptr; }
    bool Reading() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // Its exit code once it has ended: 1 when a read showed a pure key-colour pixel, 0 when none did.
    DWORD Result() const
    {
        MSG message{};
        while (Reading()) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            MsgWaitForMultipleObjects(1, &process_, FALSE, 50, QS_ALLINPUT);
        }
        DWORD code = 2;
        GetExitCodeProcess(process_, &code);
        return code;
    }

private:
    HANDLE process_ = nullptr;
};

// The thread idle for a moment, when Wine hands a window's shape and pixels to X.
void IdleBriefly()
{
    MSG message{};
    for (int i = 0; i < 3; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

PatternImage Lines(int width, int height, int rowSpacing, int columnSpacing)
{
    PatternImage image;
    EXPECT_TRUE(image.Create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((rowSpacing && y % rowSpacing == 0) || (columnSpacing && x % columnSpacing == 0)) image.SetDark(x, y);
    return image;
}

// Under Wine the X server reads a keyed window's pixels from its memory some time after Wine cut the window's shape
// from them; a present meanwhile showed the key colour where the shape still had the old pattern's dark pixels.
TEST(WindowPresenter, PatternsReplacingOneAnotherOnAKeyedWindowNeverShowTheKeyColour)
{
    const KeyedWindow window(640, 480);
    RECT client{};
    GetClientRect(window.Handle(), &client);
    const std::array patterns{Lines(client.right, client.bottom, 2, 0), Lines(client.right, client.bottom, 0, 2),
                              Lines(client.right, client.bottom, 4, 4)};
    WindowPresenter presenter;
    presenter.SetWindow(window.Handle());
    const Rect whole = patterns[0].Bounds();
    ASSERT_TRUE(presenter.Present(patterns[0], {&whole, 1}));
    presenter.DrawingFinished();
    for (int i = 0; i < 50; ++i)
        IdleBriefly();

    RECT area{};
    GetWindowRect(window.Handle(), &area);
    const KeyColourWatch watch(area, 6000);
    ASSERT_TRUE(watch.Started());
    int presents = 0;
    while (watch.Reading()) {
        const PatternImage& pattern = patterns[++presents % patterns.size()];
        ASSERT_TRUE(presenter.Present(pattern, {&whole, 1}));
        presenter.DrawingFinished();
        IdleBriefly();
    }
    EXPECT_EQ(watch.Result(), 0u) << "pure-green pixels shown in " << presents << " presents";
}

}  // namespace
}  // namespace vornelle::win
