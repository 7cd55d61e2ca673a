/*
 * Opens a blocking TCP client to the loopback address and keeps every byte received in one buffer.
 * read_until and closed_within both append to that buffer, so what one call read stays visible to
 * later calls until forget drops it. read_some is the only read path: it polls with the time left
 * to a fixed deadline, so a whole wait never exceeds its limit however many reads it takes.
 * parse_answer splits a raw HTTP reply into status, lower-cased headers and body, and http_get
 * runs one closing request through all of these.
 */
#include "http_test_client.h"

#include <cctype>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vormelle::testing {

TestConnection::TestConnection(int port)
{
    // SOCK_CLOEXEC keeps the socket from being inherited by processes started with exec.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

TestConnection::~TestConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Loops because ::send may write fewer bytes than asked. MSG_NOSIGNAL turns a write to a closed
// peer into an error return instead of a SIGPIPE that would end the test process. On error it
// returns quietly with the rest unsent.
void TestConnection::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

namespace {
    // Waits for data until the deadline: >0 bytes read, 0 closed, -1 time up or error.
    long read_some(int fd, std::string& into, std::chrono::steady_clock::time_point deadline)
    {
        // The time left is truncated to whole milliseconds, so under 1 ms left counts as timed
        // out.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return -1;
        pollfd waiting { fd, POLLIN, 0 };
        // poll gives 0 on timeout and -1 on error; both are reported as -1.
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return -1;
        char buffer[65536];
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            into.append(buffer, static_cast<std::size_t>(n));
        // A recv error is reported as 0, the same as a close, so every caller stops reading either
        // way.
        return n < 0 ? 0 : n;
    }
} // namespace

std::string TestConnection::read_until(const std::string& marker, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The marker is searched in the whole buffer, bytes from earlier calls included, so a marker
    // already received returns at once without reading. Timeout, close or error also end the loop,
    // and the buffer is returned anyway, so callers must check for the marker themselves.
    while (m_received.find(marker) == std::string::npos) {
        if (read_some(m_fd, m_received, deadline) <= 0)
            break;
    }
    return m_received;
}

bool TestConnection::closed_within(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A recv error counts as closed here, because read_some maps it to 0.
        const long n = read_some(m_fd, m_received, deadline);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
    }
}

HttpAnswer parse_answer(const std::string& raw)
{
    HttpAnswer answer;
    // With no blank line, the whole input is taken as head and the body is empty.
    const auto head_end = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, head_end);
    answer.body = head_end == std::string::npos ? std::string {} : raw.substr(head_end + 4);
    std::size_t line_start = 0;
    bool first = true;
    // The <= lets the last line, which has no CRLF after it, be parsed; the step past it ends the
    // loop. For head "HTTP/1.1 200 OK\r\nA: b" (size 21), the first line ends at 15, the next
    // starts at 17 and ends at 21, and 23 exits.
    while (line_start <= head.size()) {
        auto line_end = head.find("\r\n", line_start);
        if (line_end == std::string::npos)
            line_end = head.size();
        const std::string line = head.substr(line_start, line_end - line_start);
        if (first) {
            const auto space = line.find(' ');
            // Takes the three characters after the first space: "HTTP/1.1 404 Not Found" gives
            // 404. A line with no space gives status 0.
            answer.status = space == std::string::npos ? 0 : std::stoi(line.substr(space + 1, 3));
            first = false;
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (auto& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            // Only leading spaces are trimmed. A repeated header name keeps its last value.
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            answer.headers[name] = value;
        }
        line_start = line_end + 2;
    }
    return answer;
}

HttpAnswer http_get(int port, const std::string& target, const std::string& method)
{
    TestConnection connection(port);
    // Connection: close makes the server's close the end of the answer. Whatever arrived within 5
    // s is parsed, even if the close never came.
    connection.send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    connection.closed_within(std::chrono::seconds(5));
    return parse_answer(connection.received());
}

} // namespace vormelle::testing
