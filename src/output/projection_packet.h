#pragma once

#include "core/projection/projection_look.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vormelle {

inline constexpr const char* kProjectionSchema = "vormelle.projection.v1";

// One language of a slide. A hidden block still carries its text: audience pages pick their language
// independently of the projection mode.
struct ProjectionTextBlock {
    std::string role; // "original", "translation_1" or "translation_2"
    std::string text; // line ends normalised to "\n", not trimmed
    bool visible = true;
    std::string language;

    nlohmann::ordered_json to_dict() const;
};

// What the controller adds to a packet for the audience pages: the Audience Mode switch, the channels offered, the
// audience language records of the whole show (as the audience state writes them).
struct PacketAudience {
    bool enabled = false;
    bool original = true;
    bool translation_1 = true;
    bool translation_2 = true;
    nlohmann::ordered_json languages = nlohmann::ordered_json::array();
};

// The diagnostics a packet carries: the last fit warning the projection reported (a copy of its map, empty for
// none) and the controller's state version; then what the controller adds, absent from a packet built alone: the
// show's title and the audience settings (written as "audience_enabled", "audience_channels",
// "audience_languages" and a fixed "audience_filter_note").
struct ProjectionDiagnostics {
    nlohmann::ordered_json projection_warning = nlohmann::ordered_json::object();
    long long state_version = 0;
    std::optional<std::string> show_title;
    std::optional<PacketAudience> audience;
};

// Everything that must be shown for the current slide and how. Built by build_projection_packet; to_dict gives the
// wire form (projection_packet_json.cpp) with the keys in this order, the look written by its field tables
// (core/projection/projection_look.h): "font", then "layout" with the frame rectangle and zero safe margins, then
// "style" with the text colours as "#rrggbb" and the stage style under "stage" ({} for none).
struct ProjectionPacket {
    std::string schema = kProjectionSchema;
    std::string packet_id;
    std::string show_id;
    std::string timestamp;
    int slide_number = 0;
    int slide_count = 0;
    std::string slide_stable_id;
    std::string projection_mode = "original";
    std::string output_state = "normal";
    bool live_lock = false;
    bool paused = false;
    bool blackout = false;
    bool panic_black = false;
    std::string text_role = "normal";
    bool is_black_slide = false;
    bool is_comment_slide = false;
    std::vector<std::string> flags;
    std::vector<ProjectionTextBlock> lines;
    std::string composed_text;
    ProjectionFont font;
    ProjectionLayout layout;
    std::array<int, 4> frame_rect { 0, 0, 0, 0 }; // x, y, width, height on the projection display
    ProjectionTextStyle style;
    std::optional<ProjectionStageStyle> stage;
    ProjectionDiagnostics diagnostics;

    nlohmann::ordered_json to_dict() const;
};

// The fields the output commands (pause, resume, blackout, panic black, Live Lock) set on a stored packet, as bits.
enum class OutputField : unsigned {
    output_state = 1U << 0,
    live_lock = 1U << 1,
    paused = 1U << 2,
    blackout = 1U << 3,
    panic_black = 1U << 4,
    composed_text = 1U << 5,
};

// The wire form of only the output fields whose bits are in `fields`, in packet order: what a page is given when
// output commands came before any packet.
nlohmann::ordered_json output_fields_map(const ProjectionPacket& packet, unsigned fields);

// A packet map as another program wrote it (one line of `vormelle-tool serve-web`), read by the packet's tables:
// a missing or unreadable entry keeps the default, unknown entries are dropped. A map that is not a packet gives
// the defaults.
ProjectionPacket projection_packet_from_map(const nlohmann::ordered_json& map);

// The builder's inputs, all optional: pass them by name with designated initialisers. The slide's kind (black,
// comment, stage role, flags) is decided by the caller.
struct ProjectionPacketArguments {
    std::string show_id {};
    int slide_index = 0; // 0-based
    int slide_count = 0;
    std::string slide_stable_id {};
    std::string projection_mode = "original";
    std::string output_state = "normal";
    bool live_lock = false;
    std::string original {};
    std::string translation_1 {};
    std::string translation_2 {};
    bool original_visible = false;
    bool translation_1_visible = false;
    bool translation_2_visible = false;
    std::string language_1 {};
    std::string language_2 {};
    std::string text_role = "normal";
    bool is_black_slide = false;
    bool is_comment_slide = false;
    std::string composed_text {};
    std::vector<std::string> flags {};
    // The look the slide is drawn with: the show's look at the slide's effective size (with_font_size), the frame
    // absent for [0, 0, 0, 0]. An empty family, a zero size, scale or line count take the record's default, a
    // negative length zero and a negative size 1; nothing else is clamped here, every receiver clamps.
    ProjectionLook look {};
    nlohmann::ordered_json projection_warning {}; // a map, or null for none
    long long state_version = 0;
};

ProjectionPacket build_projection_packet(const ProjectionPacketArguments& arguments);

// A fresh random 128-bit identifier (UUID version 4) as 32 lower-case hexadecimal digits.
std::string new_packet_id();
// Current UTC time as "2025-01-31T19:30:05.042Z".
std::string utc_timestamp_now();

} // namespace vormelle
