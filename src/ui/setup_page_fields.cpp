#include "ui/setup_page_fields.h"

#include "ui/setup_center_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace vormelle::ui {

namespace {

    template <typename Value> Value checked(setup_center::FieldRead<Value> read)
    {
        if (!read)
            throw InvalidField(read.error);
        return *read.value;
    }

} // namespace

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

} // namespace vormelle::ui
