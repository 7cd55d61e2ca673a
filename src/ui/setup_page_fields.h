#pragma once

#include "core/setup_center/setup_center.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

// Reading what the operator typed into a setup page's fields, by the fields' object names.
namespace vormelle::ui {

// A field that does not read: its text goes under the page's message.
struct InvalidField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of the page's field called `name`, whatever kind of field it is.
QString field_text(const QWidget* page, const char* name);
bool field_checked(const QWidget* page, const char* name);
// The field read as the setup center reads it; InvalidField with the reason when it does not read.
int whole_field(const QWidget* page, const char* name, const char* label);
double decimal_field(const QWidget* page, const char* name, const char* label);
std::string colour_text(const QWidget* page, const char* name, const char* label);

// Every number read from a page is remembered, as typed, until taken: after the apply the page is drawn again
// from the controller, and a field that shows another value was bounded by the controller to its range.
struct TypedNumber {
    std::string name;
    std::string label;
    double value = 0;
};
std::vector<TypedNumber> take_typed_numbers();
// One line per typed number that the (redrawn) page shows otherwise: "Font size set to 300, the largest."
std::vector<std::string> bounded_value_notes(const QWidget* page, const std::vector<TypedNumber>& typed);

} // namespace vormelle::ui
