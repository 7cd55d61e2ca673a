/*
 * Checks logging. module_logger hands out one shared logger per name, and records follow a fixed
 * text format. setup_logging tries candidate folders in order and opens the log file in the first
 * one that works. LogCapture collects the emitted lines so tests can match them. ScratchDir lets a
 * candidate be blocked by a plain file placed where a folder must go.
 */
#include "core/app/logging.h"

#include "core/app/version.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vormelle {
namespace {
    namespace fs = std::filesystem;
    using ::testing::ContainsRegex;
    using testing::LogCapture;
    using testing::read_file;
    using testing::ScratchDir;

    TEST(Logging, RecordsUseTheOperatorFormatAndLevelNames)
    {
        LogCapture log;
        auto logger = module_logger("output.web_backend");
        logger->info("first");
        logger->warn("second");
        logger->error("third");
        logger->critical("fourth");
        logger->debug("below the minimum level");
        const auto lines = log.lines();
        // The debug record is below the minimum level and is dropped, which leaves four lines.
        ASSERT_EQ(lines.size(), 4u);
        // The timestamp puts a comma before its three millisecond digits, then the level name and
        // the module name follow.
        EXPECT_THAT(lines[0],
            ContainsRegex(
                R"(^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3} INFO output\.web_backend: first$)"));
        EXPECT_THAT(lines[1], ContainsRegex(" WARNING output.web_backend: second$"));
        EXPECT_THAT(lines[2], ContainsRegex(" ERROR output.web_backend: third$"));
        EXPECT_THAT(lines[3], ContainsRegex(" CRITICAL output.web_backend: fourth$"));
    }

    TEST(Logging, OneLoggerPerModuleName)
    {
        EXPECT_EQ(module_logger("show_control"), module_logger("show_control"));
        EXPECT_NE(module_logger("show_control"), module_logger("root"));
    }

    TEST(Logging, UsesTheFirstCandidateThatOpensAndAppends)
    {
        ScratchDir root;
        // blocker is a plain file, so blocker/logs cannot be created and the first candidate must
        // fail.
        const fs::path blocker = root.write("blocker", "x");
        const fs::path good = root / "second" / "logs";
        const fs::path unused = root / "third";
        root.write("second/logs/vormelle.log", "earlier run\n");
        LogCapture log;
        const auto file = setup_logging({ blocker / "logs", good, unused });
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(*file, good / "vormelle.log");
        // Once the second candidate opens, the later candidates are never created.
        EXPECT_FALSE(fs::exists(unused));
        EXPECT_TRUE(log.contains(std::string("INFO root: Starting Vormelle v") + kVersion));
        EXPECT_TRUE(log.contains("INFO root: Log file: " + file->string()));
        module_logger("root")->info("after setup");
        const std::string content = read_file(*file);
        // rfind with position 0 is a starts-with test, so the earlier run's line must still begin
        // the file.
        EXPECT_EQ(content.rfind("earlier run\n", 0), 0u) << "the log is appended to, never truncated";
        EXPECT_NE(content.find("INFO root: after setup"), std::string::npos);
    }

    TEST(Logging, WarnsWhenNoCandidateCanBeOpened)
    {
        ScratchDir root;
        const fs::path blocker = root.write("blocker", "x");
        LogCapture log;
        EXPECT_FALSE(setup_logging({ blocker / "a", blocker / "b" }).has_value());
        EXPECT_TRUE(log.contains("WARNING root: File logging unavailable; using console logging only"));
    }

} // namespace
} // namespace vormelle
