/*
 * Gives the console's dialog interface its Qt form. QtDialogs turns each question into a blocking
 * QMessageBox, QColorDialog, QFileDialog or QInputDialog call, and maps every cancel to nullopt,
 * false or Answer::cancel. Information, warning and error boxes do not block: each one is shown on
 * its own and deletes itself when closed. Report windows go through run_modal, which makes them
 * non-modal, calls the opened hook, and waits in run_window's local event loop until the window
 * finishes. A guard then calls the closed hook, even if run_window throws.
 */
#include "ui/console_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace vormelle::ui {

// Joins filters as "name (patterns)" with ";;" between them, so {"Text","*.txt"},{"All","*"} gives
// "Text (*.txt);;All (*)". An empty vector gives an empty string.
QString filter_text(const std::vector<FileFilter>& filters)
{
    QStringList parts;
    for (const auto& filter : filters)
        parts << QString("%1 (%2)").arg(filter.name, filter.patterns);
    return parts.join(";;");
}

void ConsoleDialogs::run_modal(QDialog& window)
{
    // A report left open during a show must not freeze the console behind it.
    window.setModal(false);
    // Both are set so that showing the window never blocks input to the console's other windows.
    window.setWindowModality(Qt::NonModal);
    if (m_window_opened)
        m_window_opened(&window);
    // The destructor runs however run_window exits, whether it returns or throws, so the closed
    // hook fires whenever run_window has been entered.
    struct Closed {
        ConsoleDialogs& dialogs;
        QDialog& window;
        ~Closed()
        {
            if (dialogs.m_window_closed)
                dialogs.m_window_closed(&window);
        }
    } closed { *this, window };
    run_window(window);
}

namespace {
    // A message that asks nothing: shown without blocking anything, so the show goes on behind it; it deletes
    // itself when the operator closes it.
    void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
    {
        // Owned by the console's main window, not by a report window that may close before the box is read.
        QWidget* owner = parent;
        // Climbs to the top-level widget, so the box outlives a report window that is closed or
        // destroyed first.
        while (owner && owner->parentWidget())
            owner = owner->parentWidget();
        auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, owner);
        // No pointer to the box is kept, so deleting it on close is the only thing that frees it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        // Raised and activated after show so a box that appears behind the console still comes to
        // the front.
        box->show();
        box->raise();
        box->activateWindow();
    }

    std::optional<std::filesystem::path> chosen(const QString& path)
    {
        // The Qt file dialogs return an empty string when cancelled.
        if (path.isEmpty())
            return std::nullopt;
        return std::filesystem::path(path.toStdString());
    }

    class QtDialogs final : public ConsoleDialogs {
    public:
        bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override
        {
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        }
        Answer ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text) override
        {
            // Cancel is the default button, and any result other than Yes or No, such as closing
            // the box, counts as cancel.
            switch (QMessageBox::question(
                parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                return Answer::yes;
            case QMessageBox::No:
                return Answer::no;
            default:
                return Answer::cancel;
            }
        }
        void information(QWidget* parent, const QString& title, const QString& text) override
        {
            show_message(parent, QMessageBox::Information, title, text);
        }
        void error(QWidget* parent, const QString& title, const QString& text) override
        {
            show_message(parent, QMessageBox::Critical, title, text);
        }
        void warning(QWidget* parent, const QString& title, const QString& text) override
        {
            show_message(parent, QMessageBox::Warning, title, text);
        }
        std::optional<QColor> choose_color(QWidget* parent, const QString& title, const QColor& initial) override
        {
            const QColor chosen = QColorDialog::getColor(initial, parent, title);
            // QColorDialog returns an invalid colour when cancelled.
            if (!chosen.isValid())
                return std::nullopt;
            return chosen;
        }
        std::optional<std::filesystem::path> open_file(
            QWidget* parent, const QString& title, const std::vector<FileFilter>& filters) override
        {
            return chosen(QFileDialog::getOpenFileName(parent, title, QString(), filter_text(filters)));
        }
        std::optional<std::filesystem::path> save_file(QWidget* parent, const SaveFileRequest& request) override
        {
            QFileDialog dialog(parent, request.title, request.initial_name, filter_text(request.filters));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // The suffix is added when the typed name has none.
            dialog.setDefaultSuffix(request.default_suffix);
            // exec blocks until the dialog closes; a rejected dialog, or one with no selection,
            // gives nothing.
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return chosen(dialog.selectedFiles().front());
        }
        void run_window(QDialog& window) override
        {
            // The local loop makes the caller wait while events keep flowing to every window,
            // because the window itself is not modal.
            QEventLoop loop;
            // finished is emitted on accept, reject and done, so every way of closing ends the
            // wait.
            QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
            window.show();
            window.raise();
            window.activateWindow();
            // A window that did not become visible would never emit finished, so the loop is only
            // entered when it did.
            if (window.isVisible())
                loop.exec();
        }
        bool open_with_desktop(const std::filesystem::path& path) override
        {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        }
        bool open_url(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
        std::optional<QString> ask_text(
            QWidget* parent, const QString& title, const QString& label, const QString& initial) override
        {
            bool accepted = false;
            // accepted is false on cancel. OK with an empty field returns an empty string, not
            // nothing.
            const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &accepted);
            if (!accepted)
                return std::nullopt;
            return text;
        }
    };
} // namespace

std::unique_ptr<ConsoleDialogs> make_qt_dialogs() { return std::make_unique<QtDialogs>(); }

} // namespace vormelle::ui
