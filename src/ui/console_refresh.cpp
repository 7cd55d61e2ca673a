/*
 * Keeps the console's widgets in step with the show controller. refresh_all redraws everything
 * from the controller: header, slide counter, status line, the three text boxes, the upcoming
 * list, the output panel, the translation captions, the window title, the widgets Live Lock
 * governs and the editor. tick runs the autosave cadence and compares a snapshot with the last
 * one. It repaints only on a change, and only the backend lines when the backend status is all
 * that changed. Live Lock refusals stay visible through a refusal counter and the state version,
 * and autosave recovery is offered only while the controller is empty.
 */
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/app_paths.h"
#include "core/app/log_modules.h"
#include "core/app/version.h"
#include "core/text/text.h"
#include "show/autosave_recovery.h"
#include "show/show_controller.h"
#include "ui/console_header.h"
#include "ui/console_style.h"
#include "ui/output_panel.h"
#include "ui/slide_editor_presenter.h"
#include "ui/upcoming_list.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace vormelle::ui {

namespace {

    // Converts through the colour's hex text, the same form the style sheets use.
    QColor color_of(const RgbColor& color) { return QColor(QString::fromStdString(color_hex(color))); }

    // Wall-clock seconds as a double, the unit the autosave cadence is given.
    double seconds_since_epoch()
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

    // Fractional seconds are cut off; the result is year-month-day hour:minute in local time.
    std::string local_time_text(double seconds)
    {
        const auto time = static_cast<std::time_t>(seconds);
        std::tm parts {};
        localtime_r(&time, &parts);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &parts);
        return buffer;
    }
} // namespace

// All three boxes use ui_current_fg for their text and each has its own background. The original
// and the first translation use 14-point bold, the secondary translation 11-point.
void VormelleUI::apply_text_colors()
{
    const ShowSettings& settings = m_controller->settings();
    const std::string fg = color_hex(settings.ui_current_fg);
    auto paint = [&](QPlainTextEdit* box, const RgbColor& background) {
        const QString sheet
            = QString("QPlainTextEdit { background: %1; color: %2; }").arg(qt(color_hex(background)), qt(fg));
        // Re-polishing costs more than the comparison: only a changed colour touches the widget.
        if (box->styleSheet() != sheet)
            box->setStyleSheet(sheet);
    };
    paint(m_src_current, settings.ui_original_bg);
    paint(m_tr_current, settings.ui_translation_bg);
    paint(m_alt_tr_current, settings.ui_secondary_bg);

    QFont big(m_ui_font_family, 14, QFont::Bold);
    QFont normal(m_ui_font_family, 11);
    if (m_src_current->font() != big)
        m_src_current->setFont(big);
    if (m_tr_current->font() != big)
        m_tr_current->setFont(big);
    if (m_alt_tr_current->font() != normal)
        m_alt_tr_current->setFont(normal);
}

// Widget styles and fonts are set only when they differ, as in apply_text_colors, because each
// tick-driven refresh calls this again.
void VormelleUI::fill_upcoming(std::size_t current)
{
    const ShowSettings& settings = m_controller->settings();
    const QString sheet = QString("QTextEdit { background: %1; color: %2; }")
                              .arg(qt(color_hex(settings.upcoming_bg)), qt(color_hex(settings.upcoming_text_fg)));
    if (m_next_context->styleSheet() != sheet)
        m_next_context->setStyleSheet(sheet);

    auto format = [&](const RgbColor& color, int size, QFont::Weight weight, bool italic) {
        QTextCharFormat result;
        result.setForeground(color_of(color));
        // Sizes below 1 are raised to 1, so a zero or negative setting still gives a usable font.
        QFont font(m_ui_font_family, std::max(size, 1), weight, italic);
        result.setFont(font);
        return result;
    };
    const int text_size = settings.upcoming_font_size;
    const int cue_size = settings.upcoming_stage_font_size;
    const std::map<std::string, QTextCharFormat> formats {
        { "up_idx", format(settings.upcoming_index_fg, text_size, QFont::Normal, false) },
        { "up_normal", format(settings.upcoming_text_fg, text_size, QFont::Normal, false) },
        { "up_stage", format(settings.upcoming_stage_fg, cue_size, QFont::Normal, true) },
        { "up_sound", format(settings.upcoming_sound_fg, cue_size, QFont::Bold, false) },
        { "up_black", format(settings.upcoming_black_fg, text_size, QFont::Bold, false) },
        { "up_comment", format(settings.upcoming_stage_fg, cue_size, QFont::Normal, true) },
    };
    QTextCharFormat flags_format;
    flags_format.setForeground(QColor(m_theme.muted));
    // Used for any run whose tag is not in the map: muted, one point below the text size but at
    // least 8. For example, size 12 gives 11 and size 6 gives 8.
    flags_format.setFont(QFont(m_ui_font_family, std::max(text_size - 1, 8)));

    // Cleared even with no slides, so an emptied project leaves the list blank.
    m_next_context->clear();
    if (m_controller->empty())
        return;
    QTextCursor cursor(m_next_context->document());
    QTextBlockFormat block;
    // A negative spacing setting counts as 0.
    const int spacing = std::max(settings.upcoming_line_spacing_px, 0);
    block.setTopMargin(spacing);
    block.setBottomMargin(spacing);
    cursor.setBlockFormat(block);
    for (const auto& run : upcoming_runs(*m_controller, current)) {
        // A line starts with its slide's number: the line keeps the slide's position for a double click.
        int number = 0;
        if (run.tag == "up_idx"
            && std::from_chars(run.text.data(), run.text.data() + run.text.size(), number).ec == std::errc())
            cursor.block().setUserState(number - 1);
        const auto found = formats.find(run.tag);
        cursor.insertText(qt(run.text), found != formats.end() ? found->second : flags_format);
    }
}

void VormelleUI::refresh_all()
{
    // Counts every full redraw, including those that tick triggers.
    ++m_refresh_count;
    ShowController& c = *m_controller;
    const ShowSettings& settings = c.settings();
    const std::size_t count = c.slide_count();
    const auto& path = c.project_identity().current_project_path;
    const std::string project_name = path ? path->filename().string() : "No project";
    const std::string marker = c.is_unsaved() ? " *" : "";
    const std::string mode_label = projection_mode_label(settings.projection_mode);
    m_header->refresh(c, qt(project_name + marker));

    std::size_t index = 0;
    if (count == 0) {
        m_slide_counter->setText("Slide 0 / 0");
        write_text_box(m_src_current, {});
        write_text_box(m_tr_current, {});
        write_text_box(m_alt_tr_current, {});
        m_next_context->clear();
    } else {
        // A current index past the end is clamped: with 5 slides and index 7, the counter reads
        // "Slide 5 / 5". With no slides, index stays 0 for the captions below.
        index = std::min(c.current_index(), count - 1);
        const auto position = static_cast<long long>(index);
        const QString counter = QString("Slide %1 / %2").arg(index + 1).arg(count);
        m_slide_counter->setText(counter);
        const ToneText status = status_line(
            c.output_state(), display_flags(c.get_slide_flags(position), FlagView::main_window), mode_label);
        // The status line is written before show_live_lock_refusal, so a standing refusal can
        // replace it.
        set_live_message(qt(status.text), status.tone);
        write_text_box(m_src_current, c.subtitle(position));
        write_text_box(m_tr_current, c.get_translation(position));
        write_text_box(m_alt_tr_current, c.get_secondary_translation(position));
        fill_upcoming(index);
    }
    show_live_lock_refusal();

    m_output->refresh();
    apply_text_colors();

    const auto position = static_cast<long long>(index);
    m_translation_1_caption->setText(qt(translation_caption(
        1, settings.selected_language, c.get_translation_status(position, TranslationSlot::primary))));
    m_translation_2_caption->setText(qt(translation_caption(
        2, settings.secondary_language, c.get_translation_status(position, TranslationSlot::secondary))));
    const std::string job = translation_job_line();
    // A running translation job's line takes the place of the summary.
    m_translation_summary->setText(qt(job.empty() ? c.translation_status_summary() : job));
    m_project_name_sidebar->setText(qt(project_name + marker));

    setWindowTitle(QString("Vormelle %1%2").arg(kVersion, qt(marker)));
    apply_live_lock_widget_state();
    m_editor->refresh();
}

// The counter tells a new refusal from an old one. Say_refusal fires once per new refusal, while
// the danger message is written again on each refresh until the state version moves.
void VormelleUI::show_live_lock_refusal()
{
    // A refused button otherwise looks as if it did nothing. The refusal stays in the status line until the show
    // changes again (the refusal itself raised the version once).
    const ShowController::Refusal refusal = m_controller->last_refusal();
    if (refusal.count != m_refusals_seen) {
        m_refusals_seen = refusal.count;
        // The version taken here already includes the raise the refusal caused, so the message
        // survives until the next real change.
        m_refusal_version = m_controller->get_state_version();
        if (refusal.count > 0)
            say_refusal(qt(refusal.text));
    }
    if (refusal.count > 0 && m_controller->get_state_version() == m_refusal_version)
        set_live_message(qt(refusal.text), MessageTone::danger);
}

void VormelleUI::apply_live_lock_widget_state()
{
    const bool locked = m_controller->is_live_locked();
    for (auto* box : { m_src_current, m_tr_current, m_alt_tr_current }) {
        box->setReadOnly(locked);
        // A locked box no longer takes the focus on a click, so the live keys keep working.
        box->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    }
    // These editing buttons follow the lock alone; undo and redo below also need something to undo
    // or redo.
    for (const char* name : { "slide.save", "slide.split", "slide.merge_next", "slide.add", "slide.delete_current" })
        m_buttons.at(name)->setEnabled(!locked);
    m_output->apply_live_lock(locked);
    m_buttons.at("slide.undo")->setEnabled(!locked && m_controller->can_undo());
    m_buttons.at("slide.redo")->setEnabled(!locked && m_controller->can_redo());
}

// Failures are logged and kept inside, so an autosave error never stops the tick that called it.
void VormelleUI::maybe_autosave()
{
    try {
        m_controller->run_autosave_cadence(*m_settings, seconds_since_epoch());
    } catch (const std::exception& error) {
        console_log()->error("Autosave failed: {}", error.what());
    }
}

// Every exception is logged and kept inside, so a failing tick never leaves this method.
void VormelleUI::tick()
{
    try {
        maybe_autosave();
        TickSnapshot snapshot = take_tick_snapshot(*m_controller);
        // With no earlier snapshot, the first tick always does a full redraw.
        if (!m_snapshot || !(*m_snapshot == snapshot)) {
            // A phone that connects or leaves changes only the backend's status: repainting the status lines alone
            // keeps the operator's uncommitted typing in the text boxes.
            TickSnapshot without_backend = snapshot;
            // Copies the old backend status into the new snapshot; if the two then match, the
            // backend status was the only difference.
            const bool only_backend = m_snapshot && [&] {
                without_backend.backend_status = m_snapshot->backend_status;
                return *m_snapshot == without_backend;
            }();
            // Stored before the repaint, so a repaint that throws does not make the next tick
            // redraw the same change again.
            m_snapshot = std::move(snapshot);
            if (only_backend)
                m_output->refresh_backend_lines();
            else
                refresh_all();
        }
    } catch (const std::exception& error) {
        console_log()->error("UI tick failed: {}", error.what());
    } catch (...) {
        console_log()->error("UI tick failed");
    }
}

// Returns false when nothing was asked: the console is closed, a project is loaded, no recovery is
// offered, or the autosave could not be inspected. It returns true once the question has been
// asked.
bool VormelleUI::offer_autosave_recovery()
{
    if (m_closed || !m_controller->empty())
        return false;
    std::filesystem::path file;
    try {
        file = autosave_path();
        if (!should_offer_autosave_recovery(m_controller->empty(), file, *m_settings))
            return false;
    } catch (const std::exception& error) {
        console_log()->error("Could not inspect autosave file: {}", error.what());
        return false;
    }
    const double modified = autosave_modification_time(file);
    const QString question
        = QString("An autosave from %1 was found.\n\nOpen this recovery now?").arg(qt(local_time_text(modified)));
    const bool recover = m_dialogs->ask_yes_no(this, "Autosave recovery", question);
    // Closed by a termination signal meanwhile: the offer stands for the next start.
    if (m_closed)
        return true;
    if (!recover) {
        (*m_settings)["ignored_autosave_mtime"] = modified;
        try {
            update_settings(SettingsMap { { "ignored_autosave_mtime", modified } });
        } catch (const std::exception& error) {
            console_log()->error("Could not remember ignored autosave: {}", error.what());
        }
        return true;
    }
    try {
        m_controller->load_autosave_recovery(file);
        refresh_all();
        // A recovery with a project path asks for a review and save; without one the operator is
        // pointed to Save As.
        if (m_controller->project_identity().current_project_path)
            m_dialogs->information(this, "Recovery loaded", "Autosave recovered. Review it, then save when ready.");
        else
            m_dialogs->information(this, "Recovery loaded", "Autosave recovered. Use Save As when ready.");
    } catch (const std::exception& error) {
        console_log()->error("Autosave recovery failed: {}", error.what());
        m_dialogs->error(this, "Recovery failed", qt(error.what()));
    }
    return true;
}

} // namespace vormelle::ui
