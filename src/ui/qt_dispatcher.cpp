#include "ui/qt_dispatcher.h"

#include "core/app/logging.h"

#include <QMetaObject>
#include <QObject>

namespace vormelle::ui {

QtDispatcher::QtDispatcher(QObject* context)
    : m_context(context)
{
}

void QtDispatcher::post(std::function<void()> task)
{
    QObject* context = m_context;
    if (!context || !task)
        return;
    QMetaObject::invokeMethod(
        context,
        [task = std::move(task)] {
            // A task that throws must not unwind through the event loop: the console keeps running.
            try {
                task();
            } catch (const std::exception& error) {
                module_log<"ui">()->error("Posted task failed: {}", error.what());
            }
        },
        Qt::QueuedConnection);
}

} // namespace vormelle::ui
