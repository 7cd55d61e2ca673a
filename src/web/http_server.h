#pragma once

#include "web/request_router.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace vormelle::web {

// One event ready for every stream of a language: built once, written to all of them.
struct StreamEvent {
    std::string signature; // decides whether a stream that already has an event needs this one
    std::shared_ptr<const std::string> bytes;
};

// What the server asks of its owner. Every call comes from the server's single I/O thread.
class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    virtual WebResponse handle(const WebRequest& request) = 0;
    virtual StreamEvent stream_event(const std::string& language) = 0;
    virtual void stream_opened(const std::string& client_key) = 0;
    virtual void stream_closed(const std::string& client_key) = 0;
};

struct HttpServerTiming {
    // How often every stream is checked for a due event (a change is pushed at once by notify_changed anyway).
    std::chrono::milliseconds stream_tick { 250 };
    // An unchanged screen is sent again after this long, which keeps proxies and phones from dropping the stream.
    std::chrono::milliseconds stream_repeat { 10000 };
    // A client must send a whole request head within this time, also between requests on a kept-alive connection.
    std::chrono::milliseconds request_timeout { 10000 };
    // A client that reads nothing for this long while an answer or event is waiting is dropped.
    std::chrono::milliseconds write_timeout { 30000 };
};

// Request line and headers together; a longer head is answered 431.
inline constexpr std::size_t kRequestHeadLimit = 8192;

// HTTP/1.1 server on one I/O thread ("VormelleWebProjection"): asynchronous connections, event streams parked
// on the same thread. Start and stop may be called from any thread, but not from a handler call.
class HttpServer {
public:
    explicit HttpServer(HttpHandler& handler, HttpServerTiming timing = {});
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds (host, port) and starts serving; returns the port bound (the system's choice for port 0). Throws
    // std::runtime_error with the system's error text when the address cannot be bound. Does nothing when running.
    unsigned short start(const std::string& host, unsigned short port);
    // Closes the listening socket and every connection, event streams included, and joins the I/O thread.
    void stop();
    bool running() const;

    // The show changed: every stream gets its event as soon as the I/O thread is free. Safe from any thread.
    void notify_changed();

    std::size_t stream_count() const;

    struct Core;

private:
    HttpHandler& m_handler;
    HttpServerTiming m_timing;
    mutable std::mutex m_mutex;
    std::shared_ptr<Core> m_core;
};

// Raises the soft limit of open descriptors to the hard limit (once per process): thousands of phones each hold
// a connection.
void raise_descriptor_limit();

} // namespace vormelle::web
