#pragma once

#include <QApplication>

#include <gtest/gtest.h>

namespace vormelle::testing {

// Destroys the test program's QApplication when the tests are over: left to the exit handlers, it would go after
// Qt's own statics and crash on the way out.
class QtApplicationTearDown final : public ::testing::Environment {
public:
    explicit QtApplicationTearDown(QApplication*& application)
        : m_application(application)
    {
    }
    void TearDown() override
    {
        delete m_application;
        m_application = nullptr;
    }

private:
    QApplication*& m_application;
};

// The one QApplication of a test program, made on first use on the main thread.
inline QApplication& qt_application()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* application = nullptr;
    if (application == nullptr) {
        application = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new QtApplicationTearDown(application));
    }
    return *application;
}

} // namespace vormelle::testing
