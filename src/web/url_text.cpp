/*
 * Text and address helpers for the web server. They decode and form-encode query text, find one
 * query value, shape the public base address and the token path under it, choose the host written
 * into links, and make and compare the access token. They also tell whether a host names loopback.
 * The anonymous helpers serve the exported functions: has_scheme and is_host_and_port decide which
 * scheme normalize_public_base_url adds, is_loopback_ipv4 finishes is_loopback_host, and
 * Descriptor with routed_local_address backs advertised_host.
 */
#include "web/url_text.h"

#include "core/app/logging.h"
#include "core/text/escaping.h"
#include "core/text/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace vormelle::web {

namespace {

    bool has_scheme(std::string_view value)
    {
        if (value.empty() || std::isalpha(static_cast<unsigned char>(value[0])) == 0)
            return false;
        for (std::size_t i = 1; i < value.size(); ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c == ':')
                return true;
            if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.')
                return false;
        }
        return false;
    }

    // "host:port" or "host:port/path" with no scheme before it: a name or IPv4 address, a colon and digits only.
    bool is_host_and_port(std::string_view value)
    {
        const std::size_t colon = value.find(':');
        if (colon == 0 || colon == std::string_view::npos || value.substr(0, colon).find('/') != std::string_view::npos)
            return false;
        // The port runs to the next "/" or to the end: "example.org:8443/show" gives "8443" and is
        // accepted.
        const std::size_t end = std::min(value.find('/', colon), value.size());
        const std::string_view port = value.substr(colon + 1, end - colon - 1);
        return !port.empty() && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    bool is_loopback_ipv4(std::string_view host)
    {
        int parts = 0;
        std::size_t start = 0;
        // After the last part, dot equals size and start becomes size + 1, which ends the loop. An
        // empty part, as in "127..1" or an empty host, fails at once.
        while (start <= host.size()) {
            const std::size_t dot = std::min(host.find('.', start), host.size());
            const std::string_view part = host.substr(start, dot - start);
            if (part.empty() || part.size() > 3
                || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })
                || std::stoi(std::string(part)) > 255)
                return false;
            // The first part must be exactly "127", so "0127.0.0.1" fails.
            if (parts == 0 && part != "127")
                return false;
            ++parts;
            start = dot + 1;
        }
        // Exactly four parts: the short form "127.1" is refused.
        return parts == 4;
    }

    // Closes its descriptor on scope exit, also when routed_local_address throws. Copying is
    // deleted so that a descriptor is closed once; a negative value is kept without closing.
    class Descriptor {
    public:
        explicit Descriptor(int fd)
            : m_fd(fd)
        {
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        int get() const { return m_fd; }

    private:
        int m_fd;
    };

    // Returns the local IPv4 address the kernel would route from, as dotted text. Each failing
    // system call throws std::runtime_error, which advertised_host catches.
    std::string routed_local_address()
    {
        const Descriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (socket.get() < 0)
            throw std::runtime_error("socket failed");
        // A documentation address (TEST-NET-1): connecting a UDP socket sends nothing, it only picks a route.
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(80);
        ::inet_pton(AF_INET, "192.0.2.1", &target.sin_addr);
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
            throw std::runtime_error("no route to the network");
        sockaddr_in local {};
        socklen_t length = sizeof local;
        if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
            throw std::runtime_error("getsockname failed");
        std::array<char, INET_ADDRSTRLEN> text {};
        if (::inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size()) == nullptr)
            throw std::runtime_error("inet_ntop failed");
        return text.data();
    }

} // namespace

std::string percent_decode(std::string_view value, bool plus_is_space)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // An escape needs two characters after the "%". A "%4" at the end or a "%zz" falls through
        // and is copied unchanged. Decoded bytes can have any value, NUL included.
        if (c == '%' && i + 2 < value.size()) {
            const int high = text::hex_digit_value(value[i + 1]);
            const int low = text::hex_digit_value(value[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%41", 4 * 16 + 1 = 65, which is "A". Adding 2 to i skips both hex digits.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // A "+" that came from "%2B" was decoded above, so it stays "+" even with plus_is_space.
        out += (plus_is_space && c == '+') ? ' ' : c;
    }
    return out;
}

std::string form_encode(std::string_view value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '_' || c == '.' || c == '-' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Any other byte becomes "%" and two uppercase hex digits: 0xC3 gives "%C3".
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0f];
        }
    }
    return out;
}

std::optional<std::string> first_query_value(std::string_view query, std::string_view key)
{
    while (!query.empty()) {
        // Pairs are split at "&" or ";". The last pair leaves query empty, which ends the loop.
        const auto end = query.find_first_of("&;");
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view {} : query.substr(end + 1);
        const auto equals = pair.find('=');
        // A pair without "=" never matches, even when its name equals the key.
        if (equals == std::string_view::npos)
            continue;
        // The name is compared after decoding, so "la%6Eg=fr" matches "lang".
        if (percent_decode(pair.substr(0, equals), true) != key)
            continue;
        // Outside input: whatever bytes were encoded, the value that goes on is valid UTF-8.
        std::string value = text::sanitize_utf8(percent_decode(pair.substr(equals + 1), true));
        // An empty value does not end the search: "lang=&lang=fr" gives "fr".
        if (!value.empty())
            return value;
    }
    return std::nullopt;
}

std::string normalize_public_base_url(std::string_view value)
{
    std::string url = text::trim(value);
    if (url.empty())
        return url;
    // Our own server speaks plain HTTP: an address with a port and no scheme is most likely this server or a
    // plain proxy. A bare name is taken as a site behind HTTPS.
    if (is_host_and_port(url))
        url = "http://" + url;
    else if (!has_scheme(url))
        url = "https://" + url;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

std::string public_base_with_token(std::string_view public_base, std::string_view token)
{
    std::string base(public_base);
    std::string suffix(1, '/');
    suffix.append(token);
    if (!token.empty() && !text::ends_with(base, suffix))
        base.append(suffix);
    return base;
}

std::string advertised_host(std::string_view bind_host)
{
    // Any bind address other than the wildcard is advertised as given, loopback included.
    if (bind_host != "0.0.0.0")
        return std::string(bind_host);
    try {
        const std::string address = routed_local_address();
        if (!address.empty() && !address.starts_with("127."))
            return address;
    } catch (const std::exception& error) {
        // A machine without a route still gets working local links; the reason goes only to the
        // debug log.
        module_log<"output.web_backend">()->debug("Could not detect local network address: {}", error.what());
    }
    return "127.0.0.1";
}

std::string new_access_token()
{
    // Ten bytes are 80 bits. Thirteen 6-bit characters take 78 of them, and the last 2 bits make a
    // fourteenth.
    std::array<unsigned char, 10> bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("The secure random source failed");
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string token;
    unsigned buffer = 0;
    int bits = 0;
    for (const unsigned char byte : bytes) {
        // New bits enter at the bottom, and whole 6-bit groups are taken from the top. Only the
        // leftover low bits matter afterwards.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            token += alphabet[(buffer >> bits) & 0x3f];
        }
    }
    if (bits > 0)
        token += alphabet[(buffer << (6 - bits)) & 0x3f];
    return token;
}

bool secrets_equal(std::string_view left, std::string_view right)
{
    // Lengths are compared in the open; only the contents take constant time.
    if (left.size() != right.size())
        return false;
    // Two empty values are equal without calling CRYPTO_memcmp.
    return left.empty() || CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

} // namespace vormelle::web

namespace vormelle::web {

bool is_loopback_host(std::string_view host)
{
    // Case and surrounding spaces do not matter: " LocalHost:8080 " is loopback.
    std::string name = text::to_lower(text::trim(host));
    // A bracketed host must be exactly "[::1]", optionally followed by a port. "[::1]:8080"
    // passes, while "[::1]x" and "[::2]" do not.
    if (name.starts_with("[")) {
        const std::size_t close = name.find(']');
        return close != std::string::npos && name.substr(1, close - 1) == "::1"
            && (close + 1 == name.size() || name[close + 1] == ':');
    }
    if (name == "::1")
        return true;
    // Everything from the first colon is dropped as a port. A bare IPv6 address such as "fe80::1"
    // is cut to "fe80" and fails.
    if (const std::size_t colon = name.find(':'); colon != std::string::npos)
        name.erase(colon);
    // One trailing dot of a fully qualified name is allowed, so "localhost." counts.
    if (name.ends_with("."))
        name.pop_back();
    return name == "localhost" || is_loopback_ipv4(name);
}

} // namespace vormelle::web
