/*
 * Tests the console's output and web features by calling its methods or clicking its Qt widgets:
 * going to a slide by number or by double click, starting and refusing the web server, the
 * audience link and QR code, the re-split preview, the font scale presets, the backend setup page,
 * counting connected phones, and the menus and shortcut help. Dialogs go through the fixture's
 * scripted `dialogs` object, which takes answers from its queues (texts, files, yes_no, windows)
 * in order and records every dialog in `shown`. Web tests use real loopback sockets on free ports,
 * and TearDown stops any web backend that is still running.
 */
#include "console_fixture.h"
#include "support/http_client.h"

#include "output/web_backend.h"
#include "ui/setup_center_window.h"
#include "ui/tick_snapshot.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vormelle::testing {
namespace {

    // Does nothing unless VORMELLE_SHOT_DIR is set. Otherwise it processes pending events so the
    // widget is fully painted, then saves it as "<folder>/<name>.png".
    void save_window_picture(QWidget& widget, const char* name)
    {
        const char* folder = std::getenv("VORMELLE_SHOT_DIR");
        if (!folder)
            return;
        QApplication::processEvents();
        widget.grab().save(QString("%1/%2.png").arg(folder, name), "PNG");
    }

    // A loopback port held by a listening socket for the test's lifetime.
    class BusyPort {
    public:
        BusyPort()
        {
            // A TCP socket bound to loopback on port 0, so the system picks a free port. listen()
            // keeps the port taken, so any server later started on it fails to bind.
            m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = 0;
            ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::listen(m_socket, 1);
            socklen_t length = sizeof address;
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
            // Converted to host byte order so it can be handed straight to use_port.
            port = ntohs(address.sin_port);
        }
        // Closing the socket frees the port at the end of the test.
        ~BusyPort() { ::close(m_socket); }
        // Copying is deleted so that only one object ever closes the socket.
        BusyPort(const BusyPort&) = delete;
        BusyPort& operator=(const BusyPort&) = delete;
        int port = 0;

    private:
        int m_socket = -1;
    };

    class ConsoleOutputTest : public ConsoleFixture {
    protected:
        // Stops the web backend before the fixture tears down, so no server outlives the test.
        // web_backend() can be empty if no test step created one.
        void TearDown() override
        {
            if (const auto web = controller->output_manager().web_backend())
                web->stop();
            ConsoleFixture::TearDown();
        }
        void use_port(int port)
        {
            controller->set_web_server_settings("127.0.0.1", port, false, "");
            console->setup().reread_web_fields();
        }
        // The header's status line as a std::string, used for both equality and prefix checks.
        std::string status_text() const { return console->header().status_label()->text().toStdString(); }
    };

    // Under Live Lock, go-to-slide still works because it is navigation. Typed numbers count from
    // 1, surrounding spaces are trimmed, and numbers outside the show go to its ends: "999" goes
    // to index 19, and "0" or "-4" go to index 0.
    TEST_F(ConsoleOutputTest, GoToSlideAsksForANumberAndClampsIt)
    {
        open_console();
        std::vector<std::string> texts;
        for (int n = 1; n <= 20; ++n)
            texts.push_back("Line " + std::to_string(n));
        load(texts);
        controller->set_live_lock(true);
        struct Case {
            const char* typed;
            std::size_t index;
        };
        // Navigation, so Live Lock allows it; numbers outside the show go to its ends.
        for (const Case& step :
            { Case { "12", 11 }, Case { " 3 ", 2 }, Case { "999", 19 }, Case { "0", 0 }, Case { "-4", 0 } }) {
            // Each go_to_slide call takes one queued text as the operator's answer.
            dialogs->texts.push_back(step.typed);
            console->go_to_slide();
            EXPECT_EQ(controller->current_index(), step.index) << step.typed;
        }
        // "twelve" triggers an error dialog, and nullopt acts as a cancelled input. Neither one
        // moves the slide away from index 0.
        dialogs->texts = { std::string("twelve"), std::nullopt };
        console->go_to_slide();
        console->go_to_slide();
        EXPECT_EQ(controller->current_index(), 0u);
        // Eight dialogs in total: five inputs (0 to 4), the input for "twelve" (5), its error (6),
        // and the cancelled input (7).
        ASSERT_EQ(dialogs->shown.size(), 8u);
        EXPECT_EQ(dialogs->shown[6].kind, "error");
        EXPECT_EQ(dialogs->shown[6].title, "Go to slide");
        EXPECT_EQ(dialogs->shown[6].text, "Not a slide number: twelve");
    }

    TEST_F(ConsoleOutputTest, CtrlGWorksWhileTyping)
    {
        open_console();
        load({ "One", "Two", "Three" });
        // With focus in the source text box, Ctrl+G must still reach the console rather than the
        // editor.
        focus(console->source_box());
        dialogs->texts.push_back("3");
        press(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(controller->current_index(), 2u);
        // After the jump, the box shows the text of the slide that was reached.
        EXPECT_EQ(console->source_box()->toPlainText(), "Three");
    }

    TEST_F(ConsoleOutputTest, DoubleClickOnTheUpcomingListGoesToThatSlide)
    {
        open_console();
        load({ "One", "Two", "Three", "Four", "Five" });
        // The window is sized and shown so the list has a real layout and cursorRect gives usable
        // coordinates.
        console->resize(1400, 900);
        console->show();
        QApplication::processEvents();
        QTextEdit* upcoming = console->upcoming_box();
        const QTextBlock third_line = upcoming->document()->findBlockByNumber(2);
        // The list starts at the slide after the current one, so at index 0 the block numbered 2
        // is "4. Four", which is index 3.
        ASSERT_TRUE(third_line.text().startsWith("4. ")) << third_line.text().toStdString();
        // The click lands 20 pixels to the right of the line's centre, still on that line.
        const QPoint where = upcoming->cursorRect(QTextCursor(third_line)).center() + QPoint(20, 0);
        QTest::mouseDClick(upcoming->viewport(), Qt::LeftButton, Qt::NoModifier, where);
        EXPECT_EQ(controller->current_index(), 3u);
        const QTextBlock end = upcoming->document()->findBlockByNumber(1);
        // 200 pixels below the second block is past the end of the list's text, so the double
        // click hits no slide.
        QTest::mouseDClick(upcoming->viewport(), Qt::LeftButton, Qt::NoModifier,
            upcoming->cursorRect(QTextCursor(end)).center() + QPoint(0, 200));
        EXPECT_EQ(controller->current_index(), 3u) << "below the last line nothing moves";
    }

    TEST_F(ConsoleOutputTest, WebServerStartsFromTheConsoleAndServesThePacketAndTheAudiencePage)
    {
        open_console();
        load({ "Hello audience", "Second line" });
        use_port(free_tcp_port());
        console->start_web_projection();
        const auto web = controller->output_manager().web_backend();
        ASSERT_TRUE(web && web->get_status().ready) << status_text();
        // The packet URL serves the current slide's text, and the local audience URL serves an
        // HTML page.
        const HttpReply packet = http_fetch(web->packet_url());
        EXPECT_EQ(packet.status, 200);
        EXPECT_NE(packet.body.find("Hello audience"), std::string::npos);
        const HttpReply page = http_fetch(controller->get_web_audience_url({}, UrlScope::local));
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.content_type.find("text/html"), std::string::npos);

        // A phone that comes along repaints the backend line only: typing in the boxes stays.
        console->tick();
        // The client count is read before the fetch; the packet request made after it counts as a
        // new connection.
        const int clients = web->get_status().connected_clients;
        console->source_box()->setPlainText("Typed while a phone connects");
        http_fetch(web->packet_url());
        // Each poll ticks the console so it can notice the new client; the typed text checked
        // afterwards shows that only the backend line was repainted.
        EXPECT_TRUE(wait_for([&] {
            console->tick();
            return web->get_status().connected_clients > clients;
        }));
        console->tick();
        EXPECT_EQ(console->source_box()->toPlainText(), "Typed while a phone connects");

        console->stop_output_backend();
        EXPECT_FALSE(web->get_status().running);
    }

    TEST_F(ConsoleOutputTest, WebServerRefusalsAndFailures)
    {
        open_console();
        load({ "One" });
        struct Case {
            const char* port;
            const char* reason;
        };
        for (const Case& bad :
            { Case { "0", "Port must be between 1 and 65535" }, Case { "70000", "Port must be between 1 and 65535" },
                Case { "eighty", "'eighty' is not a whole number" } }) {
            dialogs->shown.clear();
            console->setup().web_fields().port = bad.port;
            EXPECT_FALSE(console->setup().apply_web_server_fields(true)) << bad.port;
            ASSERT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(dialogs->shown[0].title, "Web server");
            EXPECT_EQ(dialogs->shown[0].text, std::string("Invalid web server port:\n") + bad.reason);
        }

        // BusyPort keeps a listening socket on the port, so the start fails with a danger-toned
        // status.
        BusyPort busy;
        use_port(busy.port);
        console->start_web_projection();
        // rfind with position 0 acts as a starts-with check; the rest of the message comes from
        // the failed bind.
        EXPECT_EQ(status_text().rfind("Web server could not start: ", 0), 0u) << status_text();
        EXPECT_EQ(console->status_tone(), ui::MessageTone::danger);

        // Under Live Lock the start is refused even on a free port, and the status mentions that
        // it was blocked.
        controller->set_live_lock(true);
        use_port(free_tcp_port());
        console->start_web_projection();
        EXPECT_FALSE(controller->output_manager().web_backend()->get_status().running) << "refused under Live Lock";
        EXPECT_NE(status_text().find("blocked"), std::string::npos) << status_text();
    }

    TEST_F(ConsoleOutputTest, CopyAudienceLinkOpensTheServerToTheNetwork)
    {
        open_console();
        load({ "One" });
        use_port(free_tcp_port());
        console->copy_web_audience_link();
        EXPECT_EQ(status_text(), "Audience link copied");
        EXPECT_TRUE(controller->settings().web_projection_lan);
        EXPECT_EQ(controller->settings().web_projection_host, "0.0.0.0");
        const std::string url = QApplication::clipboard()->text().toStdString();
        EXPECT_EQ(url, controller->get_web_audience_url());
        EXPECT_NE(url.find("/audience"), std::string::npos);
        EXPECT_TRUE(controller->get_audience_status().value("running", false));

        // Opening a link goes through the dialogs' URL recorder, passing the "original" variant on
        // to get_web_audience_url.
        console->open_web_audience_link("original");
        ASSERT_EQ(dialogs->urls.size(), 1u);
        EXPECT_EQ(dialogs->urls[0], controller->get_web_audience_url("original"));
    }

    TEST_F(ConsoleOutputTest, PublicAddressIsKeptAndAQrCodeIsSaved)
    {
        open_console();
        load({ "One" });
        // With a public base URL set, the QR code uses that URL, so the LAN setting stays off.
        controller->set_web_server_settings("127.0.0.1", free_tcp_port(), false, "https://show.example.org");
        console->setup().reread_web_fields();
        const auto path = app_dir.root() / "qr.png";
        // The queued path answers the save-file dialog; the status line shows only its file name.
        dialogs->files.push_back(path);
        console->create_web_audience_qr();
        EXPECT_FALSE(controller->settings().web_projection_lan) << "a public address needs no LAN switch";
        EXPECT_EQ(status_text(), "QR code saved: qr.png");
        std::ifstream png(path, std::ios::binary);
        // Reads the first 8 bytes and compares them with the fixed PNG file signature.
        std::string signature(8, '\0');
        png.read(signature.data(), 8);
        EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));

        // The server is stopped before the settings change, so the second QR request works from
        // the new settings.
        controller->output_manager().web_backend()->stop();
        controller->set_web_server_settings(
            "127.0.0.1", free_tcp_port(), false, "https://show.example.org/" + std::string(150, 'a'));
        dialogs->files.push_back(app_dir.root() / "long.png");
        console->create_web_audience_qr();
        ASSERT_FALSE(dialogs->shown.empty());
        EXPECT_EQ(dialogs->shown.back().title, "Audience QR code");
        EXPECT_EQ(dialogs->shown.back().text, "QR link is too long. Use a shorter public URL.");
        EXPECT_FALSE(std::filesystem::exists(app_dir.root() / "long.png"));
    }

    TEST_F(ConsoleOutputTest, ResplitPreviewListsTwentySlidesAndAppliesOnYes)
    {
        open_console();
        std::string play;
        // Twenty-five paragraphs separated by blank lines import as more than twenty slides, so
        // the preview has to cut its list at 20.
        for (int n = 1; n <= 25; ++n)
            play += "Line number " + std::to_string(n) + " of the play.\n\n";
        dialogs->files.push_back(app_dir.root().write("play.txt", play));
        console->import_document();
        const std::size_t before = controller->slide_count();
        ASSERT_GT(before, 20u);

        // Under Live Lock, re-splitting is refused with both a dialog and a status line, and no
        // preview is shown.
        controller->set_live_lock(true);
        console->preview_resplit();
        ASSERT_EQ(dialogs->shown.back().title, "Automatic split");
        EXPECT_EQ(dialogs->shown.back().text, "Re-split is blocked while Live Lock is active.");
        EXPECT_EQ(status_text(), "Re-split blocked by Live Lock");
        controller->set_live_lock(false);

        // Answering no to the preview means the re-split is not applied.
        dialogs->yes_no = { false };
        console->preview_resplit();
        const std::string& text = dialogs->shown.back().text;
        EXPECT_EQ(dialogs->shown.back().title, "Preview automatic split");
        EXPECT_EQ(text.rfind("Old slide count: " + std::to_string(before) + "\nNew slide count: ", 0), 0u) << text;
        EXPECT_NE(text.find("\n\nTranslations are preserved only on exact original-text matches.\n\nFirst 20 slides:"),
            std::string::npos);
        EXPECT_NE(text.find("1. Line number 1 of the play."), std::string::npos);
        // The tail counts the slides that were left out of the list; for example, 25 old slides
        // would give "... 5 more".
        EXPECT_NE(
            text.find("\n\n... " + std::to_string(before - 20) + " more\n\nApply this re-split?"), std::string::npos)
            << text;

        // A new project has no imported original text, so there is nothing to re-split.
        controller->new_project();
        console->preview_resplit();
        EXPECT_EQ(dialogs->shown.back().text, "No original imported text is available for re-splitting this project.");
    }

    TEST_F(ConsoleOutputTest, FontScaleAndRatioPresets)
    {
        open_console();
        load({ "One" });
        struct Case {
            const char* typed;
            double x;
            double y;
        };
        // Two numbers separated by a space or by a comma both set the x and y scale.
        for (const Case& step : { Case { "1.2 0.9", 1.2, 0.9 }, Case { "1.1, 1.05", 1.1, 1.05 } }) {
            dialogs->texts.push_back(step.typed);
            console->edit_font_scale();
            EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_x, step.x) << step.typed;
            EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_y, step.y) << step.typed;
        }
        // A word is rejected with a status message, and the previous value of 1.1 stays.
        dialogs->texts.push_back("wide");
        console->edit_font_scale();
        EXPECT_EQ(status_text(), "Invalid projection scale values");
        EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_x, 1.1);

        // The presets set fixed values: LED wide sets 1.2 by 0.95, compact vertical sets y to
        // 0.82, and reset sets both back to 1.0.
        console->led_wide_preset();
        EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_x, 1.2);
        EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_y, 0.95);
        console->compact_vertical_preset();
        EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_y, 0.82);
        console->reset_ratio();
        EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_x, 1.0);
        EXPECT_DOUBLE_EQ(controller->settings().look.font.scale_y, 1.0);
    }

    TEST_F(ConsoleOutputTest, WebServerSettingsOpenTheSetupPageThatAppliesOnlyAGoodPort)
    {
        open_console();
        load({ "One" });
        console->open_web_server_settings();
        ui::SetupCenterWindow* window = console->setup().window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title_label()->text(), "Backend / Projection Window");
        // Looks the page up again on every call, then types a port and a public URL and clicks
        // Apply.
        const auto apply = [&](const char* port) {
            QWidget* page = console->setup().window()->page();
            page->findChild<ui::NumberField*>("web_port")->set_text(port);
            page->findChild<QLineEdit*>("web_public_url")->setText("show.example.org");
            page->findChild<QPushButton*>("setup.backend_window.apply_button")->click();
        };
        // 99999 is out of range, so the whole Apply is refused: the port stays at 8080 and the
        // public URL is not saved either.
        apply("99999");
        EXPECT_EQ(controller->settings().web_projection_port, 8080);
        EXPECT_EQ(controller->settings().web_projection_public_base_url, "");
        // With a good port, both typed values are stored.
        apply("8123");
        EXPECT_EQ(controller->settings().web_projection_port, 8123);
        EXPECT_EQ(controller->settings().web_projection_public_base_url, "show.example.org");
        // The first dialog comes from the refused 99999; the successful Apply is not expected to
        // add one before it.
        ASSERT_GE(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].title, "Web server");
        EXPECT_EQ(dialogs->shown[0].text, "Invalid web server port:\nPort must be between 1 and 65535");
    }

    // The Start buttons use what is typed on the page (checked as Apply checks it), not the stored settings; the
    // audience server's switch to the local network shows on the page, with the address the phones use.
    TEST_F(ConsoleOutputTest, StartButtonsUseThePagesTypedValues)
    {
        open_console();
        load({ "One" });
        console->open_web_server_settings();
        const auto page = [&] { return console->setup().window()->page(); };
        const int typed_port = free_tcp_port();
        // The port typed on the page, not the stored settings, is what Start uses, and starting
        // also stores it.
        page()->findChild<ui::NumberField*>("web_port")->set_text(QString::number(typed_port));
        page()->findChild<QLineEdit*>("web_host")->setText("127.0.0.1");
        page()->findChild<QPushButton*>("setup.backend.start_web")->click();
        const auto web = controller->output_manager().web_backend();
        ASSERT_TRUE(web && web->get_status().ready) << status_text();
        EXPECT_EQ(controller->settings().web_projection_port, typed_port);
        EXPECT_NE(web->packet_url().find(":" + std::to_string(typed_port) + "/"), std::string::npos)
            << web->packet_url();
        web->stop();

        // A typed host Apply would refuse is refused by Start too.
        dialogs->shown.clear();
        // A host with a space fails the same check Apply uses, so Start shows one dialog and the
        // server stays stopped.
        page()->findChild<QLineEdit*>("web_host")->setText("my host");
        page()->findChild<QPushButton*>("setup.backend.start_web")->click();
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].title, "Web server");
        EXPECT_FALSE(web->get_status().running);

        // The audience server needs the network: the page shows LAN on and host 0.0.0.0 once it started.
        const int audience_port = free_tcp_port();
        page()->findChild<QLineEdit*>("web_host")->setText("127.0.0.1");
        page()->findChild<QCheckBox*>("web_lan")->setChecked(false);
        page()->findChild<ui::NumberField*>("web_port")->set_text(QString::number(audience_port));
        console->start_audience_server();
        EXPECT_TRUE(controller->get_audience_status().value("running", false));
        EXPECT_EQ(controller->settings().web_projection_port, audience_port);
        EXPECT_TRUE(page()->findChild<QCheckBox*>("web_lan")->isChecked());
        EXPECT_EQ(page()->findChild<QLineEdit*>("web_host")->text(), "0.0.0.0");
        const std::string url = controller->get_web_audience_url();
        ASSERT_FALSE(url.empty());
        // The status line gives the address the phones use, which includes the typed port.
        EXPECT_EQ(status_text(), "Audience server on the local network (LAN on, host 0.0.0.0). Phones use " + url);
        EXPECT_NE(url.find(std::to_string(audience_port)), std::string::npos);
    }

    // Phones connected to the audience server are counted in the sidebar while the projection uses the window
    // backend, and a phone coming repaints it within a tick.
    TEST_F(ConsoleOutputTest, TheAudienceLineCountsThePhonesBesideTheWindowBackend)
    {
        open_console();
        load({ "One" });
        use_port(free_tcp_port());
        // The projection uses the window backend while the audience server runs beside it, so the
        // sidebar's audience line counts phones separately from the projection.
        console->select_window_backend();
        console->set_audience_mode(true);
        console->start_audience_server();
        ASSERT_TRUE(controller->get_audience_status().value("running", false)) << status_text();
        ASSERT_NE(controller->get_output_backend_status().value("backend_name", std::string()), "web")
            << "the projection does not use the web server";
        QLabel* audience = nullptr;
        // Finds the sidebar label by its "Audience" prefix; if several match, the last one found
        // is used.
        for (auto* label : console->findChildren<QLabel*>())
            if (label->text().startsWith("Audience"))
                audience = label;
        ASSERT_NE(audience, nullptr);
        console->tick();
        const QString before = audience->text();

        // A phone: the audience page's event stream, held open.
        const std::string url = controller->get_web_audience_url({}, UrlScope::local);
        const std::size_t path_start = url.find('/', url.find("://") + 3);
        const int phone = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is taken from the settings that use_port wrote, converted to network byte
        // order.
        address.sin_port = htons(static_cast<std::uint16_t>(controller->settings().web_projection_port));
        ASSERT_EQ(::connect(phone, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // A raw request for the page's event stream; the socket stays open until the end, so the
        // server counts one connected client.
        const std::string request = "GET " + url.substr(path_start) + "/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(::send(phone, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        // Each poll ticks the console; the label should change within one tick of the phone
        // connecting.
        EXPECT_TRUE(wait_for(
            [&] {
                console->tick();
                return audience->text() != before;
            },
            5000));
        EXPECT_EQ(audience->text(), "Audience: ON | clients 1");
        EXPECT_EQ(ui::audience_client_count(*controller), 1);
        ::close(phone);
    }

    TEST_F(ConsoleOutputTest, MenusShowTheirKeysAndHelpListsTheLiveKeys)
    {
        open_console();
        std::set<QString> texts;
        // Collects the item texts from every top-level menu. A tab separates each label from its
        // shortcut, as in "Save\tCtrl+S".
        for (QAction* menu : console->menuBar()->actions())
            for (QAction* item : menu->menu()->actions())
                texts.insert(item->text());
        for (const char* expected : { "Save\tCtrl+S", "Save as...\tCtrl+Shift+S", "Go to slide...\tCtrl+G",
                 "Search / Replace\tCtrl+F", "Undo\tCtrl+Z", "Redo\tCtrl+Y", "Panic black\tB", "Pause output\tP",
                 "Resume output\tR", "Send current slide again\tEscape", "Delete current slide\tDelete",
                 "Slide / translation editor...", "Save audience QR code...", "Keyboard shortcuts" })
            EXPECT_TRUE(texts.contains(expected)) << expected;

        // The queued callback runs when the help dialog opens and checks that each live key
        // appears as its own label; "Right, Down, Page Down, Space" is a single label.
        dialogs->windows.push_back([](QDialog& window) {
            QStringList labels;
            for (auto* label : window.findChildren<QLabel*>())
                labels << label->text();
            for (const char* key :
                { "B", "P", "R", "Escape", "Delete", "Ctrl+G", "Right, Down, Page Down, Space", "Left, Up, Page Up" })
                EXPECT_TRUE(labels.contains(key)) << key;
            save_window_picture(window, "keyboard_shortcuts");
        });
        console->show_keyboard_shortcuts();
        // Exactly one dialog, the shortcut help, was opened.
        ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Keyboard shortcuts" }));
    }

} // namespace
} // namespace vormelle::testing
