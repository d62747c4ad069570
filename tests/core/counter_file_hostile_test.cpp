// Counter files that a user, another program or a broken disk may leave beside the program.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/counter_file.h"

namespace vornelle {
namespace {

using namespace std::string_literals;

const std::string Section = "["s + std::string(CounterSectionGbk) + "]";
const std::string Key = std::string(CounterKeyGbk);

// One damaged file with what must come of it. A row with an empty value has nothing to replace, so
// a store may add bytes to that file but take none away.
struct HostileFile {
    const char* name;
    std::string bytes;
    // The count after the wrap to 32 bits, which can differ from the text: 4294967301 - 4294967296
    // = 5.
    std::int32_t readsAs;
    // The value's bytes as they stand in the file: the only bytes a store may take away.
    std::string value;
};

std::vector<HostileFile> HostileFiles()
{
    const std::string mebibyte(1 << 20, 'x');
    // Rows holding a NUL need the s suffix, as a plain literal would end at the NUL. "\0" and "2"
    // stand apart because "\02" would be one octal escape.
    return {
        {"empty", "", 0, ""},
        {"no section", Key + "=5\r\nother=1\r\n", 0, ""},
        {"only blanks", "  \r\n\t\r\n \x0B\x0C \r\n", 0, ""},
        {"key in the wrong section", "[其他]\r\n" + Key + "=5\r\n", 0, ""},
        {"duplicate sections, key in the first", Section + "\r\n" + Key + "=3\r\n" + Section + "\r\n" + Key + "=5\r\n",
         3, "3"},
        {"duplicate sections, key only in the second", Section + "\r\nx=1\r\n" + Section + "\r\n" + Key + "=5\r\n", 0,
         ""},
        {"LF line ends", Section + "\n" + Key + "=8\n", 8, "8"},
        {"CR line ends only", Section + "\r" + Key + "=8\r", 0, ""},
        {"no line end at all", Section + "\r\n" + Key + "=8", 8, "8"},
        {"NUL inside the value",
         Section + "\r\n" + Key +
             "=1\0"
             "2\r\n"s,
         1,
         "1\0"
         "2"s},
        {"NUL inside the section name", "[\0]\r\n"s + Section + "\r\n" + Key + "=4\r\n", 4, "4"},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + Section + "\r\n" + Key + "=6\r\n", 6, "6"},
        {"UTF-8 names after a UTF-8 mark", "\xEF\xBB\xBF[截图次数统计]\r\n次数=6\r\n", 6, "6"},
        {"1 MiB line before the section", "; " + mebibyte + "\r\n" + Section + "\r\n" + Key + "=9\r\n", 9, "9"},
        {"1 MiB value", Section + "\r\n" + Key + "=" + mebibyte + "\r\n", 0, mebibyte},
        {"1 MiB line without an end", Section + "\r\n" + Key + "=2\r\n" + mebibyte, 2, "2"},
        {"value beyond 32 bits", Section + "\r\n" + Key + "=4294967301\r\n", 5, "4294967301"},
        {"value just past INT_MAX", Section + "\r\n" + Key + "=2147483648\r\n", INT_MIN, "2147483648"},
        {"value below INT_MIN", Section + "\r\n" + Key + "=-2147483649\r\n", INT_MAX, "-2147483649"},
        {"GBK full-width digits", Section + "\r\n" + Key + "=\xA3\xB1\xA3\xB2\r\n", 12, "\xA3\xB1\xA3\xB2"},
        {"GBK full-width space and minus", Section + "\r\n" + Key + "=\xA1\xA1\xA3\xAD\xA3\xB7\r\n", -7,
         "\xA1\xA1\xA3\xAD\xA3\xB7"},
        {"GBK full-width key name", Section + "\r\n\xA3\xCB=3\r\n", 0, ""},
        {"lone GBK lead byte last", Section + "\r\n" + Key + "=4\r\n\x81", 4, "4"},
        {"binary garbage", "\xFF\xFE\x00\x01[\r\n]=\r\n=[\x81"s, 0, ""},
    };
}

// Where after differs from before: the bytes of before that are gone.
std::string RemovedBytes(const std::string& before, const std::string& after)
{
    // The longest common start is taken first. For k=5 and k=77, both ended by CRLF, it is the two
    // bytes "k=".
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix: a repeated byte would then count twice and the
    // length below would wrap under zero.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    // In that example "5" is left. A pure insertion leaves nothing, as when 2147483648 becomes
    // -2147483648.
    return before.substr(prefix, before.size() - prefix - suffix);
}

TEST(HostileCounterFile, ReadsAValueStoresItBackAndKeepsEveryOtherByte)
{
    for (const HostileFile& file : HostileFiles()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(CounterFromFile(file.bytes), file.readsAs);
        // Lengths from one character to eleven, with and without a sign, so a stored value can
        // both grow and shrink the file.
        for (const std::int32_t count : {0, 77, -31, INT_MIN}) {
            const std::string stored = FileWithCounter(file.bytes, count);
            EXPECT_EQ(CounterFromFile(stored), count);
            const std::string removed = RemovedBytes(file.bytes, stored);
            // Part of the value is enough, since digits that old and new share count as kept. An
            // empty string is found in any value, so a file that only gained bytes passes.
            EXPECT_NE(file.value.find(removed), std::string::npos)
                << removed.size() << " bytes outside the value were changed";
            // A second store changes only the value: the file does not grow with every screenshot.
            EXPECT_EQ(FileWithCounter(stored, count), stored);
            // A detour through the one-digit 5 must leave no trace of the longer value.
            EXPECT_EQ(FileWithCounter(FileWithCounter(stored, 5), count), stored);
        }
    }
}

}  // namespace
}  // namespace vornelle
