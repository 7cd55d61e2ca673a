#pragma once

#include "web/audience_state.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle::web {

// One request as the router sees it: nothing of it is trusted.
struct WebRequest {
    std::string method;
    std::string target; // path and query as sent, such as "/TOKEN/audience/watch?lang=fr"
    std::string client_key; // peer address, peer port and connection serial joined by ":"
    std::string host; // the Host header as sent, empty when there was none
};

enum class ResponseKind { plain, redirect, event_stream };

struct WebResponse {
    ResponseKind kind = ResponseKind::plain;
    int status = 200;
    std::string content_type = "text/plain";
    std::string body;
    std::string location; // for a redirect
    std::string stream_language; // for an event stream: the requested language, possibly empty
};

// What the router needs from the server that owns the show's state. Called on the server's I/O thread; every
// method returns copies taken under the owner's lock.
class WebSite {
public:
    virtual ~WebSite() = default;
    virtual std::string access_token() const = 0; // empty without a token
    virtual void mark_projection_client(const std::string& client_key) = 0;
    virtual std::string status_json() const = 0;
    virtual std::string packet_json() const = 0;
    virtual audience::Json snapshot() const = 0;
    virtual bool audience_enabled() const = 0;
    virtual audience::AudienceChannels audience_channels() const = 0;
    virtual std::string local_network_warning() const = 0;
    // Whether a request that named `host` in its Host header is served by a server without token. A page of another
    // site that made its own name point at this machine (DNS rebinding) must not read the show: only loopback
    // names are served.
    virtual bool serves_host(std::string_view host) const;
};

// Answers one request: GET only; without a token only Host headers the site serves (403 otherwise); the token
// prefix checked in constant time; then the route table.
WebResponse route_web_request(const WebRequest& request, WebSite& site);

} // namespace vormelle::web
