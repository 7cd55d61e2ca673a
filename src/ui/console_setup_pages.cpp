// The setup center's pages of fields, each built afresh from the controller's values (the applies are in
// console_setup_applies.cpp).
#include "ui/qt_text.h"
#include "ui/setup_center_presenter.h"

#include "core/app/app_paths.h"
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

    // Builds the "#rrggbb" text a colour field shows from the three components; for example {255,
    // 128, 0} gives "#ff8000".
    QString hex_of(const RgbColor& colour) { return QColor(colour[0], colour[1], colour[2]).name(QColor::HexRgb); }

    // The look's colours in the form the console's colour fields take.
    RgbColor colour_components(Rgb colour) { return { colour.r, colour.g, colour.b }; }

    // One group of a page: a titled box whose rows are a label and its field.
    class PageGroup {
    public:
        // The grid is created with the box as its parent, so the box owns it. Column 1 stretches,
        // so fields take the spare width and labels keep their natural width. The 14 px of spacing
        // added after each box separates consecutive groups on the page.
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
        // Appends the label in column 0 and the field in column 1 on the row numbered by
        // rowCount(), so each call lands below everything added so far. The object name is how a
        // field is found again later, as the split-profile handler does with
        // findChild("split_target").
        template <typename Field> Field* row(const QString& label, Field* field, const char* name)
        {
            field->setObjectName(name);
            const int at = m_grid->rowCount();
            m_grid->addWidget(new QLabel(label), at, 0);
            m_grid->addWidget(field, at, 1);
            return field;
        }
        // Spans both columns on a new row. The default empty name is tested by its first character
        // and leaves the object name untouched, which is how notes from muted() stay unnamed.
        template <typename Field> Field* wide(Field* field, const char* name = "")
        {
            if (*name)
                field->setObjectName(name);
            m_grid->addWidget(field, m_grid->rowCount(), 0, 1, 2);
            return field;
        }
        // A word-wrapped note in the muted style that spans the row, used for status lines and
        // explanations rather than for values that are read back.
        QLabel* muted(const QString& text)
        {
            auto* label = new QLabel(text);
            set_named_style(label, "Muted.TLabel");
            label->setWordWrap(true);
            return wide(label);
        }
        QGridLayout* grid() const { return m_grid; }

    private:
        // The box's grid. PageGroup holds only this pointer and the widgets belong to the box, so
        // a PageGroup can go out of scope once a branch of build_page has finished with it.
        QGridLayout* m_grid;
    };

    // With the default step of 1 and 0 decimals the field holds whole numbers. The bounds are
    // given before the value is set.
    NumberField* number_field(double minimum, double maximum, double value, double step = 1, int decimals = 0)
    {
        auto* field = new NumberField(minimum, maximum, step, decimals);
        field->set_value(value);
        return field;
    }

    // Takes any object with `minimum` and `maximum` members, such as show_ranges::font_size, so a
    // page's bounds come from the shared range objects rather than from numbers written here.
    template <typename Range> NumberField* ranged_field(Range range, double value, double step = 1, int decimals = 0)
    {
        return number_field(range.minimum, range.maximum, value, step, decimals);
    }

    // The object name is what the page is read back by, so it must stay unique within one page.
    QCheckBox* check_box(const QString& text, bool on, const char* name)
    {
        auto* box = new QCheckBox(text);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    }

    // The items with `current` chosen. A current value the list does not hold (a language code the registry does
    // not list, a value from a newer version) is shown as it is, first, rather than silently as the first item:
    // an Apply that the operator did not change then keeps it.
    QComboBox* choice_box(const QStringList& items, const QString& current)
    {
        auto* combo = new QComboBox;
        combo->addItems(items);
        // findText matches the whole text exactly, so "de" does not select "German (de)".
        if (const int at = combo->findText(current); at >= 0)
            combo->setCurrentIndex(at);
        else if (!current.isEmpty()) {
            // When `current` is empty and unmatched, nothing is inserted and the item that
            // addItems left selected stays chosen, which is the first one.
            combo->insertItem(0, current);
            combo->setCurrentIndex(0);
        }
        return combo;
    }

    // The toolkit's font families, sorted and without repeats, with `current` kept in the list.
    QStringList font_families(const QString& current)
    {
        // The families the toolkit's font database reports at the moment the page is built.
        QStringList families = QFontDatabase::families();
        // Used only when the font database reports no families at all, so the font box never
        // starts empty.
        if (families.isEmpty())
            families = { qt(kDefaultFontFamily), "DejaVu Sans", "Helvetica", "Times New Roman" };
        // Appended before sorting so that choice_box finds the current family in the list and does
        // not have to insert it at the top.
        if (!current.isEmpty())
            families << current;
        // Sorting then removing duplicates leaves one copy of each name; a current family that the
        // database already lists, such as "Helvetica", appears once and in its sorted place.
        families.sort();
        families.removeDuplicates();
        return families;
    }

} // namespace

// Every setup button goes through this helper. log_name becomes the object name and is written to
// the console log on each click. The action then runs through m_console.run_command with the title
// "Setup action failed" and the button's text. The captures are taken by value because the lambda
// outlives this call.
QPushButton* SetupCenterPresenter::button(
    const QString& text, const char* style, const std::string& log_name, std::function<void()> action)
{
    auto* button = new QPushButton(text);
    set_named_style(button, style);
    button->setObjectName(qt(log_name));
    connect(button, &QPushButton::clicked, this, [this, log_name, text, action = std::move(action)] {
        console_log()->info("UI callback fired: {}", log_name);
        m_console.run_command("Setup action failed", text, action);
    });
    return button;
}

// The field gets the current hex text and a chooser callback. The callback opens the colour dialog
// seeded with the field's current colour. It returns nullopt when no colour is chosen, and
// otherwise the chosen colour's "#rrggbb" text.
QWidget* SetupCenterPresenter::colour_field(const RgbColor& value)
{
    return new ColorField(hex_of(value), [this](const QString& current) -> std::optional<QString> {
        const std::optional<QColor> chosen = m_dialogs.choose_color(m_window, "Choose color", QColor(current));
        if (!chosen)
            return std::nullopt;
        return chosen->name(QColor::HexRgb);
    });
}

// Dispatches on category_id. Each branch fills `page` with its groups and buttons and returns, and
// an id that matches no branch leaves the page empty. The values come from one settings snapshot
// `s`. lang_1 and lang_2 are the language codes upper-cased for labels, so "de" reads "DE".
void SetupCenterPresenter::build_page(const std::string& category_id, QVBoxLayout* page)
{
    ShowController& c = m_controller;
    const ShowSettings& s = c.settings();
    const QString lang_1 = qt(s.selected_language).toUpper();
    const QString lang_2 = qt(s.secondary_language).toUpper();

    // Project commands, autosave settings and diagnostics. The autosave values are read from
    // m_settings rather than from the controller's settings.
    if (category_id == "project") {
        PageGroup files(page, "Project files");
        const std::vector<std::pair<QString, std::function<void()>>> commands {
            { "New project", [this] { m_console.new_project(); } },
            { "Open project", [this] { m_console.open_project(); } },
            { "Save", [this] { m_console.save_project(); } },
            { "Save as", [this] { m_console.save_project_as(); } },
            { "Export CSV", [this] { m_console.export_csv(); } },
            { "Export emergency TXT", [this] { m_console.export_emergency_txt(); } },
            { "Export HTML", [this] { m_console.export_html(); } },
            { "Import correction CSV", [this] { m_console.import_correction_csv(); } },
        };
        // Lays the eight commands out in two columns: index / 2 gives the row and index % 2 the
        // column, so index 5, "Export emergency TXT", goes to row 2, column 1. Only "Save" gets
        // the accent style, and each log name is built from the label, such as "setup.project.Save
        // as".
        for (std::size_t index = 0; index < commands.size(); ++index) {
            // Named members, not a structured binding: clang 14 cannot capture a binding in the lambda below.
            const QString& label = commands[index].first;
            const std::function<void()>& action = commands[index].second;
            files.grid()->addWidget(
                button(label, label == "Save" ? "Accent.TButton" : "TButton", "setup.project." + label.toStdString(),
                    [this, action] {
                        // The command runs first and refresh() follows it, so the page is rebuilt
                        // after the project changes.
                        action();
                        refresh();
                    }),
                static_cast<int>(index / 2), static_cast<int>(index % 2));
        }
        PageGroup autosave(page, "Autosave / backups");
        // The settings in memory were read with their kinds checked, but set by hand in a test or a later version
        // they may still hold anything: a value of another kind shows the default instead of stopping the page.
        const auto& enabled = m_settings.value("autosave_enabled", nlohmann::ordered_json(true));
        autosave.wide(
            check_box("Enable autosave", enabled.is_boolean() ? enabled.get<bool>() : true, "autosave_enabled"));
        const auto& stored_interval = m_settings.value("autosave_interval_sec", nlohmann::ordered_json(60));
        // A stored number is clamped to the field's 15–600 range and truncated to an int: 5
        // becomes 15, 1000 becomes 600, and 90.7 becomes 90. A value that is not a number shows
        // 60. The field then moves in steps of 15.
        const int interval = stored_interval.is_number()
            ? static_cast<int>(std::clamp(stored_interval.get<double>(), 15.0, 600.0))
            : 60;
        autosave.row("Interval seconds", number_field(15, 600, interval, 15), "autosave_interval");
        autosave.wide(button(
            "Apply autosave", "Accent.TButton", "setup.project.autosave.apply", [this] { apply_autosave_settings(); }));
        autosave.muted(qt("Autosave: " + autosave_path().string()));
        // The two diagnostics buttons share row 0, side by side.
        PageGroup diagnostics(page, "Diagnostics");
        diagnostics.grid()->addWidget(button("Project diagnostics", "TButton", "setup.project.diagnostics",
                                          [this] { m_console.open_project_diagnostics(); }),
            0, 0);
        diagnostics.grid()->addWidget(
            button("Show log", "TButton", "setup.project.show_log", [this] { m_console.show_log_window(); }), 0, 1);
        return;
    }

    // Which texts go to the projection, the two translation languages, and the machine-translation
    // service, with separate apply buttons for the service and for the rest.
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
        // Each display entry is mapped back to its code and compared with the two stored codes. If
        // several entries map to the same code, the last one wins, because a later match
        // overwrites an earlier one.
        for (const std::string& choice : c.get_language_choices()) {
            language_choices << qt(choice);
            const std::string code = ShowController::language_code_from_display(choice);
            if (code == s.selected_language)
                current_1 = qt(choice);
            if (code == s.secondary_language)
                current_2 = qt(choice);
        }
        // A code the registry does not list is shown as the code itself.
        if (current_1.isEmpty())
            current_1 = qt(s.selected_language);
        if (current_2.isEmpty())
            current_2 = qt(s.secondary_language);
        // The object names "language" and "secondary_language" are what the projection-content
        // apply reads back.
        languages.row("Translation 1 language", choice_box(language_choices, current_1), "language");
        languages.row("Translation 2 language", choice_box(language_choices, current_2), "secondary_language");
        languages.wide(check_box("Auto-translate translation 1", s.auto_translate_enabled, "auto_translate"));
        // A count and a source line, for example "120 languages from registry". The count is taken
        // from available_languages, not from the list of choices built above.
        languages.muted(
            QString("%1 languages from %2").arg(s.available_languages.size()).arg(qt(s.translation_language_source)));

        // The machine-translation service: the key is typed into a password field and never shown again; an
        // empty key field keeps the stored key.
        PageGroup service(page, "Translation service");
        const TranslationServiceConfig config = translation_service_config(m_settings);
        // Only two services are listed. A stored service with another name is shown first by
        // choice_box, so an untouched Apply keeps it.
        service.row("Service", choice_box({ "google", "libretranslate" }, qt(std::string(to_string(config.service)))),
            "translation_service");
        auto* address = service.row("Service address", new QLineEdit(qt(config.base_url)), "translation_url");
        address->setPlaceholderText("empty: the service's public address");
        // The key field always starts empty; only its placeholder tells whether a key is stored.
        auto* key = service.row("API key", new QLineEdit, "translation_key");
        key->setEchoMode(QLineEdit::Password);
        key->setPlaceholderText(config.api_key.empty() ? "no key stored" : "a key is stored; type to replace it");
        service.wide(button("Apply translation service", "TButton", "setup.translation_service.apply",
            [this] { apply_translation_service_settings(); }));

        // Both footer buttons call the same apply, with false for "Apply" and true for "Apply and
        // close".
        auto* footer = new QHBoxLayout;
        footer->addWidget(button("Apply", "Accent.TButton", "setup.projection_content.apply_button",
            [this] { apply_projection_content_settings(false); }));
        footer->addWidget(button("Apply and close", "TButton", "setup.projection_content.apply_close",
            [this] { apply_projection_content_settings(true); }));
        footer->addStretch(1);
        page->addLayout(footer);
        return;
    }

    // Font, sizes, colours and spacing of the projected text, per-slide size offsets, and the
    // stage-cue style. Every number field takes its bounds from show_ranges.
    if (category_id == "projection_appearance") {
        namespace range = show_ranges;
        PageGroup text(page, "Projection text");
        // The current family is passed both into the family list and as the choice, so it is
        // selected even when the font database does not report it.
        text.row("Font", choice_box(font_families(qt(s.look.font.family)), qt(s.look.font.family)), "font_family");
        text.row("Font size", ranged_field(range::font_size, s.look.font.effective_size), "font_size");
        text.row("Projection max lines", ranged_field(range::max_lines, s.look.layout.max_lines), "max_lines");
        text.row("Text color", colour_field(colour_components(s.look.style.fg)), "text_fg");
        text.row("Background color", colour_field(colour_components(s.look.style.bg)), "text_bg");
        // With ranged_field's defaults, the pixel fields move in whole steps of 1.
        text.row("Line spacing", ranged_field(range::line_spacing_px, s.look.layout.line_spacing_px), "line_spacing");
        text.row("Text margin", ranged_field(range::text_margin_px, s.look.layout.text_margin_px), "text_margin");
        text.row("Outline px", ranged_field(range::outline_px, s.look.style.outline_px), "outline_px");
        text.row("Shadow px", ranged_field(range::shadow_px, s.look.style.shadow_px), "shadow_px");
        text.row(
            "Language spacing", ranged_field(range::language_gap_px, s.look.layout.language_gap_px, 4), "language_gap");
        // The scales use steps of 0.05 with two decimals, so 1.00 goes to 1.05 or 0.95.
        text.row("Ratio scale X", ranged_field(range::font_scale, s.look.font.scale_x, 0.05, 2), "scale_x");
        text.row("Ratio scale Y", ranged_field(range::font_scale, s.look.font.scale_y, 0.05, 2), "scale_y");
        auto* presets = new QHBoxLayout;
        // Each preset calls the console and then refresh(), so the fields on this page show the
        // values the preset set.
        presets->addWidget(button("Reset ratio", "TButton", "setup.appearance.reset_ratio", [this] {
            m_console.reset_ratio();
            refresh();
        }));
        presets->addWidget(button("LED wide", "TButton", "setup.appearance.led_wide", [this] {
            m_console.led_wide_preset();
            refresh();
        }));
        presets->addWidget(button("Compact vertical", "TButton", "setup.appearance.compact_vertical", [this] {
            m_console.compact_vertical_preset();
            refresh();
        }));
        // The preset buttons go on one row spanning both columns, below the text fields.
        text.grid()->addLayout(presets, text.grid()->rowCount(), 0, 1, 2);

        PageGroup size(page, "Current slide size override");
        auto* size_row = new QHBoxLayout;
        // The minus and plus buttons change the current slide's offset by 1 each.
        size_row->addWidget(button("-", "TButton", "setup.appearance.slide_size_down", [this] {
            m_console.adjust_current_slide_font(-1);
            refresh();
        }));
        size_row->addWidget(button("+", "TButton", "setup.appearance.slide_size_up", [this] {
            m_console.adjust_current_slide_font(1);
            refresh();
        }));
        // The line is built from the look's base size, the current slide's offset and the
        // resulting effective size, all read when the page is built; the buttons around it refresh
        // so that it is rebuilt.
        auto* size_line = new QLabel(qt(
            font_size_line(s.look.font.effective_size, c.get_slide_font_size_offset(), c.get_effective_font_size())));
        size_line->setObjectName("slide_size_line");
        size_row->addWidget(size_line, 1);
        size_row->addWidget(button("Reset current", "TButton", "setup.appearance.reset_current_size", [this] {
            m_console.reset_current_slide_size();
            refresh();
        }));
        // Resetting all slides is the only reset here given the danger style.
        size_row->addWidget(button("Reset all", "Danger.TButton", "setup.appearance.reset_all_sizes", [this] {
            m_console.reset_all_slide_sizes();
            refresh();
        }));
        size.grid()->addLayout(size_row, 0, 0, 1, 2);

        PageGroup cue(page, "Stage cue style");
        cue.row("Cue text color", colour_field(colour_components(s.look.stage.fg)), "stage_fg");
        cue.row("Cue background", colour_field(colour_components(s.look.stage.bg)), "stage_bg");
        cue.row(
            "Cue size ratio", ranged_field(range::stage_font_scale, s.look.stage.font_scale, 0.05, 2), "stage_scale");
        cue.wide(check_box("Italic stage cues", s.look.stage.italic, "stage_italic"));
        // This Apply sits below the groups, directly on the page, and is not followed by
        // refresh().
        page->addWidget(button("Apply", "Accent.TButton", "setup.projection_appearance.apply_button",
            [this] { apply_projection_appearance_values(); }));
        return;
    }

    // The split profile, the split lengths and the split switches; the profile box fills defaults
    // into the form, and nothing is stored until Apply.
    if (category_id == "split_engine") {
        PageGroup split(page, "Automatic split");
        QStringList labels;
        QString current;
        // The box shows each profile's label, while the comparison with the stored profile uses
        // its name. When no name matches, `current` stays empty and the first profile is selected.
        for (const SplitProfile& profile : split_profiles()) {
            labels << qt(std::string(profile.label));
            if (profile.name == s.split_profile)
                current = qt(std::string(profile.label));
        }
        // `current` is either empty or one of the listed labels, so choice_box inserts nothing
        // here and index i of the box stays profile i of split_profiles(), which the handler below
        // depends on.
        auto* profile = split.row("Split profile", choice_box(labels, current), "split_profile");
        split.row("Max chars per line", ranged_field(show_ranges::max_length, s.max_length), "max_length");
        split.row("Split max lines", ranged_field(show_ranges::split_max_lines, s.split_max_lines), "split_max_lines");
        // Bounded by the form's characters × lines when applied; the fields offer every length that can be.
        split.row("Target chars", number_field(1, split_ranges::max_slide_chars, s.split_target_chars), "split_target");
        split.row(
            "Soft minimum", number_field(0, split_ranges::max_slide_chars, s.split_soft_min_chars), "split_soft_min");
        split.wide(check_box("Avoid weak tiny fragments", s.split_merge_orphans, "split_merge_orphans"));
        split.wide(check_box("Preserve dialogue lines", s.split_preserve_dialogue, "split_preserve_dialogue"));
        split.wide(
            check_box("Italic lines are stage directions", s.split_italic_directions, "split_italic_directions"));
        // A profile fills its defaults for the lengths in the form; nothing is applied until the apply button.
        connect(profile, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Returns on an index outside the profile list, such as -1 when the box has no
            // selection, and when there is no window to read the form from.
            if (!m_window || index < 0 || index >= static_cast<int>(split_profiles().size()))
                return;
            const QWidget* form = m_window->page();
            // The lengths currently typed in the form are used, so a profile picked after editing
            // "Max chars per line" is scaled to the new value. When the text yields no whole
            // number, the stored setting is used instead.
            const auto length = setup_center::read_whole_number("", field_text(form, "max_length").toStdString());
            const auto lines = setup_center::read_whole_number("", field_text(form, "split_max_lines").toStdString());
            const SplitSettings defaults
                = SplitSettings::for_profile(split_profiles()[static_cast<std::size_t>(index)].name,
                    length.value.value_or(m_controller.settings().max_length),
                    lines.value.value_or(m_controller.settings().split_max_lines));
            // Only these four fields are overwritten. The two length fields and "Italic lines are
            // stage directions" keep what the operator entered.
            form->findChild<NumberField*>("split_target")->set_value(defaults.target_chars());
            form->findChild<NumberField*>("split_soft_min")->set_value(defaults.soft_min_chars_per_slide);
            form->findChild<QCheckBox*>("split_merge_orphans")->setChecked(defaults.merge_orphans);
            form->findChild<QCheckBox*>("split_preserve_dialogue")->setChecked(defaults.preserve_dialogue_lines);
        });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(button("Apply split settings", "Accent.TButton", "setup.split_engine.apply_button",
            [this] { apply_split_engine_settings(); }));
        // The preview runs through the console and then refresh().
        buttons->addWidget(button("Preview re-split", "TButton", "setup.split.preview_resplit", [this] {
            m_console.preview_resplit();
            refresh();
        }));
        buttons->addStretch(1);
        page->addLayout(buttons);
        return;
    }

    // Which cues are projected, what the upcoming list shows, how navigation treats hidden slides,
    // and the translation validation tools.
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
        // The box is the inverse of the stored flag: upcoming_skip_hidden_comments = true shows it
        // unchecked. The apply that reads "include_hidden_navigation" has to invert it back.
        hidden.wide(check_box(
            "Include hidden slides in live navigation", !s.upcoming_skip_hidden_comments, "include_hidden_navigation"));
        hidden.muted("When this is off, hidden stage/sound/comment slides are skipped during Prev/Next.");
        hidden.row(
            "Upcoming slide count", ranged_field(show_ranges::upcoming_count, s.upcoming_count), "upcoming_count");
        PageGroup safety(page, "Translation safety");
        // The controller's status summary, as it stood when the page was built; the validate and
        // lock buttons refresh so that it is rebuilt.
        safety.muted(qt(c.translation_status_summary()));
        auto* validate = new QHBoxLayout;
        // false validates translation 1 and true validates translation 2.
        validate->addWidget(button("Validate T1", "TButton", "setup.text_filtering.validate_t1", [this] {
            m_console.validate_translation(false);
            refresh();
        }));
        validate->addWidget(button("Validate T2", "TButton", "setup.text_filtering.validate_t2", [this] {
            m_console.validate_translation(true);
            refresh();
        }));
        validate->addWidget(button("Lock / unlock current", "TButton", "setup.text_filtering.lock_translation", [this] {
            m_console.toggle_translation_lock();
            refresh();
        }));
        validate->addStretch(1);
        // The validation buttons go on one row spanning both columns, under the summary.
        safety.grid()->addLayout(validate, safety.grid()->rowCount(), 0, 1, 2);
        safety.muted("Missing projected translations remain blank; disable that channel in Projection Content if "
                     "needed.");
        safety.muted("Exports currently include all slides and comments.");
        page->addWidget(button("Apply cue rules", "Accent.TButton", "setup.text_filtering.apply_button",
            [this] { apply_text_filtering_settings(); }));
        return;
    }

    // Fonts and colours of the operator's own window and of the upcoming list, plus the start-up
    // option.
    if (category_id == "operator_ui") {
        PageGroup main(page, "Main window text fields");
        // The UI font and size come from the console, not from the show settings. The size field
        // is bounded to 9–24.
        main.row(
            "UI font", choice_box(font_families(m_console.ui_font_family()), m_console.ui_font_family()), "ui_font");
        main.row("UI size", number_field(9, 24, m_console.ui_font_size()), "ui_size");
        // These colours are passed straight from the settings; unlike the projection look, they
        // need no conversion by colour_components.
        main.row("Current text color", colour_field(s.ui_current_fg), "ui_current_fg");
        main.row("Original background", colour_field(s.ui_original_bg), "ui_original_bg");
        main.row("Translation 1 background", colour_field(s.ui_translation_bg), "ui_translation_bg");
        main.row("Translation 2 background", colour_field(s.ui_secondary_bg), "ui_secondary_bg");
        PageGroup upcoming(page, "Upcoming list style");
        // Both text sizes share one range, show_ranges::upcoming_font_size.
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
        PageGroup start(page, "Start");
        // Read the same way as the autosave switch: a stored value that is not a boolean shows as
        // checked.
        const auto& reopen = m_settings.value("reopen_last_project", nlohmann::ordered_json(true));
        start.wide(check_box("Reopen the last project at start", reopen.is_boolean() ? reopen.get<bool>() : true,
            "reopen_last_project"));
        start.muted("When Vormelle starts without a file and no autosave recovery is offered.");
        page->addWidget(button("Apply operator UI style", "Accent.TButton", "setup.operator_ui.apply_button",
            [this] { apply_operator_ui_values(); }));
        return;
    }

    // Which output backend is selected, the web server's fields, the projection window, and
    // buttons that start, stop or route the backends.
    if (category_id == "backend_projection") {
        const auto status = c.get_output_backend_status();
        // The browser entry is selected only when backend_name is exactly "web"; a missing or
        // other name shows "Window local".
        const bool web = status.value("backend_name", std::string()) == "web";
        PageGroup backend(page, "Backend");
        backend.row("Selected backend",
            choice_box({ "Window local", "Browser/Web local" }, web ? "Browser/Web local" : "Window local"),
            "backend_choice");
        const std::string url = status.value("url", std::string());
        // A one-line status built from the backend's report, with defaults for missing keys, for
        // example "Ready: yes | running: no | clients: 0 | URL: -".
        backend.muted(QString("Ready: %1 | running: %2 | clients: %3 | URL: %4")
                          .arg(status.value("ready", false) ? "yes" : "no")
                          .arg(status.value("running", false) ? "yes" : "no")
                          .arg(status.value("connected_clients", 0))
                          .arg(url.empty() ? QString("-") : qt(url)));
        PageGroup server(page, "Web server");
        // The web fields come from m_web_fields, not from the settings, so their text is what is
        // shown on each rebuild of the page.
        server.wide(check_box("LAN / public network", m_web_fields.lan, "web_lan"));
        server.row("Bind host", new QLineEdit(m_web_fields.host), "web_host");
        // The field is built with range 1–65535 and value 0, then given the stored port's text as
        // it stands.
        server.row("Port", number_field(1, 65535, 0), "web_port")->set_text(m_web_fields.port);
        server.row("Public base URL", new QLineEdit(m_web_fields.public_url), "web_public_url");
        server.muted("Leave public URL empty for local/LAN links. Use it when a theatre domain or reverse proxy "
                     "points to this server.");
        PageGroup window(page, "Projection window");
        window.wide(check_box("Show projection frame", s.look.show_frame, "show_frame"));
        // With no list_monitors hook set, an empty monitor list is passed to screen_choices.
        const std::vector<std::string> screens = setup_center::screen_choices(
            m_console.hooks().list_monitors ? m_console.hooks().list_monitors() : std::vector<MonitorInfo> {});
        QStringList screen_items;
        for (const std::string& screen : screens)
            screen_items << qt(screen);
        const auto stored = m_settings.value("projection_screen_index", nlohmann::ordered_json(0));
        // The stored index is used only when it is an integer and is clamped into the list, so 7
        // with three screens selects the last one, and any other stored kind selects 0.
        const int screen_index = std::clamp(
            stored.is_number_integer() ? stored.get<int>() : 0, 0, static_cast<int>(screen_items.size()) - 1);
        window.row("Projection screen", choice_box(screen_items, screen_items[screen_index]), "projection_screen");
        window.muted("Screen changes apply at next projection launch.");
        auto* buttons = new QGridLayout;
        // Wraps an action so that refresh() runs after it; Open browser projection and Preflight
        // are added without it and do not rebuild the page.
        const auto then_render = [this](std::function<void()> action) {
            return [this, action = std::move(action)] {
                action();
                refresh();
            };
        };
        buttons->addWidget(button("Apply backend/window", "Accent.TButton", "setup.backend_window.apply_button",
                               [this] {
                                   // The choice is read from the page before the apply runs, so
                                   // the routing below follows what the operator selected.
                                   const QString choice = field_text(m_window->page(), "backend_choice");
                                   // When the apply fails, nothing is started and no refresh
                                   // happens. Otherwise a choice starting with "Browser" starts
                                   // web projection and any other choice selects the window
                                   // backend.
                                   if (!apply_backend_window_settings())
                                       return;
                                   if (choice.startsWith("Browser"))
                                       m_console.start_web_projection();
                                   else
                                       m_console.select_window_backend();
                                   refresh();
                               }),
            0, 0);
        buttons->addWidget(button("Start/route Window backend", "TButton", "setup.backend.start_window",
                               then_render([this] { m_console.start_window_backend(); })),
            0, 1);
        buttons->addWidget(button("Start Browser/Web local", "TButton", "setup.backend.start_web",
                               then_render([this] { m_console.start_web_projection(); })),
            1, 0);
        buttons->addWidget(button("Stop selected backend", "TButton", "setup.backend.stop",
                               then_render([this] { m_console.stop_output_backend(); })),
            1, 1);
        buttons->addWidget(button("Open browser projection", "TButton", "setup.backend.open_web",
                               [this] { m_console.open_web_projection(); }),
            2, 0);
        buttons->addWidget(
            button("Preflight", "Accent.TButton", "setup.backend.preflight", [this] { m_console.run_preflight_now(); }),
            2, 1);
        page->addLayout(buttons);
        return;
    }

    // The audience stream switch and its status, the channels offered to the audience, the QR
    // target, and the server buttons.
    if (category_id == "audience_mode") {
        const auto status = c.get_audience_status();
        const nlohmann::ordered_json languages = c.get_audience_available_languages();
        // When the audience status has no URL, the web audience URL from the controller is shown
        // instead, and "-" when both are empty.
        std::string url = status.value("url", std::string());
        if (url.empty())
            url = c.get_web_audience_url();
        PageGroup stream(page, "Audience mobile stream");
        stream.wide(check_box("Enable audience mobile stream", s.audience_mode_enabled, "audience_enabled"));
        stream.row("Audience URL", new QLabel(url.empty() ? QString("-") : qt(url)), "audience_url");
        // The label was named "audience_url" by row(), and is looked up again from the page's
        // parent widget to give it the muted style.
        set_named_style(page->parentWidget()->findChild<QLabel*>("audience_url"), "Muted.TLabel");
        stream.muted(QString("Server ready: %1 | connected audience clients: %2")
                         .arg(status.value("ready", false) ? "yes" : "no")
                         .arg(status.value("clients", 0)));
        // The warning line appears only when the status holds a non-empty warning, in the danger
        // style.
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
        // Each item stores its channel as item data. `shown` stays 0 when the remembered channel
        // is not among the targets.
        for (std::size_t index = 0; index < targets.size(); ++index) {
            combo->addItem(qt(targets[index].label), qt(targets[index].channel));
            if (qt(targets[index].channel) == m_web_fields.qr_channel)
                shown = static_cast<int>(index);
        }
        // The combo box and the channel the code is made for always agree: a channel no longer offered goes back
        // to the landing page.
        combo->setCurrentIndex(shown);
        // Written back immediately, so that a channel no longer offered is replaced by whatever
        // the first target holds.
        m_web_fields.qr_channel = combo->currentData().toString();
        // Each change of selection updates m_web_fields at once, so Create QR uses it without an
        // Apply and the choice survives the next rebuild.
        connect(combo, &QComboBox::currentIndexChanged, this,
            [this, combo](int) { m_web_fields.qr_channel = combo->currentData().toString(); });
        qr.row("QR target", combo, "qr_target");
        // The QR is made for the channel remembered in m_web_fields.
        qr.wide(button("Create QR PNG", "Accent.TButton", "setup.audience.qr",
            [this] { m_console.create_web_audience_qr(m_web_fields.qr_channel.toStdString()); }));
        auto* buttons = new QGridLayout;
        buttons->addWidget(button("Apply Audience Mode", "Accent.TButton", "setup.audience.apply_button",
                               [this] { apply_audience_mode_settings(); }),
            0, 0);
        buttons->addWidget(button("Start audience server", "TButton", "setup.audience.start_server",
                               [this] {
                                   // Starting the server refreshes the page so that the status
                                   // line and URL are read again.
                                   m_console.start_audience_server();
                                   refresh();
                               }),
            0, 1);
        buttons->addWidget(button("Copy audience URL", "TButton", "setup.audience.copy_url",
                               [this] { m_console.copy_web_audience_link(); }),
            1, 0);
        buttons->addWidget(button("Open audience page", "TButton", "setup.audience.open",
                               [this] { m_console.open_web_audience_link(); }),
            1, 1);
        page->addLayout(buttons);
        return;
    }

    // OSC input switch, host and port, its status, and a fixed description of the accepted
    // addresses.
    if (category_id == "osc_remote") {
        PageGroup osc(page, "OSC input");
        const OscInputFields& fields = m_osc.fields();
        osc.wide(check_box("Enable OSC input", fields.enabled, "osc_enabled"));
        osc.row("Host", new QLineEdit(qt(fields.host)), "osc_host");
        // The field is built with range 1–65535 and value 0 and then given the stored port text.
        auto* port = osc.row("Port", number_field(1, 65535, 0), "osc_port");
        // A string port is shown as it is; any other JSON value is shown as its JSON text, so 9000
        // shows "9000".
        port->set_text(fields.port.is_string() ? qt(fields.port.get<std::string>()) : qt(fields.port.dump()));
        // The bridge's status text as it stood when the page was built.
        osc.muted(qt(m_osc.status_text()));
        PageGroup mapping(page, "Address mapping");
        mapping.muted("/vormelle/next, /vormelle/previous, /vormelle/goto <int>, /vormelle/panic_black, "
                      "/vormelle/pause, /vormelle/resume, /vormelle/send_current, /vormelle/live_lock 0/1");
        mapping.muted("Aliases /surtitles/... and short /next, /prev, /black, /current are also accepted. OSC cannot "
                      "edit slides or unlock Live Lock.");
        // The OSC settings are applied only through this button.
        page->addWidget(
            button("Apply OSC settings", "Accent.TButton", "setup.osc.apply_button", [this] { apply_osc_settings(); }));
        return;
    }
}

// ----- Applies ---------------------------------------------------------------------------------------------------

} // namespace vormelle::ui
