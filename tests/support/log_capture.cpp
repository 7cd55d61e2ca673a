/*
 * Captures log output for tests: the constructor adds a ring buffer sink keeping the last 4096
 * lines to the app's logging, and the destructor removes it. lines() strips trailing CR and LF;
 * contains() and count() match substrings against those lines.
 */
#include "support/log_capture.h"

#include "core/app/logging.h"

#include <algorithm>

namespace vormelle::testing {

LogCapture::LogCapture()
    : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096))
{
    add_log_sink(m_sink);
}

LogCapture::~LogCapture() { remove_log_sink(m_sink); }

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> result = m_sink->last_formatted();
    for (auto& line : result) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
    }
    return result;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(const std::string& fragment) const
{
    const auto all = lines();
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

} // namespace vormelle::testing
