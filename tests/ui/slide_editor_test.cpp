/*
 * Tests the slide / translation editor window through a console fixture that supplies `console`,
 * `controller` and `dialogs`. Each test opens the console, loads slides, opens the editor and
 * drives its buttons, tree rows and text boxes. It then checks the controller's slides,
 * translations, statuses, undo history and current index. A RecordingOutput set on the controller
 * logs every projected slide, so a test can count navigations or prove that nothing was sent. The
 * Live Lock tests check that the editor only browses and that its edits change nothing, until Go
 * to selected moves the show.
 */
#include "console_fixture.h"
#include "support/log_capture.h"

#include "show/show_output.h"
#include "ui/slide_editor_rows.h"
#include "ui/slide_editor_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>

namespace vormelle::testing {
namespace {

    // Which slide each send projected, in order: a navigation shows as one send of its slide.
    class RecordingOutput final : public ShowOutput {
    public:
        // Records the controller's current index at the moment of each send, so `sent` lists the
        // projected slides in order and stays empty when nothing was projected.
        void send_current(ShowController& controller) override { sent.push_back(controller.current_index()); }
        std::vector<std::size_t> sent;
    };

    // Saves a picture of `widget` when VORMELLE_SHOT_DIR names a folder, so the windows can be looked at.
    void save_picture(QWidget& widget, const char* name)
    {
        // With the variable unset, getenv gives null and ordinary runs save nothing.
        const char* folder = std::getenv("VORMELLE_SHOT_DIR");
        if (!folder)
            return;
        // Pending events run first, so the grab shows the window after its latest refresh.
        QApplication::processEvents();
        // The picture goes to `<folder>/<name>.png`; a failed save is not checked.
        widget.grab().save(QString("%1/%2.png").arg(folder, name), "PNG");
    }

    class SlideEditorTest : public ConsoleFixture {
    protected:
        ui::SlideEditorWindow& open_editor()
        {
            // A second open() hands back this same window, as the first test checks at its end.
            ui::SlideEditorWindow* editor = console->editor().open();
            EXPECT_NE(editor, nullptr);
            return *editor;
        }
        // Reads the id kept under Qt::UserRole in column 0 of each top-level row; the tests expect
        // it to be the slide's zero-based position as a string.
        static std::vector<std::string> row_ids(const ui::SlideEditorWindow& editor)
        {
            std::vector<std::string> ids;
            for (int row = 0; row < editor.tree()->topLevelItemCount(); ++row)
                ids.push_back(editor.tree()->topLevelItem(row)->data(0, Qt::UserRole).toString().toStdString());
            return ids;
        }
        // A click on a row, as the operator makes it: the tree's selection changes.
        static void click_row(ui::SlideEditorWindow& editor, int row)
        {
            // Setting the current item changes the selection the way a click would, and
            // processEvents lets the editor's handlers run before the test checks anything.
            editor.tree()->setCurrentItem(editor.tree()->topLevelItem(row));
            QApplication::processEvents();
        }
    };

    TEST_F(SlideEditorTest, RowsFollowTheShowAndKeepTheirPositionsAsIds)
    {
        open_console();
        // Five slides, with slide 4 (the last) current.
        load({ "One", "Two", "Three", "Four", "Five" }, 4);
        ui::SlideEditorWindow& editor = open_editor();
        EXPECT_EQ(editor.windowTitle(), "Slide / translation editor");
        EXPECT_EQ(row_ids(editor), (std::vector<std::string> { "0", "1", "2", "3", "4" }));
        EXPECT_EQ(editor.tree()->headerItem()->text(1), "Marks");

        // Two Yes answers, one for the editor's Delete current and one for the console's delete,
        // so both deletions go through.
        dialogs->yes_no = { true, true };
        editor.button("Delete current")->click();
        console->prev_slide();
        console->delete_slide();
        EXPECT_EQ(controller->slide_count(), 3u);
        // Five slides less two leaves three, and the ids are renumbered 0 to 2: an id is a
        // position, not a lasting slide identity.
        EXPECT_EQ(row_ids(editor), (std::vector<std::string> { "0", "1", "2" }));
        for (int row = 0; row < 3; ++row) {
            // Column 0 shows the one-based number and column 2 the slide's subtitle.
            EXPECT_EQ(editor.tree()->topLevelItem(row)->text(0), QString::number(row + 1));
            EXPECT_EQ(editor.tree()->topLevelItem(row)->text(2).toStdString(), controller->subtitle(row));
        }
        // The tree's current row follows the show's current slide, here the last of the three.
        EXPECT_EQ(editor.tree()->currentItem(), editor.tree()->topLevelItem(2)) << "the current slide's row";
        EXPECT_EQ(console->editor().window(), &editor) << "opening again raises the one window";
        EXPECT_EQ(console->editor().open(), &editor);
    }

    TEST_F(SlideEditorTest, ClickingTheCurrentRowDoesNothing)
    {
        open_console();
        load({ "One", "Two", "Three" }, 1);
        ui::SlideEditorWindow& editor = open_editor();
        auto output = std::make_shared<RecordingOutput>();
        controller->set_output(output);
        editor.source_box()->setPlainText("Typed, not saved");
        // The selection is cleared first, so clicking row 1 really changes the selection even
        // though slide 1 is already current.
        editor.tree()->clearSelection();
        click_row(editor, 1);
        // Clicking the slide that is already current sends nothing, discards the unsaved typing
        // and leaves no undo step.
        EXPECT_TRUE(output->sent.empty());
        EXPECT_EQ(controller->subtitle(1), "Two");
        EXPECT_FALSE(controller->can_undo());
    }

    TEST_F(SlideEditorTest, ClickingAnotherRowCommitsThenNavigatesOnce)
    {
        open_console();
        load({ "One", "Two", "Three" }, 0);
        ui::SlideEditorWindow& editor = open_editor();
        auto output = std::make_shared<RecordingOutput>();
        controller->set_output(output);
        editor.source_box()->setPlainText("One, edited");
        editor.translation_box()->setPlainText("Un");
        // The click first stores both boxes into slide 0, then navigates to slide 2 and loads its
        // text into the boxes.
        click_row(editor, 2);
        EXPECT_EQ(controller->subtitle(0), "One, edited");
        EXPECT_EQ(controller->get_translation(0), "Un");
        EXPECT_EQ(controller->current_index(), 2u);
        // Reselecting the row while the editor refreshes must not count as a second click, so
        // slide 2 is sent exactly once.
        EXPECT_EQ(std::count(output->sent.begin(), output->sent.end(), 2u), 1)
            << "the refresh that selects the new row must not navigate again";
        EXPECT_EQ(output->sent.back(), 2u);
        EXPECT_EQ(editor.source_box()->toPlainText(), "Three");
        // Worked tally: slide 0 now has translation 1 ("Un") but slides 1 and 2 have none, so T1
        // is missing on 2 slides and T2 is missing on all 3.
        EXPECT_EQ(editor.title_label()->text(), "Slide editor - 3 / 3 | missing T1 2, T2 3");
        save_picture(editor, "slide_editor");
    }

    TEST_F(SlideEditorTest, CtrlEnterInAnEditorBoxCommitsTheEditorOnce)
    {
        open_console();
        load({ "One", "Two" });
        ui::SlideEditorWindow& editor = open_editor();
        // Key events go to the focused widget, so the window must be active before the box takes
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        editor.translation_box()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        editor.translation_box()->setPlainText("Un");
        // Text typed in the main window's box must not be the text that is committed.
        console->translation_box()->setPlainText("ignored main window typing");
        // Ctrl+Enter in the editor's box commits that box's text, adds no newline and makes
        // exactly one undo step.
        QTest::keyClick(editor.translation_box(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(controller->get_translation(0), "Un");
        EXPECT_EQ(editor.translation_box()->toPlainText(), "Un") << "no newline";
        EXPECT_EQ(controller->history().undo_count(), 1u) << "one commit";
    }

    TEST_F(SlideEditorTest, LockUnlockSwitchesBothTranslations)
    {
        open_console();
        load({ "One" });
        controller->update_current_texts("One", "Un", "Eins");
        // Only the primary translation starts locked; the secondary one does not.
        controller->lock_current_translation(TranslationSlot::primary);
        ui::SlideEditorWindow& editor = open_editor();
        struct Case {
            const char* name;
            const char* expected_1;
            const char* expected_2;
        };
        // One locked status is enough to unlock both; then both lock together.
        for (const Case& step : { Case { "unlocks both", "edited", "edited" },
                 Case { "locks both", "locked", "locked" }, Case { "unlocks both again", "edited", "edited" } }) {
            // The first click sees one locked status and unlocks both; the second locks both; the
            // third unlocks both again.
            editor.button("Lock / unlock")->click();
            EXPECT_EQ(controller->get_translation_status(0, TranslationSlot::primary), step.expected_1) << step.name;
            EXPECT_EQ(controller->get_translation_status(0, TranslationSlot::secondary), step.expected_2) << step.name;
        }
        // Validate T2 sets only the secondary status, here from "edited" to "validated".
        editor.button("Validate T2")->click();
        EXPECT_EQ(controller->get_translation_status(0, TranslationSlot::secondary), "validated");
    }

    TEST_F(SlideEditorTest, UnderLiveLockTheBoxesAreReadOnlyAndEditsChangeNothing)
    {
        open_console();
        load({ "One", "Two" });
        ui::SlideEditorWindow& editor = open_editor();
        controller->set_live_lock(true);
        // refresh_all makes the editor take up the Live Lock state, which leaves its boxes
        // read-only.
        console->refresh_all();
        EXPECT_TRUE(editor.source_box()->isReadOnly());
        EXPECT_TRUE(editor.secondary_box()->isReadOnly());
        editor.button("Add slide")->click();
        editor.button("Save current slide")->click();
        // Under Live Lock, Add slide and Save current slide leave the two slides as they were.
        EXPECT_EQ(controller->slide_count(), 2u);
    }

    TEST_F(SlideEditorTest, UnderLiveLockRowsAndTheEditorsPrevNextOnlyBrowse)
    {
        open_console();
        load({ "One", "Two", "Three", "Four", "Five" }, 1);
        ui::SlideEditorWindow& editor = open_editor();
        controller->set_live_lock(true);
        console->refresh_all();
        auto output = std::make_shared<RecordingOutput>();
        controller->set_output(output);

        // Live slide is 1; clicking row 3 only browses.
        click_row(editor, 3);
        EXPECT_EQ(controller->current_index(), 1u) << "a click on a row leaves the live slide alone";
        EXPECT_EQ(editor.source_box()->toPlainText(), "Four") << "the browsed row is shown";
        EXPECT_EQ(editor.tree()->currentItem(), editor.tree()->topLevelItem(3));
        // The title names the browsed slide by its one-based number, so row 3 shows as "browsing
        // 4".
        EXPECT_NE(editor.title_label()->text().indexOf("browsing 4"), -1) << editor.title_label()->text().toStdString();

        editor.button("Next")->click();
        EXPECT_EQ(editor.source_box()->toPlainText(), "Five");
        editor.button("Next")->click();
        EXPECT_EQ(editor.source_box()->toPlainText(), "Five") << "browsing stops at the last slide";
        // Six Prev clicks from slide 4 pass slide 0 and stop there, showing "One".
        for (int step = 0; step < 6; ++step)
            editor.button("Prev")->click();
        EXPECT_EQ(editor.source_box()->toPlainText(), "One");
        EXPECT_TRUE(output->sent.empty()) << "browsing sends nothing";
        EXPECT_EQ(controller->current_index(), 1u);

        // A tick or a repaint keeps the browsed row; the show's own navigation moves the live slide only.
        console->next_slide();
        EXPECT_EQ(controller->current_index(), 2u);
        EXPECT_EQ(editor.source_box()->toPlainText(), "One");

        // Go to selected makes the browsed slide live and sends it, even under Live Lock, with no
        // "blocked" status.
        editor.button("Go to selected")->click();
        EXPECT_EQ(controller->current_index(), 0u);
        EXPECT_EQ(output->sent.back(), 0u);
        EXPECT_EQ(console->header().status_label()->text().indexOf("blocked"), -1)
            << "nothing was refused: " << console->header().status_label()->text().toStdString();

        controller->set_live_lock(false);
        console->refresh_all();
        // After Live Lock the editor shows the live slide, which Go to selected had just made
        // slide 0, and then it follows each navigation.
        EXPECT_EQ(editor.source_box()->toPlainText(), "One") << "out of Live Lock the editor follows the show";
        console->next_slide();
        EXPECT_EQ(editor.source_box()->toPlainText(), "Two");
    }

    TEST_F(SlideEditorTest, UnderLiveLockTheKeysOfItsBoxesAndTableNeverMoveTheShow)
    {
        open_console();
        load({ "One", "Two", "Three", "Four", "Five", "Six" }, 2);
        ui::SlideEditorWindow& editor = open_editor();
        controller->set_live_lock(true);
        console->refresh_all();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        // The operator clicks into the Original box: it is read-only, and its keys are its own.
        QTest::mouseClick(editor.source_box()->viewport(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), editor.source_box());
        // End, Home, Page Down, Page Up and Down are handled by the box itself and never move the
        // live slide from 2.
        for (const Qt::Key key : { Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down }) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(controller->current_index(), 2u) << "key " << key << " in the box";
        }
        EXPECT_EQ(editor.source_box()->toPlainText(), "Three") << "read-only";

        // In the table End and Home only browse.
        editor.tree()->setFocus(Qt::OtherFocusReason);
        struct Case {
            Qt::Key key;
            const char* shown;
        };
        // In the tree, End and Home browse to the last and first slides ("Six", "One") while the
        // live slide stays at 2.
        for (const Case& step : { Case { Qt::Key_End, "Six" }, Case { Qt::Key_Home, "One" } }) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(controller->current_index(), 2u) << "key " << step.key;
            EXPECT_EQ(editor.source_box()->toPlainText(), step.shown) << "key " << step.key;
        }
        // Escape leaves the box; the show keys then drive the show from the editor.
        QTest::mouseClick(editor.source_box()->viewport(), Qt::LeftButton);
        // Escape takes typing focus away from the box, so the next show key goes to the show.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(console->typing_focus());
        // If no widget has focus, the key is sent to the editor window; Right moves the live slide
        // from 2 to 3.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &editor, Qt::Key_Right);
        EXPECT_EQ(controller->current_index(), 3u);
    }

    TEST_F(SlideEditorTest, EmptyShowShowsTheBareTitleAndCommitsNothing)
    {
        open_console();
        ui::SlideEditorWindow& editor = open_editor();
        // With no slides, the title has no position or tally.
        EXPECT_EQ(editor.title_label()->text(), "Slide editor");
        EXPECT_EQ(editor.tree()->topLevelItemCount(), 0);
        editor.source_box()->setPlainText("nothing to store it in");
        // With no slide to store it in, the typed text is dropped and the show stays empty.
        console->editor().commit_current();
        EXPECT_TRUE(controller->empty());
    }

    TEST_F(SlideEditorTest, RowTagsFollowTheirOrder)
    {
        open_console();
        // "#BLACK" is the slide that takes the black tags; slide 0 gets both translations and
        // slide 2 is pinned.
        load({ "Current", "#BLACK", "Pinned line", "Plain line" }, 0);
        controller->update_current_texts("Current", "Actuel", "Aktuell");
        controller->toggle_pin(2);
        struct Case {
            std::size_t index;
            std::size_t current;
            const char* tag;
        };
        // Tag order shown by these cases: current or current_black wins on the current row, black
        // comes next, a pin beats missing (slide 2 has no translations), and a slide with no
        // translations is missing.
        for (const Case& row : { Case { 0, 0, "current" }, Case { 1, 1, "current_black" }, Case { 1, 0, "black" },
                 Case { 2, 0, "pin" }, Case { 3, 0, "missing" } })
            EXPECT_EQ(ui::editor_row(*controller, row.index, row.current).tag, row.tag) << row.index;
        controller->update_current_texts("Current", "Actuel", "");
        // Slide 0, when it is not current, is missing once translation 2 is empty, even though
        // translation 1 is set.
        EXPECT_EQ(ui::editor_row(*controller, 0, 1).tag, "missing") << "translation 2 missing is enough";
    }

    TEST_F(SlideEditorTest, SplitAtTheVeryStartPassesPositionZero)
    {
        open_console();
        load({ "First part second part" });
        QTextCursor cursor = console->source_box()->textCursor();
        // Position 0 leaves nothing before the cursor, so no split may happen.
        cursor.setPosition(0);
        console->source_box()->setTextCursor(cursor);
        console->split_at_cursor();
        // Position 0 leaves nothing before the cursor, so the slide stays whole (the middle would have cut it).
        EXPECT_EQ(controller->slide_count(), 1u);
        EXPECT_EQ(controller->subtitle(0), "First part second part");

        // Position 11 falls right after "First part " (5 + 1 + 4 + 1 characters), and the first
        // slide is expected without the trailing space.
        cursor.setPosition(11);
        console->source_box()->setTextCursor(cursor);
        console->split_at_cursor();
        ASSERT_EQ(controller->slide_count(), 2u);
        EXPECT_EQ(controller->subtitle(0), "First part");
    }

    TEST_F(SlideEditorTest, SizeOffsetCommands)
    {
        open_console();
        load({ "One", "Two" });
        // Offsets are per slide: +3 on slide 0, then the single reset brings it back to 0.
        console->adjust_current_slide_font(3);
        EXPECT_EQ(controller->get_slide_font_size_offset(0), 3);
        console->reset_current_slide_size();
        EXPECT_EQ(controller->get_slide_font_size_offset(0), 0);
        console->adjust_current_slide_font(-2);
        console->next_slide();
        console->adjust_current_slide_font(5);
        // The first reset-all is answered No and keeps slide 1 at +5; the second is answered Yes
        // and clears slide 0 (−2) and slide 1.
        dialogs->yes_no = { false, true };
        console->reset_all_slide_sizes();
        EXPECT_EQ(controller->get_slide_font_size_offset(1), 5) << "answered No";
        console->reset_all_slide_sizes();
        EXPECT_EQ(controller->get_slide_font_size_offset(0), 0);
        EXPECT_EQ(controller->get_slide_font_size_offset(1), 0);
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Reset all slide sizes", "Reset all slide sizes" }));

        console->adjust_current_slide_font(4);
        controller->set_live_lock(true);
        // Under Live Lock the reset-all neither asks nor resets, so slide 1 keeps +4 and only the
        // two earlier questions were shown.
        console->reset_all_slide_sizes();
        EXPECT_EQ(dialogs->shown.size(), 2u) << "no question under Live Lock";
        EXPECT_EQ(controller->get_slide_font_size_offset(1), 4);
    }

} // namespace
} // namespace vormelle::testing
