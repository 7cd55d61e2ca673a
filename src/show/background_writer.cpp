/*
 * Runs jobs on one thread started at the first submit, holding at most one waiting job that submit
 * overwrites; run takes it out under the mutex and calls it unlocked. Every change is announced on
 * one condition variable that the worker and wait_idle share. The destructor sets the stop flag,
 * wakes and joins the worker, which exits only once no job waits.
 */
#include "show/background_writer.h"

#include <pthread.h>

namespace vormelle {

BackgroundWriter::BackgroundWriter(std::string thread_name)
    : m_thread_name(std::move(thread_name))
{
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWriter::submit(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(job);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void BackgroundWriter::wait_idle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_waiting && !m_running_job; });
}

bool BackgroundWriter::busy() const
{
    const std::lock_guard lock(m_mutex);
    return m_waiting || m_running_job;
}

void BackgroundWriter::run()
{
    // The system keeps 15 characters of a thread name.
    pthread_setname_np(pthread_self(), m_thread_name.substr(0, 15).c_str());
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_waiting || m_stopping; });
        if (!m_waiting)
            return;
        Job job = std::move(*m_waiting);
        m_waiting.reset();
        // Set before unlocking so busy and wait_idle never see the handoff as idle.
        m_running_job = true;
        lock.unlock();
        job(); // jobs catch their own failures
        lock.lock();
        m_running_job = false;
        m_changed.notify_all();
    }
}

} // namespace vormelle
