#pragma once

#include <map>
#include <string>

namespace vormelle::testing {

struct HttpReply {
    long status = 0; // 0 when the request failed before an answer came
    std::string content_type;
    std::string body;
    std::string error; // libcurl's text when the request failed
};

// One GET with libcurl, as a browser's request would reach the server: redirects are not followed, the whole
// answer must arrive within `timeout_ms`.
HttpReply http_fetch(const std::string& url, long timeout_ms = 5000);

// A loopback TCP port that was free a moment ago (the system chose it), for programs that need a port number
// before they start.
int free_tcp_port();

} // namespace vormelle::testing
