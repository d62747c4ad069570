#include "win/window_base.h"

#include <string>

#include "win/text.h"

namespace vornelle::win {
namespace {

constexpr wchar_t UnexpectedErrorCaption[] = L"Vornelle";
constexpr wchar_t CarryOnLead[] = L"程序遇到意外错误，刚才的操作没有完成。\r\n程序会继续运行。";
constexpr wchar_t EndLead[] = L"程序遇到意外错误，无法继续运行，即将退出。";
constexpr wchar_t UnexpectedErrorDetail[] = L"\r\n\r\n错误信息：";

// A failure that repeats on every timer tick would otherwise stack one box on the next.
bool reporting = false;

}  // namespace

void ReportUnexpectedError(const char* what, AfterError after) noexcept
{
    if (reporting) return;
    reporting = true;
    const wchar_t* lead = after == AfterError::End ? EndLead : CarryOnLead;
    try {
        std::wstring text = lead;
        if (what && *what) text += UnexpectedErrorDetail + Widen(what);
        MessageBoxW(nullptr, text.c_str(), UnexpectedErrorCaption, MB_OK | MB_ICONERROR | MB_TOPMOST | MB_TASKMODAL);
    } catch (...) {
        // Not even the text could be made: the plain lead still tells the user.
        MessageBoxW(nullptr, lead, UnexpectedErrorCaption, MB_OK | MB_ICONERROR | MB_TOPMOST | MB_TASKMODAL);
    }
    reporting = false;
}

}  // namespace vornelle::win
