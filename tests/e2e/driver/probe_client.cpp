/*
 * Asks a hooked thread of another process about its menus, pixels and timers. The constructor
 * makes a hidden reply window and installs a message hook from the probe DLL on the target
 * window's thread. Each read clears its reply field, posts a request with the reply window's
 * handle, and waits until ReplyProc has filled the field from a WM_COPYDATA message. Texts travel
 * inside that message, pixels through shared memory. If the hook or the reply window is lacking,
 * reads return nothing at once.
 */
#include "driver/probe_client.h"

#include <cstdio>
#include <sstream>

#include "driver/running_program.h"
#include "probe/probe_protocol.h"

namespace vornelle::e2e {
namespace {

constexpr wchar_t ReplyClass[] = L"VornelleE2eProbeReply";

// Empty parts are kept, and an empty text gives one empty part, so the result has at least one
// element and callers may read the first.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return parts;
        start = end + 1;
    }
}

ProbedMenuBar ParseMenuBar(const std::wstring& text)
{
    ProbedMenuBar bar;
    for (const auto& line : Split(text, L'\n')) {
        const auto fields = Split(line, probe::FieldSeparator);
        if (fields[0] == L"M" && fields.size() == 2) {
            bar.push_back({fields[1], {}});
        } else if (fields[0] == L"S" && !bar.empty()) {
            bar.back().items.push_back({true, 0, L"", false, false});
        } else if (fields[0] == L"I" && fields.size() == 4 && !bar.empty()) {
            bar.back().items.push_back({false, std::stoi(fields[1]), fields[3],
                                        fields[2].find(L'C') != std::wstring::npos,
                                        fields[2].find(L'G') != std::wstring::npos});
        }
    }
    return bar;
}

}  // namespace

Probe::Probe(HWND window) : target_(window)
{
    // Registering the same name gives the same message number in every process of the session.
    request_ = RegisterWindowMessageW(probe::RequestMessageName);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ReplyProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ReplyClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    replyWindow_ =
        CreateWindowExW(0, ReplyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Lets the static ReplyProc find the object its window belongs to.
    SetWindowLongPtrW(replyWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    module_ = LoadLibraryW((BuildFolder() / L"vornelle_probe.dll").c_str());
    if (!module_) return;
    const auto hookProc =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, probe::HookProcName)));
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // This kind of hook sees messages as the thread takes them from its queue, which is why
    // requests are posted and not sent. It covers this one thread, so windows passed to the reads
    // must belong to it.
    if (hookProc && thread) hook_ = SetWindowsHookExW(WH_GETMESSAGE, hookProc, module_, thread);
}

// The hook goes first, since its procedure lies in the module freed last.
Probe::~Probe()
{
    if (hook_) UnhookWindowsHookEx(hook_);
    if (replyWindow_) DestroyWindow(replyWindow_);
    if (module_) FreeLibrary(module_);
}

LRESULT CALLBACK Probe::ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The data is valid only while this message is handled, so the texts are copied. Sizes come in
    // bytes: 12 bytes make 6 characters.
    if (message == WM_COPYDATA) {
        auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (probe && data && data->dwData == probe::MenuBarReply) {
            probe->reply_ = std::wstring(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        }
        if (probe && data && data->dwData == probe::TimerTicksReply) {
            probe->ticksReply_ =
                std::wstring(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        }
        // Only the header arrives here, as the sign that the shared memory has been filled; a
        // width of 0 reports failure.
        if (probe && data && data->dwData == probe::PixelsReply && data->cbData == sizeof(probe::PixelsHeader)) {
            probe->pixelsReplied_ = static_cast<const probe::PixelsHeader*>(data->lpData)->width > 0;
        }
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::optional<ProbedMenuBar> Probe::ReadMenuBar(HWND window, Milliseconds timeout)
{
    if (!hook_ || !replyWindow_) return std::nullopt;
    // Dropping the old reply keeps the wait below from ending on an earlier answer.
    reply_.reset();
    PostMessageW(window, request_, probe::ReadMenuBar, reinterpret_cast<LPARAM>(replyWindow_));
    if (!WaitUntil([this] { return reply_.has_value(); }, timeout, 5ms)) return std::nullopt;
    return ParseMenuBar(*reply_);
}

std::optional<ProbedImage> Probe::ReadClientPixels(HWND window, Milliseconds timeout)
{
    if (!hook_ || !replyWindow_) return std::nullopt;
    RECT client{};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return std::nullopt;
    // Room for a client area that grows before the request is handled.
    const DWORD capacity = static_cast<DWORD>(client.right + 64) * static_cast<DWORD>(client.bottom + 64);
    // The capacity counts pixels of four bytes. A client area of 800 by 600 gets room for 864 by
    // 664, which is 573,696 pixels or 2,294,784 bytes after the header.
    const unsigned long long bytes = sizeof(probe::PixelsHeader) + 4ull * capacity;
    wchar_t name[64] = {};
    // The name is built from the reply window's handle, which also goes out with the request, so
    // both sides can form the same name.
    std::swprintf(name, 64, L"%ls%08lX", probe::PixelsMappingPrefix,
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(replyWindow_)));
    const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                              static_cast<DWORD>(bytes >> 32), static_cast<DWORD>(bytes), name);
    if (!mapping) return std::nullopt;
    auto* shared = static_cast<probe::PixelsHeader*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    std::optional<ProbedImage> image;
    if (shared) {
        *shared = {capacity, 0, 0};
        pixelsReplied_.reset();
        PostMessageW(window, request_, probe::ReadClientPixels, reinterpret_cast<LPARAM>(replyWindow_));
        // An answer alone is not enough: it must also report a picture.
        if (WaitUntil([this] { return pixelsReplied_.has_value(); }, timeout, 5ms) && *pixelsReplied_) {
            // The pixels follow directly after the header. They are copied into the vector before
            // the view is unmapped.
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(shared + 1);
            image = ProbedImage{shared->width, shared->height,
                                std::vector<std::uint32_t>(pixels, pixels + shared->width * shared->height)};
        }
        UnmapViewOfFile(shared);
    }
    CloseHandle(mapping);
    return image;
}

// The reply is a list of number pairs, timer and count. A timer not in the list counts as 0 ticks,
// while nothing means that no answer came.
std::optional<unsigned long> Probe::ReadTimerTicks(HWND window, UINT_PTR timerId, Milliseconds timeout)
{
    if (!hook_ || !replyWindow_) return std::nullopt;
    ticksReply_.reset();
    PostMessageW(window, request_, probe::ReadTimerTicks, reinterpret_cast<LPARAM>(replyWindow_));
    if (!WaitUntil([this] { return ticksReply_.has_value(); }, timeout, 5ms)) return std::nullopt;
    std::wistringstream lines(*ticksReply_);
    unsigned long long id = 0;
    unsigned long count = 0;
    while (lines >> id >> count)
        if (id == timerId) return count;
    return 0;
}

bool Probe::WaitForTimerTicks(HWND window, UINT_PTR timerId, unsigned long ticks, Milliseconds timeout)
{
    // The count is taken relative to this first reading: starting at 7 with 3 ticks wanted, the
    // wait ends at 10 or more. A later reading that fails just counts as not yet.
    const auto start = ReadTimerTicks(window, timerId);
    if (!start) return false;
    return WaitUntil(
        [&] {
            const auto now = ReadTimerTicks(window, timerId);
            return now && *now >= *start + ticks;
        },
        timeout, 30ms);
}

// Compares captions up to the tab, so "Save" finds an item shown as "Save" with its shortcut
// behind a tab. The pointer leads into bar, which must outlive it unchanged.
const ProbedItem* FindItem(const ProbedMenuBar& bar, const std::wstring& caption)
{
    for (const auto& menu : bar)
        for (const auto& item : menu.items)
            if (!item.separator && item.caption.substr(0, item.caption.find(L'\t')) == caption) return &item;
    return nullptr;
}

}  // namespace vornelle::e2e
