// The search and replace window over a real controller: queries, options and scope, the result list and preview,
// the replace actions, pins, keys, and a large result list.
#include "console_fixture.h"
#include "core/text/text.h"
#include "ui/search_results.h"
#include "ui/search_results_model.h"
#include "ui/search_window.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace vormelle::testing {
namespace {

    using ui::SearchReplaceWindow;

    // (word, field, slide number) of each row.
    using RowKey = std::tuple<std::string, std::string, int>;

    // The console is opened before each test; window stays null until open is called.
    class SearchWindowTest : public ConsoleFixture {
    protected:
        void SetUp() override
        {
            ConsoleFixture::SetUp();
            open_console();
        }

        // Loads the slides into the controller, then opens the search window through the console.
        SearchReplaceWindow* open(const std::vector<std::string>& slides)
        {
            load(slides);
            window = console->open_search_window();
            return window;
        }

        // Sets the query and runs the search directly, without keys or buttons.
        void search(const QString& query)
        {
            window->find_field()->setText(query);
            window->run_search();
        }

        // slide_idx is zero-based, and the key adds one to match the slide numbers the list shows:
        // index 0 becomes 1.
        std::vector<RowKey> row_keys() const
        {
            std::vector<RowKey> keys;
            for (const auto& row : window->rows())
                keys.emplace_back(row.occurrence.word, row.occurrence.where, row.occurrence.slide_idx + 1);
            return keys;
        }

        // Reads a cell's display text. Column 1 is In, column 2 is Slide and column 3 is Slide
        // preview, as the headings test shows.
        QString cell(int row, int column) const
        {
            const QAbstractItemModel* model = window->result_list()->model();
            return model->data(model->index(row, column)).toString();
        }

        SearchReplaceWindow* window = nullptr;
    };

    TEST_F(SearchWindowTest, CtrlFOpensOneWindowAndRaisesIt)
    {
        load({ "One" });
        // Focus sits on a console button, so Ctrl+F reaches the console and not a text field.
        focus(console->button("Next"));
        press(Qt::Key_F, Qt::ControlModifier);
        SearchReplaceWindow* opened = console->search_window();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->isVisible());
        EXPECT_TRUE(opened->isWindow());
        EXPECT_EQ(opened->parentWidget(), console.get()) << "a child window of the console";
        EXPECT_EQ(opened->windowTitle(), "Search / Replace");
        EXPECT_EQ(opened->size(), QSize(1080, 680));
        EXPECT_EQ(opened->minimumSize(), QSize(900, 560));
        EXPECT_FALSE(opened->isModal());
        EXPECT_EQ(opened->preview_title(), "No selection");
        // wait_for is needed because the focus moves through the event loop after the window
        // shows.
        EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == opened->find_field(); }))
            << "Find takes the keyboard focus";

        focus(console->button("Next"));
        // The second Ctrl+F must raise the existing window, not make a new one.
        press(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(console->search_window(), opened) << "one instance, raised again";
        EXPECT_EQ(console->findChildren<SearchReplaceWindow*>().size(), 1);
    }

    TEST_F(SearchWindowTest, DefaultsOptionsAndScope)
    {
        open({ "One" });
        EXPECT_FALSE(window->option("Case")->isChecked());
        EXPECT_FALSE(window->option("Whole word")->isChecked());
        EXPECT_FALSE(window->option("Regex")->isChecked());
        EXPECT_TRUE(window->option("Clean spaces")->isChecked());
        EXPECT_FALSE(window->option("Edit mode")->isChecked());
        EXPECT_TRUE(window->scope_choice("Both")->isChecked());
        EXPECT_TRUE(window->preview()->isReadOnly());
        // Each button is looked up by its text; a null result means it is missing.
        for (const char* text : { "Search", "Show pins", "Clear", "Go to slide", "Replace this occurrence",
                 "Rerun search", "Replace in this slide", "Replace ALL results", "Apply edited slide" })
            EXPECT_NE(window->button(text), nullptr) << text;
        const QHeaderView* header = window->result_list()->horizontalHeader();
        const QAbstractItemModel* model = window->result_list()->model();
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(headings, (QStringList { "Word", "In", "Slide", "Slide preview" }));
        EXPECT_TRUE(header->stretchLastSection());
        EXPECT_EQ(window->result_list()->verticalHeader()->defaultSectionSize(), 28);

        // One click turns edit mode on; the preview must become editable without a search.
        window->option("Edit mode")->click();
        EXPECT_FALSE(window->preview()->isReadOnly()) << "switching edit mode applies at once";
    }

    TEST_F(SearchWindowTest, QueriesAndTheirTitles)
    {
        open({ "hello there", "the big bad wolf, bad", "a whole world", "big and bad" });
        // A blank query gives the "No query" title and no rows.
        search("   ");
        EXPECT_EQ(window->preview_title(), "No query");
        EXPECT_TRUE(window->rows().empty());

        // Quotes group "big bad" into one token. Each unquoted word is its own token, and each
        // match becomes one row.
        search("hello \"big bad\" world");
        EXPECT_EQ(row_keys(),
            (std::vector<RowKey> { { "hello", "orig", 1 }, { "big bad", "orig", 2 }, { "world", "orig", 3 } }));
        EXPECT_EQ(window->preview_title(), "Slide 1 (Original) - word: hello") << "the first row is shown";
        EXPECT_EQ(window->selected_row(), 0);

        // Rows are grouped by slide, then by token. Slide 2 has two "bad", so the two tokens give
        // 4 rows there; slide 4 has one, so it gives 2.
        search("bad \"bad\"");
        EXPECT_EQ(row_keys(),
            (std::vector<RowKey> { { "bad", "orig", 2 }, { "bad", "orig", 2 }, { "bad", "orig", 2 },
                { "bad", "orig", 2 }, { "bad", "orig", 4 }, { "bad", "orig", 4 } }))
            << "two tokens matching the same places give a row each, in token order";
    }

    TEST_F(SearchWindowTest, RegexDropsInvalidTokensSilently)
    {
        open({ "abc b", "a(b" });
        window->option("Regex")->click();
        // With Regex on, "a(" is an invalid pattern and is dropped, and "b" still runs. "b"
        // matches slide 1 twice ("abc b") and slide 2 once.
        search("a( b");
        EXPECT_EQ(row_keys(), (std::vector<RowKey> { { "b", "orig", 1 }, { "b", "orig", 1 }, { "b", "orig", 2 } }));
        EXPECT_EQ(window->preview_title(), "Slide 1 (Original) - word: b");
        // When every token is invalid, the title reports it instead of a count.
        search("a(");
        EXPECT_TRUE(window->rows().empty());
        EXPECT_EQ(window->preview_title(), "No valid patterns (regex error?)");

        // The second click turns Regex off, so "a(" is searched as plain text and found only in
        // slide 2.
        window->option("Regex")->click();
        search("a(");
        EXPECT_EQ(row_keys(), (std::vector<RowKey> { { "a(", "orig", 2 } })) << "literal without Regex";
    }

    TEST_F(SearchWindowTest, ScopeTranslationWithoutTranslationsFindsNothing)
    {
        open({ "hello", "hello again" });
        // Translation scope with no translations gives zero rows and a results title, unlike the
        // blank-query title.
        window->scope_choice("Translation")->click();
        search("hello");
        EXPECT_TRUE(window->rows().empty());
        EXPECT_EQ(window->preview_title(), "Results: 0 occurrence(s)");

        // Index 1 is slide 2. In Both scope its original row comes before its translation row.
        controller->show().set_translation(1, TranslationSlot::primary, "Hello in translation");
        window->scope_choice("Both")->click();
        search("hello");
        EXPECT_EQ(
            row_keys(), (std::vector<RowKey> { { "hello", "orig", 1 }, { "hello", "orig", 2 }, { "hello", "tr", 2 } }));
        EXPECT_EQ(window->preview_title(), "Slide 1 (Original) - word: hello");
        // Row 2 is slide 2's translation row, so the preview shows the translated text.
        window->select_row(2);
        EXPECT_EQ(window->preview_title(), "Slide 2 (Translation) - word: hello");
        EXPECT_EQ(window->preview()->toPlainText(), "Hello in translation");
    }

    TEST_F(SearchWindowTest, PreviewHighlightsEveryMatchAndTheCurrentOne)
    {
        // One slide holds "Marie", "marie" and "MARIE" (on a second line). Case is off, so there
        // are three rows.
        open({ "Marie et \u00e9l\u00e8ve marie\nMARIE" });
        search("marie");
        ASSERT_EQ(window->rows().size(), 3u);
        // Row 1 is the lowercase "marie".
        window->select_row(1);
        const auto marks = window->preview()->extraSelections();
        // Every match gets the shared colors, and the current match gets a fourth mark drawn last.
        ASSERT_EQ(marks.size(), 4) << "three matches, then the current one";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(marks[i].format.background().color(), QColor("#39495a"));
            EXPECT_EQ(marks[i].format.foreground().color(), QColor("#ffffff"));
        }
        EXPECT_EQ(marks[3].format.background().color(), QColor(ui::DEFAULT_THEME.accent));
        EXPECT_EQ(marks[3].format.foreground().color(), QColor("#111111"));
        EXPECT_EQ(marks[3].cursor.selectedText(), "marie");
        // "Marie et " is 9 characters and "élève " is 6, so the start is 15. In bytes it would be
        // 17, since é and è take two bytes each.
        EXPECT_EQ(marks[3].cursor.selectionStart(), 15) << "after the two accented characters, counted once each";
        // Column 3 is the listed preview, column 2 the one-based slide, and column 1 the field.
        EXPECT_EQ(cell(1, 3), "Marie et \u00e9l\u00e8ve marie MARIE") << "line breaks listed as spaces";
        EXPECT_EQ(cell(1, 2), "1");
        EXPECT_EQ(cell(1, 1), "orig");
    }

    TEST_F(SearchWindowTest, ALongFieldIsListedCut)
    {
        // "find " plus 125 letters is 130 characters.
        const std::string long_text = "find " + std::string(125, 'z');
        ASSERT_EQ(text::length(long_text), 130u);
        open({ long_text });
        search("find");
        // A field over 120 characters is listed as its first 117 characters plus "...", for 120 in
        // all.
        EXPECT_EQ(cell(0, 3).toStdString(), long_text.substr(0, 117) + "...");
        EXPECT_EQ(ui::search_preview_text(std::string(120, 'z')), std::string(120, 'z')) << "120 fits";
        // The listed text is trimmed, and its line break becomes a space.
        EXPECT_EQ(ui::search_preview_text("  two\nlines  "), "two lines");
    }

    TEST_F(SearchWindowTest, ReplaceThisOccurrenceRebuildsTheListAndSelectsTheFirst)
    {
        open({ "cat and cat", "dog", "a cat" });
        // The refresh count is taken before replacing, to prove the replace repainted the console.
        const int refreshes = console->refresh_count();
        search("cat");
        window->replace_field()->setText("bird");
        // Row 1 is the second "cat" of slide 1, and only that occurrence is replaced.
        window->select_row(1);
        window->button("Replace this occurrence")->click();
        EXPECT_EQ(controller->subtitle(0), "cat and bird");
        // The list is rebuilt from the new texts: one "cat" is left in slide 1 and one in slide 3.
        EXPECT_EQ(row_keys(), (std::vector<RowKey> { { "cat", "orig", 1 }, { "cat", "orig", 3 } }));
        EXPECT_EQ(window->selected_row(), 0);
        EXPECT_EQ(window->rows()[0].occurrence.slide_text, "cat and bird") << "a snapshot of the new texts";
        EXPECT_GT(console->refresh_count(), refreshes) << "the console repainted";

        // This acts on the selected row 0 (slide 1) and replaces its remaining "cat"; slide 3 is
        // left alone.
        window->button("Replace in this slide")->click();
        EXPECT_EQ(controller->subtitle(0), "bird and bird");
        EXPECT_EQ(row_keys(), (std::vector<RowKey> { { "cat", "orig", 3 } }));
        EXPECT_TRUE(controller->can_undo());
    }

    TEST_F(SearchWindowTest, ReplaceAllResultsAndItsRefusals)
    {
        open({ "Marie", "marie et Marie", "Pierre" });
        // Index 2 is the "Pierre" slide.
        controller->toggle_pin(2);
        window->replace_field()->setText("Anna");
        const auto undo_before = controller->history().undo_count();
        // With only pin rows listed, Replace ALL changes nothing and adds no undo step.
        window->show_pins();
        EXPECT_EQ(window->preview_title(), "PIN Slide 3 (Original)");
        window->button("Replace ALL results")->click();
        EXPECT_EQ(controller->subtitle(2), "Pierre") << "pin rows are never replaced";
        EXPECT_EQ(controller->history().undo_count(), undo_before);

        // Case is off, so "marie" matches three times across slides 1 and 2.
        search("marie");
        // With Live Lock on, the refusal comes before any question is asked.
        controller->set_live_lock(true);
        window->button("Replace ALL results")->click();
        EXPECT_EQ(controller->subtitle(1), "marie et Marie") << "Live Lock refuses";
        EXPECT_EQ(window->notice(), "Live Lock is on: Replace ALL results was refused and nothing changed.");
        EXPECT_TRUE(dialogs->shown.empty()) << "no question for what Live Lock refuses";
        controller->set_live_lock(false);

        // yes_no queues the answer that the next question gets.
        dialogs->yes_no.push_back(false);
        window->button("Replace ALL results")->click();
        EXPECT_EQ(controller->subtitle(1), "marie et Marie") << "the operator said no";
        EXPECT_EQ(window->notice(), "Nothing was replaced.");

        dialogs->yes_no.push_back(true);
        window->button("Replace ALL results")->click();
        // Only two questions were asked, the refused one and this one; Live Lock asked none.
        ASSERT_EQ(dialogs->shown.size(), 2U);
        EXPECT_EQ(dialogs->shown[1].title, "Replace all results");
        // 3 occurrences in 2 slides: one in slide 1 and two in slide 2.
        EXPECT_EQ(dialogs->shown[1].text,
            "Replace 3 occurrences in 2 slides with \"Anna\"?\n\nOne Undo (Ctrl+Z) restores them all.");
        EXPECT_EQ(controller->subtitle(0), "Anna");
        EXPECT_EQ(controller->subtitle(1), "Anna et Anna");
        // The list is searched again after replacing and is now empty.
        EXPECT_EQ(window->preview_title(), "Results: 0 occurrence(s)");
        EXPECT_EQ(window->notice(), "Replaced 3 occurrences in 2 slides; one Undo (Ctrl+Z) restores them all.");
        EXPECT_EQ(controller->history().undo_count(), undo_before + 1) << "one undo step for the whole replace";
        // One undo restores both slides at once.
        controller->undo();
        EXPECT_EQ(controller->subtitle(0), "Marie");
        EXPECT_EQ(controller->subtitle(1), "marie et Marie");
    }

    // Slides added or deleted elsewhere after a search: an edit at a result's old place changes nothing there,
    // searches again and says so; done again on the fresh result it lands where the text is.
    TEST_F(SearchWindowTest, EditsAtAStalePlaceSearchAgainAndSaySo)
    {
        open({ "Intro", "The cat sleeps", "Outro" });
        search("cat");
        ASSERT_EQ(row_keys(), (std::vector<RowKey> { { "cat", "orig", 2 } }));
        // Deleting slide 0 moves "The cat sleeps" to index 0 and puts "Outro" at index 1, where
        // the result still points.
        controller->goto_index(0);
        controller->delete_current_slide();
        ASSERT_EQ(controller->subtitle(1), "Outro");

        window->replace_field()->setText("dog");
        window->button("Replace this occurrence")->click();
        EXPECT_EQ(controller->subtitle(0), "The cat sleeps");
        EXPECT_EQ(controller->subtitle(1), "Outro") << "the old index now names another slide, left alone";
        EXPECT_EQ(row_keys(), (std::vector<RowKey> { { "cat", "orig", 1 } })) << "searched again";
        EXPECT_NE(window->notice().indexOf("The show changed since this search (slide 2"), -1)
            << window->notice().toStdString();

        // The fresh result points at index 0, so this replace lands and clears the notice.
        window->button("Replace this occurrence")->click();
        EXPECT_EQ(controller->subtitle(0), "The dog sleeps");
        EXPECT_TRUE(window->notice().isEmpty());

        // "Apply edited slide" with an index past the end of the show after a deletion.
        search("Outro");
        ASSERT_EQ(row_keys(), (std::vector<RowKey> { { "Outro", "orig", 2 } }));
        // Deleting index 0 leaves "Outro" at index 0 while the result still points at index 1,
        // past the one-slide end.
        controller->goto_index(0);
        controller->delete_current_slide();
        // setChecked turns edit mode on just as clicking does.
        window->option("Edit mode")->setChecked(true);
        window->preview()->setPlainText("Replaced by the edit");
        window->button("Apply edited slide")->click();
        EXPECT_EQ(controller->slide_count(), 1U);
        EXPECT_EQ(controller->subtitle(0), "Outro") << "never bounded onto the last slide";
        EXPECT_NE(window->notice().indexOf("nothing changed"), -1);
    }

    TEST_F(SearchWindowTest, PinsFollowTheScopeAndApplyEditedSlideStoresTheText)
    {
        open({ "One", "Two", "Three" });
        controller->show().set_translation(1, TranslationSlot::primary, "Deux");
        // Pins are toggled in reverse order, yet the rows come in slide order.
        controller->toggle_pin(1);
        controller->toggle_pin(0);
        window->show_pins();
        // In Both scope each pinned slide gives an original row and a translation row, even slide
        // 1, which has no translation.
        EXPECT_EQ(row_keys(),
            (std::vector<RowKey> {
                { "PIN", "orig", 1 }, { "PIN", "tr", 1 }, { "PIN", "orig", 2 }, { "PIN", "tr", 2 } }));
        EXPECT_EQ(window->preview_title(), "PIN Slide 1 (Original)");
        // Pin rows have no match, so nothing is highlighted.
        EXPECT_TRUE(window->preview()->extraSelections().isEmpty());
        window->scope_choice("Translation")->click();
        window->show_pins();
        EXPECT_EQ(row_keys(), (std::vector<RowKey> { { "PIN", "tr", 1 }, { "PIN", "tr", 2 } }));
        EXPECT_EQ(window->preview_title(), "PIN Slide 1 (Translation)");

        // Under Translation scope, row 1 is slide 2's translation.
        window->select_row(1);
        EXPECT_EQ(window->preview()->toPlainText(), "Deux");
        window->option("Edit mode")->click();
        // With Clean spaces on, the doubled space collapses and the space before the comma moves
        // after it.
        window->preview()->setPlainText("Deux  mots ,ici");
        window->button("Apply edited slide")->click();
        EXPECT_EQ(controller->get_translation(1), "Deux mots, ici") << "clean spaces on";
        // The translation is marked "edited", and the original text stays as it was.
        EXPECT_EQ(controller->get_translation_status(1), "edited");
        EXPECT_EQ(controller->subtitle(1), "Two");
    }

    TEST_F(SearchWindowTest, ApplyingAnEditedOriginalEmptiesItsTranslations)
    {
        open({ "Bonjour Marie" });
        controller->show().set_translation(0, TranslationSlot::primary, "Hello Marie");
        controller->show().set_translation(0, TranslationSlot::secondary, "Hallo Marie");
        search("Marie");
        window->option("Edit mode")->click();
        window->preview()->setPlainText("Bonsoir Marie");
        window->preview()->setFocus();
        // An edited original empties both translation slots, primary and secondary.
        QTest::keyClick(window->preview(), Qt::Key_Return);
        EXPECT_EQ(controller->subtitle(0), "Bonsoir Marie") << "Return applies while editing";
        EXPECT_EQ(controller->get_translation(0), "");
        EXPECT_EQ(controller->get_secondary_translation(0), "");
        EXPECT_EQ(window->rows().size(), 1u) << "searched again";
    }

    TEST_F(SearchWindowTest, KeysOfThePreviewAndTheWindow)
    {
        open({ "alpha", "alpha beta", "beta alpha" });
        // The window must be the active one for the key clicks below to reach it.
        window->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        search("alpha");
        ASSERT_EQ(window->rows().size(), 3u);

        // Row 2 is the last of three rows, so the next F3 wraps to row 0.
        window->select_row(2);
        QTest::keyClick(window->find_field(), Qt::Key_F3);
        EXPECT_EQ(window->selected_row(), 0) << "F3 wraps from the last row to the first";
        QTest::keyClick(window->find_field(), Qt::Key_F3);
        EXPECT_EQ(window->selected_row(), 1);

        // Return in the read-only preview runs the search; Ctrl+Return applies the preview's text in either mode.
        controller->show().set_text(0, "alpha alpha");
        QTest::keyClick(window->preview(), Qt::Key_Return);
        EXPECT_EQ(window->rows().size(), 4u);
        EXPECT_EQ(controller->subtitle(0), "alpha alpha") << "nothing stored";
        // Rows are slide 1, slide 1, slide 2, slide 3, so row 3 is slide 3 (index 2).
        window->select_row(3);
        window->preview()->setPlainText("beta alpha gamma");
        QTest::keyClick(window->preview(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(controller->subtitle(2), "beta alpha gamma");
        EXPECT_TRUE(controller->can_undo()) << "stored through the controller";

        // "beta" is in slides 2 and 3, so there are 2 rows.
        window->find_field()->setText("beta");
        QTest::keyClick(window->find_field(), Qt::Key_Return);
        EXPECT_EQ(window->rows().size(), 2u) << "Return in Find searches";

        window->button("Clear")->click();
        EXPECT_TRUE(window->rows().empty());
        EXPECT_EQ(window->preview_title(), "No selection");
        EXPECT_TRUE(window->preview()->toPlainText().isEmpty());

        // Escape hides the window at once; wait_for covers the console's pointer being cleared
        // later.
        QTest::keyClick(window->find_field(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(wait_for([&] { return console->search_window() == nullptr; })) << "closed and gone";
    }

    TEST_F(SearchWindowTest, GoToSlideWorksUnderLiveLockAndRepaintsTheConsole)
    {
        open({ "One", "Two", "Three target" });
        // Live Lock is on, as during a show.
        controller->set_live_lock(true);
        search("target");
        QApplication::processEvents();
        const QRect cell_rect = window->result_list()->visualRect(window->result_list()->model()->index(0, 0));
        ASSERT_TRUE(cell_rect.isValid());
        QWidget* viewport = window->result_list()->viewport();
        // A click, then a double-click and a release at the cell's center, as a user would do.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cell_rect.center());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell_rect.center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell_rect.center());
        EXPECT_EQ(controller->current_index(), 0u) << "during a show a double-click only selects the result";
        // The button's action works under Live Lock and moves the console to slide 3.
        window->go_to_selected(); // the "Go to slide" button
        EXPECT_EQ(controller->current_index(), 2u);
        EXPECT_EQ(console->header().slide_title_label()->text(), "Slide 3 / 3");
    }

    TEST_F(SearchWindowTest, FiveThousandRowsListWithoutStallingTheConsole)
    {
        std::vector<std::string> slides;
        // Each slide has "replica" once, so there are 5000 rows, one per slide.
        for (int i = 0; i < 5000; ++i)
            slides.push_back("Line " + std::to_string(i) + " with the word replica in it");
        open(slides);
        search("replica");
        ASSERT_EQ(window->rows().size(), 5000u);
        EXPECT_EQ(window->selected_row(), 0);
        EXPECT_EQ(window->preview_title(), "Slide 1 (Original) - word: replica") << "the first result is shown";
        // The last row shows slide 5000.
        EXPECT_EQ(cell(4999, 2), "5000");

        // The list itself, without the pattern matching: every slide pinned, listed by "Show pins".
        for (long long i = 0; i < 5000; ++i)
            controller->toggle_pin(i);
        // Original scope gives each pin one row instead of two, so there are 5000 rows.
        window->scope_choice("Original")->click();
        QApplication::processEvents();
        // The best of three runs: what the window costs, not what other programs on the machine take meanwhile.
        qint64 elapsed = std::numeric_limits<qint64>::max();
        // Only the fastest of the three runs is kept.
        for (int run = 0; run < 3; ++run) {
            // Clearing first makes each run rebuild the whole list.
            window->clear_results();
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            window->show_pins();
            // Processing events inside the timed span also counts the work the view does later.
            QApplication::processEvents();
            elapsed = std::min(elapsed, timer.elapsed());
        }
        EXPECT_EQ(window->rows().size(), 5000u);
        EXPECT_EQ(window->preview_title(), "PIN Slide 1 (Original)");
        EXPECT_LT(elapsed, 100) << "listing 5,000 rows must not stall the console thread";
    }

} // namespace
} // namespace vormelle::testing
