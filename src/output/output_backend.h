#pragma once

#include "output/status.h"

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vormelle {

struct ProjectionPacket;

// A place where the show is displayed: the projection window behind the pipe, or the built-in web server. The output
// manager owns its backends by name and fans every packet and output command out to the selected one and to those
// that follow the show beside it. A packet stays a record
// up to the backend, which writes its wire form where it leaves the process (the pipe, HTTP) and keeps its own copy.
// Implementations are safe to call from any thread.
class OutputBackend {
public:
    virtual ~OutputBackend() = default;

    // The registry key: "window" or "web".
    virtual std::string name() const = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool is_running() const = 0;
    // Whether the backend gets every packet and output command while another backend is selected. The projection
    // window and the web server do while they run: the operator's stage picture never depends on the selected
    // output, and audience phones keep following the show.
    virtual bool follows_show() const { return is_running(); }

    virtual void send_state(const ProjectionPacket& packet) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void blackout() = 0;
    virtual void panic_black() = 0;
    virtual void set_live_lock(bool enabled) = 0;

    virtual OutputBackendStatus get_status() const = 0;
};

} // namespace vormelle
