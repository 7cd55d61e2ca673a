/*
 * Builds the setup center window: a side bar with one button per entry of SETUP_CATEGORIES, and a
 * content column with a title, a status line, a scroll area holding a single page, and a Close
 * button. Each render calls begin_page, which highlights the chosen category, swaps in an empty
 * page and returns its layout for the caller to fill. Closing by any route reaches closeEvent and
 * then the on_close callback. NumberField keeps whatever is typed and only steps it within bounds,
 * and ColorField is a button that shows its colour and asks a chooser for a new one.
 */
#include "ui/setup_center_window.h"

#include "core/app/log_modules.h"
#include "ui/console_style.h"
#include "ui/qt_text.h"

#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vormelle::ui {

// Free-text number box. With keyboard tracking off, no value signal fires on each keystroke, and
// the bounds only limit the arrow steps.
NumberField::NumberField(double minimum, double maximum, double step, int decimals, QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_decimals(decimals)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setMinimumWidth(110);
}

void NumberField::set_value(double value) { lineEdit()->setText(QString::number(value, 'f', m_decimals)); }

void NumberField::set_text(const QString& text) { lineEdit()->setText(text); }

QString NumberField::text_value() const { return lineEdit()->text(); }

// Text that cannot be read, or that is not finite, steps from the minimum. For example, with
// minimum 0, maximum 10, step 0.5 and 1 decimal, "9.8" stepped up once becomes 10.3, which is
// clamped to "10.0", while "abc" stepped up becomes "0.5".
void NumberField::stepBy(int steps)
{
    bool ok = false;
    const double current = lineEdit()->text().trimmed().toDouble(&ok);
    const double start = ok && std::isfinite(current) ? current : m_minimum;
    set_value(std::clamp(start + steps * m_step, m_minimum, m_maximum));
}

QValidator::State NumberField::validate(QString&, int&) const
{
    // Whatever is typed stays: the page's check says what is wrong with it when it is applied.
    return QValidator::Acceptable;
}

// Both arrows stay enabled even at a bound; stepping past it only clamps to the bound again.
QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const
{
    return QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
}

// The chooser gets the current colour, and an empty optional (a cancelled choice) leaves the
// colour as it is.
ColorField::ColorField(const QString& colour, Chooser choose, QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    set_colour(colour);
    connect(this, &QPushButton::clicked, this, [this, choose = std::move(choose)] {
        console_log()->info("UI callback fired: {}", "setup.color_picker");
        if (const std::optional<QString> chosen = choose(m_colour))
            set_colour(*chosen);
    });
}

void ColorField::set_colour(const QString& colour)
{
    m_colour = colour;
    setText(colour);
    // The text in black or white, whichever stands out from the colour it is written on.
    const QColor background(colour);
    // Weighted sum of the 0–1 channels. For example, "#808080" gives about 0.50, which is above
    // 0.45, so the text is black; "#0000ff" gives 0.0722, so the text is white.
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    const QString text_colour = luminance > 0.45 ? "#000000" : "#ffffff";
    setStyleSheet(QString("QPushButton { background: %1; color: %2; padding: 7px 10px; border: 1px solid #5b6b78; "
                          "font-family: monospace; }")
                      .arg(colour, text_colour));
}

// A separate top-level window that is still a child of the console, so Qt deletes it with the
// console. on_select is copied into every category button's lambda.
SetupCenterWindow::SetupCenterWindow(
    QWidget* console, std::function<void(const std::string& category_id)> on_select, std::function<void()> on_close)
    : QWidget(console, Qt::Window)
    , m_on_close(std::move(on_close))
{
    setWindowTitle("Setup Center");
    setObjectName("setup_center");
    resize(880, 620);
    setMinimumSize(760, 500);
    setStyleSheet(indicator_style_sheet(DEFAULT_THEME));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QFrame;
    set_named_style(bar, "Panel.TFrame");
    auto* bar_layout = new QVBoxLayout(bar);
    bar_layout->setContentsMargins(12, 12, 12, 12);
    bar_layout->setSpacing(3);
    auto* caption = new QLabel("Setup");
    set_named_style(caption, "CardTitle.TLabel");
    bar_layout->addWidget(caption);
    bar_layout->addSpacing(10);
    for (const setup_center::SetupCategory& category : setup_center::SETUP_CATEGORIES) {
        auto* button = new QPushButton(qt(category.title));
        set_named_style(button, "TButton");
        button->setObjectName(qt("setup_category." + category.category_id));
        connect(button, &QPushButton::clicked, this, [on_select, id = category.category_id] { on_select(id); });
        bar_layout->addWidget(button);
        // Kept by id so begin_page can restyle every button and category_button can look one up.
        m_category_buttons[category.category_id] = button;
    }
    bar_layout->addStretch(1);
    outer->addWidget(bar);

    auto* content = new QWidget;
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(16, 16, 16, 16);
    content_layout->setSpacing(0);
    m_title = new QLabel;
    set_named_style(m_title, "Title.TLabel");
    content_layout->addWidget(m_title);
    content_layout->addSpacing(6);
    m_status = new QLabel;
    m_status->setObjectName("setup_status");
    set_named_style(m_status, "Muted.TLabel");
    m_status->setWordWrap(true);
    m_status->setMaximumWidth(610);
    content_layout->addWidget(m_status);
    content_layout->addSpacing(14);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    content_layout->addWidget(m_scroll, 1);
    content_layout->addSpacing(14);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_close = new QPushButton("Close");
    set_named_style(m_close, "TButton");
    // Goes through QWidget::close, so the button reaches closeEvent just as the title bar's close
    // does.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    footer->addWidget(m_close);
    content_layout->addLayout(footer);
    outer->addWidget(content, 1);
}

QVBoxLayout* SetupCenterWindow::begin_page(const setup_center::SetupCategory& category, const QString& status)
{
    for (const auto& [id, button] : m_category_buttons)
        set_named_style(button, id == category.category_id ? "Accent.TButton" : "TButton");
    m_title->setText(qt(category.title));
    // The category's summary goes on the first line and the caller's status on the second.
    m_status->setText(qt(category.summary) + "\n" + status);
    // The old page goes later, not at once: the render may run from the click of a button on it.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // The new page follows the area's width.
    m_page = new QWidget;
    m_page->setObjectName("setup_page");
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(4);
    m_scroll->setWidget(m_page);
    return layout;
}

// Null for an id that has no button.
QPushButton* SetupCenterWindow::category_button(const std::string& category_id) const
{
    const auto found = m_category_buttons.find(category_id);
    return found == m_category_buttons.end() ? nullptr : found->second;
}

// The event is accepted, so the window closes, and the presenter is told through on_close.
void SetupCenterWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_on_close)
        m_on_close();
}

} // namespace vormelle::ui
