// Prints what Explorer shows of an executable, one "name=value" line each, UTF-8: the version information's
// strings, fixed versions, flags and resource language, the sizes in its icon group; then a line "manifest:" and
// the application manifest as it is stored.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring Value(const std::vector<char>& data, const wchar_t* name)
{
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) return L"?";
    return text;
}

// The first resource of a type as bytes, with the language it is stored under.
struct Resource {
    std::string bytes;
    LANGID language = 0;
};

BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found)
{
    *reinterpret_cast<LANGID*>(found) = language;
    return FALSE;
}

Resource FirstResource(HMODULE module, const wchar_t* type, const wchar_t* name)
{
    Resource resource;
    EnumResourceLanguagesW(module, type, name, &TakeLanguage, reinterpret_cast<LONG_PTR>(&resource.language));
    if (const HRSRC found = FindResourceExW(module, type, name, resource.language)) {
        const HGLOBAL loaded = LoadResource(module, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes) resource.bytes.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    }
    return resource;
}

BOOL CALLBACK TakeName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    *reinterpret_cast<LPWSTR*>(found) = name;
    return FALSE;
}

// The sides of the images in the first icon group, as "48 32 16 256" (a stored 0 means 256).
std::string IconSizes(HMODULE module)
{
    LPWSTR name = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14), &TakeName, reinterpret_cast<LONG_PTR>(&name));
    if (!name) return {};
    const std::string group = FirstResource(module, MAKEINTRESOURCEW(14), name).bytes;
    // GRPICONDIR: reserved, type, count; then 14-byte entries whose first byte is the width.
    if (group.size() < 6) return {};
    const unsigned count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    std::string sizes;
    for (unsigned i = 0; i < count && 6 + 14 * i < group.size(); ++i) {
        const unsigned width = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes += (sizes.empty() ? "" : " ") + std::to_string(width == 0 ? 256 : width);
    }
    return sizes;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return 2;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    if (size == 0) return 1;
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) return 1;
    for (const wchar_t* name :
         {L"ProductName", L"FileVersion", L"ProductVersion", L"CompanyName", L"LegalCopyright", L"SpecialBuild"})
        std::printf("%s=%s\n", Utf8(name).c_str(), Utf8(Value(data, name).c_str()).c_str());
    std::printf("FixedFileVersion=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)});
    std::printf("FileFlags=%#lx\n", static_cast<unsigned long>(fixed->dwFileFlags & fixed->dwFileFlagsMask));

    const HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    std::printf("VersionLanguage=%04x\n",
                unsigned{FirstResource(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1)).language});
    std::printf("IconSizes=%s\n", IconSizes(module).c_str());
    std::printf("manifest:\n%s", FirstResource(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1)).bytes.c_str());
    FreeLibrary(module);
    return 0;
}
