/*
 * Runs the console's live and output commands on the ShowController; most of them call refresh_all
 * afterwards so that the view follows the controller. blackout_now instead posts only a live
 * message and leaves the repaint to the tick. Font size and projection changes are written to the
 * settings through persist_runtime_settings. adjust_font first asks ask_about_size_offsets, so
 * per-slide offsets can be kept or reset, or the change can be dropped.
 */
#include "ui/vormelle_ui.h"

#include "ui/output_panel.h"

#include "core/app/log_modules.h"
#include "show/show_controller.h"
#include "ui/project_diagnostics.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <algorithm>

namespace vormelle::ui {

void VormelleUI::next_slide()
{
    m_controller->next_subtitle();
    refresh_all();
}

void VormelleUI::prev_slide()
{
    m_controller->previous_subtitle();
    refresh_all();
}

void VormelleUI::pause_output()
{
    m_controller->pause_output();
    refresh_all();
}

void VormelleUI::resume_output()
{
    m_controller->resume_output();
    refresh_all();
}

// Sends the current slide again by resuming output, exactly as resume_output does.
void VormelleUI::send_current_safe()
{
    m_controller->resume_output();
    refresh_all();
}

void VormelleUI::blackout_now()
{
    m_controller->panic_black();
    // No repaint of its own: the message stays until the tick sees the new output state.
    set_live_message("PANIC BLACK sent to projection", MessageTone::danger);
}

void VormelleUI::delete_slide()
{
    // When the controller refuses a destructive action, no question is asked and the view is only
    // refreshed, so it reflects the controller's real state.
    if (!m_controller->can_run_destructive_action()) {
        refresh_all();
        return;
    }
    if (!m_dialogs->ask_yes_no(this, "Delete slide", "Delete the current slide?"))
        return;
    m_controller->delete_current_slide();
    refresh_all();
}

void VormelleUI::commit_current_texts()
{
    // Commits all three boxes together, whether or not each one was edited.
    m_controller->update_current_texts(m_src_current->toPlainText().toStdString(),
        m_tr_current->toPlainText().toStdString(), m_alt_tr_current->toPlainText().toStdString());
    refresh_all();
}

VormelleUI::SizeOffsetChoice VormelleUI::ask_about_size_offsets(QWidget* parent, int from, int to)
{
    // Returns keep without asking when the size does not change, when output settings are locked,
    // or when no slide has an offset of its own.
    if (from == to || !m_controller->can_change_output_settings())
        return SizeOffsetChoice::keep;
    const std::size_t with_offset = slide_census(m_controller->show().records()).with_font_offset;
    if (with_offset == 0)
        return SizeOffsetChoice::keep;
    const Answer answer = m_dialogs->ask_yes_no_cancel(parent, "Slide size offsets",
        QString("%1, set for the global size of %2 px. The global size becomes %3 px.\n\nKeep these offsets? Yes "
                "keeps them, No resets them to 0, Cancel applies nothing.")
            .arg(with_offset == 1 ? QString("1 slide has a size offset of its own")
                                  : QString("%1 slides have a size offset of their own").arg(with_offset))
            .arg(from)
            .arg(to));
    if (answer == Answer::cancel)
        return SizeOffsetChoice::cancel;
    // Yes keeps the offsets and No resets them; any other answer besides cancel is treated as
    // keep.
    return answer == Answer::no ? SizeOffsetChoice::reset : SizeOffsetChoice::keep;
}

void VormelleUI::adjust_font(int delta)
{
    console_log()->info("UI callback fired: {}", "projection.font_size.adjust");
    // Offsets were chosen for the old size (auto-fit's at 120 px shrink slides to nothing at 60 px), so a step of
    // the global size asks about them as the setup page does.
    const int from = m_controller->settings().look.font.effective_size;
    // The sum is done in long long before clamping, so an extreme delta cannot overflow int; from
    // 40 with delta 2 gives 42 when that is within the range.
    const int to = static_cast<int>(
        std::clamp(static_cast<long long>(from) + delta, static_cast<long long>(style_ranges::font_size.minimum),
            static_cast<long long>(style_ranges::font_size.maximum)));
    const SizeOffsetChoice choice = ask_about_size_offsets(this, from, to);
    if (choice == SizeOffsetChoice::cancel)
        return;
    m_controller->adjust_font(delta);
    // Offsets are reset only if the controller really reached `to`, so a step the controller
    // ignored leaves them untouched.
    if (choice == SizeOffsetChoice::reset && m_controller->settings().look.font.effective_size == to)
        m_controller->reset_all_slide_font_offsets();
    persist_runtime_settings();
    refresh_all();
}

void VormelleUI::apply_projection_flags()
{
    console_log()->info("UI callback fired: {}", "projection.flags.apply");
    // The boxes' texts reach the controller before the flags change and refresh_all repaints.
    push_current_texts_to_controller();
    m_controller->toggle_projection_frame(m_output->show_frame_checked());
    ProjectionComponents components = m_controller->get_projection_components();
    // With every component off, the original is switched back on so that the projection never has
    // nothing to show.
    if (!components.original && !components.primary && !components.secondary)
        components.original = true;
    m_controller->set_projection_components(components.original, components.primary, components.secondary);
    persist_runtime_settings();
    refresh_all();
}

void VormelleUI::offer_to_hide_frame_outline()
{
    // The outline is for placing the frame; left on, it stays on the audience's screen through the show, and Live
    // Lock then refuses to hide it.
    if (!m_controller->settings().look.show_frame)
        return;
    if (!m_dialogs->ask_yes_no(this, "Frame outline", "Hide the frame outline for the show?"))
        return;
    m_controller->toggle_projection_frame(false);
    persist_runtime_settings();
    refresh_all();
}

// Writes the runtime settings into the in-memory map and then into the stored settings. Any
// std::exception is logged and swallowed, so the calling command still finishes and refreshes.
void VormelleUI::persist_runtime_settings()
{
    try {
        const auto runtime = m_controller->get_runtime_settings();
        (*m_settings)["runtime_settings"] = runtime;
        update_settings(SettingsMap { { "runtime_settings", runtime } });
    } catch (const std::exception& error) {
        console_log()->error("Could not persist runtime settings: {}", error.what());
    }
}

} // namespace vormelle::ui
