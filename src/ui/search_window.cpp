/*
 * Runs the search and replace window. Its top band holds the fields, options and scope, the middle
 * holds a result table and a preview box, and a notice line sits at the bottom. Searches read the
 * show through the ShowController and become SearchRows in a SearchResultsModel. Changing the
 * table's current row is the one path to the preview: show_row sets the title and highlight marks
 * the matches. Each edit goes to the controller, report() turns its outcome into the notice, and
 * after an applied change changed() calls the console back and searches again, which rebuilds
 * every row.
 */
#include "ui/search_window.h"
#include "ui/qt_text.h"

#include "core/app/log_modules.h"
#include "core/search/search_replace.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "ui/console_dialogs.h"
#include "ui/console_style.h"
#include "ui/search_results_model.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace vormelle::ui {

namespace {

    constexpr const char* match_background = "#39495a";
    constexpr const char* current_text = "#111111";
    constexpr int row_height = 28;
    constexpr int scroll_context = 40; // characters shown before the occurrence
    // present() moves focus into the find field this many milliseconds after showing and raising
    // the window, not in the same call.
    constexpr int find_focus_delay_ms = 50;

    // A field text as the preview holds it, with the UTF-16 position of every character (code point), so that
    // the character offsets of the search map onto the text box.
    struct PreviewPositions {
        QString text;
        std::vector<int> utf16; // utf16[i] is where character i starts; one more entry for the end

        // Decodes the UTF-8 field into code points. Code points above 0xFFFF take two UTF-16 units
        // in the QString. For "a", "é", an emoji and "b", utf16 becomes {0, 1, 2, 4, 5}, where the
        // last entry is the end.
        explicit PreviewPositions(const std::string& utf8)
        {
            const std::u32string characters = text::decode(utf8);
            text = QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size()));
            utf16.reserve(characters.size() + 1);
            int at = 0;
            for (const char32_t character : characters) {
                utf16.push_back(at);
                at += character > 0xFFFF ? 2 : 1;
            }
            utf16.push_back(at);
        }
        // Clamps the character index into range, so a negative or too-large offset maps to the
        // start or end of the text. With the example above, position(10) gives 5.
        int position(long long character) const
        {
            const auto last = static_cast<long long>(utf16.size()) - 1;
            return utf16[static_cast<std::size_t>(std::clamp(character, 0LL, last))];
        }
    };

    // Converts a character span into a coloured extra selection. The anchor is set at start and
    // then extended to end. Extra selections colour the text without changing it or the user's
    // cursor.
    QTextEdit::ExtraSelection mark(QTextEdit* box, const PreviewPositions& preview, long long start, long long end,
        const QColor& background, const QColor& foreground)
    {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(box->document());
        selection.cursor.setPosition(preview.position(start));
        selection.cursor.setPosition(preview.position(end), QTextCursor::KeepAnchor);
        selection.format.setBackground(background);
        selection.format.setForeground(foreground);
        return selection;
    }

    // Same styled, non-auto-default button as ScrollingDialog's footer buttons, but left for the
    // caller to place.
    QPushButton* make_button(const QString& text, const char* style = "TButton")
    {
        auto* button = new QPushButton(text);
        set_named_style(button, style);
        button->setAutoDefault(false);
        return button;
    }
} // namespace

// m_dialogs is held as a reference, so the ConsoleDialogs passed in must outlive this window.
// on_goto receives the zero-based slide index; on_updated takes no arguments.
SearchReplaceWindow::SearchReplaceWindow(std::shared_ptr<ShowController> controller, QWidget* parent,
    std::function<void(int)> on_goto, std::function<void()> on_updated, ConsoleDialogs& dialogs)
    : QWidget(parent, Qt::Window)
    , m_controller(std::move(controller))
    , m_on_goto(std::move(on_goto))
    , m_on_updated(std::move(on_updated))
    , m_dialogs(dialogs)
{
    setWindowTitle("Search / Replace");
    setObjectName("search_window");
    resize(1080, 680);
    setMinimumSize(900, 560);
    setStyleSheet(indicator_style_sheet(DEFAULT_THEME));
    build();
    // Both shortcuts use window context, so Escape closes and F3 advances even while the focus is
    // in a text field.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    escape->setContext(Qt::WindowShortcut);
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this, this, &SearchReplaceWindow::next_result);
    next->setContext(Qt::WindowShortcut);
}

SearchReplaceWindow::~SearchReplaceWindow() = default;

void SearchReplaceWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(build_top_band());

    // Parented to the window, so Qt deletes the model with it.
    m_model = new SearchResultsModel(this);
    m_list = new QTableView;
    m_list->setObjectName("search_results");
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->verticalHeader()->hide();
    // Fixed row heights: the view never measures rows, so thousands of results cost nothing to list.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(row_height);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 110);
    m_list->setColumnWidth(1, 44);
    m_list->setColumnWidth(2, 56);
    m_list->setStyleSheet("QTableView::item:selected { background: #415465; color: #ffffff; }");
    // selectionModel() exists only once setModel has run above, so this connection must come after
    // it. Clicks, arrow keys and select_row all reach show_row through it.
    connect(
        m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            if (current.isValid())
                show_row(current.row());
        });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            select_row(index.row());
            // During a show only the "Go to slide" button puts a slide on the audience's screen.
            if (!m_controller->is_live_locked())
                go_to_selected();
        }
    });

    m_split = new QSplitter(Qt::Horizontal);
    m_split->setObjectName("search_split");
    m_split->setHandleWidth(8);
    // Neither the list nor the preview can be dragged down to nothing.
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_list);
    m_split->addWidget(build_preview_panel());
    m_split->setStretchFactor(0, 2);
    m_split->setStretchFactor(1, 3);
    // The starting sizes share the 2:3 ratio of the stretch factors, which decide how later width
    // changes are split.
    m_split->setSizes({ 420, 630 });
    layout->addWidget(m_split, 1);

    m_notice = new QLabel;
    m_notice->setObjectName("search_notice");
    m_notice->setWordWrap(true);
    // Stays hidden until set_notice gets a non-empty text.
    m_notice->hide();
    layout->addWidget(m_notice);

    auto* tip = new QLabel("Tip: a query may hold several words, each searched on its own; put a phrase in double "
                           "quotes to search it whole (\"big bad\" wolf).");
    set_named_style(tip, "Muted.TLabel");
    tip->setObjectName("search_tip");
    layout->addWidget(tip);
}

QWidget* SearchReplaceWindow::build_top_band()
{
    auto* band = new QWidget;
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);

    auto label = [](const QString& text) {
        auto* widget = new QLabel(text);
        set_named_style(widget, "TLabel");
        return widget;
    };
    m_find = new QLineEdit;
    m_find->setObjectName("find_field");
    m_replace = new QLineEdit;
    m_replace->setObjectName("replace_field");
    grid->addWidget(label("Find"), 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(label("Replace"), 1, 0);
    grid->addWidget(m_replace, 1, 1);
    grid->setColumnStretch(1, 1);
    connect(m_find, &QLineEdit::returnPressed, this, &SearchReplaceWindow::run_search);
    // Return in the replace field also only searches; replacing always takes a button.
    connect(m_replace, &QLineEdit::returnPressed, this, &SearchReplaceWindow::run_search);

    auto* options = new QHBoxLayout;
    options->setSpacing(14);
    m_case = new QCheckBox("Case");
    m_whole_word = new QCheckBox("Whole word");
    m_regex = new QCheckBox("Regex");
    m_clean_spaces = new QCheckBox("Clean spaces");
    // Clean spaces starts ticked, so each replace and applied edit is passed through spacing
    // cleanup unless the operator unticks it.
    m_clean_spaces->setChecked(true);
    for (auto* box : { m_case, m_whole_word, m_regex, m_clean_spaces })
        options->addWidget(box);
    options->addStretch(1);
    grid->addLayout(options, 0, 2);

    auto* scope = new QHBoxLayout;
    scope->setSpacing(12);
    scope->addWidget(label("Search in"));
    m_scope = new QButtonGroup(this);
    const std::pair<const char*, search::SearchScope> choices[] = { { "Original", search::SearchScope::original },
        { "Translation", search::SearchScope::translation }, { "Both", search::SearchScope::both } };
    for (const auto& [text, value] : choices) {
        auto* choice = new QRadioButton(text);
        // Each button's id is its scope value, which scope() casts straight back.
        m_scope->addButton(choice, static_cast<int>(value));
        scope->addWidget(choice);
    }
    // The group is exclusive, so with Both checked from the start some button always stays checked
    // and scope() never casts -1.
    m_scope->button(static_cast<int>(search::SearchScope::both))->setChecked(true);
    scope->addStretch(1);
    grid->addLayout(scope, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* search = make_button("Search", "Accent.TButton");
    auto* pins = make_button("Show pins");
    auto* clear = make_button("Clear");
    connect(search, &QPushButton::clicked, this, &SearchReplaceWindow::run_search);
    connect(pins, &QPushButton::clicked, this, &SearchReplaceWindow::show_pins);
    connect(clear, &QPushButton::clicked, this, &SearchReplaceWindow::clear_results);
    buttons->addWidget(search);
    buttons->addWidget(pins);
    buttons->addWidget(clear);
    // The three buttons span both grid rows in the last column, aligned to the top.
    grid->addLayout(buttons, 0, 3, 2, 1, Qt::AlignTop);
    return band;
}

QWidget* SearchReplaceWindow::build_preview_panel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* head = new QHBoxLayout;
    m_title = new QLabel("No selection");
    m_title->setObjectName("preview_title");
    set_named_style(m_title, "TLabel");
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_edit_mode = new QCheckBox("Edit mode");
    head->addWidget(m_title, 1);
    head->addWidget(m_edit_mode);
    layout->addLayout(head);

    m_preview = new QTextEdit;
    m_preview->setObjectName("search_preview");
    m_preview->setAcceptRichText(false);
    m_preview->setReadOnly(true);
    m_preview->setWordWrapMode(QTextOption::WordWrap);
    m_preview->setUndoRedoEnabled(false);
    // eventFilter takes over Return and Enter in this box. Edit mode below only toggles read-only
    // and leaves the marks as they are.
    m_preview->installEventFilter(this);
    connect(m_edit_mode, &QCheckBox::toggled, this, [this](bool on) { m_preview->setReadOnly(!on); });
    layout->addWidget(m_preview, 1);

    // Builds one line of buttons, each wired to a member function of this window, with a stretch
    // after them.
    auto row = [&](std::initializer_list<std::pair<const char*, void (SearchReplaceWindow::*)()>> entries) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        for (const auto& [text, action] : entries) {
            auto* button = make_button(text);
            connect(button, &QPushButton::clicked, this, action);
            line->addWidget(button);
        }
        line->addStretch(1);
        layout->addLayout(line);
    };
    row({ { "Go to slide", &SearchReplaceWindow::go_to_selected },
        { "Replace this occurrence", &SearchReplaceWindow::replace_this_occurrence },
        { "Rerun search", &SearchReplaceWindow::run_search } });
    row({ { "Replace in this slide", &SearchReplaceWindow::replace_in_this_slide },
        { "Replace ALL results", &SearchReplaceWindow::replace_all_results },
        { "Apply edited slide", &SearchReplaceWindow::apply_edited_slide } });
    return panel;
}

void SearchReplaceWindow::present()
{
    // Showing, raising and activating also bring an already open window to the front.
    show();
    raise();
    activateWindow();
    // m_find is the timer's context object, so the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(find_focus_delay_ms, m_find, [find = m_find] { find->setFocus(Qt::OtherFocusReason); });
}

search::SearchOptions SearchReplaceWindow::options() const
{
    search::SearchOptions result;
    result.case_sensitive = m_case->isChecked();
    result.whole_word = m_whole_word->isChecked();
    result.regex_mode = m_regex->isChecked();
    return result;
}

search::SearchScope SearchReplaceWindow::scope() const
{
    return static_cast<search::SearchScope>(m_scope->checkedId());
}

bool SearchReplaceWindow::clean_spaces() const { return m_clean_spaces->isChecked(); }

void SearchReplaceWindow::set_title(const QString& title) { m_title->setText(title); }

// Replaces the rows and clears the preview and its marks. With at least one row, selecting the
// first triggers show_row, whose row title replaces this list title at once; the list title stays
// only for an empty list.
void SearchReplaceWindow::set_rows(std::vector<SearchRow> rows, const std::string& title)
{
    m_model->set_rows(std::move(rows));
    m_preview->clear();
    m_preview->setExtraSelections({});
    set_title(qt(title));
    if (m_model->rowCount() > 0)
        select_row(0);
}

void SearchReplaceWindow::run_search()
{
    // An empty query or one with no tokens lists no rows, under the title "No query".
    const std::vector<std::string> tokens = search::parse_query_tokens(m_find->text().toStdString());
    if (tokens.empty()) {
        set_rows({}, "No query");
        return;
    }
    const search::SearchOptions chosen = options();
    std::vector<std::string> valid;
    for (const std::string& token : tokens) {
        try {
            // The pattern is built only to learn whether the token compiles with the ticked
            // options; the object is discarded.
            search::SearchPattern pattern(token, chosen);
            valid.push_back(token);
        } catch (const search::PatternError&) {
            // An invalid token is dropped silently; the others still search.
        }
    }
    if (valid.empty()) {
        set_rows({}, "No valid patterns (regex error?)");
        return;
    }
    try {
        auto rows = result_rows(search::find_occurrences(m_controller->show().records(), valid, chosen, scope()));
        const std::size_t count = rows.size();
        set_rows(std::move(rows), results_title(count));
    } catch (const search::PatternError& error) {
        // Only the match limits stop a search: the pattern would take too long on some slide.
        search_log()->warn("Search stopped: {}", error.what());
        set_rows({}, error.what());
    }
}

void SearchReplaceWindow::show_pins()
{
    // Uses the current scope choice, so a pin lists its original, its translation, or both.
    auto rows = pin_rows(m_controller->show().records(), m_controller->get_pins(), scope());
    const std::size_t count = rows.size();
    set_rows(std::move(rows), pins_title(count));
}

// Unlike set_rows with an empty list, this leaves the plain "No selection" title.
void SearchReplaceWindow::clear_results()
{
    m_model->set_rows({});
    m_preview->clear();
    m_preview->setExtraSelections({});
    set_title("No selection");
}

void SearchReplaceWindow::select_row(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    // setCurrentIndex on the row that is already current and selected emits no currentRowChanged,
    // so the preview is refreshed directly.
    if (m_list->currentIndex().row() == row && m_list->selectionModel()->isRowSelected(row, {})) {
        show_row(row);
        return;
    }
    // Selects the whole row. When the current row changes, the connection made in build() shows
    // it.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

std::optional<int> SearchReplaceWindow::selected_row() const
{
    // Single selection mode allows at most one selected row.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.front().row();
}

const SearchRow* SearchReplaceWindow::selected() const
{
    const auto row = selected_row();
    return row ? m_model->row_at(*row) : nullptr;
}

const SearchRow* SearchReplaceWindow::selected_result() const
{
    const SearchRow* row = selected();
    // Pin rows carry no real match span, so the replace actions use this and skip them.
    return row && !row->is_pin() ? row : nullptr;
}

const std::vector<SearchRow>& SearchReplaceWindow::rows() const { return m_model->rows(); }

void SearchReplaceWindow::show_row(int index)
{
    const SearchRow* row = m_model->row_at(index);
    if (!row)
        return;
    set_title(qt(row_title(*row)));
    highlight(*row);
}

// Shows the field text. For a result row it marks every match of the row's word under the current
// options, then marks the row's own span in the accent colour. Pin rows get the text with no
// marks.
void SearchReplaceWindow::highlight(const SearchRow& row)
{
    const search::Occurrence& occurrence = row.occurrence;
    const PreviewPositions preview(occurrence.slide_text);
    m_preview->setPlainText(preview.text);
    QList<QTextEdit::ExtraSelection> marks;
    if (!row.is_pin()) {
        const QColor white("#ffffff");
        try {
            const search::SearchPattern pattern(occurrence.word, options());
            for (const RegexMatch& match : pattern.find_all(occurrence.slide_text)) {
                // match.whole holds UTF-8 byte offsets. Measuring the prefix with text::length
                // turns each offset into characters, which PreviewPositions then maps to UTF-16.
                const auto start = static_cast<long long>(
                    text::length(std::string_view(occurrence.slide_text).substr(0, match.whole.begin)));
                const auto end = static_cast<long long>(
                    text::length(std::string_view(occurrence.slide_text).substr(0, match.whole.end)));
                marks.append(mark(m_preview, preview, start, end, QColor(match_background), white));
            }
        } catch (const search::PatternError& error) {
            // The options changed since the search and the token no longer compiles: the row's own span still shows.
            search_log()->debug("No match highlight: {}", error.what());
        }
        marks.append(mark(
            m_preview, preview, occurrence.start, occurrence.end, QColor(DEFAULT_THEME.accent), QColor(current_text)));
        QTextCursor cursor(m_preview->document());
        // Scrolls so that up to 40 characters before the occurrence show. A start of 100 puts the
        // cursor at character 60; a start of 15 clamps to 0.
        cursor.setPosition(preview.position(std::max(0, occurrence.start - scroll_context)));
        m_preview->setTextCursor(cursor);
        m_preview->ensureCursorVisible();
    }
    // For a pin row the list is empty, which also removes the marks of the previous row.
    m_preview->setExtraSelections(marks);
}

void SearchReplaceWindow::next_result()
{
    // F3 with no selection picks row 0, and from the last row it wraps to row 0.
    if (const auto row = next_row(selected_row(), m_model->rowCount()))
        select_row(*row);
}

void SearchReplaceWindow::go_to_selected()
{
    // Pin rows may be opened too, since only the slide index is used.
    const SearchRow* row = selected();
    if (!row)
        return;
    const int slide = row->occurrence.slide_idx;
    // Each step catches its own failure and logs it, so a failed goto still calls on_goto and no
    // exception leaves the Qt slot.
    try {
        m_controller->goto_index(slide);
    } catch (const std::exception& error) {
        search_log()->error("Could not go to slide {}: {}", slide + 1, error.what());
    }
    try {
        if (m_on_goto)
            m_on_goto(slide);
    } catch (const std::exception& error) {
        search_log()->error("Search on_goto callback failed: {}", error.what());
    }
}

void SearchReplaceWindow::changed()
{
    try {
        if (m_on_updated)
            m_on_updated();
    } catch (const std::exception& error) {
        search_log()->error("Search on_updated callback failed: {}", error.what());
    }
    // The search runs again with the field texts as they are now, so the rows rebuild and any
    // SearchRow pointer taken before this call is invalid.
    run_search();
}

void SearchReplaceWindow::set_notice(const QString& text, bool warning)
{
    m_notice->setText(text);
    set_named_style(m_notice, warning ? "Danger.TLabel" : "TLabel");
    // An empty text hides the line; a warning uses the danger style.
    m_notice->setVisible(!text.isEmpty());
}

// Empty while the notice is hidden, even if an older text is still set on the label.
QString SearchReplaceWindow::notice() const { return m_notice->isVisible() ? m_notice->text() : QString(); }

void SearchReplaceWindow::report(search::FoundEdit result, const search::Occurrence& found, const char* what)
{
    const QString slide = QString::number(found.slide_idx + 1);
    switch (result) {
    case search::FoundEdit::applied:
        set_notice({}, false);
        changed();
        return;
    case search::FoundEdit::refused:
        set_notice(QString("Live Lock is on: %1 was refused and nothing changed.").arg(what), true);
        return;
    case search::FoundEdit::invalid_pattern:
        set_notice(
            QString("\"%1\" is not a valid pattern with the options now ticked: nothing changed.").arg(qt(found.word)),
            true);
        return;
    case search::FoundEdit::stale:
        run_search();
        set_notice(QString("The show changed since this search (slide %1 no longer holds the text found there): "
                           "nothing changed. The search was run again; check the result and try once more.")
                       .arg(slide),
            true);
        return;
    }
}

void SearchReplaceWindow::replace_this_occurrence()
{
    const SearchRow* row = selected_result();
    if (!row)
        return;
    // A copy: the rows are rebuilt by the search the report may run.
    const search::Occurrence found = row->occurrence;
    // The controller gets the row's occurrence, the replacement and the clean spaces choice, and
    // its outcome goes straight to report().
    report(
        m_controller->replace_found_span(found, m_replace->text().toStdString(), clean_spaces()), found, "the replace");
}

void SearchReplaceWindow::replace_in_this_slide()
{
    const SearchRow* row = selected_result();
    if (!row)
        return;
    const search::Occurrence found = row->occurrence;
    // The current options go along too, so the slide is searched again with the boxes ticked now,
    // not those of the original search.
    report(m_controller->replace_all_in_found_slide(found, m_replace->text().toStdString(), options(), clean_spaces()),
        found, "the replace");
}

namespace {
    // counted(1, "occurrence", "occurrences") gives "1 occurrence"; a count of 3 gives "3
    // occurrences".
    QString counted(std::size_t count, const char* one, const char* many)
    {
        return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
    }
} // namespace

void SearchReplaceWindow::replace_all_results()
{
    // A selected result row is required even though every result row is replaced.
    if (!selected_result())
        return;
    std::vector<search::Occurrence> occurrences;
    // A set, so slides hit several times count once: results in slides 2, 2 and 7 give "3
    // occurrences in 2 slides".
    std::set<int> slides;
    for (const SearchRow& row : m_model->rows())
        if (!row.is_pin()) {
            occurrences.push_back(row.occurrence);
            slides.insert(row.occurrence.slide_idx);
        }
    if (occurrences.empty())
        return;
    const std::string replacement = m_replace->text().toStdString();
    // Under Live Lock the controller refuses without a question; otherwise the operator sees the size first.
    if (!m_controller->is_live_locked()) {
        const QString question = QString("Replace %1 in %2 with \"%3\"?\n\nOne Undo (Ctrl+Z) restores them all.")
                                     .arg(counted(occurrences.size(), "occurrence", "occurrences"),
                                         counted(slides.size(), "slide", "slides"), qt(replacement));
        if (!m_dialogs.ask_yes_no(this, "Replace all results", question)) {
            set_notice("Nothing was replaced.", false);
            return;
        }
    }
    // The summary's counts are what was actually replaced, which can differ from the counts asked
    // about above.
    const search::BatchReplaceSummary done
        = m_controller->replace_occurrences_batch(occurrences, replacement, options(), clean_spaces());
    if (done.refused) {
        set_notice("Live Lock is on: Replace ALL results was refused and nothing changed.", true);
        return;
    }
    // The search runs again before the notice is written. set_rows leaves the notice untouched, so
    // this summary stays visible.
    changed();
    QString text
        = QString("Replaced %1 in %2; one Undo (Ctrl+Z) restores them all.")
              .arg(counted(done.occurrences, "occurrence", "occurrences"), counted(done.slides, "slide", "slides"));
    // A zero count replaces the summary sentence, but the stale part below is still added.
    if (done.occurrences == 0)
        text = "Nothing was replaced.";
    if (done.stale_fields > 0)
        text += QString(" %1 changed since the search and left alone.")
                    .arg(counted(done.stale_fields, "slide text was", "slide texts were"));
    // Shown as a warning only when some fields were left alone.
    set_notice(text, done.stale_fields > 0);
}

void SearchReplaceWindow::apply_edited_slide()
{
    // Pins are allowed here, since the whole field text is replaced rather than a span.
    const SearchRow* row = selected();
    if (!row)
        return;
    const search::Occurrence found = row->occurrence;
    // The whole preview text becomes the field's new text, passed through clean_spacing when Clean
    // spaces is ticked.
    std::string edited = m_preview->toPlainText().toStdString();
    if (clean_spaces())
        edited = search::clean_spacing(edited);
    report(m_controller->set_found_slide_text(found, edited), found, "the edit");
}

bool SearchReplaceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the preview are handled here; every other event takes the base path.
    if (watched != m_preview || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // Only these four modifiers are compared, so the keypad flag of the keypad Enter key does not
    // stop the matches below.
    const Qt::KeyboardModifiers modifiers
        = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl+Return applies the preview text whether or not Edit mode is ticked.
    if (modifiers == Qt::ControlModifier) {
        apply_edited_slide();
        return true;
    }
    // Other combinations, such as Shift+Return, reach the text box unchanged.
    if (modifiers != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    // Return applies the edit while editing, and searches again otherwise; it never breaks the line.
    if (m_edit_mode->isChecked())
        apply_edited_slide();
    else
        run_search();
    return true;
}

// The first child check box with exactly this text, or null. The "Edit mode" box is a child too,
// so it can be found the same way.
QCheckBox* SearchReplaceWindow::option(const QString& text) const
{
    for (auto* box : findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// The scope button with exactly this text, "Original", "Translation" or "Both", or null.
QRadioButton* SearchReplaceWindow::scope_choice(const QString& text) const
{
    for (auto* choice : findChildren<QRadioButton*>())
        if (choice->text() == text)
            return choice;
    return nullptr;
}

// Searches every child button, including the top band and both preview rows, and returns the first
// with exactly this text.
QPushButton* SearchReplaceWindow::button(const QString& text) const
{
    for (auto* candidate : findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// The text currently above the preview: a row title, a list title or "No selection".
QString SearchReplaceWindow::preview_title() const { return m_title->text(); }

} // namespace vormelle::ui
