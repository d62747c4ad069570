#include "core/counter_file.h"

#include <vector>

namespace vornelle {
namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view LineEnd = "\r\n";

constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A GBK character is a lead byte 0x81..0xFE and a trail byte 0x40..0xFE other than 0x7F.
constexpr bool IsGbkPair(std::string_view text, std::size_t i)
{
    if (i + 1 >= text.size()) return false;
    const unsigned char lead = Byte(text[i]);
    const unsigned char trail = Byte(text[i + 1]);
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

constexpr char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Trail bytes of GBK characters can fall on ASCII letters; they must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        if (IsGbkPair(a, i)) {
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
            i += 2;
        } else {
            if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
            ++i;
        }
    }
    return true;
}

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

Span TrimSpan(std::string_view text, Span span)
{
    while (span.begin < span.end && IsBlank(text[span.begin])) ++span.begin;
    while (span.end > span.begin && IsBlank(text[span.end - 1])) --span.end;
    return span;
}

std::string_view Slice(std::string_view text, Span span)
{
    return text.substr(span.begin, span.end - span.begin);
}

std::string_view Trim(std::string_view text)
{
    return Slice(text, TrimSpan(text, {0, text.size()}));
}

enum class LineKind { Other, Section, Key };

struct Line {
    Span content;         // without the line end
    std::size_t end = 0;  // after the line end
    LineKind kind = LineKind::Other;
    Span name;
    Span value;  // trimmed; where a value would go when empty
    bool blank = true;
};

Line ClassifyLine(std::string_view file, Span content, std::size_t end)
{
    Line line;
    line.content = content;
    line.end = end;
    const Span trimmed = TrimSpan(file, content);
    line.blank = trimmed.begin == trimmed.end;
    if (line.blank) return line;
    if (file[trimmed.begin] == '[') {
        // A header without its closing bracket still names a section, up to the line's end.
        const std::size_t close = Slice(file, trimmed).find(']');
        const std::size_t nameEnd = close == std::string_view::npos ? trimmed.end : trimmed.begin + close;
        line.kind = LineKind::Section;
        line.name = TrimSpan(file, {trimmed.begin + 1, nameEnd});
        return line;
    }
    const std::size_t equals = Slice(file, content).find('=');
    if (equals == std::string_view::npos) return line;
    line.kind = LineKind::Key;
    line.name = TrimSpan(file, {content.begin, content.begin + equals});
    line.value = TrimSpan(file, {content.begin + equals + 1, content.end});
    return line;
}

// Lines end at LF, with or without a CR before it; the last one may have no end.
std::vector<Line> SplitLines(std::string_view file)
{
    std::vector<Line> lines;
    std::size_t begin = file.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
    while (begin < file.size()) {
        const std::size_t lf = file.find('\n', begin);
        const std::size_t end = lf == std::string_view::npos ? file.size() : lf + 1;
        std::size_t contentEnd = lf == std::string_view::npos ? file.size() : lf;
        if (contentEnd > begin && file[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back(ClassifyLine(file, {begin, contentEnd}, end));
        begin = end;
    }
    return lines;
}

struct SectionLines {
    std::size_t header = 0;
    std::size_t end = 0;  // index of the next header, or the line count
};

std::optional<SectionLines> FindSection(std::string_view file, const std::vector<Line>& lines,
                                        std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !SameName(Slice(file, lines[i].name), section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
        return SectionLines{i, end};
    }
    return std::nullopt;
}

const Line* FindKey(std::string_view file, const std::vector<Line>& lines, SectionLines section,
                    std::string_view key)
{
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (lines[i].kind == LineKind::Key && SameName(Slice(file, lines[i].name), key)) return &lines[i];
    }
    return nullptr;
}

std::string KeyLine(std::string_view key, std::string_view value)
{
    std::string line(key);
    line += '=';
    line += value;
    line += LineEnd;
    return line;
}

std::string Splice(std::string_view file, std::size_t at, std::size_t removed, std::string_view inserted)
{
    std::string result(file.substr(0, at));
    result += inserted;
    result += file.substr(at + removed);
    return result;
}

// After the section's last non-blank line, so blank lines before the next section stay there.
std::string InsertKey(std::string_view file, const std::vector<Line>& lines, SectionLines section,
                      std::string_view key, std::string_view value)
{
    std::size_t last = section.header;
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (!lines[i].blank) last = i;
    }
    const Line& line = lines[last];
    const bool ended = line.end > 0 && file[line.end - 1] == '\n';
    const std::string added = (ended ? std::string() : std::string(LineEnd)) + KeyLine(key, value);
    return Splice(file, line.end, 0, added);
}

std::string AppendSection(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value)
{
    std::string result(file);
    const bool empty = file.empty() || file == Utf8Bom;
    if (!empty && !file.ends_with('\n')) result += LineEnd;
    result += '[';
    result += section;
    result += ']';
    result += LineEnd;
    result += KeyLine(key, value);
    return result;
}

std::string_view WithoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Full-width forms A3 A1..A3 FE stand for ASCII 0x21..0x7E; A1 A1 is the full-width space.
std::string ToHalfWidth(std::string_view gbk)
{
    std::string text;
    text.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size();) {
        if (!IsGbkPair(gbk, i)) {
            text += gbk[i++];
            continue;
        }
        const unsigned char lead = Byte(gbk[i]);
        const unsigned char trail = Byte(gbk[i + 1]);
        if (lead == 0xA3 && trail >= 0xA1) {
            text += static_cast<char>(trail - 0x80);
        } else if (lead == 0xA1 && trail == 0xA1) {
            text += ' ';
        } else {
            text += gbk.substr(i, 2);
        }
        i += 2;
    }
    return text;
}

}  // namespace

std::string UpdateIniValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                           std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    const std::vector<Line> lines = SplitLines(fileBytes);
    const std::optional<SectionLines> found = FindSection(fileBytes, lines, section);
    if (!found) return AppendSection(fileBytes, section, key, value);
    if (const Line* line = FindKey(fileBytes, lines, *found, key)) {
        return Splice(fileBytes, line->value.begin, line->value.end - line->value.begin, value);
    }
    return InsertKey(fileBytes, lines, *found, key, value);
}

std::optional<std::string> ReadIniValue(std::string_view fileBytes, std::string_view section,
                                        std::string_view key)
{
    const std::vector<Line> lines = SplitLines(fileBytes);
    const std::optional<SectionLines> found = FindSection(fileBytes, lines, Trim(section));
    if (!found) return std::nullopt;
    const Line* line = FindKey(fileBytes, lines, *found, Trim(key));
    if (line == nullptr) return std::nullopt;
    return std::string(WithoutQuotes(Slice(fileBytes, line->value)));
}

std::int32_t ParseCounterText(std::string_view gbk)
{
    const std::string text = ToHalfWidth(gbk);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Unsigned arithmetic wraps by definition, which is the overflow behaviour wanted here.
    std::uint32_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
    return static_cast<std::int32_t>(bits);
}

std::string FormatCounter(std::int32_t count)
{
    return std::to_string(count);
}

std::int32_t CounterFromFile(std::string_view fileBytes)
{
    return ParseCounterText(
        ReadIniValue(fileBytes, CounterSectionGbk, CounterKeyGbk).value_or(std::string()));
}

std::string FileWithCounter(std::string_view fileBytes, std::int32_t count)
{
    return UpdateIniValue(fileBytes, CounterSectionGbk, CounterKeyGbk, FormatCounter(count));
}

}  // namespace vornelle
