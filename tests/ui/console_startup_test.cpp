/*
 * Tests how the console starts. A file named at start is opened as a project whatever its
 * extension, or imported as a script, and a missing file or a folder gives a "Cannot open file"
 * error. Without a file, the last project from the settings is reopened unless the setting is off
 * or an autosave recovery is offered first. The File menu's recent list is checked too. The
 * fixture's scripted dialogs record each dialog shown and answer yes/no questions from a queue.
 * The start step has not finished when start returns, so results are polled with wait_for.
 */
#include "console_fixture.h"
#include "core/app/app_paths.h"
#include "core/app/settings.h"
#include "core/project/project_io.h"
#include "support/fixtures.h"

#include <QMenu>
#include <QMenuBar>

namespace vormelle::testing {
namespace {
    namespace fs = std::filesystem;

    class ConsoleStartupTest : public ConsoleFixture {
    protected:
        // Saves as JSON in the scratch folder with no backup or translator export, so the file
        // holds just the given texts.
        fs::path saved_project(const std::string& name, const std::vector<std::string>& texts)
        {
            const fs::path path = scratch / name;
            save_project(path, texts, std::nullopt, nlohmann::ordered_json::object(),
                ProjectSaveOptions { .force_json = true, .create_backup = false, .export_translator = false });
            return path;
        }

        // The console as it starts in the program: its start step runs by itself once it shows.
        void start(std::optional<fs::path> file = std::nullopt)
        {
            open_console();
            console->set_startup_file(std::move(file));
        }

        // Writes an autosave holding two slides from a separate controller, so the next start
        // finds a recovery to offer. The ASSERT only leaves this helper.
        void write_autosave()
        {
            ShowController earlier;
            earlier.restore_state(snapshot_of_texts({ "Autosaved one", "Autosaved two" }));
            ASSERT_TRUE(earlier.autosave_project(autosave_path()));
        }

        ScratchDir scratch;
    };

    TEST_F(ConsoleStartupTest, TheFileOfTheCommandLineIsOpenedOrImported)
    {
        const fs::path project = saved_project("Show.sproj", { "Project one", "Project two", "Project three" });
        // A project saved under a name that is no project extension is still a project.
        fs::copy_file(project, scratch / "Show copy.backup");
        struct Case {
            const char* name;
            fs::path file;
            std::size_t slides; // 0: nothing opened
            const char* error_title;
        };
        const std::vector<Case> cases {
            { "Project", project, 3, nullptr },
            { "ProjectUnderAnotherName", scratch / "Show copy.backup", 3, nullptr },
            { "Script", import_fixture("play.odt"), 15, nullptr },
            { "Missing", scratch / "gone.sproj", 0, "Cannot open file" },
            { "Folder", scratch.path(), 0, "Cannot open file" },
        };
        // Each case gets a new controller, so slides from an earlier case cannot satisfy its
        // count.
        for (const auto& example : cases) {
            SCOPED_TRACE(example.name);
            controller = std::make_shared<ShowController>();
            start(example.file);
            if (example.slides > 0) {
                ASSERT_TRUE(wait_for([&] { return controller->slide_count() == example.slides; }));
                EXPECT_TRUE(dialogs->shown.empty());
            } else {
                ASSERT_TRUE(wait_for([&] { return !dialogs->shown.empty(); }));
                EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { example.error_title }));
                // The error text must name the path that failed.
                EXPECT_NE(dialogs->shown[0].text.find(example.file.string()), std::string::npos)
                    << dialogs->shown[0].text;
                EXPECT_TRUE(controller->empty()) << "the console still starts, with no show";
            }
            console.reset();
        }
    }

    TEST_F(ConsoleStartupTest, TheLastProjectIsReopenedUnlessSwitchedOffOrARecoveryIsOffered)
    {
        const fs::path last = saved_project("Last.sproj", { "Last one", "Last two" });
        update_settings({ { "last_project", last.string() } });

        start();
        ASSERT_TRUE(wait_for([&] { return controller->slide_count() == 2; }));
        // The reopened project becomes the current one, not an import of its texts.
        EXPECT_EQ(controller->project_identity().current_project_path, last);
        EXPECT_TRUE(dialogs->shown.empty());
        console.reset();

        // A file given at start wins over the last project.
        controller = std::make_shared<ShowController>();
        // 15 slides from play.odt rather than the last project's 2.
        start(import_fixture("play.odt"));
        ASSERT_TRUE(wait_for([&] { return controller->slide_count() == 15; }));
        console.reset();

        update_settings({ { "reopen_last_project", false } });
        controller = std::make_shared<ShowController>();
        start();
        // A fixed wait, since the check is that nothing arrives.
        QTest::qWait(800);
        EXPECT_TRUE(controller->empty()) << "switched off in the Operator UI page";
        console.reset();

        // A pending recovery is offered instead; declined, the last project does not come in behind it.
        update_settings({ { "reopen_last_project", true } });
        // The last project is backdated by an hour, so the autosave written next is the newer
        // file.
        fs::last_write_time(last, fs::file_time_type::clock::now() - std::chrono::hours(1));
        write_autosave();
        controller = std::make_shared<ShowController>();
        start();
        // Queued after start but before the start step asks, so the recovery question gets this
        // No.
        dialogs->yes_no = { false };
        ASSERT_TRUE(wait_for([&] { return !dialogs->shown.empty(); }));
        // Gives a late reopening of the last project time to show up as a second dialog or as
        // slides.
        QTest::qWait(200);
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Autosave recovery" }));
        EXPECT_TRUE(controller->empty());
    }

    TEST_F(ConsoleStartupTest, RecentProjectsListsWhatWasOpenedNewestFirstWithMissingFilesGreyed)
    {
        const fs::path first = saved_project("First.sproj", { "First" });
        const fs::path second = saved_project("Second.sproj", { "Second" });
        // Reopening is off, so start loads nothing and the recent list comes only from the two
        // opens below.
        update_settings({ { "reopen_last_project", false } });
        open_console();
        for (const fs::path& path : { first, second }) {
            // The scripted file dialog returns this path to open_project.
            dialogs->files = { path };
            console->open_project();
        }
        // Removed after opening, so its entry must show as missing.
        fs::remove(first);

        QMenu* recent = nullptr;
        // The recent list is the first QMenu found under the File menu.
        for (QAction* action : console->menuBar()->actions())
            if (action->text() == "File")
                recent = action->menu()->findChild<QMenu*>();
        ASSERT_NE(recent, nullptr);
        // The test emits aboutToShow before reading the entries, as opening the menu would.
        emit recent->aboutToShow();
        const QList<QAction*> entries = recent->actions();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_TRUE(entries[0]->text().contains("Second.sproj")) << entries[0]->text().toStdString();
        EXPECT_TRUE(entries[0]->isEnabled());
        EXPECT_TRUE(entries[1]->text().contains("First.sproj") && entries[1]->text().endsWith("(missing)"))
            << entries[1]->text().toStdString();
        EXPECT_FALSE(entries[1]->isEnabled());

        // The list survives a restart through the settings file.
        const auto stored = load_settings()["recent_projects"];
        // Stored newest first, the same order as the menu.
        EXPECT_EQ(stored, nlohmann::ordered_json::array({ second.string(), first.string() }));

        // Choosing an entry opens it.
        entries[0]->trigger();
        EXPECT_EQ(controller->project_identity().current_project_path, second);
    }

} // namespace
} // namespace vormelle::testing
