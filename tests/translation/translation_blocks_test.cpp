// Blocks of slides sent in one request, and the answer cut back into one part per slide.
#include "translation/translation_blocks.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    using Blocks = std::vector<std::vector<std::size_t>>;

    // blocks holds, for each expected block, the indexes of the slides it contains, in order.
    struct BlockCase {
        const char* name;
        std::vector<std::string> slides;
        Blocks blocks;
    };

    // Six slides is the block limit: seven plain slides give one block of six and one of one.
    // Slides starting "# ", and "...", "---" or empty slides, join no block and also end the
    // current run. In the last case, "a" at 1 and "b" at 4 land in separate blocks.
    const BlockCase kBlockCases[] = {
        { "SevenSlidesMakeSixAndOne", { "a", "b", "c", "d", "e", "f", "g" }, { { 0, 1, 2, 3, 4, 5 }, { 6 } } },
        { "ACommentSplitsTwoRuns", { "a", "b", "# note", "c" }, { { 0, 1 }, { 3 } } },
        { "StageDirectionAndSoundSplitToo", { "a", "# DIDASCALIE: entre", "b", "# SON: orage", "c" },
            { { 0 }, { 2 }, { 4 } } },
        { "IgnorableAndBlackBelongToNoBlock", { "...", "a", "---", "", "b" }, { { 1 }, { 4 } } },
        { "EmptyShow", {}, {} },
    };

    class Blocking : public ::testing::TestWithParam<BlockCase> { };

    TEST_P(Blocking, GroupsRunsOfTranslatableSlides)
    {
        EXPECT_EQ(translation_blocks(GetParam().slides), GetParam().blocks);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, Blocking, ::testing::ValuesIn(kBlockCases),
        [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

    // Each slide is trimmed and each "\n" or "\r\n" becomes a single blank. Slides are joined by
    // the marker with one blank on each side.
    TEST(TranslationBlocks, RequestTrimsEachSlideAndTurnsLineBreaksIntoBlanks)
    {
        EXPECT_EQ(
            join_block_request({ "  Bonjour\nà tous ", "Salut\r\ntoi" }), "Bonjour à tous ###__SPLIT__### Salut toi");
    }

    // Blanks and line breaks around each marker are dropped with it. Text without a marker comes
    // back as one part.
    TEST(TranslationBlocks, AnswerIsCutAtEveryMarkerWithItsBlanks)
    {
        EXPECT_EQ(cut_block_answer("Hello all ###__SPLIT__###Hi\n ###__SPLIT__###  you"),
            (std::vector<std::string> { "Hello all", "Hi", "you" }));
        EXPECT_EQ(cut_block_answer("no marker"), std::vector<std::string> { "no marker" });
    }

} // namespace
} // namespace vormelle::testing
