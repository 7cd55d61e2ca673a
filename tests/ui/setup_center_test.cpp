/*
 * Drives the Setup Center window from the operator console and checks what each page does when the
 * operator fills it in and presses Apply. Each test opens the console, often loads a few slides,
 * and opens a page by category id. It then types into fields or ticks boxes, found by object name,
 * and presses a named button. Afterwards it checks the controller's settings, the saved settings
 * file, the dialogs recorded in `dialogs->shown` and the values the form shows again. The fixture
 * helpers all act on the page of the currently open window, so `open_at` (or a console button that
 * opens the window) must come before `type`, `shown` or `click`.
 */
#include "console_fixture.h"
#include "support/log_capture.h"

#include "core/app/settings.h"
#include "core/app/version.h"
#include "core/setup_center/setup_center.h"
#include "ui/console_style.h"
#include "ui/setup_center_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWheelEvent>

#include <cstdlib>
#include <fstream>

namespace vormelle::testing {
namespace {

    void save_setup_picture(QWidget& widget, const std::string& name)
    {
        // Pictures are optional: when the variable is unset the function returns before touching
        // the widget, so ordinary runs write no files.
        const char* folder = std::getenv("VORMELLE_SHOT_DIR");
        if (!folder)
            return;
        // Pending events are handled first, so a page switched just before is fully laid out and
        // painted when it is grabbed.
        QApplication::processEvents();
        // The category id becomes part of the file name, so each page gives one picture, and a
        // later run overwrites the earlier file.
        widget.grab().save(QString("%1/setup_%2.png").arg(folder, QString::fromStdString(name)), "PNG");
    }

    // Adds helpers that address fields by object name on the current Setup Center page; `page()`
    // reaches the page through the open window, so each helper needs a window opened beforehand.
    class SetupCenterTest : public ConsoleFixture {
    protected:
        // Opening an already open window only switches it to the category, as the first test
        // shows; events are processed so the new page exists before its fields are looked up.
        ui::SetupCenterWindow* open_at(const std::string& category)
        {
            ui::SetupCenterWindow* window = console->setup().open(category);
            QApplication::processEvents();
            return window;
        }
        QWidget* page() const { return console->setup().window()->page(); }
        // Accepts the three kinds of text-bearing field and writes through each one's own setter;
        // the first cast that matches decides the branch.
        void type(const char* field, const QString& text)
        {
            QWidget* widget = page()->findChild<QWidget*>(field);
            // A fatal gtest assertion inside a helper only leaves the helper, so the calling test
            // goes on after a missing field is reported.
            ASSERT_NE(widget, nullptr) << field;
            if (auto* number = dynamic_cast<ui::NumberField*>(widget))
                number->set_text(text);
            else if (auto* line = dynamic_cast<QLineEdit*>(widget))
                line->setText(text);
            else if (auto* colour = dynamic_cast<ui::ColorField*>(widget))
                colour->set_colour(text);
            else
                FAIL() << "not a text field: " << field;
        }
        // Reads back what the form shows, using the same three kinds as `type`; a missing name or
        // another widget kind gives an empty string instead of a failure.
        QString shown(const char* field) const
        {
            QWidget* widget = page()->findChild<QWidget*>(field);
            if (auto* number = dynamic_cast<ui::NumberField*>(widget))
                return number->text_value();
            if (auto* line = dynamic_cast<QLineEdit*>(widget))
                return line->text();
            if (auto* colour = dynamic_cast<ui::ColorField*>(widget))
                return colour->colour();
            return {};
        }
        // Events are processed after the click so any dialog, redraw or status message it starts
        // has finished before the test checks them.
        void click(const char* button)
        {
            auto* found = page()->findChild<QPushButton*>(button);
            ASSERT_NE(found, nullptr) << button;
            found->click();
            QApplication::processEvents();
        }
        // Returns the `runtime_settings` object from the stored settings, or an empty object when
        // that key is absent, so a later `value(key, default)` falls back to the default.
        nlohmann::ordered_json saved_runtime() const
        {
            return load_settings().value("runtime_settings", nlohmann::ordered_json());
        }
    };

    // Checks that the Setup Center button, the Audience setup button and the first entry of the
    // Setup menu all reach the same single window and only change its category. The accent style
    // marks the active category button. Closing the window leaves `window()` null.
    TEST_F(SetupCenterTest, TheConsoleButtonsAndMenuOpenOneWindowAtTheirCategory)
    {
        open_console();
        load({ "One", "Two" });
        console->button("Open Setup Center")->click();
        ui::SetupCenterWindow* window = console->setup().window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Setup Center");
        EXPECT_EQ(window->title_label()->text(), "Project");
        EXPECT_EQ(ui::named_style(window->category_button("project")), "Accent.TButton");
        EXPECT_EQ(ui::named_style(window->category_button("osc_remote")), "TButton");

        console->button("Audience setup")->click();
        EXPECT_EQ(console->setup().window(), window) << "a second open switches the category of the same window";
        EXPECT_EQ(window->title_label()->text(), "Audience Mode");

        // `value(0)` gives a null action when the Setup menu has no entries, which the assertion
        // below then catches; a missing Setup menu also leaves `entry` null.
        QAction* entry = nullptr;
        for (QAction* menu : console->menuBar()->actions())
            if (menu->text() == "Setup")
                entry = menu->menu()->actions().value(0);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EXPECT_EQ(console->setup().window(), window);
        EXPECT_EQ(window->title_label()->text(), "Project");

        window->category_button("split_engine")->click();
        EXPECT_EQ(window->title_label()->text(), "Split Engine");
        // The Split Engine page's status line describes the current split profile, with the same
        // 40 characters and 2 lines that the split tests below find as the starting values.
        EXPECT_TRUE(window->status_label()->text().contains("Profile: Theatre / dialogue | 40 chars x 2 split lines"));

        window->close_button()->click();
        QApplication::processEvents();
        EXPECT_EQ(console->setup().window(), nullptr);
    }

    // Out-of-range input is clamped instead of refused. A font size of -5 becomes the range
    // minimum, 8 in the message; 99 max lines becomes 12 and a cue ratio of 9 becomes 1.50. The
    // in-range ratio of 1.25 and the colour pass unchanged. One information dialog lists only the
    // clamped fields.
    TEST_F(SetupCenterTest, AppearanceAppliesReachTheControllerAreSavedAndComeBackClamped)
    {
        open_console();
        load({ "One" });
        open_at("projection_appearance");
        type("font_size", "-5");
        type("max_lines", "99");
        type("text_fg", "#FFAA00");
        type("scale_x", "1.25");
        type("stage_scale", "9");
        click("setup.projection_appearance.apply_button");
        const ShowSettings& s = controller->settings();
        EXPECT_EQ(s.look.font.effective_size, style_ranges::font_size.minimum);
        EXPECT_EQ(s.look.layout.max_lines, style_ranges::max_lines.maximum);
        EXPECT_EQ(s.look.style.fg, (Rgb { 255, 170, 0 }));
        EXPECT_DOUBLE_EQ(s.look.font.scale_x, 1.25);
        EXPECT_DOUBLE_EQ(s.look.stage.font_scale, style_ranges::stage_font_scale.maximum);
        // The form is refilled from the controller after Apply, so each field shows the clamped
        // value; colours come back in lower case.
        EXPECT_EQ(shown("font_size"), QString::number(style_ranges::font_size.minimum));
        EXPECT_EQ(shown("max_lines"), "12");
        EXPECT_EQ(shown("stage_scale"), "1.50");
        EXPECT_EQ(shown("text_fg"), "#ffaa00");
        // The applied horizontal scale also reaches the saved runtime settings, not only the
        // controller.
        EXPECT_EQ(saved_runtime().value("font_scale_x", 0.0), 1.25);
        // What was applied in place of what was typed is said, not left for the operator to notice.
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].kind, "information");
        EXPECT_EQ(dialogs->shown[0].title, "Projection appearance");
        EXPECT_EQ(dialogs->shown[0].text,
            "Applied with values kept within their ranges:\nFont size set to 8, the smallest.\n"
            "Projection max lines set to 12, the largest.\nCue size ratio set to 1.50, the largest.");

        // The other fields still hold the clamped values from the previous Apply, so only the new
        // size is out of range and the message has one line: 5000 becomes 300.
        dialogs->shown.clear();
        type("font_size", "5000");
        click("setup.projection_appearance.apply_button");
        EXPECT_EQ(controller->settings().look.font.effective_size, 300);
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].text,
            "Applied with values kept within their ranges:\nFont size set to 300, the largest.");
        dialogs->shown.clear();
        // Everything in the form is now in range, so a third Apply shows no dialog.
        click("setup.projection_appearance.apply_button");
        EXPECT_TRUE(dialogs->shown.empty()) << "values within their ranges apply without a word";
    }

    // A new global size with slides carrying offsets asks, with the count, whether to keep or reset them.
    TEST_F(SetupCenterTest, AGlobalSizeChangeAsksToKeepOrResetTheSlidesOffsets)
    {
        open_console();
        load({ "One", "Two", "Three" });
        // Offsets go on the first and third slides, -30 and -20, so the question below counts 2
        // slides against the starting global size of 40.
        controller->goto_index(0);
        controller->adjust_current_slide_font_offset(-30);
        controller->goto_index(2);
        controller->adjust_current_slide_font_offset(-20);
        open_at("projection_appearance");

        // Sets the answer the recorded dialogs give to the Yes/No/Cancel question; each round
        // below sets it before pressing Apply.
        dialogs->yes_no_cancel = { ui::Answer::cancel };
        type("font_size", "60");
        click("setup.projection_appearance.apply_button");
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].title, "Slide size offsets");
        EXPECT_EQ(dialogs->shown[0].text,
            "2 slides have a size offset of their own, set for the global size of 40 px. The global size becomes 60 "
            "px.\n\nKeep these offsets? Yes keeps them, No resets them to 0, Cancel applies nothing.");
        // Cancel leaves both the global size and the offsets as they were.
        EXPECT_EQ(controller->settings().look.font.effective_size, 40) << "Cancel applies nothing";

        dialogs->yes_no_cancel = { ui::Answer::yes };
        type("font_size", "60");
        click("setup.projection_appearance.apply_button");
        EXPECT_EQ(controller->settings().look.font.effective_size, 60);
        EXPECT_EQ(controller->get_slide_font_size_offset(0), -30) << "kept";

        // No applies the new size and sets every slide's offset to 0, on both slides that had one.
        dialogs->yes_no_cancel = { ui::Answer::no };
        type("font_size", "40");
        click("setup.projection_appearance.apply_button");
        EXPECT_EQ(controller->settings().look.font.effective_size, 40);
        EXPECT_EQ(controller->get_slide_font_size_offset(0), 0) << "reset";
        EXPECT_EQ(controller->get_slide_font_size_offset(2), 0);

        // With every offset at 0 there is nothing to ask, and the new size applies directly.
        dialogs->shown.clear();
        type("font_size", "50");
        click("setup.projection_appearance.apply_button");
        EXPECT_TRUE(dialogs->shown.empty()) << "no offsets left: nothing to ask";
        EXPECT_EQ(controller->settings().look.font.effective_size, 50);
    }

    // The quick A- / A+ buttons change the global size too: the same question, with the count, and its answers.
    TEST_F(SetupCenterTest, TheQuickSizeButtonsAskTheSameQuestionAboutTheOffsets)
    {
        open_console();
        load({ "One", "Two", "Three" });
        // Only the second slide gets an offset, so the question uses the singular wording.
        controller->goto_index(1);
        controller->adjust_current_slide_font_offset(-10);
        // Presses a console button by its caption and handles the events the click queues.
        const auto click_quick = [this](const char* text) {
            console->button(text)->click();
            QApplication::processEvents();
        };

        // The quick buttons step the global size by 2: A+ would take 40 to 42, as the message
        // says, but Cancel keeps 40.
        dialogs->yes_no_cancel = { ui::Answer::cancel };
        click_quick("A+");
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].title, "Slide size offsets");
        EXPECT_EQ(dialogs->shown[0].text,
            "1 slide has a size offset of its own, set for the global size of 40 px. The global size becomes 42 "
            "px.\n\nKeep these offsets? Yes keeps them, No resets them to 0, Cancel applies nothing.");
        EXPECT_EQ(controller->settings().look.font.effective_size, 40) << "Cancel applies nothing";
        EXPECT_EQ(controller->get_slide_font_size_offset(1), -10);

        dialogs->yes_no_cancel = { ui::Answer::yes };
        click_quick("A-");
        // `shown` is not cleared after the first round, so the A- question is the second entry; 40
        // minus 2 gives 38.
        ASSERT_EQ(dialogs->shown.size(), 2U);
        EXPECT_NE(dialogs->shown[1].text.find("The global size becomes 38 px."), std::string::npos)
            << dialogs->shown[1].text;
        EXPECT_EQ(controller->settings().look.font.effective_size, 38);
        EXPECT_EQ(controller->get_slide_font_size_offset(1), -10) << "kept";

        // From 38, A+ with No gives 40 and resets the offset to 0; the next A+ then reaches 42
        // without a question.
        dialogs->yes_no_cancel = { ui::Answer::no };
        click_quick("A+");
        EXPECT_EQ(controller->settings().look.font.effective_size, 40);
        EXPECT_EQ(controller->get_slide_font_size_offset(1), 0) << "reset";

        dialogs->shown.clear();
        click_quick("A+");
        EXPECT_TRUE(dialogs->shown.empty()) << "no offsets left: nothing to ask";
        EXPECT_EQ(controller->settings().look.font.effective_size, 42);
    }

    // At the end of the range the size does not move, and under Live Lock the change is refused: neither asks, so
    // no question stands between the operator and the show, and the refusal is said in the status line.
    TEST_F(SetupCenterTest, NoOffsetsQuestionWhenTheSizeCannotChange)
    {
        open_console();
        load({ "One", "Two" });
        controller->goto_index(0);
        controller->adjust_current_slide_font_offset(-5);
        // Setting the style directly puts the size at the range maximum, so the following A+ step
        // cannot raise it and has nothing to ask.
        controller->set_prompter_style("Arial", style_ranges::font_size.maximum);
        dialogs->shown.clear();
        console->adjust_font(2);
        EXPECT_TRUE(dialogs->shown.empty()) << "already the largest size";
        EXPECT_EQ(controller->settings().look.font.effective_size, style_ranges::font_size.maximum);

        // Back at 40 the size could move, but Live Lock refuses the change before any question is
        // asked.
        controller->set_prompter_style("Arial", 40);
        controller->set_live_lock(true);
        console->refresh_all();
        console->adjust_font(2);
        EXPECT_TRUE(dialogs->shown.empty()) << "A+ under Live Lock";
        EXPECT_EQ(controller->settings().look.font.effective_size, 40);
        // `rfind(prefix, 0) == 0` tests that the console status line starts with the refusal text.
        EXPECT_EQ(
            console->header().status_label()->text().toStdString().rfind("Change global font size blocked", 0), 0U)
            << console->header().status_label()->text().toStdString();

        open_at("projection_appearance");
        type("font_size", "60");
        click("setup.projection_appearance.apply_button");
        // Under Live Lock the page may show its own refusal dialog, so only the offsets question
        // is ruled out here.
        for (const auto& box : dialogs->shown)
            EXPECT_NE(box.title, "Slide size offsets") << "the setup page under Live Lock";
        EXPECT_EQ(controller->settings().look.font.effective_size, 40);
        EXPECT_EQ(controller->get_slide_font_size_offset(0), -5);
    }

    // Scrolling a page over its fields changes none of them; a field the operator clicked into takes the wheel.
    TEST_F(SetupCenterTest, TheWheelChangesOnlyAFocusedControl)
    {
        open_console();
        load({ "One" });
        open_at("projection_appearance");
        // The window is shown so the fields have real sizes and screen positions for the wheel
        // events built below.
        console->setup().window()->show();
        QApplication::processEvents();
        const auto turn = [](QWidget* target) {
            const QPointF centre(target->width() / 2.0, target->height() / 2.0);
            // An angle delta of (0, -120) is one standard notch downwards; the pixel delta is left
            // empty.
            QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            QApplication::processEvents();
        };
        auto* ratio = page()->findChild<ui::NumberField*>("stage_scale");
        auto* font = page()->findChild<QComboBox*>("font_family");
        ASSERT_NE(ratio, nullptr);
        ASSERT_NE(font, nullptr);
        // The values before any wheel turn are kept so both unfocused and focused turns are
        // compared with the same start.
        const QString ratio_before = ratio->text_value();
        const int font_before = font->currentIndex();
        turn(ratio);
        turn(font);
        EXPECT_EQ(ratio->text_value(), ratio_before) << "not focused: the page scrolls instead";
        EXPECT_EQ(font->currentIndex(), font_before);

        // Focus is only given inside an active window, so the window is activated and awaited
        // before `setFocus`.
        console->setup().window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(console->setup().window()));
        ratio->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // Focus may land on a child inside the number field, so either the field or one of its
        // descendants is accepted.
        ASSERT_TRUE(QApplication::focusWidget() == ratio || ratio->isAncestorOf(QApplication::focusWidget()));
        turn(ratio);
        // Only a change is checked, not which way the value moved.
        EXPECT_NE(ratio->text_value(), ratio_before) << "the focused field takes the wheel";
    }

    TEST_F(SetupCenterTest, BadNumbersAndColoursShowThePageMessageAndChangeNothing)
    {
        // Each case puts one bad value into one field; `name` labels the failure messages.
        struct Case {
            const char* name;
            const char* field;
            const char* text;
        };
        // The ratio `1e999` overflows a double to infinity, and `#fff` is the three-digit colour
        // form, both refused like the words.
        const Case cases[] = {
            { "empty size", "font_size", "" },
            { "word for a size", "font_size", "huge" },
            { "decimal for a whole number", "font_size", "40.5" },
            { "word for a ratio", "scale_x", "wide" },
            { "infinite ratio", "scale_x", "1e999" },
            { "colour name", "text_fg", "red" },
            { "short colour", "text_bg", "#fff" },
        };
        open_console();
        load({ "One" });
        open_at("projection_appearance");
        // The other fields hold the controller's own values, so the setters called before the bad field change
        // nothing either.
        for (const Case& example : cases) {
            dialogs->shown.clear();
            // The shown value is kept so the check at the end of the loop can see the form
            // refilled with it.
            const QString before = shown(example.field);
            type(example.field, example.text);
            click("setup.projection_appearance.apply_button");
            // The starting values (size 40, ratio 1.0, white text on black) stay after each
            // refused Apply.
            EXPECT_EQ(controller->settings().look.font.effective_size, 40) << example.name;
            EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_x, 1.0) << example.name;
            EXPECT_EQ(controller->settings().look.style.fg, (Rgb { 255, 255, 255 })) << example.name;
            EXPECT_EQ(controller->settings().look.style.bg, (Rgb { 0, 0, 0 })) << example.name;
            ASSERT_EQ(dialogs->shown.size(), 1U) << example.name;
            EXPECT_EQ(dialogs->shown[0].title, "Projection appearance") << example.name;
            EXPECT_TRUE(dialogs->shown[0].text.starts_with("Invalid appearance setting:\n")) << example.name;
            EXPECT_EQ(shown(example.field), before) << example.name << ": the form shows the controller's value again";
        }
    }

    TEST_F(SetupCenterTest, PortsAndHostsAreCheckedOnTheWebAndOscPages)
    {
        // Zero, 65536, a negative, an empty string, a word and a number too large for any integer
        // type are all out of the 1 to 65535 range.
        const char* bad_ports[] = { "0", "65536", "-1", "", "port", "99999999999999999999" };
        open_console();
        load({ "One" });
        open_at("backend_projection");
        for (const char* port : bad_ports) {
            dialogs->shown.clear();
            type("web_port", port);
            click("setup.backend_window.apply_button");
            // The web port keeps its starting value of 8080 after each refusal.
            EXPECT_EQ(controller->settings().web_projection_port, 8080) << port;
            ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Web server" })) << port;
            EXPECT_TRUE(dialogs->shown[0].text.starts_with("Invalid web server port:\n")) << port;
        }
        // A host with a space is refused under the same Web server title.
        dialogs->shown.clear();
        type("web_host", "my host");
        click("setup.backend_window.apply_button");
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Web server" }));
        EXPECT_EQ(controller->settings().web_projection_host, "127.0.0.1");
        dialogs->shown.clear();
        // A blank host is not refused: the form shows the default host back, and the valid port is
        // applied and saved.
        type("web_host", "  ");
        type("web_port", "8181");
        click("setup.backend_window.apply_button");
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(controller->settings().web_projection_port, 8181);
        EXPECT_EQ(shown("web_host"), "127.0.0.1");
        EXPECT_EQ(saved_runtime().value("web_projection_port", 0), 8181);

        // The OSC page refuses the same ports with its own title and a fixed message, and leaves
        // the stored port at 9000.
        open_at("osc_remote");
        for (const char* port : bad_ports) {
            dialogs->shown.clear();
            type("osc_port", port);
            click("setup.osc.apply_button");
            ASSERT_EQ(dialogs->shown.size(), 1U) << port;
            EXPECT_EQ(dialogs->shown[0].title, "OSC input");
            EXPECT_EQ(dialogs->shown[0].text, "Choose a valid port between 1 and 65535.");
            EXPECT_EQ(load_settings().value("osc_in_port", 0), 9000) << "the default stays: " << port;
        }
        // An empty OSC host is stored as the default host along with the new port.
        dialogs->shown.clear();
        type("osc_host", "");
        type("osc_port", "9123");
        click("setup.osc.apply_button");
        EXPECT_TRUE(dialogs->shown.empty());
        const SettingsMap stored = load_settings();
        EXPECT_EQ(stored.value("osc_in_port", 0), 9123);
        EXPECT_EQ(stored.value("osc_in_host", std::string()), "127.0.0.1");
    }

    TEST_F(SetupCenterTest, ProjectionContentNeedsOneChannelAndAppliesLanguages)
    {
        open_console();
        load({ "One" });
        open_at("projection_content");
        // With all three channels off, Apply is refused with a warning; the mode stays `original`
        // and the form ticks that box again.
        for (const char* box : { "project_original", "project_primary", "project_secondary" })
            page()->findChild<QCheckBox*>(box)->setChecked(false);
        click("setup.projection_content.apply_button");
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].kind, "warning");
        EXPECT_EQ(dialogs->shown[0].title, "Projection content");
        EXPECT_EQ(dialogs->shown[0].text, "Choose at least one text channel to project.");
        EXPECT_EQ(controller->settings().projection_mode, "original");
        EXPECT_TRUE(page()->findChild<QCheckBox*>("project_original")->isChecked());

        // Any other mix than original alone gives a mode other than `original`; the components say
        // which channels are on.
        page()->findChild<QCheckBox*>("project_primary")->setChecked(true);
        page()->findChild<QCheckBox*>("project_original")->setChecked(false);
        click("setup.projection_content.apply_button");
        EXPECT_NE(controller->settings().projection_mode, "original");
        EXPECT_TRUE(controller->get_projection_components().primary);
        EXPECT_FALSE(controller->get_projection_components().original);
    }

    // A language code the registry does not list is shown as it is and kept; Apply changes only what the
    // operator changed, and an unchanged page leaves the project saved.
    TEST_F(SetupCenterTest, LanguageApplyKeepsAnUnlistedCodeAndChangesOnlyWhatChanged)
    {
        open_console();
        load({ "One" });
        // The unlisted code is set as a project change, then the unsaved mark is cleared so
        // `is_unsaved` below reflects only what Apply does.
        controller->update_settings([](ShowSettings& s) { s.selected_language = "xx-old"; }, SettingsChange::project);
        controller->clear_unsaved();
        open_at("projection_content");
        auto* language = page()->findChild<QComboBox*>("language");
        ASSERT_NE(language, nullptr);
        // The combo box shows the raw code, so an unchanged Apply writes it back as it is.
        EXPECT_EQ(language->currentText(), "xx-old");
        const std::string secondary_before = controller->settings().secondary_language;

        click("setup.projection_content.apply_button");
        EXPECT_EQ(controller->settings().selected_language, "xx-old");
        EXPECT_EQ(controller->settings().secondary_language, secondary_before);
        EXPECT_FALSE(controller->is_unsaved()) << "nothing changed";

        auto* secondary = page()->findChild<QComboBox*>("secondary_language");
        ASSERT_NE(secondary, nullptr);
        // Picks the entry at index 2 when index 1 is current and index 1 otherwise, so the choice
        // always differs from the current one.
        const int other = secondary->currentIndex() == 1 ? 2 : 1;
        secondary->setCurrentIndex(other);
        // The expected code is taken from the display text in the same way the controller converts
        // it.
        const std::string chosen = ShowController::language_code_from_display(secondary->currentText().toStdString());
        click("setup.projection_content.apply_button");
        EXPECT_EQ(controller->settings().secondary_language, chosen);
        EXPECT_EQ(controller->settings().selected_language, "xx-old") << "the untouched choice is kept";
        EXPECT_TRUE(controller->is_unsaved());
    }

    TEST_F(SetupCenterTest, TheTranslationKeyIsTypedHiddenStoredAndNeverShownAgain)
    {
        open_console();
        open_at("projection_content");
        auto* key = page()->findChild<QLineEdit*>("translation_key");
        ASSERT_NE(key, nullptr);
        // The key field hides what is typed; no slides are loaded because the key is not part of a
        // project.
        EXPECT_EQ(key->echoMode(), QLineEdit::Password);
        key->setText("secret-key-123");
        type("translation_url", "http://127.0.0.1:5000");
        page()->findChild<QComboBox*>("translation_service")->setCurrentText("libretranslate");
        click("setup.translation_service.apply");
        const SettingsMap stored = load_settings();
        EXPECT_EQ(stored.value("translation_api_key", std::string()), "secret-key-123");
        EXPECT_EQ(stored.value("translation_service", std::string()), "libretranslate");
        EXPECT_EQ(stored.value("translation_service_url", std::string()), "http://127.0.0.1:5000");
        // After Apply the key field is emptied, and no label in the window carries the stored key.
        EXPECT_EQ(shown("translation_key"), "") << "the stored key is not written back into the form";
        for (QLabel* label : console->setup().window()->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains("secret-key-123"));
    }

    TEST_F(SetupCenterTest, LiveLockRefusalsLeaveTheFormShowingTheControllersValues)
    {
        open_console();
        load({ "One" });
        // Live Lock is on before the page opens, so each Apply below is refused and the form is
        // refilled with the controller's values.
        controller->set_live_lock(true);
        open_at("projection_appearance");
        type("font_size", "72");
        click("setup.projection_appearance.apply_button");
        EXPECT_EQ(controller->settings().look.font.effective_size, 40);
        EXPECT_EQ(shown("font_size"), "40");
        open_at("text_filtering");
        type("upcoming_count", "5");
        click("setup.text_filtering.apply_button");
        // 18 is the starting upcoming count, shown again after the refused 5.
        EXPECT_EQ(controller->settings().upcoming_count, 18);
        EXPECT_EQ(shown("upcoming_count"), "18");
    }

    TEST_F(SetupCenterTest, SplitProfileRefillsTheFormAndApplyStoresIt)
    {
        open_console();
        load({ "One" });
        open_at("split_engine");
        // Choosing a profile fills the form with that profile's numbers at 40 characters and 2
        // lines, without applying anything.
        page()->findChild<QComboBox*>("split_profile")->setCurrentText("Balanced");
        const SplitSettings balanced = SplitSettings::for_profile("balanced", 40, 2);
        EXPECT_EQ(shown("split_target"), QString::number(balanced.target_chars()));
        EXPECT_EQ(controller->settings().split_profile, "theatre_dialogue") << "nothing applied yet";
        // A word for the maximum length is refused with a Split engine dialog, and the length
        // stays 40.
        type("max_length", "abc");
        click("setup.split_engine.apply_button");
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Split engine" }));
        EXPECT_EQ(controller->settings().max_length, 40);
        page()->findChild<QComboBox*>("split_profile")->setCurrentText("Balanced");
        type("max_length", "60");
        click("setup.split_engine.apply_button");
        // The profile is stored under its code, not its display name, together with the typed
        // length of 60.
        EXPECT_EQ(controller->settings().split_profile, "balanced");
        EXPECT_EQ(controller->settings().max_length, 60);
    }

    TEST_F(SetupCenterTest, ItalicDirectionSwitchAndVerseProfileAreKeptByApply)
    {
        open_console();
        load({ "One" });
        open_at("split_engine");
        auto* italic = page()->findChild<QCheckBox*>("split_italic_directions");
        ASSERT_NE(italic, nullptr);
        // The italic directions switch starts on.
        EXPECT_TRUE(italic->isChecked());
        italic->setChecked(false);
        click("setup.split_engine.apply_button");
        EXPECT_FALSE(controller->settings().split_italic_directions);
        // A profile chosen afterwards brings its own numbers, not the switch back on.
        page()->findChild<QComboBox*>("split_profile")->setCurrentText("Verse: two lines per slide");
        // Changing to the verse profile after the switch was turned off keeps it off, in the
        // settings and on the redrawn page.
        click("setup.split_engine.apply_button");
        EXPECT_EQ(controller->settings().split_profile, "verse_two_lines");
        EXPECT_FALSE(controller->settings().split_italic_directions);
        EXPECT_FALSE(page()->findChild<QCheckBox*>("split_italic_directions")->isChecked()) << "the page redrawn";
    }

    TEST_F(SetupCenterTest, ARefusedActionIsSaidInTheSetupCentersStatusLine)
    {
        open_console();
        load({ "One", "Two" });
        // Adding a slide makes 3, so an undo that ran would bring the count back to 2.
        controller->add_empty_slide();
        controller->set_live_lock(true);
        ui::SetupCenterWindow* window = open_at("slide_editor");
        const QString summary = window->status_label()->text();
        click("setup.undo");
        EXPECT_EQ(controller->slide_count(), 3u) << "refused under Live Lock";
        const std::string said = window->status_label()->text().toStdString();
        EXPECT_NE(said.find("blocked"), std::string::npos) << said;
        // The Setup Center status line ends with the console's own status text, so both say the
        // same refusal.
        EXPECT_TRUE(QString::fromStdString(said).endsWith(console->header().status_label()->text()))
            << "the console's line says the same: " << console->header().status_label()->text().toStdString();
        // The next drawing of the page goes back to its summary.
        open_at("slide_editor");
        // Opening the page again redraws it, and the status line returns to the summary captured
        // before the refusal.
        EXPECT_EQ(window->status_label()->text(), summary);
    }

    TEST_F(SetupCenterTest, ReopenLastProjectIsAnOperatorUiSwitch)
    {
        open_console();
        open_at("operator_ui");
        auto* reopen = page()->findChild<QCheckBox*>("reopen_last_project");
        ASSERT_NE(reopen, nullptr);
        EXPECT_TRUE(reopen->isChecked()) << "on by default";
        reopen->setChecked(false);
        click("setup.operator_ui.apply_button");
        // The default passed is `true`, so the check only passes when `false` was really written.
        EXPECT_EQ(load_settings().value("reopen_last_project", true), false);
        EXPECT_FALSE(page()->findChild<QCheckBox*>("reopen_last_project")->isChecked());
    }

    TEST_F(SetupCenterTest, AutosaveIntervalThatIsNoNumberBecomesSixty)
    {
        open_console();
        open_at("project");
        type("autosave_interval", "soon");
        click("setup.project.autosave.apply");
        // Text that is no number becomes 60, both in the form and in the stored setting.
        EXPECT_EQ(shown("autosave_interval"), "60");
        EXPECT_EQ(load_settings().value("autosave_interval_sec", 0), 60);
        type("autosave_interval", "5");
        click("setup.project.autosave.apply");
        // An interval of 5 is stored as 15, so values below that are raised to it.
        EXPECT_EQ(load_settings().value("autosave_interval_sec", 0), 15);
    }

    // A hand-edited settings file with values of the wrong kind: the Project page opens on the defaults, and the
    // reading says which keys it set back.
    TEST_F(SetupCenterTest, ASettingsFileWithWrongTypesOpensTheProjectPageOnTheDefaults)
    {
        // Each file gives the two keys wrong kinds: a number and a string, then nulls, then a
        // string and a double too large for an integer.
        for (const char* stored : { R"({"autosave_enabled": 1, "autosave_interval_sec": "90"})",
                 R"({"autosave_enabled": null, "autosave_interval_sec": null})",
                 R"({"autosave_enabled": "yes", "autosave_interval_sec": 1e300})" }) {
            SCOPED_TRACE(stored);
            // The settings file is written before the console opens, so the console reads it when
            // it starts.
            std::filesystem::create_directories(app_dir.base_dir());
            {
                // The inner scope closes the stream, so the file is flushed before the console
                // reads it.
                std::ofstream file(app_dir.base_dir() / "settings.json", std::ios::trunc);
                file << stored;
            }
            LogCapture logs;
            open_console();
            ASSERT_NO_THROW(open_at("project"));
            auto* enabled = page()->findChild<QCheckBox*>("autosave_enabled");
            ASSERT_NE(enabled, nullptr);
            EXPECT_TRUE(enabled->isChecked());
            const QString interval = shown("autosave_interval");
            // Either of two default intervals is accepted for the wrongly typed interval.
            EXPECT_TRUE(interval == "60" || interval == "600") << interval.toStdString();
            EXPECT_TRUE(logs.contains("Setting \"autosave_enabled\" holds"));
            // Destroying the console lets the next round open a fresh one that reads the next
            // file.
            console.reset();
        }
    }

    TEST_F(SetupCenterTest, ActionColumnsRunTheirCommands)
    {
        open_console();
        load({ "One", "Two" });
        open_at("advanced_debug");
        // The version action shows the product name followed by `kVersion`.
        click("setup.version");
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].title, "Version");
        EXPECT_EQ(dialogs->shown[0].text, std::string("Vormelle ") + kVersion);
        open_at("slide_editor");
        // The delete button has the danger style and the slide editor button the accent style.
        EXPECT_EQ(ui::named_style(page()->findChild<QPushButton*>("setup.delete_slide")), "Danger.TButton");
        EXPECT_EQ(ui::named_style(page()->findChild<QPushButton*>("setup.slide_editor")), "Accent.TButton");
        click("setup.add_slide");
        EXPECT_EQ(controller->slide_count(), 3U);
        open_at("safety_live");
        click("setup.pause");
        EXPECT_EQ(controller->get_output_state(), "paused");
        dialogs->shown.clear();
        // An action id with no registered command is named in a dialog instead of being ignored.
        console->setup().run_action("no_such_action");
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].text, "No direct action is registered for no_such_action.");
    }

    TEST_F(SetupCenterTest, EveryPageRendersItsFieldsAndIsPictured)
    {
        open_console();
        load({ "One", "Two" });
        ui::SetupCenterWindow* window = open_at("project");
        window->show();
        // Goes through every category in order and checks each page's title, the start of its
        // status line and that it has at least one button, picturing it when pictures are enabled.
        for (const setup_center::SetupCategory& category : setup_center::SETUP_CATEGORIES) {
            window->category_button(category.category_id)->click();
            QApplication::processEvents();
            EXPECT_EQ(window->title_label()->text().toStdString(), category.title);
            EXPECT_TRUE(window->status_label()->text().startsWith(QString::fromStdString(category.summary)));
            EXPECT_FALSE(window->page()->findChildren<QPushButton*>().isEmpty()) << category.category_id;
            save_setup_picture(*window, category.category_id);
        }
    }

} // namespace
} // namespace vormelle::testing
