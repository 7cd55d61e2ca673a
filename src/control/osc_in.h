#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

// Remote control over OSC 1.0 on UDP: the datagram parser, the table of addresses a show-control desk may send,
// and the receiver thread. The receiver only parses and hands each action on; what an action does to the show is
// in control/osc_actions.
namespace vormelle::control {

// One argument of a message: "i" (32-bit integer), "f" (32-bit float), "s" (text), "T"/"F" (true/false).
using OscArgument = std::variant<std::int32_t, float, std::string, bool>;
using OscArguments = std::vector<OscArgument>;

struct OscMessage {
    std::string address;
    OscArguments arguments;
};

// A datagram that is not an OSC message this receiver reads (no terminated address, an address without the
// leading "/", a bundle).
class OscParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one OSC message. Strings are UTF-8 with ill-formed bytes replaced by U+FFFD. The argument list ends early,
// keeping what was read, at a truncated number or a tag this receiver does not read (blobs, 64-bit numbers, ...);
// a message without a type tag string has no arguments. Throws OscParseError; never reads outside `data`.
OscMessage parse_osc_message(std::string_view data);
// The address alone, with the same checks as parse_osc_message.
std::string parse_osc_address(std::string_view data);

// An action with every address that asks for it: the long "/surtitles/" family, the product's "/vormelle/" family
// and the bare short form.
struct OscActionAddresses {
    std::string_view action;
    std::vector<std::string_view> addresses;
};
extern const std::array<OscActionAddresses, 9> OSC_ACTIONS;

// The action an address asks for, matched after trimming and lower-casing; nothing for an address outside the
// table.
std::optional<std::string_view> action_for_address(std::string_view address);

// OSC may switch Live Lock on at any time but may only keep it off: leaving Live Lock needs the operator.
bool can_apply_live_lock_osc_request(bool current_locked, bool requested_enabled);

// "[12, "twelve", 1.5, true]": the arguments as log lines show them.
std::string describe_arguments(const OscArguments& arguments);

struct OscStatus {
    bool enabled = false;
    bool running = false;
    std::string host = "127.0.0.1";
    int port = 9000;
    std::string error;
    std::string last_command;
    std::string last_error;
    double last_timestamp = 0.0; // seconds since the epoch
};

// Receives an action: its name from OSC_ACTIONS, the address as sent, the arguments.
using OscActionCallback
    = std::function<void(const std::string& action, const std::string& address, const OscArguments& arguments)>;

// Could not listen: the host does not resolve, the port is taken or refused. The text is the system's reason.
class OscStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The "OscInServer" thread: receives datagrams of at most 4096 bytes on an IPv4 UDP socket, parses each and calls
// `on_action` on its own thread for a known address. It never touches the show: the callback must hand the action
// to the show's thread (the console posts it through its Dispatcher) and return at once. A malformed datagram, or
// a callback that throws, sets last_error "Invalid OSC packet" and the thread goes on.
class OscInServer {
public:
    static constexpr std::size_t max_datagram = 4096;

    // Port 0 lets the system choose one (tests); port() tells which once started.
    OscInServer(std::string host, int port, OscActionCallback on_action);
    OscInServer(const OscInServer&) = delete;
    OscInServer& operator=(const OscInServer&) = delete;
    ~OscInServer();

    // Binds and starts the thread; nothing when it already runs. Throws OscStartError with nothing started.
    void start();
    // Ends the thread at once, even in the middle of a wait, and waits for it. Safe to call more than once, and
    // from the callback itself.
    void stop();
    bool is_running() const { return m_running.load(); }
    // Any thread. The three last_* fields are read together: a reader sees one moment of them, maybe a moment old.
    OscStatus get_status() const;

    const std::string& host() const { return m_host; }
    int port() const { return m_port.load(); }

private:
    struct LastEvent {
        std::string command;
        std::string error;
        double timestamp = 0.0;
    };

    void receive_loop(int udp, int wake);
    void handle_datagram(std::string_view datagram);
    void record_command(const std::string& action);
    void record_invalid_packet(const char* reason);
    void close_descriptors();

    const std::string m_host;
    std::atomic<int> m_port;
    const OscActionCallback m_on_action;

    int m_socket = -1;
    // Written by stop() to wake the thread out of its wait.
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_running = false;
    // Written by the receiver thread only; swapped whole so a reader never sees a command from one datagram with
    // the time of another.
    std::atomic<std::shared_ptr<const LastEvent>> m_last;
};

} // namespace vormelle::control
