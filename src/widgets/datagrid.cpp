/*
 * Builds the read-only grid over a query: a table view whose cells are painted by a delegate in
 * fixed colours, and whose row header draws a triangle at the current row. setQuery wraps the
 * query in a QueryModel and links the two current rows. The query's currentChanged moves the grid
 * through followQuery, and the selection model's currentChanged moves the query through
 * followGrid. The shared m_syncing flag stops each from echoing the other. Column widths come from
 * field types once per column count over an open query, tracked in m_sizedColumns, so a reset with
 * the same columns keeps widths the user set.
 */
#include "widgets/datagrid.h"

#include "db/query.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vaha::ui {
namespace {

const QColor kCell(0xF5, 0xF0, 0xDC);     // light beige
const QColor kFixed(0xBF, 0xDB, 0xF2);    // light blue
const QColor kFocused(0x9E, 0xE0, 0x9E);  // green
const QColor kSelected(0xFF, 0xF2, 0x80); // yellow

// Paints every cell's background itself, so the view's own highlight never shows: green only for
// the current cell while the view has focus, yellow for other selected cells, beige otherwise.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The delegate's parent is the view, since the constructor passes this; with any other
        // parent no cell counts as current.
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        QColor background = kCell;
        const bool current = view && view->currentIndex() == index;
        if (current && view->hasFocus())
            background = kFocused;
        else if (option.state & QStyle::State_Selected)
            background = kSelected;
        painter->fillRect(option.rect, background);
        // The base class reads the cell's data into the option itself.
        QStyleOptionViewItem opt(option);
        // Selected and focus states are cleared so the base class draws neither its highlight nor
        // a focus frame over the fill; the text is drawn black on every background.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.palette.setColor(QPalette::Text, Qt::black);
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

// The row indicator: a small triangle in front of the current row.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

protected:
    // Each section is filled light blue with a darker frame. Only the section whose index equals
    // the view's current row gets the triangle, which is why followQuery and followGrid repaint
    // this header on every move.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->fillRect(rect, kFixed);
        painter->setPen(kFixed.darker(130));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        if (view && view->currentIndex().row() == logicalIndex) {
            const QPoint c = rect.center();
            // The triangle points right: for a centre at (50, 20) its corners are (47, 16), (52,
            // 20) and (47, 24).
            const QPolygon arrow({c + QPoint(-3, -4), c + QPoint(2, 0), c + QPoint(-3, 4)});
            painter->setBrush(Qt::black);
            painter->setPen(Qt::black);
            painter->drawPolygon(arrow);
        }
    }
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    // Set first, so the header settings below apply to the indicator header rather than to the
    // stock one.
    setVerticalHeader(new IndicatorHeader(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    // Rows are the font's height plus 6 pixels: a 16-pixel font gives 22-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // The titles are painted by the stock header, so they get the indicator's blue and darker
    // border through a style sheet.
    horizontalHeader()->setStyleSheet(
        QStringLiteral(
            "QHeaderView::section { background: %1; border: 1px solid %2; padding: 2px; }")
            .arg(kFixed.name(), kFixed.darker(130).name()));
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kCell);
    setPalette(pal);
    // A click on a title is passed on with the column's index. A double click on the row indicator
    // counts as a double click on the grid.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DataGrid::gridDoubleClicked);
}

// Emits after the base class has handled the event, for every left double click on the viewport,
// including below the last row and on an empty grid.
void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The view itself reports double clicks on cells only.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT gridDoubleClicked();
}

void DataGrid::setRowSelect(bool rowSelect) {
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
}

// The old selection model is fetched before setModel, which makes a new one, and deleted after it,
// since setModel leaves the old one alive.
void DataGrid::setQuery(db::Query* query) {
    m_query = query;
    // Reset to -1 so the first reset over an open query sizes the columns even when their count
    // matches the previous query's.
    m_sizedColumns = -1;
    m_model = new QueryModel(query, this);
    QItemSelectionModel* old = selectionModel();
    setModel(m_model);
    delete old;
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Widths are set once for a query's columns: a column the user widened keeps its
        // width when the query is opened again (a new filter, a sort).
        if (m_query && m_query->isOpen() && m_model->columnCount() != m_sizedColumns)
            applyColumnWidths();
        // After every reset the grid's current cell is put back on the query's row, or cleared
        // when the query has gone.
        followQuery(m_query ? m_query->position() : -1);
    });
    connect(query, &db::Query::currentChanged, this, &DataGrid::followQuery);
    // This must follow setModel: it connects the new selection model, not the deleted one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { followGrid(current); });
    applyColumnWidths();
}

// Needs setQuery first, because m_model is null before it. The reset inside setColumns still sees
// the old count and may skip sizing, so the count is forgotten and widths are applied here.
void DataGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    m_sizedColumns = -1;
    applyColumnWidths();
}

// Widths given in a GridColumn win. Other columns get a width in digits: 18 for date-time, 10 for
// dates and for columns without a field, 9 for numbers, and a text field's length held within 4 to
// 30.
void DataGrid::applyColumnWidths() {
    if (!m_model || !m_query)
        return;
    // A column is as wide as its field's display width in digits, or its title.
    const QFontMetrics fm(font());
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int given = c < m_model->columns().size() ? m_model->columns()[c].width : -1;
        if (given > 0) {
            setColumnWidth(c, given);
            continue;
        }
        int chars = 10;
        const int field = m_model->fieldOfColumn(c);
        if (field >= 0 && m_query->isOpen()) {
            const db::Field& f = m_query->field(field);
            if (f.type == db::FieldType::DateTime)
                chars = 18;
            else if (f.type == db::FieldType::Date)
                chars = 10;
            else if (f.isNumeric())
                chars = 9;
            else
                chars = int(std::clamp<qint64>(f.length, 4, 30));
        }
        // Example: a text field of length 50 is clamped to 30, so with a 7-pixel digit the width
        // is 30 × 7 + 8 = 218 pixels, unless the title plus 12 pixels is wider.
        const int width = chars * digit + 8;
        const QString title = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        setColumnWidth(c, qMax(width, fm.horizontalAdvance(title) + 12));
    }
    // Only widths over an open query count; over a closed one the next reset sizes the columns
    // again.
    m_sizedColumns = m_query->isOpen() ? m_model->columnCount() : -1;
}

// Keeps the current column, or uses column 0 when there is none. A position out of range, such as
// -1, clears the current cell.
void DataGrid::followQuery(int position) {
    if (m_syncing || !m_model)
        return;
    // Set while the grid moves, so the followGrid that setCurrentIndex triggers does not move the
    // query back.
    m_syncing = true;
    const int column = qMax(0, currentIndex().column());
    if (position >= 0 && position < m_model->rowCount())
        setCurrentIndex(m_model->index(position, column));
    else
        selectionModel()->clearCurrentIndex();
    verticalHeader()->viewport()->update();
    m_syncing = false;
}

// The header is repainted first, even while syncing, because the triangle follows the grid's
// current row whichever side moved.
void DataGrid::followGrid(const QModelIndex& current) {
    verticalHeader()->viewport()->update();
    if (m_syncing || !m_query || !current.isValid())
        return;
    m_syncing = true;
    if (current.row() != m_query->position())
        m_query->moveTo(current.row());
    m_syncing = false;
}

} // namespace vaha::ui
