#pragma once

#include "core/app/projection_window.h"
#include "output/projection_child.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vormelle {

// Keeps a projection window up through a show. When its process ends without being asked to (a crash, a kill, its
// display's server restarting), the next check starts a new one on the same display and hands its pipe over, so
// the audience sees the current slide again within a moment. Three ends within a minute mean something is wrong
// with the display or the program: the retries stop and the operator is told.
//
// Owned and checked by one thread (the console's, or the companion's run loop); the hooks run on it.
class ProjectionSupervisor {
public:
    struct Hooks {
        // A new projection process is up: its pipe, to be attached and given the whole state again.
        std::function<void(std::shared_ptr<ipc::MessagePipe>)> restarted;
        // The retries stopped: the reason, for the output's status.
        std::function<void(const std::string&)> gave_up;
        // Whether the operator wants a projection window now: false once the window backend was stopped, true again
        // when it is started. Without it a window is always wanted.
        std::function<bool()> wanted;
    };

    static constexpr int kMaxEndsPerWindow = 3;
    static constexpr std::chrono::seconds kEndsWindow { 60 };

    ProjectionSupervisor(int screen, ProjectionWindow window, ProjectionChild child,
        std::filesystem::path program = projection_program_path());
    ProjectionSupervisor(const ProjectionSupervisor&) = delete;
    ProjectionSupervisor& operator=(const ProjectionSupervisor&) = delete;
    // Stops the process as stop() does.
    ~ProjectionSupervisor();

    // Starts the first process on `screen`, shown as `window` asks (every restart is shown the same way). Throws
    // std::system_error when the system refuses.
    static std::unique_ptr<ProjectionSupervisor> start(
        int screen, ProjectionWindow window, std::filesystem::path program = projection_program_path());

    std::shared_ptr<ipc::MessagePipe> pipe() const { return m_child.pipe; }
    pid_t pid() const { return m_child.process ? m_child.process->pid() : -1; }
    bool gave_up() const { return m_gave_up; }

    // Notices a process that has ended and replaces it. Cheap when it runs: call it a few times a second. A process
    // that ends while no window is wanted (the operator stopped the window backend) is let go without a restart and
    // without counting as a failure; a window wanted again is started afresh.
    void check(const Hooks& hooks);
    // The quit sequence; no restart after it. Safe to call more than once.
    void stop();

private:
    void restart(const Hooks& hooks);
    // The operator started the window backend again after stopping it.
    void start_again(const Hooks& hooks);
    void give_up(const Hooks& hooks);
    // Remembers an end now; true when it is one too many for the window.
    bool one_end_too_many();

    int m_screen = 0;
    ProjectionWindow m_window = ProjectionWindow::full_screen;
    std::filesystem::path m_program;
    ProjectionChild m_child;
    std::deque<std::chrono::steady_clock::time_point> m_recent_ends;
    bool m_stopped = false;
    bool m_gave_up = false;
};

} // namespace vormelle
