// Every item model of the program under QAbstractItemModelTester, filled from the demo data on
// the test server: the grid's model over a query while it opens, sorts, refreshes and closes;
// the overview's tables and their sorting proxy over each grouping and the mass balance; the
// search list while the typed text filters it. A view is attached to each, so the resets also
// run through a view's own bookkeeping.
#include "db/connection.h"
#include "db/query.h"
#include "lookup/searchlistmodel.h"
#include "lookup/searchlists.h"
#include "lookup/searchrules.h"
#include "lookup/searchtext.h"
#include "overview/intake.h"
#include "overview/massbalance.h"
#include "overview/summarymodel.h"
#include "overview/summarytable.h"
#include "support/connecteddatabase.h"
#include "widgets/querymodel.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QListView>
#include <QTableView>
#include <QTest>

using namespace vaha;

namespace {

using Tester = QAbstractItemModelTester;
// In QtTest mode each violation the tester finds fails the test function that is running.
constexpr auto kReport = QAbstractItemModelTester::FailureReportingMode::QtTest;

// Demo tickets lie within the last three months, as loaded today.
overview::DateRange demoRange() {
    // Going four months back covers the demo's three months with room to spare at either end.
    const QDate today = QDate::currentDate();
    return {today.addMonths(-4), today};
}

} // namespace

// The slots share one ConnectedDatabase, loaded with the demo data once; queryModelFollowsItsQuery
// inserts one ticket and deletes it again before it ends.
class TestModels : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

private Q_SLOTS:
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        m_data->database().loadDemoData();
    }

    void queryModelFollowsItsQuery() {
        // Allocated on the heap so it can be deleted partway through; the model must then empty
        // itself without touching the deleted query.
        auto* query = new db::Query(m_data->connection());
        query->addLine(
            QStringLiteral("select id, cislodokla, datum, nazevpodni, netto from vazlab"));
        ui::QueryModel model(query);
        Tester tester(&model, kReport);
        QTableView view;
        view.setModel(&model);
        view.resize(600, 300);
        view.show();
        // With the view exposed, every reset and row change also passes through the view's layout.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        query->open();
        QVERIFY(model.rowCount() > 10);
        QCOMPARE(model.columnCount(), 5);
        // Field names in mixed case, one of them repeated; after each sort the model's row count
        // must equal the query's record count.
        for (const char* field : {"NETTO", "nazevpodni", "DATUM", "NETTO", "id"}) {
            query->sortBy(QString::fromLatin1(field));
            QCOMPARE(model.rowCount(), query->recordCount());
        }

        // The grid's own columns, one the query lacks, then the list refreshed.
        model.setColumns({{QStringLiteral("CISLODOKLA"), QStringLiteral("Číslo"), {}, {}, -1},
                          {QStringLiteral("NEMA"), {}, {}, {}, -1},
                          {QStringLiteral("NETTO"), {}, Qt::AlignRight, Qt::AlignRight, -1}});
        // Three set columns, one of them NEMA, which the query lacks; fieldOfColumn reports -1 for
        // it, yet the model still shows three columns.
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.fieldOfColumn(1), -1);
        const int before = model.rowCount();
        m_data->database().exec(QStringLiteral("insert into vazlab (cislodokla, datum, netto) "
                                               "values (9999, curdate(), 1.5)"));
        // Closing empties the model, and reopening picks up the inserted ticket, so the count
        // grows by exactly one.
        query->close();
        QCOMPARE(model.rowCount(), 0);
        query->open();
        QCOMPARE(model.rowCount(), before + 1);

        // A refresh while the views are held still: they follow once, at the end.
        query->disableControls();
        query->close();
        query->open();
        query->sortBy(u"CISLODOKLA");
        query->enableControls();
        QCOMPARE(model.rowCount(), before + 1);

        // Once the query is deleted, the model has no rows but keeps its three set columns.
        delete query;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 3);
        // Removes the extra ticket so the other slots see only the demo data.
        m_data->database().exec(QStringLiteral("delete from vazlab where cislodokla = 9999"));
    }

    void summaryModelsOverEveryTable() {
        overview::SummaryTableModel model;
        overview::SummarySortModel sorted;
        // One tester on the source model and one on the proxy check both of them through every
        // reset and sort.
        sorted.setSourceModel(&model);
        Tester sourceTester(&model, kReport);
        Tester sortedTester(&sorted, kReport);
        QTableView view;
        view.setModel(&sorted);
        view.setSortingEnabled(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const overview::DateRange range = demoRange();
        std::vector<overview::SummaryTable> tables;
        // Six intake groupings, then the balance table, the uncovered table and an empty table,
        // make nine tables in all.
        for (const overview::Grouping grouping :
             {overview::Grouping::Day, overview::Grouping::Week, overview::Grouping::Month,
              overview::Grouping::Commodity, overview::Grouping::Partner,
              overview::Grouping::Warehouse})
            tables.push_back(overview::overviewTable(
                overview::loadIntakeOverview(*m_data->connection(), range, grouping)));
        const overview::MassBalance balance =
            overview::loadMassBalance(*m_data->connection(), range, overview::BalancePeriod::Month);
        // The uncovered table must have rows for this test to exercise it.
        QVERIFY(!balance.uncovered.empty());
        tables.push_back(overview::balanceTable(balance));
        tables.push_back(overview::uncoveredTable(balance.uncovered));
        // An empty SummaryTable checks both models with no rows and no total row.
        tables.push_back(overview::SummaryTable{});

        for (overview::SummaryTable& table : tables) {
            const QString title = table.title;
            // Taken before the table is moved into the model: its rows plus one if it has a total,
            // so 12 rows with a total expect 13.
            const int rows = int(table.rows.size()) + (table.total ? 1 : 0);
            model.setTable(std::move(table));
            QCOMPARE(sorted.rowCount(), rows);
            for (int column = 0; column < model.columnCount(); ++column) {
                for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                    // Sorts through the view as a header click would, each column in both
                    // directions.
                    view.sortByColumn(column, order);
                    if (model.table().total) // the total row stays last either way
                        QVERIFY2(sorted.index(rows - 1, 0)
                                     .data(overview::SummaryTableModel::kTotalRole)
                                     .toBool(),
                                 qPrintable(title));
                }
            }
        }
    }

    void searchListFollowsTheTypedText() {
        db::Query query(m_data->connection());
        query.addLine(QStringLiteral("select nazevpodni from adresar order by nazevpodni"));
        query.open();
        const lookup::LocaleText text;
        lookup::SearchLists lists;
        // Built from column 0 of the query; more than five values give the filter something to
        // narrow down.
        lists.build(query, 0, text);
        QVERIFY(lists.count() > 5);

        lookup::SearchListModel model(lists);
        Tester tester(&model, kReport);
        QListView view;
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        struct Typed {
            const char* text;
            bool partOfText;
        };
        // The texts cover empty input with either flag, mixed case, punctuation and a longer
        // phrase, each passed to filterValues with its partOfText flag.
        for (const Typed typed :
             {Typed{"", false}, Typed{"ZD", true}, Typed{"zem", true}, Typed{"s.r.o.", true},
              Typed{"nic takového", true}, Typed{"", true}, Typed{"A", false}}) {
            const std::vector<int> shown =
                lookup::filterValues(QString::fromUtf8(typed.text), typed.partOfText, lists, text);
            // setShown replaces the shown indices, and each row must show the list value at that
            // index, in the order given.
            model.setShown(shown);
            QCOMPARE(model.rowCount(), int(shown.size()));
            for (int row = 0; row < model.rowCount(); ++row)
                QCOMPARE(model.index(row).data().toString(), lists.value(shown[std::size_t(row)]));
        }
        // An empty selection leaves the model with no rows.
        model.setShown({});
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestModels)
#include "tst_models.moc"
