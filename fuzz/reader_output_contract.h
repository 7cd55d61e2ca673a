#pragma once

#include "core/text/text.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace vormelle::fuzzing {

// Aborts unless `text` keeps the structured readers' output contract: valid UTF-8, lines trimmed, no run of
// blanks or tab inside a line, never two blank lines in a row, no blank line at either end.
inline void check_reader_output(const std::string& text)
{
    if (!text::is_valid_utf8(text) || text != text::trim(text))
        std::abort();
    bool previous_blank = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line != text::trim(line) || line.find("  ") != std::string_view::npos
            || line.find('\t') != std::string_view::npos)
            std::abort();
        if (line.empty() && previous_blank && !text.empty())
            std::abort();
        previous_blank = line.empty();
        start = end + 1;
    }
}

} // namespace vormelle::fuzzing
