// Writes a picture of the operator console with a play loaded, for the README: the real window, painted by Qt's
// off-screen platform, so the picture follows the console's code.
//
// console_screenshot PLAY OUTPUT.png [CATEGORY SETUP.png]...
//
// Each CATEGORY SETUP.png pair also paints the setup center opened at that category.

#include "show/show_controller.h"
#include "ui/setup_center_presenter.h"
#include "ui/setup_center_window.h"
#include "ui/vormelle_ui.h"

#include <QApplication>
#include <QPixmap>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::cerr << "usage: console_screenshot PLAY OUTPUT.png [CATEGORY SETUP.png]...\n";
        return 2;
    }
    // Settings and autosave of a throw-away application folder, never the operator's.
    const auto scratch = std::filesystem::temp_directory_path() / ("vormelle-screenshot-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);

    auto controller = std::make_shared<vormelle::ShowController>();
    int status = 0;
    {
        vormelle::ui::VormelleUI console(controller, nullptr, [] {});
        controller->import_and_extract(argv[1]);
        controller->goto_index(3);
        console.resize(1500, 900);
        console.show();
        console.refresh_all();
        const auto settle = [] {
            for (int round = 0; round < 20; ++round) {
                QApplication::processEvents();
                QThread::msleep(20);
            }
        };
        const auto save = [&status](QWidget& window, const char* path) {
            if (!window.grab().save(QString::fromStdString(path), "PNG")) {
                std::cerr << "could not write " << path << "\n";
                status = 1;
            }
        };
        settle();
        save(console, argv[2]);
        for (int at = 3; at + 1 < argc; at += 2) {
            vormelle::ui::SetupCenterWindow* setup = console.setup().open(argv[at]);
            setup->resize(1100, 800);
            settle();
            save(*setup, argv[at + 1]);
        }
    }
    controller->stop_listener();
    std::filesystem::remove_all(scratch);
    return status;
}
