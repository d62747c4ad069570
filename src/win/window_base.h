// One window base for every window of the program: registers the class, routes messages to the
// derived class's HandleMessage and keeps the handle in step with the window's life.
//
// The derived class owns its window's lifetime: its destructor calls Destroy() first, so that
// WM_DESTROY and WM_NCDESTROY still find the whole object. The base only routes and, at the
// window procedure, turns an escaping exception into a message for the user.
#pragma once

#include <windows.h>

#include <exception>

namespace vornelle::win {

enum class AfterError { CarryOn, End };

// A message box that names the failure: the command that failed is abandoned and the program goes
// on, or, where nothing is left to go on with, ends.
void ReportUnexpectedError(const char* what, AfterError after = AfterError::CarryOn) noexcept;

template <typename Derived>
class BaseWindow {
public:
    BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;

    HWND Handle() const noexcept { return window_; }

    // Destroys the window, if there is one; its last messages reach the derived class.
    void Destroy() noexcept
    {
        if (window_) DestroyWindow(window_);
    }

protected:
    ~BaseWindow()
    {
        // Only a derived destructor that forgot Destroy() leaves a window here. Its part is gone, so
        // the last messages must not reach HandleMessage any more.
        if (window_) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }

    static bool RegisterClassOnce(const wchar_t* className, HBRUSH background, HCURSOR cursor, HICON icon) noexcept
    {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &existing)) return true;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &BaseWindow::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        windowClass.hbrBackground = background;
        windowClass.hCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = icon;
        return RegisterClassExW(&windowClass) != 0;
    }

    HWND CreateWindowFor(DWORD exStyle, const wchar_t* className, const wchar_t* caption, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu) noexcept
    {
        return CreateWindowExW(exStyle, className, caption, style, x, y, width, height, parent, menu,
                               GetModuleHandleW(nullptr), static_cast<Derived*>(this));
    }

    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) noexcept
    {
        return DefWindowProcW(window_, message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
    {
        Derived* self = nullptr;
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            self = static_cast<Derived*>(create->lpCreateParams);
            self->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        }
        if (!self) return DefWindowProcW(window, message, wParam, lParam);
        LRESULT result = 0;
        // An exception must not unwind through the system's frames, nor end the program unexplained.
        try {
            result = self->HandleMessage(message, wParam, lParam);
        } catch (const std::exception& error) {
            ReportUnexpectedError(error.what());
            result = DefWindowProcW(window, message, wParam, lParam);
        } catch (...) {
            ReportUnexpectedError(nullptr);
            result = DefWindowProcW(window, message, wParam, lParam);
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->window_ = nullptr;
        }
        return result;
    }

    HWND window_ = nullptr;
};

}  // namespace vornelle::win
