/*
 * Checks the three project exports (CSV, emergency text and HTML) and the corrections import
 * against one three-slide show built in SetUp: a black slide, a two-line original containing a
 * comma, and a slide whose text holds an ampersand. The CSV export is also the input format of
 * import_corrections_csv, so one test feeds the exported sheet straight back in, while others
 * write their own sheets with csv::format_record. Each test gets a fresh fixture and scratch
 * directory, so no edit carries over between tests.
 */
#include "core/project/exporters.h"
#include "core/project/project_error.h"
#include "core/text/csv.h"
#include "show_fixture.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    namespace fs = std::filesystem;

    class ShowExports : public ShowFixture {
    protected:
        void SetUp() override
        {
            load({ "#BLACK", "Hamlet: To be, or\nnot to be", "Fish & chips" });
            // Written through show() directly, straight into the show without undo or Live Lock,
            // in the same way as the fixture's set_translations.
            show.show().set_translation(1, TranslationSlot::primary, "Être");
            show.set_translation_status(1, TranslationStatus::validated);
            show.show().set_translation(2, TranslationSlot::secondary, "Fisch");
            show.toggle_pin(2);
            // Marks the show saved, so any is_unsaved check in a test reflects only that test's
            // own actions.
            show.clear_unsaved();
        }

        // Stable id of the slide at a zero-based index, used to build sheets and the expected
        // HTML.
        std::string id(long long index) { return show.get_slide_id(index); }

        ScratchDir dir;
    };

    TEST_F(ShowExports, CsvHasTheColumnsAndQuotesMultiLineTexts)
    {
        const fs::path file = show.export_project_csv(dir / "out" / "show.csv");
        const std::string text = read_file(file);
        // The columns come in this fixed order, each record ends in CRLF, and slide numbers start
        // at 1.
        EXPECT_TRUE(text.starts_with("slide_number,stable_id,type,original,translation_1,translation_1_status,"
                                     "translation_2,translation_2_status,comment,pinned,font_size_offset,"
                                     "effective_font_size\r\n1,"));
        // The original holds both a comma and a newline, so it is written inside double quotes.
        // Its translation and status follow unquoted.
        EXPECT_NE(text.find(",\"Hamlet: To be, or\nnot to be\",\xC3\x8Atre,validated,"), std::string::npos);
        const auto rows = read_csv_rows(file);
        ASSERT_EQ(rows.size(), 3U);
        EXPECT_EQ(rows[1].at("original"), "Hamlet: To be, or\nnot to be");
        // The #BLACK text of the first slide is exported with the type black.
        EXPECT_EQ(rows[0].at("type"), "black");
        EXPECT_EQ(rows[2].at("pinned"), "yes");
        // No per-slide font offset was set on slide 3, so its effective size must equal the show's
        // own font size.
        EXPECT_EQ(rows[2].at("effective_font_size"), std::to_string(show.settings().look.font.effective_size));
    }

    TEST_F(ShowExports, EmergencyTextAndHtml)
    {
        const std::string text = read_file(show.export_project_emergency_txt(dir / "show.txt"));
        // Each slide is a header of the form #number [type], then its text, and blocks are
        // separated by --- lines. The black slide has no text line, and slide 3, which has only a
        // secondary translation, lists its original.
        EXPECT_EQ(text, "#1 [black]\n\n---\n\n#2 [normal]\n\xC3\x8Atre\n\n---\n\n#3 [normal]\nFish & chips\n");
        const std::string html = read_file(show.export_project_html(dir / "show.html"));
        EXPECT_TRUE(html.starts_with("<!doctype html>\n"));
        // The ampersand is escaped as &amp;. The secondary translation follows the original in its
        // own pre block, just before the slide's section closes.
        EXPECT_NE(html.find("<pre>Fish &amp; chips</pre>\n<pre>Fisch</pre>\n</section>"), std::string::npos);
        // The meta line counts slides from 1, while id takes a zero-based index, so slide 3 is
        // id(2).
        EXPECT_NE(html.find("<div class=\"meta\">Slide 3 | normal | " + id(2) + "</div>"), std::string::npos);
        EXPECT_TRUE(html.ends_with("</body></html>"));
    }

    TEST_F(ShowExports, UnchangedSheetAppliesEveryRowAndChangesNothing)
    {
        const fs::path file = show.export_project_csv(dir / "show.csv");
        // The project state is captured before the import so the comparison below can prove that
        // no value changed.
        const auto before = show.get_project_cache();
        // All three rows count as applied even though none of them differs from the show. The
        // import still records an undo step and marks the show unsaved.
        EXPECT_EQ(show.import_corrections_csv(file), 3U);
        EXPECT_EQ(show.get_translation(1), "Être");
        EXPECT_EQ(show.get_translation_status(1), "validated");
        EXPECT_EQ(show.get_secondary_translation(2), "Fisch");
        EXPECT_EQ(show.get_project_cache()["project_state"], before["project_state"]);
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_TRUE(show.can_undo());
    }

    TEST_F(ShowExports, RowsMatchByIdThenByNumber)
    {
        LogCapture logs;
        const std::string sheet
            = csv::format_record({ "stable_id", "slide_number", "translation_1", "translation_1_status", "comment" })
            + csv::format_record({ "", "3", "Poisson", "", "note" }) + csv::format_record({ "", "0", "never", "", "" })
            + csv::format_record({ "", "", "never", "", "" })
            + csv::format_record({ "unknown-id", "2", "never", "", "" })
            + csv::format_record({ " " + id(1) + " ", "", "Naître", "Validated", "" })
            + csv::format_record({ id(0), "", "", "", "c" });
        // Six rows. A blank stable_id falls back to the 1-based slide_number, so 3 reaches index
        // 2, while 0 and a blank number match nothing. A non-empty unknown id is skipped without
        // trying its number. An id padded with spaces still matches slide 1. Three rows apply.
        EXPECT_EQ(show.import_corrections_csv(dir.write("fix.csv", sheet)), 3U);
        EXPECT_EQ(show.get_translation(2), "Poisson");
        EXPECT_EQ(show.get_translation_status(2), "edited");
        EXPECT_EQ(show.get_comment(2), "note");
        EXPECT_EQ(show.get_translation(1), "Naître");
        // Validated differs in case from the known status, so slide 1 ends with the status empty
        // and not validated.
        EXPECT_EQ(show.get_translation_status(1), "empty") << "statuses are compared exactly";
        EXPECT_EQ(show.get_translation_status(0), "empty");
        EXPECT_EQ(show.get_comment(0), "c");
        EXPECT_EQ(show.get_secondary_translation(2), "Fisch") << "no translation_2 column";
        EXPECT_EQ(logs.count("Correction row skipped; no matching slide"), 2U);
        EXPECT_EQ(logs.count("Correction row skipped; unknown stable_id unknown-id"), 1U);
    }

    TEST_F(ShowExports, UnreadableSheetChangesNothingAndLiveLockRefuses)
    {
        // A missing file and a sheet containing an unreadable byte both throw ProjectError, and
        // neither leaves an undo step or an unsaved mark.
        EXPECT_THROW(show.import_corrections_csv(dir / "missing.csv"), ProjectError);
        EXPECT_THROW(show.import_corrections_csv(dir.write("bad.csv", "stable_id\n\xFF\n")), ProjectError);
        EXPECT_FALSE(show.can_undo());
        EXPECT_FALSE(show.is_unsaved());
        const fs::path file = show.export_project_csv(dir / "show.csv");
        show.set_live_lock(true);
        // Under Live Lock the import applies no row and returns 0 instead of throwing. The HTML
        // export stays allowed.
        EXPECT_EQ(show.import_corrections_csv(file), 0U);
        EXPECT_FALSE(show.can_undo());
        EXPECT_NO_THROW(show.export_project_html(dir / "locked.html"));
    }

} // namespace
} // namespace vormelle::testing
