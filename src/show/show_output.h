#pragma once

namespace vormelle {

class ShowController;

// Where the show goes when what is projected changes: the controller calls this hook at the end of every edit,
// navigation and restore. Live output (projection packet, pipe, web) implements it; until one is attached, the
// controller reaches no output at all.
//
// Calls come on the console thread. An exception thrown here is logged by the controller and never reaches the
// operation that caused the send.
class ShowOutput {
public:
    ShowOutput() = default;
    ShowOutput(const ShowOutput&) = delete;
    ShowOutput& operator=(const ShowOutput&) = delete;
    virtual ~ShowOutput() = default;

    // Project the controller's current slide.
    virtual void send_current(ShowController& controller) = 0;
    // The live lock was switched; tell the backends and the projection process.
    virtual void live_lock_changed(ShowController& controller, bool locked)
    {
        static_cast<void>(controller);
        static_cast<void>(locked);
    }
};

} // namespace vormelle
