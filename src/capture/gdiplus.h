// GDI+ through its flat interface, loaded at run time from the system folder.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "win/handles.h"
#include "win/system_library.h"

namespace vornelle::capture {

class GdiPlus {
public:
    using Status = int;
    struct Image;
    static constexpr Status Ok = 0;

    // Loads gdiplus.dll and starts it; false only when the library or one of its functions is missing.
    // A start-up that fails leaves Started() false and only the screenshots without an encoder.
    [[nodiscard]] bool Start();
    bool Started() const { return started_; }

    Status CreateBitmapFromHbitmap(HBITMAP bitmap, HPALETTE palette, Image** image) const;
    Status SaveImageToStream(Image* image, IStream* stream, const CLSID& encoder) const;
    Status DisposeImage(Image* image) const;

    // Another function of the flat interface, for callers that need more of it; null when missing.
    template <typename Fn>
    Fn Function(const char* name) const
    {
        return module_ ? win::ProcAddress<Fn>(module_.get(), name) : nullptr;
    }

private:
    struct StartupInput {
        UINT32 version = 1;
        void* debugEventCallback = nullptr;
        BOOL suppressBackgroundThread = FALSE;
        BOOL suppressExternalCodecs = FALSE;
    };
    using StartupFn = Status(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
    using CreateBitmapFn = Status(WINAPI*)(HBITMAP, HPALETTE, Image**);
    using SaveFn = Status(WINAPI*)(Image*, IStream*, const CLSID*, const void*);
    using DisposeFn = Status(WINAPI*)(Image*);

    win::UniqueModule module_;
    CreateBitmapFn createBitmap_ = nullptr;
    SaveFn save_ = nullptr;
    DisposeFn dispose_ = nullptr;
    bool started_ = false;
};

}  // namespace vornelle::capture
