#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vormelle {

// Hands a task to the thread that owns the show (the console's main thread). Threads other than the console's
// (pipe listener, OSC receiver) change the show only through tasks posted here, so show state is written by one
// thread. post() may be called from any thread and never runs long.
class Dispatcher {
public:
    Dispatcher() = default;
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    virtual ~Dispatcher() = default;

    virtual void post(std::function<void()> task) = 0;
};

// Runs each task at once on the posting thread: for tools and tests that have a single thread.
class InlineDispatcher final : public Dispatcher {
public:
    void post(std::function<void()> task) override;
};

// Queues tasks until the owner drains them, as a console loop would: for tests that control when posted work runs.
class ManualDispatcher final : public Dispatcher {
public:
    void post(std::function<void()> task) override;

    // Runs the queued tasks in order, including tasks that they post, until the queue is empty. Returns how many ran.
    std::size_t drain();
    std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
};

} // namespace vormelle
