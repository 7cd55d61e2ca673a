// The wire form of a projection packet: the scalar fields in order, the look written by its field tables.
#include "output/projection_packet.h"

#include "core/records/field_json.h"

namespace vormelle {

namespace {

    using Json = nlohmann::ordered_json;

    // Always zero: the frame already leaves the margins a display needs; readers expect the map.
    Json safe_margins() { return Json { { "left", 0 }, { "right", 0 }, { "top", 0 }, { "bottom", 0 } }; }

} // namespace

Json ProjectionTextBlock::to_dict() const
{
    Json out = Json::object();
    out["role"] = role;
    out["text"] = text;
    out["visible"] = visible;
    out["language"] = language;
    return out;
}

Json ProjectionPacket::to_dict() const
{
    Json out = Json::object();
    out["schema"] = schema;
    out["packet_id"] = packet_id;
    out["show_id"] = show_id;
    out["timestamp"] = timestamp;
    out["slide_number"] = slide_number;
    out["slide_count"] = slide_count;
    out["slide_stable_id"] = slide_stable_id;
    out["projection_mode"] = projection_mode;
    out["output_state"] = output_state;
    out["live_lock"] = live_lock;
    out["paused"] = paused;
    out["blackout"] = blackout;
    out["panic_black"] = panic_black;
    out["text_role"] = text_role;
    out["is_black_slide"] = is_black_slide;
    out["is_comment_slide"] = is_comment_slide;
    out["flags"] = flags;
    Json blocks = Json::array();
    for (const auto& block : lines)
        blocks.push_back(block.to_dict());
    out["lines"] = std::move(blocks);
    out["composed_text"] = composed_text;
    out["font"] = records::write_fields(projection_fields::font, font);
    Json& layout_map = out["layout"] = records::write_fields(projection_fields::layout, layout);
    layout_map["frame_rect"] = frame_rect;
    layout_map["safe_margins"] = safe_margins();
    // Browsers read the text colours as they stand, so they travel as "#rrggbb"; the stage colours stay lists.
    Json& style_map = out["style"]
        = records::write_fields(projection_fields::text_style, style, records::ColourForm::hex);
    style_map["stage"] = stage ? records::write_fields(projection_fields::stage_style, *stage) : Json::object();
    Json& diagnostics_map = out["diagnostics"] = Json::object();
    diagnostics_map["projection_warning"] = diagnostics.projection_warning;
    diagnostics_map["state_version"] = diagnostics.state_version;
    return out;
}

} // namespace vormelle
