#pragma once

#include "output/output_state.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts the console writes into its labels, as pure functions of the show's state so that they are tested
// without a window.
namespace vormelle::ui {

// The colour a console message is drawn in.
enum class MessageTone { muted, danger, accent };
std::string_view to_string(MessageTone tone);

struct ToneText {
    std::string text;
    MessageTone tone = MessageTone::muted;
    friend bool operator==(const ToneText&, const ToneText&) = default;
};

// One line of at most `limit` characters: line breaks become blanks, the ends are trimmed, "" becomes "-" and a
// longer text keeps its first limit - 3 characters followed by "...".
std::string shorten_text(std::string_view text, std::size_t limit = 130);

// Which slide flags a view shows.
enum class FlagView { main_window, editor };
// The flags the view shows, in the view's own order (a pinned black slide reads "PIN BLACK").
std::vector<std::string> display_flags(const std::vector<std::string>& flags, FlagView view);

// The operator's name for a projection mode; an unknown mode is shown as it is.
std::string projection_mode_label(std::string_view mode);

// "#rrggbb" (lower case) from the first three items of a colour triple; "#ffffff" when they are not three integers
// within 0 to 255.
std::string color_hex(const nlohmann::json& color);
std::string color_hex(const std::array<int, 3>& color);

// The status line of a show with slides: an output hold first (panic black, blackout, pause), then a black slide,
// then the slide's flags.
ToneText status_line(
    OutputState output, const std::vector<std::string>& main_window_flags, std::string_view mode_label);

std::string font_size_line(int global_size, int offset, int effective_size);
// The frame-fit line from the controller's projection warning.
ToneText frame_fit_line(const std::optional<nlohmann::json>& warning);
// The backend line from an output backend status map.
std::string backend_line(const nlohmann::json& status);
std::string audience_line(bool enabled, long long clients);
// "Translation {n} ({LANG}) - {status}".
std::string translation_caption(int number, std::string_view language, std::string_view status);

// The estimate at which a translation job asks before it starts.
inline constexpr long long translation_volume_threshold = 20000;
// 25000 as "25,000".
std::string group_thousands(long long number);
// "This {label} may send about {characters} characters to the active translation provider.", a blank line, then
// "Depending on the provider, this can have a cost. Continue?".
std::string translation_volume_question(std::string_view label, long long characters);

// What the console shows while a translation job runs: "Translation running: {done} / {total} slides", or
// "Translation stopping..." once it was cancelled.
std::string translation_job_text(std::size_t done, std::size_t total, bool cancelled);

// "WxH+X+Y" and back; nothing for a text of another shape or a size below 1.
struct WindowGeometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};
std::string format_geometry(const WindowGeometry& geometry);
std::optional<WindowGeometry> parse_geometry(std::string_view text);

} // namespace vormelle::ui
