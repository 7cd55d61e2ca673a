// File > Update from revised script...: the report window, Apply and Cancel, from the console.
#include "console_fixture.h"
#include "support/fixtures.h"
#include "ui/revision_report_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace vormelle::testing {
namespace {

    class ConsoleRevisionTest : public ConsoleFixture {
    protected:
        // Imports scene.txt, gives every slide a "FR " plus source translation marked validated,
        // then clears history, so each test starts from a fully translated show with nothing to
        // undo.
        void SetUp() override
        {
            ConsoleFixture::SetUp();
            open_console();
            controller->import_and_extract(revision_fixture("scene.txt"));
            for (std::size_t i = 0; i < controller->slide_count(); ++i) {
                const auto at = static_cast<long long>(i);
                controller->show().set_translation(at, TranslationSlot::primary, "FR " + controller->subtitle(at));
                controller->set_translation_status(at, TranslationStatus::validated);
            }
            controller->clear_history();
            console->refresh_all();
        }

        // Collects the text of one column from each top-level row, in row order.
        static std::vector<std::string> column(QTreeWidget* table, int index)
        {
            std::vector<std::string> values;
            for (int row = 0; row < table->topLevelItemCount(); ++row)
                values.push_back(table->topLevelItem(row)->text(index).toStdString());
            return values;
        }
    };

    TEST_F(ConsoleRevisionTest, TheOperatorReadsTheReportAndApplies)
    {
        // The queued file answers the file picker; the queued callback is run with the report
        // dialog once it opens.
        dialogs->files.push_back(revision_fixture("scene-revised.docx"));
        std::vector<std::string> changes;
        std::vector<std::string> with_kept;
        std::string summary;
        dialogs->windows.push_back([&](QDialog& dialog) {
            auto& window = dynamic_cast<ui::RevisionReportWindow&>(dialog);
            // The summary is the label whose text starts with "Kept".
            for (auto* label : window.findChildren<QLabel*>())
                if (label->text().startsWith("Kept"))
                    summary = label->text().toStdString();
            // By default the table lists only the three non-kept rows; with kept rows shown there
            // are seven, the 4 kept plus 3.
            changes = column(window.table(), 0);
            window.show_kept()->setChecked(true);
            with_kept = column(window.table(), 0);
            window.footer_button("Apply")->click();
        });
        console->update_from_revised_script();

        EXPECT_EQ(summary, "Kept 4, changed 1, moved 0, split 0, merged 0, added 1, removed 1");
        EXPECT_EQ(changes, (std::vector<std::string> { "changed", "removed", "added" }));
        EXPECT_EQ(with_kept.size(), 7U);
        // Six slides before (4 kept, 1 changed, 1 removed) and six after (4 kept, 1 changed, 1
        // added).
        EXPECT_EQ(controller->slide_count(), 6U);
        EXPECT_EQ(controller->get_translation(0), "FR Olivia: Where is the letter you spoke of, Maria?");
        // Slide 1 was validated in SetUp, and after the apply it is to_review.
        EXPECT_EQ(controller->get_translation_status(1), "to_review");
        ASSERT_FALSE(dialogs->shown.empty());
        // After Apply, an information box repeats the report summary.
        EXPECT_EQ(dialogs->shown.back().kind, "information");
        EXPECT_NE(dialogs->shown.back().text.find("Kept 4, changed 1"), std::string::npos);

        // The kept translation is what the projection is given for its slide.
        EXPECT_EQ(
            controller->projection_content(0).translation_1, "FR Olivia: Where is the letter you spoke of, Maria?");
    }

    TEST_F(ConsoleRevisionTest, CancelChangesNothing)
    {
        const SlideRecords before = controller->show().records();
        dialogs->files.push_back(revision_fixture("scene-revised.docx"));
        dialogs->windows.push_back(
            [](QDialog& dialog) { dynamic_cast<ui::ScrollingDialog&>(dialog).footer_button("Cancel")->click(); });
        console->update_from_revised_script();
        EXPECT_EQ(controller->show().records(), before);
    }

    TEST_F(ConsoleRevisionTest, LiveLockTurnedOnWhileTheReportIsOpenRefusesTheApply)
    {
        const SlideRecords before = controller->show().records();
        dialogs->files.push_back(revision_fixture("scene-revised.docx"));
        dialogs->windows.push_back([&](QDialog& dialog) {
            // The lock is switched on while the report is open, so Apply is refused and the
            // records stay as they were.
            controller->set_live_lock(true);
            dynamic_cast<ui::ScrollingDialog&>(dialog).footer_button("Apply")->click();
        });
        console->update_from_revised_script();
        EXPECT_EQ(controller->show().records(), before);
    }

    TEST_F(ConsoleRevisionTest, AnUnreadableDraftIsAnErrorBox)
    {
        // An unreadable draft gives an error box under the command's own title rather than opening
        // a report.
        dialogs->files.push_back(import_fixture("garbage.docx"));
        console->update_from_revised_script();
        ASSERT_FALSE(dialogs->shown.empty());
        EXPECT_EQ(dialogs->shown.back().kind, "error");
        EXPECT_EQ(dialogs->shown.back().title, "Update from revised script");
    }

} // namespace
} // namespace vormelle::testing
