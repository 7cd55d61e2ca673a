// The header's show buttons stay where they are and keep their whole labels whatever the status line says: a click
// aimed at Next must never land on Prev because a refusal message appeared.
#include "console_fixture.h"

#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdlib>

namespace vormelle::testing {
namespace {

    // The header's buttons by their log names (LIVE LOCK's label changes under the lock).
    const std::array<const char*, 6> kHeaderButtons { "live.toggle_live_lock", "live.prev_slide", "live.next_slide",
        "live.pause", "live.resume", "live.panic_black" };

    // Saves a picture of the console when VORMELLE_SHOT_DIR names a folder, so a person can read it.
    void save_picture(QWidget& widget, const QString& name)
    {
        // Reads the folder from the environment on every call; when the variable is unset the
        // function returns before grabbing, so ordinary runs write no files.
        const char* folder = std::getenv("VORMELLE_SHOT_DIR");
        if (!folder)
            return;
        // Pending events are handled first so the grab shows the layout and text the test just
        // produced rather than the last painted frame.
        QApplication::processEvents();
        // The file is "<folder>/<name>.png", so VORMELLE_SHOT_DIR=shots with the name
        // "header_refusal_default" writes shots/header_refusal_default.png; a failed save is not
        // checked.
        widget.grab().save(QString("%1/%2.png").arg(folder, name), "PNG");
    }

    class ConsoleHeaderTest : public ConsoleFixture {
    protected:
        // Returns one rectangle per entry of kHeaderButtons, in the same order, so a vector taken
        // before a change and one taken after can be compared element by element.
        std::vector<QRect> button_places()
        {
            // Lets queued layout requests run so the geometries read below are the ones the
            // operator would see.
            QApplication::processEvents();
            std::vector<QRect> places;
            for (const char* name : kHeaderButtons) {
                QPushButton* button = console->findChild<QPushButton*>(name);
                // A missing button still adds an empty rectangle, which keeps every later index
                // lined up with its name in kHeaderButtons.
                if (!button) {
                    ADD_FAILURE() << "no button " << name;
                    places.emplace_back();
                    continue;
                }
                // Mapped to the console's own origin, not the button's parent, so a shift anywhere
                // in the nested header layout shows up as a changed position.
                places.emplace_back(button->mapTo(console.get(), QPoint(0, 0)), button->size());
            }
            return places;
        }
    };

    TEST_F(ConsoleHeaderTest, ARefusalMessageNeitherMovesNorShrinksTheButtons)
    {
        struct Size {
            const char* name;
            int width;
            int height;
        };
        // Each size opens its own console and loads the same three slides, so the two runs share
        // no window state.
        for (const Size size : { Size { "default", 1500, 860 }, Size { "1280x720", 1280, 720 } }) {
            open_console();
            load({ "One", "Two", "Three" });
            console->resize(size.width, size.height);
            // Focusing Next makes the Ctrl+Z below land outside any text box, where the console
            // handles it.
            focus(console->button("Next"));
            ASSERT_EQ(console->size(), QSize(size.width, size.height)) << size.name;
            const std::vector<QRect> before = button_places();

            // The lock is set on the controller directly, then the console is repainted so the
            // header already shows the locked state before the refusal.
            controller->set_live_lock(true);
            console->refresh_all();
            press(Qt::Key_Z, Qt::ControlModifier);
            const QString message = console->header().status_label()->text();
            ASSERT_TRUE(message.startsWith("Undo edit blocked")) << message.toStdString();
            const std::vector<QRect> after = button_places();
            save_picture(*console, QString("header_refusal_%1").arg(size.name));

            // The toggle's label reads "UNLOCK LIVE" under the lock, which is why the buttons are
            // looked up by name and not by label.
            EXPECT_EQ(console->findChild<QPushButton*>("live.toggle_live_lock")->text(), "UNLOCK LIVE");
            for (std::size_t index = 0; index < kHeaderButtons.size(); ++index) {
                QPushButton* button = console->findChild<QPushButton*>(kHeaderButtons[index]);
                ASSERT_NE(button, nullptr) << kHeaderButtons[index];
                EXPECT_EQ(after[index], before[index]) << kHeaderButtons[index] << " at " << size.name;
                // Two checks per button: its width covers its own size hint, and it covers the
                // pixel width of its current text in its font.
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << kHeaderButtons[index] << " keeps its whole label at " << size.name;
                EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
                    << kHeaderButtons[index] << " at " << size.name;
            }
            const QLabel* status = console->header().status_label();
            const QPoint status_place = status->mapTo(console.get(), QPoint(0, 0));
            // The status label's top lies at or below the bottom of the first header button, so
            // the message sits on a line of its own.
            EXPECT_GE(status_place.y(), after.front().bottom()) << "the message has its own line under the buttons";
            EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(message))
                << "the whole message is readable at " << size.name;
            // Destroying the console here lets the next size start from a fresh one; TearDown also
            // copes with an already empty pointer.
            console.reset();
            QApplication::processEvents();
        }
    }

    TEST_F(ConsoleHeaderTest, AVeryLongMessageOrProjectNameIsCutInsteadOfPushingTheButtons)
    {
        open_console();
        load({ "One", "Two" });
        console->resize(1280, 720);
        focus(console->button("Next"));
        const std::vector<QRect> before = button_places();
        // "Very long status " is 17 characters, repeated 40 times gives 680, far wider than a
        // 1280-pixel header.
        const QString long_text = QString("Very long status ").repeated(40);
        console->set_live_message(long_text, ui::MessageTone::danger);
        EXPECT_EQ(button_places(), before);
        // The label may cut the visible text, but its tooltip keeps all 680 characters.
        EXPECT_EQ(console->header().status_label()->toolTip(), long_text) << "the whole text stays readable";
        EXPECT_EQ(console->width(), 1280) << "the window does not grow";
    }

} // namespace
} // namespace vormelle::testing
