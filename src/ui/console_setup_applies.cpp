// The setup center's applies. Each checks what the console checks itself (numbers, ports, hosts), calls the
// controller's setters, saves the runtime settings and renders the page again, so the form shows what the
// controller kept (clamped, or unchanged after a Live Lock refusal). A refused field leaves the controller as it was
// from that field on and shows the page's message.
#include "ui/qt_text.h"
#include "ui/setup_center_presenter.h"

#include "core/app/log_modules.h"
#include "core/setup_center/setup_center.h"
#include "show/show_controller.h"
#include "translation/translation_client.h"
#include "ui/console_dialogs.h"
#include "ui/console_style.h"
#include "ui/osc_bridge.h"
#include "ui/setup_center_window.h"
#include "ui/setup_page_fields.h"
#include "ui/vormelle_ui.h"

#include <QFont>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vormelle::ui {

using setup_center::FieldRead;

// When all three channel boxes are cleared, the page warns and re-renders, which restores the
// boxes from the controller, and nothing is changed. Otherwise each setting is compared with the
// controller and set only when it differs. The page is then closed or redrawn.
bool SetupCenterPresenter::apply_projection_content_settings(bool close)
{
    console_log()->info("UI callback fired: {}", "setup.projection_content.apply");
    const QWidget* page = m_window->page();
    const bool original = field_checked(page, "project_original");
    const bool primary = field_checked(page, "project_primary");
    const bool secondary = field_checked(page, "project_secondary");
    if (!original && !primary && !secondary) {
        m_dialogs.warning(m_window, "Projection content", "Choose at least one text channel to project.");
        render();
        return false;
    }
    // Only what the operator changed is set: a language the registry does not list stays as it is unless another
    // is chosen, and an Apply of an unchanged page leaves the project saved.
    const ShowSettings& before = m_controller.settings();
    const std::string language = field_text(page, "language").toStdString();
    // The comparison uses the language code, while the setter receives the display text; a name
    // that maps to the current code therefore causes no call.
    if (ShowController::language_code_from_display(language) != before.selected_language)
        m_controller.set_selected_language(language);
    const std::string secondary_language = field_text(page, "secondary_language").toStdString();
    if (ShowController::language_code_from_display(secondary_language) != before.secondary_language)
        m_controller.set_secondary_language(secondary_language);
    if (field_checked(page, "auto_translate") != before.auto_translate_enabled)
        m_controller.set_auto_translate_enabled(field_checked(page, "auto_translate"));
    const ProjectionComponents components = m_controller.get_projection_components();
    // The console's projection flags are re-applied only when the components actually changed.
    if (components.original != original || components.primary != primary || components.secondary != secondary) {
        m_controller.set_projection_components(original, primary, secondary);
        m_console.apply_projection_flags();
    }
    if (close)
        this->close();
    else
        render();
    return true;
}

// The address is trimmed first. A space left inside it refuses the apply, but an empty address is
// accepted.
bool SetupCenterPresenter::apply_translation_service_settings()
{
    const QWidget* page = m_window->page();
    const QString address = field_text(page, "translation_url").trimmed();
    if (address.contains(' ')) {
        m_dialogs.error(m_window, "Translation service", "Invalid service address:\n'" + address + "' holds a space");
        render();
        return false;
    }
    SettingsMap changed {
        { std::string(translation_service_setting), field_text(page, "translation_service").toStdString() },
        { std::string(translation_url_setting), address.toStdString() },
    };
    // The key is written only when one was typed, and never logged: the settings file is readable by its owner only.
    if (const QString key = field_text(page, "translation_key").trimmed(); !key.isEmpty())
        changed[std::string(translation_key_setting)] = key.toStdString();
    // The settings file is written first and the in-memory map updated only after that succeeds,
    // so the two cannot disagree. A failed store returns without a render, so the typed values
    // stay in the form for another try.
    try {
        update_settings(changed);
        for (const auto& [name, value] : changed.items())
            m_settings[name] = value;
    } catch (const std::exception& error) {
        console_log()->error("Could not store the translation service settings: {}", error.what());
        m_dialogs.error(
            m_window, "Translation service", qt(std::string("Could not store the settings:\n") + error.what()));
        return false;
    }
    console_log()->info("Translation service set to {}", field_text(page, "translation_service").toStdString());
    render();
    return true;
}

// Reads and applies one page's fields; a field that does not read shows the page's message with its reason, and
// nothing after it is applied. The runtime settings are saved when every field was applied.
bool SetupCenterPresenter::apply_checked_fields(const char* what, const char* title, const char* message_head,
    const std::function<void(const QWidget* page)>& apply)
{
    // This discards numbers recorded by earlier reads, so only the reads made by this apply can
    // produce range notes.
    take_typed_numbers();
    try {
        apply(m_window->page());
    } catch (const InvalidField& error) {
        // This drops what was recorded before the failing field, so a later apply does not report
        // it.
        take_typed_numbers();
        console_log()->warn("Invalid {}: {}", what, error.what());
        m_dialogs.error(m_window, title, qt(std::string(message_head) + "\n" + error.what()));
        render();
        return false;
    }
    m_console.persist_runtime_settings();
    // A value outside its range was applied at the range's end: the page drawn again from the controller shows
    // what was applied, and the operator is told.
    const std::vector<TypedNumber> typed = take_typed_numbers();
    // The render must come before the notes, because bounded_value_notes compares the recorded
    // typed values with the page as redrawn from the controller.
    render();
    if (const std::vector<std::string> notes = bounded_value_notes(m_window->page(), typed); !notes.empty()) {
        std::string text = "Applied with values kept within their ranges:";
        for (const std::string& note : notes)
            text += "\n" + note;
        console_log()->info("{}", text);
        m_dialogs.information(m_window, title, qt(text));
    }
    return true;
}

// The font size is read once in advance, clamped to its range, so the offset question compares the
// current effective size with the size that will actually be applied; a value above the maximum is
// compared as the maximum. Cancel changes nothing.
bool SetupCenterPresenter::apply_projection_appearance_values()
{
    console_log()->info("UI callback fired: {}", "setup.projection_appearance.apply");
    ShowController& c = m_controller;
    // Offsets were chosen for the old size: on a change of the global size the operator keeps or resets them.
    bool reset_offsets = false;
    try {
        const int typed = std::clamp(whole_field(m_window->page(), "font_size", "Font size"),
            style_ranges::font_size.minimum, style_ranges::font_size.maximum);
        // This drops the record of the advance read, so that field's range note comes only from
        // the apply itself.
        take_typed_numbers();
        const VormelleUI::SizeOffsetChoice choice
            = m_console.ask_about_size_offsets(m_window, c.settings().look.font.effective_size, typed);
        if (choice == VormelleUI::SizeOffsetChoice::cancel) {
            render();
            return false;
        }
        reset_offsets = choice == VormelleUI::SizeOffsetChoice::reset;
    } catch (const InvalidField&) {
        // Not a number: the apply below shows the page's message.
        take_typed_numbers();
    }
    // The setters run in this order. A bad Outline px, for instance, leaves the new prompter style
    // applied and stops before the text effects and everything after them.
    const bool applied = apply_checked_fields("projection appearance values", "Projection appearance",
        "Invalid appearance setting:", [&c](const QWidget* page) {
            c.set_prompter_style(field_text(page, "font_family").toStdString(),
                whole_field(page, "font_size", "Font size"), colour_text(page, "text_fg", "Text color"),
                colour_text(page, "text_bg", "Background color"));
            c.set_text_fx(whole_field(page, "outline_px", "Outline px"), whole_field(page, "shadow_px", "Shadow px"),
                whole_field(page, "text_margin", "Text margin"));
            c.set_line_spacing(whole_field(page, "line_spacing", "Line spacing"));
            c.set_max_lines(whole_field(page, "max_lines", "Projection max lines"));
            c.set_language_gap(whole_field(page, "language_gap", "Language spacing"));
            c.set_font_scale(
                decimal_field(page, "scale_x", "Ratio scale X"), decimal_field(page, "scale_y", "Ratio scale Y"));
            c.set_stage_text_style(colour_text(page, "stage_fg", "Cue text color"),
                colour_text(page, "stage_bg", "Cue background"), decimal_field(page, "stage_scale", "Cue size ratio"),
                field_checked(page, "stage_italic"));
        });
    if (!applied)
        return false;
    // Offsets are reset only after every field was applied, so a refused field keeps them.
    if (reset_offsets)
        c.reset_all_slide_font_offsets();
    m_console.refresh_all();
    render();
    return true;
}

// Every field is read before the single apply_split_settings call, so any invalid field leaves the
// split settings unchanged.
bool SetupCenterPresenter::apply_split_engine_settings()
{
    console_log()->info("UI callback fired: {}", "setup.split_engine.apply");
    const bool applied
        = apply_checked_fields("split settings", "Split engine", "Invalid split setting:", [this](const QWidget* page) {
              // The profile combo holds labels. A label that matches no known profile falls back
              // to the default profile. Length and lines shape the profile, and the remaining
              // fields override its defaults.
              std::string profile(kDefaultSplitProfile);
              for (const SplitProfile& known : split_profiles())
                  if (qt(std::string(known.label)) == field_text(page, "split_profile"))
                      profile = known.name;
              const int length = whole_field(page, "max_length", "Max chars per line");
              const int lines = whole_field(page, "split_max_lines", "Split max lines");
              SplitSettingsOverrides fields;
              fields.target_chars_per_slide = whole_field(page, "split_target", "Target chars");
              fields.soft_min_chars_per_slide = whole_field(page, "split_soft_min", "Soft minimum");
              fields.merge_orphans = field_checked(page, "split_merge_orphans");
              fields.preserve_dialogue_lines = field_checked(page, "split_preserve_dialogue");
              // An import setting kept with the split ones: a profile's defaults must not turn it back on.
              fields.italic_lines_are_stage_directions = field_checked(page, "split_italic_directions");
              m_controller.apply_split_settings(
                  SplitSettings::for_profile(profile, length, lines).with_overrides(fields));
          });
    if (!applied)
        return false;
    m_console.refresh_all();
    render();
    return true;
}

bool SetupCenterPresenter::apply_text_filtering_settings()
{
    console_log()->info("UI callback fired: {}", "setup.text_filtering.apply");
    const bool applied = apply_checked_fields(
        "text filtering values", "Text filtering", "Invalid cue rule setting:", [this](const QWidget* page) {
            // The count is read before either setter, so a bad count changes neither. The checkbox
            // is the inverse of the skip flag the controller stores.
            const int count = whole_field(page, "upcoming_count", "Upcoming slide count");
            const bool skip_hidden = !field_checked(page, "include_hidden_navigation");
            m_controller.set_stage_projection_options(
                field_checked(page, "show_stage_directions"), field_checked(page, "show_sound_cues"));
            m_controller.set_upcoming_options(count, field_checked(page, "upcoming_show_stage"),
                field_checked(page, "upcoming_show_sound"), field_checked(page, "upcoming_show_comments"),
                field_checked(page, "upcoming_show_black"), skip_hidden);
        });
    if (!applied)
        return false;
    m_console.refresh_all();
    render();
    return true;
}

bool SetupCenterPresenter::apply_operator_ui_values()
{
    console_log()->info("UI callback fired: {}", "setup.operator_ui.apply");
    ShowController& c = m_controller;
    // Read before the apply, which draws the page afresh from the settings.
    const bool reopen = field_checked(m_window->page(), "reopen_last_project");
    const bool applied = apply_checked_fields(
        "operator UI values", "Operator UI", "Invalid operator UI setting:", [this, &c](const QWidget* page) {
            // The UI size is clamped to 9 to 24, so 30 becomes 24 and 5 becomes 9.
            const int size = std::clamp(whole_field(page, "ui_size", "UI size"), 9, 24);
            c.set_ui_text_colors(colour_text(page, "ui_current_fg", "Current text color"),
                colour_text(page, "ui_original_bg", "Original background"),
                colour_text(page, "ui_translation_bg", "Translation 1 background"),
                colour_text(page, "ui_secondary_bg", "Translation 2 background"));
            c.set_upcoming_style(whole_field(page, "upcoming_size", "Text size"),
                whole_field(page, "upcoming_cue_size", "Cue text size"),
                whole_field(page, "upcoming_spacing", "Line spacing"),
                colour_text(page, "upcoming_text_fg", "Text color"), colour_text(page, "upcoming_bg", "Background"),
                colour_text(page, "upcoming_stage_fg", "Stage cue color"),
                colour_text(page, "upcoming_sound_fg", "Sound cue color"),
                colour_text(page, "upcoming_black_fg", "Black slide color"),
                colour_text(page, "upcoming_index_fg", "Number color"));
            m_console.set_ui_font(field_text(page, "ui_font"), size);
        });
    if (!applied)
        return false;
    // The in-memory value is set even if storing it fails, so the choice holds for this session. A
    // failed store is only logged.
    m_settings["reopen_last_project"] = reopen;
    try {
        update_settings({ { "reopen_last_project", reopen } });
    } catch (const std::exception& error) {
        console_log()->error("Could not store the start setting: {}", error.what());
    }
    // Applied after set_ui_font, so the new font and colours are restyled together.
    m_console.apply_ui_style();
    m_console.refresh_all();
    render();
    return true;
}

bool SetupCenterPresenter::apply_backend_window_settings()
{
    console_log()->info("UI callback fired: {}", "setup.backend_window.apply");
    const QWidget* page = m_window->page();
    // The screen choice is stored before the addresses are checked, so it is kept even when the
    // apply is refused below.
    const int screen = setup_center::screen_choice_index(field_text(page, "projection_screen").toStdString());
    m_settings["projection_screen_index"] = screen;
    try {
        update_settings({ { "projection_screen_index", screen } });
    } catch (const std::exception& error) {
        console_log()->warn("Could not persist projection screen selection: {}", error.what());
    }
    const FieldRead<std::string> host
        = setup_center::read_host("Bind host", field_text(page, "web_host").toStdString());
    const FieldRead<std::string> public_url
        = setup_center::read_public_url(field_text(page, "web_public_url").toStdString());
    if (!host || !public_url) {
        // If the host failed, the host's error is shown; otherwise the public address's error is
        // shown.
        m_dialogs.error(
            m_window, "Web server", qt("Invalid web server address:\n" + (host ? public_url.error : host.error)));
        render();
        return false;
    }
    // The checked host and address replace what was typed. The port goes to
    // apply_web_server_fields as text.
    m_web_fields.host = qt(*host.value);
    m_web_fields.port = field_text(page, "web_port");
    m_web_fields.lan = field_checked(page, "web_lan");
    m_web_fields.public_url = qt(*public_url.value);
    if (!apply_web_server_fields(true)) {
        render();
        return false;
    }
    // The frame option is applied only after the web server fields were accepted.
    m_console.set_show_frame(field_checked(page, "show_frame"));
    render();
    return true;
}

// Nothing on this page is validated, so the apply always succeeds.
bool SetupCenterPresenter::apply_audience_mode_settings()
{
    console_log()->info("UI callback fired: {}", "setup.audience.apply");
    const QWidget* page = m_window->page();
    AudienceModeChange change;
    change.enabled = field_checked(page, "audience_enabled");
    change.original = field_checked(page, "audience_original");
    change.translation_1 = field_checked(page, "audience_translation_1");
    change.translation_2 = field_checked(page, "audience_translation_2");
    m_controller.set_audience_mode_settings(change);
    m_console.persist_runtime_settings();
    m_console.refresh_all();
    render();
    return true;
}

bool SetupCenterPresenter::apply_osc_settings()
{
    console_log()->info("UI callback fired: {}", "setup.osc.apply");
    const QWidget* page = m_window->page();
    const FieldRead<int> port = setup_center::read_port(field_text(page, "osc_port").toStdString());
    // The port is checked before the host, so a page with both wrong reports only the port.
    if (!port) {
        m_dialogs.error(m_window, "OSC input", "Choose a valid port between 1 and 65535.");
        render();
        return false;
    }
    const FieldRead<std::string> host = setup_center::read_host("Host", field_text(page, "osc_host").toStdString());
    if (!host) {
        m_dialogs.error(m_window, "OSC input", qt("Choose a host without spaces.\n" + host.error));
        render();
        return false;
    }
    // The bridge's fields change before the store, so a failed store is only logged and the new
    // configuration still takes effect for this session.
    OscInputFields& fields = m_osc.fields();
    fields.enabled = field_checked(page, "osc_enabled");
    fields.host = *host.value;
    fields.port = *port.value;
    const SettingsMap changed { { "osc_in_enabled", fields.enabled }, { "osc_in_host", *host.value },
        { "osc_in_port", *port.value } };
    try {
        update_settings(changed);
        for (const auto& [name, value] : changed.items())
            m_settings[name] = value;
    } catch (const std::exception& error) {
        console_log()->error("Could not store the OSC settings: {}", error.what());
    }
    m_osc.configure(OscConfigure::applied);
    m_console.refresh_all();
    render();
    return true;
}

void SetupCenterPresenter::apply_autosave_settings()
{
    const QWidget* page = m_window->page();
    const FieldRead<int> read
        = setup_center::read_whole_number("Interval seconds", field_text(page, "autosave_interval").toStdString());
    // An unreadable interval falls back to 60 and a readable one is clamped to 15 to 600, with no
    // dialog. So 5 gives 15, 1000 gives 600 and "abc" gives 60.
    const int interval = read ? std::clamp(*read.value, 15, 600) : 60;
    const bool enabled = field_checked(page, "autosave_enabled");
    const SettingsMap changed { { "autosave_enabled", enabled }, { "autosave_interval_sec", interval } };
    // The in-memory values are set before the store, so a failed store still changes the behaviour
    // for this session.
    m_settings["autosave_enabled"] = enabled;
    m_settings["autosave_interval_sec"] = interval;
    try {
        update_settings(changed);
    } catch (const std::exception& error) {
        console_log()->error("Could not store the autosave settings: {}", error.what());
    }
    m_console.refresh_all();
    render();
}

} // namespace vormelle::ui
