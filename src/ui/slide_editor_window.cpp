/*
 * Lays out the slide editor: a title row with navigation and save buttons, a status line, and a
 * vertical splitter holding the slide table above three edit boxes and a grid of command buttons.
 * Each button runs the command passed under its text, if there is one. set_rows updates the table
 * in place from prepared rows and recolours only rows whose tag changed. select_row selects a row
 * without reporting it, so only the operator's own selections reach the presenter's callback.
 */
#include "ui/slide_editor_window.h"

#include "ui/console_style.h"
#include "ui/qt_text.h"
#include "ui/slide_editor_rows.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vormelle::ui {

namespace {
    // Layout of one table column: its heading, starting width, minimum, and whether its header and
    // cells are centred.
    struct EditorColumn {
        const char* heading;
        int width;
        int minimum;
        bool centred;
    };
    // In the same order as EditorRow's five columns.
    constexpr std::array<EditorColumn, 5> editor_columns { {
        { "#", 48, 42, true },
        { "Marks", 126, 110, true },
        { "Original", 330, 220, false },
        { "Translation 1", 260, 180, false },
        { "Translation 2", 260, 180, false },
    } };

    QPlainTextEdit* make_editor_box()
    {
        auto* box = new QPlainTextEdit;
        // Wraps at word boundaries, and anywhere for a word longer than the box, so no horizontal
        // scrolling is needed.
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // As in the main window: Ctrl+Z is the controller's undo, not the box's.
        box->setUndoRedoEnabled(false);
        // Tab moves focus instead of typing a tab character.
        box->setTabChangesFocus(true);
        box->setFont(QFont(box->font().family(), 11));
        // Seven lines when the window has room; never fewer than four, so the buttons below always fit.
        box->setMinimumHeight(box->fontMetrics().lineSpacing() * 4 + 12);
        return box;
    }
} // namespace

// A separate top-level window that is still a child of the console, so deleting the console takes
// it along.
SlideEditorWindow::SlideEditorWindow(
    QWidget* console, const std::map<QString, std::function<void()>>& commands, std::function<void()> on_select)
    : QWidget(console, Qt::Window)
    , m_on_select(std::move(on_select))
{
    setWindowTitle("Slide / translation editor");
    setObjectName("slide_editor");
    resize(1180, 740);
    setMinimumSize(920, 620);
    setStyleSheet(indicator_style_sheet(DEFAULT_THEME));

    auto make_button = [&](const QString& text, const char* style) {
        auto* button = new QPushButton(text);
        set_named_style(button, style);
        // A button whose text has no command stays unconnected. The command is copied into the
        // connection because the map is only borrowed for this constructor.
        if (const auto found = commands.find(text); found != commands.end())
            connect(button, &QPushButton::clicked, this, [action = found->second] { action(); });
        return button;
    };

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(3);
    m_title = new QLabel("Slide editor");
    set_named_style(m_title, "Title.TLabel");
    top->addWidget(m_title, 1);
    top->addWidget(make_button("Prev", "TButton"));
    top->addWidget(make_button("Next", "TButton"));
    // Under Live Lock the table, Prev and Next only browse; this is the one control of the window that puts the
    // selected slide on the audience's screen.
    top->addWidget(make_button("Go to selected", "TButton"));
    top->addWidget(make_button("Save edit", "Accent.TButton"));
    body->addLayout(top);
    m_status = new QLabel;
    m_status->setObjectName("editor_status");
    set_named_style(m_status, "Muted.TLabel");
    // A long message must never widen the window or push its buttons.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    body->addWidget(m_status);

    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName("editor_pane");
    split->setHandleWidth(8);
    split->setChildrenCollapsible(false);

    m_tree = new QTreeWidget;
    m_tree->setObjectName("editor_tree");
    // The column count comes from the column table, so it matches the five row texts.
    m_tree->setColumnCount(static_cast<int>(editor_columns.size()));
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    // One row at a time, so on_tree_select reads only the first selected item.
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumHeight(240);
    QStringList headings;
    for (const auto& column : editor_columns)
        headings << column.heading;
    m_tree->setHeaderLabels(headings);
    // The header applies this one minimum, the first column's, to every section.
    m_tree->header()->setMinimumSectionSize(editor_columns[0].minimum);
    m_tree->header()->setStretchLastSection(true);
    for (int column = 0; column < static_cast<int>(editor_columns.size()); ++column) {
        m_tree->setColumnWidth(column, editor_columns[static_cast<std::size_t>(column)].width);
        if (editor_columns[static_cast<std::size_t>(column)].centred)
            m_tree->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    // The table only reads: no key of it may change a slide, and its arrows stay the live keys.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // m_selecting is true only inside select_row, so selections made by refresh do not report back
    // as the operator's choice.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_selecting && m_on_select)
            m_on_select();
    });
    split->addWidget(m_tree);

    auto* lower = new QWidget;
    auto* lower_layout = new QVBoxLayout(lower);
    lower_layout->setContentsMargins(0, 0, 0, 0);
    lower_layout->setSpacing(6);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    auto add_box = [&](const QString& caption, const char* name) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(caption);
        QFont bold = label->font();
        bold.setPointSize(11);
        bold.setBold(true);
        label->setFont(bold);
        column->addWidget(label);
        auto* box = make_editor_box();
        box->setObjectName(name);
        column->addWidget(box, 1);
        boxes->addLayout(column, 1);
        return box;
    };
    m_source = add_box("Original", "editor_source");
    m_translation = add_box("Translation 1", "editor_translation");
    m_secondary = add_box("Translation 2", "editor_secondary");
    lower_layout->addLayout(boxes, 1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const std::array<std::array<std::pair<const char*, const char*>, 3>, 3> rows { {
        { { { "Save current slide", "Accent.TButton" }, { "Translate missing 1", "TButton" },
            { "Translate missing 2", "TButton" } } },
        { { { "Add slide", "TButton" }, { "Insert BLACK", "TButton" }, { "Pin / unpin", "TButton" } } },
        { { { "Validate T1", "TButton" }, { "Validate T2", "TButton" }, { "Lock / unlock", "TButton" } } },
    } };
    // Three rows of three buttons, then Cancel translation and Delete current each span all three
    // columns on rows 3 and 4.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int column = 0; column < 3; ++column) {
            const auto& [text, style] = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            grid->addWidget(make_button(text, style), row, column);
        }
    grid->addWidget(make_button("Cancel translation", "TButton"), 3, 0, 1, 3);
    grid->addWidget(make_button("Delete current", "Danger.TButton"), 4, 0, 1, 3);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    lower_layout->addLayout(grid);
    lower_layout->addSpacing(2);
    // The layout's own minimum (boxes and buttons), never less than 260: a fixed minimum below it would let the
    // buttons cover the boxes.
    lower->setMinimumHeight(std::max(260, lower_layout->minimumSize().height()));
    split->addWidget(lower);
    // Starting heights of the table and the lower half. The operator can then drag the handle, but
    // neither side collapses.
    split->setSizes({ 380, 320 });
    body->addWidget(split, 1);
}

QPushButton* SlideEditorWindow::button(const QString& text) const
{
    // Searches every descendant push button and returns the first whose text matches, or null when
    // none does.
    for (auto* candidate : findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

void SlideEditorWindow::set_rows(const std::vector<EditorRow>& rows)
{
    const int wanted = static_cast<int>(rows.size());
    // Rows past the show's end go from the bottom, so every remaining row keeps its position as its id.
    while (m_tree->topLevelItemCount() > wanted)
        delete m_tree->takeTopLevelItem(m_tree->topLevelItemCount() - 1);
    for (int index = 0; index < wanted; ++index) {
        const EditorRow& row = rows[static_cast<std::size_t>(index)];
        QTreeWidgetItem* item = m_tree->topLevelItem(index);
        if (!item) {
            item = new QTreeWidgetItem;
            // The id read by the presenter's on_tree_select. It is set once at creation and stays
            // right because rows are only added and removed at the end.
            item->setData(0, Qt::UserRole, QString::number(index));
            for (int column = 0; column < static_cast<int>(editor_columns.size()); ++column)
                if (editor_columns[static_cast<std::size_t>(column)].centred)
                    item->setTextAlignment(column, Qt::AlignCenter);
            m_tree->addTopLevelItem(item);
        }
        for (int column = 0; column < static_cast<int>(row.columns.size()); ++column) {
            const QString text = qt(row.columns[static_cast<std::size_t>(column)]);
            // Only changed texts are written, so a refresh does not repaint cells that stay the
            // same.
            if (item->text(column) != text)
                item->setText(column, text);
        }
        const QString tag = qt(row.tag);
        // The tag last coloured is kept in column 1's user data. An item never tagged has no valid
        // data there, so it is coloured once even for the empty tag.
        if (item->data(1, Qt::UserRole).toString() == tag && item->data(1, Qt::UserRole).isValid())
            continue;
        item->setData(1, Qt::UserRole, tag);
        const EditorRowColors colors = editor_row_colors(row.tag);
        for (int column = 0; column < static_cast<int>(row.columns.size()); ++column) {
            // An empty colour string means the default brush, as for rows with no tag.
            item->setBackground(column, *colors.background ? QBrush(QColor(colors.background)) : QBrush());
            item->setForeground(column, *colors.text ? QBrush(QColor(colors.text)) : QBrush());
        }
    }
}

bool SlideEditorWindow::select_row(int index)
{
    // An index out of range, including a negative one, gives null and so false.
    QTreeWidgetItem* item = m_tree->topLevelItem(index);
    if (!item)
        return false;
    // Stops itemSelectionChanged from calling the presenter back while this selection is made.
    m_selecting = true;
    m_tree->setCurrentItem(item);
    item->setSelected(true);
    // Keeps the selected row in view, since refresh may select a row far from the visible part.
    m_tree->scrollToItem(item);
    m_selecting = false;
    return true;
}

} // namespace vormelle::ui
