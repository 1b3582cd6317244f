// Decimals typed into the entry form's number fields are stored as the server stores them:
// rounded to the column's scale on their decimal digits, half away from zero. The save posts
// and compares that value, the form shows it, and a value that rounds beyond the column is
// refused with the column's limit.
#include "db/query.h"
#include "db/tableeditor.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/rowsnapshot.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/error.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

class TestSaveDecimals : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_dir;

    // A new ticket of 2031 with `typed` written into `column` as the form writes it.
    std::unique_ptr<TicketEditor> typedInto(TicketFixture& f, const QString& column,
                                            const QString& typed) {
        auto e = std::make_unique<TicketEditor>(f.context());
        e->setTicketId(0);
        e->open();
        e->workingRow().setString(u"datum", QStringLiteral("2031-03-04"));
        e->workingRow().setDisplayText(column, typed);
        return e;
    }
    int save(TicketEditor& e) {
        TicketSave s(e);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        s.run();
        return s.ticketId();
    }

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_dir = test::makeTempDir(m_tmp);
    }

    // Every value with a 5 in the third decimal from 0,005 to 99,995, typed as moisture (two
    // decimals) and posted into the working table: the server keeps it as the form holds and
    // shows it, so the save's comparison of the two finds no difference. The table of cases is
    // the typed text with the server's own rounding of its decimal text.
    void everyHalfHundredthIsPostedAsTheServerRoundsIt() {
        TicketFixture f;
        db::Query cases(&f.context().connection);
        cases.addLine(QStringLiteral(
            "select concat(seq div 100, ',', lpad(seq mod 100, 2, '0'), '5'), "
            "cast(concat(seq div 100, '.', lpad(seq mod 100, 2, '0'), '5') as decimal(6,2)) "
            "from seq_0_to_9999 order by seq"));
        cases.open();
        QCOMPARE(cases.recordCount(), 10000);
        auto e = typedInto(f, QStringLiteral("vlhkost"), QString());
        db::TableEditor& row = e->workingRow();
        row.post();
        QStringList faults;
        for (cases.first(); !cases.eof(); cases.next()) {
            const QString typed = cases.asString(0);
            const QString server = cases.asString(1);
            try {
                row.edit();
                row.setDisplayText(u"vlhkost", typed);
                const QString shown = row.displayText(u"vlhkost");
                const RowSnapshot posted = RowSnapshot::of(row);
                e->postWorkingRow();
                db::Query stored(&f.context().connection);
                stored.addLine(QStringLiteral("select * from ") + f.context().workingTable());
                stored.open();
                const RowSnapshot kept = RowSnapshot::ofCurrentRow(stored);
                const QString keptText = stored.asString(u"vlhkost");
                if (keptText != server || shown != kept.shown(u"vlhkost") ||
                    !changedColumns(posted, kept, Compare::Values).isEmpty() ||
                    !changedColumns(posted, kept, Compare::Bytes).isEmpty())
                    faults.append(
                        QStringLiteral("%1: posted %2, shown %3, kept %4, server %5")
                            .arg(typed, posted.shown(u"vlhkost"), shown, keptText, server));
            } catch (const Error& err) {
                faults.append(typed + QStringLiteral(": ") + err.message());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 of 10000 wrong, first: %2")
                                                  .arg(faults.size())
                                                  .arg(faults.mid(0, 3).join(u'\n'))));
        // The last one is saved as posted.
        row.edit();
        const int id = save(*e);
        QCOMPARE(f.ticket(id, QStringLiteral("vlhkost")), QStringLiteral("100.00"));
    }

    // Other scales, signs, tiny values and the column's limits.
    void typedDecimals_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "" when refused
        QTest::addColumn<QString>("error");  // the message of the refusal
        QTest::newRow("moisture 1,005") << "vlhkost"
                                        << "1,005"
                                        << "1.01"
                                        << "";
        QTest::newRow("negative moisture") << "vlhkost"
                                           << "-1,005"
                                           << "-1.01"
                                           << "";
        QTest::newRow("below half a hundredth") << "vlhkost"
                                                << "-0,004"
                                                << "0.00"
                                                << "";
        QTest::newRow("many decimals") << "vlhkost"
                                       << "2,00499999999"
                                       << "2.00"
                                       << "";
        QTest::newRow("gross weight, four decimals") << "brutto"
                                                     << "20,30005"
                                                     << "20.3001"
                                                     << "";
        QTest::newRow("a tiny gross weight") << "brutto"
                                             << "0,00000001"
                                             << "0.0000"
                                             << "";
        QTest::newRow("deduction, three decimals") << "srazka_vlh"
                                                   << "0,0005"
                                                   << "0.001"
                                                   << "";
        QTest::newRow("largest moisture") << "vlhkost"
                                          << "9999,994"
                                          << "9999.99"
                                          << "";
        QTest::newRow("moisture rounding beyond its column")
            << "vlhkost"
            << "9999,995"
            << ""
            << "Hodnota 9999,995 je mimo rozsah sloupce VLHKOST (nejvýše 9999,99).";
        QTest::newRow("negative moisture rounding beyond its column")
            << "vlhkost"
            << "-9999,995"
            << ""
            << "Hodnota -9999,995 je mimo rozsah sloupce VLHKOST (nejvýše 9999,99).";
        QTest::newRow("gross weight rounding beyond its column")
            << "brutto"
            << "9999999999,99995"
            << ""
            << "Hodnota 9999999999,99995 je mimo rozsah sloupce BRUTTO (nejvýše 9999999999,9999).";
    }
    void typedDecimals() {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        TicketFixture f;
        try {
            auto e = typedInto(f, column, typed);
            QVERIFY2(error.isEmpty(), "accepted");
            const int id = save(*e);
            QCOMPARE(f.ticket(id, column), stored);
        } catch (const Error& err) {
            QCOMPARE(err.message(), error);
            QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 0);
        }
    }
};

QTEST_MAIN(TestSaveDecimals)
#include "tst_save_decimals.moc"
