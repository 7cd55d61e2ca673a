/*
 * Holds the setup center's category table and the pure helpers the window relies on: lookups over
 * that table, readers that turn a field's typed text into a value or an error naming the field,
 * the screen choice labels and their reverse parse, and the audience QR targets and language line
 * built from a JSON language list. The readers return FieldRead instead of throwing, so the caller
 * can show the error under the page. Nothing here changes after start-up; the only state is the
 * constant table.
 */
#include "core/setup_center/setup_center.h"

#include "core/text/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vormelle::setup_center {

// Each action is written as id, label, then the optional accent and danger flags. The id
// "preflight" appears under both the backend and the safety categories, so id lookups must allow
// one id in two categories.
const std::vector<SetupCategory> SETUP_CATEGORIES {
    { "project", "Project",
        {
            { "new_project", "New project" },
            { "open_project", "Open project" },
            { "save_project", "Save / Save as", true },
            { "export_csv", "Export CSV" },
            { "export_emergency", "Export emergency TXT" },
            { "export_html", "Export HTML" },
            { "import_corrections", "Import correction CSV" },
            { "project_diagnostics", "Project diagnostics" },
        },
        "Files, recovery, diagnostics, exports, and autosave." },
    { "projection_content", "Projection Content",
        {
            { "apply_projection_content", "Apply", true },
            { "apply_projection_content_close", "Apply and close" },
        },
        "Select what text channels are sent to the public output." },
    { "projection_appearance", "Projection Appearance",
        {
            { "apply_projection_appearance", "Apply", true },
            { "reset_ratio", "Reset ratio" },
            { "led_wide", "LED wide" },
            { "compact_vertical", "Compact vertical" },
        },
        "Public projection typography, colors, spacing, and fit." },
    { "split_engine", "Split Engine",
        {
            { "apply_split_engine", "Apply split settings", true },
            { "preview_resplit", "Preview re-split" },
        },
        "Text segmentation only: no projection styling lives here." },
    { "text_filtering", "Text Filtering / Cue Rules",
        {
            { "apply_text_filtering", "Apply cue rules", true },
            { "validate_t1", "Validate translation 1" },
            { "validate_t2", "Validate translation 2" },
            { "lock_translation", "Lock / unlock current" },
        },
        "Stage directions, comments, hidden navigation, and translation safety." },
    { "operator_ui", "Operator UI", { { "apply_operator_ui", "Apply operator UI style", true } },
        "Main-window and upcoming-list typography and colors." },
    { "backend_projection", "Backend / Projection Window",
        {
            { "select_window", "Backend: Window local" },
            { "start_window", "Start/route Window backend" },
            { "start_web_local", "Start Browser/Web local" },
            { "stop_backend", "Stop selected backend" },
            { "open_web_projection", "Open browser projection" },
            { "preflight", "Preflight", true },
        },
        "Output backend, projection frame, screen routing, and preflight." },
    { "audience_mode", "Audience Mode",
        {
            { "apply_audience_mode", "Apply Audience Mode", true },
            { "start_audience_server", "Start audience server" },
            { "copy_audience_url", "Copy audience URL" },
            { "open_audience_page", "Open audience page" },
            { "create_audience_qr", "Create QR PNG", true },
        },
        "Read-only mobile subtitle stream, local-network QR code, and public language channels." },
    { "osc_remote", "OSC / Remote Control",
        {
            { "apply_osc", "Apply OSC settings", true },
            { "keyboard_shortcuts", "Keyboard shortcuts" },
            { "external_control_safety", "External control safety" },
        },
        "Remote show-control input and safety boundaries." },
    { "slide_editor", "Slide Actions",
        {
            { "slide_editor", "Slide / translation editor", true },
            { "search_replace", "Search / Replace" },
            { "undo", "Undo" },
            { "redo", "Redo" },
            { "split", "Split current slide" },
            { "merge", "Merge next" },
            { "add_slide", "Add slide" },
            { "delete_slide", "Delete current", false, true },
            { "pin", "Pin / unpin" },
        },
        "Preparation tools for slide text and ordering." },
    { "safety_live", "Safety / Live",
        {
            { "toggle_live_lock", "Live Lock", true },
            { "panic_black", "Panic Black", false, true },
            { "blackout", "Blackout" },
            { "pause", "Pause" },
            { "resume", "Resume" },
            { "preflight", "Preflight before Live Lock" },
            { "output_status", "Output state summary" },
        },
        "Live-only controls that stay available under Live Lock." },
    { "advanced_debug", "Advanced / Debug",
        {
            { "show_log", "Logs" },
            { "version", "Version" },
            { "import_docs", "Import template docs" },
            { "copy_diagnostic", "Copy low-level diagnostic report", true },
        },
        "Paths, logs, version, and diagnostic details." },
};

namespace {
    // The categories drawn as a column of action buttons rather than a page of fields.
    constexpr std::string_view action_column_categories[] = { "slide_editor", "safety_live", "advanced_debug" };

    std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

    // Decodes to code points so that text::is_space can test each character rather than each byte.
    bool holds_space(std::string_view text)
    {
        const std::u32string points = text::decode(text);
        return std::any_of(points.begin(), points.end(), [](char32_t point) { return text::is_space(point); });
    }
} // namespace

// Ids in table order, the order the window lists the categories.
std::vector<std::string> setup_category_ids()
{
    std::vector<std::string> ids;
    for (const SetupCategory& category : SETUP_CATEGORIES)
        ids.push_back(category.category_id);
    return ids;
}

// A sorted set, so an id listed in two categories ("preflight") appears once.
std::set<std::string> setup_action_ids()
{
    std::set<std::string> ids;
    for (const SetupCategory& category : SETUP_CATEGORIES)
        for (const SetupAction& action : category.actions)
            ids.insert(action.action_id);
    return ids;
}

// Linear scan of the table; the first category with the id wins.
const SetupCategory& setup_category_or_first(std::string_view category_id)
{
    for (const SetupCategory& category : SETUP_CATEGORIES)
        if (category.category_id == category_id)
            return category;
    return SETUP_CATEGORIES.front();
}

// True for any id not in the action-column list, unknown ids included.
bool has_field_page(std::string_view category_id)
{
    return std::find(std::begin(action_column_categories), std::end(action_column_categories), category_id)
        == std::end(action_column_categories);
}

// Trimmed, one optional sign, then only ASCII digits; "+", "1 000" and "1.5" are errors. The
// digits are parsed as a long long, and a magnitude beyond int saturates by sign: "-3000000000"
// reads as the int minimum, as does "-2147483648" itself.
FieldRead<int> read_whole_number(std::string_view label, std::string_view text)
{
    const std::string trimmed = text::trim(text);
    if (trimmed.empty())
        return { std::nullopt, std::string(label) + ": a number is needed" };
    std::string_view digits = trimmed;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return { std::nullopt, std::string(label) + ": " + in_quotes(trimmed) + " is not a whole number" };
    long long value = 0;
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    // A magnitude too big even for long long also lands here through result_out_of_range.
    if (problem == std::errc::result_out_of_range || value > std::numeric_limits<int>::max())
        return { negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max(), {} };
    // Here the magnitude is at most the int maximum, so negating it stays in range.
    return { static_cast<int>(negative ? -value : value), {} };
}

// std::from_chars rejects a leading '+', so one is stripped first; a leading '-' is parsed by
// from_chars itself. "inf" and "nan" parse but fail the finiteness check, and "1e999" fails as out
// of range.
FieldRead<double> read_decimal(std::string_view label, std::string_view text)
{
    const std::string trimmed = text::trim(text);
    if (trimmed.empty())
        return { std::nullopt, std::string(label) + ": a number is needed" };
    std::string_view number = trimmed;
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    const auto [end, problem] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole trimmed text must be consumed, so "1.5abc" is an error rather than 1.5.
    const bool whole_text = end == number.data() + number.size();
    if (problem == std::errc::invalid_argument || !whole_text)
        return { std::nullopt, std::string(label) + ": " + in_quotes(trimmed) + " is not a number" };
    if (problem == std::errc::result_out_of_range || !std::isfinite(value))
        return { std::nullopt, std::string(label) + ": " + in_quotes(trimmed) + " is not a finite number" };
    return { value, {} };
}

// Empty text and text that is not a whole number get port-specific messages in place of the
// generic ones. "-5" and "99999999999" (saturated to the int maximum) both fail the 1 to 65535
// check.
FieldRead<int> read_port(std::string_view text)
{
    const std::string trimmed = text::trim(text);
    if (trimmed.empty())
        return { std::nullopt, "The port is empty" };
    FieldRead<int> number = read_whole_number("Port", trimmed);
    if (!number)
        return { std::nullopt, in_quotes(trimmed) + " is not a whole number" };
    // A saturated read of a huge number is out of range as well.
    if (*number.value < 1 || *number.value > 65535)
        return { std::nullopt, "Port must be between 1 and 65535" };
    return number;
}

// Exactly six hexadecimal digits after an optional '#': "#ABCDEF" reads as "#abcdef", while the
// short form "#abc" and an eight-digit value are rejected.
FieldRead<std::string> read_colour(std::string_view label, std::string_view text)
{
    std::string_view digits = text::trim_view(text);
    if (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    const bool hexadecimal = digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hexadecimal)
        return { std::nullopt,
            std::string(label) + ": " + in_quotes(text::trim(text)) + " is not a colour of six hexadecimal digits" };
    return { "#" + text::to_lower(digits), {} };
}

// Only white space is checked; any other text passes as written once trimmed.
FieldRead<std::string> read_host(std::string_view label, std::string_view text)
{
    const std::string trimmed = text::trim(text);
    if (holds_space(trimmed))
        return { std::nullopt, std::string(label) + ": " + in_quotes(trimmed) + " holds a space" };
    return { trimmed.empty() ? std::string("127.0.0.1") : trimmed, {} };
}

// Unlike read_host there is no default, so empty stays empty.
FieldRead<std::string> read_public_url(std::string_view text)
{
    const std::string trimmed = text::trim(text);
    if (holds_space(trimmed))
        return { std::nullopt, "Public base URL: " + in_quotes(trimmed) + " holds a space" };
    return { trimmed, {} };
}

// Each label is numbered by the monitor's position in the list, which screen_choice_index reads
// back.
std::vector<std::string> screen_choices(const std::vector<MonitorInfo>& monitors)
{
    if (monitors.empty())
        return { "0 - default display" };
    std::vector<std::string> choices;
    for (std::size_t index = 0; index < monitors.size(); ++index)
        choices.push_back(format_monitor_label(static_cast<int>(index), monitors[index]));
    return choices;
}

// Without a '-', find gives npos and the whole choice is read. "2 - 1920x1080 @ 0,0" gives 2; a
// choice starting with '-' leaves nothing before it and gives 0, as does any text that is not
// entirely digits once trimmed.
int screen_choice_index(std::string_view choice)
{
    const std::string_view before = text::trim_view(choice.substr(0, choice.find('-')));
    int index = 0;
    const auto [end, problem] = std::from_chars(before.data(), before.data() + before.size(), index);
    if (problem != std::errc() || end != before.data() + before.size())
        return 0;
    return std::max(index, 0);
}

namespace {
    // A missing key or a non-string value gives an empty string.
    std::string text_of(const nlohmann::json& language, const char* key)
    {
        const auto found = language.find(key);
        if (found == language.end() || !found->is_string())
            return {};
        return found->get<std::string>();
    }

    // Falls back to "id" when "label" is missing or empty; both missing gives "".
    std::string language_label(const nlohmann::json& language)
    {
        const std::string label = text_of(language, "label");
        return label.empty() ? text_of(language, "id") : label;
    }
} // namespace

// Non-object entries are skipped. Only when no object entry was found, including when `languages`
// is not an array, do the three fixed channels follow the landing entry; language_1 "de" then
// labels the second entry "Translation 1 (DE)". [{"id":"fr"}] instead gives the landing entry plus
// ("fr", "fr").
std::vector<QrTarget> audience_qr_targets(
    const nlohmann::json& languages, std::string_view language_1, std::string_view language_2)
{
    std::vector<QrTarget> targets { { "Landing / language choice", "landing" } };
    if (languages.is_array())
        for (const nlohmann::json& language : languages) {
            if (!language.is_object())
                continue;
            const std::string id = text_of(language, "id");
            targets.push_back({ language_label(language), id.empty() ? text_of(language, "channel") : id });
        }
    if (targets.size() == 1) {
        targets.push_back({ "Original", "original" });
        targets.push_back({ "Translation 1 (" + text::to_upper(language_1) + ")", "translation_1" });
        targets.push_back({ "Translation 2 (" + text::to_upper(language_2) + ")", "translation_2" });
    }
    return targets;
}

// Non-object entries are skipped; an object with neither label nor id still adds an empty label to
// the joined line.
std::string audience_languages_line(const nlohmann::json& languages)
{
    std::vector<std::string> labels;
    if (languages.is_array())
        for (const nlohmann::json& language : languages)
            if (language.is_object())
                labels.push_back(language_label(language));
    if (labels.empty())
        return "No available audience language yet";
    return text::join(labels, ", ");
}

} // namespace vormelle::setup_center
