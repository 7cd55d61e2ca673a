/*
 * Tests how emphasised text runs become output text. Runs are gathered and merged, then cut into
 * lines at newlines. Each line is written with asterisk markers for italic and bold, and the lines
 * are joined with runs of blank lines squeezed.
 */
#include "import/text_chunks.h"

#include <gtest/gtest.h>

namespace vormelle::document_import {
namespace {

    // Emphasis is built as { italic, bold }, so both means italic and bold at once.
    constexpr Emphasis plain {};
    constexpr Emphasis italic { true, false };
    constexpr Emphasis bold { false, true };
    constexpr Emphasis both { true, true };

    TEST(ChunkList, DropsEmptyTextAndJoinsRunsOfTheSameEmphasis)
    {
        // The empty italic append leaves no trace, so "a" and "b" still join into one plain run.
        ChunkList chunks;
        chunks.append("a", plain);
        chunks.append("", italic);
        chunks.append("b", plain);
        chunks.append("c", italic);
        chunks.append("d", italic);
        chunks.append("e", bold);
        const std::vector<Chunk> expected = { { "ab", plain }, { "cd", italic }, { "e", bold } };
        EXPECT_EQ(chunks.chunks(), expected);
    }

    struct LineCase {
        const char* name;
        std::vector<Chunk> chunks;
        std::string expected;
    };

    TEST(FormatChunks, MarksEmphasisOfTheWholeLineOrOfEachRun)
    {
        // The whole line is checked first. If every non-blank run is italic, the line gets single
        // asterisks, even where the runs are bold too; otherwise, if every one is bold, it gets
        // double ones. Only then is each run marked on its own: its edge blanks go inside the
        // markers, and a blank run gets no markers and collapses like any space.
        const LineCase cases[] = {
            { "plain, spaces and tabs collapsed", { { "  Hello \t world  ", plain } }, "Hello world" },
            { "blank", { { " \t ", italic } }, "" },
            { "nothing", {}, "" },
            { "whole line italic", { { "whole line", italic } }, "*whole line*" },
            { "whole line bold", { { "whole ", bold }, { "line", both } }, "**whole line**" },
            { "every run italic and bold is written italic", { { "a", both }, { " b", both } }, "*a b*" },
            { "italic wins when bold does not cover it", { { "a", both }, { "b", italic } }, "*ab*" },
            { "blank runs do not count", { { "word", italic }, { "  ", plain } }, "*word*" },
            { "mixed runs", { { "Hello ", plain }, { "world", italic } }, "Hello *world*" },
            { "both inside a plain line", { { "a ", plain }, { "b", both }, { " c", plain } }, "a ***b*** c" },
            { "bold and plain", { { "Ay me!", bold }, { " she says", plain } }, "**Ay me!** she says" },
            { "markers wrap the blanks at a run's edges", { { "x", plain }, { " hello ", italic }, { "y", plain } },
                "x* hello *y" },
            { "a blank run stays as it stands", { { "a", italic }, { "   ", bold }, { "b", plain } }, "*a* b" },
            { "non-breaking spaces at the edges are trimmed", { { "\u00A0text\u00A0", plain } }, "text" },
        };
        for (const LineCase& test : cases)
            EXPECT_EQ(format_chunks(test.chunks), test.expected) << test.name;
    }

    TEST(ChunksToLines, CutsAtEveryLineBreakAndKeepsEmphasisPerPiece)
    {
        // A newline ends a line, and one at the very end adds no empty line after it, so these
        // four runs give four lines, one of them blank.
        const std::vector<Chunk> chunks
            = { { "One\n", plain }, { "Two", italic }, { " three\n\nfour", plain }, { "\n", bold } };
        const std::vector<std::string> expected = { "One", "*Two* three", "", "four" };
        EXPECT_EQ(chunks_to_lines(chunks), expected);
        EXPECT_TRUE(chunks_to_lines({}).empty());
        // A lone newline gives one empty line, while no runs give no lines at all.
        EXPECT_EQ(chunks_to_lines({ { "\n", plain } }), std::vector<std::string> { "" });
        EXPECT_EQ(paragraph_lines({}), std::vector<std::string> { "" }) << "an empty paragraph is a blank line";
    }

    TEST(CompactOutput, KeepsOneBlankLineOfARunAndNoneAtTheEnds)
    {
        // Lines of only spaces and tabs count as blank, and blanks inside a line collapse to one
        // space.
        EXPECT_EQ(compact_output({ "", "", "a  \t b ", "", "", "", "c", "", "" }), "a b\n\nc");
        EXPECT_EQ(compact_output({ " ", "\t" }), "");
        EXPECT_EQ(compact_output({}), "");
        EXPECT_EQ(compact_output({ "one", "two" }), "one\ntwo");
    }

} // namespace
} // namespace vormelle::document_import
