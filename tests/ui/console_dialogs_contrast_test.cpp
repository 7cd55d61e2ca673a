// The console's real message boxes and file dialogs, opened by its own commands over the console window: every
// label and button text stands out from the background behind it by more than 4.5:1. With VORMELLE_TEST_PICTURES
// set to a folder, each dialog's picture is written there for a person to look at.
#include "console_fixture.h"
#include "core/project/project_io.h"
#include "ui/search_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>

namespace vormelle::testing {
namespace {

    namespace fs = std::filesystem;

    double channel_luminance(int value)
    {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }

    double luminance(QRgb colour)
    {
        return 0.2126 * channel_luminance(qRed(colour)) + 0.7152 * channel_luminance(qGreen(colour))
            + 0.0722 * channel_luminance(qBlue(colour));
    }

    double contrast(QRgb a, QRgb b)
    {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The contrast of the text in one part of a picture: the background is the part's most common colour, the text
    // the colour of at least `minimum_pixels` pixels that stands out most from it (the cores of the glyph strokes;
    // anti-aliased edges only blend the two).
    double text_contrast(const QImage& picture, const QRect& part, int minimum_pixels = 4)
    {
        std::map<QRgb, int> counts;
        const QRect inside = part.intersected(picture.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[picture.pixel(x, y) | 0xff000000u];
        if (counts.empty())
            return 0;
        QRgb background = counts.begin()->first;
        for (const auto& [colour, count] : counts)
            if (count > counts[background])
                background = colour;
        double best = 1.0;
        for (const auto& [colour, count] : counts)
            if (count >= minimum_pixels)
                best = std::max(best, contrast(colour, background));
        return best;
    }

    // One dialog the console will open: what to do with it once it has been looked at.
    struct Expected {
        QString title;
        std::function<void(QWidget*)> answer;
    };

    class ConsoleDialogsContrast : public ConsoleFixture {
    protected:
        // Opens the console with the real dialogs.
        void open_real_console()
        {
            console = std::make_unique<ui::VormelleUI>(
                controller, nullptr, [] {}, nullptr);
            console->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
        }

        // Runs `command`; each dialog it opens is checked, pictured and answered in the order of `expected`.
        void run_with_dialogs(const std::function<void()>& command, std::deque<Expected> expected)
        {
            QTimer watcher;
            watcher.setInterval(30);
            // Guarded: two dialogs built one after the other on the same stack frame share an address, so a raw
            // pointer would take the second for the first and never answer it.
            std::vector<QPointer<QWidget>> answered;
            const auto seen = [&answered](QWidget* widget) {
                return std::any_of(answered.begin(), answered.end(),
                    [widget](const QPointer<QWidget>& known) { return known == widget; });
            };
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                if (expected.empty())
                    return;
                // A question is modal; a report window or a message box is not, so the show goes on behind it.
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog == nullptr || seen(dialog))
                    for (QWidget* widget : QApplication::topLevelWidgets())
                        if (qobject_cast<QDialog*>(widget) && widget->isVisible() && !seen(widget)) {
                            dialog = widget;
                            break;
                        }
                if (dialog == nullptr || seen(dialog) || !dialog->isVisible())
                    return;
                answered.emplace_back(dialog);
                Expected step = std::move(expected.front());
                expected.pop_front();
                // Let the dialog lay itself out and paint before it is pictured.
                QTimer::singleShot(150, dialog, [this, dialog, step] {
                    check_dialog(dialog, step.title);
                    step.answer(dialog);
                });
                // A dialog the answer did not close would hold the test forever.
                QTimer::singleShot(5000, dialog, [dialog] {
                    if (auto* open = qobject_cast<QDialog*>(dialog); open && open->isVisible()) {
                        ADD_FAILURE() << "still open: " << open->windowTitle().toStdString();
                        open->reject();
                    }
                });
            });
            watcher.start();
            command();
            // A message box that asks nothing does not hold the command: it is answered after the command returned.
            for (int waited = 0; !expected.empty() && waited < 5000; waited += 10)
                QTest::qWait(10);
            QTest::qWait(200);
            watcher.stop();
            EXPECT_TRUE(expected.empty()) << "a dialog did not open: " << expected.front().title.toStdString();
            EXPECT_FALSE(checked.empty());
        }

        void check_dialog(QWidget* dialog, const QString& title)
        {
            EXPECT_EQ(dialog->windowTitle(), title);
            const QImage picture = dialog->grab().toImage();
            if (const char* folder = std::getenv("VORMELLE_TEST_PICTURES"))
                picture.save(
                    QString("%1/dialog_%2.png").arg(folder, QString(title).replace(' ', '_').replace('/', '-')));
            int texts = 0;
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                QString text;
                if (const auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                else if (const auto* button = qobject_cast<QPushButton*>(widget))
                    text = button->text();
                // A row scrolled out of a report window's body is not on the picture to be measured.
                if (text.trimmed().isEmpty() || !widget->isVisible() || !widget->isEnabled()
                    || widget->visibleRegion().isEmpty())
                    continue;
                // Inside the widget's border, so only its text and its background are measured.
                const QRect part = QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()).adjusted(3, 3, -3, -3);
                // One or two anti-aliased glyphs ("3", "no") may hold fewer than four pixels of exactly the text
                // colour; their strongest pixel is then what is measured.
                const double ratio = text_contrast(picture, part, text.trimmed().size() < 4 ? 1 : 4);
                EXPECT_GT(ratio, 4.5) << title.toStdString() << ": \"" << text.toStdString() << "\"";
                // Without the mnemonic marks ("File &name:").
                checked.push_back(title.toStdString() + ": " + QString(text).remove('&').toStdString());
                ++texts;
            }
            EXPECT_GT(texts, 0) << title.toStdString() << " shows some text";
        }

        static std::function<void(QWidget*)> press(QMessageBox::StandardButton which)
        {
            return [which](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                ASSERT_NE(box, nullptr);
                ASSERT_NE(box->button(which), nullptr);
                box->button(which)->click();
            };
        }

        // Closes one of the console's report windows with its own "Close" button.
        static std::function<void(QWidget*)> close_window()
        {
            return [](QWidget* dialog) {
                for (auto* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "Close")
                        return button->click();
                ADD_FAILURE() << "no Close button in " << dialog->windowTitle().toStdString();
            };
        }

        static std::function<void(QWidget*)> choose_file(const fs::path& path)
        {
            return [path](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                ASSERT_NE(files, nullptr);
                // Typed as an operator would: a name in the field is taken whatever the type filter shows.
                auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(QString::fromStdString(path.string()));
                static_cast<QDialog*>(files)->accept();
            };
        }

        std::vector<std::string> checked;
    };

    TEST_F(ConsoleDialogsContrast, EveryKindOfConsoleDialogIsReadable)
    {
        open_real_console();
        load({ "Un", "Deux", "Trois" });

        // The delete confirmation.
        run_with_dialogs([this] { console->delete_slide(); }, { { "Delete slide", press(QMessageBox::No) } });
        EXPECT_EQ(controller->slide_count(), 3u);

        // The file dialog, then an import error.
        const fs::path broken = app_dir.root().write("broken.docx", "this is not a zip archive");
        run_with_dialogs([this] { console->import_document(); },
            { { "Import document", choose_file(broken) }, { "Import failed", press(QMessageBox::Ok) } });

        // The unsaved-changes question (cancelled: the console stays).
        controller->update_slide("Modifié");
        run_with_dialogs(
            [this] { EXPECT_FALSE(console->close_console()); }, { { "Unsaved changes", press(QMessageBox::Cancel) } });

        // The recovery offer and its information box.
        save_project(app_dir.base_dir() / "autosave" / "current_autosave.sproj", { "Sauvé", "Encore" },
            std::vector<std::string> { "", "" }, nlohmann::ordered_json::object(),
            ProjectSaveOptions { true, false, false });
        controller->new_project();
        run_with_dialogs([this] { console->offer_autosave_recovery(); },
            { { "Autosave recovery", press(QMessageBox::Yes) }, { "Recovery loaded", press(QMessageBox::Ok) } });
        EXPECT_EQ(controller->slide_count(), 2u);

        for (const char* label : { "Look in:", "File name:", "Files of type:" }) {
            EXPECT_NE(std::find_if(checked.begin(), checked.end(),
                          [&](const std::string& text) { return text == std::string("Import document: ") + label; }),
                checked.end())
                << label << " was measured";
        }
    }

    TEST_F(ConsoleDialogsContrast, ReportAndSearchWindowsAreReadable)
    {
        open_real_console();
        load({ "Marie entre, Marie sort.", std::string(300, 'x'), "# DIDASCALIE: Marie sort.", std::string(90, 'y') });
        controller->set_live_lock(true);

        run_with_dialogs([this] { console->run_preflight_now(); }, { { "Preflight report", close_window() } });
        run_with_dialogs([this] { console->toggle_live_lock(); }, { { "Exit Live Lock", press(QMessageBox::Yes) } });
        run_with_dialogs([this] { console->toggle_live_lock(); },
            { { "Frame outline", press(QMessageBox::Yes) }, { "Preflight before Live Lock", press(QMessageBox::Yes) },
                { "Preflight report", close_window() } });
        run_with_dialogs(
            [this] { console->open_project_diagnostics(); }, { { "Project diagnostics", close_window() } });
        run_with_dialogs([this] { console->show_log_window(); }, { { "Live log / diagnostics", close_window() } });

        ui::SearchReplaceWindow* search = console->open_search_window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
        search->find_field()->setText("Marie \"entre\"");
        search->run_search();
        // The first Marie: the current occurrence and the other match both highlighted.
        search->select_row(0);
        QTest::qWait(150);
        check_dialog(search, "Search / Replace");

        for (const char* text : { "Preflight report: 2 issue(s) found over 4 checked slides.",
                 "Preflight report: Lock anyway", "Project diagnostics: Didascalies / transitions / silences",
                 "Live log / diagnostics: Open log folder", "Search / Replace: Replace ALL results" }) {
            EXPECT_NE(std::find(checked.begin(), checked.end(), text), checked.end()) << text << " was measured";
        }
    }

} // namespace
} // namespace vormelle::testing
