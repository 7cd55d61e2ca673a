// The wire form of a projection packet: one table for its own fields, the look written by the look's tables.
#include "output/projection_packet.h"

#include "core/records/field_json.h"

namespace vormelle {

namespace {

    using Json = nlohmann::ordered_json;
    using records::field;
    using P = ProjectionPacket;

    // The packet's own fields in wire order; "font", "layout", "style" and "diagnostics" follow.
    const auto kPacketFields = std::tuple {
        field("schema", &P::schema),
        field("packet_id", &P::packet_id),
        field("show_id", &P::show_id),
        field("timestamp", &P::timestamp),
        field("slide_number", &P::slide_number),
        field("slide_count", &P::slide_count),
        field("slide_stable_id", &P::slide_stable_id),
        field("projection_mode", &P::projection_mode),
        field("output_state", &P::output_state),
        field("live_lock", &P::live_lock),
        field("paused", &P::paused),
        field("blackout", &P::blackout),
        field("panic_black", &P::panic_black),
        field("text_role", &P::text_role),
        field("is_black_slide", &P::is_black_slide),
        field("is_comment_slide", &P::is_comment_slide),
        field("flags", &P::flags),
        field("lines", &P::lines),
        field("composed_text", &P::composed_text),
    };

    // The text block's keys in wire order; to_dict and from_json share this one table, so a block
    // reads back the keys it writes.
    const auto kBlockFields = std::tuple {
        field("role", &ProjectionTextBlock::role),
        field("text", &ProjectionTextBlock::text),
        field("visible", &ProjectionTextBlock::visible),
        field("language", &ProjectionTextBlock::language),
    };

    // The three channel switches, written as the map under "audience_channels"; the Audience Mode
    // switch and the language records travel as separate diagnostics keys.
    const auto kAudienceChannelFields = std::tuple {
        field("original", &PacketAudience::original),
        field("translation_1", &PacketAudience::translation_1),
        field("translation_2", &PacketAudience::translation_2),
    };

    // Fixed text for readers of the packet: the packet decides the current slide, the cue rules what is visible.
    constexpr const char* kAudienceFilterNote
        = "Audience output uses the projection packet for current-slide filtering; stage/comment visibility remains "
          "governed by Text Filtering / Cue Rules.";

    // Always zero: the frame already leaves the margins a display needs; readers expect the map.
    Json safe_margins() { return Json { { "left", 0 }, { "right", 0 }, { "top", 0 }, { "bottom", 0 } }; }

    // Reads one entry of a plain nlohmann::json map through project_values::member, the type
    // projection_packet_from_map converts the wire form into before its table reads.
    const nlohmann::json& member(const nlohmann::json& map, const char* key)
    {
        return project_values::member(map, key);
    }

    // The warning and the state version are written for every packet, "show_title" only when a
    // title is set. The four audience keys are written only together, when the controller added
    // audience settings, so a packet built alone carries just the first two keys.
    Json diagnostics_map(const ProjectionDiagnostics& diagnostics)
    {
        Json out = Json::object();
        out["projection_warning"] = diagnostics.projection_warning;
        out["state_version"] = diagnostics.state_version;
        if (diagnostics.show_title)
            out["show_title"] = *diagnostics.show_title;
        if (const auto& audience = diagnostics.audience) {
            out["audience_enabled"] = audience->enabled;
            out["audience_channels"] = records::write_fields(kAudienceChannelFields, *audience);
            out["audience_languages"] = audience->languages;
            out["audience_filter_note"] = kAudienceFilterNote;
        }
        return out;
    }

    // Read from the wire form as written, so the maps a packet only carries keep their key order.
    ProjectionDiagnostics diagnostics_from(const Json& map)
    {
        using project_values::member;
        ProjectionDiagnostics diagnostics;
        if (const auto& warning = member(map, "projection_warning"); warning.is_object())
            diagnostics.projection_warning = warning;
        // The version goes through project_values::to_integer; when that yields nothing, the
        // default 0 stays.
        if (const auto version = project_values::to_integer(nlohmann::json(member(map, "state_version"))))
            diagnostics.state_version = *version;
        if (const auto& title = member(map, "show_title"); title.is_string())
            diagnostics.show_title = title.get<std::string>();
        // "audience_enabled" alone decides whether audience settings exist, matching
        // diagnostics_map, which writes it only alongside the other audience keys. The channels
        // are then read by their table, so a missing channel keeps its default of true.
        if (map.is_object() && map.contains("audience_enabled")) {
            PacketAudience audience;
            audience.enabled = as_bool(nlohmann::json(member(map, "audience_enabled")), false);
            records::read_fields(kAudienceChannelFields, nlohmann::json(member(map, "audience_channels")), audience);
            if (const auto& languages = member(map, "audience_languages"); languages.is_array())
                audience.languages = languages;
            diagnostics.audience = std::move(audience);
        }
        return diagnostics;
    }

} // namespace

// These overloads let nlohmann::json convert ProjectionTextBlock values, as the packet's "lines"
// vector needs, through the block table.
void to_json(Json& out, const ProjectionTextBlock& block) { out = block.to_dict(); }

void from_json(const nlohmann::json& map, ProjectionTextBlock& block)
{
    // The block is reset first because read_fields leaves an entry untouched when its key is
    // missing; without the reset, a reused block would keep its previous text or role.
    block = ProjectionTextBlock {};
    records::read_fields(kBlockFields, map, block);
}

Json ProjectionTextBlock::to_dict() const { return records::write_fields(kBlockFields, *this); }

// The packet's own table comes first, then the font, then the layout with frame_rect and
// safe_margins appended after its table fields, then the style with the stage nested inside, then
// diagnostics. ordered_json keeps insertion order, so these steps set the wire order.
Json ProjectionPacket::to_dict() const
{
    Json out = records::write_fields(kPacketFields, *this);
    out["font"] = records::write_fields(projection_fields::font, font);
    Json& layout_map = out["layout"] = records::write_fields(projection_fields::layout, layout);
    layout_map["frame_rect"] = frame_rect;
    layout_map["safe_margins"] = safe_margins();
    // Browsers read the text colours as they stand, so they travel as "#rrggbb"; the stage colours stay lists.
    Json& style_map = out["style"]
        = records::write_fields(projection_fields::text_style, style, records::ColourForm::hex);
    // No stage style is written as an empty map, which projection_packet_from_map reads back as
    // none.
    style_map["stage"] = stage ? records::write_fields(projection_fields::stage_style, *stage) : Json::object();
    out["diagnostics"] = diagnostics_map(diagnostics);
    return out;
}

// Copies out of the full wire form only the entries whose OutputField bit is set in fields, in
// kPacketFields order rather than bit order. For example, fields = output_state | paused (1 | 4 =
// 5) gives {"output_state": ..., "paused": ...}.
Json output_fields_map(const ProjectionPacket& packet, unsigned fields)
{
    // Maps a table entry to its bit by comparing member pointers. The comparisons sit behind if
    // constexpr on the entry's value type because pointers to members of different types cannot be
    // compared; every other entry, such as slide_number, maps to 0 and is never copied.
    const auto bit = [](const auto& entry) -> unsigned {
        using Value = typename std::decay_t<decltype(entry)>::value_type;
        OutputField named {};
        if constexpr (std::is_same_v<Value, std::string>) {
            if (entry.member == &P::output_state)
                named = OutputField::output_state;
            else if (entry.member == &P::composed_text)
                named = OutputField::composed_text;
        } else if constexpr (std::is_same_v<Value, bool>) {
            if (entry.member == &P::live_lock)
                named = OutputField::live_lock;
            else if (entry.member == &P::paused)
                named = OutputField::paused;
            else if (entry.member == &P::blackout)
                named = OutputField::blackout;
            else if (entry.member == &P::panic_black)
                named = OutputField::panic_black;
        }
        return static_cast<unsigned>(named);
    };
    Json out = Json::object();
    // The whole packet is written once and entries are picked from it, so each chosen value has
    // exactly the form to_dict gives it.
    const Json full = records::write_fields(kPacketFields, packet);
    records::for_each_field(kPacketFields, [&](const auto& entry) {
        if ((bit(entry) & fields) != 0)
            out[std::string(entry.key)] = full[std::string(entry.key)];
    });
    return out;
}

// Reads the packet's own fields, then the nested "font", "layout" and "style" maps by the look's
// tables, then diagnostics. Each part starts from ProjectionPacket's defaults.
ProjectionPacket projection_packet_from_map(const Json& wire)
{
    const nlohmann::json map(wire);
    ProjectionPacket packet;
    records::read_fields(kPacketFields, map, packet);
    records::read_fields(projection_fields::font, member(map, "font"), packet.font);
    const auto& layout = member(map, "layout");
    records::read_fields(projection_fields::layout, layout, packet.layout);
    // frame_rect is taken only as a list of exactly four entries; any other shape leaves [0, 0, 0,
    // 0]. An entry that to_integer cannot read becomes 0.
    if (const auto& frame = member(layout, "frame_rect"); frame.is_array() && frame.size() == 4) {
        for (std::size_t index = 0; index < 4; ++index)
            packet.frame_rect[index] = static_cast<int>(project_values::to_integer(frame[index]).value_or(0));
    }
    const auto& style = member(map, "style");
    records::read_fields(projection_fields::text_style, style, packet.style);
    // A stage style is created only for a non-empty map, so the {} that to_dict writes for none
    // stays none.
    if (const auto& stage = member(style, "stage"); stage.is_object() && !stage.empty()) {
        packet.stage.emplace();
        records::read_fields(projection_fields::stage_style, stage, *packet.stage);
    }
    packet.diagnostics = diagnostics_from(project_values::member(wire, "diagnostics"));
    return packet;
}

} // namespace vormelle
