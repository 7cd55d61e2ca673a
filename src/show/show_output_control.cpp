// Live output of the show controller: start, the projection pipe, what a slide projects, the packet, the per-slide
// burst, the output state and the backends.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/projection/output_size.h"
#include "core/slides/slide_model.h"
#include "core/text/text.h"
#include "ipc/window_messages.h"
#include "output/projection_packet.h"
#include "output/style_burst.h"
#include "output/window_backend.h"
#include "web/audience_state.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

namespace vormelle {

namespace {

    // The default frame of the output the show is prepared for, used in packets while the operator has placed none:
    // the frame preflight measures against.
    FrameRect default_frame()
    {
        // The default output frame from the layout code is copied field by field into the packet's
        // FrameRect type.
        const layout::Rect frame = layout::default_output_frame();
        return { frame.x, frame.y, frame.width, frame.height };
    }

} // namespace

// m_live_attached is set before anything is sent, so set_live_lock notifies m_live from now on.
// The style burst goes out before the first slide, so the window has font and colours before it
// draws any text.
void ShowController::initialize(std::shared_ptr<ipc::MessagePipe> pipe)
{
    m_live.attach(std::move(pipe));
    m_live_attached = true;
    start_projection_listener();
    send_projection_style();
    safe_send_current();
    bump_state();
    show_log()->info("Show controller initialised");
}

// The old listener is stopped before the pipe is swapped, so it never reads from a pipe that is
// being replaced.
void ShowController::reattach_projection(std::shared_ptr<ipc::MessagePipe> pipe)
{
    m_live.stop_listener();
    m_live.replace_pipe(std::move(pipe));
    start_projection_listener();
    send_projection_style();
    // A window that arrives while output is held is given the held state instead of the current
    // slide, so a blackout stays black.
    if (output_state() == OutputState::normal)
        project_current();
    else
        m_live.restore_held_window();
    // The new window starts without knowing the Live Lock state, so it is sent the current state
    // explicitly.
    m_live.send_to_window({ ipc::SetLiveLock { is_live_locked() } });
    bump_state();
    show_log()->info(
        "New projection window given the style, the slide and the output state ({})", to_string(output_state()));
}

// When no window backend exists, only the state version is raised.
void ShowController::projection_unavailable(const std::string& reason)
{
    if (auto window = m_live.manager().window_backend())
        window->mark_projection_lost(reason);
    bump_state();
}

void ShowController::start_projection_listener()
{
    m_live.start_listener(dispatcher(),
        {
            .next_slide = [this] { next_subtitle(); },
            .previous_slide = [this] { previous_subtitle(); },
            .panic_black = [this] { panic_black(); },
            .frame_moved =
                [this](const nlohmann::json& frame) {
                    // The frame comes from the window itself, so it is persisted without being
                    // sent back and without marking the project unsaved.
                    set_projection_frame_rect(frame, { .send = false, .persist = true, .mark_project = false });
                },
            .fit_warning = [this](const nlohmann::json& warning) { set_projection_warning(warning); },
            // On the listener's thread: only the version, which any thread may raise, so the console repaints.
            .projection_lost = [this](const char*) { bump_state(); },
        });
}

// Only the font is sent, at the effective font size; colours and layout stay as the window already
// has them.
void ShowController::send_projection_font()
{
    m_live.send_to_window({ ipc::SetFont { with_font_size(m_settings.look, get_effective_font_size()).font } });
}

void ShowController::send_projection_style()
{
    m_live.send_to_window(style_burst_messages(with_font_size(m_settings.look, get_effective_font_size())));
}

std::string ShowController::compose_projection_text(
    std::string_view original, std::string_view translated, std::string_view secondary) const
{
    return vormelle::compose_projection_text(m_settings.projection_mode, original, translated, secondary);
}

// With no slide at idx, the text is composed from empty parts in the current mode. A black slide
// keeps its fields but gets no text. A comment slide gets text and the "stage" role only when it
// is a stage direction with show_stage_directions on, or a sound cue with show_sound_cues on;
// otherwise its text stays empty.
SlideProjection ShowController::projection_content(std::optional<long long> idx) const
{
    SlideProjection content;
    const auto slide = m_show.record(idx);
    if (!slide) {
        content.text = compose_projection_text({}, {}, {});
        return content;
    }
    content.original = text::trim(slide->text);
    content.translation_1 = slide->translation_1;
    content.translation_2 = slide->translation_2;
    content.is_black = is_black_slide(content.original);
    // A black slide is never also treated as a comment, so the black check decides first.
    content.is_comment = !content.is_black && is_comment_slide(content.original);
    if (content.is_black)
        return content;
    if (content.is_comment) {
        const bool shown = (is_stage_direction_slide(content.original) && m_settings.show_stage_directions)
            || (is_sound_cue_slide(content.original) && m_settings.show_sound_cues);
        if (shown) {
            content.text = comment_projection_text(content.original);
            content.role = "stage";
        }
        return content;
    }
    content.text = compose_projection_text(content.original, content.translation_1, content.translation_2);
    return content;
}

std::string ShowController::projection_text_for_index(std::optional<long long> idx) const
{
    return projection_content(idx).text;
}

nlohmann::ordered_json ShowController::get_audience_available_languages() const
{
    // Every slide change builds this: the walk stops as soon as each channel has shown some text, so a show with
    // all three filled costs a few slides, not the whole show.
    audience::ChannelsWithText with_text;
    if (m_settings.audience_mode_enabled) {
        // visit_while goes on while the lambda returns true, and each flag stays set once it is
        // set. With audience mode off there is no walk and all three channels count as empty.
        m_show.records().visit_while([&with_text](const SlideRecord& slide) {
            with_text.translation_1 = with_text.translation_1 || !text::is_blank(slide.translation_1);
            with_text.translation_2 = with_text.translation_2 || !text::is_blank(slide.translation_2);
            // Black and comment slides do not count as original text, even though their text is
            // not blank.
            with_text.original = with_text.original
                || (!text::is_blank(slide.text) && !is_black_slide(slide.text) && !is_comment_slide(slide.text));
            return !with_text.all();
        });
    }
    const audience::AudienceChannels channels
        = audience::normalize_enabled_channels({ { "original", m_settings.audience_channel_original },
            { "translation_1", m_settings.audience_channel_translation_1 },
            { "translation_2", m_settings.audience_channel_translation_2 } });
    return audience::to_json(audience::build_available_languages(with_text, m_settings.selected_language,
        m_settings.secondary_language, channels, m_settings.audience_mode_enabled));
}

// ensure_project_identity runs first, so the packet always carries a show id, and the slide lock
// makes every per-slide field come from one state.
ProjectionPacket ShowController::projection_packet(std::optional<long long> idx)
{
    ensure_project_identity();
    // One consistent slide even while a translation job writes.
    const Guard guard = lock_slides();
    const long long index = idx.value_or(static_cast<long long>(current_index()));
    const SlideProjection content = projection_content(index);
    const ProjectionComponents components = components_for_mode(m_settings.projection_mode);
    // Black and comment slides hide all three text blocks, whatever the projection mode enables.
    const bool blocks_visible = !content.is_black && !content.is_comment;
    ProjectionLook look = with_font_size(m_settings.look, get_effective_font_size(index));
    // Without a placed frame, the packet carries the default output frame that preflight measures
    // against.
    if (!look.frame_rect)
        look.frame_rect = default_frame();
    // slide_index is clamped into int range, so a negative index is sent as 0; slide_count is
    // narrowed without a clamp.
    ProjectionPacket packet = build_projection_packet({
        .show_id = project_identity().current_show_id,
        .slide_index = static_cast<int>(std::clamp<long long>(index, 0, INT32_MAX)),
        .slide_count = static_cast<int>(slide_count()),
        .slide_stable_id = get_slide_id(index),
        .projection_mode = m_settings.projection_mode,
        .output_state = get_output_state(),
        .live_lock = is_live_locked(),
        .original = content.original,
        .translation_1 = content.translation_1,
        .translation_2 = content.translation_2,
        .original_visible = components.original && blocks_visible,
        .translation_1_visible = components.primary && blocks_visible,
        .translation_2_visible = components.secondary && blocks_visible,
        .language_1 = m_settings.selected_language,
        .language_2 = m_settings.secondary_language,
        .text_role = content.role,
        .is_black_slide = content.is_black,
        .is_comment_slide = content.is_comment,
        .composed_text = content.text,
        .flags = get_slide_flags(index),
        .look = std::move(look),
        .projection_warning = get_projection_warning().value_or(nlohmann::json()),
        .state_version = static_cast<long long>(get_state_version()),
    });
    // The title is the file name of the project path without its extension, for example "easter"
    // for ".../easter.vml", and a fixed title while the project has no path.
    packet.diagnostics.show_title = project_identity().current_project_path
        ? project_identity().current_project_path->stem().string()
        : std::string("Vormelle");
    PacketAudience audience;
    audience.enabled = m_settings.audience_mode_enabled;
    audience.original = m_settings.audience_channel_original;
    audience.translation_1 = m_settings.audience_channel_translation_1;
    audience.translation_2 = m_settings.audience_channel_translation_2;
    audience.languages = get_audience_available_languages();
    packet.diagnostics.audience = std::move(audience);
    return packet;
}

nlohmann::ordered_json ShowController::projection_packet_for_index(std::optional<long long> idx)
{
    return projection_packet(idx).to_dict();
}

void ShowController::project_current()
{
    // Built before the pipe lock is taken: building reads the slide lists under the translation store's lock, and
    // a thread holding that lock may be about to send, so the two locks are never held in the other order here.
    // The packet and the projected text come from one hold of the slide lock, so a translation written between
    // them cannot make the reported text differ from the packet's.
    Guard slides = lock_slides();
    // Both calls pass nullopt, so the packet and the projected text describe the same current
    // slide.
    const ProjectionPacket packet = projection_packet(std::nullopt);
    const SlideProjection content = projection_content(std::nullopt);
    slides.unlock();
    // The send happens after the slide lock is released, as the comment above requires.
    m_live.send_slide({ .packet = packet, .role = content.role, .text = content.text });
}

// ----- Output state --------------------------------------------------------------------------------------------

void ShowController::quit_projection_window() { m_live.send_to_window({ ipc::Quit {} }); }

// The window counts as wanted when there is no window backend at all, or when that backend is
// running.
bool ShowController::projection_window_wanted() const
{
    const auto window = m_live.manager().window_backend();
    return !window || window->is_running();
}

// Both kinds of black output count as blackout.
bool ShowController::is_blackout_active() const
{
    const OutputState state = output_state();
    return state == OutputState::blackout || state == OutputState::panic_black;
}

void ShowController::pause_output()
{
    // Pausing twice does nothing. Resume has no such check and always forces a send of the current
    // slide.
    if (output_state() == OutputState::paused)
        return;
    m_live.pause();
    show_log()->info("Output paused");
    bump_state();
}

void ShowController::resume_output()
{
    m_live.resume();
    show_log()->info("Output resumed");
    // A forced send, so the current slide is projected again after the hold even when it has not
    // changed.
    send_current(SendMode::force);
    bump_state();
}

void ShowController::blackout_output()
{
    show_log()->warn("Blackout requested");
    m_live.blackout();
    bump_state();
}

void ShowController::panic_black()
{
    show_log()->warn("Panic black requested");
    m_live.panic_black();
    bump_state();
}

// ----- Backends ------------------------------------------------------------------------------------------------

bool ShowController::select_output_backend(std::string_view name)
{
    // A failed selection is logged with the manager's last error and only raises the state
    // version. A successful one marks the project unsaved and resends the current slide to the new
    // backend.
    if (!require("Switch output backend", LiveAction::output_settings))
        return false;
    if (!m_live.manager().select_backend(name)) {
        show_log()->warn("Could not select output backend {}: {}", name, m_live.manager().last_error());
        bump_state();
        return false;
    }
    mark_unsaved();
    safe_send_current();
    return true;
}

bool ShowController::start_window_backend()
{
    if (!require("Start Window backend", LiveAction::output_settings))
        return false;
    // The result of select_backend is not checked; the return value reports whether whichever
    // backend is active afterwards is ready.
    m_live.manager().select_backend("window");
    m_live.manager().start();
    safe_send_current();
    bump_state();
    const auto active = m_live.manager().active_backend();
    return active && active->get_status().ready;
}

void ShowController::stop_output_backend()
{
    if (!require("Stop output backend", LiveAction::output_settings))
        return;
    // Stopping goes through the manager on whichever backend is active.
    m_live.manager().stop();
    bump_state();
}

nlohmann::ordered_json ShowController::get_output_backend_status() const
{
    return m_live.manager().get_status().to_dict();
}

std::string ShowController::get_projection_url() const
{
    // With no active backend the URL is an empty string.
    const auto active = m_live.manager().active_backend();
    return active ? active->get_status().url : std::string();
}

} // namespace vormelle
