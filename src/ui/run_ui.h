#pragma once

#include "core/app/monitor_list.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace vormelle {
namespace ipc {
    class MessagePipe;
}
class ProjectionSupervisor;
class ShowController;

// The show controller as the console makes it: tasks of other threads run on the console thread through the event
// loop, addressed to `task_context`, and the split engine cuts the rest of a slide split at the cursor.
std::shared_ptr<ShowController> make_console_controller(QObject* task_context);

// Builds the show controller, initialises it with `pipe` (may be null: no projection window), shows the operator
// console and runs the event loop of the QApplication that already exists until the console has closed.
// `close_action` is the stop sequence the console runs as it closes (after it sent the quit command on the pipe).
// With `projection` (the supervisor of the process at the other end of `pipe`), a projection process that ends
// during the show is noticed within a fraction of a second and replaced. `list_monitors` gives the displays as the
// projection process numbers them, for the setup center's screen choice. `startup_file` (the command line's file)
// is opened as a project or imported as a script once the console shows. Returns the event loop's status.
int run_ui(std::shared_ptr<ipc::MessagePipe> pipe, std::function<void()> close_action,
    ProjectionSupervisor* projection = nullptr, std::function<std::vector<MonitorInfo>()> list_monitors = {},
    std::optional<std::filesystem::path> startup_file = std::nullopt);

} // namespace vormelle
