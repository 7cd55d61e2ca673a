#pragma once

#include "ui/search_results.h"

#include <QAbstractTableModel>

#include <vector>

namespace vormelle::ui {

// The search window's result list: columns "Word", "In", "Slide" and "Slide preview". Texts are made only for the
// rows the view paints, so thousands of results list at once.
class SearchResultsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<SearchRow> rows);
    const std::vector<SearchRow>& rows() const { return m_rows; }
    const SearchRow* row_at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SearchRow> m_rows;
};

} // namespace vormelle::ui
