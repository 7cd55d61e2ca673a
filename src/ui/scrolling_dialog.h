#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace vormelle::ui {

// The console's report window: a resizable child window in the console's background colour, with a body that
// scrolls vertically (always as wide as the visible area) and a fixed footer row of buttons 12 pixels below it.
// The report windows put their content in body() and their buttons in the footer.
class ScrollingDialog : public QDialog {
    Q_OBJECT
public:
    ScrollingDialog(QWidget* parent, const QString& title, QSize size, QSize minimum, int padding = 16);

    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* footer() const { return m_footer; }
    // A button after the footer's others, in the named style ("TButton", "Accent.TButton", ...).
    QPushButton* add_footer_button(const QString& text, const char* style = "TButton");
    // The footer button with this text; null when there is none.
    QPushButton* footer_button(const QString& text) const;
    // A label in the named style, added to the body.
    void add_body_label(const QString& text, const char* style, int wrap_width = 0);

private:
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_footer = nullptr;
};

} // namespace vormelle::ui
