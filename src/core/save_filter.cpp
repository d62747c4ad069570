#include "core/save_filter.h"

namespace vornelle {

std::string DialogFilterList(std::string_view text)
{
    const auto end = text.find_last_not_of(" \t\r\n");
    std::string list(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
    for (char& c : list)
        if (c == '|') c = '\0';
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

}  // namespace vornelle
