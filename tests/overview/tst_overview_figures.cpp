// The overview's and the mass balance's figures against tickets whose sums were worked out by
// hand: receipts and deliveries, certified or not, open tickets and NULL weights left out, the
// weighted means, a negative balance found and explained; the CSV file read back and the PDF
// read with pdftotext.
#include "documents/summarydocument.h"
#include "overview/intakechart.h"
#include "overview/summary.h"
#include "support/pdftext.h"
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::overview;
using vaha::test::TestDatabase;

namespace {

// Ticket types as stored in typdokladu. The receipts and deliveries in the expected figures are
// exactly the tickets carrying these texts. A ticket with an empty type still counts as a ticket,
// but in neither column.
const char* const kReceipt = "01 VÁŽENl PRI PRIJEZDU / EINGA";
const char* const kDelivery = "04 VÁŽENl PRI ODJEZDU / AUSGAN";
// A certificate value that counts as certified; an empty or all-blank certifikat does not, as the
// 10 March tickets show.
const char* const kCert = "EU-ISCC-Cert-CZ208-39164502";

// One ticket; texts go into the statement as they stand ("NULL" for none).
struct Ticket {
    // Dates as yyyy-mm-dd, or NULL for a ticket that falls in no range.
    const char* date;
    const char* type;
    const char* certificate;
    const char* commodity;
    const char* ico;
    const char* warehouse;
    // Weights in kilograms, written into the statement unquoted; a tare of 0 with a net of 0, or a
    // NULL gross, is how the fixtures mark an open ticket.
    const char* brutto;
    const char* tara;
    const char* netto;
    // Moisture and impurities are percentages; left NULL, the ticket drops out of the weighted
    // means.
    const char* moisture = "NULL";
    const char* impurities = "NULL";
    // Becomes cislodokla; the balance fixture numbers its tickets because uncovered deliveries are
    // listed by number and same-day tickets are ordered by it.
    int number = 0;
};

// Derives nazevosiva from the commodity code, so every ticket of a code carries the same name; an
// unknown code gives an empty name.
QString commodityName(const QString& code) {
    if (code == u"PSE")
        return QStringLiteral("Pšenice potravinářská");
    if (code == u"KUK")
        return QStringLiteral("Kukuřice \"Pioneer\"; zrno"); // a quote and a separator for CSV
    if (code == u"SLU")
        return QStringLiteral("Slunečnice");
    if (code == u"JEC")
        return QStringLiteral("Ječmen jarní");
    return {};
}

// Any ICO other than the two named ones, 33333333 in the fixtures, gets the third name.
QString partnerName(const QString& ico) {
    if (ico == u"11111111")
        return QStringLiteral("Zemědělská společnost Čejč a.s.");
    if (ico == u"22222222")
        return QStringLiteral("Farma Žeravice s.r.o.");
    return QStringLiteral("ALFA Agro s.r.o.");
}

// Builds one insert with one parenthesised row per ticket, so a whole fixture goes in through a
// single statement.
void insert(TestDatabase& db, const std::vector<Ticket>& tickets) {
    QStringList rows;
    for (const Ticket& t : tickets) {
        // Quotes a text unless it is the NULL literal, so a missing date becomes SQL NULL while an
        // empty certificate stays an empty string.
        auto text = [](const QString& v) {
            return v == u"NULL" ? v : u'\'' + v + u'\'';
        };
        const QString code = QString::fromUtf8(t.commodity), ico = QString::fromUtf8(t.ico);
        // The order must match the column list of the insert below; weights, moisture and
        // impurities go in unquoted, as numbers or NULL.
        const QStringList values{QString::number(t.number),
                                 text(QString::fromUtf8(t.date)),
                                 text(QString::fromUtf8(t.type)),
                                 text(QString::fromUtf8(t.certificate)),
                                 text(code),
                                 text(commodityName(code)),
                                 text(ico),
                                 text(partnerName(ico)),
                                 text(QString::fromUtf8(t.warehouse)),
                                 QString::fromUtf8(t.brutto),
                                 QString::fromUtf8(t.tara),
                                 QString::fromUtf8(t.netto),
                                 QString::fromUtf8(t.moisture),
                                 QString::fromUtf8(t.impurities)};
        rows << u'(' + values.join(QStringLiteral(", ")) + u')';
    }
    db.exec(QStringLiteral("insert into vazlab (cislodokla, datum, typdokladu, certifikat, "
                           "komodita, nazevosiva, ico, nazevpodni, sklad, brutto, tara, netto, "
                           "vlhkost, necistoty) values ") +
            rows.join(QStringLiteral(", ")));
}

// The plain cells of a table's rows (and total), joined with '|'.
QStringList rowTexts(const SummaryTable& table) {
    QStringList out;
    // Joins only the plain texts of a row's cells.
    auto join = [](const TableRow& row) {
        QStringList cells;
        for (const TableCell& c : row.cells)
            cells << c.plain;
        return cells.join(u'|');
    };
    for (const TableRow& r : table.rows)
        out << join(r);
    // The total comes after the rows, so each expected list ends with it when the table has one.
    if (table.total)
        out << join(*table.total);
    return out;
}

// Fields of one CSV line, quotes honoured.
QStringList csvFields(const QString& line) {
    // Starting with one empty field makes a line with no semicolon one field, and a trailing
    // semicolon an empty last field.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes a doubled quote stands for one: "a""b" reads as a"b, and the second quote
        // is skipped.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            fields.last() += c;
            ++i;
        } else if (c == u'"') {
            // A lone quote only switches quoting and is not kept in the field.
            quoted = !quoted;
        } else if (c == u';' && !quoted) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Two fixed ranges.
DateRange march() {
    // Both ends are included; every expected intake figure is for these 31 days.
    return {QDate(2025, 3, 1), QDate(2025, 3, 31)};
}
DateRange halfYear() {
    // The balance fixture also holds tickets from late 2024, before this range, which give the
    // carried amounts.
    return {QDate(2025, 1, 1), QDate(2025, 6, 30)};
}

} // namespace

class TestOverviewFigures : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_intake;  // March 2025
    std::unique_ptr<TestDatabase> m_balance; // the first half of 2025 and before
    // Opened in initTestCase and used by every test.
    std::unique_ptr<db::Connection> m_intakeConnection;
    std::unique_ptr<db::Connection> m_balanceConnection;
    // Every statement the observers see, in order; tests clear it before the call whose statements
    // they check.
    QStringList m_sent;

private Q_SLOTS:
    void initTestCase() {
        // The expected texts assume Czech formatting: decimal commas, Czech day and month names,
        // and dd.MM.yyyy dates.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_intake = std::make_unique<TestDatabase>(QStringLiteral("intake"));
        insert(*m_intake,
               {
                   // 3 March: two receipts (one certified), a certified delivery, a ticket of
                   // no known type.
                   {"2025-03-03", kReceipt, kCert, "PSE", "11111111", "01 Sila Kyjov", "30000",
                    "10000", "20000", "14.0", "2.0"},
                   {"2025-03-03", kReceipt, "", "PSE", "22222222", "02 Sklad Čeložnice", "25000",
                    "10000", "15000", "12.0", "1.0"},
                   {"2025-03-03", kDelivery, kCert, "PSE", "33333333", "01 Sila Kyjov", "22000",
                    "12000", "10000", "13.0", "NULL"},
                   {"2025-03-03", "", "", "PSE", "11111111", "01 Sila Kyjov", "15000", "10000",
                    "5000"},
                   // 4 March: an uncertified delivery; two open receipts (tare 0, gross NULL).
                   {"2025-03-04", kDelivery, "", "KUK", "11111111", "01 Sila Kyjov", "20000",
                    "15000", "5000", "NULL", "3.0"},
                   {"2025-03-04", kReceipt, kCert, "KUK", "22222222", "02 Sklad Čeložnice", "28000",
                    "0", "0", "15.0", "1.0"},
                   {"2025-03-04", kReceipt, kCert, "KUK", "22222222", "02 Sklad Čeložnice", "NULL",
                    "9000", "NULL", "15.0", "1.0"},
                   // 10 March: a certificate of blanks only (none); a closed ticket without
                   // its net weight.
                   {"2025-03-10", kReceipt, "   ", "KUK", "33333333", "02 Sklad Čeložnice", "30000",
                    "10000", "20000", "15.0", "1.0"},
                   {"2025-03-10", kReceipt, kCert, "KUK", "33333333", "02 Sklad Čeložnice", "20000",
                    "10000", "NULL", "16.0", "NULL"},
                   // Outside the range, or without a date.
                   {"2025-02-28", kReceipt, kCert, "PSE", "11111111", "01 Sila Kyjov", "26000",
                    "11000", "15000", "14.0", "1.0"},
                   {"2025-04-02", kReceipt, kCert, "PSE", "11111111", "01 Sila Kyjov", "26000",
                    "11000", "15000", "14.0", "1.0"},
                   {"NULL", kReceipt, kCert, "PSE", "11111111", "01 Sila Kyjov", "26000", "11000",
                    "15000", "14.0", "1.0"},
               });
        m_intakeConnection = m_intake->connect();
        m_intakeConnection->connect(); // the session's own statements are not the overview's
        // The observer is set only after connect, so m_sent holds only the loaders' statements.
        m_intakeConnection->setStatementObserver([this](const QString& s) { m_sent << s; });

        m_balance = std::make_unique<TestDatabase>(QStringLiteral("balance"));
        insert(*m_balance,
               {
                   // Before the range: wheat 10 t in, 4 t out (6 t carried); maize 12 t in.
                   {"2024-12-05", kReceipt, kCert, "PSE", "33333333", "", "15000", "5000", "10000",
                    "NULL", "NULL", 100},
                   {"2024-12-20", kDelivery, kCert, "PSE", "33333333", "", "14000", "10000", "4000",
                    "NULL", "NULL", 101},
                   {"2024-11-11", kReceipt, kCert, "KUK", "33333333", "", "22000", "10000", "12000",
                    "NULL", "NULL", 50},
                   // Wheat in the range: 6 + 5 - 8 = 3, - 7 = -4 (uncovered 4 t), + 10 = 6,
                   // then in the second quarter - 9 = -3 (uncovered 3 t). Uncertified and open
                   // deliveries do not count.
                   {"2025-01-10", kReceipt, kCert, "PSE", "33333333", "", "15000", "10000", "5000",
                    "NULL", "NULL", 1},
                   {"2025-02-01", kDelivery, kCert, "PSE", "33333333", "", "18000", "10000", "8000",
                    "NULL", "NULL", 2},
                   {"2025-02-15", kDelivery, kCert, "PSE", "33333333", "", "17000", "10000", "7000",
                    "NULL", "NULL", 3},
                   {"2025-02-16", kDelivery, "", "PSE", "33333333", "", "30000", "10000", "20000",
                    "NULL", "NULL", 4},
                   {"2025-02-17", kDelivery, kCert, "PSE", "33333333", "", "40000", "0", "0",
                    "NULL", "NULL", 5},
                   {"2025-03-01", kReceipt, kCert, "PSE", "33333333", "", "20000", "10000", "10000",
                    "NULL", "NULL", 6},
                   {"2025-04-05", kDelivery, kCert, "PSE", "33333333", "", "19000", "10000", "9000",
                    "NULL", "NULL", 7},
                   // Barley without certificates: no balance at all.
                   {"2025-01-15", kReceipt, "", "JEC", "33333333", "", "30000", "10000", "20000",
                    "NULL", "NULL", 8},
                   {"2025-01-20", kDelivery, "", "JEC", "33333333", "", "15000", "10000", "5000",
                    "NULL", "NULL", 9},
                   // Sunflower: on one day the delivery (number 20) before the receipt (21).
                   {"2025-05-10", kReceipt, kCert, "SLU", "33333333", "", "15000", "10000", "5000",
                    "NULL", "NULL", 21},
                   {"2025-05-10", kDelivery, kCert, "SLU", "33333333", "", "13000", "10000", "3000",
                    "NULL", "NULL", 20},
               });
        m_balanceConnection = m_balance->connect();
        m_balanceConnection->connect();
        // Both databases report into the same list.
        m_balanceConnection->setStatementObserver([this](const QString& s) { m_sent << s; });
    }

    void totals_data() {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QStringList>("rows"); // the last one is the total
        // Seven closed tickets in March. Receipts are 20 + 15 + 20 = 55 t, of which only the first
        // 20 t is certified; deliveries are 10 + 5 = 15 t, 10 t certified. Moisture is the
        // net-weighted mean over tickets having both values: (20·14 + 15·12 + 10·13 + 20·15) / 65
        // = 13,69. Impurities are (20·2 + 15·1 + 5·3 + 20·1) / 60 = 1,50. The last cell counts the
        // two open tickets.
        const QString total = QStringLiteral("Celkem||7|55,000|20,000|15,000|10,000|13,69|1,50|2");
        // Maize comes before wheat by code; its last cell holds the two open tickets, both maize
        // receipts of 4 March.
        QTest::newRow("commodity")
            << int(Grouping::Commodity)
            << QStringList{"KUK|Kukuřice \"Pioneer\"; zrno|3|20,000|0,000|5,000|"
                           "0,000|15,00|1,40|2",
                           "PSE|Pšenice potravinářská|4|35,000|20,000|10,000|10,000|"
                           "13,11|1,57|0",
                           total};
        // 4 March has one closed ticket, with no moisture, so its moisture cell is empty while
        // both open tickets count in its last column.
        QTest::newRow("day") << int(Grouping::Day)
                             << QStringList{
                                    "03.03.2025|pondělí|4|35,000|20,000|10,000|10,000|13,11|1,57|0",
                                    "04.03.2025|úterý|1|0,000|0,000|5,000|0,000||3,00|2",
                                    "10.03.2025|pondělí|2|20,000|0,000|0,000|0,000|15,00|1,00|0",
                                    total};
        // Week 10 runs from 3 to 9 March and takes five closed tickets; its impurities are (20·2 +
        // 15·1 + 5·3) / 40 = 1,75.
        QTest::newRow("week") << int(Grouping::Week)
                              << QStringList{
                                     "10/2025|3.3. – 9.3.2025|5|35,000|20,000|15,000|10,000|13,11|"
                                     "1,75|2",
                                     "11/2025|10.3. – 16.3.2025|2|20,000|0,000|0,000|0,000|15,00|"
                                     "1,00|0",
                                     total};
        QTest::newRow("month") << int(Grouping::Month)
                               << QStringList{"03/2025|březen 2025|7|55,000|20,000|15,000|10,000|"
                                              "13,69|1,50|2",
                                              total};
        // Partner 33333333 has the 10 t delivery and the two 10 March receipts, one of 20 t and
        // one without a net weight; its moisture is (10·13 + 20·15) / 30 = 14,33.
        QTest::newRow("partner")
            << int(Grouping::Partner)
            << QStringList{
                   "33333333|ALFA Agro s.r.o.|3|20,000|0,000|10,000|10,000|14,33|1,00|0",
                   "22222222|Farma Žeravice s.r.o.|1|15,000|0,000|0,000|0,000|12,00|1,00|2",
                   "11111111|Zemědělská společnost Čejč a.s.|3|20,000|20,000|5,000|0,000|14,00|"
                   "2,20|0",
                   total};
        // Warehouse rows have no name column, so the total's label takes the first cell and each
        // row is one cell shorter.
        QTest::newRow("warehouse")
            << int(Grouping::Warehouse)
            << QStringList{"01 Sila Kyjov|4|20,000|20,000|15,000|10,000|13,67|2,20|0",
                           "02 Sklad Čeložnice|3|35,000|0,000|0,000|0,000|13,71|1,00|2",
                           "Celkem|7|55,000|20,000|15,000|10,000|13,69|1,50|2"};
    }
    void totals() {
        QFETCH(int, grouping);
        QFETCH(QStringList, rows);
        // Cleared so that only this load's statements are counted.
        m_sent.clear();
        const IntakeOverview o =
            loadIntakeOverview(*m_intakeConnection, march(), Grouping(grouping));
        QCOMPARE(rowTexts(overviewTable(o)), rows);
        // The two open tickets are counted whatever the grouping.
        QCOMPARE(o.total.open, 2);
        // The server sums over the range of the datum index; nothing is locked and no whole
        // ticket is read. Partners and warehouses take a statement of their own.
        const bool ownStatement =
            Grouping(grouping) == Grouping::Partner || Grouping(grouping) == Grouping::Warehouse;
        QCOMPARE(m_sent.size(), ownStatement ? 3 : 2);
        // The index lookup comes before any sum.
        QVERIFY(m_sent[0].startsWith(QStringLiteral("show index from vazlab")));
        // Each later statement must use the forced datum index with the range bounds written as
        // literals.
        for (const QString& s : m_sent.mid(1)) {
            QVERIFY2(s.contains(QStringLiteral("from vazlab force index (`vazlab_datum`)\nwhere "
                                               "datum between '2025-03-01' and '2025-03-31'")),
                     qPrintable(s));
            QVERIFY2(s.contains(QStringLiteral("group by")), qPrintable(s));
            QVERIFY2(!s.contains(QStringLiteral("for update"), Qt::CaseInsensitive) &&
                         !s.contains(QStringLiteral("lock in share mode"), Qt::CaseInsensitive) &&
                         !s.contains(QStringLiteral("select *"), Qt::CaseInsensitive),
                     qPrintable(s));
        }
    }

    // The chart: every day of the range, the commodities that brought the most first, open
    // tickets and deliveries not counted.
    void dailyIntake() {
        // Day grouping fills o.daily, which the chart is built from.
        const IntakeOverview o = loadIntakeOverview(*m_intakeConnection, march(), Grouping::Day);
        const IntakeChart chart = buildIntakeChart(o.daily, march());
        // One day per date of March, days without tickets included.
        QCOMPARE(chart.days.size(), std::size_t(31));
        QCOMPARE(chart.series.size(), std::size_t(2));
        // Wheat brought more (35 t) than maize (20 t), so it is the first series.
        QCOMPARE(chart.series[0].name, QStringLiteral("Pšenice potravinářská"));
        // Index 2 is 3 March: receipts 20 + 15 = 35 t; the 10 t delivery and the 5 t ticket of no
        // type are left out.
        QCOMPARE(chart.series[0].tonnes[2], 35.0); // 3 March
        // Index 9 is 10 March: the 20 t receipt; the ticket without a net weight adds nothing.
        QCOMPARE(chart.series[1].tonnes[9], 20.0); // 10 March
        // The open receipts and the 5 t delivery of 4 March do not count, so maize totals only 20
        // t.
        QCOMPARE(chart.series[1].total, 20.0);
        QCOMPARE(chart.highestDay, 35.0);
        // More commodities than colours: the smallest become one series, "ostatní".
        std::vector<DailyIntake> many;
        many.reserve(12);
        for (int i = 0; i < 12; ++i)
            many.push_back({march().from, QString::number(i), QString(), 1000.0 * (i + 1)});
        // With 8 series allowed, the seven largest (12 down to 6 t) keep their own series, and the
        // five smallest, 1 to 5 t, are merged into one of 15 t.
        const IntakeChart capped = buildIntakeChart(many, march(), 8);
        QCOMPARE(capped.series.size(), std::size_t(8));
        QCOMPARE(capped.series.front().name, QStringLiteral("11"));
        QCOMPARE(capped.series.back().name, QStringLiteral("ostatní"));
        QCOMPARE(capped.series.back().total, 1.0 + 2 + 3 + 4 + 5);
    }

    // Long expected rows are written on two lines without a comma between the halves.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma)
    void balance_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("uncovered");
        // Uncovered deliveries are listed by number, date, code, partner, delivered tonnes,
        // uncovered part and the balance after it. Ticket 3 took wheat from 3 to -4, so 4 of its 7
        // t are uncovered. Ticket 7 took it from 6 to -3, and ticket 20 took sunflower from 0 to
        // -3. The list is the same for both periods.
        const QStringList all{"3|15.02.2025|PSE|ALFA Agro s.r.o.|7,000|4,000|-4,000",
                              "7|05.04.2025|PSE|ALFA Agro s.r.o.|9,000|3,000|-3,000",
                              "20|10.05.2025|SLU|ALFA Agro s.r.o.|3,000|3,000|-3,000"};
        // The columns are code, name, period, opening, certified receipts, certified deliveries,
        // closing, lowest point and status. Wheat's first quarter: 6 carried + 5 + 10 in, 8 + 7
        // out = 6, lowest -4; the uncertified 20 t and the open ticket 5 are left out. Maize
        // carries 12 t untouched. Barley has no row, since none of its tickets is certified.
        // Sunflower's delivery number 20 precedes receipt 21 on 10 May, so the balance falls to -3
        // before closing at 2.
        QTest::newRow("quarters")
            << int(BalancePeriod::Quarter)
            << QStringList{"KUK|Kukuřice \"Pioneer\"; zrno|1.1.2025 – 31.3.2025|12,000|0,000|0,000|"
                           "12,000|12,000|v pořádku",
                           "KUK|Kukuřice \"Pioneer\"; zrno|1.4.2025 – 30.6.2025|12,000|0,000|0,000|"
                           "12,000|12,000|v pořádku",
                           "PSE|Pšenice potravinářská|1.1.2025 – "
                           "31.3.2025|6,000|15,000|15,000|6,000|"
                           "-4,000|ZÁPORNÝ ZŮSTATEK",
                           "PSE|Pšenice potravinářská|1.4.2025 – "
                           "30.6.2025|6,000|0,000|9,000|-3,000|"
                           "-3,000|ZÁPORNÝ ZŮSTATEK",
                           "SLU|Slunečnice|1.1.2025 – 31.3.2025|0,000|0,000|0,000|0,000|0,000|v "
                           "pořádku",
                           "SLU|Slunečnice|1.4.2025 – "
                           "30.6.2025|0,000|5,000|3,000|2,000|-3,000|ZÁPORNÝ "
                           "ZŮSTATEK"}
            << all;
        // Over the whole range wheat closes at 6 + 15 - 24 = -3, and its lowest point is still the
        // -4 of February.
        QTest::newRow("whole range")
            << int(BalancePeriod::Whole)
            << QStringList{"KUK|Kukuřice \"Pioneer\"; zrno|1.1.2025 – 30.6.2025|12,000|0,000|"
                           "0,000|12,000|12,000|v pořádku",
                           "PSE|Pšenice potravinářská|1.1.2025 – 30.6.2025|6,000|15,000|24,000|"
                           "-3,000|-4,000|ZÁPORNÝ ZŮSTATEK",
                           "SLU|Slunečnice|1.1.2025 – 30.6.2025|0,000|5,000|3,000|2,000|-3,000|"
                           "ZÁPORNÝ ZŮSTATEK"}
            << all;
    }
    // NOLINTEND(bugprone-suspicious-missing-comma)
    void balance() {
        QFETCH(int, period);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, uncovered);
        m_sent.clear();
        const MassBalance b =
            loadMassBalance(*m_balanceConnection, halfYear(), BalancePeriod(period));
        QCOMPARE(rowTexts(balanceTable(b)), rows);
        QCOMPARE(rowTexts(uncoveredTable(b.uncovered)), uncovered);
        // No balance statement may lock rows either.
        for (const QString& s : std::as_const(m_sent)) {
            QVERIFY2(!s.contains(QStringLiteral("for update"), Qt::CaseInsensitive) &&
                         !s.contains(QStringLiteral("lock in share mode"), Qt::CaseInsensitive),
                     qPrintable(s));
        }
    }

    // A negative balance is explained: where it came from and which deliveries it lacks; a
    // month that starts below zero points back to the month that caused it.
    void negativeBalanceExplained() {
        const MassBalance q =
            loadMassBalance(*m_balanceConnection, halfYear(), BalancePeriod::Quarter);
        // Rows run by code, then period, so index 2 is wheat's first quarter.
        const BalanceRow& wheat = q.rows.at(2);
        QVERIFY(wheat.negative());
        // explainRow gets the row and only the uncovered deliveries that fall in its period.
        const QString text = explainRow(wheat, q.uncoveredIn(wheat));
        QVERIFY2(text.contains(QStringLiteral("převod z minulého období 6,000 t + certifikovaný "
                                              "příjem 15,000 t − certifikovaný výdej 15,000 t = "
                                              "zůstatek 6,000 t")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("vážní list č. 3 ze dne 15.02.2025, ALFA Agro "
                                              "s.r.o.: 7,000 t, z toho nekryto 4,000 t")),
                 qPrintable(text));
        // Of the three uncovered deliveries, only ticket 3 is in the first quarter.
        QCOMPARE(q.uncoveredIn(wheat).size(), std::size_t(1));

        const MassBalance m =
            loadMassBalance(*m_balanceConnection, halfYear(), BalancePeriod::Month);
        // Finds the row of a code whose period starts in the given month, or an empty BalanceRow
        // if there is none.
        auto row = [&](const char* code, int month) {
            for (const BalanceRow& r : m.rows) {
                if (r.commodity == QLatin1String(code) && r.period.from.month() == month)
                    return r;
            }
            return BalanceRow();
        };
        // January: 6 + 5 = 11 t, never below zero.
        QVERIFY(!row("PSE", 1).negative());
        // February: 11 - 8 = 3, then - 7 = -4 t.
        QCOMPARE(row("PSE", 2).lowestKg, -4000.0);
        const BalanceRow march = row("PSE", 3);
        QVERIFY(march.negative()); // it starts at -4 t
        // March opens at -4 and the 10 t receipt brings it to 6.
        QCOMPARE(march.closingKg(), 6000.0);
        // March's own deliveries never take it below zero, so it lists none and the explanation
        // points back instead.
        QVERIFY(m.uncoveredIn(march).empty());
        QVERIFY(explainRow(march, {}).contains(QStringLiteral("záporný převod")));
        // Maize's January stays at the 12 t carried.
        QVERIFY(explainRow(row("KUK", 1), {}).contains(QStringLiteral("neklesl pod nulu")));
    }

    // The file a spreadsheet opens: a byte-order mark, semicolons, decimal commas, Czech letters
    // intact, quotes where a text needs them, lines ended by CR LF.
    void csvReadBack() {
        Summary s;
        s.overview = loadIntakeOverview(*m_intakeConnection, march(), Grouping::Commodity);
        s.balance = loadMassBalance(*m_balanceConnection, halfYear(), BalancePeriod::Quarter);
        // Fixed so the creation line can be compared.
        s.made = QDateTime(QDate(2025, 4, 1), QTime(8, 30));
        QTemporaryDir dir;
        // A file name with a Czech letter.
        const QString path = dir.filePath(QStringLiteral("přehled.csv"));
        writeSummaryCsv(path, s);
        const QByteArray bytes = test::readFile(path);
        // The UTF-8 byte-order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The three mark bytes are dropped before decoding, so they do not become the first
        // character.
        const QString text = QString::fromUtf8(bytes.mid(3));
        // No replacement character means the rest decoded as valid UTF-8.
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        // Every line feed belongs to a CR LF pair.
        QCOMPARE(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // The first line holds the title and the range as two fields.
        QCOMPARE(csvFields(lines.at(0)),
                 QStringList({"Přehled příjmu a výdeje", "1.3.2025 – 31.3.2025"}));
        QVERIFY(lines.contains(QStringLiteral("Neuzavřené vážní listy (nezapočteny);2")));
        QVERIFY(lines.contains(QStringLiteral("Vytvořeno;01.04.2025 08:30")));
        const qsizetype header = lines.indexOf(QStringLiteral(
            "Komodita;Název zboží;Vážních listů;Příjem (t);z toho certif. (t);Výdej (t);z toho "
            "certif. (t);Vlhkost (%);Nečistoty (%);Neuzavřené"));
        // The header is found and is not the first line.
        QVERIFY(header > 0);
        // csvFields undoes the quoting, so the name's quote and semicolon come back intact.
        QCOMPARE(csvFields(lines.at(header + 1)),
                 QStringList({"KUK", "Kukuřice \"Pioneer\"; zrno", "3", "20,000", "0,000", "5,000",
                              "0,000", "15,00", "1,40", "2"}));
        // Two rows after the first commodity comes the total, with an empty name cell; maize and
        // wheat are the only commodities.
        QCOMPARE(lines.at(header + 3),
                 QStringLiteral("Celkem;;7;55,000;20,000;15,000;10,000;13,69;1,50;2"));
        // The balance table and the uncovered deliveries follow in the same file.
        QVERIFY(lines.contains(
            QStringLiteral("PSE;Pšenice potravinářská;1.1.2025 – 31.3.2025;6,000;15,000;15,000;"
                           "6,000;-4,000;ZÁPORNÝ ZŮSTATEK")));
        QVERIFY(lines.contains(QStringLiteral("3;15.02.2025;PSE;ALFA Agro s.r.o.;7,000;4,000;"
                                              "-4,000")));
    }

    // The PDF through the supplied template: the figures, the marked balance and the uncovered
    // deliveries as text that pdftotext finds.
    void pdfThroughTemplate() {
        Summary s;
        // Both parts come from the balance database over the half year, so the overview and the
        // balance cover the same period.
        s.overview = loadIntakeOverview(*m_balanceConnection, halfYear(), Grouping::Commodity);
        s.balance = loadMassBalance(*m_balanceConnection, halfYear(), BalancePeriod::Quarter);
        s.made = QDateTime(QDate(2025, 7, 1), QTime(9, 0));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("prehled.pdf"));
        documents::writeSummaryPdf(pdf, s,
                                   TestDatabase::sourceDir() + QStringLiteral("/fr3/prehled.fr3"));
        // The words pdftotext reads, in which findText looks for whole phrases.
        const auto words = test::pdfWords(pdf);
        for (const char* text :
             {"Přehled příjmu a výdeje", "Období: 1.1.2025 – 30.6.2025", "Pšenice potravinářská",
              "Celkem", "Hmotnostní bilance ISCC: 1.1.2025 – 30.6.2025, po čtvrtletích",
              "ZÁPORNÝ ZŮSTATEK", "Certifikované dodávky nekryté certifikovaným příjmem: 3",
              "15.02.2025", "Vytvořeno 1.7.2025 9:00 programem vahaPLX", "Strana 1 z 1"}) {
            // Each phrase must be found, the creation line and the page count included.
            QVERIFY2(!test::findText(words, QString::fromUtf8(text)).isEmpty(), text);
        }
        // The wheat row of the first quarter: its figures on one line.
        QVERIFY(
            !test::findText(words, QStringLiteral("6,000 15,000 15,000 6,000 -4,000")).isEmpty());
        // pdfinfo shows the document title together with the range.
        QVERIFY(test::popplerOutput(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QStringLiteral("Přehled příjmu a výdeje 1.1.2025 – 30.6.2025")));
    }
};

QTEST_MAIN(TestOverviewFigures)
#include "tst_overview_figures.moc"
