#pragma once

#include "core/app/monitor_list.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The setup center's pure part: the category table the window is built from, and the reading of what the operator
// typed into its fields. The window itself is the console's (ui/setup_center_window, ui/console_setup*).
namespace vormelle::setup_center {

struct SetupAction {
    std::string action_id;
    std::string label;
    bool accent = false;
    bool danger = false;
};

struct SetupCategory {
    std::string category_id;
    std::string title;
    std::vector<SetupAction> actions;
    std::string summary;
};

// The twelve categories in the order the window lists them. The first nine have a page of fields; the last three
// show their actions as a column of buttons.
extern const std::vector<SetupCategory> SETUP_CATEGORIES;

std::vector<std::string> setup_category_ids();
std::set<std::string> setup_action_ids();
// The category with this id; the first one for an unknown or empty id, so the window always shows a page.
const SetupCategory& setup_category_or_first(std::string_view category_id);
// False for the three categories whose page is a column of action buttons.
bool has_field_page(std::string_view category_id);

// A field's text read as a value: the value, or why it is not one (the text shown under the page's message).
template <typename Value> struct FieldRead {
    std::optional<Value> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

// A whole number, blanks around it allowed. A number beyond the int range reads as the nearest int, so the
// controller's setter clamps it like any other value outside its range; empty or non-numeric text is an error
// naming the field.
FieldRead<int> read_whole_number(std::string_view label, std::string_view text);
// A decimal number ("0.82", "1", "-2.5e-1"); not-a-number and infinite values are errors.
FieldRead<double> read_decimal(std::string_view label, std::string_view text);
// A port: a whole number from 1 to 65535. Out of range: "Port must be between 1 and 65535".
FieldRead<int> read_port(std::string_view text);
// A colour as "#rrggbb" (lower case) from six hexadecimal digits with or without "#".
FieldRead<std::string> read_colour(std::string_view label, std::string_view text);
// A host name or address: trimmed, "127.0.0.1" when empty; white space inside is an error (no host has one).
FieldRead<std::string> read_host(std::string_view label, std::string_view text);
// A public base address: trimmed, may be empty; white space inside is an error.
FieldRead<std::string> read_public_url(std::string_view text);

// The projection screen choices: one "{index} - {width}x{height} @ {x},{y}" per display ("?" for a missing size),
// or the single "0 - default display" when none was found.
std::vector<std::string> screen_choices(const std::vector<MonitorInfo>& monitors);
// The index of a choice: the integer before its first "-", at least 0; 0 when unreadable.
int screen_choice_index(std::string_view choice);

// One entry of the QR target list: what the combo box shows and the audience channel it makes the code for.
struct QrTarget {
    std::string label;
    std::string channel;
};
// "Landing / language choice" first, then one per available audience language (its "label" else its "id";
// channel its "id" else its "channel"), or, with none, the three fixed channels with the translations' codes.
std::vector<QrTarget> audience_qr_targets(
    const nlohmann::json& languages, std::string_view language_1, std::string_view language_2);
// The labels of the available audience languages joined by ", ", or "No available audience language yet".
std::string audience_languages_line(const nlohmann::json& languages);

} // namespace vormelle::setup_center
