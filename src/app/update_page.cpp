/*
 * Shows the address in a message box first and hands it to the opener afterwards.
 */
#include "app/update_page.h"

#include <windows.h>

#include <string>

#include "core/messages.h"
#include "win/failure_note.h"
#include "win/message_box.h"
#include "win/system_library.h"
#include "win/text.h"

namespace vornelle::app {

void ShowUpdatePage(std::wstring_view address, PageOpener open)
{
    if (address.empty()) {
        win::ShowMessage(NoUpdatePageText, UpdateCaption);
        return;
    }
    // A string_view need not end in a null, which open() relies on; the copy lives until open()
    // returns.
    const std::wstring page(address);
    win::ShowMessage(std::string(UpdatePromptLead) + win::Narrow(page), UpdateCaption);
    open(page.c_str());
}

void OpenInBrowser(const wchar_t* address)
{
    if (!win::ShellOpen(address, nullptr, SW_SHOWNORMAL)) win::NoteFailure(L"opening the update page");
}

}  // namespace vornelle::app
