#pragma once

#include "core/app/dispatcher.h"

#include <memory>

class QObject;

namespace vormelle::ui {

// Runs posted tasks on the thread of `context` (the console's main thread) through its event loop. Tasks still
// queued when `context` is destroyed are dropped, and a task posted after that (a worker thread that outlived the
// window) is dropped too: the dispatcher never touches a deleted context.
class QtDispatcher final : public Dispatcher {
public:
    explicit QtDispatcher(QObject* context);
    void post(std::function<void()> task) override;

private:
    struct Target;
    std::shared_ptr<Target> m_target;
};

} // namespace vormelle::ui
