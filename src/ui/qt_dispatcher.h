#pragma once

#include "core/app/dispatcher.h"

class QObject;

namespace vormelle::ui {

// Runs posted tasks on the thread of `context` (the console's main thread) through its event loop. `context` must
// outlive every thread that posts; tasks still queued when it is destroyed are dropped.
class QtDispatcher final : public Dispatcher {
public:
    explicit QtDispatcher(QObject* context);
    void post(std::function<void()> task) override;

private:
    QObject* m_context;
};

} // namespace vormelle::ui
