// Under Live Lock a refused action says so in the console's status line, and the refused quick buttons are greyed.
#include "console_fixture.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace vormelle::testing {
namespace {

    class ConsoleRefusalTest : public ConsoleFixture { };

    TEST_F(ConsoleRefusalTest, ARefusedActionShowsItsBlockedTextUntilTheShowChanges)
    {
        struct Case {
            const char* action_name;
            std::function<void()> act;
        };
        // Each case is one action that Live Lock refuses: a global font change and the Ctrl+Z and
        // Ctrl+Y shortcuts.
        const std::vector<Case> cases {
            { "Change global font size", [this] { console->adjust_font(2); } },
            { "Undo edit", [this] { press(Qt::Key_Z, Qt::ControlModifier); } },
            { "Redo edit", [this] { press(Qt::Key_Y, Qt::ControlModifier); } },
        };
        open_console();
        for (const auto& c : cases) {
            load({ "One", "Two", "Three" });
            focus(console->button("Next"));
            controller->set_live_lock(true);
            console->refresh_all();
            // The status must not already mention "blocked", so the check after the action proves
            // that the action caused it.
            ASSERT_EQ(console->header().status_label()->text().toStdString().find("blocked"), std::string::npos);
            c.act();
            const std::string shown = console->header().status_label()->text().toStdString();
            EXPECT_EQ(shown, controller->last_refusal().text) << c.action_name;
            // rfind with position 0 is a prefix test: the refusal text must start with the
            // action's name followed by the Live Lock reason.
            EXPECT_EQ(shown.rfind(std::string(c.action_name) + " blocked: Live Lock is active", 0), 0u) << shown;
            EXPECT_EQ(console->status_tone(), ui::MessageTone::danger) << c.action_name;
            // A tick that repaints for another reason keeps it; a real change of the show replaces it.
            console->tick();
            console->refresh_all();
            EXPECT_EQ(console->header().status_label()->text().toStdString(), shown) << c.action_name;
            // Moving to the next slide changes the show, which clears the refusal text from the
            // status line.
            console->next_slide();
            EXPECT_EQ(console->header().status_label()->text().toStdString().find("blocked"), std::string::npos)
                << c.action_name;
        }
    }

    TEST_F(ConsoleRefusalTest, TheQuickSizeButtonsAreGreyedUnderLiveLock)
    {
        open_console();
        load({ "One", "Two" });
        // Locking and then unlocking checks that the four buttons are greyed under the lock and
        // enabled again after it.
        for (const bool locked : { true, false }) {
            controller->set_live_lock(locked);
            console->refresh_all();
            for (const char* text : { "A-", "A+", "Slide -", "Slide +" })
                EXPECT_EQ(console->button(text)->isEnabled(), !locked) << text;
        }
    }

} // namespace
} // namespace vormelle::testing
