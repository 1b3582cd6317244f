// vahaplx-import against the tests' server: files in UTF-8 (with and without the byte-order
// mark) and Windows-1250, with ';' or ',' and quoted fields, go into adresar and vazlabcenik;
// existing partners and commodities are updated; a bad IČO, a bad DIČ, a key given twice, an
// unknown column or a character that Windows-1250 cannot hold refuses the file, names every
// refused line and writes nothing of any file; --dry-run writes nothing.
#include "import/czechids.h"
#include "import/importcommand.h"
#include "support/testdatabase.h"
#include "util/cp1250.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

// Keeps the literal's bytes unchanged, so the Czech text in this source reaches the import as
// UTF-8, a leading byte-order mark included.
QByteArray utf8(const char* text) {
    return QByteArray(text);
}

// Decodes the UTF-8 literal and encodes it with the program's own Windows-1250 encoder, which
// produces the bytes of a file saved in that encoding.
QByteArray windows1250(const char* text) {
    return cp1250::encode(QString::fromUtf8(text));
}

} // namespace

// Each import case starts from empty adresar and vazlabcenik tables, and the result is read back
// as one string per table so it can be compared whole.
class TestImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // The tests' database, which the import command reaches by name through connectionArguments
    // and which the tests read back directly.
    std::unique_ptr<TestDatabase> m_db;

    // Truncate overwrites a file of the same name, so every case reuses partneri.csv and
    // komodity.csv; any file that cannot be written stops the whole run through qFatal.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QString path = m_tmp.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }

    // Command-line options for reaching the test server as root and using this test's database;
    // program() uses them unchanged for the executable.
    QStringList connectionArguments() const {
        return {QStringLiteral("--host"),       TestDatabase::host(),
                QStringLiteral("--port"),       QString::number(TestDatabase::port()),
                QStringLiteral("--admin-user"), QStringLiteral("root"),
                QStringLiteral("--database"),   m_db->name()};
    }

    // A null QByteArray, as given by QByteArray(), leaves its option out entirely; the file names
    // written here are the ones the expected refusal messages mention, such as "komodity.csv,
    // řádek 3".
    QStringList fileArguments(const QByteArray& partners, const QByteArray& commodities,
                              bool dryRun) {
        QStringList arguments = connectionArguments();
        // isNull rather than isEmpty, so a row could still pass an empty but non-null file and
        // have it imported.
        if (!partners.isNull())
            arguments << QStringLiteral("--partners")
                      << writeFile(QStringLiteral("partneri.csv"), partners);
        if (!commodities.isNull())
            arguments << QStringLiteral("--commodities")
                      << writeFile(QStringLiteral("komodity.csv"), commodities);
        if (dryRun)
            arguments << QStringLiteral("--dry-run");
        return arguments;
    }

    // Renders adresar as one line per row of ico, kod_platce, nazevpodni, sidlo and psc joined by
    // '|', with '-' for NULL, sorted by ico then id, and '' for an empty table; an empty field
    // stays empty, as with "00006947||Ministerstvo…".
    QString partners() {
        return m_db->scalar(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', ico, "
                                           "IFNULL(kod_platce, '-'), IFNULL(nazevpodni, '-'), "
                                           "IFNULL(sidlo, '-'), IFNULL(psc, '-')) ORDER BY ico, id "
                                           "SEPARATOR '\\n'), '') FROM adresar"));
    }

    // Renders vazlabcenik the same way as partners(): komodita, nomenkla, nazev and mj per row,
    // sorted by komodita then id.
    QString commodities() {
        return m_db->scalar(QStringLiteral(
            "SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', komodita, IFNULL(nomenkla, '-'), "
            "IFNULL(nazev, '-'), "
            "IFNULL(mj, '-')) ORDER BY komodita, id SEPARATOR '\\n'), '') FROM vazlabcenik"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_db = std::make_unique<TestDatabase>();
    }

    // Runs before each test function and before each data row, so every case sees only the rows
    // its own before column inserts.
    void init() {
        m_db->exec(QStringLiteral("DELETE FROM adresar"));
        m_db->exec(QStringLiteral("DELETE FROM vazlabcenik"));
    }

    // Valid, off-by-one-check-digit, wrong-length, non-digit and empty company numbers for
    // import::isValidIco.
    void companyNumbers_data() {
        QTest::addColumn<QString>("ico");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ministry") << QStringLiteral("00006947") << true;
        // The row name gives the case being covered: a remainder of 0 that must produce the check
        // digit 1.
        QTest::newRow("check 1 from remainder 0") << QStringLiteral("25596641") << true;
        QTest::newRow("check digit off by one") << QStringLiteral("25596642") << false;
        QTest::newRow("seven digits") << QStringLiteral("2559664") << false;
        QTest::newRow("nine digits") << QStringLiteral("255966410") << false;
        QTest::newRow("letter") << QStringLiteral("2559664A") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void companyNumbers() {
        QFETCH(QString, ico);
        QFETCH(bool, valid);
        QCOMPARE(import::isValidIco(ico), valid);
    }

    // Tax numbers need an upper-case CZ followed by digits; 8 and 10 digits are accepted here,
    // while 7 and 11, a lower-case prefix, another country and a missing prefix are refused.
    void taxNumbers_data() {
        QTest::addColumn<QString>("dic");
        QTest::addColumn<bool>("valid");
        QTest::newRow("8 digits") << QStringLiteral("CZ25596641") << true;
        QTest::newRow("10 digits") << QStringLiteral("CZ7103192745") << true;
        QTest::newRow("7 digits") << QStringLiteral("CZ2559664") << false;
        QTest::newRow("11 digits") << QStringLiteral("CZ71031927451") << false;
        QTest::newRow("lower-case prefix") << QStringLiteral("cz25596641") << false;
        QTest::newRow("other country") << QStringLiteral("SK2020123456") << false;
        QTest::newRow("no prefix") << QStringLiteral("25596641") << false;
    }
    void taxNumbers() {
        QFETCH(QString, dic);
        QFETCH(bool, valid);
        QCOMPARE(import::isValidDic(dic), valid);
    }

    // Each case: rows already there, the files, --dry-run; the exit status, what the report and
    // the reasons must say, and the tables afterwards.
    void import_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("partnerFile");
        QTest::addColumn<QByteArray>("commodityFile");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("partnersAfter");
        QTest::addColumn<QString>("commoditiesAfter");

        // Two statements in one string; import() splits them at ';', so none of the values may
        // contain one.
        const QString existing = QStringLiteral(
            "INSERT INTO adresar (ico, nazevpodni, sidlo) VALUES ('25596641', 'Stará firma', "
            "'Brno');"
            "INSERT INTO vazlabcenik (komodita, nazev, mj) VALUES ('PS', 'Pšenice stará', 't')");
        // How partners() shows the pre-existing row: no kod_platce or psc, so both appear as '-'.
        const QString existingPartner = QStringLiteral("25596641|-|Stará firma|Brno|-");
        const QString existingCommodity = QStringLiteral("PS|-|Pšenice stará|t");

        // kodpar, ulicecislo and posta are accepted columns, but partners() does not list them, so
        // only the listed fields are compared; the empty kod_platce of the second line is stored
        // as an empty string and shows as "||".
        QTest::newRow("UTF-8, semicolons")
            << QString()
            << utf8("ico;kod_platce;kodpar;nazevpodni;sidlo;ulicecislo;psc;posta\n"
                    "25596641;CZ25596641;P1;Zemědělské družstvo Žďár;Žďár nad Sázavou;Nádražní "
                    "12;59101;Žďár\n"
                    "00006947;;;Ministerstvo financí;Praha;Letenská 15;11810;Praha 1\n")
            << QByteArray() << false << 0
            << QStringList{QStringLiteral("nových 2, změněných 0"),
                           QStringLiteral("kódování UTF-8")}
            << QStringLiteral("00006947||Ministerstvo financí|Praha|11810\n"
                              "25596641|CZ25596641|Zemědělské družstvo Žďár|Žďár nad Sázavou|59101")
            << QString();
        // The byte-order mark is not read as part of the first header name, the doubled quotes
        // become one quote, the comma inside quotes stays in the field, and CRLF ends the line.
        QTest::newRow("UTF-8 with BOM, commas, quoted fields, CRLF")
            << QString()
            << utf8("\xEF\xBB\xBFico,nazevpodni,sidlo\r\n"
                    "45697612,\"Agro \"\"Klas\"\", s.r.o.\",\"Brno, Výstaviště\"\r\n")
            << QByteArray() << false << 0 << QStringList{QStringLiteral("nových 1")}
            << QStringLiteral("45697612|-|Agro \"Klas\", s.r.o.|Brno, Výstaviště|-") << QString();
        // Columns are matched by the header's names rather than by position, so sidlo placed first
        // still ends up in sidlo.
        QTest::newRow("Windows-1250, columns in another order")
            << QString()
            << windows1250(
                   "sidlo;ico;nazevpodni\nČeské Budějovice;63274647;Obchodní sklad Říčany\n")
            << windows1250("nazev;mj;komodita\nPšenice ozimá;t;PS\nŘepka;t;RE\n") << false << 0
            << QStringList{QStringLiteral("kódování cp1250"),
                           QStringLiteral("komodity (vazlabcenik")}
            << QStringLiteral("63274647|-|Obchodní sklad Říčany|České Budějovice|-")
            << QStringLiteral("PS|-|Pšenice ozimá|t\nRE|-|Řepka|t");
        // The rows are matched on ico and komodita: 25596641 is updated while 00006947 is new,
        // giving "nových 1, změněných 1"; the commodity file has no mj column, so the stored 't'
        // remains.
        QTest::newRow("existing partner and commodity updated, not doubled")
            << existing
            << utf8("ico;nazevpodni;sidlo\n25596641;Nová "
                    "firma;Olomouc\n00006947;Ministerstvo;Praha\n")
            << utf8("komodita;nazev\nPS;Pšenice nová\n") << false << 0
            << QStringList{QStringLiteral("partneři (adresar"),
                           QStringLiteral("nových 1, změněných 1"),
                           QStringLiteral("nových 0, změněných 1")}
            << QStringLiteral("00006947|-|Ministerstvo|Praha|-\n25596641|-|Nová firma|Olomouc|-")
            << QStringLiteral("PS|-|Pšenice nová|t");
        QTest::newRow("bad IČO")
            << QString() << utf8("ico;nazevpodni\n00006947;Dobrá\n25596642;Špatná\n")
            << QByteArray() << false << 1
            << QStringList{QStringLiteral("partneri.csv, řádek 3: neplatné IČO „25596642“"),
                           QStringLiteral("nic nezapsáno")}
            << QString() << QString();
        QTest::newRow("bad DIČ") << QString() << utf8("ico;kod_platce\n00006947;CZ123\n")
                                 << QByteArray() << false << 1
                                 << QStringList{QStringLiteral("řádek 2: neplatné DIČ „CZ123“")}
                                 << QString() << QString();
        QTest::newRow("key twice in one file")
            << QString() << QByteArray()
            << utf8("komodita;nazev\nPS;Pšenice\nJE;Ječmen\nPS;Pšenice znovu\n") << false << 1
            << QStringList{QStringLiteral("komodity.csv"),
                           QStringLiteral("řádek 4: komodita PS už je na řádku 2")}
            << QString() << QString();
        // The partner file is valid, yet neither table changes and the rows from before remain;
        // the three bad commodity lines (a code over 10 characters, a refused mj, and 4 fields
        // under a 3-field header) are all named, not just the first.
        QTest::newRow("one bad file: nothing of either, every bad line named")
            << existing << utf8("ico;nazevpodni\n00006947;Dobrá\n")
            << utf8(
                   "komodita;nazev;mj\nPS;Pšenice;t\nKUKURICE_SIL;Kukuřice;t\nJE;Ječmen;tuny a kg\n"
                   "OV;Oves;t;navíc\n")
            << false << 1
            << QStringList{QStringLiteral("komodity.csv, řádek 3: sloupec komodita: hodnota "
                                          "„KUKURICE_SIL“ je delší "
                                          "než 10 znaků"),
                           QStringLiteral("komodity.csv, řádek 4: sloupec mj"),
                           QStringLiteral("komodity.csv, řádek 5: 4 polí místo 3"),
                           QStringLiteral("odmítnuto řádků: 3")}
            << existingPartner << existingCommodity;
        // A dry run still reports the counts a real run would have, 1 new and 1 changed partner
        // and 1 new commodity, yet both tables stay as they were.
        QTest::newRow("dry run writes nothing")
            << existing << utf8("ico;nazevpodni\n25596641;Nová\n00006947;Ministerstvo\n")
            << utf8("komodita;nazev\nRE;Řepka\n") << true << 0
            << QStringList{QStringLiteral("nových 1, změněných 1"),
                           QStringLiteral("nových 1, změněných 0"), QStringLiteral("nic nezapsáno")}
            << existingPartner << existingCommodity;
        // The Cyrillic letter cannot be stored in Windows-1250, so the reason gives the character
        // and its code point, U+0424.
        QTest::newRow("character outside cp1250")
            << QString() << utf8("ico;nazevpodni\n00006947;Dobrá\n25596641;Фирма\n") << QByteArray()
            << false << 1
            << QStringList{QStringLiteral(
                   "řádek 3: sloupec nazevpodni: znak „Ф“ (U+0424) nelze uložit")}
            << QString() << QString();
        QTest::newRow("unknown column")
            << QString() << utf8("ico;nazev_firmy\n00006947;Dobrá\n") << QByteArray() << false << 1
            << QStringList{QStringLiteral("řádek 1: neznámý sloupec „nazev_firmy“")} << QString()
            << QString();
        QTest::newRow("quoted field without its end")
            << QString() << utf8("ico;nazevpodni\n00006947;\"Dobrá\n") << QByteArray() << false << 1
            << QStringList{QStringLiteral("pole v uvozovkách nemá konec")} << QString()
            << QString();
    }

    void import() {
        QFETCH(QString, before);
        QFETCH(QByteArray, partnerFile);
        QFETCH(QByteArray, commodityFile);
        QFETCH(bool, dryRun);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        QFETCH(QString, partnersAfter);
        QFETCH(QString, commoditiesAfter);

        // Qt::SkipEmptyParts drops the empty part an empty before or a trailing ';' would leave.
        for (const QString& statement : before.split(u';', Qt::SkipEmptyParts))
            m_db->exec(statement);
        import::CommandOutput output;
        // Runs the command in this process, writing its messages into output instead of the
        // console.
        const int result =
            import::runImportCommand(fileArguments(partnerFile, commodityFile, dryRun), output);
        // Standard output and error are joined, so each expected text may appear in either stream.
        const QString all = output.out + output.err;
        QVERIFY2(result == status, qPrintable(all));
        for (const QString& text : said)
            QVERIFY2(all.contains(text),
                     qPrintable(QStringLiteral("'%1' missing in:\n%2").arg(text, all)));
        // Comparing the whole table shows that refused and dry-run cases wrote nothing and that
        // successful cases wrote exactly the listed rows.
        QCOMPARE(partners(), partnersAfter);
        QCOMPARE(commodities(), commoditiesAfter);
    }

    // The program itself: its help, a dry run and a refused file, with their exit statuses.
    void program() {
        // The built executable is started as a separate process, so exit codes and argument
        // parsing are checked as a user would meet them.
        const QString partnerFile =
            writeFile(QStringLiteral("program.csv"),
                      utf8("ico;nazevpodni\n00006947;Ministerstvo\n45697612;Agro\n"));
        const QString badFile =
            writeFile(QStringLiteral("spatny.csv"), utf8("ico;nazevpodni\n12345678;Chyba\n"));
        struct Case {
            QStringList arguments;
            int status;
            QString said;
        };
        const QString dryRunSaid = QStringLiteral("nových 2, změněných 0");
        // The exit codes separate the outcomes: 0 for help and success, 1 for a refused file or an
        // unknown option, 2 when the server cannot be reached, here on port 1.
        const std::vector<Case> cases{
            {{QStringLiteral("--help")}, 0, QStringLiteral("Použití: vahaplx-import")},
            {connectionArguments()
                 << QStringLiteral("--partners") << partnerFile << QStringLiteral("--dry-run"),
             0, dryRunSaid},
            {connectionArguments() << QStringLiteral("--partners") << badFile, 1,
             QStringLiteral("spatny.csv, řádek 2: neplatné IČO „12345678“")},
            {{QStringLiteral("--bogus"), QStringLiteral("x")},
             1,
             QStringLiteral("neznámá volba --bogus")},
            {{QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
              QStringLiteral("1"), QStringLiteral("--partners"), partnerFile},
             2,
             QStringLiteral("k databázi trivon na 127.0.0.1:1 se nelze připojit")},
        };
        for (const Case& c : cases) {
            QProcess process;
            process.start(QStringLiteral(VAHA_IMPORT_PROGRAM), c.arguments);
            // Waits at most 60 seconds, enough for the failed connection to port 1 to be reported.
            QVERIFY(process.waitForFinished(60000));
            const QString all =
                QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
            // Checked before the exit code, because after a crash exitCode has no meaning.
            QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(all));
            QVERIFY2(process.exitCode() == c.status,
                     qPrintable(c.arguments.join(u' ') + u'\n' + all));
            QVERIFY2(all.contains(c.said), qPrintable(all));
        }
        // None of the five runs writes a partner: help, dry run, refusal, bad option and failed
        // connection.
        QCOMPARE(partners(), QString());
    }

    // --socket reaches the server through its socket file, as vahaplx-setup-database does.
    void socketFile() {
        // The server reports its own socket file, so the test needs no path from its own settings.
        const QString socket = m_db->scalar(QStringLiteral("SELECT @@socket"));
        QVERIFY(socket.startsWith(u'/'));
        import::CommandOutput output;
        // No --host or --port is given, so only the socket file can lead to the server.
        const int result = import::runImportCommand(
            {QStringLiteral("--socket"), socket, QStringLiteral("--database"), m_db->name(),
             QStringLiteral("--partners"),
             writeFile(QStringLiteral("socket.csv"),
                       utf8("ico;nazevpodni\n00006947;Ministerstvo\n"))},
            output);
        QVERIFY2(result == 0, qPrintable(output.err));
        // No kod_platce, sidlo or psc is given, so three fields show as '-'.
        QCOMPARE(partners(), QStringLiteral("00006947|-|Ministerstvo|-|-"));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
