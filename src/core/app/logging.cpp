/*
 * Keeps one process-wide registry of named loggers that all write into a single distributing sink.
 * Sinks added through add_formatted_sink get the shared record layout and an info threshold, so a
 * sink added after a logger was made still receives its records. setup_logging adds standard
 * output, then the first file that opens, then logs the start line.
 */
#include "core/app/logging.h"

#include "core/app/app_paths.h"
#include "core/app/version.h"

#include <map>
#include <mutex>

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace vormelle {
namespace fs = std::filesystem;

namespace {

    // Level names as operators and log tools expect them, not spdlog's lower-case ones.
    class LevelNameFlag final : public spdlog::custom_flag_formatter {
    public:
        void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& dest) override
        {
            const std::string_view name = level_name(message.level);
            dest.append(name.data(), name.data() + name.size());
        }
        // spdlog copies formatters through clone(), so each copy gets a fresh flag object.
        std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelNameFlag>(); }

    private:
        // Trace and debug both print as DEBUG; any other level, such as off, prints as NOTSET.
        static std::string_view level_name(spdlog::level::level_enum level)
        {
            switch (level) {
            case spdlog::level::trace:
            case spdlog::level::debug:
                return "DEBUG";
            case spdlog::level::info:
                return "INFO";
            case spdlog::level::warn:
                return "WARNING";
            case spdlog::level::err:
                return "ERROR";
            case spdlog::level::critical:
                return "CRITICAL";
            default:
                return "NOTSET";
            }
        }
    };

    // The mutex guards only the loggers map; the distributing sink locks itself when sinks are
    // added, removed or written.
    struct Registry {
        std::mutex mutex;
        std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
        std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    };

    Registry& registry()
    {
        // Made on first use, with initialisation that C++ runs once even when several threads
        // arrive together.
        static Registry instance;
        return instance;
    }

    // Each sink gets its own formatter and drops records below info, whatever level a logger is
    // set to.
    void add_formatted_sink(const spdlog::sink_ptr& sink)
    {
        sink->set_formatter(make_log_formatter());
        sink->set_level(spdlog::level::info);
        registry().sinks->add_sink(sink);
    }

} // namespace

std::unique_ptr<spdlog::formatter> make_log_formatter()
{
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // '*' is bound to LevelNameFlag and %e prints milliseconds, giving the layout shown in the
    // header.
    formatter->add_flag<LevelNameFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S,%e %* %n: %v");
    return formatter;
}

std::shared_ptr<spdlog::logger> module_logger(const std::string& name)
{
    Registry& state = registry();
    // Held across lookup and insert, so two threads asking for the same name get the same logger.
    std::lock_guard lock(state.mutex);
    if (auto found = state.loggers.find(name); found != state.loggers.end())
        return found->second;
    auto logger = std::make_shared<spdlog::logger>(name, state.sinks);
    logger->set_level(spdlog::level::info);
    // Every record at info or above is flushed at once, so a crash does not lose lines already
    // logged.
    logger->flush_on(spdlog::level::info);
    state.loggers.emplace(name, logger);
    return logger;
}

void add_log_sink(const spdlog::sink_ptr& sink) { add_formatted_sink(sink); }

void remove_log_sink(const spdlog::sink_ptr& sink) { registry().sinks->remove_sink(sink); }

std::vector<fs::path> default_log_dirs()
{
    std::vector<fs::path> candidates;
    try {
        // logs_dir() can throw when no application directory can be found.
        candidates.push_back(logs_dir());
    } catch (const std::exception&) {
        // No application directory at all: the working directory is the only candidate left.
    }
    std::error_code error;
    // When the working directory cannot be read, this candidate is the relative path "logs".
    candidates.push_back(fs::current_path(error) / "logs");
    return candidates;
}

std::optional<fs::path> setup_logging(const std::vector<fs::path>& candidate_dirs)
{
    // Standard output is added before any file, so the start line reaches the console even when no
    // file opens.
    add_formatted_sink(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    std::optional<fs::path> log_file;
    for (const auto& dir : candidate_dirs) {
        try {
            // A directory that cannot be created or a file that cannot be opened throws, which
            // moves the loop on to the next candidate; false appends to an existing file instead
            // of truncating it.
            fs::create_directories(dir);
            const fs::path file = dir / "vormelle.log";
            add_formatted_sink(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
            log_file = file;
            // Only the first candidate that works gets a file sink.
            break;
        } catch (const std::exception&) {
            // Try the next candidate.
        }
    }
    // Logged after the sinks are added, so the start line reaches every sink.
    auto root = module_logger("root");
    root->info("Starting {} v{}", kApplicationName, kVersion);
    if (log_file)
        root->info("Log file: {}", log_file->string());
    else
        root->warn("File logging unavailable; using console logging only");
    return log_file;
}

} // namespace vormelle
