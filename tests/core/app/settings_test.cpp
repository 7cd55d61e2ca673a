/*
 * Checks the settings store. load_settings lays the settings file's keys over default_settings.
 * update_settings merges the given keys into the stored settings and writes the result, and
 * save_settings writes a whole map. ScratchAppDir points the application folder at a scratch
 * location so each test starts from a known file. Corrupt, missing or wrongly typed values must
 * read as defaults, with the right log lines. A failed write must reach the caller and leave no
 * temporary file behind.
 */
#include "core/app/settings.h"

#include "core/app/app_paths.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace vormelle {
namespace {
    namespace fs = std::filesystem;
    using testing::LogCapture;
    using testing::read_file;
    using testing::ScratchAppDir;

    // No temporary file of a settings write is left beside the settings file.
    bool no_temporary_file_in(const fs::path& folder)
    {
        // Only the folder itself is scanned, not its subfolders; any .tmp entry fails the check.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tmp")
                return false;
        return true;
    }

    TEST(Settings, DefaultsWhenThereIsNoFile)
    {
        ScratchAppDir app;
        const SettingsMap settings = load_settings();
        EXPECT_EQ(settings, default_settings());
        EXPECT_EQ(settings["osc_in_port"], 9000);
        EXPECT_EQ(settings["osc_in_host"], "127.0.0.1");
        EXPECT_TRUE(settings["projection_screen_index"].is_null());
        EXPECT_EQ(settings["autosave_interval_sec"], 60);
        EXPECT_EQ(settings["reopen_last_project"], true);
        EXPECT_EQ(settings["recent_projects"], SettingsMap::array());
        EXPECT_EQ(settings["projection_window_mode"], "full_screen");
        // Sixteen keys is the full default set, so adding a default changes this count and the one
        // in UpdateKeepsEveryOtherKeyIncludingUnknownOnes.
        EXPECT_EQ(settings.size(), 16u);
    }

    TEST(Settings, FileKeysOverlayTheDefaults)
    {
        ScratchAppDir app;
        app.root().write("vormelle/settings.json", R"({"osc_in_port": 9100})");
        SettingsMap expected = default_settings();
        expected["osc_in_port"] = 9100;
        EXPECT_EQ(load_settings(), expected);
    }

    TEST(Settings, ObjectValuesReplaceTheDefaultWhole)
    {
        ScratchAppDir app;
        app.root().write("vormelle/settings.json", R"({"runtime_settings": {"font_size": 40}, "extra": [1]})");
        const SettingsMap settings = load_settings();
        // The file's object replaces the default runtime_settings entirely, with no merge of inner
        // keys. The key extra, which has no default, is kept.
        EXPECT_EQ(settings["runtime_settings"], SettingsMap::parse(R"({"font_size": 40})"));
        EXPECT_EQ(settings["extra"], SettingsMap::parse("[1]"));
    }

    struct BadFile {
        const char* name;
        std::string content;
    };

    class CorruptSettings : public ::testing::TestWithParam<BadFile> { };

    TEST_P(CorruptSettings, GiveTheDefaultsAndOneErrorLine)
    {
        ScratchAppDir app;
        app.root().write("vormelle/settings.json", GetParam().content);
        LogCapture log;
        EXPECT_EQ(load_settings(), default_settings());
        // There is exactly one error line per failed load, whatever kind of corruption was found.
        EXPECT_EQ(log.count("ERROR core.settings: Could not load settings; using defaults"), 1u);
    }

    // The binary case passes its length, 5, so the leading zero byte is kept. Built from a plain C
    // string, it would stop at that byte and the file would be empty.
    INSTANTIATE_TEST_SUITE_P(Files, CorruptSettings,
        ::testing::Values(BadFile { "not_json", "osc_in_port = 9000" }, BadFile { "list_root", "[1, 2]" },
            BadFile { "string_root", "\"settings\"" }, BadFile { "truncated", R"({"osc_in_port": 91)" },
            BadFile { "binary", std::string("\x00\xff\xfe\x01{", 5) }, BadFile { "empty", "" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(Settings, UnreadableFileGivesTheDefaults)
    {
        ScratchAppDir app;
        // A folder where the file should be cannot be read as a file, even by root.
        fs::create_directories(app.base_dir() / "settings.json");
        LogCapture log;
        EXPECT_EQ(load_settings(), default_settings());
        EXPECT_TRUE(log.contains("Could not load settings; using defaults"));
    }

    TEST(Settings, NextSaveReplacesACorruptFile)
    {
        ScratchAppDir app;
        app.root().write("vormelle/settings.json", "garbage");
        // A corrupt file does not block an update; the update succeeds and its write replaces the
        // garbage, so the value reads back.
        update_settings({ { "last_project", "/shows/a.sproj" } });
        EXPECT_EQ(load_settings()["last_project"], "/shows/a.sproj");
    }

    TEST(Settings, UpdateKeepsEveryOtherKeyIncludingUnknownOnes)
    {
        ScratchAppDir app;
        app.root().write("vormelle/settings.json", R"({"osc_in_port": 9100, "future_key": {"a": 1}})");
        const SettingsMap saved = update_settings({ { "last_project", "/shows/Play.sproj" } });
        const SettingsMap reread = SettingsMap::parse(read_file(app.base_dir() / "settings.json"));
        // The map returned by update_settings equals what was written to disk.
        EXPECT_EQ(saved, reread);
        EXPECT_EQ(reread["last_project"], "/shows/Play.sproj");
        EXPECT_EQ(reread["osc_in_port"], 9100);
        EXPECT_EQ(reread["future_key"]["a"], 1);
        EXPECT_EQ(reread["schema"], 1);
        // Seventeen keys are the sixteen defaults plus future_key. last_project is already a
        // default, so it adds no key.
        EXPECT_EQ(reread.size(), 17u);
    }

    TEST(Settings, WrittenIndentedWithNonAsciiAsIsAndNoTemporaryLeft)
    {
        ScratchAppDir app;
        save_settings({ { "last_project", "/spectacles/Bérénice.sproj" } });
        const std::string text = read_file(app.base_dir() / "settings.json");
        EXPECT_NE(text.find("\n  \"schema\": 1,"), std::string::npos);
        EXPECT_NE(text.find("Bérénice"), std::string::npos);
        // Index 4 is the quote that comes after the brace, the newline and two indent spaces, so
        // schema is the first key written.
        EXPECT_EQ(text.find("\"schema\""), 4u) << "defaults come first, in their order";
        EXPECT_TRUE(no_temporary_file_in(app.base_dir()));
    }

    TEST(Settings, SaveFailureIsThrownToTheCaller)
    {
        ScratchAppDir app;
        // The target name is taken by a non-empty folder, so the rename cannot replace it.
        fs::create_directories(app.base_dir() / "settings.json" / "inside");
        EXPECT_ANY_THROW(save_settings(default_settings()));
        // Even when the final rename fails, the temporary file must be gone.
        EXPECT_TRUE(no_temporary_file_in(app.base_dir()));
    }

    // Every candidate application directory blocked by a plain file where a folder must go (root ignores
    // permissions, a file in the way stops it too): home, configuration folder and working directory.
    class NoApplicationDirectory : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The working directory is process-wide, so it is saved for TearDown to restore before
            // later tests run.
            m_previous_directory = fs::current_path();
            m_blocker = m_scratch.write("blocker", "not a folder");
            // A plain file named .surtitles in the new working directory blocks the
            // working-directory candidate, as blocker blocks the other two.
            m_scratch.write("work/.surtitles", "not a folder either");
            fs::current_path(m_scratch / "work");
            // HOME and XDG_CONFIG_HOME both point at a plain file, so no folder can be made
            // beneath them.
            m_home.emplace("HOME", m_blocker.string());
            m_config.emplace("XDG_CONFIG_HOME", m_blocker.string());
        }
        void TearDown() override
        {
            // SetUp is undone in reverse order: first the working directory, then the two
            // environment overrides are destroyed.
            fs::current_path(m_previous_directory);
            m_config.reset();
            m_home.reset();
            // The paths of the other tests are resolved afresh.
            ensure_app_dirs();
        }

        testing::ScratchDir m_scratch;
        fs::path m_blocker;

    private:
        fs::path m_previous_directory;
        std::optional<testing::ScopedEnvironment> m_home;
        std::optional<testing::ScopedEnvironment> m_config;
    };

    TEST_F(NoApplicationDirectory, LoadingGivesTheDefaultsLoggedAtMostOnceAndSavingFailsToTheCaller)
    {
        // This is ASSERT rather than EXPECT because if a directory were still usable, the rest of
        // the test would prove nothing.
        ASSERT_ANY_THROW(ensure_app_dirs()) << "the fixture must leave no usable directory";
        LogCapture log;
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_EQ(load_settings(), default_settings());
        // Three loads may report the missing directory at most once, and never as the corrupt-file
        // error.
        EXPECT_LE(log.count("No usable application directory; running with default settings"), 1u);
        EXPECT_EQ(log.count("Could not load settings"), 0u);
        // A save has nowhere to go, so update_settings must throw rather than lose the change
        // silently.
        EXPECT_ANY_THROW(update_settings({ { "last_project", "/shows/a.sproj" } }));
    }

    TEST(Settings, ConcurrentUpdatesOfDifferentKeysLoseNothing)
    {
        ScratchAppDir app;
        std::vector<std::thread> writers;
        // Four writers each set their own key ten times, and the last round writes 9. Every key
        // reads 9 only if no update overwrote another writer's key with a stale copy.
        for (int writer = 0; writer < 4; ++writer) {
            writers.emplace_back([writer] {
                for (int round = 0; round < 10; ++round)
                    update_settings({ { "writer_" + std::to_string(writer), round } });
            });
        }
        for (auto& thread : writers)
            thread.join();
        const SettingsMap settings = load_settings();
        for (int writer = 0; writer < 4; ++writer)
            EXPECT_EQ(settings["writer_" + std::to_string(writer)], 9);
    }

    struct WrongTypeCase {
        const char* file;
        const char* key;
        const char* expected; // the value read, as JSON
        bool logged;
    };

    class SettingsKinds : public ::testing::TestWithParam<WrongTypeCase> { };

    TEST_P(SettingsKinds, AValueOfAnotherKindReadsAsTheDefaultAndIsLogged)
    {
        ScratchAppDir app;
        fs::create_directories(app.base_dir());
        std::ofstream(app.base_dir() / "settings.json") << GetParam().file;
        LogCapture logs;
        const SettingsMap read = load_settings();
        EXPECT_EQ(read.at(GetParam().key), SettingsMap::parse(GetParam().expected));
        // The notice names its key, so only a notice for this case's key counts.
        EXPECT_EQ(logs.contains(std::string("Setting \"") + GetParam().key + "\" holds"), GetParam().logged);
    }

    // Booleans, text and objects must have their own kind, and null does not count as any of them.
    // Any number is accepted for the interval, so 90.5 is kept. An array for projection_frame_rect
    // and an unknown key both pass without a log line.
    INSTANTIATE_TEST_SUITE_P(Table, SettingsKinds,
        ::testing::Values(WrongTypeCase { R"({"autosave_enabled": 1})", "autosave_enabled", "true", true },
            WrongTypeCase { R"({"autosave_enabled": null})", "autosave_enabled", "true", true },
            WrongTypeCase { R"({"autosave_enabled": false})", "autosave_enabled", "false", false },
            WrongTypeCase { R"({"autosave_interval_sec": "90"})", "autosave_interval_sec", "60", true },
            WrongTypeCase { R"({"autosave_interval_sec": 90.5})", "autosave_interval_sec", "90.5", false },
            WrongTypeCase { R"({"osc_in_host": 7})", "osc_in_host", "\"127.0.0.1\"", true },
            WrongTypeCase { R"({"runtime_settings": []})", "runtime_settings", "{}", true },
            WrongTypeCase {
                R"({"projection_frame_rect": [1, 2, 300, 200]})", "projection_frame_rect", "[1, 2, 300, 200]", false },
            WrongTypeCase { R"({"a_later_key": 1})", "a_later_key", "1", false }));

} // namespace
} // namespace vormelle
