#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vormelle {

// One thread that runs file writes away from the console thread, newest job first: a job submitted while another
// waits replaces it (an autosave only needs the latest show). The destructor finishes the job in hand and the one
// waiting, so nothing submitted is lost when the program closes.
class BackgroundWriter {
public:
    using Job = std::function<void()>;

    explicit BackgroundWriter(std::string thread_name);
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();

    void submit(Job job);
    // Blocks until no job is waiting or running.
    void wait_idle();
    bool busy() const;

private:
    void run();

    const std::string m_thread_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_waiting;
    bool m_running_job = false;
    bool m_stopping = false;
    std::thread m_thread; // started on the first submit
};

} // namespace vormelle
