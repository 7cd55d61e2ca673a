// The JSON form of every message of the projection pipe: each written by one function and read back by one branch.
#include "ipc/window_messages.h"

#include "core/app/log_modules.h"
#include "core/projection/message_values.h"
#include "core/records/field_json.h"
#include "ipc/look_reading.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace vormelle::ipc {

namespace {

    using Json = nlohmann::ordered_json;

    // One table serves both directions: to_string writes the names and read_window_message matches
    // them, so a state added here is written and read alike.
    constexpr std::array kWindowOutputs { std::pair { WindowOutput::normal, "normal" },
        std::pair { WindowOutput::paused, "paused" }, std::pair { WindowOutput::blackout, "blackout" },
        std::pair { WindowOutput::panic_black, "panic_black" } };

    // The forms of the window's messages to the console, unchanged since the first release: an older console that
    // restarted its window from a newer program file reads them.
    constexpr const char* kNextSlide = "NEXT_SLIDE";
    constexpr const char* kPreviousSlide = "PREV_SLIDE";
    constexpr const char* kPanicBlack = "PANIC_BLACK";
    // The moved frame and the fit warning travel as single-key maps under these keys, the same
    // keys parse_legacy_map recognises.
    constexpr const char* kFrameMoved = "PROJECTION_FRAME_RECT";
    constexpr const char* kFitWarning = "PROJECTION_WARNING";

    // Every window message form starts as a map whose first entry is type. ordered_json keeps that
    // entry first when later ones are added.
    Json typed(const char* type) { return Json { { "type", type } }; }

    // A rect is written as the four-number array [x, y, width, height].
    Json rect_json(const FrameRect& rect) { return Json::array({ rect.x, rect.y, rect.width, rect.height }); }

    // One overload per WindowMessageBody alternative, each writing the type word that
    // read_window_message branches on.
    struct WindowWriter {
        Json operator()(const ShowSlide& message) const
        {
            Json json = typed("projection_state");
            // A null packet is written as an empty object so the packet entry is always present,
            // which read_window_message requires.
            json["packet"] = message.packet ? *message.packet : Json::object();
            return json;
        }
        Json operator()(const SetOutputState& message) const
        {
            Json json = typed("output_state");
            json["state"] = to_string(message.state);
            return json;
        }
        Json operator()(const SetFont& message) const
        {
            Json json = typed("font");
            json["font"] = records::write_fields(projection_fields::font, message.font);
            return json;
        }
        Json operator()(const SetLayout& message) const
        {
            Json json = typed("layout");
            json["layout"] = records::write_fields(projection_fields::layout, message.layout);
            return json;
        }
        Json operator()(const SetTextStyle& message) const
        {
            Json json = typed("text_style");
            json["style"] = records::write_fields(projection_fields::text_style, message.style);
            return json;
        }
        Json operator()(const SetStageStyle& message) const
        {
            Json json = typed("stage_style");
            json["style"] = records::write_fields(projection_fields::stage_style, message.style);
            return json;
        }
        Json operator()(const FrameOutline& message) const
        {
            // Show and hide need no payload: the type word alone carries shown.
            return typed(message.shown ? "show_frame" : "hide_frame");
        }
        Json operator()(const SetFrame& message) const
        {
            Json json = typed("set_frame");
            json["rect"] = rect_json(message.rect);
            return json;
        }
        Json operator()(const SetFrameCorners& message) const
        {
            Json json = typed("frame_corners");
            // Set to null first so that "no corners" is written out explicitly. With corners, the
            // entry becomes a list of [x, y] pairs.
            json["corners"] = nullptr;
            if (message.corners) {
                json["corners"] = Json::array();
                for (const auto& [x, y] : *message.corners)
                    json["corners"].push_back(Json::array({ x, y }));
            }
            return json;
        }
        Json operator()(const SetLiveLock& message) const
        {
            Json json = typed("set_live_lock");
            json["enabled"] = message.enabled;
            return json;
        }
        Json operator()(const SetText& message) const
        {
            Json json = typed("text");
            json["text"] = message.text;
            json["role"] = message.role;
            return json;
        }
        Json operator()(const Quit&) const { return typed("quit"); }
    };

    // Bare strings for key presses and single-key maps for the rest: the forms
    // read_control_message reads back.
    struct ControlWriter {
        Json operator()(const NextSlide&) const { return kNextSlide; }
        Json operator()(const PreviousSlide&) const { return kPreviousSlide; }
        Json operator()(const PanicBlackKey&) const { return kPanicBlack; }
        Json operator()(const FrameMoved& message) const { return Json { { kFrameMoved, rect_json(message.rect) } }; }
        Json operator()(const FitWarning& message) const { return Json { { kFitWarning, to_json(message) } }; }
        // The window's quit uses the CMD form, which read_control_message maps to WindowQuit.
        Json operator()(const WindowQuit&) const { return Json { { "CMD", "QUIT" } }; }
    };

    // Returns a pointer into the map, or nullptr when the key is absent. It stays valid only while
    // the map lives unchanged.
    const Json* member(const Json& map, const char* key)
    {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &*found;
    }

    std::optional<WindowMessage> unreadable(const Json& value)
    {
        window_backend_log()->debug("Not a window message: {}", look_reading::describe(value));
        return std::nullopt;
    }

    // An empty record from a look reader becomes no message; a filled one becomes the named
    // message type.
    template <typename Message, typename Record> std::optional<WindowMessage> wrap(std::optional<Record> record)
    {
        if (!record)
            return std::nullopt;
        return WindowMessage(Message { std::move(*record) });
    }

    // A lenient reader where only a non-object fails. Missing or wrongly typed entries fall back
    // to empty text, false or 0.
    std::optional<FitWarning> read_fit_warning(const Json& value)
    {
        if (!value.is_object())
            return std::nullopt;
        FitWarning warning;
        const auto text = [&](const char* key) {
            const Json* found = member(value, key);
            return found != nullptr && found->is_string() ? found->get<std::string>() : std::string();
        };
        const auto flag = [&](const char* key) {
            const Json* found = member(value, key);
            return found != nullptr && message_truth(*found);
        };
        const auto number = [&](const char* key) {
            const Json* found = member(value, key);
            const auto read = found != nullptr ? message_integer(*found) : std::nullopt;
            // message_integer's long long is clamped into int range, so 5000000000 becomes
            // 2147483647, and a missing or unreadable value becomes 0.
            return static_cast<int>(std::clamp<long long>(read.value_or(0), INT32_MIN, INT32_MAX));
        };
        // A text that fits carries nothing else: the form it is written in has no other entries.
        warning.visible = flag("visible");
        // An invisible warning returns here with every other field at its default, even if the map
        // carries figures, so it compares equal to FitWarning{}.
        if (!warning.visible)
            return warning;
        warning.message = text("message");
        warning.hidden_lines = number("hidden_lines");
        warning.vertical_overflow = flag("vertical_overflow");
        warning.horizontal_overflow = flag("horizontal_overflow");
        warning.text_height = number("text_height");
        warning.available_height = number("available_height");
        warning.max_line_width = number("max_line_width");
        warning.available_width = number("available_width");
        return warning;
    }

} // namespace

// Compares packet contents, not pointers: two null packets are equal, and a null and a non-null
// one never are.
bool ShowSlide::operator==(const ShowSlide& other) const
{
    if (!packet || !other.packet)
        return packet == other.packet;
    return *packet == *other.packet;
}

std::string_view to_string(WindowOutput state)
{
    for (const auto& [value, name] : kWindowOutputs)
        if (value == state)
            return name;
    // Fallback for any value not listed in kWindowOutputs.
    return "normal";
}

Json to_json(const WindowMessage& message) { return std::visit(WindowWriter {}, message.body); }

Json to_json(const ControlMessage& message) { return std::visit(ControlWriter {}, message.body); }

Json to_json(const FitWarning& warning)
{
    // The fits form has exactly these two entries, and read_fit_warning reads it back as
    // FitWarning{}.
    if (!warning.visible)
        return Json { { "visible", false }, { "message", "" } };
    Json json = Json::object();
    json["visible"] = true;
    json["message"] = warning.message;
    json["hidden_lines"] = warning.hidden_lines;
    json["vertical_overflow"] = warning.vertical_overflow;
    json["horizontal_overflow"] = warning.horizontal_overflow;
    json["text_height"] = warning.text_height;
    json["available_height"] = warning.available_height;
    json["max_line_width"] = warning.max_line_width;
    json["available_width"] = warning.available_width;
    return json;
}

// Dispatches on a string type entry. Each branch checks its own payload, and any failure goes
// through unreadable, which logs and returns nothing.
std::optional<WindowMessage> read_window_message(const Json& value)
{
    if (!value.is_object())
        return unreadable(value);
    const Json* type = member(value, "type");
    if (type == nullptr || !type->is_string())
        return unreadable(value);
    const std::string& word = type->get_ref<const std::string&>();
    // Any JSON value under packet is accepted here. Its contents are judged only when the window
    // applies it.
    if (word == "projection_state") {
        const Json* packet = member(value, "packet");
        if (packet == nullptr)
            return unreadable(value);
        return WindowMessage(ShowSlide { std::make_shared<const Json>(*packet) });
    }
    // Unlike the older OUTPUT_STATE key, an unknown or non-string state is unreadable here rather
    // than drawn as normal.
    if (word == "output_state") {
        const Json* state = member(value, "state");
        for (const auto& [output, name] : kWindowOutputs)
            if (state != nullptr && state->is_string() && state->get_ref<const std::string&>() == name)
                return WindowMessage(SetOutputState { output });
        return unreadable(value);
    }
    if (word == "font" || word == "layout" || word == "text_style" || word == "stage_style") {
        // Font and layout sit under a key of their own name; both style kinds sit under "style".
        const Json* group = member(value, word == "font" ? "font" : word == "layout" ? "layout" : "style");
        if (group == nullptr)
            return unreadable(value);
        // Each reader starts from a default record ({}), so entries absent from the group take the
        // record's defaults, not the window's current look.
        if (word == "font")
            return wrap<SetFont>(look_reading::font(*group, {}, "font"));
        if (word == "layout")
            return wrap<SetLayout>(look_reading::layout(*group, {}, "layout"));
        if (word == "text_style")
            return wrap<SetTextStyle>(look_reading::text_style(*group, {}, "text effects"));
        return wrap<SetStageStyle>(look_reading::stage_style(*group, {}, "stage text effects"));
    }
    if (word == "show_frame" || word == "hide_frame")
        return WindowMessage(FrameOutline { word == "show_frame" });
    if (word == "set_frame") {
        const Json* rect = member(value, "rect");
        // A missing rect passes null to the reader, which decides whether that yields a frame.
        return wrap<SetFrame>(look_reading::frame_rect(rect != nullptr ? *rect : Json()));
    }
    if (word == "frame_corners") {
        const Json* corners = member(value, "corners");
        return wrap<SetFrameCorners>(look_reading::frame_corners(corners != nullptr ? *corners : Json()));
    }
    // Only a JSON boolean is accepted; 1 or "true" make the whole value unreadable.
    if (word == "set_live_lock") {
        const Json* enabled = member(value, "enabled");
        if (enabled == nullptr || !enabled->is_boolean())
            return unreadable(value);
        return WindowMessage(SetLiveLock { enabled->get<bool>() });
    }
    if (word == "text") {
        const Json* text = member(value, "text");
        const Json* role = member(value, "role");
        if (text == nullptr || !text->is_string())
            return unreadable(value);
        // A missing or non-string role, or any word other than "stage", gives the normal role.
        const bool stage = role != nullptr && role->is_string() && role->get_ref<const std::string&>() == "stage";
        return WindowMessage(SetText { text->get<std::string>(), stage ? "stage" : "normal" });
    }
    if (word == "quit")
        return WindowMessage(Quit {});
    return unreadable(value);
}

// Reads only the forms ControlWriter writes. Every other value is dropped silently, with no log
// line.
std::optional<ControlMessage> read_control_message(const Json& value)
{
    if (value.is_string()) {
        const std::string& key = value.get_ref<const std::string&>();
        if (key == kNextSlide)
            return ControlMessage(NextSlide {});
        if (key == kPreviousSlide)
            return ControlMessage(PreviousSlide {});
        if (key == kPanicBlack)
            return ControlMessage(PanicBlackKey {});
        return std::nullopt;
    }
    if (!value.is_object())
        return std::nullopt;
    // A string CMD decides alone: anything but exactly "QUIT" gives nothing, without looking at
    // the frame or warning keys.
    if (const Json* command = member(value, "CMD"); command != nullptr && command->is_string())
        return command->get_ref<const std::string&>() == "QUIT" ? std::optional(ControlMessage(WindowQuit {}))
                                                                : std::nullopt;
    // The frame key is tested before the warning key, so a map with both reads as FrameMoved. An
    // unreadable rect gives nothing.
    if (const Json* rect = member(value, kFrameMoved)) {
        const auto frame = look_reading::frame_rect(*rect);
        return frame ? std::optional(ControlMessage(FrameMoved { *frame })) : std::nullopt;
    }
    // read_fit_warning fails only for a non-object value.
    if (const Json* warning = member(value, kFitWarning)) {
        const auto read = read_fit_warning(*warning);
        return read ? std::optional(ControlMessage(*read)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace vormelle::ipc
