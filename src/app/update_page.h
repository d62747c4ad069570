// The update command: the prompt naming the page, then the page in the browser.
#pragma once

#include <string_view>

namespace vornelle::app {

using PageOpener = void (*)(const wchar_t* address);

// The page opens only after the prompt is closed; without an address (a test build) the box says that there
// is no update page and nothing is opened.
void ShowUpdatePage(std::wstring_view address, PageOpener open);

// The shell's "open" on the address, which starts the default web browser.
void OpenInBrowser(const wchar_t* address);

}  // namespace vornelle::app
