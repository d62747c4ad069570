/*
 * Changes the process environment or the registry's class registrations for the lifetime of an
 * object, and uses what the constructor saved to undo the change in the destructor. An optional
 * tells "was not there" from "was there", for the variable as for the command. For each scheme the
 * command and the topmost missing key are noted before the first write; that record decides
 * whether the destructor deletes a tree, rewrites the command or removes the value.
 */
#include "driver/environment.h"

namespace vornelle::e2e {
namespace {

std::wstring SchemeKey(const std::wstring& scheme)
{
    return L"Software\\Classes\\" + scheme;
}
std::wstring CommandKey(const std::wstring& scheme)
{
    return SchemeKey(scheme) + L"\\shell\\open\\command";
}

// Nothing when the key cannot be opened, has no default value, or holds one that is not a string.
// The first query gives only type and size, the second the text.
std::optional<std::wstring> DefaultValue(HKEY root, const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::wstring> value;
    if (RegQueryValueExW(handle, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The size is in bytes, and the stored text may lack its terminator. "ab" with a
        // terminator has size 6: the buffer gets 4 characters, is cut to 3, and the loop drops the
        // null to leave 2.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
            ERROR_SUCCESS) {
            text.resize(size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            value = text;
        }
    }
    RegCloseKey(handle);
    return value;
}

bool KeyExists(HKEY root, const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

bool SetDefaultValue(HKEY root, const std::wstring& key, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The byte count includes the terminator: three characters are written as 8 bytes.
    const LONG result = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

}  // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::wstring name, const std::wstring& value)
    : name_(std::move(name))
{
    const DWORD size = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    // This size counts the terminating null, so a variable set to an empty text still gives 1 and
    // is remembered. The second call returns the length without the null.
    if (size > 0) {
        std::wstring old(size, L'\0');
        old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), size));
        previous_ = old;
    }
    SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    // A null value removes the variable, which is right when there was none before.
    SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

ScopedUrlHandler::ScopedUrlHandler(HKEY root, const std::vector<std::wstring>& schemes, const std::wstring& command)
    : root_(root)
{
    for (const auto& scheme : schemes) {
        Saved saved{scheme, std::nullopt, DefaultValue(root, CommandKey(scheme))};
        // Goes from the top down and stops at the first gap. If only the scheme's own key exists,
        // createdKey is its \shell key, and deleting that tree later leaves the scheme key in
        // place.
        for (const std::wstring& key : {SchemeKey(scheme), SchemeKey(scheme) + L"\\shell",
                                        SchemeKey(scheme) + L"\\shell\\open", CommandKey(scheme)}) {
            if (!KeyExists(root, key)) {
                saved.createdKey = key;
                break;
            }
        }
        const bool schemeIsNew = saved.createdKey == SchemeKey(scheme);
        saved_.push_back(saved);
        // An existing scheme key keeps its default value, since that value is not saved.
        if (schemeIsNew) SetDefaultValue(root, SchemeKey(scheme), L"URL:" + scheme);
        // The write stands before && so that a failure for one scheme does not skip the next ones.
        installed_ = SetDefaultValue(root, CommandKey(scheme), command) && installed_;
    }
}

ScopedUrlHandler::~ScopedUrlHandler()
{
    for (const auto& saved : saved_) {
        if (saved.createdKey) {
            RegDeleteTreeW(root_, saved.createdKey->c_str());
        } else if (saved.previousCommand) {
            SetDefaultValue(root_, CommandKey(saved.scheme), *saved.previousCommand);
        } else {
            // The key was there without a default value.
            HKEY handle = nullptr;
            if (RegOpenKeyExW(root_, CommandKey(saved.scheme).c_str(), 0, KEY_WRITE, &handle) == ERROR_SUCCESS) {
                RegDeleteValueW(handle, nullptr);
                RegCloseKey(handle);
            }
        }
    }
}

}  // namespace vornelle::e2e
