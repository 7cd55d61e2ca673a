#pragma once

#include <string_view>

namespace vormelle::web {

// The browser projection page: one self-contained document that polls "packet.json" (relative, so a token
// prefix stays in the path) every 250 ms after the previous answer and shows the current slide full screen.
std::string_view projection_page_html();

} // namespace vormelle::web
