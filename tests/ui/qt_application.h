#pragma once

#include <QApplication>
#include <gtest/gtest.h>

namespace vormelle::testing {

// Deletes the test program's QApplication after the last test, before the exit handlers run: Qt's own global
// objects (the input devices of a window that was shown) are already gone by then and would crash its destructor.
class QtApplicationEnvironment final : public ::testing::Environment {
public:
    explicit QtApplicationEnvironment(QApplication* application)
        : m_application(application)
    {
    }
    void TearDown() override
    {
        delete m_application;
        m_application = nullptr;
    }

private:
    QApplication* m_application;
};

// The one QApplication of a test program, made on first use on the main thread and deleted after the last test.
inline QApplication& qt_application()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* application = [] {
        auto* created = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment(created));
        return created;
    }();
    return *application;
}

} // namespace vormelle::testing
