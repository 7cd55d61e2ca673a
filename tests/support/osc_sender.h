#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// OSC datagrams built byte by byte, as a show-control desk sends them, and sent over real UDP.
namespace vormelle::testing {

// An OSC string: the bytes, a zero, then zeros up to a multiple of 4.
std::string osc_string(std::string_view text);
// A big-endian 32-bit word.
std::string osc_int(std::int32_t value);
std::string osc_float(float value);

// "/address" with the type tags (without the comma; none gives no tag string) followed by the encoded arguments.
std::string osc_message(std::string_view address, std::string_view tags = {}, std::string_view encoded_arguments = {});

// Sends one datagram to host:port from a fresh socket; false when the system refused it.
bool send_udp(int port, std::string_view datagram, const std::string& host = "127.0.0.1");

// A loopback UDP port that was free a moment ago (the system chose it).
int free_udp_port();

// A loopback UDP socket bound to a port the system chose, held for the object's life: a port in use.
class HeldUdpPort {
public:
    HeldUdpPort();
    HeldUdpPort(const HeldUdpPort&) = delete;
    HeldUdpPort& operator=(const HeldUdpPort&) = delete;
    ~HeldUdpPort();
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace vormelle::testing
