#pragma once

#include "core/app/projection_window.h"
#include "ipc/child_process.h"
#include "ipc/message_pipe.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace vormelle {

// The projection process as the control process holds it: the child and the control end of its pipe (shared with
// the show controller and the window backend).
struct ProjectionChild {
    std::unique_ptr<ipc::ChildProcess> process;
    std::shared_ptr<ipc::MessagePipe> pipe;
};

// "vormelle-projection" beside the running program.
std::filesystem::path projection_program_path();

// Starts `program` (the projection program by default) on display `screen` with the child's end of a fresh pipe;
// logs "Projection process started with PID n". Throws std::system_error when the system refuses.
ProjectionChild start_projection_process(int screen, const std::filesystem::path& program = projection_program_path());
// The same, shown as `window` asks: `windowed` adds "--windowed"; `none` is the caller's to honour by starting
// nothing, and counts as full screen here.
ProjectionChild start_projection_process(
    int screen, ProjectionWindow window, const std::filesystem::path& program = projection_program_path());

inline constexpr std::chrono::milliseconds kProjectionQuitWait { 1500 };

// The stop sequence: {"CMD": "QUIT"} on the pipe, at most `wait` for the child to end, then it is terminated; the
// pipe end is closed. Errors are logged and never stop the remaining steps. Safe to call more than once.
void graceful_shutdown(
    ipc::MessagePipe* pipe, ipc::ChildProcess* process, std::chrono::milliseconds wait = kProjectionQuitWait);
void graceful_shutdown(ProjectionChild& child, std::chrono::milliseconds wait = kProjectionQuitWait);

} // namespace vormelle
