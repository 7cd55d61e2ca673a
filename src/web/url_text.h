#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vormelle::web {

// "%41" → "A"; with `plus_is_space`, "+" → " " as in form-encoded queries. A malformed escape stays as it is.
std::string percent_decode(std::string_view value, bool plus_is_space = false);

// Form encoding of one value: letters, digits and "_.-~" as they are, space as "+", everything else as %XX.
std::string form_encode(std::string_view value);

// The first non-empty value of `key` in a query string ("a=1&lang=fr"), decoded; absent when there is none.
std::optional<std::string> first_query_value(std::string_view query, std::string_view key);

// Trimmed; "http://" put in front of a "host:port" without scheme (name or IPv4 address, then digits), "https://"
// in front of any other value without a URL scheme; trailing "/" removed; empty stays empty.
std::string normalize_public_base_url(std::string_view value);

// The public base address with "/" + token after it, unless it already ends so (or there is no token).
std::string public_base_with_token(std::string_view public_base, std::string_view token);

// The host written into links: the bind address, or for "0.0.0.0" the local address the system would use toward
// the network ("127.0.0.1" when there is none).
std::string advertised_host(std::string_view bind_host);

// Whether a bind address or a Host header value (with or without port, IPv6 in brackets) names this machine's
// loopback: "localhost", 127.0.0.0/8 or ::1. Anything else, names included, is not.
bool is_loopback_host(std::string_view host);

// Ten bytes from the system's secure random source in URL-safe Base64 without padding (14 characters).
std::string new_access_token();

// Equality of two secrets in time that depends on their lengths only.
bool secrets_equal(std::string_view left, std::string_view right);

} // namespace vormelle::web
