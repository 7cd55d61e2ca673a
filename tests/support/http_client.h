#pragma once

#include <map>
#include <string>
#include <vector>

namespace vormelle::testing {

struct HttpReply {
    long status = 0; // 0 when the request failed before an answer came
    std::string content_type;
    std::string body;
    std::string error; // libcurl's text when the request failed
};

// One GET with libcurl, as a browser's request would reach the server: redirects are not followed, the whole
// answer must arrive within `timeout_ms`.
// `resolve` entries ("name:port:address") make a host name reach a chosen address, as a name that a hostile site
// points at this machine would: the request still carries that name in its Host header.
HttpReply http_fetch(const std::string& url, long timeout_ms = 5000,
    const std::vector<std::string>& resolve = std::vector<std::string>());

// A loopback TCP port that was free a moment ago (the system chose it), for programs that need a port number
// before they start.
int free_tcp_port();

} // namespace vormelle::testing
