/*
 * Keeps one projection child process alive through a show. check() is polled; it notices an ended
 * process and then lets it go when no window is wanted, restarts it, or starts one afresh once a
 * window is wanted again. Restarts and failed starts are recorded in m_recent_ends, a sliding
 * window of kEndsWindow. When one_end_too_many reports the limit, give_up sets m_gave_up and check
 * does nothing more. A new child's pipe reaches the caller through the restarted hook, and stop
 * ends the process and blocks any later check.
 */
#include "output/projection_supervisor.h"

#include "core/app/log_modules.h"

#include <exception>
#include <utility>

namespace vormelle {

ProjectionSupervisor::ProjectionSupervisor(
    int screen, ProjectionWindow window, ProjectionChild child, std::filesystem::path program)
    : m_screen(screen)
    , m_window(window)
    , m_program(std::move(program))
    , m_child(std::move(child))
{
}

ProjectionSupervisor::~ProjectionSupervisor() { stop(); }

std::unique_ptr<ProjectionSupervisor> ProjectionSupervisor::start(
    int screen, ProjectionWindow window, std::filesystem::path program)
{
    ProjectionChild child = start_projection_process(screen, window, program);
    return std::make_unique<ProjectionSupervisor>(screen, window, std::move(child), std::move(program));
}

void ProjectionSupervisor::check(const Hooks& hooks)
{
    if (m_stopped || m_gave_up)
        return;
    const bool wanted = !hooks.wanted || hooks.wanted();
    // An empty child means an earlier unwanted end was let go; only now, with a window wanted
    // again, is a process started.
    if (!m_child.process) {
        if (wanted)
            start_again(hooks);
        return;
    }
    if (m_child.process->running())
        return;
    if (!wanted) {
        // The operator's "Stop output backend": an end that was asked for, not a crash.
        root_log()->info("Projection process {} ended: the window backend was stopped", m_child.process->pid());
        ProjectionChild ended = std::exchange(m_child, {});
        graceful_shutdown(ended, std::chrono::milliseconds(0));
        return;
    }
    // wait_for with zero time reads the exit status without waiting; -1 is logged when none is
    // available.
    root_log()->error("Projection process {} ended during the show (exit status {})", m_child.process->pid(),
        m_child.process->wait_for(std::chrono::milliseconds(0)).value_or(-1));
    // The old pipe is closed only once the new one is attached, so nothing is ever sent into a half-replaced output.
    ProjectionChild ended = std::exchange(m_child, {});
    restart(hooks);
    graceful_shutdown(ended, std::chrono::milliseconds(0));
}

void ProjectionSupervisor::restart(const Hooks& hooks)
{
    // Each attempt first records an end, so the crash itself counts. From an empty window, a crash
    // followed by two failed starts reaches 3 and gives up; a third crash within 60 seconds after
    // two successful restarts gives up without trying.
    while (!one_end_too_many()) {
        try {
            m_child = start_projection_process(m_screen, m_window, m_program);
            root_log()->warn("Projection process restarted on display {}", m_screen);
            if (hooks.restarted)
                hooks.restarted(m_child.pipe);
            return;
        } catch (const std::exception& error) {
            root_log()->error("Could not restart the projection process: {}", error.what());
        }
    }
    give_up(hooks);
}

// One attempt per check: a success is not recorded as an end, a failure is.
void ProjectionSupervisor::start_again(const Hooks& hooks)
{
    try {
        m_child = start_projection_process(m_screen, m_window, m_program);
        root_log()->info("Projection process started again on display {}", m_screen);
        if (hooks.restarted)
            hooks.restarted(m_child.pipe);
    } catch (const std::exception& error) {
        root_log()->error("Could not start the projection process: {}", error.what());
        // A start that keeps failing must not be tried five times a second for ever.
        if (one_end_too_many())
            give_up(hooks);
    }
}

void ProjectionSupervisor::give_up(const Hooks& hooks)
{
    m_gave_up = true;
    const std::string reason
        = "Projection restarts stopped: " + std::to_string(kMaxEndsPerWindow) + " failures within a minute";
    root_log()->error("{}", reason);
    if (hooks.gave_up)
        hooks.gave_up(reason);
}

// The new time is pushed before pruning, so it always stays. With ends at 0 s, 50 s and 70 s, the
// first is 70 s old at 70 s, beyond 60, and is dropped, leaving 2, below 3.
bool ProjectionSupervisor::one_end_too_many()
{
    const auto now = std::chrono::steady_clock::now();
    m_recent_ends.push_back(now);
    while (!m_recent_ends.empty() && now - m_recent_ends.front() > kEndsWindow)
        m_recent_ends.pop_front();
    return static_cast<int>(m_recent_ends.size()) >= kMaxEndsPerWindow;
}

void ProjectionSupervisor::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    graceful_shutdown(m_child);
}

} // namespace vormelle
