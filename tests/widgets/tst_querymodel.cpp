// The grid's model over a query: captions, alignments and cells in regional format.
#include "db/connection.h"
#include "db/query.h"
#include "support/connecteddatabase.h"
#include "widgets/querymodel.h"

#include <QTest>

using namespace vaha;
using namespace vaha::db;
using vaha::ui::QueryModel;

class TestQueryModel : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

private Q_SLOTS:
    void initTestCase() { m_data = std::make_unique<test::ConnectedDatabase>(); }

    void modelShowsCaptionsAndRegionalValues() {
        // A single ticket with fractional weights, so that the formatted cells show the regional
        // decimal mark.
        m_data->database().exec(
            QStringLiteral("insert into vazlab (cislodokla, datum, brutto, tara, netto) "
                           "values (5, '2024-05-17', 30.5, 10.2, 20.3)"));
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select * from vazlab"));
        QueryModel model(&q);
        // CISLODOKLA gets a caption, NETTO none, so its header falls back to the field name in
        // lower case, and DATUM sets both alignment fields.
        model.setColumns({{QStringLiteral("CISLODOKLA"), QStringLiteral("Číslo dokl."), {}, {}, -1},
                          {QStringLiteral("NETTO"), {}, {}, Qt::AlignRight, -1},
                          {QStringLiteral("DATUM"), QStringLiteral("Datum"), Qt::AlignRight,
                           Qt::AlignHCenter, -1}});
        QCOMPARE(model.rowCount(), 0);
        q.open();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Číslo dokl."));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("netto"));
        // The value 20.3 must read "20,3" and the date "17.05.2024", day first with dots.
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("20,3"));
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(),
                 QStringLiteral("17.05.2024"));
        // CISLODOKLA has no alignment given, yet its cell must still report right alignment.
        QVERIFY(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
        q.close();
        QCOMPARE(model.rowCount(), 0);
        // Clears vazlab so that other tests start without this ticket.
        m_data->database().exec(QStringLiteral("delete from vazlab"));
    }
};

QTEST_GUILESS_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
