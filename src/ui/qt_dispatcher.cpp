#include "ui/qt_dispatcher.h"

#include "core/app/logging.h"

#include <QMetaObject>
#include <QObject>

#include <mutex>

namespace vormelle::ui {

// The context while it lives. Cleared under the lock as the context is destroyed (on its own thread), so a post
// from another thread either lands before that or sees no context.
struct QtDispatcher::Target {
    std::mutex lock;
    QObject* context = nullptr; // under lock
};

QtDispatcher::QtDispatcher(QObject* context)
    : m_target(std::make_shared<Target>())
{
    m_target->context = context;
    if (context)
        QObject::connect(context, &QObject::destroyed, [target = m_target] {
            const std::lock_guard guard(target->lock);
            target->context = nullptr;
        });
}

void QtDispatcher::post(std::function<void()> task)
{
    if (!task)
        return;
    const std::lock_guard guard(m_target->lock);
    if (!m_target->context)
        return;
    QMetaObject::invokeMethod(
        m_target->context,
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
