#pragma once

#include <QColor>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace vormelle::ui {

enum class Answer { yes, no, cancel };

// One entry of a file dialog's type list: a name and blank-separated patterns.
struct FileFilter {
    QString name;
    QString patterns;
};

struct SaveFileRequest {
    QString title;
    QString default_suffix; // without the dot
    std::vector<FileFilter> filters;
    QString initial_name;
};

// Every question and message box the console shows, behind one interface so that tests answer them in place of
// the operator.
class ConsoleDialogs {
public:
    virtual ~ConsoleDialogs() = default;
    // Who is told when one of the console's own windows opens and closes, so that the show keys work in it.
    void set_window_hooks(std::function<void(QWidget*)> opened, std::function<void(QWidget*)> closed)
    {
        m_window_opened = std::move(opened);
        m_window_closed = std::move(closed);
    }
    // Runs one of the console's report windows until it closes. The caller waits for it, but the window is never
    // modal: the console behind it (its header buttons, PANIC BLACK) stays usable and the show keys work in the
    // window itself.
    void run_modal(QDialog& window);
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual Answer ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // The colour chooser, starting on `initial`; nothing when the operator cancels.
    virtual std::optional<QColor> choose_color(QWidget* parent, const QString& title, const QColor& initial) = 0;
    // Nothing when the operator cancels.
    virtual std::optional<std::filesystem::path> open_file(
        QWidget* parent, const QString& title, const std::vector<FileFilter>& filters)
        = 0;
    virtual std::optional<std::filesystem::path> save_file(QWidget* parent, const SaveFileRequest& request) = 0;

protected:
    // Shows `window`, already made non-modal, and returns when it has closed.
    virtual void run_window(QDialog& window) = 0;

public:
    // Opens a file or folder, as a file URL, with the desktop's default handler; false when none took it.
    virtual bool open_with_desktop(const std::filesystem::path& path) = 0;
    // Opens a web address in the default browser; false when none took it.
    virtual bool open_url(const QString& url) = 0;
    // One line of text typed by the operator, starting from `initial`; nothing when cancelled.
    virtual std::optional<QString> ask_text(
        QWidget* parent, const QString& title, const QString& label, const QString& initial)
        = 0;

private:
    std::function<void(QWidget*)> m_window_opened;
    std::function<void(QWidget*)> m_window_closed;
};

// Real message boxes and file dialogs.
std::unique_ptr<ConsoleDialogs> make_qt_dialogs();

// "Name (*.a *.b);;Other (*.c)".
QString filter_text(const std::vector<FileFilter>& filters);

} // namespace vormelle::ui
