/*
 * Checks the show controller's slide and show state outside text editing, from stored snapshots
 * and change tracking to statuses, font offsets, settings, flags, counts and previews. The fixture
 * loads slides by text, exposes the output's send count and reads columns of the slide records.
 * StateVersionWatch reports whether the state version moved since it last looked. The tests pin
 * down which actions add undo steps, which mark the show unsaved and which only bump the version.
 * They also fix how each accessor answers for an empty show or an index outside it.
 */
#include "show_fixture.h"

#include "core/text/text.h"
#include "support/log_capture.h"

#include <algorithm>
#include <regex>

namespace vormelle::testing {
namespace {

    using ShowState = ShowFixture;

    TEST_F(ShowState, StartsEmptyWithDefaults)
    {
        EXPECT_TRUE(show.empty());
        EXPECT_EQ(show.current_index(), 0U);
        EXPECT_EQ(show.get_state_version(), 0U);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(show.settings().look.font.effective_size, 40);
        EXPECT_EQ(show.settings().prompter_font_size(), 40);
        EXPECT_EQ(show.settings().split_target_chars, 54);
        EXPECT_EQ(show.settings().projection_mode, "original");
        EXPECT_FALSE(show.settings().show_translation);
        EXPECT_FALSE(show.settings().available_languages.empty());
        EXPECT_EQ(show.history().limit(), 80U);
        EXPECT_FALSE(show.is_live_locked());
    }

    // Older shows stored each per-slide value in its own list, which could be shorter or longer than the slides.
    TEST_F(ShowState, ShortListsPadWithNewSlideValuesAndLongOnesAreCut)
    {
        // The three subtitles set the slide count. The one stored id is kept for slide 0, slides 1
        // and 2 get new ids, all three distinct, and the lists left out give every slide a new
        // slide's values.
        show.restore_state(snapshot_from_json(nlohmann::json::parse(R"({"subtitles": ["A", "B", "C"],
            "slide_ids": ["kept"]})")));
        EXPECT_EQ(show.get_slide_id(0), "kept");
        const std::set<std::string> ids { show.get_slide_id(0), show.get_slide_id(1), show.get_slide_id(2) };
        EXPECT_EQ(ids.size(), 3U);
        for (long long i = 0; i < 3; ++i) {
            EXPECT_EQ(show.get_comment(i), "");
            EXPECT_EQ(show.get_translation_status(i), "empty");
            EXPECT_EQ(show.get_translation_status(i, TranslationSlot::secondary), "empty");
            EXPECT_EQ(show.get_slide_font_size_offset(i), 0);
        }
        EXPECT_EQ(translations(), (std::vector<std::string> { "", "", "" }));

        // Lists longer than the one subtitle are cut to its length: four ids, two translations and
        // three offsets each keep only their first entry.
        show.restore_state(snapshot_from_json(nlohmann::json::parse(R"({"subtitles": ["A"],
            "slide_ids": ["1", "2", "3", "4"], "translations": ["a", "b"], "slide_font_size_offsets": [5, 6, 7]})")));
        EXPECT_EQ(slide_ids(), std::vector<std::string> { "1" });
        EXPECT_EQ(translations(), std::vector<std::string> { "a" });
        EXPECT_EQ(column(&SlideRecord::font_offset), std::vector<int> { 5 });
    }

    TEST_F(ShowState, ChangeTrackingBumpsAndFlags)
    {
        // changed() compares with the version seen at its last call, so each step is checked on
        // its own; marking, clearing and bumping each move the version.
        StateVersionWatch version(show);
        show.mark_unsaved();
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_TRUE(version.changed());
        show.clear_unsaved();
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_TRUE(version.changed());
        show.bump_state();
        EXPECT_TRUE(version.changed());
    }

    TEST_F(ShowState, PinsToggleWithoutMarkingUnsaved)
    {
        // The second argument makes slide 1 current, which toggle_pin() without an index then
        // pins.
        load({ "A", "B", "C" }, 1);
        const auto version = show.get_state_version();
        // toggle_pin returns whether the slide is pinned afterwards. Pins bump the version but are
        // not unsaved changes.
        EXPECT_TRUE(show.toggle_pin());
        EXPECT_TRUE(show.is_pinned(1));
        EXPECT_TRUE(show.is_pinned());
        EXPECT_TRUE(show.toggle_pin(2));
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 1, 2 }));
        EXPECT_FALSE(show.toggle_pin(1));
        EXPECT_FALSE(show.is_pinned(1));
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_NE(show.get_state_version(), version);
        // Indexes outside the three slides return false and leave the pins as they were.
        EXPECT_FALSE(show.toggle_pin(3));
        EXPECT_FALSE(show.toggle_pin(-1));
        EXPECT_EQ(show.get_pins(), std::vector<int> { 2 });
    }

    TEST_F(ShowState, PinShiftingOnInsertAndDelete)
    {
        load({ "0", "1", "2", "3", "4", "5", "6" });
        for (const long long pin : { 1, 3, 5 })
            show.toggle_pin(pin);
        select(2);
        // Worked shift: with pins at 1, 3 and 5, two new slides go in above pins 3 and 5, which
        // move up by two to 5 and 7, while pin 1 stays.
        show.insert_slide_after("new");
        show.insert_slide_after("newer");
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 1, 5, 7 }));
        select(5);
        // Deleting the pinned slide 5 drops its pin and moves pin 7 down to 6. Deleting slide 0
        // then moves both remaining pins down by one.
        show.delete_current_slide();
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 1, 6 }));
        select(0);
        show.delete_current_slide();
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 0, 5 }));
    }

    TEST_F(ShowState, CommentsAreTrimmedAndNotPartOfUndo)
    {
        load({ "A", "B" });
        // Surrounding blanks and the newline are trimmed. A comment marks the show unsaved but
        // adds no undo step.
        show.set_comment(1, "  cue 12 \n");
        EXPECT_EQ(show.get_comment(1), "cue 12");
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_FALSE(show.can_undo());
        // Index 2 is past the end of two slides and -1 is negative, so both writes are ignored and
        // both reads give an empty comment.
        show.set_comment(2, "outside");
        show.set_comment(-1, "outside");
        EXPECT_EQ(show.get_comment(2), "");
        EXPECT_EQ(show.get_comment(-1), "");
    }

    TEST_F(ShowState, CommentOnAnEmptyShowDoesNothing)
    {
        show.set_comment(0, "x");
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(show.get_comment(0), "");
        EXPECT_EQ(show.get_slide_id(), "");
    }

    TEST_F(ShowState, ProjectIdentityIsMadeOnFirstNeed)
    {
        show.ensure_project_identity();
        const std::string id = show.project_identity().current_project_id;
        // Identifiers are 32 lower-case hex digits, and a new show id starts equal to the project
        // id.
        EXPECT_TRUE(std::regex_match(id, std::regex("^[0-9a-f]{32}$")));
        EXPECT_EQ(show.project_identity().current_show_id, id);
        show.project_identity().current_show_id = "other";
        // A second call keeps both values, including a show id changed in between.
        show.ensure_project_identity();
        EXPECT_EQ(show.project_identity().current_project_id, id);
        EXPECT_EQ(show.project_identity().current_show_id, "other");
    }

    TEST_F(ShowState, StatusesRejectUnknownValuesAndIgnoreOutsideIndexes)
    {
        load({ "A", "B" });
        show.set_translation_status(0, "validated");
        EXPECT_EQ(show.get_translation_status(0), "validated");
        // An unknown status is not simply ignored: it resets the slide to empty.
        show.set_translation_status(0, "approved");
        EXPECT_EQ(show.get_translation_status(0), "empty");
        show.set_translation_status(1, "machine", TranslationSlot::secondary);
        EXPECT_EQ(show.get_translation_status(1, TranslationSlot::secondary), "machine");
        EXPECT_EQ(show.get_translation_status(1), "empty");
        show.clear_unsaved();
        // An index past the end neither stores a status nor marks the show unsaved.
        show.set_translation_status(5, "locked");
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(show.get_translation_status(5), "empty");
        EXPECT_EQ(show.get_translation_status(-1), "empty");
    }

    TEST_F(ShowState, ValidateLockAndUnlockFollowTheTranslationText)
    {
        load({ "A" });
        // Locking looks at the translation text, and a blank translation stays empty.
        show.lock_current_translation();
        EXPECT_EQ(show.get_translation_status(0), "empty") << "a blank translation is never locked";
        show.show().set_translation(0, TranslationSlot::primary, "Hello");
        show.lock_current_translation();
        EXPECT_EQ(show.get_translation_status(0), "locked");
        // Unlocking gives edited, not the status held before locking.
        show.unlock_current_translation();
        EXPECT_EQ(show.get_translation_status(0), "edited");
        show.validate_current_translation();
        EXPECT_EQ(show.get_translation_status(0), "validated");
        // Slot 2 has no text, so validating it leaves it empty. None of these status steps adds an
        // undo step.
        show.validate_current_translation(TranslationSlot::secondary);
        EXPECT_EQ(show.get_translation_status(0, TranslationSlot::secondary), "empty");
        EXPECT_FALSE(show.can_undo());
    }

    struct MergedStatusCase {
        TranslationStatus left;
        TranslationStatus right;
        std::string merged_translation;
        TranslationStatus expected;
    };

    class MergedStatus : public ::testing::TestWithParam<MergedStatusCase> { };

    TEST_P(MergedStatus, FirstRuleThatApplies)
    {
        const auto& c = GetParam();
        // Compares through to_string so that a failure prints status names.
        EXPECT_EQ(to_string(merge_translation_status(c.left, c.right, c.merged_translation)), to_string(c.expected));
    }

    using enum TranslationStatus;
    // Read against the table, a blank merged text gives empty even from two locks, and a lock on
    // either side gives locked. One empty side yields the other side's status, and equal sides
    // keep their status. Other mixes, and two empties with text, give edited.
    INSTANTIATE_TEST_SUITE_P(Table, MergedStatus,
        ::testing::Values(MergedStatusCase { machine, machine, "a\nb", machine },
            MergedStatusCase { machine, validated, "a\nb", edited },
            MergedStatusCase { empty, validated, "b", validated },
            MergedStatusCase { validated, empty, "a", validated }, MergedStatusCase { locked, machine, "a", locked },
            MergedStatusCase { edited, locked, "a", locked }, MergedStatusCase { locked, locked, "  ", empty },
            MergedStatusCase { validated, validated, "a\nb", validated },
            MergedStatusCase { empty, empty, "x", edited }, MergedStatusCase { edited, machine, "a", edited }));

    TEST_F(ShowState, StatusForText)
    {
        // Blank text, newlines included, gives empty. Other text gives edited, unless a status is
        // passed, which is then kept.
        EXPECT_EQ(status_for_text(" \n"), TranslationStatus::empty);
        EXPECT_EQ(status_for_text("x"), TranslationStatus::edited);
        EXPECT_EQ(status_for_text("x", TranslationStatus::machine), TranslationStatus::machine);
    }

    TEST_F(ShowState, EffectiveFontSizeStaysWithinRange)
    {
        load({ "A" });
        // Worked clamp: three steps of -50 would make -150, held at -120; 40 - 120 = -80, held at
        // the minimum effective size of 8.
        for (int i = 0; i < 3; ++i)
            show.adjust_current_slide_font_offset(-50);
        EXPECT_EQ(show.get_slide_font_size_offset(), -120);
        EXPECT_EQ(show.get_effective_font_size(), 8);
        show.update_settings(
            [](ShowSettings& settings) { settings.look.font.effective_size = 290; }, SettingsChange::project);
        show.reset_current_slide_font_offset();
        // With the base at 290, +30 gives 320, held at 300. Slide 7 does not exist, so its size is
        // the base 290 with offset 0.
        show.adjust_current_slide_font_offset(30);
        EXPECT_EQ(show.get_effective_font_size(), 300);
        EXPECT_EQ(show.get_effective_font_size(7), 290);
        EXPECT_EQ(show.get_slide_font_size_offset(7), 0);
    }

    TEST_F(ShowState, FontOffsetStepsAreUndoableAndSent)
    {
        load({ "A", "B" }, 1);
        // The third +50 is clamped from 150 to 120 yet still counts as an undo step and a send.
        for (int i = 0; i < 3; ++i)
            show.adjust_current_slide_font_offset(50);
        EXPECT_EQ(show.get_slide_font_size_offset(), 120);
        EXPECT_EQ(show.history().undo_count(), 3U);
        EXPECT_EQ(output->sends, 3);
        EXPECT_TRUE(show.is_unsaved());
        // The smallest long long is clamped to -120 instead of overflowing.
        show.adjust_current_slide_font_offset(std::numeric_limits<long long>::min());
        EXPECT_EQ(show.get_slide_font_size_offset(), -120);
        show.reset_all_slide_font_offsets();
        EXPECT_EQ(column(&SlideRecord::font_offset), (std::vector<int> { 0, 0 }));
        // Four adjustments plus one step for resetting every slide make 5, and one undo brings
        // back slide 1's -120.
        EXPECT_EQ(show.history().undo_count(), 5U);
        show.undo();
        EXPECT_EQ(show.get_slide_font_size_offset(1), -120);
    }

    TEST_F(ShowState, FontOffsetsOnAnEmptyShowDoNothing)
    {
        // With no slides, none of the three offset calls adds an undo step or a send.
        show.adjust_current_slide_font_offset(5);
        show.reset_current_slide_font_offset();
        show.reset_all_slide_font_offsets();
        EXPECT_FALSE(show.can_undo());
        EXPECT_EQ(output->sends, 0);
        EXPECT_EQ(show.get_slide_font_size_offset(), 0);
    }

    TEST_F(ShowState, ProjectionWarningKeepsOnlyVisibleWarnings)
    {
        const nlohmann::json warning { { "visible", true }, { "hidden_lines", 2 } };
        StateVersionWatch version(show);
        show.set_projection_warning(warning);
        EXPECT_TRUE(version.changed());
        show.set_projection_warning(warning);
        EXPECT_FALSE(version.changed()) << "the same warning again changes nothing";
        EXPECT_EQ(show.get_projection_warning(), warning);
        show.set_projection_warning({ { "visible", false } });
        EXPECT_FALSE(show.get_projection_warning());
        EXPECT_TRUE(version.changed());
        // A value that is not a map, or whose visible is not the boolean true, counts as no
        // warning. No warning was showing, so the version stays.
        show.set_projection_warning("not a map");
        show.set_projection_warning({ { "visible", 1 } });
        EXPECT_FALSE(show.get_projection_warning());
        EXPECT_FALSE(version.changed()) << "no warning was shown, so clearing again changes nothing";
    }

    TEST_F(ShowState, SettingsAreClampedAndKeepTheirInvariants)
    {
        // These are clamped by the setters: font size 1000 to 300, max_length 300 to 240,
        // split_max_lines 20 to 12, split_target_chars 5000 to 2880 and a negative soft minimum to
        // 0.
        show.update_settings(
            [](ShowSettings& settings) {
                settings.look.font.effective_size = 1000;
                settings.max_length = 300;
                settings.split_max_lines = 20;
                settings.split_target_chars = 5000;
                settings.split_soft_min_chars = -3;
                // A mode that shows the translation sets show_translation to match.
                settings.projection_mode = "original_translation";
                settings.ui_current_fg = { -5, 300, 12 };
                settings.look.frame_rect = FrameRect { 0, 0, 20, 10 };
                // A NaN scale falls back to 1.0 and an empty split profile to theatre_dialogue.
                // The 20 by 10 frame grows to 100 by 50, and colour components are clamped to 0 to
                // 255.
                settings.look.font.scale_x = std::nan("");
                settings.split_profile.clear();
            },
            SettingsChange::project);
        const ShowSettings& settings = show.settings();
        EXPECT_EQ(settings.look.font.effective_size, 300);
        EXPECT_EQ(settings.max_length, 240);
        EXPECT_EQ(settings.split_max_lines, 12);
        EXPECT_EQ(settings.split_target_chars, 2880);
        EXPECT_EQ(settings.split_soft_min_chars, 0);
        EXPECT_TRUE(settings.show_translation);
        EXPECT_EQ(settings.ui_current_fg, (RgbColor { 0, 255, 12 }));
        EXPECT_EQ(settings.look.frame_rect, (FrameRect { 0, 0, 100, 50 }));
        EXPECT_EQ(settings.look.font.scale_x, 1.0);
        EXPECT_EQ(settings.split_profile, "theatre_dialogue");
        EXPECT_TRUE(show.is_unsaved());

        show.clear_unsaved();
        show.update_settings(
            [](ShowSettings& settings) { settings.projection_mode = "sideways"; }, SettingsChange::display_only);
        EXPECT_EQ(show.settings().projection_mode, "original");
        EXPECT_FALSE(show.settings().show_translation);
        EXPECT_FALSE(show.is_unsaved());
    }

    TEST_F(ShowState, SlideFlags)
    {
        load({ "#noir", "# SON: pluie", "Bonjour", "////" });
        show.toggle_pin(1);
        show.toggle_pin(0);
        show.show().set_translation(2, TranslationSlot::primary, "Hello");
        // The slide kind comes before PIN. Slide 2 has a first translation but no second, so it
        // gets T1 and MISS2.
        EXPECT_EQ(show.get_slide_flags(0), (std::vector<std::string> { "BLACK", "PIN" }));
        EXPECT_EQ(show.get_slide_flags(1), (std::vector<std::string> { "COMMENT", "PIN" }));
        EXPECT_EQ(show.get_slide_flags(2), (std::vector<std::string> { "T1", "MISS2" }));
        EXPECT_EQ(show.get_slide_flags(3), std::vector<std::string> {}) << "ignorable text needs no translation";
        // Indexes outside the show give no flags, and no index means the current slide, here 0.
        EXPECT_TRUE(show.get_slide_flags(4).empty());
        EXPECT_TRUE(show.get_slide_flags(-1).empty());
        EXPECT_EQ(show.get_slide_flags(), (std::vector<std::string> { "BLACK", "PIN" }));
    }

    TEST_F(ShowState, CountsAndSummary)
    {
        load({ "Bonjour", "Salut", "# note", "", "Merci" });
        show.show().set_translation(0, TranslationSlot::primary, "Hello");
        show.show().set_translation(1, TranslationSlot::secondary, "Hallo");
        show.set_translation_status(0, "machine");
        show.set_translation_status(1, "locked", TranslationSlot::secondary);
        show.set_translation_status(4, "validated");
        // Only Bonjour, Salut and Merci need translations. T1 is missing for Salut and Merci, and
        // T2 for Bonjour and Merci. Merci counts as missing although its status is validated,
        // because missing goes by the text.
        EXPECT_EQ(show.missing_translation_counts(), (std::pair<std::size_t, std::size_t> { 2, 2 }));
        auto counts = show.translation_status_counts();
        // Statuses are counted over all five slides, and every status name is present, zeros
        // included. Slides 1 to 3 have no status set, so they count as empty.
        EXPECT_EQ(counts["translation_1"],
            (std::map<std::string, std::size_t> { { "edited", 0 }, { "empty", 3 }, { "locked", 0 }, { "machine", 1 },
                { "to_review", 0 }, { "validated", 1 } }));
        EXPECT_EQ(counts["translation_2"]["locked"], 1U);
        EXPECT_EQ(show.translation_status_summary(),
            "T1 missing 2, machine 1, validated 1, locked 0 | T2 missing 2, machine 0, validated 0, locked 1")
            << "missing counts the slides that need a translation and have none, as everywhere else";

        // A translation kept through a revision of the script is counted, flagged, and named only when there is one.
        show.set_translation_status(0, "to_review");
        // "to review" appears in the summary only while its count is above zero.
        EXPECT_EQ(show.translation_status_summary(),
            "T1 missing 2, machine 0, validated 1, locked 0, to review 1 | T2 missing 2, machine 0, validated 0, "
            "locked 1");
        const auto flags = show.get_slide_flags(0);
        EXPECT_NE(std::find(flags.begin(), flags.end(), "REVIEW1"), flags.end());
    }

    TEST_F(ShowState, SlidePreview)
    {
        const std::string long_line(100, 'a');
        load({ long_line, "one\ntwo\r\nthree", "#BLACK", "  x  " });
        const std::string preview = show.slide_preview(0);
        // text::length counts characters: 89 letters plus the ellipsis make 90, the limit used
        // when none is passed.
        EXPECT_EQ(text::length(preview), 90U);
        EXPECT_EQ(preview, std::string(89, 'a') + "\u2026");
        // Line breaks, "\r\n" included, each become a single space.
        EXPECT_EQ(show.slide_preview(1), "one two three");
        EXPECT_EQ(show.slide_preview(2), "[BLACK] BLACKOUT");
        EXPECT_EQ(show.slide_preview(2, PreviewText::translation), "[BLACK] BLACKOUT");
        // A blackout previews the same in both views, and a blank translation previews as a dash.
        EXPECT_EQ(show.slide_preview(3, PreviewText::translation), "-");
        EXPECT_EQ(show.slide_preview(3), "x");
        EXPECT_EQ(show.slide_preview(4), "");
        // A limit of 4 keeps 3 characters plus the ellipsis, and a limit of 0 leaves only the
        // ellipsis.
        EXPECT_EQ(show.slide_preview(1, PreviewText::original, 4), "one\u2026");
        EXPECT_EQ(show.slide_preview(1, PreviewText::original, 0), "\u2026");
    }

} // namespace
} // namespace vormelle::testing
