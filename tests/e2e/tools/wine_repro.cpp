// Reproduces, without Vornelle, the Wine differences that the end-to-end tests note. Each sub-command prints what
// it saw; its exit code says which way it went (2: the reproduction could not be set up). It has no manifest, as a
// program written before Vista.
//
//   wine_repro user-classes     a URL scheme registered only under HKCU\Software\Classes, then only under HKLM:
//                               1 when only the machine's handler runs (Wine 8), 0 when the user's runs
//   wine_repro missing-folder   the shell asked to open a folder that does not exist: 1 when it shows no message
//                               box, 0 when it does
//   wine_repro no-extension     the shell asked to open a program whose file name has no extension: 0 when the
//                               shell starts it (Wine 8), 1 when it does not
//   wine_repro virtual-store    a write into Program Files: 1 when it lands in place, 0 when in the VirtualStore
//   wine_repro long-exe-path    a copy of itself in a folder of 254 characters started by CreateProcessW, plainly and
//                               with the \\?\ prefix: 1 when neither starts (Wine 8), 0 when one does
//   wine_repro long-save-name   a file name of 255 characters typed into GetSaveFileNameW's dialog and confirmed:
//                               1 when the process ends inside the dialog (Wine 8), 0 when the dialog returns
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commdlg.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr wchar_t MarkVariable[] = L"WINE_REPRO_MARK";
constexpr wchar_t Scheme[] = L"winereproscheme";

std::wstring SelfPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring TempPath(const std::wstring& name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return folder + name + L"-" + std::to_wstring(GetCurrentProcessId());
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Started by the shell: leaves the mark that says it ran.
bool LeaveMark()
{
    wchar_t mark[MAX_PATH] = {};
    if (GetEnvironmentVariableW(MarkVariable, mark, MAX_PATH) == 0) return false;
    const HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return true;
}

bool WaitForMark(const std::wstring& mark, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (Exists(mark)) return true;
        Sleep(100);
    }
    return Exists(mark);
}

// The message boxes the shell shows from this process while a call runs, closed as they appear.
class BoxWatch {
public:
    BoxWatch()
        : thread_([this] {
              while (!stop_) {
                  EnumWindows(&BoxWatch::Visit, reinterpret_cast<LPARAM>(this));
                  Sleep(100);
              }
          })
    {
    }
    // Watches a little longer: a box may come after the call has returned.
    int Stop()
    {
        Sleep(1500);
        stop_ = true;
        thread_.join();
        return boxes_;
    }

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self) noexcept
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring_view(className) == L"#32770") {
            ++reinterpret_cast<BoxWatch*>(self)->boxes_;
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }
    std::atomic<bool> stop_ = false;
    std::atomic<int> boxes_ = 0;
    std::thread thread_;
};

INT_PTR Open(const std::wstring& target)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, L"", SW_SHOWNORMAL));
}

bool SetDefault(HKEY root, const std::wstring& key, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

// Registers the scheme under the root, opens an address of it, and says whether the handler ran.
int OpenWithHandlerIn(HKEY root, const wchar_t* where, const std::wstring& mark)
{
    const std::wstring key = std::wstring(L"Software\\Classes\\") + Scheme;
    if (!SetDefault(root, key, L"URL:repro") ||
        !SetDefault(root, key + L"\\shell\\open\\command", L"\"" + SelfPath() + L"\" \"%1\"")) {
        std::wprintf(L"%ls: could not register the scheme\n", where);
        return -1;
    }
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_WRITE, &handle) == ERROR_SUCCESS) {
        RegSetValueExW(handle, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
        RegCloseKey(handle);
    }
    const INT_PTR result = Open(std::wstring(Scheme) + L":page");
    const bool ran = WaitForMark(mark, 5000);
    RegDeleteTreeW(root, key.c_str());
    std::wprintf(L"%ls only: ShellExecuteW returned %d, handler %ls\n", where, static_cast<int>(result),
                 ran ? L"ran" : L"did not run");
    DeleteFileW(mark.c_str());
    return ran ? 1 : 0;
}

int UserClasses(const std::wstring& mark)
{
    const int user = OpenWithHandlerIn(HKEY_CURRENT_USER, L"HKCU\\Software\\Classes", mark);
    if (user != 0) return user == 1 ? 0 : 2;
    // The same registration for the machine shows that the handler itself works.
    return OpenWithHandlerIn(HKEY_LOCAL_MACHINE, L"HKLM\\Software\\Classes", mark) == 1 ? 1 : 2;
}

int NoExtension(const std::wstring& mark)
{
    const std::wstring copy = TempPath(L"program-without-extension");
    if (!CopyFileW(SelfPath().c_str(), copy.c_str(), FALSE)) return 2;
    BoxWatch watch;
    const INT_PTR result = Open(copy);
    const bool ran = WaitForMark(mark, 3000);
    const int boxes = watch.Stop();
    DeleteFileW(copy.c_str());
    DeleteFileW(mark.c_str());
    std::wprintf(L"ShellExecuteW returned %d, the program %ls, %d message box(es)\n", static_cast<int>(result),
                 ran ? L"ran" : L"did not run", boxes);
    return ran ? 0 : 1;
}

int MissingFolder()
{
    const std::wstring folder = TempPath(L"missing-folder");
    BoxWatch watch;
    const INT_PTR result = Open(folder);
    const int boxes = watch.Stop();
    std::wprintf(L"ShellExecuteW returned %d, %d message box(es)\n", static_cast<int>(result), boxes);
    return boxes == 0 ? 1 : 0;
}

int VirtualStore()
{
    HANDLE token = nullptr;
    DWORD enabled = 0;
    DWORD size = 0;
    const bool queried = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                         GetTokenInformation(token, TokenVirtualizationEnabled, &enabled, sizeof(enabled), &size);
    if (token) CloseHandle(token);
    wchar_t programFiles[MAX_PATH] = {};
    wchar_t localData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles)) ||
        FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, localData)))
        return 2;
    const std::wstring name = L"wine-repro-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring target = std::wstring(programFiles) + L"\\" + name;
    // The store mirrors the path without its drive.
    const std::wstring stored = std::wstring(localData) + L"\\VirtualStore" + (target.c_str() + 2);
    const HANDLE file =
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool written = file != INVALID_HANDLE_VALUE;
    if (written) CloseHandle(file);
    const bool inStore = Exists(stored);
    std::wprintf(L"token virtualisation %ls; the write into %ls %ls%ls\n",
                 queried ? (enabled ? L"on" : L"off") : L"unknown", programFiles, written ? L"succeeded" : L"failed",
                 written ? (inStore ? L", into the VirtualStore" : L", in place") : L"");
    DeleteFileW(target.c_str());
    DeleteFileW(stored.c_str());
    if (!written) return 2;
    return inStore ? 0 : 1;
}

// In a process of its own, which the dialog may end: types the name into the dialog and confirms it.
int LongSaveNameChild()
{
    std::atomic<bool> done{false};
    std::thread typist([&] {
        const DWORD self = GetCurrentProcessId();
        while (!done) {
            HWND dialog = nullptr;
            while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(dialog, &owner);
                if (owner == self && IsWindowVisible(dialog) && GetDlgItem(dialog, 0x47C)) break;
            }
            if (dialog) {
                SetDlgItemTextW(dialog, 0x47C, std::wstring(255, L'a').c_str());
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(20);
        }
    });
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFilter = L"png\0*.png\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    const HMODULE comdlg = LoadLibraryW(L"comdlg32.dll");
    using SaveFn = BOOL(WINAPI*)(OPENFILENAMEW*);
    const auto save =
        comdlg ? reinterpret_cast<SaveFn>(reinterpret_cast<void*>(GetProcAddress(comdlg, "GetSaveFileNameW")))
               : nullptr;
    if (!save) {
        done = true;
        typist.join();
        return 2;
    }
    const BOOL confirmed = save(&dialog);
    done = true;
    typist.join();
    std::wprintf(L"GetSaveFileNameW returned %d\n", confirmed);
    // Only a dialog that returned gets here: the mark tells the parent so, whatever the exit code.
    LeaveMark();
    return 0;
}

int LongExePath(const std::wstring& mark)
{
    const std::wstring base = TempPath(L"long-exe-path");
    if (base.size() + 2 >= 254 || !CreateDirectoryW(base.c_str(), nullptr)) return 2;
    const std::wstring folder = base + L"\\" + std::wstring(254 - base.size() - 1, L'p');
    const std::wstring copy = folder + L"\\wine_repro.exe";
    const bool made = CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) &&
                      CopyFileW(SelfPath().c_str(), (L"\\\\?\\" + copy).c_str(), FALSE);
    bool started = false;
    DWORD error = 0;
    for (const std::wstring& path : {copy, L"\\\\?\\" + copy}) {
        if (!made || started) break;
        std::wstring commandLine = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info) != FALSE;
        error = started ? 0 : GetLastError();
        if (started) {
            WaitForMark(mark, 5000);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    DeleteFileW(mark.c_str());
    DeleteFileW((L"\\\\?\\" + copy).c_str());
    RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
    RemoveDirectoryW(base.c_str());
    if (!made) return 2;
    std::wprintf(L"a program at a path of %zu characters %ls (error %lu)\n", copy.size(),
                 started ? L"started" : L"did not start", error);
    return started ? 0 : 1;
}

int LongSaveName(const std::wstring& mark)
{
    std::wstring commandLine = L"\"" + SelfPath() + L"\" long-save-name-child";
    // The crash report that Wine writes goes nowhere: the exit code and the mark say what happened.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const HANDLE nowhere =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nowhere;
    startup.hStdError = nowhere;
    PROCESS_INFORMATION info{};
    const BOOL created =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
    if (!created) return 2;
    CloseHandle(info.hThread);
    const bool ended = WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0;
    DWORD code = 0;
    if (!ended) TerminateProcess(info.hProcess, 0);
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    const bool returned = Exists(mark);
    DeleteFileW(mark.c_str());
    std::wprintf(L"the dialog's process %ls, exit code 0x%lX, the dialog %ls\n", ended ? L"ended" : L"did not end",
                 code, returned ? L"returned" : L"never returned");
    if (!ended || code == 2) return 2;
    return returned ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring_view(argv[1]) == L"long-save-name-child") return LongSaveNameChild();
    if (LeaveMark()) return 0;
    const std::wstring_view command = argc > 1 ? argv[1] : L"";
    const std::wstring mark = TempPath(L"wine-repro-mark");
    SetEnvironmentVariableW(MarkVariable, mark.c_str());
    DeleteFileW(mark.c_str());
    if (command == L"user-classes") return UserClasses(mark);
    if (command == L"no-extension") return NoExtension(mark);
    if (command == L"missing-folder") return MissingFolder();
    if (command == L"virtual-store") return VirtualStore();
    if (command == L"long-save-name") return LongSaveName(mark);
    if (command == L"long-exe-path") return LongExePath(mark);
    if (command == L"long-save-name-child") return LongSaveNameChild();
    std::fwprintf(
        stderr,
        L"usage: wine_repro user-classes|no-extension|missing-folder|virtual-store|long-exe-path|long-save-name\n");
    return 2;
}
