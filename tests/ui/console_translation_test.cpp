// The console's translation commands: the volume question at 20,000 characters, and a job that runs beside the
// console while its slides appear through the tick.
#include "console_fixture.h"
#include "support/fake_translation_server.h"
#include "ui/console_text.h"

#include "ui/slide_editor_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vormelle::testing {
namespace {

    // Fixture whose translation jobs go to a fake server. The threshold tests show a question only
    // from 20,000 estimated characters up.
    class ConsoleTranslationTest : public ConsoleFixture {
    protected:
        void SetUp() override
        {
            ConsoleFixture::SetUp();
            // Each job this fixture starts talks to the fake server with a fixed key; the source
            // and target languages pass through unchanged.
            controller->translation_jobs().set_client_factory(
                [this](const std::string& source, const std::string& target) {
                    TranslationServiceConfig config;
                    config.base_url = server.url();
                    config.api_key = "console-test-key";
                    return make_translation_client(config, source, target);
                });
        }

        // Slides whose estimate is `characters` in all.
        void load_characters(long long characters)
        {
            // For 19999: 9999 'a' in the first slide and 10000 'b' in the second, since the odd
            // character goes to the second.
            const long long half = characters / 2;
            load({ std::string(static_cast<std::size_t>(half), 'a'),
                std::string(static_cast<std::size_t>(characters - half), 'b') });
        }

        FakeTranslationServer server;
    };

    TEST_F(ConsoleTranslationTest, JustBelowTheThresholdStartsWithoutAQuestion)
    {
        open_console();
        load_characters(19999);
        console->translate_missing();
        controller->translation_jobs().wait();
        EXPECT_TRUE(dialogs->shown.empty());
        // Two slides led to two requests, with no question asked at 19,999.
        EXPECT_EQ(server.request_count(), 2U);
    }

    TEST_F(ConsoleTranslationTest, AtTheThresholdItAsksAndANoSendsNothing)
    {
        open_console();
        load_characters(20000);
        // The queued No answers the volume question.
        dialogs->yes_no = { false };
        console->translate_missing_secondary();
        controller->translation_jobs().wait();
        ASSERT_EQ(dialogs->titles(), std::vector<std::string> { "Translation volume" });
        // The count is printed with thousands grouped, and "translation 2" names the translation
        // being refreshed.
        EXPECT_EQ(dialogs->shown[0].text,
            "This translation 2 refresh may send about 20,000 characters to the active translation provider.\n\n"
            "Depending on the provider, this can have a cost. Continue?");
        EXPECT_EQ(server.request_count(), 0U);
        EXPECT_FALSE(controller->translation_jobs().active());
    }

    TEST_F(ConsoleTranslationTest, TheTranslatedSlideAppearsThroughTheTickWhileTheConsoleRuns)
    {
        open_console();
        load({ "Bonsoir" });
        console->translate_missing();
        // The slide text appears only once tick runs, so each poll calls it before reading the
        // translation box.
        EXPECT_TRUE(wait_for([&] {
            console->tick();
            return console->translation_box()->toPlainText() == "[fr] Bonsoir";
        }));
        controller->translation_jobs().wait();
    }

    TEST_F(ConsoleTranslationTest, TheEditorButtonsAndTheSlidesMenuStartTheJobs)
    {
        open_console();
        load({ "Bonsoir", "Merci" });
        ui::SlideEditorWindow* editor = console->editor().open();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->button("Translate missing 1")->isEnabled());
        editor->button("Translate missing 1")->click();
        controller->translation_jobs().wait();
        EXPECT_EQ(controller->show().record(0)->translation_1, "[fr] Bonsoir");
        EXPECT_EQ(controller->show().record(1)->translation_1, "[fr] Merci");

        QAction* second = nullptr;
        for (QAction* menu : console->menuBar()->actions())
            if (menu->text() == "Slides")
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == "Translate missing 2")
                        second = item;
        ASSERT_NE(second, nullptr);
        // Counted after the first job, so only requests for translation 2 are compared.
        const std::size_t before = server.request_count();
        second->trigger();
        controller->translation_jobs().wait();
        EXPECT_GT(server.request_count(), before) << "translation 2 was asked for";
        EXPECT_FALSE(controller->show().record(0)->translation_2.empty());
    }

    // The Slides menu's item with this text; null when there is none.
    QAction* slides_menu_item(ui::VormelleUI& console, const QString& text)
    {
        for (QAction* menu : console.menuBar()->actions())
            if (menu->text() == "Slides")
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == text)
                        return item;
        return nullptr;
    }

    // A service that answers only after a minute: the request of a job is in flight for as long as a test needs.
    FakeReply slow_answer(const ReceivedRequest&) { return FakeReply { .delay = std::chrono::minutes(1) }; }

    TEST_F(ConsoleTranslationTest, TheRunningJobShowsItsProgressAndTheOperatorCancelsIt)
    {
        struct Case {
            const char* name;
            std::function<void(ui::VormelleUI&)> cancel;
        };
        // Both cancel routes must give the same result: the first case uses the Slides menu, the
        // second the editor's button.
        const Case cases[] = {
            { "Slides menu",
                [](ui::VormelleUI& console) { slides_menu_item(console, "Cancel translation")->trigger(); } },
            { "editor",
                [](ui::VormelleUI& console) { console.editor().open()->button("Cancel translation")->click(); } },
        };
        open_console();
        for (const Case& c : cases) {
            // A server of its own for each case: the fake serves one connection at a time, and the abandoned one
            // keeps it busy.
            FakeTranslationServer slow;
            slow.set_responder(slow_answer);
            // Replaces the fixture's factory for this case. `slow` is captured by reference and
            // ends with the iteration, after wait has ended the job.
            controller->translation_jobs().set_client_factory(
                [&slow](const std::string& source, const std::string& target) {
                    TranslationServiceConfig config;
                    config.base_url = slow.url();
                    config.api_key = "console-test-key";
                    return make_translation_client(config, source, target);
                });
            auto& server = slow;
            load({ "Bonsoir", "Merci", "Adieu" });
            const std::size_t before = server.request_count();
            console->translate_missing();
            // Waits until the first slide's request has reached the server.
            ASSERT_TRUE(wait_for([&] { return server.request_count() > before; })) << c.name;
            console->refresh_all();
            // Three slides are loaded, and the job line reports 1 of them.
            EXPECT_EQ(console->translation_job_line(), "Translation running: 1 / 3 slides") << c.name;
            const auto started = std::chrono::steady_clock::now();
            c.cancel(*console);
            EXPECT_EQ(console->header().status_label()->text(), "Translation cancelled") << c.name;
            controller->translation_jobs().wait();
            // Despite the minute-long reply, wait must return in under two seconds, because the
            // cancel drops the request in flight.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
                << c.name << ": the request in flight was abandoned";
            EXPECT_FALSE(controller->translation_jobs().active()) << c.name;
            EXPECT_EQ(controller->show().record(0)->translation_1, "") << c.name << ": nothing written";
            // Exactly one request, the abandoned one; no later slide was sent.
            EXPECT_EQ(server.request_count(), before + 1) << c.name << ": no request after the cancel";
            EXPECT_EQ(console->translation_job_line(), "") << c.name;
        }
    }

    TEST_F(ConsoleTranslationTest, ClosingDuringARequestCancelsTheJobWithinTwoSeconds)
    {
        open_console();
        server.set_responder(slow_answer);
        load({ "Bonsoir", "Merci" });
        console->translate_missing();
        ASSERT_TRUE(wait_for([&] { return server.request_count() > 0; }));
        ASSERT_TRUE(controller->translation_jobs().active());
        const auto started = std::chrono::steady_clock::now();
        // close returns true and must end the running job first, within two seconds, before the
        // close action counted below runs once.
        EXPECT_TRUE(console->close());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_FALSE(controller->translation_jobs().active()) << "the worker is gone before the console";
        EXPECT_EQ(close_actions, 1);
        // The window goes with its dispatcher's context; nothing posted later may reach it.
        console.reset();
        // Runs anything posted after the console is gone; the count must stay at one request.
        QApplication::processEvents();
        EXPECT_EQ(server.request_count(), 1u);
    }

    TEST(ConsoleTextTranslation, TheJobLineSaysHowFarItIsOrThatItStops)
    {
        EXPECT_EQ(ui::translation_job_text(0, 12, false), "Translation running: 0 / 12 slides");
        // Progress is capped at the total, so 20 of 12 shows 12 / 12. The stopping flag replaces
        // the counts entirely.
        EXPECT_EQ(ui::translation_job_text(20, 12, false), "Translation running: 12 / 12 slides");
        EXPECT_EQ(ui::translation_job_text(3, 12, true), "Translation stopping...");
    }

    TEST(ConsoleTextTranslation, ThousandsAreGroupedWithCommas)
    {
        EXPECT_EQ(ui::group_thousands(0), "0");
        EXPECT_EQ(ui::group_thousands(999), "999");
        EXPECT_EQ(ui::group_thousands(25000), "25,000");
        EXPECT_EQ(ui::group_thousands(1234567), "1,234,567");
    }

} // namespace
} // namespace vormelle::testing
