#pragma once

#include "output/status.h"

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vormelle {

struct ProjectionPacket;

// A place where the show is displayed: the projection window behind the pipe, or the built-in web server. The output
// manager owns its backends by name and fans every packet and output command out to them. A packet stays a record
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

    virtual void send_state(const ProjectionPacket& packet) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void blackout() = 0;
    virtual void panic_black() = 0;
    virtual void set_live_lock(bool enabled) = 0;

    virtual OutputBackendStatus get_status() const = 0;
};

} // namespace vormelle
