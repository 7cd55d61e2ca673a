/*
 * One dispatcher runs each posted task at once; the other keeps tasks in a mutex-guarded queue
 * until drain() runs them in posting order.
 */
#include "core/app/dispatcher.h"

namespace vormelle {

void InlineDispatcher::post(std::function<void()> task)
{
    // An empty function is dropped, since calling it would throw.
    if (task)
        task();
}

void ManualDispatcher::post(std::function<void()> task)
{
    if (!task)
        return;
    const std::scoped_lock lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

std::size_t ManualDispatcher::drain()
{
    std::size_t ran = 0;
    while (true) {
        std::function<void()> task;
        {
            const std::scoped_lock lock(m_mutex);
            if (m_tasks.empty())
                return ran;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++ran;
    }
}

std::size_t ManualDispatcher::pending() const
{
    const std::scoped_lock lock(m_mutex);
    return m_tasks.size();
}

} // namespace vormelle
