// OSC remote control through the real console (off screen) and, for the first figure, the real vormelle-projection
// under Xvfb.
//
// DatagramToDrawn: from a "/vormelle/next" datagram sent over UDP to the projection process having drawn the new
// slide. As in the live navigation benchmark, the slides alternate between a text that fits and one that overflows
// a one-line frame, so each drawing flips the fit warning, which comes back through the pipe listener and the
// console's event loop: the figure is an upper bound of the drawing time.
//
// BurstOfNext: 1,000 "/vormelle/next" datagrams spread over one second, each numbered. Reported: how many the console
// carried out, whether it carried them out in the order sent (read from its own log lines), and the longest time
// its thread could not run a 1 ms timer, which is how long a key press of the operator would have waited.

#include "core/app/logging.h"
#include "core/app/settings.h"
#include "output/projection_child.h"
#include "show/show_controller.h"
#include "ui/run_ui.h"
#include "ui/vormelle_ui.h"

#include "offscreen_console.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <spdlog/sinks/base_sink.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vormelle;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string osc_string(const std::string& text)
{
    std::string bytes = text;
    bytes.push_back('\0');
    while (bytes.size() % 4 != 0)
        bytes.push_back('\0');
    return bytes;
}

// "/vormelle/next" with the integer `number` as its argument.
std::string numbered_next(std::int32_t number)
{
    std::string datagram = osc_string("/vormelle/next") + osc_string(",i");
    const auto word = static_cast<std::uint32_t>(number);
    for (int shift = 24; shift >= 0; shift -= 8)
        datagram.push_back(static_cast<char>((word >> shift) & 0xFF));
    return datagram;
}

// A desk's UDP socket aimed at the console's port.
class Desk {
public:
    explicit Desk(int port)
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        m_target.sin_family = AF_INET;
        m_target.sin_port = htons(static_cast<std::uint16_t>(port));
        m_target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    ~Desk() { ::close(m_fd); }

    bool send(const std::string& datagram) const
    {
        return ::sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_target),
                   sizeof m_target)
            == static_cast<ssize_t>(datagram.size());
    }

private:
    int m_fd;
    sockaddr_in m_target {};
};

int free_udp_port()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The console with OSC input on a free port, over `slides`, with the projection process when asked.
struct RemoteConsole {
    QObject task_context;
    std::shared_ptr<ShowController> controller = make_console_controller(&task_context);
    ProjectionChild child;
    std::unique_ptr<ui::VormelleUI> window;
    int port = free_udp_port();

    RemoteConsole(const std::vector<std::string>& slides, bool projection)
    {
        bench::offscreen_application();
        update_settings(SettingsMap { { "osc_in_enabled", true }, { "osc_in_port", port } });
        if (projection)
            child = start_projection_process(0);
        window = std::make_unique<ui::VormelleUI>(controller, child.pipe, [] {});
        ShowSnapshot snapshot;
        for (const std::string& text : slides)
            snapshot.slides.push_back(new_slide_record(text));
        controller->restore_state(snapshot);
        controller->clear_history();
        controller->clear_unsaved();
        window->show();
        window->refresh_all();
        QApplication::processEvents();
    }
    RemoteConsole(const RemoteConsole&) = delete;
    RemoteConsole& operator=(const RemoteConsole&) = delete;
    ~RemoteConsole()
    {
        controller->clear_unsaved();
        window->close_console();
        graceful_shutdown(child);
        controller->stop_listener();
        window.reset();
    }

    // Runs the console's event loop until `done` holds, at most `limit`.
    template <typename Condition> bool run_until(Condition done, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            QApplication::processEvents();
            if (done())
                return true;
            std::this_thread::sleep_for(100us);
        }
        return done();
    }
};

void DatagramToDrawn(benchmark::State& state)
{
    const std::string overflowing = "words that cannot all fit in one line of the frame at this size of text, "
                                    "repeated until they overflow the frame words that cannot all fit in one line";
    std::vector<std::string> slides;
    for (int index = 0; index < 1002; ++index)
        slides.push_back(index % 2 == 0 ? "Bonjour " + std::to_string(index) : overflowing);
    RemoteConsole console(slides, true);
    console.controller->set_max_lines(1);
    ShowController& show = *console.controller;
    // The window is up and shows the first slide.
    console.run_until([&] { return !show.get_projection_warning().has_value(); }, 10s);
    const Desk desk(console.port);

    std::vector<double> latencies;
    for (auto _ : state) {
        // The operator's pause between two cues; the console keeps running meanwhile.
        console.run_until([] { return false; }, 50ms);
        const std::size_t target = show.current_index() + 1;
        const bool overflowing_next = target % 2 == 1;
        const auto start = Clock::now();
        desk.send(numbered_next(static_cast<std::int32_t>(target)));
        const bool drawn = console.run_until(
            [&] {
                return show.current_index() == target && show.get_projection_warning().has_value() == overflowing_next;
            },
            5s);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        if (drawn)
            latencies.push_back(elapsed * 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["max_ms"] = latencies.back();
    }
    state.counters["drawn"] = static_cast<double>(latencies.size());
}
BENCHMARK(DatagramToDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

// Keeps the numbers of the "next" actions in the order the console logged carrying them out.
class HandledNumbers final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<long> numbers() const { return m_numbers; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        static constexpr std::string_view prefix = "OSC action next from /vormelle/next args=[";
        const std::string_view text(message.payload.data(), message.payload.size());
        if (text.substr(0, prefix.size()) == prefix)
            m_numbers.push_back(std::stol(std::string(text.substr(prefix.size()))));
    }
    void flush_() override { }

private:
    std::vector<long> m_numbers;
};

void BurstOfNext(benchmark::State& state)
{
    constexpr int count = 1000;
    std::vector<std::string> slides;
    for (int index = 0; index <= count; ++index)
        slides.push_back("Line " + std::to_string(index) + ": what light through yonder window breaks?");
    RemoteConsole console(slides, false);
    ShowController& show = *console.controller;

    // The worst of the runs.
    double fewest_handled = count;
    bool all_in_order = true;
    double longest_block_ms = 0;
    for (auto _ : state) {
        show.goto_index(0);
        console.window->refresh_all();
        auto handled = std::make_shared<HandledNumbers>();
        handled->set_level(spdlog::level::info);
        add_log_sink(handled);

        // A 1 ms timer on the console thread: the longest gap between two of its runs is the longest the thread
        // was busy with something else.
        auto last_tick = Clock::now();
        double longest_gap_ms = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longest_gap_ms
                = std::max(longest_gap_ms, std::chrono::duration<double, std::milli>(now - last_tick).count());
            last_tick = now;
        });
        heartbeat.start();

        const auto start = Clock::now();
        std::thread sender([port = console.port, start] {
            const Desk desk(port);
            for (int number = 1; number <= count; ++number) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(number * 1000));
                desk.send(numbered_next(number));
            }
        });
        console.run_until([&] { return show.current_index() == static_cast<std::size_t>(count); }, 20s);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        sender.join();
        heartbeat.stop();
        remove_log_sink(handled);
        state.SetIterationTime(elapsed);

        const std::vector<long> numbers = handled->numbers();
        bool in_order = numbers.size() == static_cast<std::size_t>(count);
        for (std::size_t index = 0; in_order && index < numbers.size(); ++index)
            in_order = numbers[index] == static_cast<long>(index) + 1;
        fewest_handled = std::min(fewest_handled, static_cast<double>(numbers.size()));
        all_in_order = all_in_order && in_order;
        longest_block_ms = std::max(longest_block_ms, longest_gap_ms);
    }
    state.counters["handled"] = fewest_handled;
    state.counters["in_order"] = all_in_order ? 1 : 0;
    state.counters["longest_block_ms"] = longest_block_ms;
}
BENCHMARK(BurstOfNext)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
