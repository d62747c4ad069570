// Owned Win32 handles: one owner for every GDI object, DC, menu, table, memory block and module.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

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
using UniquePen = HandleTraits<HPEN, DeleteObject>::Unique;
using UniqueBrush = HandleTraits<HBRUSH, DeleteObject>::Unique;
using UniqueFont = HandleTraits<HFONT, DeleteObject>::Unique;
using UniqueRegion = HandleTraits<HRGN, DeleteObject>::Unique;
using UniqueMenu = HandleTraits<HMENU, DestroyMenu>::Unique;
using UniqueAccel = HandleTraits<HACCEL, DestroyAcceleratorTable>::Unique;
using UniqueGlobal = HandleTraits<HGLOBAL, GlobalFree>::Unique;
using UniqueModule = HandleTraits<HMODULE, FreeLibrary>::Unique;
using UniqueFile = HandleTraits<HANDLE, CloseHandle>::Unique;

inline void DestroyWindowIfAny(HWND window) noexcept
{
    if (IsWindow(window)) DestroyWindow(window);
}
using UniqueWindow = HandleTraits<HWND, DestroyWindowIfAny>::Unique;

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
    explicit operator bool() const noexcept { return dc_ != nullptr; }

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
