// The "OscInServer" receiver thread.

#include "control/osc_in.h"

#include "core/app/log_modules.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

namespace vormelle::control {

namespace {

    // How long one wait for a datagram lasts before the stop flag is looked at again; stop() also wakes the wait
    // at once, so this only bounds how late a lost wake-up could be noticed.
    constexpr int receive_timeout_ms = 200;

    double seconds_since_epoch()
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

    std::string system_error_text(int number) { return std::strerror(number); }

    // The IPv4 address of `host`: a dotted address as it stands, a name through the resolver.
    in_addr resolve_ipv4(const std::string& host)
    {
        in_addr address {};
        if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
            return address;
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); status != 0 || !found)
            throw OscStartError(status != 0 ? ::gai_strerror(status) : "no IPv4 address");
        address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
        return address;
    }

    // A UDP socket bound to (host, port). Address reuse stays off: with it a second receiver could bind the same
    // port without error and take the datagrams meant for this one.
    int open_bound_socket(const std::string& host, int port, int& bound_port)
    {
        if (port < 0 || port > 65535)
            throw OscStartError("Port must be between 1 and 65535");
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr = resolve_ipv4(host);
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            throw OscStartError(system_error_text(errno));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            throw OscStartError(system_error_text(error));
        }
        socklen_t length = sizeof address;
        bound_port
            = ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : port;
        return fd;
    }
} // namespace

OscInServer::OscInServer(std::string host, int port, OscActionCallback on_action)
    : m_host(std::move(host))
    , m_port(port)
    , m_on_action(std::move(on_action))
    , m_last(std::make_shared<const LastEvent>())
{
}

OscInServer::~OscInServer() { stop(); }

void OscInServer::start()
{
    if (is_running())
        return;
    // A loop that ended on its own (a failed wait) leaves its thread to collect.
    stop();
    m_stop = false;
    int bound_port = 0;
    m_socket = open_bound_socket(m_host, m_port.load(), bound_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        const int error = errno;
        close_descriptors();
        throw OscStartError(system_error_text(error));
    }
    m_port = bound_port;
    m_running = true;
    m_thread = std::thread([this, udp = m_socket, wake = m_wake] {
        // The system keeps 15 characters of a thread name; this one fits whole.
        pthread_setname_np(pthread_self(), "OscInServer");
        receive_loop(udp, wake);
        m_running = false;
    });
    osc_log()->info("OSC input listening on {}:{}", m_host, m_port.load());
}

void OscInServer::stop()
{
    m_stop = true;
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        if (::write(m_wake, &one, sizeof one) < 0)
            osc_log()->debug("OSC wake-up not written: {}", system_error_text(errno));
    }
    if (m_thread.joinable()) {
        // From the callback the loop is this very thread: it ends when the callback returns.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    // Closed only once the loop no longer waits on them, so a descriptor number is never reused under its feet.
    close_descriptors();
}

void OscInServer::close_descriptors()
{
    for (int* fd : { &m_socket, &m_wake }) {
        if (*fd >= 0 && ::close(*fd) != 0)
            osc_log()->debug("OSC socket close failed: {}", system_error_text(errno));
        *fd = -1;
    }
}

OscStatus OscInServer::get_status() const
{
    const std::shared_ptr<const LastEvent> last = m_last.load();
    OscStatus status;
    status.enabled = true;
    status.running = is_running();
    status.host = m_host;
    status.port = m_port.load();
    status.last_command = last->command;
    status.last_error = last->error;
    status.last_timestamp = last->timestamp;
    return status;
}

void OscInServer::receive_loop(int udp, int wake)
{
    // One byte more than the largest datagram read, so that a larger one shows as such rather than cut short.
    std::array<char, max_datagram + 1> buffer {};
    std::array<pollfd, 2> waits { { { udp, POLLIN, 0 }, { wake, POLLIN, 0 } } };
    while (!m_stop) {
        const int ready = ::poll(waits.data(), waits.size(), receive_timeout_ms);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            osc_log()->error("OSC input stopped: {}", system_error_text(errno));
            return;
        }
        if (ready == 0 || waits[1].revents != 0)
            continue; // a time-out or stop(): the loop condition decides
        // Several datagrams may wait: take them all before waiting again.
        for (;;) {
            const ssize_t size = ::recv(udp, buffer.data(), buffer.size(), MSG_TRUNC);
            if (size < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    osc_log()->debug("OSC receive failed: {}", system_error_text(errno));
                break;
            }
            if (static_cast<std::size_t>(size) > max_datagram)
                record_invalid_packet("datagram larger than 4096 bytes");
            else
                handle_datagram(std::string_view(buffer.data(), static_cast<std::size_t>(size)));
            if (m_stop)
                return;
        }
    }
}

void OscInServer::handle_datagram(std::string_view datagram)
{
    try {
        const OscMessage message = parse_osc_message(datagram);
        const auto action = action_for_address(message.address);
        if (!action) {
            osc_log()->debug("Ignored OSC address: {}", message.address);
            return;
        }
        const std::string name(*action);
        record_command(name);
        m_on_action(name, message.address, message.arguments);
    } catch (const std::exception& error) {
        record_invalid_packet(error.what());
    } catch (...) {
        record_invalid_packet("unknown failure");
    }
}

void OscInServer::record_command(const std::string& action)
{
    auto next = std::make_shared<LastEvent>(*m_last.load());
    next->command = action;
    next->timestamp = seconds_since_epoch();
    m_last.store(std::move(next));
}

void OscInServer::record_invalid_packet(const char* reason)
{
    auto next = std::make_shared<LastEvent>(*m_last.load());
    next->error = "Invalid OSC packet";
    next->timestamp = seconds_since_epoch();
    m_last.store(std::move(next));
    osc_log()->error("Invalid OSC packet: {}", reason);
}

} // namespace vormelle::control
