// Import of a document as a new show, preview and re-split with other split settings, and a new empty project.
#include "show_fixture.h"

#include "core/project/project_error.h"
#include "core/script/script_import.h"
#include "import/document_import.h"
#include "import/extract_subtitles.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <regex>

namespace vormelle::testing {
namespace {

    // A slide or project id: exactly 32 lowercase hexadecimal digits.
    bool is_slide_id(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{32}")); }

    // The show's own split settings with orphan merging off, so short lines stay slides of their own.
    SplitSettings unmerged(const ShowController& show)
    {
        // The designated initializer changes only merge_orphans. Every other field comes from the
        // show's current split settings.
        return show.get_split_settings().with_overrides({ .merge_orphans = false });
    }

    class ShowImport : public ShowFixture {
    protected:
        // A saved show with data in every list and history, so an import has something to replace.
        void load_worked_show()
        {
            // Index 1 is current, so the font offset below goes to the second slide.
            load({ "Old one", "Old two" }, 1);
            set_translations({ "Alt eins", "Alt zwei" });
            show.set_translation_status(0, "validated");
            show.set_comment(0, "old note");
            show.toggle_pin(1);
            show.adjust_current_slide_font_offset(5);
            // Fixed identity values, so tests can check that an import replaces them and that a
            // failed import keeps them.
            show.project_identity().current_project_path = "/shows/old.vormelle";
            show.project_identity().current_project_id = "0123456789abcdef0123456789abcdef";
            show.project_identity().current_show_id = "0123456789abcdef0123456789abcdef";
            show.project_identity().project_file_metadata = { { "saved_by", "someone" } };
            show.protected_terms() = { "Oldname" };
            // Saved, with no sends counted, so a test sees only what its own operation marks or
            // sends.
            show.clear_unsaved();
            output->sends = 0;
        }

        // Sets the source text and a show that was split from it, as an open project would have them.
        void load_with_source(const std::string& source, const std::vector<std::string>& slides, long long index = 0)
        {
            load(slides, index);
            // original_text is the source that preview_resplit and apply_settings split again.
            // With an empty source, a re-split only stores the settings.
            show.project_identity().original_text = source;
        }
    };

    // ----- Import ---------------------------------------------------------------------------------------------

    class ImportFixtureDocument : public ShowImport, public ::testing::WithParamInterface<const char*> { };

    TEST_P(ImportFixtureDocument, ReplacesTheShowWithThePreparedAndSplitDocument)
    {
        load_worked_show();
        const std::string old_project_id = show.project_identity().current_project_id;
        const auto version = show.get_state_version();
        // Runs the same read, normalize and prepare steps as the import, so the expected slides
        // come from the fixture's own text rather than from a hand-written list.
        const PreparedScript prepared
            = prepare_theatre_script_text(normalize_import_text(read_text_document(import_fixture(GetParam()))));

        // 32 is the number of characters per line, and the import also stores it as max_length.
        show.import_and_extract(import_fixture(GetParam()), 32);

        EXPECT_EQ(show.settings().max_length, 32);
        // Splits with the show's split settings at two lines per slide.
        const std::vector<std::string> expected = smart_split(prepared.text, 32, 2, show.get_split_settings());
        // An empty expectation would let the text comparison pass for an import that yields
        // nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(texts(), expected);
        EXPECT_EQ(show.project_identity().original_text, prepared.text);
        EXPECT_EQ(show.protected_terms(),
            std::set<std::string>(prepared.protected_terms.begin(), prepared.protected_terms.end()));

        const std::size_t count = expected.size();
        std::set<std::string> ids;
        // Every new slide has a valid id and starts with no translation in either slot, empty
        // statuses, no comment and no font offset.
        for (std::size_t index = 0; index < count; ++index) {
            const auto at = static_cast<long long>(index);
            EXPECT_TRUE(is_slide_id(show.get_slide_id(at))) << show.get_slide_id(at);
            ids.insert(show.get_slide_id(at));
            EXPECT_EQ(show.get_translation(at), "");
            EXPECT_EQ(show.get_secondary_translation(at), "");
            EXPECT_EQ(show.get_translation_status(at), "empty");
            EXPECT_EQ(show.get_translation_status(at, TranslationSlot::secondary), "empty");
            EXPECT_EQ(show.get_comment(at), "");
            EXPECT_EQ(show.get_slide_font_size_offset(at), 0);
        }
        // Collecting the ids in a set shows they are unique: duplicates would make the set smaller
        // than the slide count.
        EXPECT_EQ(ids.size(), count) << "every slide gets its own id";
        EXPECT_EQ(show.current_index(), 0U);
        EXPECT_TRUE(show.get_pins().empty());

        // The project identity is new: no path, a fresh id shared by project and show, and empty
        // file metadata.
        const ProjectIdentity& project = show.project_identity();
        EXPECT_FALSE(project.current_project_path.has_value());
        EXPECT_TRUE(is_slide_id(project.current_project_id));
        EXPECT_NE(project.current_project_id, old_project_id);
        EXPECT_EQ(project.current_show_id, project.current_project_id);
        EXPECT_EQ(project.project_file_metadata, nlohmann::ordered_json::object());

        // The import marks the show unsaved, leaves nothing to undo or redo, projects exactly once
        // and moves the state version.
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_FALSE(show.can_undo()) << "an import cannot be undone";
        EXPECT_FALSE(show.can_redo());
        EXPECT_EQ(output->sends, 1);
        EXPECT_GT(show.get_state_version(), version);
    }

    // Each format holds the same play. The name generator turns dots into underscores because
    // gtest test names allow only letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Formats, ImportFixtureDocument,
        ::testing::Values("play.txt", "play.odt", "play.fodt", "play.docx", "play.rtf", "play.html"),
        [](const ::testing::TestParamInfo<const char*>& info) {
            std::string name = info.param;
            std::replace(name.begin(), name.end(), '.', '_');
            return name;
        });

    TEST_F(ShowImport, PlainTextPlayGivesItsSlidesAndSpeakerAsProtectedTerm)
    {
        show.import_and_extract(import_fixture("play.txt"));
        EXPECT_EQ(
            texts(), (std::vector<std::string> { "Romeo: But soft, what light", "through yonder window breaks?" }));
        // The speaker prefix Romeo becomes the only protected term.
        EXPECT_EQ(show.protected_terms(), std::set<std::string> { "Romeo" });
    }

    TEST_F(ShowImport, KeepsTheOtherSplitSettingsAndSplitsWithThem)
    {
        // The dense_compact profile with 40 characters, 3 lines and dialogue lines not preserved.
        show.apply_split_settings(
            SplitSettings::for_profile("dense_compact", 40, 3).with_overrides({ .preserve_dialogue_lines = false }));
        const SplitSettings before = show.get_split_settings();
        // The import replaces only the characters per line, with 25. Every other split setting is
        // kept and used for the split.
        show.import_and_extract(import_fixture("play.odt"), 25);
        const SplitSettings after = show.get_split_settings();
        EXPECT_EQ(after.max_chars_per_line, 25);
        EXPECT_EQ(after.max_lines, 3);
        EXPECT_EQ(after.profile, "dense_compact");
        EXPECT_EQ(after.soft_min_chars_per_slide, before.soft_min_chars_per_slide);
        EXPECT_FALSE(after.preserve_dialogue_lines);
        EXPECT_EQ(texts(), smart_split(show.project_identity().original_text, 25, 3, after));
    }

    TEST_F(ShowImport, OutOfRangeLineLengthIsBounded)
    {
        // Lengths are bounded to 5 through 240, so 0 becomes 5 and 100000 becomes 240.
        show.import_and_extract(import_fixture("play.txt"), 0);
        EXPECT_EQ(show.settings().max_length, 5);
        show.import_and_extract(import_fixture("play.txt"), 100000);
        EXPECT_EQ(show.settings().max_length, 240);
    }

    TEST_F(ShowImport, EmptyPathChangesNothing)
    {
        load_worked_show();
        const auto before = show_state();
        const auto version = show.get_state_version();
        // An empty path changes no state, version or unsaved flag.
        show.import_and_extract("");
        EXPECT_EQ(show_state(), before);
        EXPECT_EQ(show.get_state_version(), version);
        EXPECT_FALSE(show.is_unsaved());
    }

    // A fixture document that must fail to import, with the exact message the caller must receive.
    struct ReaderFailure {
        const char* file;
        std::string message;
    };

    class ImportReaderFailure : public ShowImport, public ::testing::WithParamInterface<ReaderFailure> { };

    TEST_P(ImportReaderFailure, ReachesTheCallerAsTheOperatorMessageBeforeAnyChange)
    {
        load_worked_show();
        const auto before = show_state();
        const auto version = show.get_state_version();
        const auto undo_count = show.history().undo_count();
        const ProjectIdentity project = show.project_identity();
        const int max_length = show.settings().max_length;

        try {
            // Asks for 20 characters, automatic translation and German. None of these may take
            // effect when reading fails.
            show.import_and_extract(import_fixture(GetParam().file), 20, true, "de");
            FAIL() << "no error for " << GetParam().file;
        } catch (const ProjectError& error) {
            EXPECT_EQ(std::string(error.what()), GetParam().message);
        }

        EXPECT_EQ(show_state(), before);
        EXPECT_EQ(show.get_state_version(), version);
        EXPECT_EQ(show.history().undo_count(), undo_count);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(show.settings().max_length, max_length);
        // The language stays fr; the requested de is not applied.
        EXPECT_EQ(show.settings().selected_language, "fr");
        EXPECT_EQ(show.project_identity().current_project_id, project.current_project_id);
        EXPECT_EQ(show.project_identity().current_project_path, project.current_project_path);
        EXPECT_EQ(show.protected_terms(), std::set<std::string> { "Oldname" });
        EXPECT_EQ(output->sends, 0);
    }

    // The messages come from the individual readers, some of them in French. The missing-file
    // message quotes the full fixture path.
    INSTANTIATE_TEST_SUITE_P(Documents, ImportReaderFailure,
        ::testing::Values(
            ReaderFailure { "garbage.docx", "The file is not a readable ZIP archive: Not a zip archive." },
            ReaderFailure { "no-content.odt",
                "Ce fichier ressemble a une archive, mais ce n'est pas un ODT complet: le fichier interne content.xml "
                "est absent." },
            ReaderFailure { "bad-xml.odt", "Impossible de lire le contenu XML du document OpenDocument." },
            ReaderFailure { "unsupported.pdf",
                "Unsupported import format: .pdf. Supported: .txt, .md, .srt, .vtt, .odt, .ott, .fodt, .docx, .docm, "
                ".rtf, .html." },
            ReaderFailure { "missing.txt",
                "Cannot read \"" + import_fixture("missing.txt").string() + "\": No such file or directory." }),
        [](const ::testing::TestParamInfo<ReaderFailure>& info) {
            std::string name = info.param.file;
            std::replace(name.begin(), name.end(), '.', '_');
            // Hyphens are replaced as well, for no-content and bad-xml.
            std::replace(name.begin(), name.end(), '-', '_');
            return name;
        });

    // ----- Automatic translation after an import ------------------------------------------------------------

    class ImportAutoTranslate : public ShowImport, public ::testing::WithParamInterface<const char*> { };

    TEST_P(ImportAutoTranslate, SetsTheTargetCodeBeforeTheJobStarts)
    {
        std::vector<std::string> languages_at_start;
        std::size_t slides_at_start = 0;
        // The starter records what the controller holds at the moment the job starts.
        show.set_auto_translation_starter([&](ShowController& controller) {
            languages_at_start.push_back(controller.settings().selected_language);
            slides_at_start = controller.slide_count();
        });
        // Each choice, whether a bare code or Name - code with or without padding, must store the
        // code de before the starter runs, and the starter runs once.
        show.import_and_extract(import_fixture("play.txt"), 40, true, GetParam());
        EXPECT_EQ(show.settings().selected_language, "de");
        EXPECT_EQ(languages_at_start, std::vector<std::string> { "de" });
        EXPECT_EQ(slides_at_start, show.slide_count());
    }

    INSTANTIATE_TEST_SUITE_P(Choices, ImportAutoTranslate, ::testing::Values("de", "German - de", " German - de "));

    TEST_F(ShowImport, WithoutAutoTranslateNoJobStartsAndTheLanguageStays)
    {
        int starts = 0;
        show.set_auto_translation_starter([&](ShowController&) { ++starts; });
        // With automatic translation off, the language argument is ignored and no job starts.
        show.import_and_extract(import_fixture("play.txt"), 40, false, "de");
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(show.settings().selected_language, "fr");
    }

    TEST_F(ShowImport, AutoTranslateWithoutTranslationServiceKeepsTheImportAndSaysSo)
    {
        LogCapture logs;
        // No starter is installed, so the import still completes and the language is still set,
        // but a warning is logged.
        show.import_and_extract(import_fixture("play.txt"), 40, true, "de");
        EXPECT_EQ(show.slide_count(), 2U);
        EXPECT_EQ(show.settings().selected_language, "de");
        EXPECT_TRUE(logs.contains("WARNING show_control: Automatic translation is not available"));
    }

    // ----- Live Lock --------------------------------------------------------------------------------------------

    struct LockedOperation {
        // Name of the operation as it appears in the blocked warning.
        std::string action_name;
        LiveAction action;
        std::function<void(ShowController&)> run;
    };

    // Lets gtest print a parameter by its action name in failure messages.
    void PrintTo(const LockedOperation& operation, std::ostream* out) { *out << operation.action_name; }

    class ImportUnderLiveLock : public ShowImport, public ::testing::WithParamInterface<LockedOperation> { };

    TEST_P(ImportUnderLiveLock, RefusesWithTheLogLineAndChangesNothing)
    {
        load_worked_show();
        // Gives the old show a source, so either re-split case would change the slides if the lock
        // let it through.
        show.project_identity().original_text = "Old one\n\nOld two";
        const LockedOperation& operation = GetParam();
        show.set_live_lock(true);
        const auto before = show_state();
        const ShowSettings settings = show.settings();
        const ProjectIdentity project = show.project_identity();
        const auto version = show.get_state_version();
        const auto undo_count = show.history().undo_count();
        const std::string message(live_lock_message(operation.action));

        LogCapture logs;
        operation.run(show);

        EXPECT_EQ(show_state(), before);
        EXPECT_EQ(show.settings().max_length, settings.max_length) << "not even the characters per line";
        EXPECT_EQ(show.settings().split_max_lines, settings.split_max_lines);
        EXPECT_EQ(show.settings().selected_language, settings.selected_language);
        EXPECT_EQ(show.project_identity().current_project_id, project.current_project_id);
        EXPECT_EQ(show.project_identity().original_text, project.original_text);
        EXPECT_EQ(show.protected_terms(), std::set<std::string> { "Oldname" });
        EXPECT_EQ(show.history().undo_count(), undo_count);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(output->sends, 0);
        // The refused operation still moves the state version, so the console repaints.
        EXPECT_NE(show.get_state_version(), version);
        EXPECT_EQ(show.get_live_lock_message(), message);
        // Exactly one warning per refusal, naming the operation and its Live Lock message.
        EXPECT_EQ(logs.count("WARNING show_control: " + operation.action_name + " blocked: " + message), 1U)
            << ::testing::PrintToString(logs.lines());
    }

    // Import and new project are refused as project edits, and both re-split forms as slide
    // changes.
    INSTANTIATE_TEST_SUITE_P(Operations, ImportUnderLiveLock,
        ::testing::Values(
            LockedOperation { "Import document", LiveAction::edit_project,
                [](ShowController& s) { s.import_and_extract(import_fixture("play.txt"), 12, true, "de"); } },
            LockedOperation {
                "Re-split project", LiveAction::modify_slide, [](ShowController& s) { s.apply_settings(12); } },
            LockedOperation { "Re-split project", LiveAction::modify_slide,
                [](ShowController& s) {
                    s.apply_settings(std::nullopt, nlohmann::json { { "max_lines", 4 } });
                } },
            LockedOperation { "New project", LiveAction::edit_project, [](ShowController& s) { s.new_project(); } }),
        [](const ::testing::TestParamInfo<LockedOperation>& info) {
            // Names start with the index because two cases share the action name Re-split project.
            // Characters that are not letters or digits become underscores.
            std::string name = std::to_string(info.index) + "_";
            for (const char c : info.param.action_name)
                name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            return name;
        });

    // Preview changes nothing, so Live Lock lets it run and logs no refusal.
    TEST_F(ShowImport, PreviewIsNotRefusedByLiveLock)
    {
        load_with_source("Oui.\n\nNon.", { "Oui.", "Non." });
        show.set_live_lock(true);
        LogCapture logs;
        EXPECT_FALSE(show.preview_resplit().empty());
        EXPECT_FALSE(logs.contains("blocked"));
    }

    // ----- Preview ----------------------------------------------------------------------------------------------

    TEST_F(ShowImport, PreviewSplitsTheSourceWithTheChosenSettingsAndChangesNothing)
    {
        show.import_and_extract(import_fixture("play.odt"));
        show.clear_unsaved();
        const std::string source = show.project_identity().original_text;
        const auto before = show_state();
        const auto version = show.get_state_version();
        const SplitSettings current = show.get_split_settings();
        // A narrow setting of 12 characters and one line, which differs from the current settings.
        const SplitSettings narrow = SplitSettings::for_profile("balanced", 12, 1);

        // With no argument the preview uses the show's current settings, here 40 characters and 2
        // lines.
        EXPECT_EQ(show.preview_resplit(), smart_split(source, 40, 2, current));
        EXPECT_EQ(show.preview_resplit(narrow), smart_split(source, 12, 1, narrow));
        // A map of overrides is read with the show's 40 characters per line as the fallback.
        const auto from_map = show.preview_resplit(nlohmann::json { { "max_lines", 1 } });
        EXPECT_EQ(from_map, smart_split(source, 40, 1, SplitSettings::from_dict({ { "max_lines", 1 } }, 40)))
            << "a map falls back to the show's characters per line";
        // The narrow preview differs from the show's slides, which shows that the preview did not
        // replace them.
        EXPECT_NE(show.preview_resplit(narrow), texts());

        // Nothing is stored: the slides, split settings, version, saved state and history are all
        // unchanged.
        EXPECT_EQ(show_state(), before);
        EXPECT_EQ(show.get_split_settings(), current);
        EXPECT_EQ(show.get_state_version(), version);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_FALSE(show.can_undo());
    }

    TEST_F(ShowImport, PreviewWithoutSourceTextIsEmpty)
    {
        load({ "A slide typed by hand" });
        // With no source text there is nothing to split, whether or not explicit settings are
        // given.
        EXPECT_TRUE(show.preview_resplit().empty());
        EXPECT_TRUE(show.preview_resplit(SplitSettings::for_profile("balanced", 10, 1)).empty());
    }

    // ----- Re-split ---------------------------------------------------------------------------------------------

    TEST_F(ShowImport, ResplitWithTheSameSettingsKeepsEverySlideAndItsWork)
    {
        show.import_and_extract(import_fixture("play.odt"));
        const std::vector<std::string> imported = texts();
        ASSERT_GE(imported.size(), 5U);
        // Every slide gets the same translation, so any lost translation shows up.
        set_translations(std::vector<std::string>(imported.size(), "translated"));
        show.show().set_translation(1, TranslationSlot::secondary, "zweite");
        show.set_translation_status(0, "validated");
        show.set_translation_status(1, "locked", TranslationSlot::secondary);
        show.set_comment(2, "cue light");
        select(3);
        show.adjust_current_slide_font_offset(-6);
        show.toggle_pin(3);
        show.toggle_pin(4);
        // The operator edited slide 4 since the import: the re-split gives back its imported text, starting empty.
        select(4);
        show.update_slide("Something the operator typed");
        const std::vector<std::string> ids = slide_ids();
        const std::string edited_id = ids[4];
        show.clear_unsaved();
        const auto undo_count = show.history().undo_count();
        output->sends = 0;
        const auto version = show.get_state_version();

        // Re-split with unchanged settings. Slides whose text comes out the same keep their id and
        // all their per-slide data. The edited slide gets its imported text back as a fresh slide
        // with a new id, no translation and no pin.
        show.apply_settings();

        EXPECT_EQ(texts(), imported);
        for (std::size_t index = 0; index < imported.size(); ++index) {
            const auto at = static_cast<long long>(index);
            if (index == 4) {
                EXPECT_NE(show.get_slide_id(at), edited_id);
                EXPECT_TRUE(is_slide_id(show.get_slide_id(at)));
                EXPECT_EQ(show.get_translation(at), "");
                EXPECT_FALSE(show.is_pinned(at));
                continue;
            }
            EXPECT_EQ(show.get_slide_id(at), ids[index]) << index;
            EXPECT_EQ(show.get_translation(at), "translated") << index;
        }
        EXPECT_EQ(show.get_translation_status(0), "validated");
        EXPECT_EQ(show.get_secondary_translation(1), "zweite");
        EXPECT_EQ(show.get_translation_status(1, TranslationSlot::secondary), "locked");
        EXPECT_EQ(show.get_comment(2), "cue light");
        EXPECT_EQ(show.get_slide_font_size_offset(3), -6);
        EXPECT_EQ(show.get_pins(), std::vector<int> { 3 });
        // The current index stays 4 because the slide count is unchanged.
        EXPECT_EQ(show.current_index(), 4U);

        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.history().undo_count(), undo_count + 1) << "a re-split is one undo step";
        EXPECT_EQ(output->sends, 1);
        EXPECT_GT(show.get_state_version(), version);

        // One undo brings back the edited text, its id and both pins.
        show.undo();
        EXPECT_EQ(show.subtitle(4), "Something the operator typed");
        EXPECT_EQ(show.get_slide_id(4), edited_id);
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 3, 4 }));
    }

    TEST_F(ShowImport, EqualTextsPairInOrderAndExtraNewOnesStartEmpty)
    {
        // The source gives three Oui. slides. The old show has Oui., Non. and a padded Oui., and
        // the padded one still pairs as Oui.
        load_with_source("Oui.\n\nOui.\n\nOui.", { "Oui.", "Non.", " Oui. " });
        set_translations({ "Yes 1", "No", "Yes 2" });
        show.set_translation_status(0, "machine");
        show.set_translation_status(2, "edited");
        show.set_comment(0, "first");
        show.set_comment(2, "second");
        show.toggle_pin(1);
        show.toggle_pin(2);
        const std::vector<std::string> ids = slide_ids();

        // Equal texts pair in order: new 0 with old 0 and new 1 with the padded old 2. New 2 has
        // no partner and starts fresh. Non. matches nothing and is dropped along with its pin.
        show.apply_settings(std::nullopt, unmerged(show));

        ASSERT_EQ(texts(), (std::vector<std::string> { "Oui.", "Oui.", "Oui." }));
        EXPECT_EQ(show.get_slide_id(0), ids[0]);
        EXPECT_EQ(show.get_slide_id(1), ids[2]);
        EXPECT_NE(show.get_slide_id(2), ids[0]);
        EXPECT_NE(show.get_slide_id(2), ids[1]);
        EXPECT_NE(show.get_slide_id(2), ids[2]);
        EXPECT_EQ(translations(), (std::vector<std::string> { "Yes 1", "Yes 2", "" }));
        EXPECT_EQ(show.get_translation_status(0), "machine");
        EXPECT_EQ(show.get_translation_status(1), "edited");
        EXPECT_EQ(show.get_translation_status(2), "empty");
        EXPECT_EQ(comments(), (std::vector<std::string> { "first", "second", "" }));
        EXPECT_EQ(show.get_pins(), std::vector<int> { 1 }) << "the pinned ‘Oui.’ moved with its data; ‘Non.’ is gone";
    }

    TEST_F(ShowImport, ShortPerSlideListsCountAsFreshSlides)
    {
        // A snapshot from an old project with no comments, statuses, offsets or translations at all.
        show.restore_state(snapshot_from_json(nlohmann::json::parse(
            R"({"subtitles": ["Oui.", "Non."], "slide_ids": ["aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"]})")));
        show.project_identity().original_text = "Oui.\n\nNon.";

        // Missing entries count as empty, so the second slide gets a new id and both slides start
        // with empty data.
        show.apply_settings(std::nullopt, unmerged(show));

        ASSERT_EQ(texts(), (std::vector<std::string> { "Oui.", "Non." }));
        EXPECT_EQ(show.get_slide_id(0), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        EXPECT_TRUE(is_slide_id(show.get_slide_id(1)));
        for (const long long at : { 0LL, 1LL }) {
            EXPECT_EQ(show.get_translation(at), "");
            EXPECT_EQ(show.get_translation_status(at), "empty");
            EXPECT_EQ(show.get_comment(at), "");
            EXPECT_EQ(show.get_slide_font_size_offset(at), 0);
        }
    }

    TEST_F(ShowImport, ResplitOfAnOpenedProjectKeepsTheSlidesThatComeOutTheSame)
    {
        // An opened project's source is its slides joined by blank lines; narrower lines cut the long one anew.
        const std::string long_line = "JULIET: O Romeo, Romeo, wherefore art thou Romeo? Deny thy father and refuse "
                                      "thy name.";
        // The long line is wider than 20 characters, so it cannot come out as one slide at that
        // width.
        load_with_source("Oui.\n\n" + long_line, { "Oui.", long_line });
        set_translations({ "Yes", "Roméo…" });
        show.set_comment(1, "big moment");
        const std::string kept_id = show.get_slide_id(0);

        // At 20 characters per line, Oui. comes out unchanged and keeps its id and translation.
        // The pieces of the long line match no old slide and start empty.
        show.apply_settings(20, unmerged(show));

        ASSERT_GT(show.slide_count(), 2U);
        EXPECT_EQ(show.subtitle(0), "Oui.");
        EXPECT_EQ(show.get_slide_id(0), kept_id);
        EXPECT_EQ(show.get_translation(0), "Yes");
        for (std::size_t index = 1; index < show.slide_count(); ++index) {
            EXPECT_EQ(show.get_translation(static_cast<long long>(index)), "");
            EXPECT_EQ(show.get_comment(static_cast<long long>(index)), "");
        }
        EXPECT_EQ(show.settings().max_length, 20);
    }

    TEST_F(ShowImport, ResplitKeepsTheCurrentIndexWithinTheShow)
    {
        load_with_source("Oui.", { "Oui.", "Non.", "Peut-être." }, 2);
        // The source holds one slide, so index 2 is clamped to 0.
        show.apply_settings();
        EXPECT_EQ(texts(), std::vector<std::string> { "Oui." });
        EXPECT_EQ(show.current_index(), 0U);
    }

    struct LineLengthCase {
        // nullopt keeps the current characters per line.
        std::optional<long long> new_max_length;
        int stored;
    };

    class ApplySettingsLineLength : public ShowImport, public ::testing::WithParamInterface<LineLengthCase> { };

    TEST_P(ApplySettingsLineLength, IsBoundedTo5Through240)
    {
        // Without a source only the settings are stored; with a source the show is also re-split.
        // The bound must be the same in both cases.
        for (const bool with_source : { false, true }) {
            load_with_source(with_source ? "Oui.\n\nNon." : "", { "Oui.", "Non." });
            // Sets 33 characters, the value that nullopt must keep.
            show.apply_split_settings(SplitSettings::for_profile("theatre_dialogue", 33, 2));
            show.apply_settings(GetParam().new_max_length);
            EXPECT_EQ(show.settings().max_length, GetParam().stored) << "source: " << with_source;
            EXPECT_EQ(show.get_split_settings().max_chars_per_line, GetParam().stored);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Values, ApplySettingsLineLength,
        ::testing::Values(LineLengthCase { 500, 240 }, LineLengthCase { 2, 5 }, LineLengthCase { -7, 5 },
            LineLengthCase { 240, 240 }, LineLengthCase { 5, 5 }, LineLengthCase { 27, 27 },
            LineLengthCase { 1LL << 40, 240 }, LineLengthCase { std::nullopt, 33 }));

    TEST_F(ShowImport, ApplySettingsBoundsEveryStoredValue)
    {
        load_with_source("Oui.", { "Oui." });
        // Every field is out of range: 300 characters, 20 lines, 5000 target characters, a soft
        // minimum of -3 and an empty profile.
        show.apply_settings(std::nullopt,
            SplitSettings::for_profile("", 300, 20)
                .with_overrides({ .target_chars_per_slide = 5000, .soft_min_chars_per_slide = -3 }));
        EXPECT_EQ(show.settings().max_length, 240);
        EXPECT_EQ(show.settings().split_max_lines, 12);
        // 2880 equals the bounded 240 characters times the bounded 12 lines.
        EXPECT_EQ(show.settings().split_target_chars, 2880);
        EXPECT_EQ(show.settings().split_soft_min_chars, 0);
        // An empty profile becomes theatre_dialogue.
        EXPECT_EQ(show.settings().split_profile, "theatre_dialogue");

        show.apply_settings(std::nullopt,
            nlohmann::json { { "max_chars_per_line", "abc" }, { "max_lines", 3 }, { "merge_orphans", "off" } });
        EXPECT_EQ(show.settings().max_length, 240) << "an unreadable number falls back to the current value";
        EXPECT_EQ(show.settings().split_max_lines, 3);
        EXPECT_FALSE(show.settings().split_merge_orphans);
    }

    TEST_F(ShowImport, ResplitWithoutSourceOnlyStoresTheSettings)
    {
        load({ "Typed by hand", "Second" });
        show.set_comment(0, "kept");
        show.clear_unsaved();
        const auto before = show_state();
        const auto undo_count = show.history().undo_count();
        const auto version = show.get_state_version();

        // With no source, the 18 characters and the 3-line balanced profile are stored. The slides
        // and history stay, the show is marked unsaved, and the version moves without any send.
        show.apply_settings(18, SplitSettings::for_profile("balanced", 40, 3));

        EXPECT_EQ(show_state(), before);
        EXPECT_EQ(show.get_comment(0), "kept");
        EXPECT_EQ(show.history().undo_count(), undo_count);
        EXPECT_EQ(show.settings().max_length, 18);
        EXPECT_EQ(show.settings().split_max_lines, 3);
        EXPECT_EQ(show.settings().split_profile, "balanced");
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(output->sends, 0);
        EXPECT_GT(show.get_state_version(), version);
    }

    TEST_F(ShowImport, ApplySplitSettingsMarksOnlyAProjectChange)
    {
        show.clear_unsaved();
        const auto version = show.get_state_version();
        // display_only changes the stored settings and the version without marking the show
        // unsaved.
        const SplitSettings stored
            = show.apply_split_settings(SplitSettings::for_profile("balanced", 30, 3), SettingsChange::display_only);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_NE(show.get_state_version(), version);
        EXPECT_EQ(stored.max_chars_per_line, 30);
        EXPECT_EQ(show.get_split_settings_dict()["max_lines"], 3);
        // The map form counts as a project change, and its 20 lines are bounded to 12.
        show.apply_split_settings(nlohmann::json { { "max_lines", 20 } });
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.settings().split_max_lines, 12);
        EXPECT_EQ(show.settings().max_length, 30) << "a map falls back to the show's characters per line";
    }

    // ----- New project ------------------------------------------------------------------------------------------

    TEST_F(ShowImport, NewProjectLeavesAnEmptySavedShowThatCannotBeUndone)
    {
        show.import_and_extract(import_fixture("play.odt"));
        show.update_slide("Edited");
        show.toggle_pin(0);
        // A visible projection warning, which the new project must clear.
        show.set_projection_warning({ { "visible", true }, { "hidden_lines", 2 } });
        show.project_identity().current_project_path = "/shows/play.vormelle";
        const std::string old_id = show.project_identity().current_project_id;
        show.apply_split_settings(SplitSettings::for_profile("balanced", 33, 3));
        output->sends = 0;
        const auto version = show.get_state_version();

        // Replaces the show with an empty one: translation jobs are cancelled and the identity and
        // protected terms are reset, while the look and split settings are kept.
        show.new_project();

        EXPECT_TRUE(show.empty());
        EXPECT_EQ(show.current_index(), 0U);
        EXPECT_TRUE(show.get_pins().empty());
        EXPECT_FALSE(show.get_projection_warning().has_value());
        EXPECT_TRUE(show.translation_jobs().cancelled()) << "a running translation job is asked to stop";

        const ProjectIdentity& project = show.project_identity();
        EXPECT_EQ(project.original_text, "");
        EXPECT_FALSE(project.current_project_path.has_value());
        EXPECT_TRUE(is_slide_id(project.current_project_id));
        EXPECT_NE(project.current_project_id, old_id);
        EXPECT_EQ(project.current_show_id, project.current_project_id);
        EXPECT_EQ(project.project_file_metadata, nlohmann::ordered_json::object());
        EXPECT_TRUE(show.protected_terms().empty());
        EXPECT_EQ(show.settings().max_length, 33) << "the look and split settings carry over to the new show";

        // The new project counts as saved, has nothing to undo or redo, and is projected once.
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_FALSE(show.can_undo());
        EXPECT_FALSE(show.can_redo());
        EXPECT_EQ(output->sends, 1);
        EXPECT_GT(show.get_state_version(), version);
        EXPECT_TRUE(show.preview_resplit().empty());

        // Undo after a new project has nothing to restore, so the show stays empty.
        show.undo();
        EXPECT_TRUE(show.empty());
    }

} // namespace
} // namespace vormelle::testing
