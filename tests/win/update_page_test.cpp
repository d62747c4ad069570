/*
 * Checks what the update prompt says, what gets opened and in which order. RecordOpen takes the
 * place of a real opener and only notes the call, while the fixture's BoxCloser dismisses the
 * prompt from a timer as ShowUpdatePage waits. The two meet through closer, which SetUp points at
 * the fixture's boxes.
 */
#include "app/update_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "win/inside_modal_loops.h"
#include "win/text.h"

namespace vornelle::app {
namespace {

using win::BoxCloser;

std::vector<std::wstring> opened;
std::size_t boxesWhenOpened = 0;
BoxCloser* closer = nullptr;

void RecordOpen(const wchar_t* address)
{
    opened.emplace_back(address);
    // One box recorded by now means the prompt came first; opening the page before it would give
    // 0.
    boxesWhenOpened = closer ? closer->texts.size() : 0;
}

class UpdatePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        opened.clear();
        closer = &boxes;
    }
    void TearDown() override { closer = nullptr; }

    BoxCloser boxes;
};

TEST_F(UpdatePage, AddressIsNamedThenOpenedAfterThePromptIsClosed)
{
    ShowUpdatePage(L"https://vornelle.example/update", &RecordOpen);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], win::Widen(UpdatePromptLead) + L"https://vornelle.example/update");
    EXPECT_EQ(boxes.captions[0], L"更新");
    ASSERT_EQ(opened, std::vector<std::wstring>{L"https://vornelle.example/update"});
    EXPECT_EQ(boxesWhenOpened, 1u) << "the page was opened before the prompt was closed";
}

TEST_F(UpdatePage, ATestBuildSaysItHasNoPageAndOpensNothing)
{
    ShowUpdatePage(L"", &RecordOpen);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], win::Widen(NoUpdatePageText));
    EXPECT_EQ(boxes.captions[0], L"更新");
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace vornelle::app
