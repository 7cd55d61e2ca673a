#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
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
    static const std::filesystem::path config
        = std::filesystem::temp_directory_path() / ("vormelle_bench_" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "vormelle_bench";
    static char* argv[] = { name, nullptr };
    // Never destroyed: at exit it would go after Qt's own statics and crash on the way out.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace vormelle::bench
