// Audience fan-out end to end: a real "vormelle-tool serve-web" process with thousands of open event streams on
// loopback, for each slide change the time from writing the packet on the server's standard input to its event
// arriving on each stream; the server's processor time and resident memory. Two ways to load it: one client
// process (one Asio thread) pinned to the last core, the server free to use them all; or two client processes,
// half the streams each, nobody pinned.

#include <utility> // before Asio: Boost 1.74 with GCC 12 needs std::exchange declared first

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>

extern char** environ;

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The server under test, with a pipe to its standard input and one from its standard output.
class ServerProcess {
public:
    ServerProcess()
    {
        const auto tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vormelle-tool";
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string program = tool.string();
        std::vector<char*> arguments { program.data(), const_cast<char*>("serve-web"), const_cast<char*>("--port"),
            const_cast<char*>("0"), nullptr };
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, arguments.data(), environ) != 0)
            throw std::runtime_error("cannot start " + program);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = ::fdopen(input[1], "w");
        FILE* from = ::fdopen(output[0], "r");
        char line[4096];
        while (std::fgets(line, sizeof line, from) != nullptr) {
            const std::string text(line);
            if (text.starts_with("packet: ")) {
                const auto colon = text.rfind(':');
                m_port = static_cast<unsigned short>(std::stoi(text.substr(colon + 1)));
                break;
            }
        }
        m_output = from;
        if (m_port == 0)
            throw std::runtime_error("server printed no port");
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess()
    {
        std::fclose(m_input);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            ::usleep(10000);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        std::fclose(m_output);
    }

    unsigned short port() const { return m_port; }

    void send_line(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), m_input);
        std::fflush(m_input);
    }

    double resident_megabytes() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                double kilobytes = 0;
                status >> kilobytes;
                return kilobytes / 1024.0;
            }
        }
        return 0;
    }

    // Processor time the server has used so far (user and system), in milliseconds.
    double cpu_milliseconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(content.substr(content.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int index = 3; fields >> field; ++index) {
            if (index == 14 || index == 15)
                ticks += std::stod(field);
            if (index == 15)
                break;
        }
        return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

private:
    pid_t m_pid = 0;
    FILE* m_input = nullptr;
    FILE* m_output = nullptr;
    unsigned short m_port = 0;
};

std::string packet_line(int slide)
{
    const std::string line = "Line " + std::to_string(slide) + " of the benchmark";
    return R"({"schema":"vormelle.projection.v1","packet_id":"p)" + std::to_string(slide) + R"(","slide_number":)"
        + std::to_string(slide) + R"(,"slide_count":100,"output_state":"normal",)"
        + R"("lines":[{"role":"original","text":"Ligne )" + std::to_string(slide)
        + R"(","visible":true,"language":""},{"role":"translation_1","text":")" + line
        + R"(","visible":false,"language":"en"}],"composed_text":"x"})";
}

struct LoadClient {
    struct Stream {
        tcp::socket socket;
        std::array<char, 4096> buffer {};
        std::string tail;
        int seen_slide = -1;
        Clock::time_point arrived;
        explicit Stream(asio::io_context& io)
            : socket(io)
        {
        }
    };

    asio::io_context io;
    std::vector<std::unique_ptr<Stream>> streams;
    int waiting_for = 0; // the slide whose event is awaited
    int arrived = 0;
    int failed = 0;

    void read(Stream& stream)
    {
        stream.socket.async_read_some(
            asio::buffer(stream.buffer), [this, &stream](const boost::system::error_code& error, std::size_t size) {
                if (error) {
                    ++failed;
                    return;
                }
                stream.tail.append(stream.buffer.data(), size);
                const std::string marker = "\"text\":\"Line " + std::to_string(waiting_for) + " of";
                if (stream.seen_slide != waiting_for && stream.tail.find(marker) != std::string::npos) {
                    stream.seen_slide = waiting_for;
                    stream.arrived = Clock::now();
                    ++arrived;
                }
                if (stream.tail.size() > 256)
                    stream.tail.erase(0, stream.tail.size() - 256);
                read(stream);
            });
    }

    void open(unsigned short port, int count)
    {
        const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port);
        // The server answers only requests for its own address.
        const std::string request
            = "GET /audience/events?lang=en HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        expect(0);
        // In batches below the listen backlog, each batch answered before the next.
        for (int opened = 0; opened < count;) {
            const int batch = std::min(500, count - opened);
            for (int i = 0; i < batch; ++i) {
                streams.push_back(std::make_unique<Stream>(io));
                Stream& stream = *streams.back();
                stream.socket.connect(server);
                asio::write(stream.socket, asio::buffer(request));
                read(stream);
            }
            opened += batch;
            const int target = opened;
            run_until([&] { return arrived >= target; }, std::chrono::seconds(30));
        }
    }

    // From now on, events of `change` count as arrived; call before the change is sent.
    void expect(int change)
    {
        waiting_for = change;
        arrived = 0;
    }

    // Waits until every stream has the expected change (at most 20 s) and gives when each one got it; a stream it
    // never reached is left out.
    std::vector<Clock::time_point> await_arrivals()
    {
        const auto count = static_cast<int>(streams.size());
        run_until([&] { return arrived >= count; }, std::chrono::seconds(20));
        std::vector<Clock::time_point> times;
        for (const auto& stream : streams) {
            if (stream->seen_slide == waiting_for)
                times.push_back(stream->arrived);
        }
        return times;
    }

    template <typename Done> void run_until(Done done, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!done() && Clock::now() < deadline) {
            io.run_for(std::chrono::milliseconds(5));
            io.restart();
        }
    }
};

void raise_descriptor_limit()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Keeps this process on the machine's last core; the server, started before, keeps every core.
void pin_to_last_core()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(std::max(0L, ::sysconf(_SC_NPROCESSORS_ONLN) - 1), &cores);
    ::sched_setaffinity(0, sizeof cores, &cores);
}

bool read_all(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

std::int64_t ticks(Clock::time_point at) { return at.time_since_epoch().count(); }

// The second client process: opens its share of the streams, then for each change number it is told waits for the
// change on all of them and answers with the arrival times (the steady clock is the same in both processes).
class ChildClient {
public:
    ChildClient(unsigned short port, int streams)
    {
        int to_child[2];
        int from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(to_child[1]);
            ::close(from_child[0]);
            serve(to_child[0], from_child[1], port, streams);
            ::_exit(0);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        m_to = to_child[1];
        m_from = from_child[0];
        std::int32_t opened = 0;
        m_ready = read_all(m_from, &opened, sizeof opened) && opened == streams;
    }
    ChildClient(const ChildClient&) = delete;
    ChildClient& operator=(const ChildClient&) = delete;
    ~ChildClient()
    {
        const std::int32_t stop = -1;
        write_all(m_to, &stop, sizeof stop);
        ::close(m_to);
        ::close(m_from);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    bool ready() const { return m_ready; }

    void expect(int change)
    {
        const auto value = static_cast<std::int32_t>(change);
        write_all(m_to, &value, sizeof value);
    }

    // The arrival times of the change told last; a stream it never reached is left out.
    std::vector<Clock::time_point> arrivals()
    {
        std::int32_t count = 0;
        std::vector<Clock::time_point> times;
        if (!read_all(m_from, &count, sizeof count))
            return times;
        std::vector<std::int64_t> raw(static_cast<std::size_t>(count));
        if (!read_all(m_from, raw.data(), raw.size() * sizeof(std::int64_t)))
            return times;
        for (const auto value : raw)
            times.push_back(Clock::time_point(Clock::duration(value)));
        return times;
    }

private:
    static void serve(int from_parent, int to_parent, unsigned short port, int streams);

    pid_t m_pid = 0;
    int m_to = -1;
    int m_from = -1;
    bool m_ready = false;
};

void ChildClient::serve(int from_parent, int to_parent, unsigned short port, int streams)
{
    LoadClient client;
    client.open(port, streams);
    const auto opened = static_cast<std::int32_t>(client.arrived);
    write_all(to_parent, &opened, sizeof opened);
    std::int32_t change = 0;
    while (read_all(from_parent, &change, sizeof change) && change >= 0) {
        client.expect(change);
        std::vector<std::int64_t> times;
        for (const auto arrived : client.await_arrivals())
            times.push_back(ticks(arrived));
        const auto count = static_cast<std::int32_t>(times.size());
        write_all(to_parent, &count, sizeof count);
        write_all(to_parent, times.data(), times.size() * sizeof(std::int64_t));
    }
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void BM_AudienceFanout(benchmark::State& state)
{
    raise_descriptor_limit();
    const int streams = static_cast<int>(state.range(0));
    const int clients = static_cast<int>(state.range(1));
    constexpr int kChanges = 20;
    ServerProcess server;
    server.send_line(packet_line(0));
    std::unique_ptr<ChildClient> child;
    if (clients == 2) {
        child = std::make_unique<ChildClient>(server.port(), streams / 2);
        if (!child->ready()) {
            state.SkipWithError("the second client could not open its streams");
            return;
        }
    } else {
        pin_to_last_core();
    }
    const int own_streams = child ? streams - streams / 2 : streams;
    LoadClient client;
    client.open(server.port(), own_streams);
    if (client.arrived < own_streams) {
        state.SkipWithError("not every stream opened");
        return;
    }
    std::vector<double> latencies;
    std::vector<double> all_reached;
    const double cpu_before = server.cpu_milliseconds();
    for (auto _ : state) {
        for (int change = 1; change <= kChanges; ++change) {
            client.expect(change);
            if (child)
                child->expect(change);
            const auto sent = Clock::now();
            server.send_line(packet_line(change));
            std::vector<Clock::time_point> arrivals = client.await_arrivals();
            if (child) {
                const auto theirs = child->arrivals();
                arrivals.insert(arrivals.end(), theirs.begin(), theirs.end());
            }
            double slowest = 0;
            for (const auto arrived : arrivals) {
                const double ms = std::chrono::duration<double, std::milli>(arrived - sent).count();
                latencies.push_back(ms);
                slowest = std::max(slowest, ms);
            }
            all_reached.push_back(slowest);
            // Let the fan-out settle between changes, as slides do during a show.
            client.run_until([] { return false; }, std::chrono::seconds(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The sleeps between changes cost the server nothing but its 250 ms stream check.
    state.counters["server_cpu_ms_per_change"] = (server.cpu_milliseconds() - cpu_before) / kChanges;
    state.counters["streams"] = streams;
    state.counters["missed"] = static_cast<double>(kChanges) * streams - static_cast<double>(latencies.size());
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["all_reached_p50_ms"] = percentile(all_reached, 0.50);
    state.counters["all_reached_max_ms"] = percentile(all_reached, 1.0);
    state.counters["server_rss_MB"] = server.resident_megabytes();
}

// Two client processes come first: once this process has pinned itself it stays pinned.
BENCHMARK(BM_AudienceFanout)
    ->ArgNames({ "streams", "clients" })
    ->ArgsProduct({ { 1000, 5000, 10000 }, { 2 } })
    ->ArgsProduct({ { 1000, 5000, 10000 }, { 1 } })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
