/*
 * Builds the record the backends send: a random packet id, a UTC timestamp, and the caller's
 * slide, text and look. Every number is clamped to a usable range, and look fields left at zero or
 * empty take the values of a default ProjectionLook. The output state flags come from the
 * lowercased state string, and the blackout states carry no composed text.
 */
#include "output/projection_packet.h"

#include "core/text/colors.h"
#include "core/text/text.h"
#include "output/projection_modes.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

namespace vormelle {

namespace {

    using Json = nlohmann::ordered_json;

    Json object_or_empty(const Json& value) { return value.is_object() ? value : Json::object(); }

    template <typename Value> Value or_default(Value value, const Value& fallback)
    {
        // A value equal to its type's default (empty string, zero) counts as unset: a font size of
        // 0 takes the default size.
        return value == Value {} ? fallback : value;
    }

} // namespace

std::string new_packet_id()
{
    std::array<unsigned char, 16> bytes {};
    // RAND_bytes returns 1 on success; any other result fills all 16 bytes from std::random_device
    // instead.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // The system random source failing must not stop the show; an id only has to be unique, not secret.
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    // Sets the version and variant bits of a version 4 UUID: a byte 6 of 0xff becomes 0x4f, so the
    // 13th hex digit is always 4, and the 17th is always one of 8, 9, a or b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    // Each byte becomes two lowercase hex digits, high nibble first, giving 32 characters with no
    // dashes.
    for (const unsigned char byte : bytes) {
        id.push_back(digits[byte >> 4]);
        id.push_back(digits[byte & 0x0f]);
    }
    return id;
}

std::string utc_timestamp_now()
{
    const auto now = std::chrono::system_clock::now();
    // The milliseconds come from the same instant as the seconds, so the two parts match; the
    // result has the form YYYY-MM-DDTHH:MM:SS.mmmZ.
    const auto milliseconds
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds));
    return buffer;
}

ProjectionPacket build_projection_packet(const ProjectionPacketArguments& arguments)
{
    ProjectionPacket packet;
    packet.packet_id = new_packet_id();
    packet.timestamp = utc_timestamp_now();
    packet.show_id = arguments.show_id;

    const std::string state = text::to_lower(arguments.output_state);
    // "PAUSED" becomes "paused" and sets paused; an empty state means "normal", and any
    // unrecognised text is kept with all three flags false.
    packet.output_state = state.empty() ? "normal" : state;
    packet.paused = packet.output_state == "paused";
    packet.blackout = packet.output_state == "blackout";
    packet.panic_black = packet.output_state == "panic_black";

    packet.lines = {
        { "original", text::normalize_newlines(arguments.original), arguments.original_visible, "" },
        { "translation_1", text::normalize_newlines(arguments.translation_1), arguments.translation_1_visible,
            arguments.language_1 },
        { "translation_2", text::normalize_newlines(arguments.translation_2), arguments.translation_2_visible,
            arguments.language_2 },
    };

    packet.slide_count = std::max(0, arguments.slide_count);
    // With no slides the number is 0; otherwise the index becomes one-based and is clamped: index
    // 4 gives 5, and index -3 gives 0.
    packet.slide_number = packet.slide_count != 0 ? std::max(0, arguments.slide_index + 1) : 0;
    packet.slide_stable_id = arguments.slide_stable_id;
    packet.projection_mode = arguments.projection_mode;
    packet.live_lock = arguments.live_lock;
    // Any role other than exactly "stage" is sent as "normal".
    packet.text_role = arguments.text_role == "stage" ? "stage" : "normal";
    packet.is_black_slide = arguments.is_black_slide;
    packet.is_comment_slide = arguments.is_comment_slide;
    packet.flags = arguments.flags;
    packet.composed_text
        = (packet.blackout || packet.panic_black) ? "" : text::normalize_newlines(arguments.composed_text);

    static const ProjectionLook defaults;
    const ProjectionLook& look = arguments.look;
    packet.font.family = or_default(look.font.family, defaults.font.family);
    packet.font.effective_size = std::max(1, or_default(look.font.effective_size, defaults.font.effective_size));
    packet.font.scale_x = or_default(look.font.scale_x, defaults.font.scale_x);
    packet.font.scale_y = or_default(look.font.scale_y, defaults.font.scale_y);

    // A max_lines of 0 takes the default, but -3 is not the default value, so it passes through
    // and is clamped to 1.
    packet.layout.max_lines = std::max(1, or_default(look.layout.max_lines, defaults.layout.max_lines));
    // These pixel sizes are clamped at 0 with no default fallback, so 0 is kept as a valid value.
    packet.layout.language_gap_px = std::max(0, look.layout.language_gap_px);
    packet.layout.line_spacing_px = std::max(0, look.layout.line_spacing_px);
    packet.layout.text_margin_px = std::max(0, look.layout.text_margin_px);
    if (look.frame_rect)
        packet.frame_rect = { look.frame_rect->x, look.frame_rect->y, look.frame_rect->width, look.frame_rect->height };

    packet.style = look.style;
    packet.style.outline_px = std::max(0, look.style.outline_px);
    packet.style.shadow_px = std::max(0, look.style.shadow_px);
    packet.stage = look.stage;

    // A copy, so a caller that later edits its own map cannot change a packet already handed out.
    packet.diagnostics.projection_warning = object_or_empty(arguments.projection_warning);
    packet.diagnostics.state_version = arguments.state_version;
    return packet;
}

} // namespace vormelle
