#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

namespace vormelle::testing {

// Collects every formatted log record while it lives.
class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    // Formatted records, without the trailing newline.
    std::vector<std::string> lines() const;
    // True when some record contains `fragment`.
    bool contains(const std::string& fragment) const;
    std::size_t count(const std::string& fragment) const;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
};

} // namespace vormelle::testing
