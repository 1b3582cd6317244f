#pragma once

#include "overview/summarytable.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace vaha::overview {

// A summary table for a view: numbers right-aligned, negative balances in red, the total row in
// bold at the end. Qt::UserRole gives a cell's sort key, kTicketIdRole the row's ticket.
class SummaryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kTicketIdRole = Qt::UserRole + 1;
    static constexpr int kTotalRole = Qt::UserRole + 2;

    explicit SummaryTableModel(QObject* parent = nullptr);

    void setTable(SummaryTable table);
    const SummaryTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const TableRow* row(int index) const;
    SummaryTable m_table;
};

// Sorts by the cells' sort keys and keeps the total row last in either direction.
class SummarySortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SummarySortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace vaha::overview
