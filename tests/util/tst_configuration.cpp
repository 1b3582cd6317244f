/*
 * Tests reading the program's plain files: the logon settings of trivon05.ini with their defaults,
 * the scale directory, update address and answer settle time of vahaPLX.ini, the ini examples of
 * the README, the warehouse list and workstation numbers. Every test writes its input into the one
 * temporary directory the test object owns, under a fixed name, so a later test overwrites an
 * earlier file instead of depending on it. A missing logon file gives defaults, while a missing
 * warehouse list throws Error.
 */
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "util/configuration.h"
#include "util/cp1250.h"
#include "util/error.h"
#include "util/inifile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::writeFile;

class TestConfiguration : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Names repeat across tests: vahaPLX.ini is rewritten by programSettings, scaleDirectoryCheck
    // and answerSettleTime.
    QString path(const QString& name) const { return m_tmp.path() + u'/' + name; }
    // The settings passed to readLogonSettings as the current ones; missingFileGivesDefaults shows
    // that the workstation number is taken from them when the file gives none.
    LogonSettings current() const {
        return {QStringLiteral("localhost"),
                QStringLiteral("root"),
                QString(),
                QString(),
                QString(),
                QString(),
                QString()};
    }

private Q_SLOTS:
    // Each row is one whole ini file, a key by its ini name and the value expected; iniRules maps
    // the name to the LogonSettings field.
    void iniRules_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Both the section (logon against LogON) and the key (sqlPORT against SQLport) differ only
        // in case.
        QTest::newRow("case of section and key ignored")
            << QByteArray("[logon]\nsqlPORT=3307\n") << "SQLport"
            << "3307";
        QTest::newRow("blanks around value dropped")
            << QByteArray("[LogON]\nIP =  10.0.0.5  \n") << "IP"
            << "10.0.0.5";
        // A key present with nothing after "=" yields an empty string rather than the 3306
        // default.
        QTest::newRow("empty value is empty, not default")
            << QByteArray("[LogON]\nSQLport=\n") << "SQLport"
            << "";
        QTest::newRow("missing key gives default") << QByteArray("[LogON]\nIP=x\n") << "SQLport"
                                                   << "3306";
        QTest::newRow("other section ignored")
            << QByteArray("[Other]\nSQLport=1\n[LogON]\n") << "SQLport"
            << "3306";
        // With IP given twice, "a" is kept and "b" ignored.
        QTest::newRow("first duplicate wins") << QByteArray("[LogON]\nIP=a\nIP=b\n") << "IP"
                                              << "a";
        // Lines starting with ";" or "#" are skipped, so only IP=c counts.
        QTest::newRow("comment lines") << QByteArray("[LogON]\n;IP=a\n#IP=b\nIP=c\n") << "IP"
                                       << "c";
        // The quotes are removed but the blanks inside them stay, unlike the trimmed blanks of an
        // unquoted value.
        QTest::newRow("quoted value")
            << QByteArray("[LogON]\nPassword=\" tajn\xe9 \"\n") << "Password"
            << " tajné ";
        // The value is decoded as Windows-1250, and the "\r" of a CRLF line end does not reach the
        // value.
        QTest::newRow("cp1250 value") << QByteArray("[LogON]\nUser=\x9eofie\r\n") << "User"
                                      << "žofie";
        QTest::newRow("database default without key") << QByteArray("[LogON]\nIP=x\n") << "Database"
                                                      << "trivon";
        // Text after a value belongs to it: a comment goes on a line of its own.
        QTest::newRow("semicolon after the value is part of it")
            << QByteArray("[LogON]\nSQLport=3306   ; default 3306\n") << "SQLport"
            << "3306   ; default 3306";
        QTest::newRow("hash after the value is part of it")
            << QByteArray("[LogON]\nCisloPC=3 # kancl\n") << "CisloPC"
            << "3 # kancl";
        // The blanks before ";" are trimmed as leading blanks, so the value begins at the
        // semicolon.
        QTest::newRow("empty value with a comment is the comment")
            << QByteArray("[LogON]\nOPENport=  ; optional\n") << "OPENport"
            << "; optional";
        // A UTF-8 byte order mark before the first section does not hide that section.
        QTest::newRow("utf-8 signature tolerated")
            << QByteArray("\xEF\xBB\xBF[LogON]\nCisloPC=7\n") << "CisloPC"
            << "7";
    }
    void iniRules() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(path("trivon05.ini"), ini);
        const LogonSettings s = readLogonSettings(path("trivon05.ini"), current());
        // QMap::value returns an empty QString for a name not listed here.
        const QMap<QString, QString> values{{"IP", s.host},
                                            {"User", s.user},
                                            {"Password", s.password},
                                            {"Database", s.database},
                                            {"SQLport", s.sqlPort},
                                            {"OPENport", s.openPort},
                                            {"CisloPC", s.workstation}};
        QCOMPARE(values.value(key), expected);
    }

    void missingFileGivesDefaults() {
        LogonSettings cur = current();
        cur.workstation = QStringLiteral("9");
        // No file is not an error: every field comes back as its default or from cur.
        const LogonSettings s = readLogonSettings(path("does-not-exist.ini"), cur);
        QCOMPARE(s.host, QStringLiteral("localhost"));
        QCOMPARE(s.user, QStringLiteral("root"));
        QCOMPARE(s.password, QString());
        QCOMPARE(s.database, QStringLiteral("trivon"));
        QCOMPARE(s.sqlPort, QStringLiteral("3306"));
        QCOMPARE(s.openPort, QString());
        QCOMPARE(s.workstation, QStringLiteral("9"));
    }

    // The two keys sit in separate sections of one file.
    void programSettings() {
        writeFile(path("vahaPLX.ini"),
                  "[VAHA]\ncestaVaha=/srv/vaha\nport=COM1\n[UPDATE]\nBaseURL=http://127.0.0.1:8080/"
                  "soubory/\n");
        QCOMPARE(readScaleDirectory(path("vahaPLX.ini")), QStringLiteral("/srv/vaha"));
        QCOMPARE(readUpdateBaseUrl(path("vahaPLX.ini"), QStringLiteral("x")),
                 QStringLiteral("http://127.0.0.1:8080/soubory/"));
        QCOMPARE(readScaleDirectory(path("none.ini")), QString());
        // For a missing file the scale directory is empty and the update address is the fallback
        // passed in.
        QCOMPARE(readUpdateBaseUrl(path("none.ini"), QStringLiteral("x")), QStringLiteral("x"));
    }

    // A site copies the README's examples: every value must come out as meant.
    void readmeExamplesReadAsMeant() {
        // The README is found through the source directory the test database support knows.
        QFile readme(test::TestDatabase::sourceDir() + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        QStringList blocks;
        // Non-greedy with dot matching line breaks, so each match stops at the first closing fence
        // and captures one block's body.
        static const QRegularExpression ini(QStringLiteral("```ini\n(.*?)```"),
                                            QRegularExpression::DotMatchesEverythingOption);
        for (auto it = ini.globalMatch(text); it.hasNext();)
            blocks << it.next().captured(1);
        // Exactly two ini blocks, the first for trivon05.ini and the second for vahaPLX.ini;
        // another ini block in the README changes this count.
        QCOMPARE(blocks.size(), 2);

        writeFile(path("readme-trivon05.ini"), blocks[0].toUtf8());
        const LogonSettings s = readLogonSettings(path("readme-trivon05.ini"), current());
        // Text after a value would become part of it, so no README value may carry ";" or "#".
        for (const QString& value :
             {s.host, s.user, s.password, s.database, s.sqlPort, s.openPort, s.workstation})
            QVERIFY2(!value.contains(u';') && !value.contains(u'#'), qPrintable(value));
        QCOMPARE(s.host, QStringLiteral("192.168.1.10"));
        QCOMPARE(s.sqlPort, QStringLiteral("3306"));
        QCOMPARE(s.openPort, QString());
        QVERIFY(!s.workstation.isEmpty());
        QVERIFY(isValidWorkstationNumber(s.workstation));

        writeFile(path("readme-vahaPLX.ini"), blocks[1].toUtf8());
        QCOMPARE(readScaleDirectory(path("readme-vahaPLX.ini")), QStringLiteral("/srv/vaha/pc3"));
        QCOMPARE(readUpdateBaseUrl(path("readme-vahaPLX.ini"), QString()),
                 QStringLiteral("http://server/soubory/"));
    }

    // cestaVaha, as written in vahaPLX.ini ("<tmp>" stands for an existing directory), and the
    // part of the message expected; empty: no message.
    void scaleDirectoryCheck_data() {
        // "<tmp>" in either column is replaced by the temporary directory before use.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("existing directory") << "<tmp>"
                                            << "";
        QTest::newRow("no key") << "<none>"
                                << "";
        QTest::newRow("empty: no scale") << ""
                                         << "";
        QTest::newRow("missing directory")
            << "<tmp>/nowhere"
            << "klíč cestaVaha: hodnota „<tmp>/nowhere“ není existující adresář";
        QTest::newRow("a file, not a directory")
            << "<tmp>/vahaPLX.ini"
            << "hodnota „<tmp>/vahaPLX.ini“ není existující adresář";
        QTest::newRow("comment after the directory")
            << "<tmp>   ; pc3"
            << "hodnota „<tmp>   ; pc3“ není existující adresář (adresář výměny s vážním "
               "programem). Text za hodnotou k ní patří";
    }
    void scaleDirectoryCheck() {
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString ini = path("vahaPLX.ini");
        value.replace(QStringLiteral("<tmp>"), m_tmp.path());
        message.replace(QStringLiteral("<tmp>"), m_tmp.path());
        // Lines end in CRLF, as a file made on Windows would.
        writeFile(ini, value == QStringLiteral("<none>")
                           ? QByteArray("[VAHA]\r\n")
                           : "[VAHA]\r\ncestaVaha=" + value.toUtf8() + "\r\n");
        // checkScaleDirectory only throws for a value that is not an existing directory; no key
        // and an empty value pass.
        try {
            checkScaleDirectory(ini);
            QVERIFY2(message.isEmpty(), "no message");
        } catch (const Error& e) {
            QVERIFY2(!message.isEmpty(), qPrintable(e.message()));
            // The file by its full path, then the key and the value.
            QVERIFY2(e.message().startsWith(QStringLiteral("Soubor ") +
                                            QDir::toNativeSeparators(ini) + u','),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // ustaleniOdpovediMs: how long an unended scale answer must stay the same. A value that
    // cannot be used gives the default and is reported when the form is created.
    void answerSettleTime_data() {
        // Each row gives the value written, the milliseconds expected from readAnswerSettleMs and
        // part of the message checkScaleSettings throws; empty means none.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("message");
        QTest::newRow("no key: 2 s") << "<none>" << 2000 << "";
        QTest::newRow("empty: 2 s") << "" << 2000 << "";
        QTest::newRow("3 s") << "3000" << 3000 << "";
        QTest::newRow("lowest") << "500" << 500 << "";
        QTest::newRow("highest, blanks around") << " 10000 " << 10000 << "";
        // An unusable value reads as the 2000 default, yet is still reported; 100 falls below the
        // 500 to 10000 range.
        QTest::newRow("below one look")
            << "100" << 2000
            << "klíč ustaleniOdpovediMs: hodnota „100“ není celé číslo od 500 do 10000";
        QTest::newRow("above the limit") << "20000" << 2000 << "hodnota „20000“ není celé číslo";
        QTest::newRow("seconds with a comma") << "2,5" << 2000 << "hodnota „2,5“ není celé číslo";
        QTest::newRow("words") << "dvě sekundy" << 2000 << "platí 2000";
    }
    void answerSettleTime() {
        QFETCH(QString, value);
        QFETCH(int, ms);
        QFETCH(QString, message);
        const QString ini = path("vahaPLX.ini");
        // Encoded to Windows-1250 because values such as "dvě sekundy" are not ASCII.
        writeFile(ini, cp1250::encode(value == QStringLiteral("<none>")
                                          ? QStringLiteral("[VAHA]\r\n")
                                          : "[VAHA]\r\nustaleniOdpovediMs=" + value + "\r\n"));
        // Reading never throws for a bad value: reporting is left to checkScaleSettings.
        QCOMPARE(readAnswerSettleMs(ini), ms);
        try {
            checkScaleSettings(ini);
            QVERIFY2(message.isEmpty(), "no message");
        } catch (const Error& e) {
            QVERIFY2(!message.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Lines are "code;name": a line without ";" shows as "bez ", an empty line as " ", a duplicate
    // is kept, and text after a second ";" is not shown.
    void warehouses() {
        writeFile(path("sklady.txt"), "01;Sila Kyjov\r\n02;Sklad \xe8.2;nav\xed"
                                      "c\r\nbez\r\n\r\n01;Sila Kyjov\r\n");
        const QList<Warehouse> w = loadWarehouses(path("sklady.txt"));
        QStringList shown;
        for (const Warehouse& x : w)
            shown << x.shownText;
        QCOMPARE(shown,
                 (QStringList{"01 Sila Kyjov", "02 Sklad č.2", "bez ", " ", "01 Sila Kyjov"}));
        QCOMPARE(w[1].code, QStringLiteral("02"));
        // Unlike the logon file, a missing warehouse list is an error.
        QVERIFY_THROWS_EXCEPTION(Error, loadWarehouses(path("no-sklady.txt")));

        // The file is Windows-1250 by definition: one saved as UTF-8 shows its bytes as such.
        writeFile(path("sklady-utf8.txt"), "01;Kojet\xc3\xadn\r\n");
        // The two UTF-8 bytes of í are read as two Windows-1250 characters, as the expected string
        // spells out.
        QCOMPARE(loadWarehouses(path("sklady-utf8.txt")).value(0).shownText,
                 QStringLiteral("01 Kojet\u0102\u00adn"));
    }

    // Letters, digits and underscore pass, as does an empty number; a quote, space, semicolon,
    // accented letter or 58 characters are refused.
    void workstationNumbers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << "3" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("letters underscore") << "Kancl_2" << true;
        QTest::newRow("quote") << "3'" << false;
        QTest::newRow("space") << "3 a" << false;
        QTest::newRow("semicolon") << "3;drop" << false;
        QTest::newRow("accent") << "č3" << false;
        QTest::newRow("too long") << QString(58, u'a') << false;
    }
    void workstationNumbers() {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QCOMPARE(isValidWorkstationNumber(number), valid);
        // Only refused numbers are passed to validateWorkstationNumber, whose message must name
        // the CisloPC key and ask for a correction.
        if (valid)
            return;
        try {
            validateWorkstationNumber(number);
            QFAIL("not refused");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("CisloPC")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("Opravte ho.")), qPrintable(e.message()));
        }
    }
};

// The tests need no GUI, only the Qt core event loop.
QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
