#pragma once

#include <QApplication>

namespace vormelle::testing {

// The one QApplication of a test program, made on first use on the main thread.
inline QApplication& qt_application()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = { name, nullptr };
    static QApplication application(argc, argv);
    return application;
}

} // namespace vormelle::testing
