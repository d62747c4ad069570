#include "core/counter_file.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vornelle {
namespace {

// The text of a file in one of the two encodings the system's profile functions read: GBK bytes
// (char) or UTF-16 with a byte-order mark (char16_t).
template <typename Char>
using Text = std::basic_string_view<Char>;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr char16_t Utf16Bom = u'\xFEFF';

constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Char>
constexpr bool IsBlank(Char c)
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

template <typename Char>
constexpr Char LowerAscii(Char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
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

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

template <typename Char>
Span TrimSpan(Text<Char> text, Span span)
{
    while (span.begin < span.end && IsBlank(text[span.begin]))
        ++span.begin;
    while (span.end > span.begin && IsBlank(text[span.end - 1]))
        --span.end;
    return span;
}

template <typename Char>
Text<Char> Slice(Text<Char> text, Span span)
{
    return text.substr(span.begin, span.end - span.begin);
}

template <typename Char>
Text<Char> Trim(Text<Char> text)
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

template <typename Char>
Line ClassifyLine(Text<Char> file, Span content, std::size_t end)
{
    Line line;
    line.content = content;
    line.end = end;
    const Span trimmed = TrimSpan(file, content);
    line.blank = trimmed.begin == trimmed.end;
    if (line.blank) return line;
    if (file[trimmed.begin] == '[') {
        // A header without its closing bracket still names a section, up to the line's end.
        const std::size_t close = Slice(file, trimmed).find(Char{']'});
        const std::size_t nameEnd = close == Text<Char>::npos ? trimmed.end : trimmed.begin + close;
        line.kind = LineKind::Section;
        line.name = TrimSpan(file, {trimmed.begin + 1, nameEnd});
        return line;
    }
    const std::size_t equals = Slice(file, content).find(Char{'='});
    if (equals == Text<Char>::npos) return line;
    line.kind = LineKind::Key;
    line.name = TrimSpan(file, {content.begin, content.begin + equals});
    line.value = TrimSpan(file, {content.begin + equals + 1, content.end});
    return line;
}

template <typename Char>
std::size_t TextStart(Text<Char> file)
{
    if constexpr (sizeof(Char) == 1) {
        return file.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
    } else {
        return !file.empty() && file.front() == Utf16Bom ? 1 : 0;
    }
}

// Lines one at a time, so that memory does not grow with their number. Lines end at LF, with or
// without a CR before it; the last one may have no end. visit returns false to stop.
template <typename Char, typename Visit>
void ForEachLine(Text<Char> file, Visit visit)
{
    std::size_t begin = TextStart(file);
    while (begin < file.size()) {
        const std::size_t lf = file.find(Char{'\n'}, begin);
        const std::size_t end = lf == Text<Char>::npos ? file.size() : lf + 1;
        std::size_t contentEnd = lf == Text<Char>::npos ? file.size() : lf;
        if (contentEnd > begin && file[contentEnd - 1] == '\r') --contentEnd;
        if (!visit(ClassifyLine(file, {begin, contentEnd}, end))) return;
        begin = end;
    }
}

template <typename Char>
bool IsNamed(Text<Char> file, const Line& line, LineKind kind, Text<Char> name)
{
    return line.kind == kind && SameName(Slice(file, line.name), name);
}

template <typename Char>
std::basic_string<Char> LineEnd()
{
    return {Char{'\r'}, Char{'\n'}};
}

template <typename Char>
std::basic_string<Char> KeyLine(Text<Char> key, Text<Char> value)
{
    std::basic_string<Char> line(key);
    line += Char{'='};
    line += value;
    line += LineEnd<Char>();
    return line;
}

template <typename Char>
std::basic_string<Char> Splice(Text<Char> file, std::size_t at, std::size_t removed,
                               const std::basic_string<Char>& inserted)
{
    std::basic_string<Char> result(file.substr(0, at));
    result += inserted;
    result += file.substr(at + removed);
    return result;
}

template <typename Char>
std::basic_string<Char> AppendSection(Text<Char> file, Text<Char> section, Text<Char> key, Text<Char> value)
{
    std::basic_string<Char> result(file);
    const bool empty = TextStart(file) == file.size();
    if (!empty && file.back() != '\n') result += LineEnd<Char>();
    result += Char{'['};
    result += section;
    result += Char{']'};
    result += LineEnd<Char>();
    result += KeyLine(key, value);
    return result;
}

template <typename Char>
std::basic_string<Char> UpdateValue(Text<Char> file, Text<Char> section, Text<Char> key, Text<Char> value)
{
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    std::optional<Line> keyLine;
    Line last;  // the section's last non-blank line: a missing key goes after it
    ForEachLine(file, [&](const Line& line) {
        if (!inSection) {
            if (IsNamed(file, line, LineKind::Section, section)) {
                inSection = true;
                last = line;
            }
            return true;
        }
        if (line.kind == LineKind::Section) return false;
        if (IsNamed(file, line, LineKind::Key, key)) {
            keyLine = line;
            return false;
        }
        if (!line.blank) last = line;
        return true;
    });
    if (!inSection) return AppendSection(file, section, key, value);
    if (keyLine) {
        return Splice(file, keyLine->value.begin, keyLine->value.end - keyLine->value.begin,
                      std::basic_string<Char>(value));
    }
    // After the section's last non-blank line, so blank lines before the next section stay there.
    const bool ended = last.end > 0 && file[last.end - 1] == '\n';
    const std::basic_string<Char> added = (ended ? std::basic_string<Char>() : LineEnd<Char>()) + KeyLine(key, value);
    return Splice(file, last.end, 0, added);
}

template <typename Char>
Text<Char> WithoutQuotes(Text<Char> value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

template <typename Char>
std::optional<std::basic_string<Char>> ReadValue(Text<Char> file, Text<Char> section, Text<Char> key)
{
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    std::optional<std::basic_string<Char>> value;
    ForEachLine(file, [&](const Line& line) {
        if (!inSection) {
            inSection = IsNamed(file, line, LineKind::Section, section);
            return true;
        }
        if (line.kind == LineKind::Section) return false;
        if (!IsNamed(file, line, LineKind::Key, key)) return true;
        value = std::basic_string<Char>(WithoutQuotes(Slice(file, line.value)));
        return false;
    });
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

// The same forms in UTF-16: U+FF01..U+FF5E and the ideographic space U+3000. Characters without an
// ASCII counterpart become a byte that is neither blank, sign nor digit.
std::string ToHalfWidth(std::u16string_view text)
{
    std::string ascii;
    ascii.reserve(text.size());
    for (const char16_t c : text) {
        if (c < 0x80) {
            ascii += static_cast<char>(c);
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            ascii += static_cast<char>(c - 0xFEE0);
        } else if (c == 0x3000) {
            ascii += ' ';
        } else {
            ascii += '\x80';
        }
    }
    return ascii;
}

std::int32_t ParseAscii(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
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

// 截图次数统计 and 次数.
constexpr std::u16string_view CounterSectionUtf16 = u"\u622A\u56FE\u6B21\u6570\u7EDF\u8BA1";
constexpr std::u16string_view CounterKeyUtf16 = u"\u6B21\u6570";

// The same names as UTF-8 bytes.
constexpr std::string_view CounterSectionUtf8 =
    "\xE6\x88\xAA\xE5\x9B\xBE\xE6\xAC\xA1\xE6\x95\xB0\xE7\xBB\x9F\xE8\xAE\xA1";
constexpr std::string_view CounterKeyUtf8 = "\xE6\xAC\xA1\xE6\x95\xB0";

enum class Encoding { Gbk, Utf8, Utf16Le, Utf16Be };

Encoding EncodingOf(std::string_view bytes)
{
    if (bytes.starts_with(Utf8Bom)) return Encoding::Utf8;
    if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16Be;
    return Encoding::Gbk;
}

// A last odd byte is no character; it stays where it is.
std::u16string DecodeUtf16(std::string_view bytes, Encoding encoding)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned first = Byte(bytes[i]);
        const unsigned second = Byte(bytes[i + 1]);
        text += static_cast<char16_t>(encoding == Encoding::Utf16Le ? first | (second << 8) : (first << 8) | second);
    }
    return text;
}

std::string EncodeUtf16(std::u16string_view text, Encoding encoding, std::string_view oddByte)
{
    std::string bytes;
    bytes.reserve(text.size() * 2 + oddByte.size());
    for (const char16_t c : text) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>(c >> 8);
        if (encoding == Encoding::Utf16Le) {
            bytes += low;
            bytes += high;
        } else {
            bytes += high;
            bytes += low;
        }
    }
    bytes += oddByte;
    return bytes;
}

// Characters of one, two or three bytes; anything else, a broken sequence among them, becomes
// U+FFFD, which counts as no digit.
std::u16string DecodeUtf8(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned lead = Byte(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        bool whole = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (Byte(bytes[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            text += u'\xFFFD';
            ++i;
            continue;
        }
        unsigned code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (Byte(bytes[i + k]) & 0x3F);
        text += static_cast<char16_t>(code);
        i += length;
    }
    return text;
}

std::u16string Utf16Digits(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

std::string UpdateIniValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                           std::string_view value)
{
    return UpdateValue(fileBytes, section, key, value);
}

std::optional<std::string> ReadIniValue(std::string_view fileBytes, std::string_view section, std::string_view key)
{
    return ReadValue(fileBytes, section, key);
}

std::int32_t ParseCounterText(std::string_view gbk)
{
    return ParseAscii(ToHalfWidth(gbk));
}

std::string FormatCounter(std::int32_t count)
{
    return std::to_string(count);
}

std::int32_t NextCounter(std::int32_t count)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

std::int32_t CounterFromFile(std::string_view fileBytes)
{
    const Encoding encoding = EncodingOf(fileBytes);
    if (encoding == Encoding::Gbk) {
        return ParseCounterText(ReadIniValue(fileBytes, CounterSectionGbk, CounterKeyGbk).value_or(std::string()));
    }
    if (encoding == Encoding::Utf8) {
        // Earlier versions appended a GBK section to such a file and stored the count there: the
        // higher of the two, so that no number comes round again.
        const std::optional<std::string> utf8 = ReadIniValue(fileBytes, CounterSectionUtf8, CounterKeyUtf8);
        const std::optional<std::string> gbk = ReadIniValue(fileBytes, CounterSectionGbk, CounterKeyGbk);
        if (!utf8) return ParseCounterText(gbk.value_or(std::string()));
        const std::int32_t value = ParseAscii(ToHalfWidth(DecodeUtf8(*utf8)));
        return gbk ? std::max(value, ParseCounterText(*gbk)) : value;
    }
    const std::u16string text = DecodeUtf16(fileBytes, encoding);
    return ParseAscii(
        ToHalfWidth(ReadValue<char16_t>(text, CounterSectionUtf16, CounterKeyUtf16).value_or(std::u16string())));
}

std::string FileWithCounter(std::string_view fileBytes, std::int32_t count)
{
    const Encoding encoding = EncodingOf(fileBytes);
    if (encoding == Encoding::Gbk) {
        return UpdateIniValue(fileBytes, CounterSectionGbk, CounterKeyGbk, FormatCounter(count));
    }
    if (encoding == Encoding::Utf8) {
        // The GBK section of earlier versions, where there is one, keeps step, so that it never
        // holds a higher count than the one stored.
        const bool hasUtf8 = ReadIniValue(fileBytes, CounterSectionUtf8, CounterKeyUtf8).has_value();
        const bool hasGbk = ReadIniValue(fileBytes, CounterSectionGbk, CounterKeyGbk).has_value();
        std::string file(fileBytes);
        if (hasGbk) file = UpdateIniValue(file, CounterSectionGbk, CounterKeyGbk, FormatCounter(count));
        if (hasUtf8 || !hasGbk) file = UpdateIniValue(file, CounterSectionUtf8, CounterKeyUtf8, FormatCounter(count));
        return file;
    }
    const std::u16string text = DecodeUtf16(fileBytes, encoding);
    const std::u16string updated =
        UpdateValue<char16_t>(text, CounterSectionUtf16, CounterKeyUtf16, Utf16Digits(FormatCounter(count)));
    return EncodeUtf16(updated, encoding, fileBytes.substr(text.size() * 2));
}

std::int32_t NextFreeCounter(std::int32_t count, const std::unordered_set<std::int32_t>& taken)
{
    std::int32_t next = NextCounter(count);
    while (taken.contains(next))
        next = NextCounter(next);
    return next;
}

std::optional<std::int32_t> CounterOfFileName(std::string_view name, std::string_view extension)
{
    if (name.size() <= extension.size()) return std::nullopt;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (LowerAscii(tail[i]) != LowerAscii(extension[i])) return std::nullopt;
    }
    const std::string_view digits = name.substr(0, name.size() - extension.size());
    const bool negative = digits.front() == '-';
    const std::string_view magnitude = negative ? digits.substr(1) : digits;
    constexpr std::size_t MostDigits = std::numeric_limits<std::int32_t>::digits10 + 1;
    if (magnitude.empty() || magnitude.size() > MostDigits) return std::nullopt;
    for (const char c : magnitude) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const std::int32_t number = ParseAscii(digits);
    // Only the exact text the program writes for that number: no leading zeros, no wrapped values.
    if (FormatCounter(number) != digits) return std::nullopt;
    return number;
}

}  // namespace vornelle
