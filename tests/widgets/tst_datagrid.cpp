// The grid over a query as it is drawn: the cells' texts on their colours.
#include "db/query.h"
#include "support/connecteddatabase.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace vaha;

namespace {

// Tallies filled by cellPixels: total is the number of pixels examined, and the other fields count
// those that match each colour test.
struct Pixels {
    int total = 0;
    int beige = 0;
    int green = 0;
    int dark = 0;
};

// The pixels inside a cell, its border left out.
Pixels cellPixels(const QImage& image, const QRect& cell) {
    Pixels p;
    // Trimming two pixels from each side keeps grid lines and the focus frame out of the tallies;
    // a 100×30 cell is checked over 96×26 pixels.
    const QRect inside = cell.adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++p.total;
            // The fills must match exactly, so antialiased text edges count toward neither; a
            // QColor lightness below 100 on its 0–255 scale counts as dark.
            p.beige += c == QColor(0xF5, 0xF0, 0xDC);
            p.green += c == QColor(0x9E, 0xE0, 0x9E);
            p.dark += c.lightness() < 100;
        }
    }
    return p;
}

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

private Q_SLOTS:
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        // Two address rows, the second with a NULL psc, give the test a cell with text and an
        // empty cell to sample.
        m_data->database().exec(QStringLiteral("insert into adresar (ico, nazevpodni, psc) values "
                                               "('1', 'Alfa', '69701'), ('2', 'Beta', NULL)"));
    }

    void cellsShowTheirTextsOnTheirColours() {
        db::Query q(m_data->connection());
        q.addLine(QStringLiteral("select ico, nazevpodni, psc from adresar order by ico"));
        ui::DataGrid grid;
        grid.setQuery(&q);
        grid.resize(900, 200);
        q.open();
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        // The grid must be the active window so that its current cell is drawn as the focused one;
        // the next line expects that cell to be the first.
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        QCOMPARE(grid.currentIndex(), grid.model()->index(0, 0));
        // Grabbing the viewport renders the cells as painted, and visualRect gives each cell's
        // rectangle in viewport coordinates, the same space as the image.
        const QImage image = grid.viewport()->grab().toImage();
        auto cell = [&](int row, int column) {
            return cellPixels(image, grid.visualRect(grid.model()->index(row, column)));
        };

        const Pixels text = cell(1, 1); // "Beta": dark letters on beige
        QVERIFY(text.dark > 0);
        // More than half of the cell must be beige, which leaves room for the pixels of the
        // letters.
        QVERIFY(text.beige > text.total / 2);
        const Pixels null = cell(1, 2); // NULL: nothing but beige
        // A NULL cell draws no text, so every inner pixel must be the beige fill.
        QCOMPARE(null.beige, null.total);
        const Pixels current = cell(0, 0); // the focused cell: "1" on green
        QVERIFY(current.dark > 0);
        QVERIFY(current.green > current.total / 2);
        // The focused cell's green fill replaces the beige completely.
        QCOMPARE(current.beige, 0);
    }

    void widenedColumnKeepsItsWidthWhenTheQueryOpensAgain() {
        db::Query q(m_data->connection());
        q.addLine(QStringLiteral("select ico, nazevpodni, psc from adresar order by ico"));
        ui::DataGrid grid;
        grid.setQuery(&q);
        // Columns chosen as the windows choose them; one with its width given.
        grid.setColumns({{QStringLiteral("ico"), {}, {}, {}, 80},
                         {QStringLiteral("nazevpodni"), QStringLiteral("Název"), {}, {}, -1},
                         {QStringLiteral("psc"), {}, {}, {}, -1}});
        // The last field of each column entry is its width: 80 must be applied when the query
        // opens, while -1 leaves the width to the grid.
        q.open();
        QCOMPARE(grid.columnWidth(0), 80);
        const int sized = grid.columnWidth(1);
        grid.setColumnWidth(1, sized + 150); // the user drags the column's edge
        // Closing and reopening rebuilds the columns; the width set by hand must survive that, and
        // so must the given 80.
        q.close();
        q.open();
        QCOMPARE(grid.columnWidth(1), sized + 150);
        QCOMPARE(grid.columnWidth(0), 80);
        QCOMPARE(grid.model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
