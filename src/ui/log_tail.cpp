/*
 * Reads the end of the log for the log window without loading the whole file, then places it under
 * the diagnostic report. Each failure becomes a strerror message with the path, never an
 * exception.
 */
#include "ui/log_tail.h"

#include "core/text/text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vormelle::ui {

namespace {
    std::string failure(const std::filesystem::path& path, int error_number)
    {
        // An errno of 0, as when the stream failed without setting it, is reported as EIO, so the
        // message always carries an error text.
        return std::string(std::strerror(error_number != 0 ? error_number : EIO)) + ": '" + path.string() + "'";
    }
} // namespace

LogTail read_log_tail(const std::filesystem::path& path, std::size_t max_characters)
{
    LogTail tail;
    std::error_code code;
    // A directory is rejected up front with EISDIR rather than left to the stream open.
    if (std::filesystem::is_directory(path, code)) {
        tail.error = failure(path, EISDIR);
        return tail;
    }
    // errno is cleared first so that a value left by an earlier call is not reported for this
    // open.
    errno = 0;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        tail.error = failure(path, errno);
        return tail;
    }
    const std::streamoff size = file.tellg();
    if (size < 0) {
        tail.error = failure(path, errno);
        return tail;
    }
    // A character takes at most 4 bytes; the 3 more let decoding fall back into step when the window starts
    // inside a character, before the characters that are kept.
    const auto window = static_cast<std::streamoff>(max_characters) * 4 + 3;
    // With the default of 12000 characters the window is 48003 bytes: a 100000-byte file is read
    // from offset 51997, while a 2000-byte file is read whole from 0.
    const std::streamoff start = size > window ? size - window : 0;
    std::string bytes(static_cast<std::size_t>(size - start), '\0');
    file.seekg(start);
    errno = 0;
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        tail.error = failure(path, errno);
        return tail;
    }
    const std::string decoded = text::sanitize_utf8(bytes);
    const std::size_t length = text::length(decoded);
    // Counting and slicing in code points after sanitising keeps the cut on a character boundary;
    // text no longer than the limit is kept whole.
    tail.text = length > max_characters ? text::slice(decoded, length - max_characters) : decoded;
    tail.read = true;
    return tail;
}

std::string log_window_text(const std::string& report, const LogTail& tail)
{
    std::string text = report + "\n\n--- LOG TAIL ---\n\n";
    text += tail.read ? tail.text : "Could not read log file:\n" + tail.error;
    return text;
}

} // namespace vormelle::ui
