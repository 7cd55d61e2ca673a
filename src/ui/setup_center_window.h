#pragma once

#include "core/setup_center/setup_center.h"

#include <QAbstractSpinBox>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vormelle::ui {

// A number field with spin arrows: the arrows step within the offered range, but typing is free, so a value outside
// the range reaches the controller's setter (which keeps its own limits) and text that is no number reaches the
// page's check, which refuses it with the page's message.
class NumberField final : public QAbstractSpinBox {
public:
    NumberField(double minimum, double maximum, double step, int decimals, QWidget* parent = nullptr);
    void set_value(double value);
    void set_text(const QString& text);
    QString text_value() const;
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& position) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    double m_minimum;
    double m_maximum;
    double m_step;
    int m_decimals;
};

// A colour field: a flat button showing "#rrggbb" on that colour. A click asks `choose` (the colour chooser) for a
// new colour, starting from the current one.
class ColorField final : public QPushButton {
public:
    using Chooser = std::function<std::optional<QString>(const QString& current)>;
    ColorField(const QString& colour, Chooser choose, QWidget* parent = nullptr);
    void set_colour(const QString& colour);
    QString colour() const { return m_colour; }

private:
    QString m_colour;
};

// The setup center's window: the category list on the left and, on the right, the chosen category's title, summary
// and status, its page in a scrolling area, and a footer with "Close". It only lays itself out: the console fills
// the page at every render and carries out what its buttons ask. Closing it by either close button tells the
// console, which forgets it.
class SetupCenterWindow final : public QWidget {
    Q_OBJECT
public:
    SetupCenterWindow(QWidget* console, std::function<void(const std::string& category_id)> on_select,
        std::function<void()> on_close);

    // Marks `category` as selected, writes its title, summary and `status`, and empties the page; returns the
    // page's layout for the console to fill.
    QVBoxLayout* begin_page(const setup_center::SetupCategory& category, const QString& status);
    QPushButton* category_button(const std::string& category_id) const;
    QLabel* title_label() const { return m_title; }
    QLabel* status_label() const { return m_status; }
    QWidget* page() const { return m_page; }
    QPushButton* close_button() const { return m_close; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_on_close;
    std::map<std::string, QPushButton*> m_category_buttons;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace vormelle::ui
