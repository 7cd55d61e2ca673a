// The style burst's messages, written by the look's field tables.
#include "output/style_burst.h"

#include "core/records/field_json.h"

#include <stdexcept>

namespace vormelle {

using Json = nlohmann::ordered_json;

Json font_size_message(int effective_size) { return Json { { "FONT_SIZE", effective_size } }; }

Json font_scale_message(const ProjectionFont& font)
{
    return Json { { "FONT_SCALE", Json::array({ font.scale_x, font.scale_y }) } };
}

// Finds the message key for a layout field by comparing member pointers in the layout_messages
// table. Asking for a field the table lacks throws std::logic_error instead of producing a message
// with no key.
Json layout_message(const ProjectionLayout& layout, int ProjectionLayout::*member)
{
    Json message;
    records::for_each_field(projection_fields::layout_messages, [&](const auto& entry) {
        if (entry.member == member)
            message = Json { { std::string(entry.key), layout.*member } };
    });
    if (message.is_null())
        throw std::logic_error("No style message sends this layout field");
    return message;
}

// The outline switch is a bare string message, not a map.
Json frame_shown_message(bool shown) { return Json(shown ? "SHOW_FRAME" : "HIDE_FRAME"); }

Json frame_rect_message(const FrameRect& frame)
{
    return Json { { "FRAME_RECT", Json::array({ frame.x, frame.y, frame.width, frame.height }) } };
}

// The JSON form splits the font into three messages: FONT_NAME, FONT_SIZE with the effective size,
// and FONT_SCALE as [x, y]. It then sends one message per layout_messages entry, so the lookup
// there never throws; the frame rectangle comes last and only when one is held.
std::vector<Json> style_burst_messages(const ProjectionLook& look)
{
    std::vector<Json> messages;
    messages.push_back(Json { { "FONT_NAME", look.font.family } });
    messages.push_back(font_size_message(look.font.effective_size));
    messages.push_back(font_scale_message(look.font));
    records::for_each_field(projection_fields::layout_messages,
        [&](const auto& entry) { messages.push_back(layout_message(look.layout, entry.member)); });
    messages.push_back(Json { { "TEXT_FX", records::write_fields(projection_fields::text_style, look.style) } });
    messages.push_back(Json { { "STAGE_TEXT_FX", records::write_fields(projection_fields::stage_style, look.stage) } });
    messages.push_back(frame_shown_message(look.show_frame));
    if (look.frame_rect)
        messages.push_back(frame_rect_message(*look.frame_rect));
    return messages;
}

} // namespace vormelle
