/*
 * Tests the projection startup dialog, which is built from a display list, a default index and a
 * rescan function that may be empty. Helpers find the dialog's radio buttons, labels and push
 * buttons by their text, so each test drives the dialog the way the operator does. The tests cover
 * the display labels, clamping the default, rescans that keep, clamp or lose the selection, and
 * the one-display choice between full screen, a movable window and no window. They also check the
 * result that selection() or show_startup_dialog returns after the dialog is started or cancelled.
 */
#include "ui/startup_dialog.h"

#include "qt_application.h"
#include "support/log_capture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace vormelle::ui {
namespace {

    // Fields read as x, y, width, height, as the label "1280x1024 @ -1280,0" shows; kLeft lies
    // left of the primary display and kRight starts at its right edge, 1920.
    const MonitorInfo kLeft { -1280, 0, 1280, 1024 };
    const MonitorInfo kPrimary { 0, 0, 1920, 1080 };
    const MonitorInfo kRight { 1920, 0, 1920, 1080 };

    class StartupDialogTest : public ::testing::Test {
    protected:
        // Each test builds widgets, so the shared Qt application is set up first.
        void SetUp() override { testing::qt_application(); }

        // The displays' buttons, not the single display's window choice.
        static QList<QRadioButton*> display_buttons(const StartupDialog& dialog)
        {
            QList<QRadioButton*> buttons;
            for (auto* button : dialog.findChildren<QRadioButton*>())
                if (button->parentWidget()->objectName() != "window_choice")
                    buttons << button;
            return buttons;
        }
        static QStringList radio_labels(const StartupDialog& dialog)
        {
            QStringList labels;
            for (const auto* button : display_buttons(dialog))
                labels << button->text();
            return labels;
        }
        static bool shows_text(const StartupDialog& dialog, const QString& text)
        {
            for (const auto* label : dialog.findChildren<QLabel*>())
                if (label->text() == text)
                    return true;
            return false;
        }
        // Gives null when no push button has exactly this text; the first test relies on this to
        // show there is no Rescan button without a rescan function.
        static QPushButton* button(const StartupDialog& dialog, const QString& text)
        {
            for (auto* candidate : dialog.findChildren<QPushButton*>())
                if (candidate->text() == text)
                    return candidate;
            return nullptr;
        }
    };

    TEST_F(StartupDialogTest, ListsDisplaysWithTheirPositions)
    {
        StartupDialog dialog({ kLeft, kPrimary }, 0, {});
        EXPECT_EQ(dialog.windowTitle(), "Vormelle - projection setup");
        EXPECT_EQ(radio_labels(dialog), (QStringList { "0 - 1280x1024 @ -1280,0", "1 - 1920x1080 @ 0,0" }));
        EXPECT_TRUE(shows_text(dialog, "2 display(s) detected"));
        // An empty rescan function means the dialog shows no Rescan button.
        EXPECT_EQ(button(dialog, "Rescan displays"), nullptr) << "no rescan function, no rescan button";
    }

    TEST_F(StartupDialogTest, TheFallbackDisplayIsOneEntry)
    {
        StartupDialog dialog({ FallbackMonitor }, 0, {});
        EXPECT_EQ(radio_labels(dialog), (QStringList { "0 - 1280x720 @ 0,0" }));
        EXPECT_TRUE(shows_text(dialog, "1 display(s) detected"));
    }

    TEST_F(StartupDialogTest, PreselectsTheClampedDefault)
    {
        // Default 3 with two displays is clamped to 1, the last index.
        StartupDialog dialog({ kPrimary, kRight }, 3, {});
        EXPECT_EQ(dialog.selected_index(), 1);
        EXPECT_TRUE(display_buttons(dialog).at(1)->isChecked());
    }

    TEST_F(StartupDialogTest, RescanKeepsAValidSelectionAndClampsAnInvalidOne)
    {
        // Each rescan takes the next list: the first keeps three displays, so index 2 stays; the
        // second has two, so 2 is clamped to 1.
        std::vector<std::vector<MonitorInfo>> scans { { kLeft, kPrimary, kRight }, { kPrimary, kRight } };
        StartupDialog dialog({ kLeft, kPrimary, kRight }, 0, [&] {
            auto next = scans.front();
            scans.erase(scans.begin());
            return next;
        });
        display_buttons(dialog).at(2)->click();
        ASSERT_EQ(dialog.selected_index(), 2);
        button(dialog, "Rescan displays")->click();
        EXPECT_EQ(dialog.selected_index(), 2);
        button(dialog, "Rescan displays")->click();
        EXPECT_EQ(dialog.selected_index(), 1);
        EXPECT_TRUE(shows_text(dialog, "2 display(s) detected"));
        button(dialog, "Start projection")->click();
        ASSERT_TRUE(dialog.selection().has_value());
        EXPECT_EQ(dialog.selection()->screen_index, 1);
    }

    TEST_F(StartupDialogTest, AFailedRescanFallsBackToIndexZero)
    {
        vormelle::testing::LogCapture log;
        StartupDialog dialog({ kPrimary, kRight }, 1,
            []() -> std::vector<MonitorInfo> { throw std::runtime_error("display server gone"); });
        button(dialog, "Rescan displays")->click();
        EXPECT_TRUE(shows_text(dialog, "No display detected. Fallback display will be used."));
        EXPECT_TRUE(shows_text(dialog, "0 display detected"));
        EXPECT_TRUE(log.contains("Could not rescan displays from startup dialog"));
        button(dialog, "Start projection")->click();
        ASSERT_TRUE(dialog.selection().has_value());
        EXPECT_EQ(dialog.selection()->screen_index, 0);
    }

    TEST_F(StartupDialogTest, CancelAndWindowCloseGiveNoSelection)
    {
        // Cancel and closing the window both leave selection() empty.
        StartupDialog cancelled({ kPrimary }, 0, {});
        button(cancelled, "Cancel")->click();
        EXPECT_FALSE(cancelled.selection().has_value());

        StartupDialog closed({ kPrimary }, 0, {});
        closed.show();
        closed.close();
        EXPECT_FALSE(closed.selection().has_value());
    }

    TEST_F(StartupDialogTest, OneDisplayOffersAMovableWindowOrNoneAndSeveralDoNot)
    {
        struct Case {
            const char* name;
            std::vector<MonitorInfo> displays;
            const char* clicked; // the choice's radio button, or null to leave the default
            ProjectionWindow expected;
        };
        const Case cases[] {
            { "one display, left as it is", { kPrimary }, nullptr, ProjectionWindow::full_screen },
            { "one display, movable window", { kPrimary }, "In a &window I can move (to prepare on one screen)",
                ProjectionWindow::windowed },
            { "one display, no window", { kPrimary }, "&No projection window (prepare the show only)",
                ProjectionWindow::none },
            { "fallback display, no window", { FallbackMonitor }, "&No projection window (prepare the show only)",
                ProjectionWindow::none },
            { "two displays", { kPrimary, kRight }, nullptr, ProjectionWindow::full_screen },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            StartupDialog dialog(test.displays, 0, {});
            // The window choice is offered only with exactly one display, the fallback display
            // included.
            const bool offered = test.displays.size() == 1;
            EXPECT_EQ(dialog.offers_window_choice(), offered);
            bool question_shown = false;
            for (const auto* label : dialog.findChildren<QLabel*>())
                if (label->text() == "Only one display: how should the projection be shown?")
                    question_shown = label->isVisibleTo(&dialog);
            EXPECT_EQ(question_shown, offered);
            if (test.clicked) {
                QRadioButton* choice = nullptr;
                for (auto* candidate : dialog.findChildren<QRadioButton*>())
                    if (candidate->text() == test.clicked)
                        choice = candidate;
                ASSERT_NE(choice, nullptr);
                choice->click();
            }
            // Starting with no projection window changes the start button's text, so the test
            // picks the button by the expected choice.
            const char* start
                = test.expected == ProjectionWindow::none ? "Start without projection" : "Start projection";
            ASSERT_NE(button(dialog, start), nullptr) << "the start button says what it starts";
            button(dialog, start)->click();
            ASSERT_TRUE(dialog.selection().has_value());
            EXPECT_EQ(dialog.selection()->screen_index, 0);
            EXPECT_EQ(dialog.selection()->window, test.expected);
        }
    }

    TEST_F(StartupDialogTest, ARescanThatFindsASecondDisplayGoesBackToFullScreen)
    {
        std::vector<std::vector<MonitorInfo>> scans { { kPrimary, kRight }, { kPrimary } };
        StartupDialog dialog({ kPrimary }, 0, [&] {
            auto next = scans.front();
            scans.erase(scans.begin());
            return next;
        });
        // The windowed choice is made while only one display is known.
        dialog.choose_window(ProjectionWindow::windowed);
        ASSERT_EQ(dialog.window(), ProjectionWindow::windowed);
        button(dialog, "Rescan displays")->click();
        EXPECT_FALSE(dialog.offers_window_choice());
        // A second display removes the choice and goes back to full screen; when a later rescan
        // finds one display again, the earlier windowed choice comes back.
        EXPECT_EQ(dialog.window(), ProjectionWindow::full_screen) << "a projector came: the show runs full screen";
        button(dialog, "Rescan displays")->click();
        EXPECT_TRUE(dialog.offers_window_choice());
        dialog.select(0);
        button(dialog, "Start projection")->click();
        ASSERT_TRUE(dialog.selection().has_value());
        EXPECT_EQ(dialog.selection()->window, ProjectionWindow::windowed) << "the choice made before is kept";
    }

    TEST_F(StartupDialogTest, ShowStartupDialogReturnsTheOperatorsChoice)
    {
        // A zero-delay timer fires only once events are processed, which happens after
        // show_startup_dialog has put the dialog up; it then selects display 1 and starts, so the
        // call can return.
        QTimer::singleShot(0, [] {
            for (auto* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<StartupDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->select(1);
                    dialog->start_projection();
                }
        });
        const auto selection = show_startup_dialog({ kPrimary, kRight }, 0, {});
        ASSERT_TRUE(selection.has_value());
        EXPECT_EQ(selection->screen_index, 1);
    }

} // namespace
} // namespace vormelle::ui
