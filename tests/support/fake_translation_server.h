#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vormelle::testing {

// One request as the fake translation server received it.
struct ReceivedRequest {
    std::string method;
    std::string target; // path and query
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    nlohmann::json json; // the body parsed, or null
};

// What the server does with one request.
struct FakeReply {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::chrono::milliseconds delay { 0 }; // before answering
    bool close_without_answer = false; // read the request, then hang up
};

// "[<target>] <part>" for every marker-separated part of `text`, markers and blanks around them kept: a
// translation whose result a test can predict, which keeps placeholders intact like a real service.
std::string fake_translation(std::string_view text, std::string_view target);

// The answer a real service gives for `request`: Google v2 JSON on "/language/translate/v2", LibreTranslate JSON
// on "/translate", each with fake_translation of "q" into "target".
FakeReply service_answer(const ReceivedRequest& request);

// A real HTTP/1.1 server on a loopback port of its own, speaking the Google Cloud Translation v2 and the
// LibreTranslate JSON. It records every request and answers through a responder the test may replace (wrong
// numbers of markers, errors, HTML pages, delays, hang-ups). One connection at a time, each closed after its
// answer.
class FakeTranslationServer {
public:
    using Responder = std::function<FakeReply(const ReceivedRequest&)>;

    FakeTranslationServer();
    FakeTranslationServer(const FakeTranslationServer&) = delete;
    FakeTranslationServer& operator=(const FakeTranslationServer&) = delete;
    ~FakeTranslationServer();

    // "http://127.0.0.1:<port>"
    std::string url() const;
    void set_responder(Responder responder);
    std::vector<ReceivedRequest> requests() const;
    std::size_t request_count() const;

private:
    void serve();
    void handle(int connection);

    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    int m_port = 0;
    mutable std::mutex m_mutex;
    Responder m_responder; // under m_mutex
    std::vector<ReceivedRequest> m_requests; // under m_mutex
    std::thread m_thread;
};

} // namespace vormelle::testing
