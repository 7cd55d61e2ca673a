/*
 * Starts the projection program as a child process joined by a message pipe, and stops it again in
 * a fixed order: quit request, bounded wait, termination, then closing the control end.
 */
#include "output/projection_child.h"

#include "core/app/log_modules.h"
#include "ipc/window_messages.h"

#include <exception>
#include <string>
#include <system_error>
#include <vector>

namespace vormelle {

std::filesystem::path projection_program_path()
{
    std::error_code error;
    // On Linux, /proc/self/exe names the running binary; if it cannot be read, the bare program
    // name is returned instead of a path.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "vormelle-projection";
    return self.parent_path() / "vormelle-projection";
}

ProjectionChild start_projection_process(int screen, const std::filesystem::path& program)
{
    return start_projection_process(screen, ProjectionWindow::full_screen, program);
}

ProjectionChild start_projection_process(int screen, ProjectionWindow window, const std::filesystem::path& program)
{
    // Screen 2 in windowed mode gives the arguments "--screen", "2", "--windowed".
    std::vector<std::string> arguments { "--screen", std::to_string(screen) };
    if (window == ProjectionWindow::windowed)
        arguments.emplace_back("--windowed");
    ipc::ChildWithPipe started = ipc::start_child_with_pipe(program.string(), arguments);
    root_log()->info("Projection process started with PID {}", started.process->pid());
    // The pipe is made shared so that several holders can keep the same control end.
    return { std::move(started.process), std::shared_ptr<ipc::MessagePipe>(std::move(started.pipe)) };
}

void graceful_shutdown(ipc::MessagePipe* pipe, ipc::ChildProcess* process, std::chrono::milliseconds wait)
{
    if (pipe) {
        try {
            // A second run finds the pipe closed: nothing to say then.
            if (!pipe->peer_closed() && pipe->send(ipc::to_json(ipc::Quit {})) == ipc::SendStatus::queued)
                pipe->flush(std::chrono::milliseconds(200));
        } catch (const std::exception& error) {
            root_log()->warn("Could not send QUIT to projection process: {}", error.what());
        }
    }
    // The child is waited for before the pipe is closed, so it can still read the quit request;
    // terminate runs only when the wait ends with the child still running.
    if (process) {
        try {
            if (process->running() && !process->wait_for(wait))
                process->terminate();
        } catch (const std::exception& error) {
            root_log()->warn("Could not stop projection process cleanly: {}", error.what());
        }
    }
    // Closing comes last and is tried even after earlier steps failed, because each step has its
    // own try.
    if (pipe) {
        try {
            pipe->close();
        } catch (...) {
            // Already closed: nothing left to do.
        }
    }
}

void graceful_shutdown(ProjectionChild& child, std::chrono::milliseconds wait)
{
    graceful_shutdown(child.pipe.get(), child.process.get(), wait);
}

} // namespace vormelle
