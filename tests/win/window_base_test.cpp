/*
 * Checks how a window object handles its last messages and the exceptions that leave its message
 * handler. LoggingWindow logs the two destruction messages together with a member string, which
 * shows whether that member was still alive, and throws on two private messages. The exception
 * test lets BoxCloser dismiss the resulting boxes so that SendMessageW can return.
 */
#include "win/window_base.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "win/inside_modal_loops.h"

namespace vornelle::win {
namespace {

constexpr UINT ThrowRuntimeError = WM_APP + 1;
constexpr UINT ThrowSomething = WM_APP + 2;

// Records every message it handles into a log that belongs to the whole object.
class LoggingWindow final : public BaseWindow<LoggingWindow> {
public:
    static constexpr wchar_t ClassName[] = L"VornelleLoggingWindow";

    explicit LoggingWindow(std::vector<std::wstring>& seen) : seen_(seen) {}
    // Destroy has to run here, while name_ still exists: it brings WM_DESTROY and WM_NCDESTROY to
    // HandleMessage, which reads that member. Left until the base is torn down, the members would
    // already be gone.
    ~LoggingWindow() { Destroy(); }

    bool Create()
    {
        if (!RegisterClassOnce(ClassName, nullptr, nullptr, nullptr)) return false;
        return CreateWindowFor(0, ClassName, L"logging", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr) != nullptr;
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
            case WM_DESTROY: seen_.push_back(L"WM_DESTROY " + name_); return 0;
            case WM_NCDESTROY: seen_.push_back(L"WM_NCDESTROY " + name_); return 0;
            case ThrowRuntimeError: throw std::runtime_error("the disk is full");
            case ThrowSomething: throw 42;
            default: return DefaultHandling(message, wParam, lParam);
        }
    }

private:
    std::vector<std::wstring>& seen_;
    // A member whose destruction would show in the log as garbage or a crash.
    std::wstring name_ = L"while whole";
};

TEST(BaseWindow, TheLastMessagesReachTheWholeObject)
{
    std::vector<std::wstring> seen;
    HWND handle = nullptr;
    {
        LoggingWindow window(seen);
        ASSERT_TRUE(window.Create());
        handle = window.Handle();
        ASSERT_TRUE(IsWindow(handle));
    }
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"WM_DESTROY while whole", L"WM_NCDESTROY while whole"}));
}

TEST(BaseWindow, AWindowDestroyedFirstLeavesNothingForTheDestructor)
{
    std::vector<std::wstring> seen;
    LoggingWindow window(seen);
    ASSERT_TRUE(window.Create());
    window.Destroy();
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_EQ(seen.size(), 2u);
    // With no window left, a second call must send nothing, so the log stays at its two entries.
    window.Destroy();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(BaseWindow, AnEscapingExceptionBecomesAMessageAndTheWindowLivesOn)
{
    std::vector<std::wstring> seen;
    LoggingWindow window(seen);
    ASSERT_TRUE(window.Create());
    // Has to exist before the first throw: the box opens inside SendMessageW, which returns only
    // once it is closed.
    BoxCloser closer;

    SendMessageW(window.Handle(), ThrowRuntimeError, 0, 0);
    ASSERT_EQ(closer.texts.size(), 1u);
    EXPECT_NE(closer.texts[0].find(L"意外错误"), std::wstring::npos) << closer.texts[0];
    EXPECT_NE(closer.texts[0].find(L"the disk is full"), std::wstring::npos) << closer.texts[0];
    EXPECT_EQ(closer.captions[0], L"Vornelle");

    // Not every exception is a std::exception; the box then says only what it can.
    SendMessageW(window.Handle(), ThrowSomething, 0, 0);
    ASSERT_EQ(closer.texts.size(), 2u);
    EXPECT_NE(closer.texts[1].find(L"意外错误"), std::wstring::npos) << closer.texts[1];

    EXPECT_TRUE(IsWindow(window.Handle()));
    // The title "logging" has 7 letters, so this also shows that messages still reach the default
    // handling.
    EXPECT_EQ(SendMessageW(window.Handle(), WM_GETTEXTLENGTH, 0, 0), 7);
}

}  // namespace
}  // namespace vornelle::win
