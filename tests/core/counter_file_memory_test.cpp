// Memory for a counter file stays within a few times its size, whatever the number of its lines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/counter_file.h"

namespace {

// The largest single block asked for while a test watches.
std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};

}  // namespace

void* operator new(std::size_t size)
{
    if (watching && size > largest) largest = size;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace vornelle {
namespace {

TEST(CounterFileMemory, NoBlockGrowsWithTheNumberOfLines)
{
    const std::string head = "[" + std::string(CounterSectionGbk) + "]\r\n" + std::string(CounterKeyGbk) + "=42";
    const std::string file = head + std::string(10'000'000, '\n');
    largest = 0;
    watching = true;
    const std::int32_t count = CounterFromFile(file);
    const std::string stored = FileWithCounter(file, 43);
    watching = false;
    EXPECT_EQ(count, 42);
    EXPECT_EQ(stored.size(), file.size());
    // The copy that a store makes, and nothing of the size of an entry for every line.
    EXPECT_LE(largest.load(), 2 * file.size());
}

}  // namespace
}  // namespace vornelle
