/*
 * Drives the console's keyboard handling as the operator would, through the fixture's focus() and
 * press(), which send each key to the focused widget. Show keys (arrows, Page keys, Space, B, P,
 * R, Delete) act on the show only while the focus is outside the three text boxes; inside a box
 * they are typed as ordinary text. Escape first leaves a box, then sends the current slide.
 * Ctrl+Enter commits the boxes as one undo step, while Ctrl+Z, Ctrl+Y and Ctrl+S act on the
 * controller even while typing. Delete asks before removing a slide and is refused under Live
 * Lock.
 */
#include "console_fixture.h"
#include "show/show_output.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace vormelle::testing {
namespace {

    // Tests start on index 2 of these five slides, so both forward and back steps have room.
    const std::vector<std::string> kFiveSlideShow { "One", "Two", "Three", "Four", "Five" };

    struct LiveKeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A forward key moves the index from 2 to 3 and a back key from 2 to 1; B and P leave it
        // at 2.
        std::size_t index_after; // from slide 3 (index 2)
        OutputState output_after;
    };

    const LiveKeyCase kLiveKeys[] = {
        { Qt::Key_Right, Qt::NoModifier, 3, OutputState::normal },
        { Qt::Key_Down, Qt::NoModifier, 3, OutputState::normal },
        { Qt::Key_PageDown, Qt::NoModifier, 3, OutputState::normal },
        { Qt::Key_Space, Qt::NoModifier, 3, OutputState::normal },
        { Qt::Key_Left, Qt::NoModifier, 1, OutputState::normal },
        { Qt::Key_Up, Qt::NoModifier, 1, OutputState::normal },
        { Qt::Key_PageUp, Qt::NoModifier, 1, OutputState::normal },
        { Qt::Key_B, Qt::NoModifier, 2, OutputState::panic_black },
        { Qt::Key_B, Qt::ShiftModifier, 2, OutputState::panic_black },
        { Qt::Key_P, Qt::NoModifier, 2, OutputState::paused },
        { Qt::Key_P, Qt::ShiftModifier, 2, OutputState::paused },
    };

    class ConsoleKeysTest : public ConsoleFixture { };

    // Counts the key presses that reach the widget it watches.
    class KeyCounter : public QObject {
    public:
        int presses = 0;

    protected:
        // Returning false lets every event go on to the watched widget, so counting never changes
        // what it receives.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++presses;
            return false;
        }
    };

    TEST_F(ConsoleKeysTest, LiveKeysDriveTheShowOutsideTypingWidgets)
    {
        open_console();
        for (const auto& c : kLiveKeys) {
            // Reloading before each case starts every key from index 2 with empty history, and
            // resume_output clears a black or pause left by the previous B or P case.
            load(kFiveSlideShow, 2);
            controller->resume_output();
            focus(console->button("Next"));
            press(c.key, c.modifiers);
            EXPECT_EQ(controller->current_index(), c.index_after) << QTest::toString(c.key);
            EXPECT_EQ(controller->output_state(), c.output_after) << QTest::toString(c.key);
            // A push button does not count as typing focus, which is what lets the show keys act.
            EXPECT_FALSE(console->typing_focus());
        }
        // Focus is still on Next from the last case, so R is handled as a show key.
        controller->pause_output();
        press(Qt::Key_R);
        EXPECT_EQ(controller->output_state(), OutputState::normal) << "r resumes";
    }

    TEST_F(ConsoleKeysTest, LiveKeysAreOrdinaryKeysInsideTextBoxes)
    {
        open_console();
        for (QPlainTextEdit* box : { console->source_box(), console->translation_box(), console->secondary_box() }) {
            load(kFiveSlideShow, 2);
            focus(box);
            EXPECT_TRUE(console->typing_focus());
            // The cursor goes to the end so the letters pressed below are inserted one after
            // another; B, P and R arrive in that order, so "bpr" appears in the box.
            box->moveCursor(QTextCursor::End);
            for (const Qt::Key key : { Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Left, Qt::Key_Up, Qt::Key_B,
                     Qt::Key_P, Qt::Key_R, Qt::Key_Delete })
                press(key);
            // Index, output state and slide count all match the freshly loaded show: none of the
            // keys reached the show.
            EXPECT_EQ(controller->current_index(), 2u);
            EXPECT_EQ(controller->output_state(), OutputState::normal);
            EXPECT_EQ(controller->slide_count(), kFiveSlideShow.size());
            EXPECT_TRUE(box->toPlainText().contains("bpr")) << box->toPlainText().toStdString();
            // Delete inside a box only deletes text, so no slide deletion question was raised.
            EXPECT_TRUE(dialogs->shown.empty()) << "Delete asked nothing";
        }
    }

    // Which slide each send projected, in order.
    class RecordingOutput final : public ShowOutput {
    public:
        // Records the current index at each send, in order, so a test can see both how many sends
        // happened and which slide each one carried.
        void send_current(ShowController& controller) override { sent.push_back(controller.current_index()); }
        std::vector<std::size_t> sent;
    };

    TEST_F(ConsoleKeysTest, EscapeLeavesATextBoxThenTheShowKeysActAgain)
    {
        open_console();
        for (QPlainTextEdit* box : { console->source_box(), console->translation_box(), console->secondary_box() }) {
            load(kFiveSlideShow, 2);
            auto output = std::make_shared<RecordingOutput>();
            // Setting the output after load means only the sends caused by the keys below are
            // recorded.
            controller->set_output(output);
            focus(box);
            box->moveCursor(QTextCursor::End);
            // Typing X before Escape gives the box uncommitted text that the first Escape must
            // keep.
            press(Qt::Key_X);
            const QString typed = box->toPlainText();
            press(Qt::Key_Escape);
            EXPECT_FALSE(console->typing_focus()) << "Escape left the box";
            EXPECT_EQ(box->toPlainText(), typed) << "the box keeps what was typed";
            EXPECT_TRUE(output->sent.empty()) << "the first Escape sends nothing";
            press(Qt::Key_Escape);
            // With the focus outside the boxes, the second Escape sends the current slide, which
            // is still index 2.
            EXPECT_EQ(output->sent, (std::vector<std::size_t> { 2 })) << "the second sends the current slide";
            // Right now steps the show from 2 to 3, proving the box no longer holds the keys.
            press(Qt::Key_Right);
            EXPECT_EQ(controller->current_index(), 3u) << "the arrows step the show again";
        }
    }

    TEST_F(ConsoleKeysTest, BackspaceDeletesTextOnlyInsideTypingWidgets)
    {
        open_console();
        load(kFiveSlideShow, 2);
        focus(console->source_box());
        console->source_box()->moveCursor(QTextCursor::End);
        press(Qt::Key_Backspace);
        // Inside the source box Backspace removes the last letter of "Three".
        EXPECT_EQ(console->source_box()->toPlainText(), "Thre");

        // Outside a text box the key stops before the focused widget: the button never sees it, while a key the
        // console does not use reaches it.
        QPushButton* next = console->button("Next");
        // The counter is installed after focusing, so only the presses below are counted.
        focus(next);
        KeyCounter counter;
        next->installEventFilter(&counter);
        press(Qt::Key_Backspace);
        // Backspace is used by the console and stops before the button (0 presses), while A is not
        // used by the console and reaches it (1 press); neither changes the slide.
        EXPECT_EQ(counter.presses, 0);
        press(Qt::Key_A);
        EXPECT_EQ(counter.presses, 1);
        EXPECT_EQ(controller->current_index(), 2u);
    }

    TEST_F(ConsoleKeysTest, CtrlEnterCommitsOnceAndInsertsNoNewline)
    {
        open_console();
        for (QPlainTextEdit* box : { console->source_box(), console->translation_box() }) {
            // Each box starts from slide index 1, with history cleared by load, so the undo count
            // after one commit is exactly 1.
            load(kFiveSlideShow, 1);
            focus(box);
            box->setPlainText("Changed text");
            box->moveCursor(QTextCursor::End);
            press(Qt::Key_Return, Qt::ControlModifier);
            EXPECT_FALSE(box->toPlainText().contains('\n'));
            EXPECT_EQ(box->toPlainText(), "Changed text");
            EXPECT_EQ(controller->history().undo_count(), 1u) << "one commit, one undo step";
        }
        // After the loop the last box handled was the translation box, so slide 1's translation
        // holds its committed text.
        EXPECT_EQ(controller->get_translation(1), "Changed text");

        // From the keypad, and from a button: the same single commit of the three boxes.
        load(kFiveSlideShow, 0);
        // The text is set while the box is unfocused; the commit below is made with the focus on
        // Next using the keypad Enter.
        console->source_box()->setPlainText("Keypad");
        focus(console->button("Next"));
        press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        // The source box's text becomes slide 0's subtitle, and load's cleared history again
        // leaves one undo step.
        EXPECT_EQ(controller->subtitle(0), "Keypad");
        EXPECT_EQ(controller->history().undo_count(), 1u);
    }

    TEST_F(ConsoleKeysTest, UndoAndSaveWorkWhileTyping)
    {
        open_console();
        load(kFiveSlideShow, 0);
        focus(console->source_box());
        console->source_box()->setPlainText("Edited");
        press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(controller->subtitle(0), "Edited");
        // Ctrl+Z restores "One" in the controller and the box is repainted with it, instead of the
        // box undoing its own edit.
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(controller->subtitle(0), "One") << "the controller's undo, not the box's";
        EXPECT_EQ(console->source_box()->toPlainText(), "One");
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(controller->subtitle(0), "Edited");

        const auto path = app_dir.root() / "show.sproj";
        // The queued path answers the file dialog the save raises; without it the scripted dialogs
        // would fail the test.
        dialogs->files.push_back(path);
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(std::filesystem::exists(path));
        // Writing the file also clears the controller's unsaved flag.
        EXPECT_FALSE(controller->is_unsaved());
    }

    TEST_F(ConsoleKeysTest, UnderLiveLockNavigationWorksAndDeleteIsRefused)
    {
        open_console();
        load(kFiveSlideShow, 0);
        controller->set_live_lock(true);
        console->refresh_all();
        focus(console->button("Next"));
        // Under the lock navigation still works: Down moves from 0 to 1.
        press(Qt::Key_Down);
        EXPECT_EQ(controller->current_index(), 1u);
        // Delete is refused before any question, so the count stays 5 and nothing is shown; B
        // still blacks the output.
        press(Qt::Key_Delete);
        EXPECT_EQ(controller->slide_count(), kFiveSlideShow.size());
        EXPECT_TRUE(dialogs->shown.empty()) << "refused before the confirmation";
        press(Qt::Key_B);
        EXPECT_EQ(controller->output_state(), OutputState::panic_black);
    }

    TEST_F(ConsoleKeysTest, DeleteAsksFirst)
    {
        open_console();
        load(kFiveSlideShow, 0);
        focus(console->button("Next"));
        // Answers are used in order: the first Delete is declined, leaving 5 slides, the second is
        // accepted, leaving 4.
        dialogs->yes_no = { false, true };
        press(Qt::Key_Delete);
        EXPECT_EQ(controller->slide_count(), 5u);
        press(Qt::Key_Delete);
        EXPECT_EQ(controller->slide_count(), 4u);
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Delete slide", "Delete slide" }));
        EXPECT_EQ(dialogs->shown[0].text, "Delete the current slide?");
    }

} // namespace
} // namespace vormelle::testing
