#pragma once

#include <chrono>
#include <map>
#include <string>

namespace vormelle::testing {

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
    bool has(const std::string& name) const { return headers.count(name) != 0; }
    std::string header(const std::string& name) const
    {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string {} : found->second;
    }
};

// A plain blocking TCP connection to 127.0.0.1, enough to speak HTTP/1.1 to the server under test.
class TestConnection {
public:
    explicit TestConnection(int port);
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;
    ~TestConnection();

    void send(const std::string& bytes);
    // Reads until `marker` has arrived (returns everything read so far) or the time is up (returns what came).
    std::string read_until(const std::string& marker, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Reads until the peer closes; true when it did within the limit.
    bool closed_within(std::chrono::milliseconds limit);
    std::string received() const { return m_received; }
    void forget(std::size_t bytes) { m_received.erase(0, bytes); }

private:
    int m_fd = -1;
    std::string m_received;
};

// One request with "Connection: close"; the whole answer parsed.
HttpAnswer http_get(int port, const std::string& target, const std::string& method = "GET");
HttpAnswer parse_answer(const std::string& raw);

} // namespace vormelle::testing
