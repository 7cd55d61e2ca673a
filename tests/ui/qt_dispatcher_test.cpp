/*
 * Checks QtDispatcher, which queues tasks on a context QObject and runs them on the Qt event
 * loop's thread. Each test first makes the shared QApplication, since tasks run only when
 * processEvents does. A task that throws does not stop the tasks after it. Tasks posted before or
 * after the context is destroyed never run.
 */
#include "ui/qt_dispatcher.h"

#include "qt_application.h"

#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vormelle::ui {
namespace {

    TEST(QtDispatcher, TasksPostedFromAnotherThreadRunOnTheConsoleThread)
    {
        testing::qt_application();
        QObject context;
        QtDispatcher dispatcher(&context);
        QThread* ran_on = nullptr;
        // The post is made from a worker thread; join makes sure it finished before the check.
        std::thread poster([&] { dispatcher.post([&] { ran_on = QThread::currentThread(); }); });
        poster.join();
        EXPECT_EQ(ran_on, nullptr) << "nothing runs until the event loop does";
        QApplication::processEvents();
        // This is the thread that owns the application object, where the console runs.
        EXPECT_EQ(ran_on, QApplication::instance()->thread());
    }

    TEST(QtDispatcher, AThrowingTaskDoesNotStopTheLoopAndQueuedTasksDieWithTheContext)
    {
        testing::qt_application();
        int runs = 0;
        {
            auto context = std::make_unique<QObject>();
            QtDispatcher dispatcher(context.get());
            // The throwing task is queued first, so a count of 1 afterwards shows the next task
            // still ran.
            dispatcher.post([] { throw std::runtime_error("task failed"); });
            dispatcher.post([&] { ++runs; });
            QApplication::processEvents();
            EXPECT_EQ(runs, 1);
            // This task is queued but not processed before the context is destroyed at the end of
            // the block.
            dispatcher.post([&] { ++runs; });
        }
        QApplication::processEvents();
        EXPECT_EQ(runs, 1) << "a task queued for a context that is gone is dropped";
    }

    TEST(QtDispatcher, APostAfterTheContextIsGoneIsDroppedWithoutTouchingIt)
    {
        testing::qt_application();
        int runs = 0;
        auto context = std::make_unique<QObject>();
        QtDispatcher dispatcher(context.get());
        // The context is destroyed before any post; then one post comes from another thread and
        // one from this thread.
        context.reset();
        // As a translation worker that outlived the console would: from another thread, after the window went.
        std::thread poster([&] { dispatcher.post([&] { ++runs; }); });
        poster.join();
        dispatcher.post([&] { ++runs; });
        QApplication::processEvents();
        EXPECT_EQ(runs, 0);
    }

} // namespace
} // namespace vormelle::ui
