/*
 * Tests saving and loading projects in three on-disk formats: JSON (.sproj or .json), grouped
 * ORIG/TRANS text (.sur.txt) and the flat translator export. save_project picks a format and file
 * name from the request and returns the path it wrote, and load_project recognises a file by its
 * content. The project_format functions convert between text and LoadedProject without touching
 * disk. Further tests cover key order and unknown keys surviving a round trip, backups, writes
 * through a temporary file renamed over the target, and how ProjectState reads and normalises
 * loose input.
 */
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "core/project/project_state.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sys/resource.h>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;
    using testing::read_file;
    using testing::ScratchDir;

    // Only the format choice varies, and the other two options stay off. The backup test below
    // turns the second one on to get a backup.
    ProjectSaveOptions plain(std::optional<bool> force_json) { return ProjectSaveOptions { force_json, false, false }; }

    TEST(ProjectPaths, FormatAndNameFollowTheRequest)
    {
        ScratchDir dir;
        const std::vector<std::string> slides { "one" };
        // The returned path shows the extension chosen: forcing JSON adds .sproj, and forcing text
        // adds .sur.txt.
        EXPECT_EQ(save_project(dir / "show", slides, std::nullopt, {}, plain(true)), dir / "show.sproj");
        EXPECT_EQ(save_project(dir / "show", slides, std::nullopt, {}, plain(false)), dir / "show.sur.txt");
        // A directory gets the default name Vormelle.sur.txt, even with JSON requested.
        EXPECT_EQ(save_project(dir.path(), slides, std::nullopt, {}, plain(true)), dir / "Vormelle.sur.txt");
        // With no format forced, a .json name is kept and the file is written as JSON with
        // two-space indent, schema first.
        EXPECT_EQ(save_project(dir / "x.json", slides, std::nullopt, {}, plain(std::nullopt)), dir / "x.json");
        EXPECT_TRUE(read_file(dir / "x.json").starts_with("{\n  \"schema\": 2,\n  \"app\": \"Vormelle\""));
        save_project(dir / "plain.sur.txt", slides, std::nullopt, {}, plain(std::nullopt));
        // For one slide with no translation, the grouped text leaves an empty line after TRANS:.
        EXPECT_EQ(read_file(dir / "plain.sur.txt"), "ORIG:\none\nTRANS:\n\n");
    }

    TEST(ProjectJson, KeepsKeyOrderUnknownKeysVersionAndIds)
    {
        ScratchDir dir;
        const fs::path file = dir.write("old.sproj",
            R"({"custom": {"z": 1, "a": 2}, "schema": 2, "app": "Vormelle", "created_with_version": "0.0.9",
               "project_id": "p1", "show_id": "s1", "originals": ["Bonjour"], "translations": ["Hello"],
               "cache": {"settings": {"font_size": 50}}})");
        // Ids such as project_id are read from the root into the cache.
        const LoadedProject loaded = load_project(file);
        EXPECT_EQ(loaded.originals, std::vector<std::string> { "Bonjour" });
        EXPECT_EQ(loaded.cache["project_id"], "p1");
        const fs::path saved
            = save_project(dir / "new.sproj", loaded.originals, loaded.translations, loaded.cache, plain(std::nullopt));
        const auto root = nlohmann::ordered_json::parse(read_file(saved));
        std::vector<std::string> keys;
        for (const auto& item : root.items())
            keys.push_back(item.key());
        // The unknown custom group stays first. saved_at, current_index, projection_mode and
        // state, which the old file did not have, appear at their places among the known keys.
        EXPECT_EQ(keys,
            (std::vector<std::string> { "custom", "schema", "app", "created_with_version", "saved_at", "project_id",
                "show_id", "current_index", "projection_mode", "originals", "translations", "state", "cache" }));
        EXPECT_EQ(root["custom"].dump(), R"({"z":1,"a":2})");
        EXPECT_EQ(root["created_with_version"], "0.0.9");
        EXPECT_EQ(root["project_id"], "p1");
        EXPECT_EQ(root["show_id"], "s1");
        // The metadata that loading put in the cache is not written back inside the saved cache.
        EXPECT_FALSE(root["cache"].contains("_project_file_metadata"));
        // saved_at is a UTC time to the second.
        EXPECT_TRUE(
            std::regex_match(root["saved_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    }

    TEST(ProjectJson, NonAsciiIsWrittenAsIsWithTwoSpaceIndent)
    {
        ScratchDir dir;
        save_project(dir / "a.sproj", { "Ç'est l\xC3\xA0" }, std::nullopt, {}, plain(true));
        const std::string text = read_file(dir / "a.sproj");
        EXPECT_NE(text.find("    \"\xC3\x87'est l\xC3\xA0\""), std::string::npos);
        EXPECT_EQ(text.find("\\u"), std::string::npos);
    }

    TEST(ProjectJson, StateFillsTheCacheAndTheRootWins)
    {
        const std::string text = R"({"current_index": 2, "projection_mode": "bilingual",
            "state": {"subtitles": ["a", "b", "c"], "translations": null, "comments": ["x"], "index": 1,
                      "projection_mode": "translation"},
            "cache": {"comments": ["own"]}})";
        // parse_json_project reads the text directly, with no file involved.
        const LoadedProject loaded = project_format::parse_json_project(text);
        EXPECT_EQ(loaded.originals, (std::vector<std::string> { "a", "b", "c" }));
        // A null translations list is filled with empty strings up to the three originals taken
        // from state.subtitles.
        EXPECT_EQ(loaded.translations, (std::vector<std::string> { "", "", "" }));
        // The cache's own comments win over the copy in state.
        EXPECT_EQ(loaded.cache["comments"], nlohmann::ordered_json::array({ "own" }));
        // The root's current_index and projection_mode win over state's index and mode, and
        // state's mode is kept under settings instead.
        EXPECT_EQ(loaded.cache["current_index"], 2);
        EXPECT_EQ(loaded.cache["projection_mode"], "bilingual");
        EXPECT_EQ(loaded.cache["settings"]["projection_mode"], "translation");
        EXPECT_TRUE(loaded.cache["project_state"].is_object());
        // This text has no app or schema key, yet the metadata records app "Vozezerid" and schema
        // 1.
        EXPECT_EQ(loaded.cache["_project_file_metadata"]["app"], "Vozezerid");
        EXPECT_EQ(loaded.cache["_project_file_metadata"]["schema"], 1);
    }

    // A long play's file: thousands of slides and translation cache entries, the cache's keys and an unknown root
    // group in no sorted order. Once read (which fills in what the first file left implicit), opening and saving
    // again writes the same bytes.
    TEST(ProjectJson, LargeCacheRoundTripsByteForByteInItsKeyOrder)
    {
        std::vector<std::string> originals;
        std::vector<std::string> translations;
        nlohmann::ordered_json translation_cache = nlohmann::ordered_json::object();
        // Multiplying by 7919 modulo the prime 5003 gives each slide its own key in a scrambled
        // order: slide 1 gets key-2916 and slide 2 gets key-829.
        for (int slide = 5000; slide > 0; --slide) {
            originals.push_back("Vers " + std::to_string(slide));
            translations.push_back("Verse " + std::to_string(slide));
            translation_cache["key-" + std::to_string((slide * 7919) % 5003)] = { { "text", translations.back() },
                { "src", "fr" }, { "dst", "en" }, { "provider", "google" }, { "ts", 1700000000 + slide } };
        }
        nlohmann::ordered_json cache = nlohmann::ordered_json::object();
        cache["selected_lang"] = "en";
        cache["translation_cache"] = translation_cache;
        cache["comments"] = std::vector<std::string>(originals.size(), "cue");
        // unknown_root holds root groups to be written back, and zeta's keys are given b before a
        // so that their order can be checked.
        cache["_project_file_metadata"] = { { "unknown_root", { { "zeta", { { "b", 1 }, { "a", 2 } } } } } };
        const std::string saved_at = "2025-03-14T20:05:09Z";
        // The first parse fills in what the formatted text left implicit, so the byte comparison
        // is made between the second and third formatting.
        const LoadedProject first = project_format::parse_json_project(
            project_format::format_json_project(originals, translations, cache, saved_at));
        EXPECT_EQ(first.originals, originals);
        EXPECT_EQ(first.translations, translations);
        EXPECT_EQ(first.cache["translation_cache"].dump(), translation_cache.dump());
        const std::string saved
            = project_format::format_json_project(first.originals, first.translations, first.cache, saved_at);
        const LoadedProject second = project_format::parse_json_project(saved);
        // Compared whole rather than through a diff of megabytes.
        EXPECT_TRUE(project_format::format_json_project(second.originals, second.translations, second.cache, saved_at)
            == saved);
        // zeta comes back as a root member, with its closing brace at the two-space root depth and
        // b still before a.
        EXPECT_NE(saved.find("\"zeta\": {\n    \"b\": 1,\n    \"a\": 2\n  }"), std::string::npos);
    }

    TEST(ProjectJson, PadsShorterListsToTheLongest)
    {
        const LoadedProject loaded = project_format::parse_json_project(
            R"({"originals": ["a"], "translations": ["x", "y"], "cache": {"secondary_translations": ["1", "2", "3"]}})");
        // The longest list sets the length, here the three secondary translations, so originals
        // and translations are padded with empty strings.
        EXPECT_EQ(loaded.originals, (std::vector<std::string> { "a", "", "" }));
        EXPECT_EQ(loaded.translations, (std::vector<std::string> { "x", "y", "" }));
    }

    TEST(ProjectJson, RootThatIsNotAnObjectIsRefused)
    {
        ScratchDir dir;
        try {
            load_project(dir.write("list.sproj", "[1, 2]"));
            FAIL() << "no error";
        } catch (const ProjectError& error) {
            // The refusal is a ProjectError with exactly this text.
            EXPECT_STREQ(error.what(), "Project JSON root must be an object");
        }
    }

    TEST(ProjectLoad, BadInputRaisesAnOperatorError)
    {
        ScratchDir dir;
        // A missing file, truncated JSON, bad bytes in a grouped text and a directory all raise
        // ProjectError rather than another exception type.
        EXPECT_THROW(load_project(dir / "missing.sproj"), ProjectError);
        EXPECT_THROW(load_project(dir.write("bad.sproj", "{\"originals\": [")), ProjectError);
        EXPECT_THROW(load_project(dir.write("bad.txt", "ORIG:\n\xFF\xFE\nTRANS:\n")), ProjectError);
        EXPECT_THROW(load_project(dir.path()), ProjectError);
    }

    TEST(ProjectLoad, JsonSavedUnderAnotherExtensionOpensAsJson)
    {
        ScratchDir dir;
        nlohmann::ordered_json cache;
        cache["comments"] = { "note" };
        // The second original contains the tag words of both text formats, and a file read as JSON
        // must keep it as one original.
        const fs::path saved = save_project(dir / "play.txt", { "one", "# ORIG: TRANS: === ORIGINAL" },
            std::vector<std::string> { "uno", "" }, cache, plain(true));
        // Forcing JSON keeps the .txt name as given.
        EXPECT_EQ(saved, dir / "play.txt");
        const LoadedProject loaded = load_project(saved);
        EXPECT_EQ(loaded.originals, (std::vector<std::string> { "one", "# ORIG: TRANS: === ORIGINAL" }));
        EXPECT_EQ(loaded.translations, (std::vector<std::string> { "uno", "" }));
        EXPECT_EQ(loaded.cache["comments"], nlohmann::ordered_json::array({ "note" }));
    }

    TEST(GroupedText, WritesTrans2OnlyWhenSomeSlideHasIt)
    {
        // Trailing blanks are trimmed, so "a " becomes "a". A secondary translation that is only a
        // space counts as empty, so no TRANS2 lines are written.
        EXPECT_EQ(project_format::format_grouped_text({ "a ", "b" }, { "x", "" }, { "", " " }),
            "ORIG:\na\nTRANS:\nx\n@@@\nORIG:\nb\nTRANS:\n\n");
        // One non-empty secondary translation, "z", puts TRANS2 in every block, and the missing
        // second translation is written empty.
        EXPECT_EQ(project_format::format_grouped_text({ "a", "b" }, { "x" }, { "", "z" }),
            "ORIG:\na\nTRANS:\nx\nTRANS2:\n\n@@@\nORIG:\nb\nTRANS:\n\nTRANS2:\nz\n");
    }

    TEST(GroupedText, ReadsBlocksWithLineBreaksAndPiecesWithoutTags)
    {
        const LoadedProject loaded = project_format::parse_grouped_text(
            "ORIG:\nline one\nline two\nTRANS:\nun\nTRANS2:\neins\n@@@\nJust text\n@@@\n\n@@@\nORIG:\nb\n");
        // Four pieces split on @@@ give three slides: the untagged piece becomes an original and
        // the empty piece is dropped.
        EXPECT_EQ(loaded.originals, (std::vector<std::string> { "line one\nline two", "Just text", "b" }));
        EXPECT_EQ(loaded.translations, (std::vector<std::string> { "un", "", "" }));
        // TRANS2 lines go to the cache's secondary_translations and are padded in the same way as
        // translations.
        EXPECT_EQ(loaded.cache["secondary_translations"], nlohmann::ordered_json::array({ "eins", "", "" }));
    }

    TEST(FlatPairText, IsWrittenByteForByteAndReadBack)
    {
        const std::string text = project_format::format_flat_pair_text({ "a", "", "b " }, { "x", "y" }, "fr", "en");
        // The expected bytes are compared whole: the header and language lines first, then the
        // originals section, then the translations section.
        EXPECT_EQ(text,
            "# Vormelle export v2\n# ORIGINAL_LANG=fr\n# TARGET_LANG=en\n\n=== ORIGINAL (fr) ===\na\n\n\n\nb\n\n\n"
            "=== TRANSLATION (en) ===\n\nx\n\ny\n\n\n");
        const LoadedProject loaded = project_format::parse_flat_pair_text(text);
        // Reading trims "b " to "b" and pads the two translations to three.
        EXPECT_EQ(loaded.originals, (std::vector<std::string> { "a", "", "b" }));
        EXPECT_EQ(loaded.translations, (std::vector<std::string> { "x", "y", "" }));
        // The two language codes come back as original_lang and selected_lang.
        EXPECT_EQ(loaded.cache["original_lang"], "fr");
        EXPECT_EQ(loaded.cache["selected_lang"], "en");
    }

    TEST(ProjectLoad, RecognitionOrder)
    {
        ScratchDir dir;
        const struct {
            const char* name;
            std::string content;
            std::vector<std::string> originals;
        } cases[] = {
            { "older.txt", "# Vozezerid export v2\n=== ORIGINAL (fr) ===\na\n\nb\n", { "a", "b" } },
            { "marks.txt", "=== ORIGINAL ===\na\n=== TRANSLATION ===\nx\n", { "a" } },
            { "grouped.txt", "ORIG:\na\nTRANS:\nx\n", { "a" } },
            { "notes.txt", "one\n\ntwo\r\n\r\n  three  \n", { "one", "two", "three" } },
            { "broken.txt", "{ not json\n\nsecond", { "{ not json", "second" } },
        };
        // The cases are a flat export under the Vozezerid header, section marks with no header,
        // grouped tags, plain notes split on blank lines with CRLF and outer blanks removed, and
        // broken JSON read as plain paragraphs.
        for (const auto& example : cases) {
            const LoadedProject loaded = load_project(dir.write(example.name, example.content));
            EXPECT_EQ(loaded.originals, example.originals) << example.name;
        }
        const LoadedProject notes = load_project(dir / "notes.txt");
        // Plain notes carry no translations and leave the cache empty.
        EXPECT_TRUE(notes.translations.empty());
        EXPECT_TRUE(notes.cache.empty());
    }

    TEST(ProjectSave, RoundTripsThroughEachFormat)
    {
        ScratchDir dir;
        const std::vector<std::string> originals { "Hamlet: To be,\nor not", "#BLACK", "Ophélie: Mon seigneur" };
        const std::vector<std::string> translations { "To be", "", "My lord" };
        nlohmann::ordered_json cache;
        cache["secondary_translations"] = { "Sein", "", "Herr" };
        cache["original_lang"] = "fr";
        cache["selected_lang"] = "en";
        for (const char* name : { "p.sproj", "p.json", "p.sur.txt" }) {
            // Default options write each file in the format its extension names and also write a
            // flat translator export beside it, named from the language codes.
            const fs::path saved = save_project(dir / name, originals, translations, cache, ProjectSaveOptions {});
            const LoadedProject loaded = load_project(saved);
            EXPECT_EQ(loaded.originals, originals) << name;
            EXPECT_EQ(loaded.translations, translations) << name;
            EXPECT_EQ(loaded.cache["secondary_translations"], cache["secondary_translations"]) << name;
        }
        // p.sproj and p.json share the stem p, so both exports go to the same p__fr_en_export.txt,
        // while the .sur.txt export keeps .sur in its stem.
        const LoadedProject flat = load_project(dir / "p__fr_en_export.txt");
        EXPECT_EQ(flat.originals, originals);
        EXPECT_EQ(flat.translations, translations);
        EXPECT_TRUE(fs::exists(dir / "p.sur__fr_en_export.txt"));
    }

    TEST(TranslatorExport, PathUsesCodesAndKeepsCraftedCodesBesideTheProject)
    {
        nlohmann::ordered_json cache;
        // Without language codes, src and trg take their place in the name.
        EXPECT_EQ(get_translator_export_path("/s/Play.sproj", cache), fs::path("/s/Play__src_trg_export.txt"));
        cache["original_lang"] = " fr ";
        cache["selected_lang"] = "en";
        // Codes are trimmed, so " fr " gives fr, and only the last extension is cut from the stem.
        EXPECT_EQ(get_translator_export_path("/s/Play.sur.txt", cache), fs::path("/s/Play.sur__fr_en_export.txt"));
        cache["selected_lang"] = "../../etc/x";
        // A code holding path separators still leaves the export in the project's folder.
        EXPECT_EQ(get_translator_export_path("/s/Play.sproj", cache).parent_path(), fs::path("/s"));
    }

    TEST(Backups, AreNamedAfterTheFileAndTheLocalTime)
    {
        std::tm time {};
        // tm_year counts years from 1900 and tm_mon counts months from 0, so the name shows 125 +
        // 1900 and month 2 + 1.
        time.tm_year = 125;
        time.tm_mon = 2;
        time.tm_mday = 14;
        time.tm_hour = 20;
        time.tm_min = 5;
        time.tm_sec = 9;
        // The stamp goes before the last extension only: .sur stays in the stem, and a name with
        // no extension gets .bak.
        EXPECT_EQ(backup_file_name("Play.sproj", time), "Play_20250314_200509.sproj");
        EXPECT_EQ(backup_file_name("Play.sur.txt", time), "Play.sur_20250314_200509.txt");
        EXPECT_EQ(backup_file_name("Play", time), "Play_20250314_200509.bak");
    }

    TEST(Backups, SaveCopiesThePreviousFileWithItsTime)
    {
        ScratchDir dir;
        const fs::path file = dir.write("Play.sproj", "previous");
        // Moving the file's time five hours back lets the check below tell a copy that kept the
        // time from a fresh file.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(5));
        const auto old_time = fs::last_write_time(file);
        save_project(file, { "new" }, std::nullopt, {}, ProjectSaveOptions { true, true, false });
        std::vector<fs::path> backups;
        // Backups go into a backups folder beside the file.
        for (const auto& entry : fs::directory_iterator(dir / "backups"))
            backups.push_back(entry.path());
        ASSERT_EQ(backups.size(), 1U);
        EXPECT_TRUE(std::regex_match(backups[0].filename().string(), std::regex(R"(Play_\d{8}_\d{6}\.sproj)")));
        EXPECT_EQ(read_file(backups[0]), "previous");
        EXPECT_EQ(fs::last_write_time(backups[0]), old_time);
        // With no file to copy, backup_existing_file returns false.
        EXPECT_FALSE(backup_existing_file(dir / "none.sproj"));
    }

    TEST(ProjectSave, FailedWriteLeavesTheOldProjectWholeAndNoTemporaryFile)
    {
        ScratchDir dir;
        const fs::path file = dir.write("Play.sproj", "{\"originals\": [\"old\"]}");
        // The user's own file under the name a temporary file might have had stays as it is.
        const fs::path mine = dir.write("Play.sproj.tmp", "my notes");
        testing::LogCapture logs;
        {
            // A file size limit makes the write itself fail part way (even for root); the signal it raises is
            // ignored so the write reports the error.
            const auto previous_signal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit previous {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
            rlimit small = previous;
            small.rlim_cur = 8;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            EXPECT_THROW(save_project(file, { "new" }, std::nullopt, {}, plain(true)), ProjectError);
            ::setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previous_signal);
        }
        // The failure is also logged, and LogCapture records the log.
        EXPECT_TRUE(logs.contains("Save failed"));
        EXPECT_EQ(load_project(file).originals, std::vector<std::string> { "old" });
        EXPECT_EQ(read_file(mine), "my notes");
        // Only the project and the user's .tmp file may remain, which shows the temporary file was
        // removed after the failure.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.path() == file || entry.path() == mine) << "left behind: " << entry.path();
    }

    TEST(ProjectSave, WritesThroughATemporaryFileRenamedOverTheTarget)
    {
        ScratchDir dir;
        const fs::path file = dir.write("Play.sproj", "old");
        // This holds the link count, which is 1 before the second link is made.
        const auto inode_before = fs::hard_link_count(file);
        fs::create_hard_link(file, dir / "other-name");
        save_project(file, { "new" }, std::nullopt, {}, plain(true));
        // A rename replaces the directory entry: the hard link still holds the old bytes.
        EXPECT_EQ(read_file(dir / "other-name"), "old");
        // After the rename the target is a new file with a link count of 1 again, while other-name
        // keeps the old one.
        EXPECT_EQ(fs::hard_link_count(file), inode_before);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
    }

    TEST(ProjectState, ReadsTolerantlyAndNormalises)
    {
        const auto state = ProjectState::from_dict(nlohmann::json::parse(
            R"({"subtitles": ["a", "b", "c"], "comments": ["1", null, "3", "4", "5"], "slide_font_size_offsets": ["-4", "x", 7],
                "pins": [1, "2", "b", 9], "index": 99, "projection_mode": "", "metadata": 5})"));
        // Offsets accept numbers and numeric strings, so "-4" is kept as -4 and "x" is dropped.
        EXPECT_EQ(state.slide_font_size_offsets, (std::vector<int> { -4, 7 }));
        // An empty projection_mode falls back to original.
        EXPECT_EQ(state.projection_mode, "original");
        const ProjectState normal = normalize_project_state(state);
        // Normalising fits each list to the three subtitles: null becomes "" and extra comments
        // are cut.
        EXPECT_EQ(normal.comments, (std::vector<std::string> { "1", "", "3" }));
        // Pins keep numbers and numeric strings that are valid slide indexes, so 1 and "2" stay
        // while "b" and 9 go.
        EXPECT_EQ(normal.pins, (std::vector<int> { 1, 2 }));
        // index 99 is clamped to the last slide, 2.
        EXPECT_EQ(normal.index, 2);
        // slide_ids are filled with one empty id per slide.
        EXPECT_EQ(normal.slide_ids, (std::vector<std::string> { "", "", "" }));
        const auto dict = normal.to_dict();
        // to_dict writes 12 keys with subtitles first, and reading its dump back gives the same
        // state.
        EXPECT_EQ(dict.size(), 12U);
        EXPECT_EQ(dict.begin().key(), "subtitles");
        EXPECT_EQ(ProjectState::from_dict(nlohmann::json::parse(dict.dump())), normal);
        // Input that is not an object yields the default state.
        EXPECT_EQ(ProjectState::from_dict(nlohmann::json::array()), ProjectState {});
    }

} // namespace
} // namespace vormelle
