/*
 * A loopback HTTP/1.1 server that runs on its own thread, reads one request per connection,
 * records it, asks the current responder for a reply, may wait, then writes the reply and closes.
 * The constructor binds port 0 so the system picks the port, reads it back and starts serve(). The
 * destructor writes one byte to a pipe; that byte wakes both serve()'s poll and any delay in
 * handle(), and the thread is joined before any descriptor closes. m_mutex guards the recorded
 * requests and the responder; the responder is copied under the lock and called outside it, so a
 * test may swap it while a request is being served.
 */
#include "support/fake_translation_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vormelle::testing {

namespace {

    // The separator that fake_translation and its callers expect between parts; it is copied
    // through unchanged.
    constexpr std::string_view kMarker = "###__SPLIT__###";

    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
            [](unsigned char byte) { return static_cast<char>(std::tolower(byte)); });
        return text;
    }

    // Strips spaces, tabs, CR and LF from both ends, e.g. " a b \r" gives "a b"; all blanks give
    // "".
    std::string trim(std::string_view text)
    {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return {};
        const auto last = text.find_last_not_of(" \t\r\n");
        return std::string(text.substr(first, last - first + 1));
    }

    // Loops because send may take only part of the data; MSG_NOSIGNAL turns a peer hang-up into an
    // error result instead of SIGPIPE. Returns false on an error or a zero-byte send.
    bool send_all(int connection, std::string_view data)
    {
        while (!data.empty()) {
            const ssize_t sent = ::send(connection, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Reads one request: headers to the blank line, then Content-Length bytes of body. False on a hang-up.
    bool read_request(int connection, ReceivedRequest& request)
    {
        std::string data;
        char buffer[65536];
        std::size_t header_end = std::string::npos;
        bool continued = false;
        std::size_t body_length = 0;
        for (;;) {
            if (header_end == std::string::npos) {
                header_end = data.find("\r\n\r\n");
                if (header_end != std::string::npos) {
                    std::string_view head(data.data(), header_end);
                    const auto line_end = head.find("\r\n");
                    const std::string_view first_line = head.substr(0, line_end);
                    const auto space = first_line.find(' ');
                    const auto second_space = first_line.find(' ', space + 1);
                    request.method = std::string(first_line.substr(0, space));
                    request.target = std::string(first_line.substr(space + 1, second_space - space - 1));
                    // Header lines start after the request line; with no CRLF in the head there
                    // are none.
                    std::size_t position = line_end == std::string_view::npos ? head.size() : line_end + 2;
                    while (position < head.size()) {
                        auto next = head.find("\r\n", position);
                        if (next == std::string_view::npos)
                            next = head.size();
                        const std::string_view line = head.substr(position, next - position);
                        if (const auto colon = line.find(':'); colon != std::string_view::npos)
                            request.headers[lower(std::string(line.substr(0, colon)))] = trim(line.substr(colon + 1));
                        position = next + 2;
                    }
                    if (const auto length = request.headers.find("content-length"); length != request.headers.end())
                        body_length = std::stoul(length->second);
                    const auto expect = request.headers.find("expect");
                    // The interim 100 Continue goes out at most once, so the client sends its
                    // body.
                    if (expect != request.headers.end() && lower(expect->second) == "100-continue" && !continued) {
                        continued = true;
                        send_all(connection, "HTTP/1.1 100 Continue\r\n\r\n");
                    }
                }
            }
            // Complete once header, blank line and body are in; e.g. header_end 40 and
            // Content-Length 10 need 54 bytes. Without Content-Length the body is empty.
            if (header_end != std::string::npos && data.size() >= header_end + 4 + body_length) {
                request.body = data.substr(header_end + 4, body_length);
                // Parsing without exceptions yields a discarded value on bad JSON, stored as null.
                request.json = nlohmann::json::parse(request.body, nullptr, false);
                if (request.json.is_discarded())
                    request.json = nullptr;
                return true;
            }
            const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
            if (received <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(received));
        }
    }

    // Any status not listed gets the phrase "Status"; the line still carries the real number.
    const char* reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
        }
    }

} // namespace

// Example: "a###__SPLIT__### b" into "de" gives "[de] a###__SPLIT__### [de] b"; text without a
// marker gives "[de] " followed by the text.
std::string fake_translation(std::string_view text, std::string_view target)
{
    const std::string prefix = "[" + std::string(target) + "] ";
    std::string result = prefix;
    std::size_t position = 0;
    for (;;) {
        const auto marker = text.find(kMarker, position);
        if (marker == std::string_view::npos) {
            result += text.substr(position);
            return result;
        }
        result += text.substr(position, marker + kMarker.size() - position);
        position = marker + kMarker.size();
        // The blanks after a marker stay where they are; the next part's prefix follows them.
        while (position < text.size() && text[position] == ' ')
            result += text[position++];
        result += prefix;
    }
}

// Answers 400 when the body is not an object, lacks "q" or "target", or "q" is not a string.
FakeReply service_answer(const ReceivedRequest& request)
{
    FakeReply reply;
    const nlohmann::json& json = request.json;
    if (!json.is_object() || !json.contains("q") || !json["q"].is_string() || !json.contains("target")) {
        reply.status = 400;
        reply.body = R"({"error": {"code": 400, "message": "Missing q or target"}})";
        return reply;
    }
    const std::string translated = fake_translation(json["q"].get<std::string>(), json["target"].get<std::string>());
    // rfind at position 0 is a prefix test; every other path gets the LibreTranslate shape.
    if (request.target.rfind("/language/translate/v2", 0) == 0)
        reply.body
            = nlohmann::json { { "data", { { "translations", { { { "translatedText", translated } } } } } } }.dump();
    else
        reply.body = nlohmann::json { { "translatedText", translated } }.dump();
    return reply;
}

FakeTranslationServer::FakeTranslationServer()
    : m_responder(service_answer)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::pipe(m_wake) != 0)
        throw std::runtime_error("fake translation server: no socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // Port 0 asks the system for a free port, read back by getsockname below.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0)
        throw std::runtime_error("fake translation server: cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

// Joining before the closes keeps the thread from polling closed descriptors.
FakeTranslationServer::~FakeTranslationServer()
{
    const char stop = 'x';
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string FakeTranslationServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void FakeTranslationServer::set_responder(Responder responder)
{
    const std::lock_guard guard(m_mutex);
    m_responder = std::move(responder);
}

std::vector<ReceivedRequest> FakeTranslationServer::requests() const
{
    const std::lock_guard guard(m_mutex);
    return m_requests;
}

std::size_t FakeTranslationServer::request_count() const
{
    const std::lock_guard guard(m_mutex);
    return m_requests.size();
}

// Handling runs inline, so a second connection waits in the backlog until the first is closed. A
// poll failure is retried; the wake pipe wins over a pending connection.
void FakeTranslationServer::serve()
{
    for (;;) {
        pollfd watched[2] = { { m_listener, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents != 0)
            return;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

// The request is recorded before the responder runs, so even a hang-up reply is counted; a request
// that could not be read is not recorded.
void FakeTranslationServer::handle(int connection)
{
    ReceivedRequest request;
    if (!read_request(connection, request))
        return;
    Responder responder;
    {
        const std::lock_guard guard(m_mutex);
        m_requests.push_back(request);
        responder = m_responder;
    }
    const FakeReply reply = responder(request);
    // The poll does not read the wake byte, so serve() still sees it after an early return.
    if (reply.delay.count() > 0) {
        // Waits, but not past the server's own end.
        pollfd wake { m_wake[0], POLLIN, 0 };
        ::poll(&wake, 1, static_cast<int>(reply.delay.count()));
    }
    // Returning here leaves serve() to close the connection without a reply.
    if (reply.close_without_answer)
        return;
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    answer += "Content-Type: " + reply.content_type + "\r\n";
    // The length comes from the body as given; Connection: close matches serve() closing each
    // connection.
    answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += reply.body;
    send_all(connection, answer);
}

} // namespace vormelle::testing
