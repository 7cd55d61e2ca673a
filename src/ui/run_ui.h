#pragma once

#include <functional>
#include <memory>

namespace vormelle {
namespace ipc {
    class MessagePipe;
}

// Builds the show controller, initialises it with `pipe` (may be null: no projection window), shows the operator
// console and runs the event loop of the QApplication that already exists until the console has closed.
// `close_action` is the stop sequence the console runs as it closes (after it sent the quit command on the pipe).
// Returns the event loop's status.
int run_ui(std::shared_ptr<ipc::MessagePipe> pipe, std::function<void()> close_action);

} // namespace vormelle
