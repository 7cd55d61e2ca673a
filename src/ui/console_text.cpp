/*
 * Turns show state into the strings the console's labels display. Each function is a stateless
 * conversion from plain values, flag lists or nlohmann::json maps. Missing or malformed input
 * yields a fixed fallback such as "-", "#ffffff", "normal" or a nullopt rather than an error.
 * Lines that carry a colour come back as ToneText, pairing the text with a MessageTone.
 */
#include "ui/console_text.h"

#include "core/text/text.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

namespace vormelle::ui {

// muted and any value not listed fall through to "muted".
std::string_view to_string(MessageTone tone)
{
    switch (tone) {
    case MessageTone::danger:
        return "danger";
    case MessageTone::accent:
        return "accent";
    case MessageTone::muted:
        break;
    }
    return "muted";
}

// For example, limit 10 and "Hello beautiful world" keeps 7 characters, giving "Hello b...". A
// limit of 3 or less keeps nothing, giving just "...".
std::string shorten_text(std::string_view text, std::size_t limit)
{
    std::string flat = text::normalize_newlines(text);
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    // Trimming runs after line breaks become blanks, so leading or trailing breaks leave no blanks
    // behind.
    flat = text::trim(flat);
    if (flat.empty())
        return "-";
    if (text::length(flat) <= limit)
        return flat;
    const std::size_t keep = limit > 3 ? limit - 3 : 0;
    return text::slice(flat, 0, keep) + "...";
}

// The output order comes from the view's list, not from the input, and flags outside the list are
// dropped. For example, {"COMMENT","PIN","T1"} gives {"PIN","COMMENT"} for main_window and
// {"T1","PIN","COMMENT"} for editor. A flag repeated in the input appears once.
std::vector<std::string> display_flags(const std::vector<std::string>& flags, FlagView view)
{
    static const std::vector<std::string> main_window { "PIN", "BLACK", "COMMENT" };
    static const std::vector<std::string> editor { "T1", "T2", "PIN", "BLACK", "MISS1", "MISS2", "REVIEW1", "REVIEW2",
        "COMMENT" };
    const auto& shown = view == FlagView::main_window ? main_window : editor;
    std::vector<std::string> kept;
    for (const auto& flag : shown)
        if (std::find(flags.begin(), flags.end(), flag) != flags.end())
            kept.push_back(flag);
    return kept;
}

std::string projection_mode_label(std::string_view mode)
{
    struct Entry {
        std::string_view mode;
        std::string_view label;
    };
    static constexpr Entry labels[] = {
        { "original", "Original" },
        { "translation", "Translation" },
        { "secondary", "Second translation" },
        { "original_translation", "Original + translation" },
        { "original_secondary", "Original + second translation" },
        { "translation_secondary", "Translation + second translation" },
        { "original_translation_secondary", "Original + both translations" },
    };
    // The match is exact and case-sensitive.
    for (const auto& entry : labels)
        if (entry.mode == mode)
            return std::string(entry.label);
    return std::string(mode);
}

// Any component outside 0 to 255 gives "#ffffff" rather than a partial code. That range check
// keeps each %02x to two digits, so the 8-byte buffer holds the '#', six digits and the
// terminator. For example, {255,128,0} gives "#ff8000".
std::string color_hex(const std::array<int, 3>& color)
{
    for (const int component : color)
        if (component < 0 || component > 255)
            return "#ffffff";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color[0], color[1], color[2]);
    return buffer;
}

// Items after the third are ignored. Floats such as 12.0 and strings fail is_number_integer, and
// the range is checked on the long long before narrowing to int.
std::string color_hex(const nlohmann::json& color)
{
    if (!color.is_array() || color.size() < 3)
        return "#ffffff";
    std::array<int, 3> components {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& item = color[i];
        if (!item.is_number_integer())
            return "#ffffff";
        const auto value = item.get<long long>();
        if (value < 0 || value > 255)
            return "#ffffff";
        components[i] = static_cast<int>(value);
    }
    return color_hex(components);
}

// An output hold wins over the flags, so a paused output reads PAUSED even when the flags hold
// BLACK. Other states fall through to the flag check. For example, flags {"PIN","COMMENT"} with
// mode "Original" give "PIN, COMMENT - Original" in muted tone; no flags give "normal - Original".
ToneText status_line(OutputState output, const std::vector<std::string>& main_window_flags, std::string_view mode_label)
{
    const std::string mode(mode_label);
    switch (output) {
    case OutputState::panic_black:
        return { "[PANIC BLACK] emergency black - " + mode, MessageTone::danger };
    case OutputState::blackout:
        return { "[BLACKOUT] output black - " + mode, MessageTone::danger };
    case OutputState::paused:
        return { "[PAUSED] public output is frozen - " + mode, MessageTone::accent };
    default:
        break;
    }
    if (std::find(main_window_flags.begin(), main_window_flags.end(), "BLACK") != main_window_flags.end())
        return { "[BLACK] BLACKOUT - " + mode, MessageTone::danger };
    const std::string flags = main_window_flags.empty() ? "normal" : text::join(main_window_flags, ", ");
    return { flags + " - " + mode, MessageTone::muted };
}

std::string font_size_line(int global_size, int offset, int effective_size)
{
    return "Global " + std::to_string(global_size) + "px | offset " + std::to_string(offset) + " | effective "
        + std::to_string(effective_size) + "px";
}

ToneText frame_fit_line(const std::optional<nlohmann::json>& warning)
{
    if (!warning)
        return { "Frame fit OK", MessageTone::muted };
    std::string message = "projection frame may clip text";
    // A warning that is present but is not an object, or lacks a non-empty message string, still
    // yields the danger line with the generic message.
    if (warning->is_object()) {
        const auto found = warning->find("message");
        if (found != warning->end() && found->is_string() && !found->get<std::string>().empty())
            message = found->get<std::string>();
    }
    return { "WARNING: " + message, MessageTone::danger };
}

namespace {

    // An empty string counts as missing, so the fallback is shown instead of a blank.
    std::string status_string(const nlohmann::json& status, const char* key, const std::string& fallback)
    {
        if (!status.is_object())
            return fallback;
        const auto found = status.find(key);
        if (found == status.end() || !found->is_string() || found->get<std::string>().empty())
            return fallback;
        return found->get<std::string>();
    }
} // namespace

// Missing or wrongly typed fields keep the defaults, not ready and 0 clients. For example,
// {"backend_name":"web","ready":true,"connected_clients":2} gives "Backend web | ready yes |
// clients 2".
std::string backend_line(const nlohmann::json& status)
{
    bool ready = false;
    long long clients = 0;
    if (status.is_object()) {
        if (const auto found = status.find("ready"); found != status.end() && found->is_boolean())
            ready = found->get<bool>();
        if (const auto found = status.find("connected_clients"); found != status.end() && found->is_number())
            clients = found->get<long long>();
    }
    return "Backend " + status_string(status, "backend_name", "-") + " | ready " + (ready ? "yes" : "no")
        + " | clients " + std::to_string(clients);
}

std::string audience_line(bool enabled, long long clients)
{
    return std::string("Audience: ") + (enabled ? "ON" : "OFF") + " | clients " + std::to_string(clients);
}

std::string translation_caption(int number, std::string_view language, std::string_view status)
{
    std::string shown(status);
    std::replace(shown.begin(), shown.end(), '_', ' '); // "to_review" reads "to review"
    return "Translation " + std::to_string(number) + " (" + text::to_upper(language) + ") - " + shown;
}

std::string group_thousands(long long number)
{
    // Groups the magnitude and restores the sign at the end. A comma goes before each digit whose
    // remaining count is a multiple of three, so "1234567" gets commas before positions 1 and 4,
    // giving "1,234,567".
    const std::string digits = std::to_string(number < 0 ? -number : number);
    std::string grouped;
    for (std::size_t position = 0; position < digits.size(); ++position) {
        if (position > 0 && (digits.size() - position) % 3 == 0)
            grouped += ',';
        grouped += digits[position];
    }
    return number < 0 ? "-" + grouped : grouped;
}

std::string translation_job_text(std::size_t done, std::size_t total, bool cancelled)
{
    if (cancelled)
        return "Translation stopping...";
    // done is clamped to total, so a count past the end reads, for example, "10 / 10" rather than
    // "12 / 10".
    return "Translation running: " + std::to_string(std::min(done, total)) + " / " + std::to_string(total) + " slides";
}

std::string translation_volume_question(std::string_view label, long long characters)
{
    return "This " + std::string(label) + " may send about " + group_thousands(characters)
        + " characters to the active translation provider.\n\nDepending on the provider, this can have a cost. "
          "Continue?";
}

std::string format_geometry(const WindowGeometry& geometry)
{
    // The sign is always written, so an offset of 0 reads "+0". For example, {800,600,-10,20}
    // gives "800x600-10+20".
    auto signed_text = [](int value) { return (value < 0 ? "-" : "+") + std::to_string(value < 0 ? -value : value); };
    return std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + signed_text(geometry.x)
        + signed_text(geometry.y);
}

std::optional<WindowGeometry> parse_geometry(std::string_view text)
{
    // Five-digit sizes and six-digit offsets always fit in an int, so stoi below cannot fail. The
    // offset pair is optional as a whole (both or neither), and blanks around the text are
    // allowed.
    static const std::regex shape(R"(^\s*(\d{1,5})x(\d{1,5})(?:([+-])(\d{1,6})([+-])(\d{1,6}))?\s*$)");
    std::cmatch match;
    // Matching between data() and data() + size() covers exactly the view, without needing a
    // terminating null.
    if (!std::regex_match(text.data(), text.data() + text.size(), match, shape))
        return std::nullopt;
    WindowGeometry geometry;
    geometry.width = std::stoi(match[1].str());
    geometry.height = std::stoi(match[2].str());
    // A text such as "0x600" matches the pattern but is refused here.
    if (geometry.width < 1 || geometry.height < 1)
        return std::nullopt;
    // Without offsets, x and y stay 0, so "800x600" parses to {800,600,0,0}, which formats back as
    // "800x600+0+0".
    if (match[3].matched) {
        geometry.x = std::stoi(match[4].str()) * (match[3].str() == "-" ? -1 : 1);
        geometry.y = std::stoi(match[6].str()) * (match[5].str() == "-" ? -1 : 1);
    }
    return geometry;
}

} // namespace vormelle::ui
