// Projection style setters of the show controller, the projection mode and the frame rectangle. Each setter is
// refused while Live Lock is on, clamps to the setting's range, tells the projection window what changed and marks
// the show unsaved.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/app/settings.h"
#include "core/text/colors.h"
#include "core/text/text.h"
#include "output/style_burst.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

namespace vormelle {

namespace {

    // The value is taken as long long, so callers can pass a stored int plus a delta without
    // overflow; it is clamped before narrowing back to T.
    template <typename T> T clamp_to(long long value, SettingRange<T> range)
    {
        return static_cast<T>(std::clamp<long long>(value, range.minimum, range.maximum));
    }

    double clamp_to(double value, SettingRange<double> range)
    {
        // std::clamp would pass NaN through, since every comparison with it is false; NaN is
        // mapped to the range's minimum instead.
        if (std::isnan(value))
            return range.minimum;
        return std::clamp(value, range.minimum, range.maximum);
    }

    // Six hexadecimal digits with an optional "#"; anything else keeps `current`.
    Rgb colour_or(std::string_view value, Rgb current) { return rgb(nlohmann::json(std::string(value)), current); }

    RgbColor colour_or(std::string_view value, const RgbColor& current)
    {
        // The stored colour becomes the fallback, so an unparsable string leaves the setting
        // unchanged.
        const Rgb fallback { static_cast<std::uint8_t>(current[0]), static_cast<std::uint8_t>(current[1]),
            static_cast<std::uint8_t>(current[2]) };
        const Rgb parsed = rgb(nlohmann::json(std::string(value)), fallback);
        return { parsed.r, parsed.g, parsed.b };
    }

    // A frame coordinate: a finite number or numeric text, cut toward zero, within the range of int.
    std::optional<int> frame_number(const nlohmann::json& value)
    {
        // A JSON number is read as double; numeric text goes through strtod. Booleans, null,
        // arrays and objects are rejected.
        double number = 0;
        if (value.is_number()) {
            number = value.get<double>();
        } else if (value.is_string()) {
            const std::string digits = text::trim(value.get<std::string>());
            // Blank text is rejected rather than read as zero.
            if (digits.empty())
                return std::nullopt;
            char* end = nullptr;
            number = std::strtod(digits.c_str(), &end);
            // strtod must consume the whole trimmed text, so "12px" is rejected.
            if (end != digits.c_str() + digits.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        // Rejects infinities and NaN, which strtod accepts as text.
        if (!std::isfinite(number))
            return std::nullopt;
        // Truncation goes toward zero (-3.7 becomes -3), and the clamp before the cast keeps
        // out-of-range values such as 1e12 from overflowing int: it becomes INT_MAX.
        return static_cast<int>(
            std::clamp(std::trunc(number), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }

} // namespace

void ShowController::change_style(const std::function<void(ShowSettings&)>& change)
{
    // Every style change goes through update_settings as a project change, so it is normalised and
    // marks the show unsaved.
    update_settings(change, SettingsChange::project);
}

void ShowController::set_prompter_style(
    std::string_view font_name, int font_size, std::string_view fg, std::string_view bg)
{
    // require_output_settings gates each setter; when it refuses, nothing changes and nothing is
    // sent.
    if (!require_output_settings("Change projection style"))
        return;
    change_style([&](ShowSettings& s) {
        const std::string name = text::trim(font_name);
        // A blank or whitespace-only family falls back to the default family.
        s.look.font.family = name.empty() ? std::string(kDefaultFontFamily) : name;
        s.look.font.effective_size = clamp_to(font_size, show_ranges::font_size);
        // An invalid colour string keeps the current colour, so callers can pass one colour and
        // leave the other untouched.
        s.look.style.fg = colour_or(fg, s.look.style.fg);
        s.look.style.bg = colour_or(bg, s.look.style.bg);
    });
    // The style burst goes to the window first, then the current slide is resent so it is drawn
    // with the new style.
    send_projection_style();
    safe_send_current();
}

void ShowController::set_text_fx(int outline, int shadow, std::optional<int> margin)
{
    if (!require_output_settings("Change projection text effects"))
        return;
    change_style([&](ShowSettings& s) {
        s.look.style.outline_px = clamp_to(outline, show_ranges::outline_px);
        s.look.style.shadow_px = clamp_to(shadow, show_ranges::shadow_px);
        // Without a margin, the stored text margin is left as it is.
        if (margin)
            s.look.layout.text_margin_px = clamp_to(*margin, show_ranges::text_margin_px);
    });
    send_projection_style();
    safe_send_current();
}

void ShowController::set_stage_projection_options(bool show_stage, bool show_sound)
{
    if (!require_output_settings("Change stage cue projection"))
        return;
    change_style([&](ShowSettings& s) {
        s.show_stage_directions = show_stage;
        s.show_sound_cues = show_sound;
    });
    // Only the current slide is resent: cue visibility changes no style, so no style burst is
    // needed.
    safe_send_current();
}

void ShowController::set_stage_text_style(std::string_view fg, std::string_view bg, double font_scale, bool italic)
{
    if (!require_output_settings("Change stage cue style"))
        return;
    change_style([&](ShowSettings& s) {
        s.look.stage.fg = colour_or(fg, s.look.stage.fg);
        s.look.stage.bg = colour_or(bg, s.look.stage.bg);
        // A NaN scale becomes the range's minimum through clamp_to.
        s.look.stage.font_scale = clamp_to(font_scale, show_ranges::stage_font_scale);
        s.look.stage.italic = italic;
    });
    send_projection_style();
    safe_send_current();
}

void ShowController::set_line_spacing(int value)
{
    if (!require_output_settings("Change line spacing"))
        return;
    change_style(
        [&](ShowSettings& s) { s.look.layout.line_spacing_px = clamp_to(value, show_ranges::line_spacing_px); });
    // The layout message carries the whole layout read back after normalisation, not just the
    // changed field.
    m_live.send_to_window({ ipc::SetLayout { m_settings.look.layout } });
    safe_send_current();
}

void ShowController::set_font_scale(double scale_x, double scale_y)
{
    if (!require_output_settings("Change projection ratio"))
        return;
    change_style([&](ShowSettings& s) {
        s.look.font.scale_x = clamp_to(scale_x, show_ranges::font_scale);
        s.look.font.scale_y = clamp_to(scale_y, show_ranges::font_scale);
    });
    // Scale belongs to the font, so the font message is sent rather than the layout or the full
    // style.
    send_projection_font();
    safe_send_current();
}

void ShowController::set_max_lines(int value)
{
    if (!require_output_settings("Change max lines"))
        return;
    change_style([&](ShowSettings& s) { s.look.layout.max_lines = clamp_to(value, show_ranges::max_lines); });
    m_live.send_to_window({ ipc::SetLayout { m_settings.look.layout } });
    safe_send_current();
}

void ShowController::set_language_gap(int value)
{
    if (!require_output_settings("Change language gap"))
        return;
    change_style(
        [&](ShowSettings& s) { s.look.layout.language_gap_px = clamp_to(value, show_ranges::language_gap_px); });
    m_live.send_to_window({ ipc::SetLayout { m_settings.look.layout } });
    safe_send_current();
}

void ShowController::adjust_language_gap(int delta)
{
    const long long gap = static_cast<long long>(m_settings.look.layout.language_gap_px) + delta;
    // The sum is formed in long long and clamped here, so an extreme delta cannot overflow;
    // set_language_gap makes the require check and clamps again.
    set_language_gap(clamp_to(gap, show_ranges::language_gap_px));
}

void ShowController::adjust_font(int delta)
{
    if (!require_output_settings("Change global font size"))
        return;
    change_style([&](ShowSettings& s) {
        // At the top of the range a further +1 leaves the size unchanged but still marks the show
        // unsaved and resends.
        s.look.font.effective_size
            = clamp_to(static_cast<long long>(s.look.font.effective_size) + delta, show_ranges::font_size);
    });
    send_projection_font();
    safe_send_current();
}

void ShowController::toggle_projection_frame(bool show)
{
    if (!require_output_settings("Toggle projection frame"))
        return;
    change_style([&](ShowSettings& s) { s.look.show_frame = show; });
    // Only the outline flag is sent; the current slide is not resent.
    m_live.send_to_window({ ipc::FrameOutline { show } });
}

void ShowController::set_projection_mode(std::string_view mode)
{
    if (!require_output_settings("Change projection mode"))
        return;
    // An unknown mode is logged and left out: settings, saved state and the projection stay as
    // they were.
    if (!is_projection_mode(mode)) {
        show_log()->warn("Unknown projection mode {} (keeping {})", mode, m_settings.projection_mode);
        return;
    }
    change_style([&](ShowSettings& s) {
        s.projection_mode = std::string(mode);
        // This keeps the invariant that show_translation is true exactly when the mode is not
        // "original".
        s.show_translation = mode != "original";
    });
    safe_send_current();
}

ProjectionComponents ShowController::get_projection_components() const
{
    return components_for_mode(m_settings.projection_mode);
}

void ShowController::set_projection_components(bool original, bool primary, bool secondary)
{
    // Whatever name mode_from_components returns still goes through set_projection_mode, so a name
    // it does not know is logged and ignored there.
    set_projection_mode(mode_from_components(original, primary, secondary));
}

void ShowController::set_upcoming_options(
    int count, bool show_stage, bool show_sound, bool show_comments, bool show_black, bool skip_hidden_comments)
{
    if (!require_output_settings("Change upcoming slide navigation/display"))
        return;
    // These settings shape the console's upcoming list only, so nothing is sent to the projection,
    // though they are still project changes.
    change_style([&](ShowSettings& s) {
        s.upcoming_count = clamp_to(count, show_ranges::upcoming_count);
        s.upcoming_show_stage_directions = show_stage;
        s.upcoming_show_sound_cues = show_sound;
        s.upcoming_show_other_comments = show_comments;
        s.upcoming_show_black = show_black;
        s.upcoming_skip_hidden_comments = skip_hidden_comments;
    });
}

void ShowController::set_upcoming_style(int font_size, int stage_font_size, int line_spacing, std::string_view text_fg,
    std::string_view bg, std::string_view stage_fg, std::string_view sound_fg, std::string_view black_fg,
    std::string_view index_fg)
{
    if (!require_output_settings("Change upcoming slide style"))
        return;
    // Stage and body text share the one upcoming font size range.
    change_style([&](ShowSettings& s) {
        s.upcoming_font_size = clamp_to(font_size, show_ranges::upcoming_font_size);
        s.upcoming_stage_font_size = clamp_to(stage_font_size, show_ranges::upcoming_font_size);
        s.upcoming_line_spacing_px = clamp_to(line_spacing, show_ranges::upcoming_line_spacing_px);
        s.upcoming_text_fg = colour_or(text_fg, s.upcoming_text_fg);
        s.upcoming_bg = colour_or(bg, s.upcoming_bg);
        s.upcoming_stage_fg = colour_or(stage_fg, s.upcoming_stage_fg);
        s.upcoming_sound_fg = colour_or(sound_fg, s.upcoming_sound_fg);
        s.upcoming_black_fg = colour_or(black_fg, s.upcoming_black_fg);
        s.upcoming_index_fg = colour_or(index_fg, s.upcoming_index_fg);
    });
}

void ShowController::set_ui_text_colors(
    std::string_view fg, std::string_view original_bg, std::string_view translation_bg, std::string_view secondary_bg)
{
    // These are console colours: the show is marked unsaved, but nothing is sent to the window.
    change_style([&](ShowSettings& s) {
        s.ui_current_fg = colour_or(fg, s.ui_current_fg);
        s.ui_original_bg = colour_or(original_bg, s.ui_original_bg);
        s.ui_translation_bg = colour_or(translation_bg, s.ui_translation_bg);
        s.ui_secondary_bg = colour_or(secondary_bg, s.ui_secondary_bg);
    });
}

// ----- Frame rectangle -----------------------------------------------------------------------------------------

std::optional<FrameRect> ShowController::frame_rect_from_json(const nlohmann::json& rect)
{
    // The rectangle must be a JSON array of exactly four values; one bad element rejects the whole
    // rectangle.
    if (!rect.is_array() || rect.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers {};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto number = frame_number(rect[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    // x and y are kept as given (they may be negative), while width and height are raised to the
    // minimum frame size: [10, 20, 5, 5] gets at least frame_min_width by frame_min_height.
    return FrameRect { numbers[0], numbers[1], std::max(numbers[2], show_ranges::frame_min_width),
        std::max(numbers[3], show_ranges::frame_min_height) };
}

void ShowController::set_projection_frame_rect(const nlohmann::json& rect, FrameUpdate update)
{
    // Under Live Lock an update that would persist or mark the project is refused outright; a
    // send-only or display-only update still goes through.
    if (is_live_locked() && (update.persist || update.mark_project)) {
        show_log()->warn("Projection frame update ignored while Live Lock is enabled");
        return;
    }
    const auto frame = frame_rect_from_json(rect);
    // An unreadable rectangle is ignored without a log entry.
    if (!frame)
        return;
    // mark_project decides whether the new frame makes the project unsaved or is only shown.
    update_settings([&](ShowSettings& s) { s.look.frame_rect = *frame; },
        update.mark_project ? SettingsChange::project : SettingsChange::display_only);
    // The list form of the rectangle is what the application settings store under
    // "projection_frame_rect".
    const nlohmann::ordered_json list
        = nlohmann::ordered_json::array({ frame->x, frame->y, frame->width, frame->height });
    if (update.send)
        m_live.send_to_window({ ipc::SetFrame { *frame } });
    if (update.persist) {
        try {
            // The namespace qualification reaches the free function for application settings;
            // unqualified, lookup would find the member update_settings first.
            vormelle::update_settings(SettingsMap { { "projection_frame_rect", list } });
        } catch (const std::exception& error) {
            // A failed save is only logged; the in-memory frame and any message already sent stay
            // as they are.
            show_log()->error("Could not persist projection frame rectangle: {}", error.what());
        }
    }
}

} // namespace vormelle
