/*
 * Builds OSC datagrams byte by byte and sends them over loopback UDP for tests. osc_string pads
 * text to four-byte boundaries, and osc_int and osc_float write big-endian words. osc_message
 * joins the padded address, an optional comma-prefixed tag string and already-encoded arguments
 * into one datagram for send_udp. Both port helpers use bind_loopback_udp: free_udp_port closes
 * the socket at once, while HeldUdpPort keeps it bound until it is destroyed.
 */
#include "support/osc_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <stdexcept>

namespace vormelle::testing {

namespace {
    // A UDP socket bound to a loopback port the system chose; the port through `port`.
    int bind_loopback_udp(int& port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error("socket failed");
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // With sin_port left at zero, the system picks the port, and getsockname writes the chosen
        // port back into address. If either call fails, the socket is closed before the throw, so
        // no descriptor leaks.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(fd);
            throw std::runtime_error("no free UDP port");
        }
        port = ntohs(address.sin_port);
        return fd;
    }
} // namespace

std::string osc_string(std::string_view text)
{
    std::string bytes(text);
    // The terminator is always added, so text whose length is already a multiple of 4 still grows
    // by four bytes: "/abc" (4 bytes) becomes 8, while "/ab" (3) becomes 4.
    bytes.push_back('\0');
    while (bytes.size() % 4 != 0)
        bytes.push_back('\0');
    return bytes;
}

std::string osc_int(std::int32_t value)
{
    // Casting to unsigned keeps the shifts well defined for negative values; -1 gives four 0xFF
    // bytes, most significant first.
    const auto word = static_cast<std::uint32_t>(value);
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    return bytes;
}

// The float's IEEE bit pattern is sent as an int word, so 1.0f (0x3F800000) becomes the bytes 3F
// 80 00 00.
std::string osc_float(float value) { return osc_int(std::bit_cast<std::int32_t>(value)); }

std::string osc_message(std::string_view address, std::string_view tags, std::string_view encoded_arguments)
{
    std::string datagram = osc_string(address);
    // Empty tags leave the tag string out entirely rather than sending a lone comma.
    if (!tags.empty())
        datagram += osc_string("," + std::string(tags));
    datagram += encoded_arguments;
    return datagram;
}

bool send_udp(int port, std::string_view datagram, const std::string& host)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &target.sin_addr);
    const ssize_t sent
        = ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    ::close(fd);
    // A short send counts as failure, so true means the whole datagram left in one sendto.
    return sent == static_cast<ssize_t>(datagram.size());
}

int free_udp_port()
{
    int port = 0;
    ::close(bind_loopback_udp(port));
    return port;
}

HeldUdpPort::HeldUdpPort() { m_fd = bind_loopback_udp(m_port); }

HeldUdpPort::~HeldUdpPort() { ::close(m_fd); }

} // namespace vormelle::testing
