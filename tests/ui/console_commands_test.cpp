/*
 * Tests the console's project commands: import, open, open last, save as, new project, CSV and
 * HTML export, and how Live Lock refuses them. Each test opens a console, loads slides and queues
 * scripted answers. File dialogs take paths in order from dialogs->files, where nullopt means the
 * dialog was cancelled. Questions take their answers from yes_no_cancel and yes_no, and every
 * dialog shown is recorded with its title and text. The checks then read back the controller's
 * show, the settings, the status label and the captured log.
 */
#include "console_fixture.h"
#include "support/log_capture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vormelle::testing {
namespace {

    // Adds nothing to ConsoleFixture.
    class ConsoleCommandsTest : public ConsoleFixture { };

    TEST_F(ConsoleCommandsTest, ImportFailureShowsImportFailedAndTheConsoleGoesOn)
    {
        open_console();
        load({ "One", "Two" });
        // The .docx name with content that is not a zip archive makes the import fail after the
        // file has been chosen.
        dialogs->files.push_back(app_dir.root().write("broken.docx", "this is not a zip archive"));
        LogCapture log;
        console->import_document();
        // The file dialog comes first, then the error box; the error box's own text must not be
        // empty.
        ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Import document", "Import failed" }));
        EXPECT_FALSE(dialogs->shown[1].text.empty());
        EXPECT_TRUE(log.contains("Import failed"));
        EXPECT_EQ(controller->slide_count(), 2u) << "the show is left as it was";
        // After the failed import the console still works: next_slide moves the current slide from
        // 0 to 1.
        console->next_slide();
        EXPECT_EQ(controller->current_index(), 1u);
    }

    TEST_F(ConsoleCommandsTest, ImportReplacesTheShow)
    {
        open_console();
        // A plain text file imports with no dialog other than the file chooser.
        dialogs->files.push_back(app_dir.root().write("play.txt", "Hello there."));
        console->import_document();
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Import document" }));
        ASSERT_GE(controller->slide_count(), 1u);
        EXPECT_TRUE(console->source_box()->toPlainText().contains("Hello"));
    }

    TEST_F(ConsoleCommandsTest, CancelledFileDialogsEndCommandsSilently)
    {
        open_console();
        load({ "One" });
        controller->mark_unsaved();
        // Three cancelled file dialogs, used in order by the three commands below.
        dialogs->files = { std::nullopt, std::nullopt, std::nullopt };
        console->import_document();
        console->open_project();
        EXPECT_FALSE(console->save_project_as());
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Import document", "Open project", "Save project" }));
        // Cancelling must leave the unsaved flag as it was.
        EXPECT_TRUE(controller->is_unsaved());
    }

    TEST_F(ConsoleCommandsTest, SaveAsThenOpenLastProject)
    {
        open_console();
        load({ "One", "Two" });
        const auto path = app_dir.root() / "show.sproj";
        dialogs->files.push_back(path);
        // This text exists only in the source box and has not yet reached the controller.
        console->source_box()->setPlainText("One, typed");
        ASSERT_TRUE(console->save_project());
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(controller->subtitle(0), "One, typed") << "the boxes are pushed before saving";
        // A successful save records the path as last_project, which open_last_project reads
        // further down.
        EXPECT_EQ(load_settings()["last_project"], path.string());
        EXPECT_EQ(console->windowTitle(), "Vormelle 0.1.2-beta");

        // Calling the controller directly clears the show without any of the console's questions.
        controller->new_project();
        console->open_last_project();
        EXPECT_EQ(controller->slide_count(), 2u);
        EXPECT_EQ(console->source_box()->toPlainText(), "One, typed");
        EXPECT_EQ(controller->project_identity().current_project_path, path);
    }

    TEST_F(ConsoleCommandsTest, OpenLastProjectWithoutAUsableFile)
    {
        // This path is never written, so it stands for a last project that has gone missing.
        const auto missing = app_dir.root() / "gone.sproj";
        open_console();
        console->open_last_project();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].title, "Open last project");
        // With no last_project setting, the command shows a message and nothing else.
        EXPECT_EQ(dialogs->shown[0].text, "No last project is saved yet.");

        // The console is rebuilt so that it starts from the updated settings; only its error box
        // is expected in the record.
        update_settings(SettingsMap { { "last_project", missing.string() } });
        console.reset();
        open_console();
        console->open_last_project();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].kind, "error");
        EXPECT_EQ(dialogs->shown[0].text, "Last project not found:\n" + missing.string());
        // A missing last project leaves the controller empty.
        EXPECT_TRUE(controller->empty());
    }

    TEST_F(ConsoleCommandsTest, OpenFailureIsShownAsOpenFailed)
    {
        open_console();
        // A truncated JSON file makes the project fail to load after the file has been chosen.
        dialogs->files.push_back(app_dir.root().write("bad.sproj", "{ not json"));
        LogCapture log;
        console->open_project();
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Open project", "Open failed" }));
        EXPECT_TRUE(log.contains("Open project failed"));
    }

    TEST_F(ConsoleCommandsTest, NewProjectAsksToSaveThenToClear)
    {
        open_console();
        load({ "One" });
        controller->mark_unsaved();
        const auto path = app_dir.root() / "kept.sproj";
        // Yes to saving, then a path for the Save As dialog, then Yes to clearing the project.
        dialogs->yes_no_cancel = { ui::Answer::yes };
        dialogs->files.push_back(path);
        dialogs->yes_no = { true };
        console->new_project();
        // Saving runs between the unsaved-changes question and the clear question.
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Unsaved changes", "Save project", "New project" }));
        EXPECT_EQ(dialogs->shown[0].text, "Save current project before creating a new project?");
        EXPECT_EQ(dialogs->shown[2].text, "Clear the current project?");
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(controller->empty());

        // "No" to saving goes on without the second question.
        load({ "One" });
        controller->mark_unsaved();
        // The record is cleared so that each part checks only its own dialogs.
        dialogs->shown.clear();
        dialogs->yes_no_cancel = { ui::Answer::no };
        console->new_project();
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Unsaved changes" }));
        EXPECT_TRUE(controller->empty());

        // "Cancel" keeps the show.
        load({ "One" });
        controller->mark_unsaved();
        dialogs->shown.clear();
        dialogs->yes_no_cancel = { ui::Answer::cancel };
        console->new_project();
        // Cancel keeps the one loaded slide.
        EXPECT_EQ(controller->slide_count(), 1u);
    }

    TEST_F(ConsoleCommandsTest, LiveLockRefusesProjectCommandsBeforeAnyDialog)
    {
        struct Case {
            // Each case calls one console command through a pointer to a member function and names
            // the status text it should set.
            void (ui::VormelleUI::*command)();
            const char* own_text;
        };
        const Case cases[] = {
            { &ui::VormelleUI::new_project, "New project blocked by Live Lock" },
            { &ui::VormelleUI::import_document, "Import blocked by Live Lock" },
            { &ui::VormelleUI::open_project, "Open project blocked by Live Lock" },
            { &ui::VormelleUI::open_last_project, "Open last project blocked by Live Lock" },
            { &ui::VormelleUI::import_correction_csv, "Correction import blocked by Live Lock" },
            { &ui::VormelleUI::update_from_revised_script, "Update from revised script blocked by Live Lock" },
        };
        open_console();
        load({ "One", "Two" });
        controller->set_live_lock(true);
        // Each command is refused at once under Live Lock and sets its own text in the danger
        // tone.
        for (const auto& c : cases) {
            (console.get()->*c.command)();
            EXPECT_EQ(console->header().status_label()->text().toStdString(), c.own_text);
            EXPECT_EQ(console->status_tone(), ui::MessageTone::danger);
        }
        // None of the commands got as far as a dialog, and the show keeps both slides.
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(controller->slide_count(), 2u);

        // Once the controller has refused something, its message is the one shown.
        controller->delete_current_slide();
        const std::string refusal = controller->get_live_lock_message();
        ASSERT_FALSE(refusal.empty());
        console->new_project();
        EXPECT_EQ(console->header().status_label()->text().toStdString(), refusal);
    }

    TEST_F(ConsoleCommandsTest, ExportsReportTheWrittenFile)
    {
        open_console();
        load({ "One", "Two" });
        const auto csv = app_dir.root() / "show.csv";
        dialogs->files.push_back(csv);
        console->export_csv();
        // The file dialog and the report box share the title "Export CSV"; the report box gives
        // the written path.
        ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Export CSV", "Export CSV" }));
        EXPECT_EQ(dialogs->shown[1].text, "Exported:\n" + csv.string());
        EXPECT_TRUE(std::filesystem::exists(csv));

        dialogs->shown.clear();
        // A folder where the file should go cannot be written.
        dialogs->files.push_back(app_dir.root().path());
        // The queued target is the scratch directory itself, so writing the HTML file fails and
        // the error box follows the file dialog.
        console->export_html();
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Export HTML", "Export failed" }));
    }

} // namespace
} // namespace vormelle::testing
