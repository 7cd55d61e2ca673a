/*
 * Tests reading a revised script against the current show and applying it. read_revised_script
 * compares a draft with the slides and returns a ScriptRevision of rows and a summary without
 * changing the show. apply_revised_script then applies that revision, or refuses it under Live
 * Lock, or reports it stale once the show was edited after the read. The fixture keeps a snapshot
 * of the slide records so each test can prove whether the show changed.
 */
#include "show_fixture.h"

#include "core/project/project_error.h"
#include "show/script_revision.h"
#include "support/fixtures.h"
#include "support/scratch_dir.h"

#include <algorithm>
#include <fstream>

namespace vormelle::testing {
namespace {

    namespace fs = std::filesystem;

    // The scene imported, every slide translated and validated, the operator on the fourth slide.
    class ShowRevision : public ShowFixture {
    protected:
        // Every slide gets "FR " plus its text as its primary translation and a validated status,
        // so the tests can see which translations an update keeps. History is cleared after setup
        // so that one undo later returns exactly to the snapshot.
        void SetUp() override
        {
            show.import_and_extract(revision_fixture("scene.txt"));
            for (std::size_t i = 0; i < show.slide_count(); ++i) {
                show.show().set_translation(
                    static_cast<long long>(i), TranslationSlot::primary, "FR " + show.subtitle(i));
                show.set_translation_status(static_cast<long long>(i), TranslationStatus::validated);
            }
            select(3);
            show.clear_history();
            before = show.show().records();
        }

        // Returns the index of the first slide whose subtitle equals text, or nullopt. Indices
        // move after an update, so the tests find slides by their text.
        std::optional<std::size_t> slide_with(std::string_view text) const
        {
            for (std::size_t i = 0; i < show.slide_count(); ++i)
                if (show.subtitle(static_cast<long long>(i)) == text)
                    return i;
            return std::nullopt;
        }

        SlideRecords before;
    };

    TEST_F(ShowRevision, ReadingTheDraftChangesNothingAndReportsEveryKind)
    {
        const ScriptRevision revision = read_revised_script(show, revision_fixture("scene-revised.docx"));
        // Every change kind appears in the summary, including those with a count of zero.
        EXPECT_EQ(revision.summary, "Kept 4, changed 1, moved 0, split 0, merged 0, added 1, removed 1");
        EXPECT_EQ(show.show().records(), before);
        const auto removed = std::find_if(
            revision.rows.begin(), revision.rows.end(), [](const auto& row) { return row.change == "removed"; });
        ASSERT_NE(removed, revision.rows.end());
        EXPECT_EQ(removed->old_text, "Olivia: Read it to me, for my eyes are tired tonight.");
    }

    TEST_F(ShowRevision, ApplyingKeepsTranslationsMarksTheRewordedAndIsOneUndoStep)
    {
        const std::string current_id = show.get_slide_id(3);
        const ScriptRevision revision = read_revised_script(show, revision_fixture("scene-revised.docx"));
        ASSERT_EQ(apply_revised_script(show, revision), RevisionOutcome::applied);

        const auto kept = slide_with("Olivia: Where is the letter you spoke of, Maria?");
        ASSERT_TRUE(kept);
        EXPECT_EQ(show.get_translation(*kept), "FR Olivia: Where is the letter you spoke of, Maria?");
        EXPECT_EQ(show.get_translation_status(*kept), "validated");

        // The reworded slide keeps the translation made from its old wording but drops to
        // to_review.
        const auto reworded = slide_with("Maria: Here, madam, sealed with thine own hand and ring.");
        ASSERT_TRUE(reworded);
        EXPECT_EQ(show.get_translation(*reworded), "FR Maria: Here, madam, sealed with your own hand and ring.");
        EXPECT_EQ(show.get_translation_status(*reworded), "to_review");

        const auto added = slide_with("Sebastian: Is this the house of the lady Olivia?");
        ASSERT_TRUE(added);
        EXPECT_EQ(show.get_translation(*added), "");
        EXPECT_FALSE(slide_with("Olivia: Read it to me, for my eyes are tired tonight."));

        // The operator stays on the slide they were on, wherever it went.
        EXPECT_EQ(show.get_slide_id(static_cast<long long>(show.current_index())), current_id);
        // The current slide is found by its id after the update, and the show is marked unsaved
        // and sent again.
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_GE(output->sends, 1);

        // One undo restores every record, so the whole update is a single history entry.
        show.undo();
        EXPECT_EQ(show.show().records(), before);
    }

    TEST_F(ShowRevision, RefusedUnderLiveLockAndStaleAfterAnEdit)
    {
        const ScriptRevision revision = read_revised_script(show, revision_fixture("scene-revised.docx"));
        show.set_live_lock(true);
        EXPECT_EQ(apply_revised_script(show, revision), RevisionOutcome::refused);
        EXPECT_EQ(show.show().records(), before);
        show.set_live_lock(false);

        // Any edit made after reading makes the revision stale, and applying it then leaves the
        // edited records alone.
        show.update_slide("An edit made after the draft was read");
        const SlideRecords edited = show.show().records();
        EXPECT_EQ(apply_revised_script(show, revision), RevisionOutcome::stale);
        EXPECT_EQ(show.show().records(), edited);
    }

    TEST_F(ShowRevision, AnUnreadableDraftThrowsAndTheShowStays)
    {
        ScratchDir dir;
        // A missing file and an unreadable document both throw, and the show stays as it was.
        EXPECT_THROW(read_revised_script(show, dir / "missing.docx"), std::exception);
        EXPECT_THROW(read_revised_script(show, import_fixture("garbage.docx")), std::exception);
        EXPECT_EQ(show.show().records(), before);
    }

    TEST_F(ShowRevision, TheProjectFileIsBackedUpAndTheReviewStatusSurvivesSaving)
    {
        ScratchDir dir;
        const fs::path project = show.save_project(dir / "scene.sproj");
        const ScriptRevision revision = read_revised_script(show, revision_fixture("scene-revised.docx"));
        ASSERT_EQ(apply_revised_script(show, revision), RevisionOutcome::applied);
        // Applying to a saved project leaves a backups folder beside it.
        EXPECT_TRUE(fs::exists(dir / "backups")) << "the file as it was before the update is among the backups";

        show.save_project(project);
        ShowController reopened;
        reopened.load_project(project);
        // Indices found in show hold for reopened too, since the final check requires equal
        // records.
        const auto reworded = slide_with("Maria: Here, madam, sealed with thine own hand and ring.");
        ASSERT_TRUE(reworded);
        EXPECT_EQ(reopened.get_translation_status(*reworded), "to_review");
        EXPECT_EQ(reopened.show().records(), show.show().records());
    }

    TEST_F(ShowRevision, TheReportIsASpreadsheet)
    {
        ScratchDir dir;
        const ScriptRevision revision = read_revised_script(show, revision_fixture("scene-revised.docx"));
        const fs::path written = write_revision_report(revision, dir / "report.csv");
        std::ifstream in(written);
        std::string header;
        std::getline(in, header);
        // The header ends in \r because rows end in CRLF and getline keeps the carriage return.
        EXPECT_EQ(header, "change,old_slide,new_slide,old_text,new_text\r");
        // Writing into a folder that does not exist throws ProjectError.
        EXPECT_THROW(write_revision_report(revision, dir / "no" / "such" / "folder" / "r.csv"), ProjectError);
    }

} // namespace
} // namespace vormelle::testing
