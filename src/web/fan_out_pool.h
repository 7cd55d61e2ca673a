#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vormelle::web {

// Splits one piece of work over several threads, the caller's included, and returns when all of it is done. Made
// for a slide change reaching thousands of phones: on loopback most of a socket write's cost is the kernel
// delivering it, so one thread alone reaches the ten-thousandth phone only after about 100 ms.
class FanOutPool {
public:
    // `threads` counts the caller: 1 starts no thread and runs all work on the caller. Helper threads carry
    // `thread_name` (the system keeps 15 characters).
    FanOutPool(std::size_t threads, std::string thread_name);
    FanOutPool(const FanOutPool&) = delete;
    FanOutPool& operator=(const FanOutPool&) = delete;
    ~FanOutPool();

    // Calls `work(begin, end)` on disjoint ranges that together cover [0, count). Waking a helper costs more than a
    // few items: below `minimum_per_thread` items per thread, fewer threads take part. Not reentrant; one caller at a
    // time. `work` must not throw.
    void run(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work,
        std::size_t minimum_per_thread = 64);

    std::size_t threads() const { return m_helpers.size() + 1; }

private:
    void helper_loop(std::size_t helper);

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    const std::function<void(std::size_t, std::size_t)>* m_work = nullptr;
    std::size_t m_count = 0;
    std::size_t m_parts = 0; // how many ranges the current run is cut into; helper i takes range i + 1
    std::size_t m_generation = 0;
    std::size_t m_running = 0;
    bool m_stopping = false;
};

} // namespace vormelle::web
