// `vahaPLX --summary FROM TO FILE`: the overview and mass balance written by the program itself
// with the office's configuration files and no display, as CSV or PDF by the file's extension;
// failures exit non-zero with a reason, as `--pdf` does, and leave an existing file alone.
#include "support/pdftext.h"
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

// Runs the installed program as a separate process with no display, against a test database
// holding two tickets of one commodity in one month, and judges it only by exit code, stderr and
// the written file.
class TestSummaryCommand : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    // One intake ticket (type starting "01", netto 20000) and one departure ticket (type "04",
    // netto 25000), both for commodity PSE in the month every row below asks for. The two differ
    // by the 5 t the PDF row expects as not covered.
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral(
            "insert into vazlab (cislodokla, datum, typdokladu, certifikat, komodita, "
            "nazevosiva, nazevpodni, brutto, tara, netto, vlhkost) values "
            "(1, '2025-03-03', '01 VÁŽENl PRI PRIJEZDU / EINGA', 'EU-ISCC-Cert-CZ208-39164502', "
            "'PSE', 'Pšenice potravinářská', 'Zemědělská společnost Čejč a.s.', 30000, 10000, "
            "20000, 14.5),"
            "(2, '2025-03-04', '04 VÁŽENl PRI ODJEZDU / AUSGAN', 'EU-ISCC-Cert-CZ208-39164502', "
            "'PSE', 'Pšenice potravinářská', 'Farma Žeravice s.r.o.', 40000, 15000, 25000, 13.0)"));
    }

    // Argument errors (bad day, reversed range, wrong extension, no file) exit with 2; failures
    // while running (no server, no folder) exit with 1.
    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments"); // the file is added unless "-"
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("port"); // 0: the test server's
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("content"); // in the file, or in the reason on stderr
        const QStringList march{QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")};
        QTest::newRow("csv written") << march << "přehled.csv" << 0 << 0 << "Pšenice potravinářská";
        QTest::newRow("pdf written") << march << "přehled.PDF" << 0 << 0 << "ZÁPORNÝ ZŮSTATEK";
        // Dotted dates are accepted even with a space after each dot, and the file shows the range
        // in the unspaced form.
        QTest::newRow("czech dates") << QStringList{"1.3.2025", "31. 3. 2025"} << "p.csv" << 0 << 0
                                     << "1.3.2025 – 31.3.2025";
        QTest::newRow("no such day") << QStringList{"2025-02-30", "2025-03-31"} << "p.csv" << 0 << 2
                                     << "\"2025-02-30\" není datum";
        QTest::newRow("end before start")
            << QStringList{"2025-03-31", "2025-03-01"} << "p.csv" << 0 << 2 << "je po jeho konci";
        QTest::newRow("other extension") << march << "p.xlsx" << 0 << 2 << "příponu .csv nebo .pdf";
        QTest::newRow("file missing") << march << "-" << 0 << 2 << "použití";
        // Port 1 has no server behind it, so connecting fails and the reason mentions "connect".
        QTest::newRow("server missing") << march << "p.csv" << 1 << 1 << "connect";
        QTest::newRow("folder missing") << march << "chybí/p.csv" << 0 << 1 << "chybí/p.csv";
    }
    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(int, port);
        QFETCH(int, exitCode);
        QFETCH(QString, content);
        // The office layout: the shared configuration file beside the program directory.
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("work")));
        const QString program = test::installProgram(place.filePath(QStringLiteral("program")));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")),
                        m_db->logonSection(port, "CisloPC=7\r\n"));
        const QString path = place.filePath(QStringLiteral("work/") + file);
        // The stale file lets both outcomes be checked: success must overwrite it, failure must
        // leave it byte for byte.
        if (file != u"-" && !file.contains(u'/'))
            test::writeFile(path, "older copy"); // replaced without asking

        // For the "-" row the file argument is left out, so the program must answer with its usage
        // text.
        QStringList all{QStringLiteral("--summary")};
        all << arguments;
        if (file != u"-")
            all << path;
        // The "work" folder is the working directory, one level below the configuration file.
        const auto [code, errors] =
            test::runWithoutDisplay(program, place.filePath(QStringLiteral("work")), all);
        QVERIFY2(code == exitCode, qPrintable(errors));
        if (exitCode != 0) {
            QVERIFY2(errors.contains(QStringLiteral("vahaPLX --summary: ")), qPrintable(errors));
            QVERIFY2(errors.contains(content), qPrintable(errors));
            // Only when a stale copy was written beforehand; otherwise there is nothing to
            // compare.
            if (QFile::exists(path))
                QCOMPARE(test::readFile(path), QByteArray("older copy")); // nothing half-written
            return;
        }
        // A successful run must not print any reason line with the command's prefix.
        QVERIFY2(!errors.contains(QStringLiteral("vahaPLX --summary")), qPrintable(errors));
        // The suffix check here is case-sensitive, so "přehled.PDF" goes to the PDF branch, and
        // the program must accept the upper-case extension.
        if (file.endsWith(QStringLiteral(".csv"))) {
            const QByteArray bytes = test::readFile(path);
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            // The three leading bytes checked just above are dropped before decoding, so the text
            // starts with the file's first field.
            const QString text = QString::fromUtf8(bytes.mid(3));
            QVERIFY2(text.contains(content), qPrintable(text));
            // Grouped by commodity, with the balance by quarters.
            QVERIFY(text.contains(QStringLiteral("Seskupeno podle;komodity")));
            QVERIFY(text.contains(QStringLiteral("Hmotnostní bilance ISCC, ")));
            QVERIFY(text.contains(QStringLiteral("(čtvrtletí)")));
        } else {
            // findText returns an empty result when the phrase is not among the extracted words.
            const auto words = test::pdfWords(path);
            QVERIFY(!test::findText(words, QStringLiteral("Přehled příjmu a výdeje")).isEmpty());
            // 20 t received, 25 t delivered: 5 t not covered.
            QVERIFY(!test::findText(words, content).isEmpty());
            QVERIFY(!test::findText(words, QStringLiteral("Farma Žeravice s.r.o.")).isEmpty());
        }
    }

    // Run from cron or over ssh the caller's locale may be C: the figures and dates still have
    // the site's Czech format, in the CSV file and in the PDF.
    void czechFiguresWhateverTheLocale_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("environment");
        // LC_ALL is set empty so that LANG=C is the setting that takes effect.
        QTest::newRow("csv, LANG=C") << "p.csv" << QStringList{"LANG=C", "LC_ALL="};
        // LC_ALL=C overrides every other locale variable of the child process.
        QTest::newRow("pdf, LC_ALL=C") << "p.pdf" << QStringList{"LC_ALL=C"};
    }
    void czechFiguresWhateverTheLocale() {
        QFETCH(QString, file);
        QFETCH(QStringList, environment);
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("work")));
        const QString program = test::installProgram(place.filePath(QStringLiteral("program")));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")), m_db->logonSection());
        const QString path = place.filePath(QStringLiteral("work/") + file);
        // The extra variables are added to the child's environment; the logon section uses the
        // test server's port.
        const auto [code, errors] =
            test::runWithoutDisplay(program, place.filePath(QStringLiteral("work")),
                                    {QStringLiteral("--summary"), QStringLiteral("2025-03-01"),
                                     QStringLiteral("2025-03-31"), path},
                                    environment);
        QVERIFY2(code == 0, qPrintable(errors));
        if (file.endsWith(QStringLiteral(".csv"))) {
            const QString text = QString::fromUtf8(test::readFile(path));
            QVERIFY2(text.contains(QStringLiteral("1.3.2025 – 31.3.2025")), qPrintable(text));
            // The intake netto of 20000 kg is written in tonnes with three decimals and a decimal
            // comma, as 20,000. A C-locale format would give 20.000 instead.
            QVERIFY2(text.contains(QStringLiteral("20,000")) &&
                         !text.contains(QStringLiteral("20.000")),
                     qPrintable(text));
        } else {
            const auto words = test::pdfWords(path);
            QVERIFY(!test::findText(words, QStringLiteral("20,000")).isEmpty());
            QVERIFY(test::findText(words, QStringLiteral("20.000")).isEmpty());
        }
    }
};

// QTEST_MAIN creates the application and runs initTestCase once, before the data-driven slots, so
// both tests see the two inserted tickets.
QTEST_MAIN(TestSummaryCommand)
#include "tst_summary_command.moc"
