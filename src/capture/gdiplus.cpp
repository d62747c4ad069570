/*
 * Binds the GDI+ entry points at run time and forwards calls to them. Start() has to come first,
 * since until then the pointers are null and each wrapper answers -1, which callers see as a
 * failure because it differs from Ok.
 */
#include "capture/gdiplus.h"

#include "win/system_library.h"

namespace vornelle::capture {
namespace {

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& function)
{
    function = win::ProcAddress<Fn>(module, name);
    return function != nullptr;
}

}  // namespace

bool GdiPlus::Start()
{
    if (module_) return true;
    module_ = win::LoadSystemLibrary(L"gdiplus.dll");
    if (!module_) return false;
    StartupFn startup = nullptr;
    const HMODULE m = module_.get();
    // The chain stops at the first missing name, so the pointers after it are not looked up.
    if (!Bind(m, "GdiplusStartup", startup) || !Bind(m, "GdipCreateBitmapFromHBITMAP", createBitmap_) ||
        !Bind(m, "GdipSaveImageToStream", save_) || !Bind(m, "GdipDisposeImage", dispose_)) {
        return false;
    }
    // GDI+ lives as long as the process; the token is never needed again.
    ULONG_PTR token = 0;
    const StartupInput input;
    // A refused start-up is kept in started_ alone and does not change the result.
    started_ = startup(&token, &input, nullptr) == Ok;
    return true;
}

GdiPlus::Status GdiPlus::CreateBitmapFromHbitmap(HBITMAP bitmap, HPALETTE palette, Image** image) const
{
    return createBitmap_ ? createBitmap_(bitmap, palette, image) : -1;
}

GdiPlus::Status GdiPlus::SaveImageToStream(Image* image, IStream* stream, const CLSID& encoder) const
{
    return save_ ? save_(image, stream, &encoder, nullptr) : -1;
}

GdiPlus::Status GdiPlus::DisposeImage(Image* image) const
{
    return dispose_ ? dispose_(image) : -1;
}

}  // namespace vornelle::capture
