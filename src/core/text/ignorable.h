#pragma once

#include <string_view>

namespace vormelle {

// True when a text needs no translation: after leading white space it is empty, a single "#" line, exactly "..."
// or "…", or a run of two or more "/", "-" or "—"; one line break at the very end is allowed. Such texts are
// never sent to machine translation.
bool is_ignorable(std::string_view text);

} // namespace vormelle
