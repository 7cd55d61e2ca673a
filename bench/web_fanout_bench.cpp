// Audience fan-out end to end: a real "vormelle-tool serve-web" process with thousands of open event streams from
// a load client in this process (one Asio thread), on loopback. For each slide change the time from writing the
// packet on the server's standard input to its event arriving on each stream; the server's resident memory.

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
        static const std::string request = "GET /audience/events?lang=en HTTP/1.1\r\nHost: bench\r\n\r\n";
        waiting_for = 0;
        arrived = 0;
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
    constexpr int kChanges = 20;
    ServerProcess server;
    server.send_line(packet_line(0));
    LoadClient client;
    client.open(server.port(), streams);
    if (client.arrived < streams) {
        state.SkipWithError("not every stream opened");
        return;
    }
    std::vector<double> latencies;
    std::vector<double> all_reached;
    const double cpu_before = server.cpu_milliseconds();
    for (auto _ : state) {
        for (int change = 1; change <= kChanges; ++change) {
            client.waiting_for = change;
            client.arrived = 0;
            const auto sent = Clock::now();
            server.send_line(packet_line(change));
            client.run_until([&] { return client.arrived >= streams; }, std::chrono::seconds(20));
            double slowest = 0;
            for (const auto& stream : client.streams) {
                if (stream->seen_slide != change)
                    continue;
                const double ms = std::chrono::duration<double, std::milli>(stream->arrived - sent).count();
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

BENCHMARK(BM_AudienceFanout)->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
