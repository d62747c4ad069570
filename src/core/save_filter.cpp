/*
 * Turns '|'-separated filter text into the NUL-separated, doubly terminated list a file dialog
 * reads, and can move one pattern to the front of its entry. The reordering works on the finished
 * list, so it walks fields by their NULs.
 */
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

std::string DialogFilterListLeadingWith(std::string_view text, std::string_view extension)
{
    std::string list = DialogFilterList(text);
    // The closing ';' makes the match whole: ".jp" does not hit "*.jpg;".
    const std::string pattern = "*" + std::string(extension) + ";";
    // Entries alternate description, patterns; only a patterns field is reordered.
    std::size_t start = 0;
    for (bool patterns = false; start < list.size() && list[start] != '\0'; patterns = !patterns) {
        const std::size_t end = list.find('\0', start);
        if (patterns) {
            std::string field = list.substr(start, end - start);
            if (!field.ends_with(';')) field.push_back(';');
            const std::size_t at = field.find(pattern);
            if (at != std::string::npos && (at == 0 || field[at - 1] == ';')) {
                // For ".png", "*.bmp;*.png;" becomes "*.png;*.bmp;".
                field.erase(at, pattern.size());
                field.insert(0, pattern);
                // A ';' added only for matching comes off again, so the field keeps its length.
                if (!list.substr(start, end - start).ends_with(';')) field.pop_back();
                list.replace(start, end - start, field);
                return list;
            }
        }
        start = end + 1;
    }
    return list;
}

}  // namespace vornelle
