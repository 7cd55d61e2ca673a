#pragma once

#include "show/show_controller.h"
#include "support/process_scratch.h"
#include "ui/vormelle_ui.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace vormelle::bench {

// The one QApplication of a console benchmark. A benchmark machine may have no display: the console draws the
// same off screen (a projection process still opens its window on DISPLAY). Settings and autosaves go to a
// throw-away folder, never to the user's own.
inline QApplication& offscreen_application()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path& config = vormelle::testing::process_scratch_folder("bench-console");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "vormelle_bench";
    static char* argv[] = { name, nullptr };
    // Never destroyed: at exit it would go after Qt's own statics and crash on the way out.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The operator console as the program shows it, over a show of `slides` lines of dialogue with a translation each,
// opened, drawn once and idle.
struct OffscreenConsole {
    std::shared_ptr<ShowController> controller = std::make_shared<ShowController>();
    std::unique_ptr<ui::VormelleUI> window;

    explicit OffscreenConsole(std::size_t slides)
    {
        offscreen_application();
        window = std::make_unique<ui::VormelleUI>(controller, nullptr, [] {});
        ShowSnapshot snapshot;
        for (std::size_t i = 0; i < slides; ++i) {
            SlideRecord slide
                = new_slide_record("Line " + std::to_string(i) + ": what light through yonder window breaks?");
            slide.translation_1 = "Ligne " + std::to_string(i) + " : quelle lumière perce à cette fenêtre ?";
            snapshot.slides.push_back(std::move(slide));
        }
        controller->restore_state(snapshot);
        controller->clear_history();
        controller->clear_unsaved();
        window->show();
        window->tick();
        QApplication::processEvents();
    }
};

} // namespace vormelle::bench
