/*
 * Presents a query as a flat table. Columns map to field indexes: either all fields in order, or
 * the given GridColumns by field name, with cells shown in dark red italics when a mark field
 * holds the mark's value. The map is rebuilt in one model reset when the query opens, closes, is
 * reordered or destroyed, and when the columns change. Rows and cell texts are read from the query
 * on each call.
 */
#include "widgets/querymodel.h"

#include "db/query.h"

#include <QColor>
#include <QFont>

namespace vaha::ui {

QueryModel::QueryModel(db::Query* query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {
    connect(query, &db::Query::opened, this, &QueryModel::rebind);
    connect(query, &db::Query::closed, this, &QueryModel::rebind);
    connect(query, &db::Query::reordered, this, &QueryModel::rebind);
    connect(query, &QObject::destroyed, this, &QueryModel::rebind);
    rebind();
}

void QueryModel::setColumns(const QList<GridColumn>& columns) {
    m_columns = columns;
    rebind();
}

void QueryModel::rebind() {
    beginResetModel();
    m_fieldIndex.clear();
    m_markField.clear();
    // With no open query both maps stay empty. The model then has no rows, and has columns only
    // when GridColumns are set; their cells are empty.
    if (m_query && m_query->isOpen()) {
        if (m_columns.isEmpty()) {
            for (int i = 0; i < m_query->fieldCount(); ++i)
                m_fieldIndex.append(i);
        } else {
            for (const GridColumn& c : m_columns) {
                // A negative index from fieldIndex leaves that column's cells empty, because
                // data() returns nothing for it.
                m_fieldIndex.append(m_query->fieldIndex(c.fieldName));
                // Columns without a mark get -1, which keeps this list the same length as
                // m_columns, so a column's index finds its own entry.
                m_markField.append(c.mark ? m_query->fieldIndex(c.mark->field) : -1);
            }
        }
    }
    endResetModel();
}

int QueryModel::fieldOfColumn(int column) const {
    return m_fieldIndex.value(column, -1);
}

// True only when the row's text in the mark field equals the mark's value. Entries of -1, and
// columns past the list, are never marked.
bool QueryModel::isMarked(const QModelIndex& index) const {
    const int field = m_markField.value(index.column(), -1);
    return field >= 0 &&
           m_query->stringAt(index.row(), field) == m_columns[index.column()].mark->value;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // With GridColumns set, their count is the column count even while the query is closed.
    return m_columns.isEmpty() ? int(m_fieldIndex.size()) : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_query || !m_query->isOpen())
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_query->displayTextAt(index.row(), field);
    case Qt::TextAlignmentRole: {
        // A column's own alignment wins; otherwise numbers go right and all else left, always
        // centred vertically.
        if (index.column() < m_columns.size() && m_columns[index.column()].cellAlignment)
            return QVariant::fromValue(*m_columns[index.column()].cellAlignment | Qt::AlignVCenter);
        const bool right = m_query->field(field).isNumeric();
        return QVariant::fromValue((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    // Marked cells get an italic font, dark red text and the mark's tool tip. For unmarked cells
    // all three are left to the view.
    case Qt::FontRole:
        if (isMarked(index)) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        return isMarked(index) ? QVariant(QColor(0xb0, 0, 0)) : QVariant();
    case Qt::ToolTipRole:
        return isMarked(index) ? QVariant(m_columns[index.column()].mark->toolTip) : QVariant();
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows have no titles: display gives an empty string, other roles nothing.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const GridColumn* column = section < m_columns.size() ? &m_columns[section] : nullptr;
    switch (role) {
    // Title order: the column's caption, else the field's name in the query, else the column's
    // field name when the query lacks it.
    case Qt::DisplayRole: {
        if (column && !column->caption.isEmpty())
            return column->caption;
        const int field = fieldOfColumn(section);
        if (field >= 0)
            return m_query->field(field).name;
        return column ? column->fieldName : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (column && column->titleAlignment)
            return QVariant::fromValue(*column->titleAlignment | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace vaha::ui
