/*
 * Presents a SummaryTable to Qt views. Rows come first, followed by an optional total row that
 * gets the next row number. Cells supply display text, sort keys, ticket ids and styling by role.
 * SummarySortModel sorts by the cells' sort keys and keeps the total row at the bottom whichever
 * way a column is sorted.
 */
#include "overview/summarymodel.h"

#include <QBrush>
#include <QFont>

namespace vaha::overview {

SummaryTableModel::SummaryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// A full reset, because the column set may change with the grouping.
void SummaryTableModel::setTable(SummaryTable table) {
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

// With five rows and a total, indexes 0 to 4 are rows, 5 is the total, and anything else gives
// nullptr.
const TableRow* SummaryTableModel::row(int index) const {
    if (index >= 0 && index < int(m_table.rows.size()))
        return &m_table.rows[std::size_t(index)];
    if (index == int(m_table.rows.size()) && m_table.total)
        return &*m_table.total;
    return nullptr;
}

int SummaryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.rows.size()) + (m_table.total ? 1 : 0);
}

int SummaryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant SummaryTableModel::data(const QModelIndex& index, int role) const {
    const TableRow* r = row(index.row());
    // A cell missing from a short row shows as empty rather than failing.
    if (!r || index.column() < 0 || index.column() >= int(r->cells.size()))
        return {};
    const TableCell& cell = r->cells[std::size_t(index.column())];
    // The total is recognised by its position past the last ordinary row.
    const bool total = index.row() >= int(m_table.rows.size());
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::UserRole:
        return cell.sortKey;
    case kTicketIdRole:
        return r->ticketId;
    case kTotalRole:
        return total;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment(m_table.columns[std::size_t(index.column())].numeric ? Qt::AlignRight
                                                                               : Qt::AlignLeft) |
            Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The warning colour takes precedence over the grey of the total row.
        if (r->warning)
            return QBrush(QColor(255, 205, 205));
        return total ? QBrush(QColor(235, 235, 235)) : QVariant();
    case Qt::ForegroundRole:
        return r->warning ? QBrush(QColor(150, 0, 0)) : QVariant();
    case Qt::FontRole:
        if (total || r->warning) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_table.columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_table.columns[std::size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

SummarySortModel::SummarySortModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // UserRole returns TableCell::sortKey, so numbers sort by value rather than by their formatted
    // text.
    setSortRole(Qt::UserRole);
    setSortLocaleAware(true); // Czech names in Czech order
}

bool SummarySortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool leftTotal = left.data(SummaryTableModel::kTotalRole).toBool();
    const bool rightTotal = right.data(SummaryTableModel::kTotalRole).toBool();
    // Ascending, a total on the left returns rightTotal, which is false, so the total is never
    // less and ends last. Descending, the proxy reverses the result, so returning true for a total
    // on the left also puts it last.
    if (leftTotal || rightTotal) // the total stays last, whichever way the rows go
        return (sortOrder() == Qt::AscendingOrder) ? rightTotal : leftTotal;
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace vaha::overview
