// The setup center's pages of fields and their applies. Every page is built afresh from the controller's values;
// an apply checks what the console checks itself (numbers, ports, hosts), calls the controller's setters, saves the
// runtime settings and renders the page again, so the form shows what the controller kept (clamped, or unchanged
// after a Live Lock refusal). A refused field leaves the controller as it was from that field on and shows the
// page's message.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/app_paths.h"
#include "core/app/log_modules.h"
#include "core/setup_center/setup_center.h"
#include "show/show_controller.h"
#include "translation/translation_client.h"
#include "ui/console_style.h"
#include "ui/setup_center_window.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace vormelle::ui {

namespace {
    using setup_center::FieldRead;

    // A check that failed: its text goes under the page's message.
    struct InvalidField : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    template <typename Value> Value checked(FieldRead<Value> read)
    {
        if (!read)
            throw InvalidField(read.error);
        return *read.value;
    }

    QString hex_of(const RgbColor& colour) { return QColor(colour[0], colour[1], colour[2]).name(QColor::HexRgb); }

    // One group of a page: a titled box whose rows are a label and its field.
    class PageGroup {
    public:
        PageGroup(QVBoxLayout* page, const QString& title)
        {
            auto* box = new QGroupBox(title);
            m_grid = new QGridLayout(box);
            m_grid->setContentsMargins(12, 12, 12, 12);
            m_grid->setHorizontalSpacing(12);
            m_grid->setVerticalSpacing(6);
            m_grid->setColumnStretch(1, 1);
            page->addWidget(box);
            page->addSpacing(14);
        }
        template <typename Field> Field* row(const QString& label, Field* field, const char* name)
        {
            field->setObjectName(name);
            const int at = m_grid->rowCount();
            m_grid->addWidget(new QLabel(label), at, 0);
            m_grid->addWidget(field, at, 1);
            return field;
        }
        template <typename Field> Field* wide(Field* field, const char* name = "")
        {
            if (*name)
                field->setObjectName(name);
            m_grid->addWidget(field, m_grid->rowCount(), 0, 1, 2);
            return field;
        }
        QLabel* muted(const QString& text)
        {
            auto* label = new QLabel(text);
            set_named_style(label, "Muted.TLabel");
            label->setWordWrap(true);
            return wide(label);
        }
        QGridLayout* grid() const { return m_grid; }

    private:
        QGridLayout* m_grid;
    };

    NumberField* number_field(double minimum, double maximum, double value, double step = 1, int decimals = 0)
    {
        auto* field = new NumberField(minimum, maximum, step, decimals);
        field->set_value(value);
        return field;
    }

    template <typename Range> NumberField* ranged_field(Range range, double value, double step = 1, int decimals = 0)
    {
        return number_field(range.minimum, range.maximum, value, step, decimals);
    }

    QCheckBox* check_box(const QString& text, bool on, const char* name)
    {
        auto* box = new QCheckBox(text);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    }

    QComboBox* choice_box(const QStringList& items, const QString& current)
    {
        auto* combo = new QComboBox;
        combo->addItems(items);
        if (const int at = combo->findText(current); at >= 0)
            combo->setCurrentIndex(at);
        return combo;
    }

    // The toolkit's font families, sorted and without repeats, with `current` kept in the list.
    QStringList font_families(const QString& current)
    {
        QStringList families = QFontDatabase::families();
        if (families.isEmpty())
            families = { "Arial", "DejaVu Sans", "Helvetica", "Times New Roman" };
        if (!current.isEmpty())
            families << current;
        families.sort();
        families.removeDuplicates();
        return families;
    }

    // The text of the page's field called `name`, whatever kind of field it is.
    QString field_text(const QWidget* page, const char* name)
    {
        QWidget* field = page->findChild<QWidget*>(name);
        if (auto* number = dynamic_cast<NumberField*>(field))
            return number->text_value();
        if (auto* colour = dynamic_cast<ColorField*>(field))
            return colour->colour();
        if (auto* line = dynamic_cast<QLineEdit*>(field))
            return line->text();
        if (auto* combo = dynamic_cast<QComboBox*>(field))
            return combo->currentText();
        throw std::logic_error(std::string("no setup field ") + name);
    }

    bool field_checked(const QWidget* page, const char* name)
    {
        auto* box = page->findChild<QCheckBox*>(name);
        if (!box)
            throw std::logic_error(std::string("no setup check box ") + name);
        return box->isChecked();
    }

    int whole_field(const QWidget* page, const char* name, const char* label)
    {
        return checked(setup_center::read_whole_number(label, field_text(page, name).toStdString()));
    }

    double decimal_field(const QWidget* page, const char* name, const char* label)
    {
        return checked(setup_center::read_decimal(label, field_text(page, name).toStdString()));
    }

    std::string colour_text(const QWidget* page, const char* name, const char* label)
    {
        return checked(setup_center::read_colour(label, field_text(page, name).toStdString()));
    }
} // namespace

QPushButton* VormelleUI::setup_button(
    const QString& text, const char* style, const std::string& log_name, std::function<void()> action)
{
    auto* button = new QPushButton(text);
    set_named_style(button, style);
    button->setObjectName(qt(log_name));
    connect(button, &QPushButton::clicked, this, [this, log_name, text, action = std::move(action)] {
        console_log()->info("UI callback fired: {}", log_name);
        run_command("Setup action failed", text, action);
    });
    return button;
}

QWidget* VormelleUI::colour_field(const RgbColor& value)
{
    return new ColorField(hex_of(value), [this](const QString& current) -> std::optional<QString> {
        const std::optional<QColor> chosen = m_dialogs->choose_color(m_setup_window, "Choose color", QColor(current));
        if (!chosen)
            return std::nullopt;
        return chosen->name(QColor::HexRgb);
    });
}

void VormelleUI::build_setup_page(const std::string& category_id, QVBoxLayout* page)
{
    ShowController& c = *m_controller;
    const ShowSettings& s = c.settings();
    const QString lang_1 = qt(s.selected_language).toUpper();
    const QString lang_2 = qt(s.secondary_language).toUpper();

    if (category_id == "project") {
        PageGroup files(page, "Project files");
        const std::vector<std::pair<QString, std::function<void()>>> commands {
            { "New project", [this] { new_project(); } },
            { "Open project", [this] { open_project(); } },
            { "Save", [this] { save_project(); } },
            { "Save as", [this] { save_project_as(); } },
            { "Export CSV", [this] { export_csv(); } },
            { "Export emergency TXT", [this] { export_emergency_txt(); } },
            { "Export HTML", [this] { export_html(); } },
            { "Import correction CSV", [this] { import_correction_csv(); } },
        };
        for (std::size_t index = 0; index < commands.size(); ++index) {
            const auto& [label, action] = commands[index];
            files.grid()->addWidget(setup_button(label, label == "Save" ? "Accent.TButton" : "TButton",
                                        "setup.project." + label.toStdString(),
                                        [this, action] {
                                            action();
                                            refresh_setup_center();
                                        }),
                static_cast<int>(index / 2), static_cast<int>(index % 2));
        }
        PageGroup autosave(page, "Autosave / backups");
        autosave.wide(check_box("Enable autosave", m_settings.value("autosave_enabled", true), "autosave_enabled"));
        const int interval = m_settings.value("autosave_interval_sec", nlohmann::ordered_json(60)).is_number()
            ? m_settings["autosave_interval_sec"].get<int>()
            : 60;
        autosave.row("Interval seconds", number_field(15, 600, interval, 15), "autosave_interval");
        autosave.wide(setup_button(
            "Apply autosave", "Accent.TButton", "setup.project.autosave.apply", [this] { apply_autosave_settings(); }));
        autosave.muted(qt("Autosave: " + autosave_path().string()));
        PageGroup diagnostics(page, "Diagnostics");
        diagnostics.grid()->addWidget(setup_button("Project diagnostics", "TButton", "setup.project.diagnostics",
                                          [this] { open_project_diagnostics(); }),
            0, 0);
        diagnostics.grid()->addWidget(
            setup_button("Show log", "TButton", "setup.project.show_log", [this] { show_log_window(); }), 0, 1);
        return;
    }

    if (category_id == "projection_content") {
        const ProjectionComponents components = c.get_projection_components();
        PageGroup send(page, "Send to projection");
        send.wide(check_box("Original text", components.original, "project_original"));
        send.wide(check_box("Translation 1 (" + lang_1 + ")", components.primary, "project_primary"));
        send.wide(check_box("Translation 2 (" + lang_2 + ")", components.secondary, "project_secondary"));
        PageGroup languages(page, "Translation languages");
        QStringList language_choices;
        QString current_1;
        QString current_2;
        for (const std::string& choice : c.get_language_choices()) {
            language_choices << qt(choice);
            const std::string code = ShowController::language_code_from_display(choice);
            if (code == s.selected_language)
                current_1 = qt(choice);
            if (code == s.secondary_language)
                current_2 = qt(choice);
        }
        languages.row("Translation 1 language", choice_box(language_choices, current_1), "language");
        languages.row("Translation 2 language", choice_box(language_choices, current_2), "secondary_language");
        languages.wide(check_box("Auto-translate translation 1", s.auto_translate_enabled, "auto_translate"));
        languages.muted(
            QString("%1 languages from %2").arg(s.available_languages.size()).arg(qt(s.translation_language_source)));

        // The machine-translation service: the key is typed into a password field and never shown again; an
        // empty key field keeps the stored key.
        PageGroup service(page, "Translation service");
        const TranslationServiceConfig config = translation_service_config(m_settings);
        service.row("Service", choice_box({ "google", "libretranslate" }, qt(std::string(to_string(config.service)))),
            "translation_service");
        auto* address = service.row("Service address", new QLineEdit(qt(config.base_url)), "translation_url");
        address->setPlaceholderText("empty: the service's public address");
        auto* key = service.row("API key", new QLineEdit, "translation_key");
        key->setEchoMode(QLineEdit::Password);
        key->setPlaceholderText(config.api_key.empty() ? "no key stored" : "a key is stored; type to replace it");
        service.wide(setup_button("Apply translation service", "TButton", "setup.translation_service.apply",
            [this] { apply_translation_service_settings(); }));

        auto* footer = new QHBoxLayout;
        footer->addWidget(setup_button("Apply", "Accent.TButton", "setup.projection_content.apply_button",
            [this] { apply_projection_content_settings(false); }));
        footer->addWidget(setup_button("Apply and close", "TButton", "setup.projection_content.apply_close",
            [this] { apply_projection_content_settings(true); }));
        footer->addStretch(1);
        page->addLayout(footer);
        return;
    }

    if (category_id == "projection_appearance") {
        namespace range = show_ranges;
        PageGroup text(page, "Projection text");
        text.row("Font", choice_box(font_families(qt(s.prompter_font_name)), qt(s.prompter_font_name)), "font_family");
        text.row("Font size", number_field(14, 180, s.font_size), "font_size");
        text.row("Projection max lines", ranged_field(range::max_lines, s.max_lines), "max_lines");
        text.row("Text color", colour_field(s.text_fg), "text_fg");
        text.row("Background color", colour_field(s.text_bg), "text_bg");
        text.row("Line spacing", ranged_field(range::line_spacing_px, s.line_spacing_px), "line_spacing");
        text.row("Text margin", ranged_field(range::text_margin_px, s.text_margin_px), "text_margin");
        text.row("Outline px", ranged_field(range::outline_px, s.outline_px), "outline_px");
        text.row("Shadow px", ranged_field(range::shadow_px, s.shadow_px), "shadow_px");
        text.row("Language spacing", ranged_field(range::language_gap_px, s.language_gap_px, 4), "language_gap");
        text.row("Ratio scale X", ranged_field(range::font_scale, s.font_scale_x, 0.05, 2), "scale_x");
        text.row("Ratio scale Y", ranged_field(range::font_scale, s.font_scale_y, 0.05, 2), "scale_y");
        auto* presets = new QHBoxLayout;
        presets->addWidget(setup_button("Reset ratio", "TButton", "setup.appearance.reset_ratio", [this] {
            reset_ratio();
            refresh_setup_center();
        }));
        presets->addWidget(setup_button("LED wide", "TButton", "setup.appearance.led_wide", [this] {
            led_wide_preset();
            refresh_setup_center();
        }));
        presets->addWidget(setup_button("Compact vertical", "TButton", "setup.appearance.compact_vertical", [this] {
            compact_vertical_preset();
            refresh_setup_center();
        }));
        text.grid()->addLayout(presets, text.grid()->rowCount(), 0, 1, 2);

        PageGroup size(page, "Current slide size override");
        auto* size_row = new QHBoxLayout;
        size_row->addWidget(setup_button("-", "TButton", "setup.appearance.slide_size_down", [this] {
            adjust_current_slide_font(-1);
            refresh_setup_center();
        }));
        size_row->addWidget(setup_button("+", "TButton", "setup.appearance.slide_size_up", [this] {
            adjust_current_slide_font(1);
            refresh_setup_center();
        }));
        auto* size_line
            = new QLabel(qt(font_size_line(s.font_size, c.get_slide_font_size_offset(), c.get_effective_font_size())));
        size_line->setObjectName("slide_size_line");
        size_row->addWidget(size_line, 1);
        size_row->addWidget(setup_button("Reset current", "TButton", "setup.appearance.reset_current_size", [this] {
            reset_current_slide_size();
            refresh_setup_center();
        }));
        size_row->addWidget(setup_button("Reset all", "Danger.TButton", "setup.appearance.reset_all_sizes", [this] {
            reset_all_slide_sizes();
            refresh_setup_center();
        }));
        size.grid()->addLayout(size_row, 0, 0, 1, 2);

        PageGroup cue(page, "Stage cue style");
        cue.row("Cue text color", colour_field(s.stage_text_fg), "stage_fg");
        cue.row("Cue background", colour_field(s.stage_text_bg), "stage_bg");
        cue.row("Cue size ratio", ranged_field(range::stage_font_scale, s.stage_font_scale, 0.05, 2), "stage_scale");
        cue.wide(check_box("Italic stage cues", s.stage_italic, "stage_italic"));
        page->addWidget(setup_button("Apply", "Accent.TButton", "setup.projection_appearance.apply_button",
            [this] { apply_projection_appearance_values(); }));
        return;
    }

    if (category_id == "split_engine") {
        PageGroup split(page, "Automatic split");
        QStringList labels;
        QString current;
        for (const SplitProfile& profile : split_profiles()) {
            labels << qt(std::string(profile.label));
            if (profile.name == s.split_profile)
                current = qt(std::string(profile.label));
        }
        auto* profile = split.row("Split profile", choice_box(labels, current), "split_profile");
        split.row("Max chars per line", number_field(15, 240, s.max_length), "max_length");
        split.row("Split max lines", ranged_field(show_ranges::split_max_lines, s.split_max_lines), "split_max_lines");
        split.row("Target chars", number_field(1, 2400, s.split_target_chars), "split_target");
        split.row("Soft minimum", number_field(0, 2400, s.split_soft_min_chars), "split_soft_min");
        split.wide(check_box("Avoid weak tiny fragments", s.split_merge_orphans, "split_merge_orphans"));
        split.wide(check_box("Preserve dialogue lines", s.split_preserve_dialogue, "split_preserve_dialogue"));
        // A profile fills its defaults for the lengths in the form; nothing is applied until the apply button.
        connect(profile, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (!m_setup_window || index < 0 || index >= static_cast<int>(split_profiles().size()))
                return;
            const QWidget* form = m_setup_window->page();
            const auto length = setup_center::read_whole_number("", field_text(form, "max_length").toStdString());
            const auto lines = setup_center::read_whole_number("", field_text(form, "split_max_lines").toStdString());
            const SplitSettings defaults
                = SplitSettings::for_profile(split_profiles()[static_cast<std::size_t>(index)].name,
                    length.value.value_or(m_controller->settings().max_length),
                    lines.value.value_or(m_controller->settings().split_max_lines));
            form->findChild<NumberField*>("split_target")->set_value(defaults.target_chars());
            form->findChild<NumberField*>("split_soft_min")->set_value(defaults.soft_min_chars_per_slide);
            form->findChild<QCheckBox*>("split_merge_orphans")->setChecked(defaults.merge_orphans);
            form->findChild<QCheckBox*>("split_preserve_dialogue")->setChecked(defaults.preserve_dialogue_lines);
        });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(setup_button("Apply split settings", "Accent.TButton", "setup.split_engine.apply_button",
            [this] { apply_split_engine_settings(); }));
        buttons->addWidget(setup_button("Preview re-split", "TButton", "setup.split.preview_resplit", [this] {
            preview_resplit();
            refresh_setup_center();
        }));
        buttons->addStretch(1);
        page->addLayout(buttons);
        return;
    }

    if (category_id == "text_filtering") {
        PageGroup cues(page, "Projection cue rules");
        cues.wide(check_box("Show stage directions", s.show_stage_directions, "show_stage_directions"));
        cues.wide(check_box("Show sound cues", s.show_sound_cues, "show_sound_cues"));
        PageGroup hidden(page, "Hidden elements and navigation");
        hidden.wide(check_box(
            "Show stage directions in upcoming list", s.upcoming_show_stage_directions, "upcoming_show_stage"));
        hidden.wide(check_box("Show sound cues in upcoming list", s.upcoming_show_sound_cues, "upcoming_show_sound"));
        hidden.wide(
            check_box("Show comments in upcoming list", s.upcoming_show_other_comments, "upcoming_show_comments"));
        hidden.wide(check_box("Show black slides in upcoming list", s.upcoming_show_black, "upcoming_show_black"));
        hidden.wide(check_box(
            "Include hidden slides in live navigation", !s.upcoming_skip_hidden_comments, "include_hidden_navigation"));
        hidden.muted("When this is off, hidden stage/sound/comment slides are skipped during Prev/Next.");
        hidden.row(
            "Upcoming slide count", ranged_field(show_ranges::upcoming_count, s.upcoming_count), "upcoming_count");
        PageGroup safety(page, "Translation safety");
        safety.muted(qt(c.translation_status_summary()));
        auto* validate = new QHBoxLayout;
        validate->addWidget(setup_button("Validate T1", "TButton", "setup.text_filtering.validate_t1", [this] {
            validate_translation(false);
            refresh_setup_center();
        }));
        validate->addWidget(setup_button("Validate T2", "TButton", "setup.text_filtering.validate_t2", [this] {
            validate_translation(true);
            refresh_setup_center();
        }));
        validate->addWidget(
            setup_button("Lock / unlock current", "TButton", "setup.text_filtering.lock_translation", [this] {
                toggle_translation_lock();
                refresh_setup_center();
            }));
        validate->addStretch(1);
        safety.grid()->addLayout(validate, safety.grid()->rowCount(), 0, 1, 2);
        safety.muted("Missing projected translations remain blank; disable that channel in Projection Content if "
                     "needed.");
        safety.muted("Exports currently include all slides and comments.");
        page->addWidget(setup_button("Apply cue rules", "Accent.TButton", "setup.text_filtering.apply_button",
            [this] { apply_text_filtering_settings(); }));
        return;
    }

    if (category_id == "operator_ui") {
        PageGroup main(page, "Main window text fields");
        main.row("UI font", choice_box(font_families(m_ui_font_family), m_ui_font_family), "ui_font");
        main.row("UI size", number_field(9, 24, m_ui_font_size), "ui_size");
        main.row("Current text color", colour_field(s.ui_current_fg), "ui_current_fg");
        main.row("Original background", colour_field(s.ui_original_bg), "ui_original_bg");
        main.row("Translation 1 background", colour_field(s.ui_translation_bg), "ui_translation_bg");
        main.row("Translation 2 background", colour_field(s.ui_secondary_bg), "ui_secondary_bg");
        PageGroup upcoming(page, "Upcoming list style");
        upcoming.row("Text size", ranged_field(show_ranges::upcoming_font_size, s.upcoming_font_size), "upcoming_size");
        upcoming.row("Cue text size", ranged_field(show_ranges::upcoming_font_size, s.upcoming_stage_font_size),
            "upcoming_cue_size");
        upcoming.row("Line spacing", ranged_field(show_ranges::upcoming_line_spacing_px, s.upcoming_line_spacing_px),
            "upcoming_spacing");
        upcoming.row("Text color", colour_field(s.upcoming_text_fg), "upcoming_text_fg");
        upcoming.row("Background", colour_field(s.upcoming_bg), "upcoming_bg");
        upcoming.row("Stage cue color", colour_field(s.upcoming_stage_fg), "upcoming_stage_fg");
        upcoming.row("Sound cue color", colour_field(s.upcoming_sound_fg), "upcoming_sound_fg");
        upcoming.row("Black slide color", colour_field(s.upcoming_black_fg), "upcoming_black_fg");
        upcoming.row("Number color", colour_field(s.upcoming_index_fg), "upcoming_index_fg");
        page->addWidget(setup_button("Apply operator UI style", "Accent.TButton", "setup.operator_ui.apply_button",
            [this] { apply_operator_ui_values(); }));
        return;
    }

    if (category_id == "backend_projection") {
        const auto status = c.get_output_backend_status();
        const bool web = status.value("backend_name", std::string()) == "web";
        PageGroup backend(page, "Backend");
        backend.row("Selected backend",
            choice_box({ "Window local", "Browser/Web local" }, web ? "Browser/Web local" : "Window local"),
            "backend_choice");
        const std::string url = status.value("url", std::string());
        backend.muted(QString("Ready: %1 | running: %2 | clients: %3 | URL: %4")
                          .arg(status.value("ready", false) ? "True" : "False")
                          .arg(status.value("running", false) ? "True" : "False")
                          .arg(status.value("connected_clients", 0))
                          .arg(url.empty() ? QString("-") : qt(url)));
        PageGroup server(page, "Web server");
        server.wide(check_box("LAN / public network", m_web_fields.lan, "web_lan"));
        server.row("Bind host", new QLineEdit(m_web_fields.host), "web_host");
        server.row("Port", number_field(1, 65535, 0), "web_port")->set_text(m_web_fields.port);
        server.row("Public base URL", new QLineEdit(m_web_fields.public_url), "web_public_url");
        server.muted("Leave public URL empty for local/LAN links. Use it when a theatre domain or reverse proxy "
                     "points to this server.");
        PageGroup window(page, "Projection window");
        window.wide(check_box("Show projection frame", s.show_frame, "show_frame"));
        const std::vector<std::string> screens = setup_center::screen_choices(
            m_hooks.list_monitors ? m_hooks.list_monitors() : std::vector<MonitorInfo> {});
        QStringList screen_items;
        for (const std::string& screen : screens)
            screen_items << qt(screen);
        const auto stored = m_settings.value("projection_screen_index", nlohmann::ordered_json(0));
        const int screen_index = std::clamp(
            stored.is_number_integer() ? stored.get<int>() : 0, 0, static_cast<int>(screen_items.size()) - 1);
        window.row("Projection screen", choice_box(screen_items, screen_items[screen_index]), "projection_screen");
        window.muted("Screen changes apply at next projection launch.");
        auto* buttons = new QGridLayout;
        const auto then_render = [this](std::function<void()> action) {
            return [this, action = std::move(action)] {
                action();
                refresh_setup_center();
            };
        };
        buttons->addWidget(setup_button("Apply backend/window", "Accent.TButton", "setup.backend_window.apply_button",
                               [this] {
                                   const QString choice = field_text(m_setup_window->page(), "backend_choice");
                                   if (!apply_backend_window_settings())
                                       return;
                                   if (choice.startsWith("Browser"))
                                       start_web_projection();
                                   else
                                       select_window_backend();
                                   refresh_setup_center();
                               }),
            0, 0);
        buttons->addWidget(setup_button("Start/route Window backend", "TButton", "setup.backend.start_window",
                               then_render([this] { start_window_backend(); })),
            0, 1);
        buttons->addWidget(setup_button("Start Browser/Web local", "TButton", "setup.backend.start_web",
                               then_render([this] { start_web_projection(); })),
            1, 0);
        buttons->addWidget(setup_button("Stop selected backend", "TButton", "setup.backend.stop",
                               then_render([this] { stop_output_backend(); })),
            1, 1);
        buttons->addWidget(setup_button("Open browser projection", "TButton", "setup.backend.open_web",
                               [this] { open_web_projection(); }),
            2, 0);
        buttons->addWidget(
            setup_button("Preflight", "Accent.TButton", "setup.backend.preflight", [this] { run_preflight_now(); }), 2,
            1);
        page->addLayout(buttons);
        return;
    }

    if (category_id == "audience_mode") {
        const auto status = c.get_audience_status();
        const nlohmann::ordered_json languages = c.get_audience_available_languages();
        std::string url = status.value("url", std::string());
        if (url.empty())
            url = c.get_web_audience_url();
        PageGroup stream(page, "Audience mobile stream");
        stream.wide(check_box("Enable audience mobile stream", s.audience_mode_enabled, "audience_enabled"));
        stream.row("Audience URL", new QLabel(url.empty() ? QString("-") : qt(url)), "audience_url");
        set_named_style(page->parentWidget()->findChild<QLabel*>("audience_url"), "Muted.TLabel");
        stream.muted(QString("Server ready: %1 | connected audience clients: %2")
                         .arg(status.value("ready", false) ? "True" : "False")
                         .arg(status.value("clients", 0)));
        if (const std::string warning = status.value("warning", std::string()); !warning.empty()) {
            auto* label = stream.wide(new QLabel(qt(warning)), "audience_warning");
            set_named_style(label, "Danger.TLabel");
            label->setWordWrap(true);
        }
        PageGroup channels(page, "Available audience channels");
        channels.wide(check_box("Original", s.audience_channel_original, "audience_original"));
        channels.wide(
            check_box("Translation 1 (" + lang_1 + ")", s.audience_channel_translation_1, "audience_translation_1"));
        channels.wide(
            check_box("Translation 2 (" + lang_2 + ")", s.audience_channel_translation_2, "audience_translation_2"));
        channels.muted(qt("Detected in current project: " + setup_center::audience_languages_line(languages)));
        PageGroup qr(page, "QR code");
        const auto targets = setup_center::audience_qr_targets(languages, s.selected_language, s.secondary_language);
        auto* combo = new QComboBox;
        int shown = 0;
        for (std::size_t index = 0; index < targets.size(); ++index) {
            combo->addItem(qt(targets[index].label), qt(targets[index].channel));
            if (qt(targets[index].channel) == m_web_fields.qr_channel)
                shown = static_cast<int>(index);
        }
        // The combo box and the channel the code is made for always agree: a channel no longer offered goes back
        // to the landing page.
        combo->setCurrentIndex(shown);
        m_web_fields.qr_channel = combo->currentData().toString();
        connect(combo, &QComboBox::currentIndexChanged, this,
            [this, combo](int) { m_web_fields.qr_channel = combo->currentData().toString(); });
        qr.row("QR target", combo, "qr_target");
        qr.wide(setup_button("Create QR PNG", "Accent.TButton", "setup.audience.qr",
            [this] { create_web_audience_qr(m_web_fields.qr_channel.toStdString()); }));
        auto* buttons = new QGridLayout;
        buttons->addWidget(setup_button("Apply Audience Mode", "Accent.TButton", "setup.audience.apply_button",
                               [this] { apply_audience_mode_settings(); }),
            0, 0);
        buttons->addWidget(setup_button("Start audience server", "TButton", "setup.audience.start_server",
                               [this] {
                                   start_audience_server();
                                   refresh_setup_center();
                               }),
            0, 1);
        buttons->addWidget(setup_button("Copy audience URL", "TButton", "setup.audience.copy_url",
                               [this] { copy_web_audience_link(); }),
            1, 0);
        buttons->addWidget(
            setup_button("Open audience page", "TButton", "setup.audience.open", [this] { open_web_audience_link(); }),
            1, 1);
        page->addLayout(buttons);
        return;
    }

    if (category_id == "osc_remote") {
        PageGroup osc(page, "OSC input");
        osc.wide(check_box("Enable OSC input", m_osc_fields.enabled, "osc_enabled"));
        osc.row("Host", new QLineEdit(qt(m_osc_fields.host)), "osc_host");
        auto* port = osc.row("Port", number_field(1, 65535, 0), "osc_port");
        port->set_text(
            m_osc_fields.port.is_string() ? qt(m_osc_fields.port.get<std::string>()) : qt(m_osc_fields.port.dump()));
        osc.muted(qt(m_osc_status_text));
        PageGroup mapping(page, "Address mapping");
        mapping.muted("/vormelle/next, /vormelle/previous, /vormelle/goto <int>, /vormelle/panic_black, "
                      "/vormelle/pause, /vormelle/resume, /vormelle/send_current, /vormelle/live_lock 0/1");
        mapping.muted("Aliases /surtitles/... and short /next, /prev, /black, /current are also accepted. OSC cannot "
                      "edit slides or unlock Live Lock.");
        page->addWidget(setup_button(
            "Apply OSC settings", "Accent.TButton", "setup.osc.apply_button", [this] { apply_osc_settings(); }));
        return;
    }
}

// ----- Applies ---------------------------------------------------------------------------------------------------

bool VormelleUI::apply_projection_content_settings(bool close)
{
    console_log()->info("UI callback fired: {}", "setup.projection_content.apply");
    const QWidget* page = m_setup_window->page();
    const bool original = field_checked(page, "project_original");
    const bool primary = field_checked(page, "project_primary");
    const bool secondary = field_checked(page, "project_secondary");
    if (!original && !primary && !secondary) {
        m_dialogs->warning(m_setup_window, "Projection content", "Choose at least one text channel to project.");
        render_setup_center();
        return false;
    }
    m_controller->set_selected_language(field_text(page, "language").toStdString());
    m_controller->set_secondary_language(field_text(page, "secondary_language").toStdString());
    m_controller->set_auto_translate_enabled(field_checked(page, "auto_translate"));
    m_controller->set_projection_components(original, primary, secondary);
    apply_projection_flags();
    if (close)
        close_setup_center();
    else
        render_setup_center();
    return true;
}

bool VormelleUI::apply_translation_service_settings()
{
    const QWidget* page = m_setup_window->page();
    const QString address = field_text(page, "translation_url").trimmed();
    if (address.contains(' ')) {
        m_dialogs->error(
            m_setup_window, "Translation service", "Invalid service address:\n'" + address + "' holds a space");
        render_setup_center();
        return false;
    }
    SettingsMap changed {
        { std::string(translation_service_setting), field_text(page, "translation_service").toStdString() },
        { std::string(translation_url_setting), address.toStdString() },
    };
    // The key is written only when one was typed, and never logged: the settings file is readable by its owner only.
    if (const QString key = field_text(page, "translation_key").trimmed(); !key.isEmpty())
        changed[std::string(translation_key_setting)] = key.toStdString();
    try {
        update_settings(changed);
        for (const auto& [name, value] : changed.items())
            m_settings[name] = value;
    } catch (const std::exception& error) {
        console_log()->error("Could not store the translation service settings: {}", error.what());
        m_dialogs->error(
            m_setup_window, "Translation service", qt(std::string("Could not store the settings:\n") + error.what()));
        return false;
    }
    console_log()->info("Translation service set to {}", field_text(page, "translation_service").toStdString());
    render_setup_center();
    return true;
}

// Reads and applies one page's fields; a field that does not read shows the page's message with its reason, and
// nothing after it is applied. The runtime settings are saved when every field was applied.
bool VormelleUI::apply_checked_fields(const char* what, const char* title, const char* message_head,
    const std::function<void(const QWidget* page)>& apply)
{
    try {
        apply(m_setup_window->page());
    } catch (const InvalidField& error) {
        console_log()->warn("Invalid {}: {}", what, error.what());
        m_dialogs->error(m_setup_window, title, qt(std::string(message_head) + "\n" + error.what()));
        render_setup_center();
        return false;
    }
    persist_runtime_settings();
    return true;
}

bool VormelleUI::apply_projection_appearance_values()
{
    console_log()->info("UI callback fired: {}", "setup.projection_appearance.apply");
    ShowController& c = *m_controller;
    const bool applied = apply_checked_fields("projection appearance values", "Projection appearance",
        "Invalid appearance setting:", [this, &c](const QWidget* page) {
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
    refresh_all();
    render_setup_center();
    return true;
}

bool VormelleUI::apply_split_engine_settings()
{
    console_log()->info("UI callback fired: {}", "setup.split_engine.apply");
    const bool applied
        = apply_checked_fields("split settings", "Split engine", "Invalid split setting:", [this](const QWidget* page) {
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
              m_controller->apply_split_settings(
                  SplitSettings::for_profile(profile, length, lines).with_overrides(fields));
          });
    if (!applied)
        return false;
    refresh_all();
    render_setup_center();
    return true;
}

bool VormelleUI::apply_text_filtering_settings()
{
    console_log()->info("UI callback fired: {}", "setup.text_filtering.apply");
    const bool applied = apply_checked_fields(
        "text filtering values", "Text filtering", "Invalid cue rule setting:", [this](const QWidget* page) {
            const int count = whole_field(page, "upcoming_count", "Upcoming slide count");
            const bool skip_hidden = !field_checked(page, "include_hidden_navigation");
            m_controller->set_stage_projection_options(
                field_checked(page, "show_stage_directions"), field_checked(page, "show_sound_cues"));
            m_controller->set_upcoming_options(count, field_checked(page, "upcoming_show_stage"),
                field_checked(page, "upcoming_show_sound"), field_checked(page, "upcoming_show_comments"),
                field_checked(page, "upcoming_show_black"), skip_hidden);
        });
    if (!applied)
        return false;
    refresh_all();
    render_setup_center();
    return true;
}

bool VormelleUI::apply_operator_ui_values()
{
    console_log()->info("UI callback fired: {}", "setup.operator_ui.apply");
    ShowController& c = *m_controller;
    const bool applied = apply_checked_fields(
        "operator UI values", "Operator UI", "Invalid operator UI setting:", [this, &c](const QWidget* page) {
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
            m_ui_font_family = field_text(page, "ui_font");
            m_ui_font_size = size;
        });
    if (!applied)
        return false;
    QFont font(m_ui_font_family);
    font.setPointSize(m_ui_font_size);
    setFont(font);
    setStyleSheet(console_style_sheet(m_theme));
    apply_text_colors();
    refresh_all();
    render_setup_center();
    return true;
}

bool VormelleUI::apply_backend_window_settings()
{
    console_log()->info("UI callback fired: {}", "setup.backend_window.apply");
    const QWidget* page = m_setup_window->page();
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
        m_dialogs->error(
            m_setup_window, "Web server", qt("Invalid web server address:\n" + (host ? public_url.error : host.error)));
        render_setup_center();
        return false;
    }
    m_web_fields.host = qt(*host.value);
    m_web_fields.port = field_text(page, "web_port");
    m_web_fields.lan = field_checked(page, "web_lan");
    m_web_fields.public_url = qt(*public_url.value);
    if (!apply_web_server_fields(true)) {
        render_setup_center();
        return false;
    }
    m_show_frame->setChecked(field_checked(page, "show_frame"));
    apply_projection_flags();
    render_setup_center();
    return true;
}

bool VormelleUI::apply_audience_mode_settings()
{
    console_log()->info("UI callback fired: {}", "setup.audience.apply");
    const QWidget* page = m_setup_window->page();
    AudienceModeChange change;
    change.enabled = field_checked(page, "audience_enabled");
    change.original = field_checked(page, "audience_original");
    change.translation_1 = field_checked(page, "audience_translation_1");
    change.translation_2 = field_checked(page, "audience_translation_2");
    m_controller->set_audience_mode_settings(change);
    persist_runtime_settings();
    refresh_all();
    render_setup_center();
    return true;
}

bool VormelleUI::apply_osc_settings()
{
    console_log()->info("UI callback fired: {}", "setup.osc.apply");
    const QWidget* page = m_setup_window->page();
    const FieldRead<int> port = setup_center::read_port(field_text(page, "osc_port").toStdString());
    if (!port) {
        m_dialogs->error(m_setup_window, "OSC input", "Choose a valid port between 1 and 65535.");
        render_setup_center();
        return false;
    }
    const FieldRead<std::string> host = setup_center::read_host("Host", field_text(page, "osc_host").toStdString());
    if (!host) {
        m_dialogs->error(m_setup_window, "OSC input", qt("Choose a host without spaces.\n" + host.error));
        render_setup_center();
        return false;
    }
    m_osc_fields.enabled = field_checked(page, "osc_enabled");
    m_osc_fields.host = *host.value;
    m_osc_fields.port = *port.value;
    const SettingsMap changed { { "osc_in_enabled", m_osc_fields.enabled }, { "osc_in_host", *host.value },
        { "osc_in_port", *port.value } };
    try {
        update_settings(changed);
        for (const auto& [name, value] : changed.items())
            m_settings[name] = value;
    } catch (const std::exception& error) {
        console_log()->error("Could not store the OSC settings: {}", error.what());
    }
    configure_osc_from_settings(OscConfigure::applied);
    refresh_all();
    render_setup_center();
    return true;
}

void VormelleUI::apply_autosave_settings()
{
    const QWidget* page = m_setup_window->page();
    const FieldRead<int> read
        = setup_center::read_whole_number("Interval seconds", field_text(page, "autosave_interval").toStdString());
    const int interval = read ? std::clamp(*read.value, 15, 600) : 60;
    const bool enabled = field_checked(page, "autosave_enabled");
    const SettingsMap changed { { "autosave_enabled", enabled }, { "autosave_interval_sec", interval } };
    m_settings["autosave_enabled"] = enabled;
    m_settings["autosave_interval_sec"] = interval;
    try {
        update_settings(changed);
    } catch (const std::exception& error) {
        console_log()->error("Could not store the autosave settings: {}", error.what());
    }
    refresh_all();
    render_setup_center();
}

} // namespace vormelle::ui
