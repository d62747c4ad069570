// Owned Win32 handles: one owner for every GDI object, DC, menu, table, memory block and module.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace vornelle::win {

template <typename Handle, auto Fn>
struct HandleTraits {
    struct Deleter {
        using pointer = Handle;
        void operator()(Handle handle) const noexcept
        {
            if (handle) Fn(handle);
        }
    };
    using Unique = std::unique_ptr<std::remove_pointer_t<Handle>, Deleter>;
};

using UniqueDc = HandleTraits<HDC, DeleteDC>::Unique;
using UniqueBitmap = HandleTraits<HBITMAP, DeleteObject>::Unique;
using UniqueBrush = HandleTraits<HBRUSH, DeleteObject>::Unique;
using UniqueFont = HandleTraits<HFONT, DeleteObject>::Unique;
using UniqueMenu = HandleTraits<HMENU, DestroyMenu>::Unique;
using UniqueAccel = HandleTraits<HACCEL, DestroyAcceleratorTable>::Unique;
using UniqueModule = HandleTraits<HMODULE, FreeLibrary>::Unique;
using UniqueHook = HandleTraits<HHOOK, UnhookWindowsHookEx>::Unique;
using UniqueWindow = HandleTraits<HWND, DestroyWindow>::Unique;

// Kernel handles whose failure value is INVALID_HANDLE_VALUE rather than null (CreateFileW,
// FindFirstFileW): both count as no handle, so a failed call can be wrapped as it comes.
template <auto CloseFn>
class UniqueInvalidHandle {
public:
    UniqueInvalidHandle() noexcept = default;
    explicit UniqueInvalidHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~UniqueInvalidHandle() { reset(); }
    UniqueInvalidHandle(UniqueInvalidHandle&& other) noexcept : handle_(other.release()) {}
    UniqueInvalidHandle& operator=(UniqueInvalidHandle&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueInvalidHandle(const UniqueInvalidHandle&) = delete;
    UniqueInvalidHandle& operator=(const UniqueInvalidHandle&) = delete;

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept { (void)CloseIfAny(std::exchange(handle_, handle)); }
    // Closes now and says whether the system did: a file's last write can fail at its close.
    [[nodiscard]] bool close() noexcept { return CloseIfAny(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE; }

private:
    static BOOL CloseIfAny(HANDLE handle) noexcept
    {
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return FALSE;
        return CloseFn(handle);
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
using UniqueFile = UniqueInvalidHandle<CloseHandle>;
using UniqueFind = UniqueInvalidHandle<FindClose>;

// GetDC/ReleaseDC pair.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~WindowDc()
    {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const noexcept { return dc_; }
    HWND window() const noexcept { return window_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
    // The system took the DC back with its window: it is no longer ours to release.
    void abandon() noexcept { dc_ = nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint/EndPaint pair.
class PaintScope {
public:
    explicit PaintScope(HWND window) noexcept : window_(window) { BeginPaint(window_, &paint_); }
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const noexcept { return paint_.hdc; }
    const RECT& area() const noexcept { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
};

// Selects an object into a DC and puts the previous one back.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectScope()
    {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// GlobalLock/GlobalUnlock pair.
class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL memory) noexcept : memory_(memory), data_(GlobalLock(memory)) {}
    ~GlobalLockScope()
    {
        if (data_) GlobalUnlock(memory_);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    void* data() const noexcept { return data_; }

private:
    HGLOBAL memory_;
    void* data_;
};

}  // namespace vornelle::win
