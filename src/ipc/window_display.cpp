/*
 * Applies window messages to the projection window's DisplayState and reports what the caller must
 * do next. apply_window_json first tries the current message form and falls back to the older
 * generation, read over the same state. It then visits the message with Applier, whose overloads
 * each overwrite one part of the state. The MessageOutcome flags ask for a redraw, a quit or the
 * end of a frame drag. fit_warning separately turns a layout report into the record sent back to
 * the console.
 */
#include "ipc/window_display.h"

#include "ipc/older_messages.h"

#include <nlohmann/json.hpp>

namespace vormelle::ipc {

namespace {

    // Holds a reference to the state it edits, so an Applier serves only one visit. display bounds
    // the frame clamp.
    struct Applier {
        projection::DisplayState& state;
        projection::DisplaySize display;

        // Every overload except live lock and quit reports through here, with quit and
        // live_lock_message false.
        MessageOutcome accepted(bool accepted = true) const { return MessageOutcome { accepted, false, false }; }

        MessageOutcome operator()(const ShowSlide& message) const
        {
            // A null packet, or one that apply_projection_packet rejects, is not accepted, so no
            // redraw is asked for.
            return accepted(message.packet && projection::apply_projection_packet(state, *message.packet));
        }
        MessageOutcome operator()(const SetOutputState& message) const
        {
            // paused and normal both clear dark and panic. Only panic_black sets panic.
            state.dark = message.state == WindowOutput::blackout || message.state == WindowOutput::panic_black;
            state.panic = message.state == WindowOutput::panic_black;
            // A dark screen holds no text: what comes back after it is the slide the console sends then.
            if (state.dark)
                state.text.clear();
            return accepted();
        }
        MessageOutcome operator()(const SetFont& message) const
        {
            state.font = message.font;
            return accepted();
        }
        MessageOutcome operator()(const SetLayout& message) const
        {
            state.text_layout = message.layout;
            return accepted();
        }
        MessageOutcome operator()(const SetTextStyle& message) const
        {
            state.style = message.style;
            return accepted();
        }
        MessageOutcome operator()(const SetStageStyle& message) const
        {
            state.stage = message.style;
            return accepted();
        }
        MessageOutcome operator()(const FrameOutline& message) const
        {
            state.show_frame = message.shown;
            return accepted();
        }
        MessageOutcome operator()(const SetFrame& message) const
        {
            // Checked for its minimum size before the display clamp, like every frame.
            const FrameRect& rect = message.rect;
            state.frame = projection::clamp_frame(layout::Rect { rect.x, rect.y, rect.width, rect.height }, display);
            return accepted();
        }
        MessageOutcome operator()(const SetFrameCorners& message) const
        {
            // Reset first so that an empty corners value returns the outline to the plain
            // rectangle.
            state.frame_corners.reset();
            if (message.corners) {
                projection::FrameCorners corners {};
                for (std::size_t i = 0; i < corners.size(); ++i)
                    corners[i] = projection::Point { (*message.corners)[i][0], (*message.corners)[i][1] };
                state.frame_corners = corners;
            }
            return accepted();
        }
        MessageOutcome operator()(const SetLiveLock& message) const
        {
            state.live_lock = message.enabled;
            // Accepted and also flagged, so the caller ends any drag in progress.
            return MessageOutcome { true, false, true };
        }
        MessageOutcome operator()(const SetText& message) const
        {
            state.text = message.text;
            // Any role other than "stage" is stored as "normal".
            state.text_role = message.role == "stage" ? "stage" : "normal";
            return accepted();
        }
        // Accepted as well as quit.
        MessageOutcome operator()(const Quit&) const { return MessageOutcome { true, true, false }; }
    };

} // namespace

MessageOutcome apply_window_message(
    projection::DisplayState& state, const WindowMessage& message, projection::DisplaySize display)
{
    return std::visit(Applier { state, display }, message.body);
}

MessageOutcome apply_window_json(
    projection::DisplayState& state, const nlohmann::ordered_json& value, projection::DisplaySize display)
{
    // The older reader is asked only when the current form fails, and it sees the state as it was
    // before this message.
    std::optional<WindowMessage> message = read_window_message(value);
    if (!message)
        message = older_window_message(value, state);
    // With no message, MessageOutcome{} is all false: nothing is redrawn and the state is
    // untouched.
    return message ? apply_window_message(state, *message, display) : MessageOutcome {};
}

FitWarning fit_warning(const layout::TextLayoutReport& report)
{
    // A report with no warning gives the default record, whose JSON form is the short two-entry
    // one.
    if (!report.has_warning())
        return FitWarning {};
    return FitWarning {
        .visible = true,
        .message = report.warning_message(),
        .hidden_lines = report.hidden_line_count,
        .vertical_overflow = report.vertical_overflow,
        .horizontal_overflow = report.horizontal_overflow,
        .text_height = report.text_height,
        .available_height = report.available_height,
        .max_line_width = report.max_line_width,
        .available_width = report.available_width,
    };
}

} // namespace vormelle::ipc
