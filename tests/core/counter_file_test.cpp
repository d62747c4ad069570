/*
 * Checks the way of the screenshot count from the bytes of an INI file to a number and back.
 * ReadIniValue and UpdateIniValue are tested on plain sections and keys, ParseCounterText and
 * FormatCounter on the number's text, and CounterFromFile and FileWithCounter on whole files in
 * GBK, UTF-8 and UTF-16. The remaining tests cover the choice of the next number and the file
 * names that carry one. Stores are mostly compared as whole files, so a byte changed outside the
 * value shows up.
 */
#include "core/counter_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>

namespace vornelle {
namespace {

using namespace std::string_literals;

TEST(CounterFile, NewFileHoldsExactlyTheSectionAndTheKeyLine)
{
    EXPECT_EQ(UpdateIniValue("", "a", "k", "0"), "[a]\r\nk=0\r\n");
    const std::string expected =
        "["s + std::string(CounterSectionGbk) + "]\r\n" + std::string(CounterKeyGbk) + "=0\r\n";
    EXPECT_EQ(FileWithCounter("", 0), expected);
    EXPECT_EQ(CounterFromFile(expected), 0);
}

struct UpdateCase {
    const char* name;
    std::string before;
    std::string after;
};

// Each case sets k=7 in section a.
TEST(UpdateIniValue, ChangesOnlyTheValueAndKeepsEveryOtherByte)
{
    // The rows fix where new text goes. A new key follows the section's last line that is not
    // blank; a new section goes to the end, with CRLF even in an LF file. An unended last line
    // gets its CRLF first. Blanks around the old value stay, and of duplicate sections or keys
    // only the first is touched. A header without its closing bracket, "[a", still opens the
    // section.
    const UpdateCase cases[] = {
        {"value replaced", "[a]\r\nk=5\r\n", "[a]\r\nk=7\r\n"},
        {"others kept", "; note\r\n[x]\r\nk=1\r\n\r\n[a]\r\nother = z\r\n  K = 5  \r\nlast=1\r\n[b]\r\nk=9",
         "; note\r\n[x]\r\nk=1\r\n\r\n[a]\r\nother = z\r\n  K = 7  \r\nlast=1\r\n[b]\r\nk=9"},
        {"section case and blanks", " [ A ] \r\nk=123456\r\n", " [ A ] \r\nk=7\r\n"},
        {"empty value", "[a]\r\nk=\r\nj=1\r\n", "[a]\r\nk=7\r\nj=1\r\n"},
        {"LF only", "[a]\nk=5\n", "[a]\nk=7\n"},
        {"BOM", "\xEF\xBB\xBF[a]\r\nk=5\r\n", "\xEF\xBB\xBF[a]\r\nk=7\r\n"},
        {"NUL bytes", "[a]\r\nj=\0\0\r\nk=5\r\n"s, "[a]\r\nj=\0\0\r\nk=7\r\n"s},
        {"broken lines", "[a\r\ngarbage\r\n=\r\nk=5\r\n", "[a\r\ngarbage\r\n=\r\nk=7\r\n"},
        {"key added after the section's last line", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
         "[a]\r\nx=1\r\nk=7\r\n\r\n[b]\r\ny=2\r\n"},
        {"key added after an unended last line", "[a]\r\nx=1", "[a]\r\nx=1\r\nk=7\r\n"},
        {"key added to an empty section", "[a]\r\n[b]\r\n", "[a]\r\nk=7\r\n[b]\r\n"},
        {"key in another section", "[b]\r\nk=1\r\n", "[b]\r\nk=1\r\n[a]\r\nk=7\r\n"},
        {"section added after an unended line", "[b]\r\ny=2", "[b]\r\ny=2\r\n[a]\r\nk=7\r\n"},
        {"section added after LF", "[b]\ny=2\n", "[b]\ny=2\n[a]\r\nk=7\r\n"},
        {"BOM only", "\xEF\xBB\xBF", "\xEF\xBB\xBF[a]\r\nk=7\r\n"},
        {"first of duplicate sections", "[a]\r\nx=1\r\n[a]\r\nk=5\r\n", "[a]\r\nx=1\r\nk=7\r\n[a]\r\nk=5\r\n"},
        {"first of duplicate keys", "[a]\r\nk=1\r\nk=2\r\n", "[a]\r\nk=7\r\nk=2\r\n"},
    };
    for (const UpdateCase& c : cases) {
        EXPECT_EQ(UpdateIniValue(c.before, "a", "k", "7"), c.after) << c.name;
    }
}

TEST(UpdateIniValue, KeepsAHugeLineIntact)
{
    // Longer than a 16-bit length can count.
    const std::string huge(200000, 'x');
    const std::string before = "[a]\r\nz=" + huge + "\r\nk=1\r\n";
    EXPECT_EQ(UpdateIniValue(before, "a", "k", "2"), "[a]\r\nz=" + huge + "\r\nk=2\r\n");
}

struct ReadCase {
    const char* name;
    std::string file;
    // No value when the first matching section lacks the key; a key with nothing after its equals
    // sign gives an empty string instead.
    std::optional<std::string> value;
};

// Each case reads k from section a.
TEST(ReadIniValue, FindsTheTrimmedValueInTheFirstMatchingSection)
{
    // The search stops at the first matching section, even when only a later one of the same name
    // has the key. Trimming takes blanks and a pair of quotes but not a NUL: "5\0" keeps both
    // bytes.
    const ReadCase cases[] = {
        {"plain", "[a]\r\nk=12\r\n", "12"},
        {"blanks trimmed", "[a]\r\n\tK =  12 x \r\n", "12 x"},
        {"quotes removed", "[a]\r\nk=\"12\"\r\n", "12"},
        {"first section wins", "[a]\r\nx=1\r\n[A]\r\nk=2\r\n", std::nullopt},
        {"wrong section", "[b]\r\nk=2\r\n[a]\r\nj=3\r\n", std::nullopt},
        {"before any section", "k=2\r\n[a]\r\n", std::nullopt},
        {"no equals sign", "[a]\r\nk\r\n", std::nullopt},
        {"no section", "", std::nullopt},
        {"LF only", "[b]\nk=1\n[a]\nk=3\n", "3"},
        {"BOM", "\xEF\xBB\xBF[a]\r\nk=4\r\n", "4"},
        {"NUL inside", "[a]\r\n\0=\0\r\nk=5\0\r\n"s, "5\0"s},
        {"empty value", "[a]\r\nk=\r\n", ""},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(ReadIniValue(c.file, "a", "k"), c.value) << c.name;
}

TEST(ReadIniValue, FoldsCaseOfAsciiLettersOnlyOutsideGbkCharacters)
{
    // 0x81 0x41 and 0x81 0x61 are two different GBK characters.
    const std::string file = "[\x81\x41]\r\nk=1\r\n[\x81\x61]\r\nk=2\r\n";
    // Folding byte by byte would turn the trail byte 0x41 into 0x61, match the first section and
    // read 1.
    EXPECT_EQ(ReadIniValue(file, "\x81\x61", "k"), "2");
    EXPECT_EQ(ReadIniValue("[Ab]\r\nKEY=3\r\n", "aB", "key"), "3");
}

TEST(ReadIniValue, CopesWithAHugeLine)
{
    const std::string file = "[a]\r\nk=" + std::string(100000, '9') + "\r\n";
    EXPECT_EQ(ReadIniValue(file, "a", "k")->size(), 100000u);
}

TEST(ParseCounterText, ReadsSignAndDigitsAfterBlanksAndWraps)
{
    // The value wraps modulo 2^32 and is read as signed: 99999999999 - 23 * 4294967296 =
    // 1215752191. A blank after the sign ends the number, so "- 5" is 0. Split literals keep a
    // digit from being swallowed by the hex escape before it.
    static constexpr std::tuple<const char*, std::int32_t> cases[] = {
        {"0", 0},
        {"12", 12},
        {"  12abc", 12},
        {"\t\r\n 42", 42},
        {"abc", 0},
        {"", 0},
        {"-5", -5},
        {"+7", 7},
        {"- 5", 0},
        {"\xA3\xB1\xA3\xB2", 12},          // full-width 1 2
        {"\xA1\xA1\xA3\xAD\xA3\xB3", -3},  // full-width space, minus, 3
        {"\xA3\xB1"
         "2\xA3\xB3"
         "x",
         123},  // mixed widths
        {"\xB4\xCE"
         "5",
         0},  // another GBK character first
        {"\x81"
         "5",
         0},  // a lead byte without a trail
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
        {"4294967297", 1},
        {"99999999999", 1215752191},
        {"99999999999999999999999999999", static_cast<std::int32_t>(2684354559u)},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(ParseCounterText(text), value) << text;
}

TEST(CounterFile, NegativeCounterIsStoredWithItsSignAndReadBack)
{
    EXPECT_EQ(FormatCounter(-5), "-5");
    // The magnitude 2147483648 does not fit in 32 signed bits, so negating the count before
    // formatting it would overflow.
    EXPECT_EQ(FormatCounter(INT_MIN), "-2147483648");

    const std::string other = "[x]\r\ny=1\r\n";
    const std::string file = FileWithCounter(other, -3);
    EXPECT_TRUE(file.starts_with(other));
    EXPECT_TRUE(file.ends_with(std::string(CounterKeyGbk) + "=-3\r\n"));
    EXPECT_EQ(CounterFromFile(file), -3);
    // The sign belongs to the value and is replaced with it; a leftover minus would read -41.
    EXPECT_EQ(CounterFromFile(FileWithCounter(file, 41)), 41);
    EXPECT_EQ(CounterFromFile("[x]\r\n"), 0);
}

TEST(NextCounter, CountsOnAndWrapsAtTheTopAsTheParserDoes)
{
    static constexpr std::tuple<std::int32_t, std::int32_t> cases[] = {
        {0, 1}, {-1, 0}, {41, 42}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN + 1}};
    for (auto [count, next] : cases)
        EXPECT_EQ(NextCounter(count), next) << count;
    // The wrapped count survives the file: it is written as -2147483648 and read back as the same
    // number, so counting can go on from there.
    EXPECT_EQ(ParseCounterText(FormatCounter(NextCounter(INT_MAX))), INT_MIN);
}

TEST(NextFreeCounter, SkipsEveryTakenNumberAndNeverSettlesForOne)
{
    using Set = std::unordered_set<std::int32_t>;
    EXPECT_EQ(NextFreeCounter(0, Set{}), 1);
    EXPECT_EQ(NextFreeCounter(0, Set{1, 2, 3, 4}), 5);
    // The search begins one past the count and takes the first gap, whatever is taken beyond it.
    EXPECT_EQ(NextFreeCounter(0, Set{2, 3}), 1);
    EXPECT_EQ(NextFreeCounter(-3, Set{-2, -1}), 0);
    // INT_MAX is taken, the next number wraps to INT_MIN, also taken, and the search goes on
    // upwards from there.
    EXPECT_EQ(NextFreeCounter(INT_MAX - 1, Set{INT_MAX, INT_MIN}), INT_MIN + 1);
    // A folder of 100,000 numbered names: the first number past them all, not the last one tried.
    Set many;
    for (std::int32_t n = 1; n <= 100000; ++n)
        many.insert(n);
    EXPECT_EQ(NextFreeCounter(0, many), 100001);
}

TEST(CounterOfFileName, OnlyTheNamesTheProgramProposes)
{
    // Digits count only as FormatCounter would write them, which rules out a plus sign, leading
    // zeros and blanks. The extension is matched without regard to case and removed once:
    // 8.png.png leaves 8.png, which is no number.
    static constexpr std::tuple<std::string_view, std::optional<std::int32_t>> cases[] = {
        {"8.png", 8},
        {"8.PNG", 8},
        {"0.png", 0},
        {"-12.png", -12},
        {"2147483647.png", INT_MAX},
        {"-2147483648.png", INT_MIN},
        {"100000.png", 100000},
        {"08.png", std::nullopt},          // the program never writes leading zeros
        {"2147483648.png", std::nullopt},  // past 32 bits: no number the program proposes
        {"99999999999.png", std::nullopt},
        {"8.jpg", std::nullopt},
        {"8.png.png", std::nullopt},
        {".png", std::nullopt},
        {"-.png", std::nullopt},
        {"+8.png", std::nullopt},
        {" 8.png", std::nullopt},
        {"8png", std::nullopt},
        {"png", std::nullopt},
    };
    for (auto [name, number] : cases)
        EXPECT_EQ(CounterOfFileName(name, ".png"), number) << name;
}

// Low byte first, one code unit at a time: U+4E2D becomes 2D 4E. No mark is added, so a caller
// that wants one puts U+FEFF in the text, which comes out as FF FE.
std::string Utf16Le(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// High byte first: U+4E2D becomes 4E 2D, and the mark FE FF.
std::string Utf16Be(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

TEST(CounterFile, AUtf16FileIsReadAndWrittenInItsOwnEncoding)
{
    // [截图次数统计] 次数= in UTF-16, after another section with a Chinese value.
    const std::u16string other = u"\uFEFF[\u5176\u4ED6]\r\nx=\u4E2D\r\n";
    const std::u16string section = u"[\u622A\u56FE\u6B21\u6570\u7EDF\u8BA1]\r\n";
    const std::u16string key = u"\u6B21\u6570=";
    struct Case {
        const char* name;
        std::string (*encode)(std::u16string_view);
    };
    for (const Case c : {Case{"little-endian", Utf16Le}, Case{"big-endian", Utf16Be}}) {
        SCOPED_TRACE(c.name);
        const std::string file = c.encode(other + section + key + u" 42 \r\n");
        EXPECT_EQ(CounterFromFile(file), 42);
        EXPECT_EQ(FileWithCounter(file, -7), c.encode(other + section + key + u" -7 \r\n"));
        // Full-width digits and the ideographic space, as in a GBK file.
        EXPECT_EQ(CounterFromFile(c.encode(other + section + key + u"\u3000\uFF11\uFF12\r\n")), 12);
        // No section yet: it is appended in UTF-16, never in GBK.
        EXPECT_EQ(FileWithCounter(c.encode(other), 3), c.encode(other + section + key + u"3\r\n"));
        // A mark alone settles the encoding, though there is no text yet.
        EXPECT_EQ(FileWithCounter(c.encode(u"\uFEFF"), 0), c.encode(u"\uFEFF" + section + key + u"0\r\n"));
        // A last odd byte stays where it was.
        const std::string odd = file + "\x01";
        // The text before the odd byte is still decoded and updated; the byte is put back behind
        // it.
        EXPECT_EQ(FileWithCounter(odd, 5), c.encode(other + section + key + u" 5 \r\n") + "\x01");
    }
    // GBK names in a UTF-16 file are no match, and a UTF-16 file without a BOM is bytes like any other.
    EXPECT_EQ(CounterFromFile(Utf16Le(u"\uFEFF") + FileWithCounter({}, 9)), 0);
    EXPECT_EQ(CounterFromFile(Utf16Le(section + key + u"9\r\n")), 0);
}

TEST(CounterFile, AUtf8FileWithItsMarkIsReadAndWrittenInUtf8)
{
    // As editors save it: the byte-order mark, then UTF-8 names.
    const std::string bom = "\xEF\xBB\xBF";
    // These plain literals are UTF-8 only if the compiler's execution character set is, and the
    // checks below depend on that.
    const std::string other = bom + "[其他]\r\nx=中\r\n";
    const std::string counter = "[截图次数统计]\r\n次数=";
    EXPECT_EQ(CounterFromFile(other + counter + " 42 \r\n"), 42);
    EXPECT_EQ(FileWithCounter(other + counter + " 42 \r\n", 43), other + counter + " 43 \r\n");
    // Full-width digits and the ideographic space; a broken sequence is no digit.
    EXPECT_EQ(CounterFromFile(other + counter + "\u3000\uFF11\uFF12\r\n"), 12);
    // EF BC 99 would be the full-width nine; here an ASCII 9 stands in place of its last byte, and
    // the number ends before that digit is reached.
    EXPECT_EQ(CounterFromFile(other + counter +
                              "\xEF\xBC"
                              "9\r\n"),
              0);
    // No section yet: it is appended in UTF-8, never in GBK.
    EXPECT_EQ(FileWithCounter(other, 3), other + counter + "3\r\n");
    EXPECT_EQ(FileWithCounter(bom, -1), bom + counter + "-1\r\n");
    // The GBK section that earlier versions appended: the higher count is read, and both keep step,
    // so that a reset to 0 holds.
    const std::string mixed = other + counter + "4\r\n" + FileWithCounter({}, 9);
    EXPECT_EQ(CounterFromFile(mixed), 9);
    // Both sections are set to 0. Changing just one would leave the other's 4 or 9 to win as the
    // higher count.
    EXPECT_EQ(FileWithCounter(mixed, 0), other + counter + "0\r\n" + FileWithCounter({}, 0));
    EXPECT_EQ(CounterFromFile(FileWithCounter(mixed, 0)), 0);
}

TEST(CounterFile, MillionsOfLinesAroundTheValueAreReadAndKept)
{
    const std::string head = "["s + std::string(CounterSectionGbk) + "]\r\n" + std::string(CounterKeyGbk) + "=42";
    const std::string newlines(10'000'000, '\n');
    const std::string file = head + newlines;
    EXPECT_EQ(CounterFromFile(file), 42);
    // The last two characters of head are the old 42.
    EXPECT_EQ(FileWithCounter(file, 43), head.substr(0, head.size() - 2) + "43" + newlines);
    // The key after them, in a section of millions of blank lines.
    const std::string late = "["s + std::string(CounterSectionGbk) + "]" + newlines + std::string(CounterKeyGbk) + "=5";
    // Blank lines do not end a section, however many stand before the key.
    EXPECT_EQ(CounterFromFile(late), 5);
    // The name stands here without brackets and opens no section, so the store has to append one
    // after all the newlines.
    EXPECT_EQ(CounterFromFile(FileWithCounter(std::string(CounterSectionGbk) + newlines, 8)), 8);
}

}  // namespace
}  // namespace vornelle
