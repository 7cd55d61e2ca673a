#pragma once

#include "core/setup_center/setup_center.h"

#include <QString>

#include <stdexcept>
#include <string>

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

} // namespace vormelle::ui
