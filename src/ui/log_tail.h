#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vormelle::ui {

// The end of the log file as the log window shows it.
struct LogTail {
    bool read = false;
    std::string text; // the last characters when read
    std::string error; // why the file could not be read otherwise
};

// The last `max_characters` characters (code points) of the file, read as UTF-8 with every undecodable byte
// replaced by U+FFFD. Reads at most 4 bytes per character from the end, so a long log costs no more than a short
// one. Never throws: a file that cannot be read gives its error.
LogTail read_log_tail(const std::filesystem::path& path, std::size_t max_characters = 12000);

// The log window's text: the diagnostic report, a blank line, "--- LOG TAIL ---", a blank line, then the tail or
// "Could not read log file:" and the error on the next line.
std::string log_window_text(const std::string& report, const LogTail& tail);

} // namespace vormelle::ui
