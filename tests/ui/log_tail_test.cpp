/*
 * Checks reading the end of a log file as text and building the log window from it. read_log_tail
 * keeps the last limit characters of the file, counted after UTF-8 decoding, so multi-byte
 * characters are never split and undecodable bytes become U+FFFD. A tail read from the file's end
 * must equal slicing the whole sanitized file. A failed read leaves read false and gives an error
 * with the cause and the path. log_window_text puts either the tail or that error under a marker
 * after a report.
 */
#include "ui/log_tail.h"

#include "core/text/text.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    // Table-driven: each case writes its content to a fresh file and reads it back with its own
    // character limit.
    TEST(LogTail, KeepsTheLastCharactersOfTheFile)
    {
        // name labels a failing case; limit is in characters, and expected is the exact tail text.
        struct Case {
            const char* name;
            std::string content;
            std::size_t limit;
            std::string expected;
        };
        // e_acute is two bytes in UTF-8, so fifty of them take 100 bytes. A 10-byte cut would keep
        // 5 accents, while the expected tail keeps 10 characters.
        const std::string e_acute = "\u00e9";
        std::string many_accents;
        for (int i = 0; i < 50; ++i)
            many_accents += e_acute;
        std::string accents_tail;
        for (int i = 0; i < 10; ++i)
            accents_tail += e_acute;
        // The four-byte case keeps 2 of its 4 characters, dropping "x" and the first emoji. In the
        // undecodable case, each of the two stray bytes becomes one U+FFFD, and a limit of 100
        // keeps the whole file.
        const Case cases[] = {
            { "short file whole", "line one\nline two\n", 100, "line one\nline two\n" },
            { "cut to the limit", "0123456789", 4, "6789" },
            { "characters, not bytes", "ab" + many_accents, 10, accents_tail },
            { "four-byte characters", "x\U0001F600\U0001F601\U0001F602", 2, "\U0001F601\U0001F602" },
            { "undecodable bytes replaced", "ok\xff\xfe end", 100, "ok\uFFFD\uFFFD end" },
            { "empty file", "", 10, "" },
        };
        for (const Case& c : cases) {
            // A new scratch directory per case, so no case reads another's file; write returns the
            // path that is read.
            ScratchDir dir;
            const auto tail = ui::read_log_tail(dir.write("vormelle.log", c.content), c.limit);
            EXPECT_TRUE(tail.read) << c.name;
            EXPECT_EQ(tail.text, c.expected) << c.name;
        }
    }

    // Compares a read from the file's end with a full decode, where the window's first byte can
    // land mid-character or on a stray byte.
    TEST(LogTail, ALongFileIsReadFromItsEndAsAWholeReadWouldDecodeIt)
    {
        // Three-byte characters and stray bytes, so the read window starts inside a character.
        std::string content;
        // Every 97th step adds a lone 0xff byte (93 of the 9000 steps); each other step adds a
        // three-byte euro sign and a letter. That gives 93 + 8907 * 2 = 17907 characters, more
        // than the largest limit, so length - limit stays positive.
        for (int i = 0; i < 9000; ++i)
            content += i % 97 == 0 ? std::string("\xff") : std::string("\u20ac") + static_cast<char>('a' + i % 26);
        ScratchDir dir;
        const auto path = dir.write("vormelle.log", content);
        for (const std::size_t limit : { 1u, 1000u, 4001u, 12000u }) {
            // The expected text is computed independently: decode the whole file, then drop its
            // first length - limit characters.
            const std::string whole = text::sanitize_utf8(content);
            const std::size_t length = text::length(whole);
            const auto tail = ui::read_log_tail(path, limit);
            ASSERT_TRUE(tail.read);
            // Streaming the limit names which window size failed.
            EXPECT_EQ(tail.text, text::slice(whole, length - limit)) << limit;
        }
    }

    // Two failures are checked: a path that does not exist and a path that is a directory.
    TEST(LogTail, AnUnreadableFileGivesItsError)
    {
        ScratchDir dir;
        const auto missing = ui::read_log_tail(dir / "nothing.log");
        EXPECT_FALSE(missing.read);
        // The error must carry both the system's reason and the path that was tried.
        EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
        EXPECT_NE(missing.error.find((dir / "nothing.log").string()), std::string::npos);

        // dir.path() is the scratch directory itself, not a file inside it.
        const auto folder = ui::read_log_tail(dir.path());
        EXPECT_FALSE(folder.read);
        EXPECT_NE(folder.error.find("Is a directory"), std::string::npos) << folder.error;
    }

    // The LogTail values are set by hand, so no file is read here.
    TEST(LogTail, WindowTextPutsTheTailOrTheErrorAfterTheReport)
    {
        ui::LogTail tail;
        tail.read = true;
        tail.text = "last line";
        // The layout is the report, a blank line, the marker line, a blank line, then the tail
        // text.
        EXPECT_EQ(ui::log_window_text("Report", tail), "Report\n\n--- LOG TAIL ---\n\nlast line");
        // Only error is set. The expected text takes the error branch and puts a "Could not read
        // log file:" line before the message.
        ui::LogTail failed;
        failed.error = "Permission denied: '/x'";
        EXPECT_EQ(ui::log_window_text("Report", failed),
            "Report\n\n--- LOG TAIL ---\n\nCould not read log file:\nPermission denied: '/x'");
    }

} // namespace
} // namespace vormelle::testing
