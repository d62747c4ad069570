// Fuzz target for the counter file routines: whatever the file holds, reading and updating never
// crash or hang, the stored value reads back, and only the value's bytes change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/counter_file.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vornelle;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    (void)ParseCounterText(file);
    (void)CounterFromFile(file);

    const std::string one = FileWithCounter(file, 1);
    const std::string two = FileWithCounter(file, -22);
    Check(CounterFromFile(one) == 1);
    Check(CounterFromFile(two) == -22);

    // The two results differ only where the value stands; a UTF-16 file has two bytes a character.
    const std::size_t unit = file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF") ? 2 : 1;
    std::size_t prefix = 0;
    while (prefix < one.size() && prefix < two.size() && one[prefix] == two[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < one.size() - prefix && suffix < two.size() - prefix &&
           one[one.size() - 1 - suffix] == two[two.size() - 1 - suffix]) {
        ++suffix;
    }
    Check(one.size() - prefix - suffix <= unit && two.size() - prefix - suffix <= 3 * unit);

    // Storing again changes nothing but the value: the file does not grow with every store.
    Check(FileWithCounter(one, 1) == one);
    Check(FileWithCounter(two, 1) == one);
    return 0;
}
