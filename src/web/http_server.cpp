// The only translation unit that includes Beast: everything else speaks WebRequest and WebResponse.

#include <utility> // before Asio: Boost 1.74 with GCC 12 needs std::exchange declared first

#include "web/http_server.h"

#include "core/app/log_modules.h"

#include <array>
#include <atomic>
#include <optional>
#include <thread>
#include <unordered_map>

#include <pthread.h>
#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vormelle::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

    // Resource exhaustion at accept: these errors get the 100 ms accept pause in on_accept instead
    // of an immediate retry.
    bool out_of_descriptors(const beast::error_code& error)
    {
        return error == asio::error::no_descriptors || error == boost::system::errc::too_many_files_open_in_system
            || error == asio::error::no_buffer_space || error == asio::error::no_memory;
    }

    // Written raw ahead of the first event because the stream bypasses Beast's serializer; with no
    // Content-Length, the body runs until the connection closes.
    constexpr std::string_view kStreamHead = "HTTP/1.1 200 OK\r\n"
                                             "Content-Type: text/event-stream; charset=utf-8\r\n"
                                             "Cache-Control: no-store\r\n"
                                             "Connection: keep-alive\r\n\r\n";

    class HttpSession;
    class EventStream;

} // namespace

// State of one running server. Non-atomic members are used by handlers on the I/O thread once it
// runs; finished, check_posted and streams_open are the ones other threads read or set.
struct HttpServer::Core {
    // Declared first so that it is destroyed last: handlers still queued in it may own sessions and sockets.
    asio::io_context io { 1 };
    tcp::acceptor acceptor { io };
    asio::steady_timer tick { io };
    asio::steady_timer accept_pause { io };
    HttpHandler& handler;
    HttpServerTiming timing;
    std::thread thread;
    // Set by the I/O thread when its loop ends; stop polls it before deciding to stop the context
    // hard.
    std::atomic<bool> finished { false };
    // True while a check is queued, so a burst of notify_changed calls queues only one
    // check_streams.
    std::atomic<bool> check_posted { false };
    // Raised by open_stream and lowered by forget_stream; stream_count reads it from other
    // threads.
    std::atomic<std::size_t> streams_open { 0 };
    // Set by close_all; the accept, pause, tick and posted-check handlers test it before doing
    // more work.
    bool stopping = false;
    // Warns once per exhaustion spell; a successful accept clears it.
    bool pause_logged = false;
    // Pre-incremented, so the first serial is 1; the serial keys both sessions and streams and
    // ends the client key.
    std::uint64_t next_serial = 0;
    // Weak: a session is kept alive by its pending operation's handler, and this map only lets
    // close_all reach it.
    std::unordered_map<std::uint64_t, std::weak_ptr<HttpSession>> sessions;
    // Event streams by requested language, so each language's event is built once per change.
    std::unordered_map<std::string, std::unordered_map<std::uint64_t, std::shared_ptr<EventStream>>> streams;

    Core(HttpHandler& owner, HttpServerTiming server_timing)
        : handler(owner)
        , timing(server_timing)
    {
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core();

    void accept_next();
    void on_accept(const beast::error_code& error, tcp::socket socket);
    void schedule_tick();
    void check_streams();
    void open_stream(tcp::socket socket, const std::string& key, std::uint64_t serial, const std::string& language);
    void forget_stream(const EventStream& stream);
    void close_all();
};

namespace {

    class EventStream : public std::enable_shared_from_this<EventStream> {
    public:
        EventStream(
            HttpServer::Core& core, tcp::socket socket, std::string key, std::string language, std::uint64_t serial)
            : m_core(core)
            , m_socket(std::move(socket))
            , m_key(std::move(key))
            , m_language(std::move(language))
            , m_serial(serial)
        {
            beast::error_code ignored;
            // Non-blocking, so that send's direct write_some returns at once with would_block
            // instead of holding up the I/O thread on a full socket.
            m_socket.non_blocking(true, ignored);
        }

        const std::string& key() const { return m_key; }
        const std::string& language() const { return m_language; }
        std::uint64_t serial() const { return m_serial; }

        void start(const StreamEvent& first, Clock::time_point now)
        {
            // Recording the first event as sent means an identical event from the next tick is
            // skipped until the repeat interval passes.
            m_last_signature = first.signature;
            m_last_sent = now;
            // The response head and the first event share one buffer, so they go out in a single
            // write.
            auto head = std::make_shared<std::string>(kStreamHead);
            *head += *first.bytes;
            send(std::move(head), now);
            read_until_closed();
        }

        // Sends the event when its signature differs from the last one sent or the repeat interval has passed.
        void offer(const StreamEvent& event, Clock::time_point now)
        {
            if (m_closed)
                return;
            // With a stream_repeat of 15 s, an unchanged event offered 10 s after the last send is
            // skipped, and one offered at 15 s is sent again.
            if (event.signature == m_last_signature && now - m_last_sent < m_core.timing.stream_repeat)
                return;
            m_last_signature = event.signature;
            m_last_sent = now;
            send(event.bytes, now);
        }

        bool stalled(Clock::time_point now) const
        {
            // Only an outstanding asynchronous write can stall; direct writes that completed never
            // start the clock.
            return m_writing && now - m_write_started >= m_core.timing.write_timeout;
        }

        void close()
        {
            if (m_closed)
                return;
            m_closed = true;
            beast::error_code ignored;
            m_socket.shutdown(tcp::socket::shutdown_both, ignored);
            m_socket.close(ignored);
            // Called last because it may drop the map's reference; every caller holds its own
            // shared_ptr, which keeps this object alive until it returns.
            m_core.forget_stream(*this);
        }

    private:
        // A slow phone never queues more than the newest event: an older one waiting behind it is replaced.
        void send(std::shared_ptr<const std::string> bytes, Clock::time_point now)
        {
            if (m_writing) {
                m_pending = std::move(bytes);
                return;
            }
            // An event nearly always fits the socket's buffer: one direct write, no queued operation. Only the rest
            // of a partial write (or an error, which the write then reports) goes the asynchronous way.
            beast::error_code error;
            const std::size_t written = m_socket.write_some(asio::buffer(*bytes), error);
            if (!error && written == bytes->size())
                return;
            // An error counts as nothing written, so a would_block from the non-blocking socket
            // leaves the whole event to async_write.
            const std::size_t offset = error ? 0 : written;
            m_writing = true;
            m_write_started = now;
            // Kept here because async_write reads the buffer until it completes; an offered
            // event's string is shared by pointer with the other streams it was offered to.
            m_in_flight = std::move(bytes);
            asio::async_write(m_socket, asio::buffer(*m_in_flight) + offset,
                [self = shared_from_this()](
                    const beast::error_code& failure, std::size_t) { self->on_written(failure); });
        }

        void on_written(const beast::error_code& error)
        {
            m_writing = false;
            m_in_flight.reset();
            if (error) {
                close();
                return;
            }
            if (m_pending) {
                auto next = std::move(m_pending);
                m_pending.reset();
                // A waiting event is sent with a fresh time, so the stall clock restarts for it.
                send(std::move(next), Clock::now());
            }
        }

        // Browsers send nothing after the request; reading only tells when the phone goes away.
        void read_until_closed()
        {
            // Whatever arrives is dropped into the 64-byte sink; only an error, end of stream
            // included, ends the loop and closes the stream.
            m_socket.async_read_some(
                asio::buffer(m_sink), [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                    if (error) {
                        self->close();
                        return;
                    }
                    self->read_until_closed();
                });
        }

        HttpServer::Core& m_core;
        tcp::socket m_socket;
        std::string m_key;
        std::string m_language;
        std::uint64_t m_serial;
        std::string m_last_signature;
        Clock::time_point m_last_sent;
        Clock::time_point m_write_started;
        std::shared_ptr<const std::string> m_in_flight;
        std::shared_ptr<const std::string> m_pending;
        std::array<char, 64> m_sink {};
        bool m_writing = false;
        bool m_closed = false;
    };

    // One keep-alive connection that serves plain requests until it closes or becomes an event
    // stream; its pending handlers own it.
    class HttpSession : public std::enable_shared_from_this<HttpSession> {
    public:
        // The flat_buffer's maximum is twice the head limit; a head that outgrows it fails with
        // buffer_overflow, which is answered as 431.
        HttpSession(HttpServer::Core& core, tcp::socket socket, std::string key, std::uint64_t serial)
            : m_core(core)
            , m_stream(std::move(socket))
            , m_buffer(kRequestHeadLimit * 2)
            , m_key(std::move(key))
            , m_serial(serial)
        {
        }

        void start() { read_request(); }

        void close()
        {
            if (m_closed)
                return;
            m_closed = true;
            beast::error_code ignored;
            m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            m_stream.close();
            m_core.sessions.erase(m_serial);
        }

    private:
        void read_request()
        {
            // A fresh parser for each request, since a Beast parser reads one message only.
            m_parser.emplace();
            m_parser->header_limit(static_cast<std::uint32_t>(kRequestHeadLimit));
            // The request timeout also covers the idle wait between keep-alive requests.
            m_stream.expires_after(m_core.timing.request_timeout);
            http::async_read_header(m_stream, m_buffer, *m_parser,
                [self = shared_from_this()](const beast::error_code& error, std::size_t) { self->on_head(error); });
        }

        void on_head(const beast::error_code& error)
        {
            if (m_closed)
                return;
            if (error == http::error::header_limit || error == http::error::buffer_overflow) {
                reply_and_close(431, "Request Header Fields Too Large");
                return;
            }
            const bool head_complete = m_parser->is_header_done();
            if (error && !head_complete) {
                // A malformed request gets an answer; a client that went away or stalled gets nothing.
                const bool malformed = error.category() == http::make_error_code(http::error::bad_target).category()
                    && error != http::error::end_of_stream && error != http::error::partial_message;
                if (malformed)
                    reply_and_close(400, "Bad Request");
                else
                    close();
                return;
            }
            const auto& request = m_parser->get();
            // Only GET is served; anything else gets 501 before its body is looked at.
            if (request.method() != http::verb::get) {
                reply_and_close(501, "Not Implemented");
                return;
            }
            // Only the head was read, so a request that announces a body leaves the parser not
            // done and is refused.
            if (error || !m_parser->is_done()) {
                reply_and_close(400, "Bad Request"); // a GET with a body
                return;
            }
            answer(request);
        }

        void answer(const http::request<http::empty_body>& request)
        {
            const auto host = request.find(http::field::host);
            const WebRequest web_request { std::string(request.method_string()), std::string(request.target()), m_key,
                host == request.end() ? std::string() : std::string(host->value()) };
            WebResponse response;
            try {
                // The handler runs on the I/O thread, so a slow answer delays every connection;
                // any exception it throws becomes an empty 500.
                response = m_core.handler.handle(web_request);
            } catch (const std::exception& failure) {
                web_log()->error("Web projection: request failed: {}", failure.what());
                response = WebResponse { ResponseKind::plain, 500, "text/plain", {}, {}, {} };
            }
            // The connection leaves this session and continues as an event stream; nothing is
            // written here.
            if (response.kind == ResponseKind::event_stream) {
                become_stream(response.stream_language);
                return;
            }
            auto message = std::make_shared<http::response<http::string_body>>(
                static_cast<http::status>(response.status), request.version());
            bool keep_alive = request.keep_alive();
            if (response.kind == ResponseKind::redirect) {
                message->set(http::field::location, response.location);
                message->set(http::field::cache_control, "no-store");
                keep_alive = false; // no length, so the end of the connection ends the answer
            } else {
                message->set(http::field::content_type, response.content_type);
                message->set(http::field::cache_control, "no-store");
                message->body() = std::move(response.body);
                message->content_length(message->body().size());
            }
            message->keep_alive(keep_alive);
            write(std::move(message), keep_alive);
        }

        void reply_and_close(int status, std::string_view text)
        {
            // 11 is HTTP/1.1 in Beast's version encoding; these error answers never keep the
            // connection open.
            auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
            message->set(http::field::content_type, "text/plain");
            message->set(http::field::cache_control, "no-store");
            message->body() = std::string(text);
            message->content_length(message->body().size());
            message->keep_alive(false);
            write(std::move(message), false);
        }

        void write(std::shared_ptr<http::response<http::string_body>> message, bool keep_alive)
        {
            m_stream.expires_after(m_core.timing.write_timeout);
            // The message is captured in the handler so it outlives the asynchronous write.
            http::async_write(m_stream, *message,
                [self = shared_from_this(), message, keep_alive](const beast::error_code& error, std::size_t) {
                    // m_closed covers close_all having closed the session while the write was
                    // pending.
                    if (error || !keep_alive || self->m_closed) {
                        self->close();
                        return;
                    }
                    // Keep-alive: the next request on this connection reuses the same client key.
                    self->read_request();
                });
        }

        void become_stream(const std::string& language)
        {
            // Marks the session closed so any late handler of it returns at once, without closing
            // the socket the stream now owns.
            m_closed = true;
            m_core.sessions.erase(m_serial);
            // The timeout is disarmed before the socket is released, so it cannot act on a
            // connection that now stays open indefinitely.
            m_stream.expires_never();
            m_core.open_stream(m_stream.release_socket(), m_key, m_serial, language);
        }

        HttpServer::Core& m_core;
        beast::tcp_stream m_stream;
        beast::flat_buffer m_buffer;
        std::optional<http::request_parser<http::empty_body>> m_parser;
        std::string m_key;
        std::uint64_t m_serial;
        bool m_closed = false;
    };

} // namespace

HttpServer::Core::~Core()
{
    // Sockets owned here must go while the I/O context they belong to still exists.
    streams.clear();
    sessions.clear();
    beast::error_code ignored;
    acceptor.close(ignored);
}

void HttpServer::Core::accept_next()
{
    // Each accept arms the next one from its handler, so at most one accept is pending at a time.
    acceptor.async_accept(
        [this](const beast::error_code& error, tcp::socket socket) { on_accept(error, std::move(socket)); });
}

void HttpServer::Core::on_accept(const beast::error_code& error, tcp::socket socket)
{
    // operation_aborted comes from close_all closing the acceptor; accepting stops there.
    if (stopping || error == asio::error::operation_aborted)
        return;
    if (error) {
        if (out_of_descriptors(error)) {
            // Accepting again at once would fail again at once: wait until some connection has closed.
            if (!pause_logged)
                web_log()->warn("Web projection: out of file descriptors, new connections wait");
            pause_logged = true;
            accept_pause.expires_after(std::chrono::milliseconds(100));
            accept_pause.async_wait([this](const beast::error_code& wait_error) {
                if (!wait_error && !stopping)
                    accept_next();
            });
            return;
        }
        web_log()->debug("Web projection: accept failed: {}", error.message());
        accept_next();
        return;
    }
    pause_logged = false;
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const auto peer = socket.remote_endpoint(ignored);
    const std::uint64_t serial = ++next_serial;
    // The serial keeps the key unique across connections even when the address and port repeat.
    std::string key
        = peer.address().to_string(ignored) + ":" + std::to_string(peer.port()) + ":" + std::to_string(serial);
    auto session = std::make_shared<HttpSession>(*this, std::move(socket), std::move(key), serial);
    sessions.emplace(serial, session);
    session->start();
    accept_next();
}

void HttpServer::Core::schedule_tick()
{
    // Re-armed only after a check finishes, so ticks are stream_tick apart measured from the end
    // of the previous check.
    tick.expires_after(timing.stream_tick);
    tick.async_wait([this](const beast::error_code& error) {
        if (error || stopping)
            return;
        check_streams();
        schedule_tick();
    });
}

void HttpServer::Core::check_streams()
{
    const auto now = Clock::now();
    std::vector<std::shared_ptr<EventStream>> stalled;
    for (auto& [language, group] : streams) {
        StreamEvent event;
        try {
            // Built once per language group and offered to every stream in it; a failure skips
            // that language until the next check.
            event = handler.stream_event(language);
        } catch (const std::exception& failure) {
            web_log()->error("Web projection: could not build the audience event: {}", failure.what());
            continue;
        }
        for (auto& [serial, stream] : group) {
            stream->offer(event, now);
            if (stream->stalled(now))
                stalled.push_back(stream);
        }
    }
    // Closed after both loops because close erases the stream from the maps being iterated.
    for (const auto& stream : stalled)
        stream->close();
}

void HttpServer::Core::open_stream(
    tcp::socket socket, const std::string& key, std::uint64_t serial, const std::string& language)
{
    StreamEvent first;
    try {
        // The first event is built before the stream exists, so a failure closes the bare socket
        // without any stream_opened or stream_closed call.
        first = handler.stream_event(language);
    } catch (const std::exception& failure) {
        web_log()->error("Web projection: could not build the audience event: {}", failure.what());
        beast::error_code ignored;
        socket.close(ignored);
        return;
    }
    auto stream = std::make_shared<EventStream>(*this, std::move(socket), key, language, serial);
    streams[language].emplace(serial, stream);
    // Counted and reported as opened before the first write; forget_stream's decrement and
    // stream_closed pair with these.
    ++streams_open;
    handler.stream_opened(key);
    stream->start(first, Clock::now());
}

void HttpServer::Core::forget_stream(const EventStream& stream)
{
    // Copied first: erasing the stream from its group may drop the last reference to it.
    const std::string key = stream.key();
    const auto group = streams.find(stream.language());
    if (group != streams.end()) {
        group->second.erase(stream.serial());
        if (group->second.empty())
            streams.erase(group);
    }
    --streams_open;
    handler.stream_closed(key);
    web_log()->debug("Audience SSE client disconnected");
}

void HttpServer::Core::close_all()
{
    // Runs on the I/O thread, posted by stop; stopping makes the handlers completed by the
    // cancellations below return at once.
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    tick.cancel();
    accept_pause.cancel();
    // Moved out so that session close, which erases from sessions, does not disturb this loop;
    // clear leaves the moved-from map in a known empty state.
    auto open_sessions = std::move(sessions);
    sessions.clear();
    for (auto& [serial, weak] : open_sessions) {
        if (auto session = weak.lock())
            session->close();
    }
    // Copied out for the same reason: each close erases its stream from streams.
    std::vector<std::shared_ptr<EventStream>> open_streams;
    for (auto& [language, group] : streams) {
        for (auto& [serial, stream] : group)
            open_streams.push_back(stream);
    }
    for (const auto& stream : open_streams)
        stream->close();
    streams.clear();
}

HttpServer::HttpServer(HttpHandler& handler, HttpServerTiming timing)
    : m_handler(handler)
    , m_timing(timing)
{
}

HttpServer::~HttpServer() { stop(); }

unsigned short HttpServer::start(const std::string& host, unsigned short port)
{
    std::lock_guard lock(m_mutex);
    // A second start returns the port already bound and ignores the host and port given.
    if (m_core)
        return m_core->acceptor.local_endpoint().port();
    raise_descriptor_limit();
    auto core = std::make_shared<Core>(m_handler, m_timing);
    try {
        tcp::resolver resolver(core->io);
        const auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive);
        const tcp::endpoint endpoint = endpoints.begin()->endpoint();
        core->acceptor.open(endpoint.protocol());
        core->acceptor.set_option(asio::socket_base::reuse_address(true));
        core->acceptor.bind(endpoint);
        core->acceptor.listen(asio::socket_base::max_listen_connections);
    } catch (const boost::system::system_error& error) {
        // Setup errors reach the caller as a runtime_error carrying the system message; the
        // half-built core is discarded.
        throw std::runtime_error(error.code().message());
    }
    // Read back from the socket, so a requested port 0 returns the port the system chose.
    const unsigned short bound = core->acceptor.local_endpoint().port();
    core->accept_next();
    core->schedule_tick();
    // A raw pointer: stop joins this thread before it releases the last shared_ptr to the core.
    Core* running = core.get();
    core->thread = std::thread([running] {
        // The system keeps 15 characters of a thread name.
        pthread_setname_np(pthread_self(), "VormelleWebProj");
        // A handler's exception is logged and the loop resumes; run returns normally only once no
        // work is left, or after io.stop.
        for (;;) {
            try {
                running->io.run();
                break;
            } catch (const std::exception& failure) {
                web_log()->error("Web projection thread VormelleWebProjection: {}", failure.what());
            }
        }
        running->finished = true;
    });
    m_core = std::move(core);
    return bound;
}

void HttpServer::stop()
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock, so a concurrent start sees no core and notify_changed posts
        // nothing more.
        core = std::move(m_core);
        m_core.reset();
    }
    if (!core)
        return;
    // Closing happens on the I/O thread, the only one that touches sessions and streams.
    asio::post(core->io, [running = core.get()] { running->close_all(); });
    // Closed sockets finish their operations at once; the I/O loop then runs out of work. A loop that does not
    // is stopped hard after a second.
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (!core->finished && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!core->finished)
        core->io.stop();
    // After the join, the core's destructor releases streams and sessions while its io_context
    // still exists.
    core->thread.join();
}

bool HttpServer::running() const
{
    std::lock_guard lock(m_mutex);
    return m_core != nullptr;
}

void HttpServer::notify_changed()
{
    std::lock_guard lock(m_mutex);
    // exchange(true) returns the old value, so when a check is already queued this change rides on
    // it.
    if (!m_core || m_core->check_posted.exchange(true))
        return;
    asio::post(m_core->io, [running = m_core.get()] {
        // Cleared before checking, so a change that arrives during check_streams queues another
        // check rather than being lost.
        running->check_posted = false;
        if (!running->stopping)
            running->check_streams();
    });
}

std::size_t HttpServer::stream_count() const
{
    std::lock_guard lock(m_mutex);
    return m_core ? m_core->streams_open.load() : 0;
}

void raise_descriptor_limit()
{
    static std::once_flag once;
    // Once per process, the soft open-file limit is raised to the hard limit; a failure or a limit
    // already at the hard limit leaves it unchanged.
    std::call_once(once, [] {
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
            return;
        const auto previous = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            web_log()->debug("Open file limit raised from {} to {}", previous, limit.rlim_cur);
    });
}

} // namespace vormelle::web
