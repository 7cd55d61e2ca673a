// The console's project diagnostics window, diagnostic report, log window, import documentation and Tools menu.
#include "console_fixture.h"
#include "core/app/app_paths.h"
#include "core/text/text.h"
#include "ui/console_style.h"
#include "ui/scrolling_dialog.h"
#include "ui/search_window.h"
#include "ui/slide_editor_rows.h"

#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>
#include <map>

namespace vormelle::testing {
namespace {

    // Every test here starts with an open console.
    class ConsoleDiagnosticsTest : public ConsoleFixture {
    protected:
        void SetUp() override
        {
            // The base SetUp runs first so that the fixture's state exists before open_console()
            // uses it.
            ConsoleFixture::SetUp();
            open_console();
        }

        // The label / value pairs of the diagnostics window's grid, in order.
        static std::vector<std::pair<std::string, std::string>> grid_rows(QDialog& window)
        {
            std::vector<std::pair<std::string, std::string>> rows;
            auto* grid = window.findChild<QGridLayout*>();
            // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros can only be used in
            // functions that return void, and this one returns the rows.
            EXPECT_NE(grid, nullptr);
            if (!grid)
                return rows;
            for (int row = 0; row < grid->rowCount(); ++row) {
                // Each row is taken to hold a QLabel in column 0 for the name and in column 1 for
                // the value.
                auto* name = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
                auto* value = qobject_cast<QLabel*>(grid->itemAtPosition(row, 1)->widget());
                // Every row's name label must carry the muted style.
                EXPECT_EQ(ui::named_style(name), "Muted.TLabel");
                rows.emplace_back(name->text().toStdString(), value->text().toStdString());
            }
            return rows;
        }

        static std::string value_of(const std::vector<std::pair<std::string, std::string>>& rows, const char* label)
        {
            for (const auto& [name, value] : rows)
                if (name == label)
                    return value;
            // A missing row is reported as a failure and returns an empty value, so the test goes
            // on checking the other rows.
            ADD_FAILURE() << "no row " << label;
            return {};
        }
    };

    TEST_F(ConsoleDiagnosticsTest, CopyPutsTheReportOnTheClipboard)
    {
        load({ "One", "Two", "Three" });
        // The clipboard gets other text first, so the check below proves the copy replaced it.
        QApplication::clipboard()->setText("something else");
        console->copy_diagnostic_report();
        const std::string copied = QApplication::clipboard()->text().toStdString();
        EXPECT_EQ(copied, console->diagnostic_report_text());
        EXPECT_TRUE(copied.starts_with("Vormelle version: 0.1.2-beta\n"));
        // Each expected line is searched for with its newlines, so it must match a whole line of
        // the report.
        for (const char* line : { "\nSlides: 3\n", "\nProject: Unsaved project\n", "\nLast preflight issues: not run\n",
                 "\nLive Lock: edit mode\n", "\nOutput state: normal\n", "\nOSC input active: False\n",
                 "\nOSC status: OSC disabled\n" })
            EXPECT_NE(copied.find(line), std::string::npos) << line;
        EXPECT_NE(copied.find("\nLogs path: " + log_path().string()), std::string::npos);
        EXPECT_EQ(console->header().status_label()->text(), "Diagnostic report copied to clipboard");
        EXPECT_EQ(console->status_tone(), ui::MessageTone::muted);

        // After a preflight run, the report shows its issue count, 0, instead of "not run".
        controller->run_preflight_check();
        EXPECT_NE(console->diagnostic_report_text().find("\nLast preflight issues: 0\n"), std::string::npos);
    }

    TEST_F(ConsoleDiagnosticsTest, ProjectDiagnosticsShowsEveryRow)
    {
        // Of the six slides, "Bonjour" and "Merci" are projected normally, "#BLACK" is a BLACK
        // slide, and the three "# ..." lines are comments, one of them a didascalie and one a
        // sound cue.
        load({ "Bonjour", "#BLACK", "# DIDASCALIE: Elle sort.", "# SON: Orage", "# NOTE: props", "Merci" }, 5);
        controller->toggle_pin(0);
        // An offset of -2 on the current slide gives an effective size of 40 - 2 = 38 and one
        // slide with a font offset.
        controller->adjust_current_slide_font_offset(-2);
        // The scales show with two decimals as "1.25 / 0.50", this projection mode shows as
        // "Original + translation", and a hidden frame shows as "no".
        controller->update_settings(
            [](ShowSettings& s) {
                s.look.font.scale_x = 1.25;
                s.look.font.scale_y = 0.5;
                s.projection_mode = "original_translation";
                s.look.show_frame = false;
            },
            SettingsChange::project);
        controller->set_live_lock(true);
        std::vector<std::pair<std::string, std::string>> rows;
        // The queued callback receives the diagnostics window when it opens, and it fills rows
        // before open_project_diagnostics() returns.
        dialogs->windows.push_back([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), "Project diagnostics");
            EXPECT_EQ(window.size(), QSize(580, 460));
            EXPECT_EQ(window.minimumSize(), QSize(500, 360));
            auto* heading = window.findChild<QLabel*>();
            ASSERT_NE(heading, nullptr);
            EXPECT_EQ(heading->text(), "Project diagnostics");
            EXPECT_EQ(ui::named_style(heading), "Title.TLabel");
            auto* grid = window.findChild<QGridLayout*>();
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->horizontalSpacing(), 16);
            EXPECT_EQ(grid->verticalSpacing(), 4);
            rows = grid_rows(window);
            // The window is assumed to be a ScrollingDialog, and it must have a Close button in
            // its footer.
            ASSERT_NE(static_cast<ui::ScrollingDialog&>(window).footer_button("Close"), nullptr);
        });
        console->open_project_diagnostics();
        std::vector<std::string> labels;
        for (const auto& row : rows)
            labels.push_back(row.first);
        EXPECT_EQ(labels,
            (std::vector<std::string> { "Project", "Unsaved changes", "Slides", "Normal projected slides",
                "BLACK slides", "Comments", "Didascalies / transitions / silences", "Sound cues", "Pins",
                "Missing translation 1", "Missing translation 2", "Translations to review", "Projection mode",
                "Scale X / Y", "Language gap", "Text margin", "Frame visible", "Live Lock", "Output state",
                "Global font size", "Current effective font size", "Slides with font offset", "Translation provider",
                "Available languages", "Language source", "Chars sent this month" }));
        EXPECT_EQ(value_of(rows, "Project"), "Unsaved project");
        EXPECT_EQ(value_of(rows, "Unsaved changes"), "yes");
        EXPECT_EQ(value_of(rows, "Slides"), "6");
        EXPECT_EQ(value_of(rows, "Normal projected slides"), "2");
        EXPECT_EQ(value_of(rows, "BLACK slides"), "1");
        EXPECT_EQ(value_of(rows, "Comments"), "3");
        EXPECT_EQ(value_of(rows, "Didascalies / transitions / silences"), "1");
        EXPECT_EQ(value_of(rows, "Sound cues"), "1");
        EXPECT_EQ(value_of(rows, "Pins"), "1");
        EXPECT_EQ(value_of(rows, "Projection mode"), "Original + translation");
        EXPECT_EQ(value_of(rows, "Scale X / Y"), "1.25 / 0.50");
        EXPECT_EQ(value_of(rows, "Language gap"), "28px");
        EXPECT_EQ(value_of(rows, "Text margin"), "20px");
        EXPECT_EQ(value_of(rows, "Frame visible"), "no");
        EXPECT_EQ(value_of(rows, "Live Lock"), "locked");
        EXPECT_EQ(value_of(rows, "Output state"), "normal");
        EXPECT_EQ(value_of(rows, "Global font size"), "40");
        EXPECT_EQ(value_of(rows, "Current effective font size"), "38");
        EXPECT_EQ(value_of(rows, "Slides with font offset"), "1");
        EXPECT_EQ(value_of(rows, "Translation provider"), "local_fallback");
        EXPECT_EQ(value_of(rows, "Chars sent this month"), "0");
        EXPECT_NE(value_of(rows, "Available languages"), "0");
    }

    // One definition of a missing translation (a slide that needs one and has none) in the main panel, the slide
    // editor's title and the project diagnostics, whatever the slides' statuses say.
    TEST_F(ConsoleDiagnosticsTest, TheMissingTranslationCountsAgreeEverywhere)
    {
        // Slides 0, 1, 5 and 6 need translations, while "#BLACK", the note and the empty line do
        // not. T1 is set on 0 and 6, which leaves 1 and 5 missing: 2. T2 is set only on 1, which
        // leaves 0, 5 and 6 missing: 3.
        load({ "Bonjour", "Salut", "#BLACK", "# NOTE: props", "", "Merci", "Adieu" });
        controller->show().set_translation(0, TranslationSlot::primary, "Hello");
        controller->show().set_translation(1, TranslationSlot::secondary, "Hallo");
        // A status that does not match the text: validated yet blank, empty yet filled.
        controller->set_translation_status(5, "validated");
        controller->show().set_translation(6, TranslationSlot::primary, "Goodbye");
        controller->set_translation_status(6, "empty");
        // The translations were set on the show directly, so the console is refreshed before its
        // labels are read.
        console->refresh_all();

        QString summary;
        // The summary label is found by its opening words rather than by a name.
        for (auto* label : console->findChildren<QLabel*>())
            if (label->text().startsWith("T1 missing"))
                summary = label->text();
        EXPECT_EQ(summary.toStdString(),
            "T1 missing 2, machine 0, validated 1, locked 0 | T2 missing 3, machine 0, validated 0, locked 0");
        EXPECT_NE(ui::editor_title(*controller).find("missing T1 2, T2 3"), std::string::npos)
            << ui::editor_title(*controller);
        std::vector<std::pair<std::string, std::string>> rows;
        dialogs->windows.push_back([&](QDialog& window) { rows = grid_rows(window); });
        console->open_project_diagnostics();
        EXPECT_EQ(value_of(rows, "Missing translation 1"), "2");
        EXPECT_EQ(value_of(rows, "Missing translation 2"), "3");
        EXPECT_EQ(value_of(rows, "Translations to review"), "0 / 0");
    }

    TEST_F(ConsoleDiagnosticsTest, LogWindowWithAnUnreadableLogShowsTheError)
    {
        load({ "One" });
        // With the log file removed, reading the tail fails and the window shows the error
        // instead.
        std::filesystem::remove(log_path());
        std::string text;
        dialogs->windows.push_back([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), "Live log / diagnostics");
            EXPECT_EQ(window.size(), QSize(820, 560));
            EXPECT_EQ(window.minimumSize(), QSize(680, 440));
            auto* box = window.findChild<QPlainTextEdit*>("log_text");
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isReadOnly());
            text = box->toPlainText().toStdString();
        });
        console->show_log_window();
        const std::string report = console->diagnostic_report_text();
        // The window's text is the diagnostic report, then the tail marker, then the read error;
        // the operating system's message is checked separately below.
        EXPECT_TRUE(text.starts_with(report + "\n\n--- LOG TAIL ---\n\nCould not read log file:\n")) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos);
    }

    TEST_F(ConsoleDiagnosticsTest, LogWindowShowsTheLogTailAndItsButtonsWork)
    {
        load({ "One" });
        {
            std::ofstream log(log_path(), std::ios::binary);
            // The file is over 13000 characters long and its last line ends with the invalid byte
            // 0xff. The tail keeps the last 12000 characters and shows the invalid byte as U+FFFD.
            log << std::string(13000, '-') << "2026-01-01 20:00:00,000 INFO root: the last line\xff\n";
        }
        std::string text;
        dialogs->windows.push_back([&](QDialog& window) {
            auto& dialog = static_cast<ui::ScrollingDialog&>(window);
            text = window.findChild<QPlainTextEdit*>("log_text")->toPlainText().toStdString();
            QApplication::clipboard()->clear();
            // The footer buttons are clicked while the window is open: Copy fills the clipboard,
            // Open log folder records the logs directory, and Close hides the window.
            dialog.footer_button("Copy diagnostic")->click();
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), console->diagnostic_report_text());
            dialog.footer_button("Open log folder")->click();
            dialog.footer_button("Close")->click();
            EXPECT_FALSE(window.isVisible());
        });
        console->show_log_window();
        const std::string marker = "\n\n--- LOG TAIL ---\n\n";
        // The tail is everything after the marker, measured in characters through text::length.
        const auto tail_start = text.find(marker);
        ASSERT_NE(tail_start, std::string::npos);
        const std::string tail = text.substr(tail_start + marker.size());
        EXPECT_TRUE(tail.ends_with("INFO root: the last line\uFFFD\n"));
        EXPECT_EQ(text::length(tail), 12000u);
        EXPECT_EQ(dialogs->opened, (std::vector<std::filesystem::path> { logs_dir() }));
        EXPECT_EQ(console->header().status_label()->text(), "Diagnostic report copied to clipboard");
    }

    TEST_F(ConsoleDiagnosticsTest, ImportDocumentationOpensTheShippedGuide)
    {
        // If no path was opened, the message of the last dialog shown is printed with the failure.
        console->open_import_documentation();
        ASSERT_EQ(dialogs->opened.size(), 1u) << (dialogs->shown.empty() ? "" : dialogs->shown.back().text);
        const auto guide = dialogs->opened[0];
        EXPECT_EQ(guide.filename(), "IMPORT_TEXT_TEMPLATE.md");
        EXPECT_EQ(guide.parent_path().filename(), "docs");
        EXPECT_TRUE(std::filesystem::is_regular_file(guide));
    }

    TEST_F(ConsoleDiagnosticsTest, TheToolsMenuReachesEveryWindow)
    {
        load({ "One", std::string(300, 'x') });
        QMenu* tools = nullptr;
        // The Tools menu is found by its title among the menu bar's actions.
        for (QAction* action : console->menuBar()->actions())
            if (action->text() == "Tools")
                tools = action->menu();
        ASSERT_NE(tools, nullptr);
        std::map<std::string, QAction*> items;
        for (QAction* action : tools->actions())
            if (!action->isSeparator()) // the item's name, without the key shown after the tab
                items[action->text().section('\t', 0, 0).toStdString()] = action;
        // Six items once separators are left out.
        EXPECT_EQ(items.size(), 6u);

        // Each window check is queued before its item is triggered, so it is there when the window
        // opens.
        dialogs->windows.push_back([](QDialog& window) { EXPECT_EQ(window.windowTitle(), "Preflight report"); });
        items.at("Preflight now")->trigger();
        dialogs->windows.push_back([](QDialog& window) { EXPECT_EQ(window.windowTitle(), "Project diagnostics"); });
        items.at("Project diagnostics")->trigger();
        dialogs->windows.push_back([](QDialog& window) { EXPECT_EQ(window.windowTitle(), "Live log / diagnostics"); });
        items.at("Show log")->trigger();
        // The template docs item opens a path rather than a dialog.
        items.at("Import template docs")->trigger();
        EXPECT_EQ(dialogs->opened.size(), 1u);
        items.at("Copy low-level diagnostic report")->trigger();
        EXPECT_EQ(console->header().status_label()->text(), "Diagnostic report copied to clipboard");
        // The search window is not one of the scripted dialogs, so it is checked directly.
        items.at("Search / Replace")->trigger();
        ASSERT_NE(console->search_window(), nullptr);
        EXPECT_TRUE(console->search_window()->isVisible());
        // An empty queue shows that each of the three expected windows opened and took its check.
        EXPECT_TRUE(dialogs->windows.empty());
    }

} // namespace
} // namespace vormelle::testing
