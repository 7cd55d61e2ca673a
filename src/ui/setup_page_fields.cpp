/*
 * Reads a setup page's fields by object name the way the setup center reads them, throwing
 * InvalidField with the reader's reason when one does not read. Each whole or decimal number that
 * reads is added to one shared list. After the page is applied and redrawn, take_typed_numbers
 * empties that list, and bounded_value_notes compares it with what the fields now show.
 */
#include "ui/setup_page_fields.h"

#include "ui/setup_center_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <utility>

namespace vormelle::ui {

namespace {

    // A failed read throws before its value is touched, so callers add to the typed list only
    // after this returns.
    template <typename Value> Value checked(setup_center::FieldRead<Value> read)
    {
        if (!read)
            throw InvalidField(read.error);
        return *read.value;
    }

    std::vector<TypedNumber>& typed_numbers()
    {
        // Shared by every page until take_typed_numbers swaps it for an empty list.
        static std::vector<TypedNumber> numbers;
        return numbers;
    }

} // namespace

std::vector<TypedNumber> take_typed_numbers() { return std::exchange(typed_numbers(), {}); }

std::vector<std::string> bounded_value_notes(const QWidget* page, const std::vector<TypedNumber>& typed)
{
    std::vector<std::string> notes;
    for (const TypedNumber& number : typed) {
        const auto* field = dynamic_cast<const NumberField*>(page->findChild<QWidget*>(number.name.c_str()));
        if (!field)
            continue;
        // Compared at the precision the field shows, so a value it merely rounds for display is no bound.
        const QString shown = field->text_value().trimmed();
        bool ok = false;
        const double applied = shown.toDouble(&ok);
        if (!ok)
            continue;
        const qsizetype point = shown.indexOf('.');
        // Example: a typed 300.4 shown as "300" compares "300" with "300" and gives no note. A
        // typed 500 shown as "300" gives "… set to 300, the largest."
        const int decimals = point < 0 ? 0 : static_cast<int>(shown.size() - point - 1);
        if (QString::number(number.value, 'f', decimals) == QString::number(applied, 'f', decimals))
            continue;
        notes.push_back(number.label + " set to " + shown.toStdString()
            + (number.value > applied ? ", the largest." : ", the smallest."));
    }
    return notes;
}

QString field_text(const QWidget* page, const char* name)
{
    QWidget* field = page->findChild<QWidget*>(name);
    // Checked from the most specific kind first. A missing name, or any other kind of widget, ends
    // in logic_error.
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
    const int value = checked(setup_center::read_whole_number(label, field_text(page, name).toStdString()));
    typed_numbers().push_back({ name, label, static_cast<double>(value) });
    return value;
}

double decimal_field(const QWidget* page, const char* name, const char* label)
{
    const double value = checked(setup_center::read_decimal(label, field_text(page, name).toStdString()));
    typed_numbers().push_back({ name, label, value });
    return value;
}

std::string colour_text(const QWidget* page, const char* name, const char* label)
{
    // Colours are checked like numbers but are not added to the typed list, so they never produce
    // a bound note.
    return checked(setup_center::read_colour(label, field_text(page, name).toStdString()));
}

} // namespace vormelle::ui
