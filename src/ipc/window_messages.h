#pragma once

#include "core/projection/projection_look.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

// The messages of the projection pipe, both directions, each a record with its JSON form written and read in one
// place (window_messages_json.cpp). The table of forms is in DESIGN.md ("Messages on the projection pipe").
//
// Control to window: a slide, the output state, the parts of the look, the frame, Live Lock, quit. The console
// writes only these; the window reads them and, through older_window_message (ipc/older_messages.h), the older
// message generation that a console of an earlier release still writes.
// Window to control: the show keys, a moved frame, the fit warning. Their forms are the ones every release of the
// console reads, so a window started from a newer program file still drives an older console.
namespace vormelle::ipc {

// ----- Control to window ---------------------------------------------------------------------------------------

// The current slide: the packet's wire form (output/projection_packet_json.cpp), of which the window reads the text,
// the role, the dark flags and the font, layout and text style groups by its packet rules.
struct ShowSlide {
    std::shared_ptr<const nlohmann::ordered_json> packet;
    bool operator==(const ShowSlide& other) const;
};

// The output state as the window draws it: paused keeps the picture, blackout and panic black darken it and drop
// the text it held (the next slide brings text again).
enum class WindowOutput { normal, paused, blackout, panic_black };

struct SetOutputState {
    WindowOutput state = WindowOutput::normal;
    bool operator==(const SetOutputState&) const = default;
};

struct SetFont {
    ProjectionFont font;
    bool operator==(const SetFont&) const = default;
};

struct SetLayout {
    ProjectionLayout layout;
    bool operator==(const SetLayout&) const = default;
};

struct SetTextStyle {
    ProjectionTextStyle style;
    bool operator==(const SetTextStyle&) const = default;
};

struct SetStageStyle {
    ProjectionStageStyle style;
    bool operator==(const SetStageStyle&) const = default;
};

// The frame's outline shown or hidden.
struct FrameOutline {
    bool shown = true;
    bool operator==(const FrameOutline&) const = default;
};

// The frame rectangle; the window keeps it at least 100 x 50 and on its display.
struct SetFrame {
    FrameRect rect;
    bool operator==(const SetFrame&) const = default;
};

// Four corner points make the outline a polygon through them; none brings back the rectangle.
struct SetFrameCorners {
    std::optional<std::array<std::array<int, 2>, 4>> corners;
    bool operator==(const SetFrameCorners&) const = default;
};

struct SetLiveLock {
    bool enabled = false;
    bool operator==(const SetLiveLock&) const = default;
};

// The text and its role alone, as the older message generation sent them after each packet (a bare string, or
// {"TEXT_ROLE": r}); the console now sends the slide instead, whose packet carries both.
struct SetText {
    std::string text;
    std::string role = "normal";
    bool operator==(const SetText&) const = default;
};

// The window closes and its process ends.
struct Quit {
    bool operator==(const Quit&) const = default;
};

using WindowMessageBody = std::variant<ShowSlide, SetOutputState, SetFont, SetLayout, SetTextStyle, SetStageStyle,
    FrameOutline, SetFrame, SetFrameCorners, SetLiveLock, SetText, Quit>;

// One message to the window. A record of its own (not an alias of the variant) so that headers can name it by a
// forward declaration.
struct WindowMessage {
    template <typename Message>
    requires std::is_constructible_v<WindowMessageBody, Message> WindowMessage(
        Message message) // NOLINT(google-explicit-constructor): every message record is a window message
        : body(std::move(message))
    {
    }
    WindowMessageBody body;
    bool operator==(const WindowMessage&) const = default;
};

// ----- Window to control ---------------------------------------------------------------------------------------

struct NextSlide {
    bool operator==(const NextSlide&) const = default;
};
struct PreviousSlide {
    bool operator==(const PreviousSlide&) const = default;
};
// The window's B key: the console's panic black, from the screen the operator may be facing.
struct PanicBlackKey {
    bool operator==(const PanicBlackKey&) const = default;
};

// The operator dragged or resized the frame with the mouse; already clamped to the display.
struct FrameMoved {
    FrameRect rect;
    bool operator==(const FrameMoved&) const = default;
};

// How the last drawn slide fits its frame; sent when it differs from the last one sent. Its JSON form is exactly
// {"visible": false, "message": ""} when the text fits.
struct FitWarning {
    bool visible = false;
    std::string message;
    int hidden_lines = 0;
    bool vertical_overflow = false;
    bool horizontal_overflow = false;
    int text_height = 0;
    int available_height = 0;
    int max_line_width = 0;
    int available_width = 0;
    bool operator==(const FitWarning&) const = default;
};

// The window's end of the pipe says it is going: the listener stops.
struct WindowQuit {
    bool operator==(const WindowQuit&) const = default;
};

using ControlMessageBody = std::variant<NextSlide, PreviousSlide, PanicBlackKey, FrameMoved, FitWarning, WindowQuit>;

struct ControlMessage {
    template <typename Message>
    requires std::is_constructible_v<ControlMessageBody, Message> ControlMessage(
        Message message) // NOLINT(google-explicit-constructor)
        : body(std::move(message))
    {
    }
    ControlMessageBody body;
    bool operator==(const ControlMessage&) const = default;
};

// ----- JSON forms ----------------------------------------------------------------------------------------------

nlohmann::ordered_json to_json(const WindowMessage& message);
nlohmann::ordered_json to_json(const ControlMessage& message);
nlohmann::ordered_json to_json(const FitWarning& warning);

// The message a JSON value is, by the forms above, or nothing (with a debug log line) for any other value. Numbers
// are clamped to the ranges of the look's field tables; a style entry that is missing keeps the record's default,
// and one that cannot be read (a number that is not one) makes the whole value unreadable. Never throws.
std::optional<WindowMessage> read_window_message(const nlohmann::ordered_json& value);
std::optional<ControlMessage> read_control_message(const nlohmann::ordered_json& value);

std::string_view to_string(WindowOutput state);

} // namespace vormelle::ipc
