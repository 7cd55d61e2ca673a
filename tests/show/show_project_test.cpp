/*
 * Tests how the show controller opens, saves and recovers project files, written as JSON into a
 * scratch directory. A project root holds the slide texts under originals and a cache object. The
 * cache's per-slide lists, settings, index and protected terms are each read with their own
 * fallback, so a bad value costs only that value. Opening replaces the show only when the file can
 * be read. Saving writes the file, backups and an export, and keeps unknown root keys. Live Lock
 * blocks opening but not saving.
 */
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "show/show_controller.h"
#include "show_fixture.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    namespace fs = std::filesystem;

    // Adds project helpers to ShowFixture. open() names slides Slide 1, Slide 2 and so on, writes
    // them with the given cache to case.sproj and returns what load_project returns.
    class ShowProject : public ShowFixture {
    protected:
        // A JSON project with `slides` slide texts and the given cache, opened into the show.
        nlohmann::ordered_json open(std::size_t slides, const nlohmann::ordered_json& cache)
        {
            std::vector<std::string> texts;
            for (std::size_t index = 0; index < slides; ++index)
                texts.push_back("Slide " + std::to_string(index + 1));
            nlohmann::ordered_json root;
            root["originals"] = texts;
            root["cache"] = cache;
            return show.load_project(dir.write("case.sproj", root.dump()));
        }

        // This is the scratch directory that open() and the tests write project files into. It
        // lives as long as the fixture, so written files stay readable until the test ends.
        ScratchDir dir;
        ScratchAppDir app;
    };

    // Per-slide lists are cut or padded to the slide count, so five comments become three. Offsets
    // accept numeric strings ("-4" reads as -4) and read a bad entry as 0. Pins also accept "2"
    // but drop "b" with one log line. Status names are case-sensitive, so "Validated" falls back
    // to "empty".
    TEST_F(ShowProject, PerSlideListsAreAlignedAndReadByTheirRules)
    {
        LogCapture logs;
        open(3, nlohmann::ordered_json::parse(R"({"comments": ["a", "b", "c", "d", "e"],
            "slide_font_size_offsets": ["-4", "x", 7], "pins": [1, "2", "b"],
            "translation_status_1": ["validated", "Validated"]})"));
        EXPECT_EQ(comments(), (std::vector<std::string> { "a", "b", "c" }));
        EXPECT_EQ(column(&SlideRecord::font_offset), (std::vector<int> { -4, 0, 7 }));
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 1, 2 }));
        EXPECT_EQ(logs.count("Ignoring invalid pinned slide value \"b\" from project cache"), 1U);
        EXPECT_EQ(show.get_translation_status(0), "validated");
        EXPECT_EQ(show.get_translation_status(1), "empty");
        // Each slide gets a new 32-character id when none is stored for it.
        for (const std::string& id : slide_ids())
            EXPECT_EQ(id.size(), 32U) << "a slide without a stored id gets a fresh one";
        // Reopening with an empty cache gives every slide an empty comment; nothing carries over
        // from the last project.
        open(3, nlohmann::ordered_json::object());
        EXPECT_EQ(comments(), (std::vector<std::string> { "", "", "" }));
    }

    // Each case feeds one settings object into a fresh controller and checks that only the bad key
    // falls back. A gap of 500 clamps to 240 but 0 is kept. A font size of 0 falls back to the
    // default while "72" parses. upcoming_count clamps to 80 and port 0 becomes 8080. Colour
    // channels clamp one by one, so [300, -1, "7"] reads as 255, 0, 7.
    TEST_F(ShowProject, SettingsWithWrongTypesFallBackKeyByKey)
    {
        struct Case {
            const char* settings;
            std::function<void(const ShowSettings&)> check;
        };
        const ShowSettings defaults;
        const Case cases[] = {
            { R"({"language_gap_px": 0})", [](const ShowSettings& s) { EXPECT_EQ(s.look.layout.language_gap_px, 0); } },
            { R"({"language_gap_px": 500})",
                [](const ShowSettings& s) { EXPECT_EQ(s.look.layout.language_gap_px, 240); } },
            { R"({"language_gap_px": "wide"})",
                [&](const ShowSettings& s) {
                    EXPECT_EQ(s.look.layout.language_gap_px, defaults.look.layout.language_gap_px);
                } },
            { R"({"font_size": 0})",
                [&](const ShowSettings& s) {
                    EXPECT_EQ(s.look.font.effective_size, defaults.look.font.effective_size);
                } },
            { R"({"font_size": "72"})", [](const ShowSettings& s) { EXPECT_EQ(s.look.font.effective_size, 72); } },
            { R"({"font_size": [1]})",
                [&](const ShowSettings& s) {
                    EXPECT_EQ(s.look.font.effective_size, defaults.look.font.effective_size);
                } },
            { R"({"upcoming_count": 500})", [](const ShowSettings& s) { EXPECT_EQ(s.upcoming_count, 80); } },
            { R"({"web_projection_port": 0})", [](const ShowSettings& s) { EXPECT_EQ(s.web_projection_port, 8080); } },
            { R"({"web_projection_public_base_url": null})",
                [](const ShowSettings& s) { EXPECT_EQ(s.web_projection_public_base_url, ""); } },
            { R"({"show_frame": null})", [](const ShowSettings& s) { EXPECT_FALSE(s.look.show_frame); } },
            { R"({"stage_italic": "no"})", [](const ShowSettings& s) { EXPECT_FALSE(s.look.stage.italic); } },
            { R"({"text_fg": []})",
                [&](const ShowSettings& s) { EXPECT_EQ(s.look.style.fg, defaults.look.style.fg); } },
            { R"({"text_fg": [300, -1, "7"]})",
                [](const ShowSettings& s) {
                    EXPECT_EQ(s.look.style.fg, (Rgb { 255, 0, 7 }));
                } },
            { R"({"text_fg": "red"})",
                [&](const ShowSettings& s) { EXPECT_EQ(s.look.style.fg, defaults.look.style.fg); } },
            { R"({"projection_mode": "nonsense", "show_translation": true})",
                [](const ShowSettings& s) {
                    EXPECT_EQ(s.projection_mode, "translation");
                    EXPECT_TRUE(s.show_translation);
                } },
            { R"({"projection_frame_rect": [10, 20, 50, 30]})",
                [](const ShowSettings& s) {
                    // In the frame rect, the third and fourth values 50 and 30 are raised to 100
                    // and 50. One non-number entry leaves no frame rect at all.
                    EXPECT_EQ(s.look.frame_rect, (FrameRect { 10, 20, 100, 50 }));
                } },
            { R"({"projection_frame_rect": [10, 20, "a", 30]})",
                [](const ShowSettings& s) { EXPECT_FALSE(s.look.frame_rect); } },
            { R"({"split_settings": {"max_chars_per_line": 1000, "max_lines": 3}})",
                [](const ShowSettings& s) {
                    // max_chars_per_line inside split_settings feeds max_length and is clamped
                    // from 1000 to 240.
                    EXPECT_EQ(s.max_length, 240);
                    EXPECT_EQ(s.split_max_lines, 3);
                } },
            { R"({"max_length": 30, "split_max_lines": 0, "split_profile": ""})",
                [&](const ShowSettings& s) {
                    EXPECT_EQ(s.max_length, 30);
                    // A zero line count and an empty profile both fall back to the defaults, while
                    // a length of 30 is kept.
                    EXPECT_EQ(s.split_max_lines, defaults.split_max_lines);
                    EXPECT_EQ(s.split_profile, defaults.split_profile);
                } },
        };
        // A new ShowController for each case keeps one case's values from leaking into the next,
        // and SCOPED_TRACE labels any failure with its JSON.
        for (const auto& example : cases) {
            ShowController fresh;
            nlohmann::ordered_json cache;
            cache["settings"] = nlohmann::ordered_json::parse(example.settings);
            fresh.apply_cache(cache);
            SCOPED_TRACE(example.settings);
            example.check(fresh.settings());
        }
        // A settings value that is not an object is ignored as a whole, leaving the defaults.
        ShowController fresh;
        fresh.apply_cache(nlohmann::ordered_json::parse(R"({"settings": "not a map"})"));
        EXPECT_EQ(fresh.settings().look.layout.language_gap_px, defaults.look.layout.language_gap_px);
    }

    // Settings changed before opening survive because the cache carries none. The stored index 99
    // is clamped to 9, the last of ten slides, and an index that is not a number reads as 0.
    TEST_F(ShowProject, OpensOnTheStoredIndexClampedIntoTheShow)
    {
        show.update_settings([](ShowSettings& s) { s.look.layout.language_gap_px = 17; }, SettingsChange::project);
        open(10, nlohmann::ordered_json::parse(R"({"current_index": 99})"));
        EXPECT_EQ(show.current_index(), 9U);
        EXPECT_EQ(show.settings().look.layout.language_gap_px, 17);
        // A fresh open counts as saved, has no undo history, records a save time and sends the
        // slide.
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_FALSE(show.can_undo());
        EXPECT_TRUE(show.project_identity().last_saved_at);
        EXPECT_GE(output->sends, 1);
        open(3, nlohmann::ordered_json::parse(R"({"current_index": "x"})"));
        EXPECT_EQ(show.current_index(), 0U);
    }

    // A missing file, a root that is an array and broken JSON each throw ProjectError before the
    // show is touched. The edit, the unsaved mark and the state version all remain.
    TEST_F(ShowProject, UnreadableFilesLeaveTheShowUnchanged)
    {
        load({ "keep me" });
        show.update_slide("edited");
        const auto version = show.get_state_version();
        EXPECT_THROW(show.load_project(dir / "missing.sproj"), ProjectError);
        EXPECT_THROW(show.load_project(dir.write("root.sproj", "[]")), ProjectError);
        EXPECT_THROW(show.load_project(dir.write("bad.json", "{")), ProjectError);
        EXPECT_EQ(show.subtitle(0), "edited");
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.get_state_version(), version);
        // An empty path is not an error: load_project returns an empty result.
        EXPECT_TRUE(show.load_project({}).empty());
    }

    TEST_F(ShowProject, LiveLockRefusesOpeningButNotSaving)
    {
        load({ "a" });
        show.set_live_lock(true);
        // Under Live Lock, opening returns an empty result and keeps slide "a", yet saving still
        // goes through.
        EXPECT_TRUE(show.load_project(dir.write("other.sproj", R"({"originals": ["b"]})")).empty());
        EXPECT_EQ(show.subtitle(0), "a");
        EXPECT_NO_THROW(show.save_project(dir / "locked.sproj"));
    }

    TEST_F(ShowProject, SaveAndOpenKeepTheWholeShow)
    {
        // The show starts on slide 2, so update_translation_entry writes that slide's translation
        // "Un", which other reads back at index 2.
        load({ "Hamlet: One", "#BLACK", "Two" }, 2);
        show.update_translation_entry("Un");
        show.show().set_translation(0, TranslationSlot::secondary, "Eins");
        show.set_comment(1, "cue here");
        show.toggle_pin(0);
        show.set_translation_status(0, TranslationStatus::locked);
        show.update_settings(
            [](ShowSettings& s) {
                s.look.style.fg = { 1, 2, 3 };
                s.projection_mode = "original_translation";
                s.selected_language = "de";
            },
            SettingsChange::project);
        const auto ids = slide_ids();
        // Saving to "play" appends the .sproj extension and makes that file the current project
        // path.
        const fs::path written = show.save_project(dir / "play");
        EXPECT_EQ(written, dir / "play.sproj");
        EXPECT_EQ(show.project_identity().current_project_path, written);
        EXPECT_FALSE(show.is_unsaved());
        const std::string project_id = show.project_identity().current_project_id;

        // A second controller reopens the file. It must match the texts, stored ids, translations,
        // comment, pin, status, index, settings and project id.
        ShowController other;
        other.load_project(written);
        const SlideRecords reopened = other.show().records();
        const SlideRecords saved = show.show().records();
        ASSERT_EQ(reopened.size(), saved.size());
        for (std::size_t index = 0; index < saved.size(); ++index) {
            EXPECT_EQ(reopened[index].text, saved[index].text);
            EXPECT_EQ(reopened[index].id, ids[index]);
        }
        EXPECT_EQ(other.get_translation(2), "Un");
        EXPECT_EQ(other.get_secondary_translation(0), "Eins");
        EXPECT_EQ(other.get_comment(1), "cue here");
        EXPECT_EQ(other.get_pins(), (std::vector<int> { 0 }));
        EXPECT_EQ(other.get_translation_status(0), "locked");
        EXPECT_EQ(other.current_index(), 2U);
        EXPECT_EQ(other.settings().look.style.fg, (Rgb { 1, 2, 3 }));
        EXPECT_EQ(other.settings().projection_mode, "original_translation");
        EXPECT_EQ(other.settings().selected_language, "de");
        EXPECT_EQ(other.project_identity().current_project_id, project_id);
        // Saving also writes an export beside the project, named from its stem and the selected
        // language.
        EXPECT_TRUE(fs::exists(dir / "play__auto_de_export.txt"));
    }

    TEST_F(ShowProject, AutoFitOffsetsBeyondTheKeysRangeSurviveSaveReopenAndRecovery)
    {
        // About 2,000 px wide at 40 px: at 300 px it fits only some 270 px lower, far past the keys' -120.
        load({ std::string(90, 'y') });
        // A global size of 300 with explicit auto-fit bounds of 14 and 400 lets the offset go past
        // -120. The rest of the test proves that offset is stored whole through save, reopen and
        // autosave recovery.
        show.update_settings([](ShowSettings& s) { s.look.font.effective_size = 300; }, SettingsChange::project);
        const auto changes = show.auto_fit_preflight_issues({}, 14, 400);
        ASSERT_EQ(changes.size(), 1U);
        ASSERT_TRUE(changes[0].solved);
        const int fitted = show.get_slide_font_size_offset(0);
        ASSERT_LT(fitted, -120);
        const int fitted_size = show.get_effective_font_size(0);

        const fs::path written = show.save_project(dir / "fitted.sproj");
        ShowController reopened;
        reopened.load_project(written);
        EXPECT_EQ(reopened.get_slide_font_size_offset(0), fitted);
        EXPECT_EQ(reopened.get_effective_font_size(0), fitted_size);
        EXPECT_TRUE(reopened.run_preflight_check().ok()) << "the fitted slide still fits after reopening";

        // Editing a translation marks the show changed, so the autosave has something to write;
        // autosave_project returns the path it wrote, if any.
        show.update_translation_entry("touched");
        const auto autosaved = show.autosave_project(dir / "recovery.sproj");
        ASSERT_TRUE(autosaved);
        ShowController recovered;
        recovered.load_autosave_recovery(*autosaved);
        EXPECT_EQ(recovered.get_slide_font_size_offset(0), fitted);
        EXPECT_TRUE(recovered.run_preflight_check().ok());
    }

    TEST_F(ShowProject, StoredOffsetsAreKeptWholeAndOnlyTheDrawnSizeIsBounded)
    {
        // Offsets -500 and 9000 are stored as given, while 1e30 and 99999999999 do not fit an int
        // and read as 0. Only the drawn size is bounded: 40 - 500 is drawn at 8, and 40 + 9000 at
        // 300.
        open(4, nlohmann::ordered_json::parse(R"({"slide_font_size_offsets": [-500, 9000, 1e30, 99999999999]})"));
        EXPECT_EQ(column(&SlideRecord::font_offset), (std::vector<int> { -500, 9000, 0, 0 }))
            << "a number no int holds reads as 0";
        EXPECT_EQ(show.get_effective_font_size(0), 8);
        EXPECT_EQ(show.get_effective_font_size(1), 300);
        // A step moves the current slide's offset one pixel from where it stands, -500 to -499,
        // and reset returns it to 0.
        show.goto_index(0);
        show.adjust_current_slide_font_offset(1);
        EXPECT_EQ(show.get_slide_font_size_offset(0), -499) << "a step from a fitted offset moves one pixel";
        show.reset_current_slide_font_offset();
        EXPECT_EQ(show.get_slide_font_size_offset(0), 0);
    }

    TEST_F(ShowProject, ProtectedTermsAreReadOrInferredFromSpeakers)
    {
        // Without a stored list, terms come from speaker prefixes. "HAMLET:" and "Ophélie :"
        // count, but "x: no" and the "# SON:" line do not.
        show.load_project(dir.write(
            "terms.sproj", R"({"originals": ["HAMLET: Oui", "Ophélie : Non", "x: no", "# SON: pluie"], "cache": {}})"));
        EXPECT_EQ(show.protected_terms(), (std::set<std::string> { "HAMLET", "Ophélie" }));
        // A stored list replaces the inferred terms, so HAMLET is absent. The blank entry is
        // dropped and the number 5 becomes the string "5".
        show.load_project(dir.write(
            "listed.sproj", R"({"originals": ["HAMLET: Oui"], "cache": {"protected_terms": ["Yorick", " ", 5]}})"));
        EXPECT_EQ(show.protected_terms(), (std::set<std::string> { "Yorick", "5" }));
    }

    TEST_F(ShowProject, SavingWithoutAPathIsAnOperatorError)
    {
        load({ "a" });
        // With no path ever chosen, save_project() throws ProjectError with a fixed message.
        // FAIL() catches the case where it returns instead.
        try {
            show.save_project();
            FAIL();
        } catch (const ProjectError& error) {
            EXPECT_STREQ(error.what(), "No project path selected");
        }
    }

    TEST_F(ShowProject, SavingAnUnchangedShowStillWritesBacksUpAndBumps)
    {
        load({ "a" });
        const fs::path file = show.save_project(dir / "p.sproj");
        const auto version = show.get_state_version();
        // A second save with no argument reuses p.sproj. Though nothing changed, it still bumps
        // the state version and leaves a backups folder.
        show.save_project();
        EXPECT_GT(show.get_state_version(), version);
        EXPECT_TRUE(fs::exists(dir / "backups"));
        EXPECT_EQ(file, dir / "p.sproj");
    }

    TEST_F(ShowProject, RuntimeSettingsOverlayTheCurrentShow)
    {
        load({ "a", "b" });
        // Runtime settings change the look of the open show without reloading its slides. A value
        // that is not an object is ignored, and earlier values stay.
        show.apply_runtime_settings(nlohmann::json::parse(R"({"font_size": 90, "text_bg": [9, 9, 9]})"));
        EXPECT_EQ(show.settings().look.font.effective_size, 90);
        EXPECT_EQ(show.settings().look.style.bg, (Rgb { 9, 9, 9 }));
        EXPECT_EQ(show.slide_count(), 2U);
        show.apply_runtime_settings(nlohmann::json::array());
        EXPECT_EQ(show.get_runtime_settings()["font_size"], 90);
    }

    TEST_F(ShowProject, UnknownRootKeysSurviveOpenAndSave)
    {
        const fs::path file = dir.write(
            "keep.sproj", R"({"studio_notes": {"b": 1, "a": 2}, "originals": ["x"], "created_with_version": "0.0.1"})");
        // Unknown root keys keep their place and their inner key order through open and save, and
        // created_with_version is left as it was.
        show.load_project(file);
        show.save_project();
        const auto root = nlohmann::ordered_json::parse(read_file(file));
        EXPECT_EQ(root.begin().key(), "studio_notes");
        EXPECT_EQ(root["studio_notes"].dump(), R"({"b":1,"a":2})");
        EXPECT_EQ(root["created_with_version"], "0.0.1");
    }

} // namespace
} // namespace vormelle::testing
