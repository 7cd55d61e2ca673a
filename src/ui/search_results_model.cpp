/*
 * Presents a vector of search rows to a QTableView as a flat four-column table. set_rows swaps in
 * a whole new list inside a model reset. row_at is the bounds-checked way the window maps a view
 * row back to its SearchRow. Cell texts are built in data() only when the view asks for them, so
 * no per-row strings are stored.
 */
#include "ui/search_results_model.h"

#include <array>

namespace vormelle::ui {

namespace {
    // The order here fixes the column numbers data() switches on: 0 word, 1 field tag, 2 slide
    // number, 3 preview.
    constexpr std::array<const char*, 4> headings { "Word", "In", "Slide", "Slide preview" };
}

void SearchResultsModel::set_rows(std::vector<SearchRow> rows)
{
    // A full reset rather than row inserts, so the view drops its current index and selection;
    // callers reselect afterwards.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const SearchRow* SearchResultsModel::row_at(int row) const
{
    // Null for negative or past-the-end rows, so data() and the window can pass any view row
    // without checking the count first.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has children; any valid parent has none, which keeps the model a
    // flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headings.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    const SearchRow* row = row_at(index.row());
    if (!row)
        return {};
    // Only the slide number column is centred.
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return static_cast<int>(Qt::AlignCenter);
    // The tooltip returns the same text as the cell, so a value cut off by the view's eliding can
    // be read in full by hovering.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const search::Occurrence& occurrence = row->occurrence;
    switch (index.column()) {
    case 0:
        return QString::fromStdString(occurrence.word);
    case 1:
        return QString::fromStdString(occurrence.where);
    case 2:
        // Shown from 1, matching the row titles.
        return occurrence.slide_idx + 1;
    case 3:
        return QString::fromStdString(search_preview_text(occurrence.slide_text));
    default:
        return {};
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections outside the four headings fall back to the base
    // class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= static_cast<int>(headings.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString(headings[static_cast<std::size_t>(section)]);
}

} // namespace vormelle::ui
