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
//   wine_repro win-events       an out-of-context SetWinEventHook on another process whose window is moved,
//                               minimised, restored and closed: 1 when none of its events arrive (Wine 8), 0 when
//                               they do; the same hook on this process's own window is counted for comparison
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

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

// ---------------------------------------------------------------------------------------------------------------
// Window events of another process.

constexpr wchar_t EventWindowClass[] = L"WineReproEventWindow";

struct EventCounts {
    int location = 0;
    int minimise = 0;
    int destroy = 0;
    int any = 0;
    int Total() const { return location + minimise + destroy; }
};

EventCounts* countedEvents = nullptr;
HWND countedWindow = nullptr;

void CALLBACK CountEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD)
{
    if (!countedEvents) return;
    ++countedEvents->any;
    if (window != countedWindow) return;
    if (object != OBJID_WINDOW) return;
    if (event == EVENT_OBJECT_LOCATIONCHANGE) ++countedEvents->location;
    if (event == EVENT_SYSTEM_MINIMIZESTART || event == EVENT_SYSTEM_MINIMIZEEND) ++countedEvents->minimise;
    if (event == EVENT_OBJECT_DESTROY) ++countedEvents->destroy;
}

LRESULT CALLBACK EventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateEventWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = EventWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = EventWindowClass;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, EventWindowClass, L"wine_repro", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                        300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return window;
}

void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG message{};
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Moves, minimises, restores and closes the window with the hooks set on its process.
EventCounts CountEventsOf(HWND window, DWORD process, DWORD flags)
{
    EventCounts counts;
    countedEvents = &counts;
    countedWindow = window;
    const HWINEVENTHOOK hooks[] = {
        SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, CountEvent, process, 0,
                        flags),
        SetWinEventHook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND, nullptr, CountEvent, process, 0, flags),
        SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, nullptr, CountEvent, process, 0, flags),
    };
    // Everything else the system reports for the window, to tell "no events at all" from "not these".
    const HWINEVENTHOOK others[] = {
        SetWinEventHook(EVENT_MIN, EVENT_OBJECT_DESTROY - 1, nullptr, CountEvent, process, 0, flags),
        SetWinEventHook(EVENT_OBJECT_DESTROY + 1, EVENT_OBJECT_LOCATIONCHANGE - 1, nullptr, CountEvent, process, 0,
                        flags),
        SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE + 1, EVENT_MAX, nullptr, CountEvent, process, 0, flags),
    };
    SetWindowPos(window, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(500);
    ShowWindow(window, SW_MINIMIZE);
    PumpFor(500);
    ShowWindow(window, SW_RESTORE);
    PumpFor(500);
    PostMessageW(window, WM_CLOSE, 0, 0);
    PumpFor(500);
    for (const HWINEVENTHOOK hook : hooks)
        if (hook) UnhookWinEvent(hook);
    for (const HWINEVENTHOOK hook : others)
        if (hook) UnhookWinEvent(hook);
    countedEvents = nullptr;
    std::wprintf(
        L"hooks set: %d of 3; events: %d location, %d minimise/restore, %d destroy; %d of any kind for any window\n",
        (hooks[0] != nullptr) + (hooks[1] != nullptr) + (hooks[2] != nullptr), counts.location, counts.minimise,
        counts.destroy, counts.any);
    return counts;
}

int EventWindowOnly()
{
    if (!CreateEventWindow()) return 2;
    SetTimer(nullptr, 0, 20000, nullptr);  // never left behind
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) break;
        DispatchMessageW(&message);
    }
    return 0;
}

int WinEvents()
{
    std::wprintf(L"this process's own window, out of context: ");
    const HWND own = CreateEventWindow();
    if (!own) return 2;
    PumpFor(300);
    CountEventsOf(own, GetCurrentProcessId(), WINEVENT_OUTOFCONTEXT);

    std::wstring commandLine = L"\"" + SelfPath() + L"\" win-events-window";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return 2;
    HWND other = nullptr;
    for (int i = 0; i < 200 && !other; ++i) {
        Sleep(25);
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, EventWindowClass, nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(found, &process);
            if (process == started.dwProcessId) other = found;
        }
    }
    if (!other) {
        TerminateProcess(started.hProcess, 1);
        return 2;
    }
    PumpFor(300);
    std::wprintf(L"another process's window, out of context: ");
    const EventCounts counts =
        CountEventsOf(other, started.dwProcessId, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    WaitForSingleObject(started.hProcess, 5000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return counts.Total() == 0 ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring_view(argv[1]) == L"win-events-window") return EventWindowOnly();
    if (LeaveMark()) return 0;
    const std::wstring_view command = argc > 1 ? argv[1] : L"";
    const std::wstring mark = TempPath(L"wine-repro-mark");
    SetEnvironmentVariableW(MarkVariable, mark.c_str());
    DeleteFileW(mark.c_str());
    if (command == L"user-classes") return UserClasses(mark);
    if (command == L"no-extension") return NoExtension(mark);
    if (command == L"missing-folder") return MissingFolder();
    if (command == L"virtual-store") return VirtualStore();
    if (command == L"win-events") return WinEvents();
    std::fwprintf(stderr, L"usage: wine_repro user-classes|no-extension|missing-folder|virtual-store|win-events\n");
    return 2;
}
