// The delivery note of a stored ticket, rendered through the supplied template to PDF and read
// back with poppler: every text of the layout at its place, values from the ticket, variables
// with their defaults, real text in embedded fonts, metadata naming the program, the marks the
// program adds (a typed weight, the register's receipt).
#include "db/query.h"
#include "documents/deliverynote.h"
#include "documents/querydataset.h"
#include "report/reportdocument.h"
#include "support/pdftext.h"
#include "support/testdatabase.h"
#include "util/error.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::documents;
using namespace vaha::report;
using vaha::test::TestDatabase;

namespace {

// Each layout coordinate below is shifted by this before comparing with the PDF. For example, an
// object at top 3, left 4 is expected at x 14, y 13 on the page.
constexpr double kMargin = 10; // page margin of the template; positions count from the band
// Each expected box is grown by this on every side before the containment test. A first line's
// top, and its left edge or centre, may miss the box's by at most this much.
constexpr double kTolerance = 1;

// Stored in the data table as an int. Centre compares the found text's horizontal centre with the
// box's centre; Left compares the two left edges.
enum Align { Left, Centre };
// Passed to findText as its last argument: OneBaselineEach as true, Wrapped as false, for a text
// the layout breaks over several lines.
enum Lines { OneBaselineEach, Wrapped };

} // namespace

// initTestCase fills the database and renders ticket 41's note once. everyTextAtItsPlace,
// realTextInEmbeddedFonts and metadataNamesTheProgram read that one PDF, while the other tests
// render their own ticket through noteWords.
class TestDeliveryNote : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    // Opened only after the register rows are appended; every note query runs through it.
    std::unique_ptr<db::Connection> m_connection;
    QTemporaryDir m_dir;
    // Ticket 41's note, written into m_dir by initTestCase.
    QString m_pdf;
    // Read once from m_pdf and searched again for each row of everyTextAtItsPlace.
    QList<test::PdfWord> m_words;
    // Set in initTestCase and read by registerReceipt_data, which Qt Test calls only after
    // initTestCase has run.
    qint64 m_lastOf43 = 0; // register positions
    qint64 m_lastOf44 = 0;

    QString sourceTemplate() const {
        // The template from the source tree, so the rendering checked is that of the shipped
        // template.
        return TestDatabase::sourceDir() + QStringLiteral("/fr3/vaha1.fr3");
    }

    // Appends a row for ticket `id` to the register as the chain's next row and the ticket's
    // next version, its hash beginning with the 16 digits `hashStart`; its position.
    qint64 appendVersion(int id, const char* hashStart) {
        // One past the highest position, or 1 when the register is empty.
        const qint64 position =
            m_db->scalarInt(QStringLiteral("select ifnull(max(poradi), 0) + 1 from vazlabregistr"));
        // Counted per ticket, so ticket 43 gets version 1 and then version 2.
        const qint64 version = m_db->scalarInt(
            QStringLiteral(
                "select ifnull(max(verze), 0) + 1 from vazlabregistr where idlistku = %1")
                .arg(id));
        // The hash of the row with the highest position, or 64 zeros for an empty register; it
        // becomes the new row's predecessor.
        const QString previous = m_db->scalar(
            QStringLiteral("select ifnull((select otisk from vazlabregistr order by poradi desc "
                           "limit 1), repeat('0', 64))"));
        // The stored hash is the 16 given digits padded with 48 zeros to 64 characters, not a hash
        // of the row; only its first 16 digits matter to the receipt tests.
        m_db->exec(QStringLiteral("insert into vazlabregistr (poradi, idlistku, verze, cislodokla, "
                                  "zapsano, predchozi, obsah, otisk) values (%1, %2, %3, 0, now(), "
                                  "'%4', '', concat('%5', repeat('0', 48)))")
                       .arg(position)
                       .arg(id)
                       .arg(version)
                       .arg(previous, QLatin1String(hashStart)));
        return position;
    }

    // The words of ticket `id`'s note, rendered through the supplied template.
    QList<test::PdfWord> noteWords(const QString& id) {
        db::Query query(m_connection.get());
        query.setSql(deliveryNoteSql(id));
        query.open();
        ReportDocument report;
        setQueryDataSet(report, deliveryNoteDataSet(), &query);
        // A helper that returns a value cannot use QVERIFY, so a missing template or any prepare
        // error is thrown instead.
        if (!report.loadFromFile(sourceTemplate()))
            throw Error(QStringLiteral("template missing"));
        const QStringList errors = report.prepare();
        if (!errors.isEmpty())
            throw Error(errors.join(u'\n'));
        // The file name carries the ticket id; rendering the same ticket again overwrites its
        // file.
        const QString pdf = m_dir.filePath(QStringLiteral("note-%1.pdf").arg(id));
        report.exportPdf(pdf);
        return test::pdfWords(pdf);
    }

private Q_SLOTS:
    void initTestCase() {
        // The expected texts use Czech forms, such as the decimal comma in „20,3 t“.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_db = std::make_unique<TestDatabase>();
        // Ticket 41 fills every ticket column that the layout rows below expect to see printed.
        m_db->exec(QStringLiteral(
            "insert into vazlab (id, cislodokla, datum, nazevpodni, sidlo, ulice, psc, posta, "
            "certifikat3, nazevosiva, brutto, tara, netto, certifikat) values "
            "(41, 15, '2024-05-07', 'Zemědělská společnost Čejč a.s.', 'Čejč', 'Hlavní 112', "
            "'69614', 'Čejč', 'SML-2024/017', 'Pšenice potravinářská', 32500, 12200, 20300, "
            "'EU-ISCC-Cert-CZ208-39164502')"));
        // Ticket 43 saved twice, 44 saved after it; 45 written outside the program (an update
        // appends no version, whoever appends them).
        m_db->exec(QStringLiteral("insert into vazlab (id, cislodokla, datum, netto) values "
                                  "(43, 17, '2024-05-09', 20300), (44, 18, '2024-05-09', 18000), "
                                  "(1045, 19, '2024-05-09', 9000)"));
        // Ticket 45 reaches its id by an update, and appendVersion is never called for it, so the
        // register holds no row for it.
        m_db->exec(QStringLiteral("update vazlab set id = 45 where id = 1045"));
        // The order matters: ticket 43's two versions come before ticket 44's, so 44's row ends as
        // the head, the case that registerReceipt's second row relies on.
        appendVersion(43, "1111222233334444");
        m_lastOf43 = appendVersion(43, "9f0c1a2b3c4d5e6f");
        m_lastOf44 = appendVersion(44, "5555666677778888");
        // Connected after the inserts, so the note queries see all of them.
        m_connection = m_db->connect();

        db::Query query(m_connection.get());
        query.setSql(deliveryNoteSql(QStringLiteral("41")));
        query.open();
        ReportDocument report;
        setQueryDataSet(report, deliveryNoteDataSet(), &query);
        QVERIFY(report.loadFromFile(sourceTemplate()));
        const QStringList errors = report.prepare();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // The layout rows expect everything on one page; a second page would move texts out of
        // their boxes.
        QCOMPARE(report.prepared().pages.size(), std::size_t(1));
        m_pdf = m_dir.filePath(QStringLiteral("dodaci-list.pdf"));
        report.exportPdf(m_pdf);
        m_words = test::pdfWords(m_pdf);
        QVERIFY(!m_words.isEmpty());
    }

    // The reference layout, object by object, with the values of ticket 41 and the
    // template's variables.
    void everyTextAtItsPlace_data() {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("text");
        // Row names are a running number plus the first 30 characters of the first line, which
        // keeps repeated texts such as „Čejč“ apart.
        int n = 0;
        auto row = [&n](double top, double left, double width, double height,
                        const QStringList& text, Align align = Left,
                        Lines lines = OneBaselineEach) {
            QTest::addRow("%d %s", ++n, qPrintable(text.value(0).left(30)))
                << top << left << width << height << int(align) << int(lines) << text;
        };
        // The literals hold Czech letters in UTF-8, so they are converted explicitly.
        auto s = [](const char* text) {
            return QString::fromUtf8(text);
        };
        row(3, 4, 183, 8, {s("DODACÍ LIST / DELIVERY NOTE")}, Centre);
        row(12, 4, 183, 9,
            {s("The raw material complies with the sustainability criteria according to Art. "
               "29, 3–7 RED II"),
             s("Prodávající tímto prohlašuje, že dodané zboží je udržitelné podle požadavků RED "
               "II, článek 29, bod  3–7")},
            Centre);
        // A five-line block; the second line is 95 underscores.
        row(24, 4, 183, 23,
            {s("Identifikační číslo dílčího prohlášení – dodávky / Delivery identification "
               "number:"),
             QString(95, u'_'),
             s("Vystavovatel / Issuer – smluvní partner / Contract partner:   Vzorová firma a.s. "
               "(VZOR)"),
             s("(obchodní jméno/trading name,  sídlo firmy/ Ukázková 1, 123 45 Vzorov"),
             s("company address, company number / IČO) 12345678")});
        // Ticket 41's cislodokla, printed inside the area of the block above.
        row(24, 129, 25, 5, {s("15")});
        row(59, 4, 60, 5, {s("Číslo certifikátu / Certificate number:")});
        // Differs from ticket 41's certifikat column, so this value does not come from that
        // column.
        row(59, 74, 72, 5, {s("EU-ISCC-Cert-CZ208-27350948")});
        row(65, 4, 67, 5, {s("Certifikační systém / Certification system:")});
        row(65, 74, 72, 5, {s("ISCC")});
        row(71, 4, 60, 5, {s("Certifikační organizace / Cerification company:")});
        row(71, 74, 72, 5, {s("Vzorová certifikace s.r.o.")});
        row(86, 4, 34, 5, {s("Příjemce / Receiver:")});
        row(86, 59, 76, 5, {s("Zemědělská společnost Čejč a.s.")});
        row(92, 59, 84, 5, {s("Čejč")});
        row(97, 4, 45, 9, {s("(obchodní jméno a adresa /"), s("trading name and adress)")});
        row(98, 59, 84, 5, {s("Hlavní 112")});
        row(104, 59, 16, 5, {s("69614")});
        row(104, 79, 73, 5, {s("Čejč")});
        row(115, 4, 60, 5, {s("Číslo smlouvy / Contract number:")});
        row(115, 111, 44, 5, {s("SML-2024/017")});
        row(121, 4, 89, 5, {s("Druh udržitelné biomasy / Kind of sustainable biomass:")});
        row(121, 111, 72, 5, {s("Pšenice potravinářská")});
        row(127, 4, 104, 5,
            {s("Množství udržitelného komodity / Quantity of sustainable product:")});
        // The ticket's netto of 20300 is printed as 20300 / 1000 = 20,3 with the unit t.
        row(127, 111, 25, 5, {s("20,3 t")});
        row(144, 4, 60, 5, {s("Původ biomasy/ Origin of biomass:")});
        row(144, 109, 25, 5, {s("CZ")});
        row(150, 4, 77, 5, {s("Hodnota emise skleníkových plynů / GHG value:")});
        row(150, 109, 75, 5, {s("290 kg CO2 eq/t - dry – wheat")});
        row(156, 4, 96, 5, {s("NUTS 2 kód (Oblast původu) / NUTS 2 code(Area of origin):")});
        row(156, 109, 75, 5, {s("CZ06")});
        row(174, 4, 119, 10,
            {s("Způsob přepravy a vzdálenost (je-li vyžadována) /"),
             s("Mean of transport and distance (if requested): nákladní auto")});
        row(186, 4, 77, 5, {s("Název dopravce/Name of transport company:")});
        row(186, 88, 82, 5, {s("doprava odběratele")});
        // One text that the layout wraps, so its words are not searched on a single baseline.
        row(201, 4, 163, 9,
            {s("DDV for transport and distribution weren’t taken account / dílčí standardní "
               "hodnota pro emise z dopravy a distribuce bude započtena finálním výrobcem")},
            Left, Wrapped);
        row(216, 4, 70, 5, {s("Datum a místo nakládky /Date of loading:")});
        // Ticket 41's datum 2024-05-07, printed as day.month.year.
        row(216, 81, 19, 5, {s("07.05.2024")});
        row(216, 102, 57, 5, {s("Ukázková 1, 123 45 Vzorov, CZ")});
        row(222, 4, 70, 5, {s("Datum a místo vykládky/Date of unloading:")});
        row(222, 81, 90, 17, {s("17.7.2020   Vzorová Lhota")});
        row(241, 4, 70, 5, {s("Místo, datum vystavení DL/ Place, date:")});
        row(241, 81, 19, 5, {s("07.05.2024")});
        row(241, 102, 25, 5, {s("Vzorov")});
    }
    void everyTextAtItsPlace() {
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, align);
        QFETCH(int, lines);
        QFETCH(QStringList, text);
        // The object's box on the page, with a millimetre to spare around it.
        const QRectF box(kMargin + left, kMargin + top, width, height);
        const QRectF allowed = box.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
        // Stays null until the first line is found, which selects the first-line checks below.
        QRectF previous;
        for (const QString& line : text) {
            // The same text may print elsewhere too (town and post office): take the one here.
            const QList<QRectF> all = test::findText(m_words, line, 1, lines == OneBaselineEach);
            QVERIFY2(!all.isEmpty(), qPrintable(QStringLiteral("missing: ") + line));
            // Of all matches, the first that lies wholly inside the grown box is taken.
            const auto here = std::find_if(all.begin(), all.end(),
                                           [&](const QRectF& r) { return allowed.contains(r); });
            QVERIFY2(here != all.end(), qPrintable(QStringLiteral("%1 outside its box").arg(line)));
            const QRectF found = *here;
            if (previous.isNull()) {
                // The first line starts at the object's top, and at its left edge or centre.
                QVERIFY2(std::abs(found.top() - box.top()) <= kTolerance,
                         qPrintable(QString::number(found.top())));
                const double x = align == Centre ? found.center().x() : found.left();
                const double expectedX = align == Centre ? box.center().x() : box.left();
                QVERIFY2(std::abs(x - expectedX) <= kTolerance, qPrintable(QString::number(x)));
            } else {
                // Page y grows downward, so each later line must start lower than the one before
                // it.
                QVERIFY(found.top() > previous.top());
            }
            previous = found;
        }
    }

    void realTextInEmbeddedFonts() {
        const QString fonts = test::popplerOutput(QStringLiteral("pdffonts"), {m_pdf});
        // The first two lines of pdffonts' report are its header and rule, not fonts.
        const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        QStringList names;
        // Matches the emb, sub and uni columns: embedded, subset either way, and with a Unicode
        // map.
        static const QRegularExpression embeddedWithMap(
            QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\b"));
        for (const QString& row : rows) {
            const QStringList cols = row.split(u' ', Qt::SkipEmptyParts);
            names << cols.value(0);
            // name type encoding emb sub uni object ID: embedded, with a map to Unicode
            QVERIFY2(row.contains(embeddedWithMap), qPrintable(row));
        }
        // Both the regular and the bold face must appear.
        QVERIFY2(names.join(u' ').contains(QStringLiteral("LiberationSans")),
                 qPrintable(names.join(u' ')));
        QVERIFY2(names.join(u' ').contains(QStringLiteral("LiberationSans-Bold")),
                 qPrintable(names.join(u' ')));
    }

    void metadataNamesTheProgram() {
        const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {m_pdf});
        // The value of a line "Name:   value" of pdfinfo's report.
        auto field = [&info](const char* name) {
            // A field absent from the report yields an empty string, which fails the comparisons
            // below.
            const QString key = QLatin1String(name) + u':';
            for (const QString& line : info.split(u'\n')) {
                if (line.startsWith(key))
                    return line.mid(key.size()).trimmed();
            }
            return QString();
        };
        // The 15 is ticket 41's cislodokla.
        QCOMPARE(field("Title"), QStringLiteral("Dodací list 15"));
        QCOMPARE(field("Creator"), QStringLiteral("vahaPLX"));
        QCOMPARE(field("Producer"), QStringLiteral("vahaPLX"));
        QCOMPARE(field("Pages"), QStringLiteral("1"));
        QVERIFY2(field("Page size").contains(QStringLiteral("(A4)")), qPrintable(info));
        QVERIFY(!field("CreationDate").isEmpty());
    }

    // A weight typed by hand is marked beside the net weight, by the program, with no operator
    // action; a ticket weighed on the scale (ticket 41) carries no mark.
    void typedWeightIsMarked_data() {
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<bool>("marked");
        // "V" and "R" are the values written to zdrojbrutto and zdrojtara; the two rows with an R
        // expect the mark.
        QTest::newRow("both from the scale") << "V"
                                             << "V" << false;
        QTest::newRow("tare typed") << "V"
                                    << "R" << true;
        QTest::newRow("gross typed") << "R"
                                     << "V" << true;
        QTest::newRow("source unknown") << ""
                                        << "" << false;
    }
    void typedWeightIsMarked() {
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(bool, marked);
        const auto sourceValue = [](const QString& v) {
            // An empty source becomes SQL null rather than an empty string.
            return v.isEmpty() ? QStringLiteral("null") : u'\'' + v + u'\'';
        };
        // Each data row rewrites ticket 42, so no row sees the source values of the one before it.
        m_db->exec(QStringLiteral("delete from vazlab where id = 42"));
        m_db->exec(QStringLiteral("insert into vazlab (id, cislodokla, datum, netto, zdrojbrutto, "
                                  "zdrojtara) values (42, 16, '2024-05-08', 20300, %1, %2)")
                       .arg(sourceValue(gross), sourceValue(tare)));
        const QList<QRectF> found =
            test::findText(noteWords(QStringLiteral("42")), QStringLiteral("ručně / manual"));
        QCOMPARE(found.size(), marked ? 1 : 0);
        if (marked) {
            // On the net weight's line, right of the figure.
            const QRectF box(kMargin + 137, kMargin + 127, 50, 5);
            QVERIFY(
                box.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(found[0]));
        }
    }

    // The receipt the partner takes home: in the footer, the register's position and the first
    // 16 hexadecimal digits of the hash of the ticket's last version, so that
    // `vahaPLX --verify --receipt` finds that version; "—" for a ticket the register does not
    // hold.
    void registerReceipt_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("notPrinted");
        // Ticket 43's first version must not print, only its last.
        QTest::newRow("two versions: the last")
            << "43" << QStringLiteral("Registr / Register: %1 · 9f0c1a2b3c4d5e6f").arg(m_lastOf43)
            << QStringLiteral("1111222233334444"); // its first version
        // Ticket 44's row is the register's head; ticket 43's last hash must not leak onto its
        // note.
        QTest::newRow("another ticket saved after it")
            << "44" << QStringLiteral("Registr / Register: %1 · 5555666677778888").arg(m_lastOf44)
            << QStringLiteral("9f0c1a2b3c4d5e6f");
        // For a ticket with no register row, the head's digits must not print in place of its own.
        QTest::newRow("no version") << "45" << QStringLiteral("Registr / Register: —")
                                    << QStringLiteral("5555666677778888"); // the head
    }
    void registerReceipt() {
        QFETCH(QString, id);
        QFETCH(QString, printed);
        QFETCH(QString, notPrinted);
        const QList<test::PdfWord> words = noteWords(id);
        const QList<QRectF> found = test::findText(words, printed);
        QCOMPARE(found.size(), 1);
        // Where the footer's text stands, whatever the ticket's data above it.
        const QRectF footer(kMargin + 4, kMargin + 271, 120, 5);
        QVERIFY(
            footer.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(found[0]));
        QVERIFY(test::findText(words, notPrinted).isEmpty());
    }
};

QTEST_MAIN(TestDeliveryNote)
#include "tst_delivery_note.moc"
