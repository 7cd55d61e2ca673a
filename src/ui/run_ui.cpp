#include "ui/run_ui.h"

#include "core/app/termination_signals.h"
#include "output/projection_supervisor.h"
#include "output/window_backend.h"
#include "show/show_controller.h"
#include "show/split_engine_splitter.h"
#include "ui/qt_dispatcher.h"
#include "ui/vormelle_ui.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace vormelle {

std::shared_ptr<ShowController> make_console_controller(QObject* task_context)
{
    auto controller = std::make_shared<ShowController>(std::make_shared<ui::QtDispatcher>(task_context));
    attach_split_engine(*controller);
    controller->translation_jobs().set_client_factory(configured_translation_client_factory());
    return controller;
}

namespace {

    // Often enough that a lost projection is back well within two seconds; a check of a running one is one
    // non-blocking wait.
    constexpr int kProjectionCheckIntervalMs = 200;

} // namespace

int run_ui(std::shared_ptr<ipc::MessagePipe> pipe, std::function<void()> close_action, ProjectionSupervisor* projection,
    std::function<std::vector<MonitorInfo>()> list_monitors, std::optional<std::filesystem::path> startup_file)
{
    // Tasks that the pipe listener posts run on this thread through the event loop. They are addressed to a context
    // object that goes before the controller does, so a task still queued at the end never meets a dead show.
    auto task_context = std::make_unique<QObject>();
    auto controller = make_console_controller(task_context.get());
    int status = 0;
    {
        ui::VormelleUI console(controller, std::move(pipe), std::move(close_action));
        console.set_hooks({ {}, std::move(list_monitors) });
        console.set_startup_file(std::move(startup_file));
        QObject::connect(
            &console, &ui::VormelleUI::console_closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        // Logout, shutdown or Ctrl+C: the console closes as it would without questions, on its own thread.
        TerminationSignals termination;
        QSocketNotifier notifier(termination.descriptor(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &console, [&termination, &console] {
            while (const auto number = termination.take())
                console.close_on_signal(TerminationSignals::name(*number));
        });
        QTimer projection_check;
        if (projection) {
            const ProjectionSupervisor::Hooks hooks {
                .restarted
                = [&controller](std::shared_ptr<ipc::MessagePipe> pipe) { controller->reattach_projection(pipe); },
                .gave_up = [&controller](const std::string& reason) { controller->projection_unavailable(reason); },
                // "Stop output backend" ends the window on purpose; "Start window backend" wants it back.
                .wanted = [&controller] { return controller->projection_window_wanted(); },
            };
            QObject::connect(
                &projection_check, &QTimer::timeout, &console, [projection, hooks] { projection->check(hooks); });
            projection_check.start(kProjectionCheckIntervalMs);
        }
        console.show();
        status = QApplication::exec();
    }
    controller->stop_listener();
    // No worker may post to the context once it is gone.
    controller->translation_jobs().cancel();
    controller->translation_jobs().wait();
    task_context.reset();
    return status;
}

} // namespace vormelle
