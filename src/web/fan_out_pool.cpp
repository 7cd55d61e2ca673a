/*
 * Spreads one job over the caller and a fixed set of helper threads that sleep between jobs. run
 * publishes the job, its part count and a new generation under the mutex, wakes the helpers, and
 * does part 0 itself. It then waits until m_running, the number of helper parts still running,
 * reaches zero. Each helper whose part number (its index + 1) is below m_parts runs its range
 * without the lock and counts down. The destructor sets m_stopping and joins the helpers.
 */
#include "web/fan_out_pool.h"

#include <algorithm>

#include <pthread.h>

namespace vormelle::web {

namespace {

    // The ranges are as even as whole items allow.
    std::pair<std::size_t, std::size_t> part_range(std::size_t count, std::size_t parts, std::size_t part)
    {
        // For 10 items in 3 parts: [0,3), [3,6), [6,10).
        return { count * part / parts, count * (part + 1) / parts };
    }

} // namespace

FanOutPool::FanOutPool(std::size_t threads, std::string thread_name)
{
    const std::size_t helpers = threads > 1 ? threads - 1 : 0;
    m_helpers.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
        m_helpers.emplace_back([this, helper, name = thread_name] {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            helper_loop(helper);
        });
    }
}

FanOutPool::~FanOutPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_start.notify_all();
    for (auto& helper : m_helpers)
        helper.join();
}

void FanOutPool::run(
    std::size_t count, const std::function<void(std::size_t, std::size_t)>& work, std::size_t minimum_per_thread)
{
    // 1000 items at the default 64 per thread allow 15 parts, capped by the thread count; 100
    // items allow only 1, so the caller works alone.
    const std::size_t by_size = std::max<std::size_t>(1, count / std::max<std::size_t>(1, minimum_per_thread));
    const std::size_t parts = std::min(threads(), by_size);
    if (parts == 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_work = &work;
        m_count = count;
        m_parts = parts;
        m_running = parts - 1;
        ++m_generation;
    }
    m_start.notify_all();
    const auto [begin, end] = part_range(count, parts, 0);
    work(begin, end);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_running == 0; });
    m_work = nullptr;
}

void FanOutPool::helper_loop(std::size_t helper)
{
    std::size_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_start.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping)
            return;
        seen = m_generation;
        const std::size_t part = helper + 1;
        if (part >= m_parts)
            continue;
        const auto* work = m_work;
        const auto [begin, end] = part_range(m_count, m_parts, part);
        lock.unlock();
        (*work)(begin, end);
        lock.lock();
        if (--m_running == 0)
            m_done.notify_one();
    }
}

} // namespace vormelle::web
