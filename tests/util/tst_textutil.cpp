/*
 * Table-driven checks of the text helpers: Czech plural counts, export file names, semicolon
 * tokens, search from a position, case-blind replacement, cp1250 upper-casing, encoding, refusal
 * and approximation, locale date formats, and date values counted as days with a fraction. Most
 * slots pair a _data function that adds named rows with a slot that fetches one row and compares
 * the result of a single call, so a failure names its row. The locale slot changes the default
 * QLocale and restores the previous one before comparing anything.
 */
#include "util/cp1250.h"
#include "util/czechplural.h"
#include "util/datetimevalue.h"
#include "util/error.h"
#include "util/exportfilename.h"
#include "util/regional.h"
#include "util/textutil.h"

#include <QTest>

using namespace vaha;

class TestTextUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Counted nouns: one for 1, few for 2 to 4, many for 0, 5 and up and for 21, 22 … alike.
    void czechCounts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("tickets");
        QTest::addColumn<QString>("findings");
        QTest::newRow("0") << qint64(0) << "0 řádků"
                           << "0 lístků"
                           << "0 nálezů";
        QTest::newRow("1") << qint64(1) << "1 řádek"
                           << "1 lístek"
                           << "1 nález";
        QTest::newRow("2") << qint64(2) << "2 řádky"
                           << "2 lístky"
                           << "2 nálezy";
        QTest::newRow("4") << qint64(4) << "4 řádky"
                           << "4 lístky"
                           << "4 nálezy";
        QTest::newRow("5") << qint64(5) << "5 řádků"
                           << "5 lístků"
                           << "5 nálezů";
        QTest::newRow("11") << qint64(11) << "11 řádků"
                            << "11 lístků"
                            << "11 nálezů";
        QTest::newRow("21") << qint64(21) << "21 řádků"
                            << "21 lístků"
                            << "21 nálezů";
        QTest::newRow("22") << qint64(22) << "22 řádků"
                            << "22 lístků"
                            << "22 nálezů";
        QTest::newRow("25") << qint64(25) << "25 řádků"
                            << "25 lístků"
                            << "25 nálezů";
        // 2400 checks that large counts are printed without digit grouping.
        QTest::newRow("2400") << qint64(2400) << "2400 řádků"
                              << "2400 lístků"
                              << "2400 nálezů";
    }
    // The file names exports propose: one style for every export.
    void exportFileNames_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("name");
        // A range appends both dates as yyyy-MM-dd joined by hyphens; equal dates give a single
        // date.
        QTest::newRow("range") << "Přehled"
                               << "csv" << QDate(2026, 12, 1) << QDate(2026, 12, 31)
                               << "prehled-2026-12-01-2026-12-31.csv";
        QTest::newRow("one day") << "Přehled"
                                 << "pdf" << QDate(2026, 12, 1) << QDate(2026, 12, 1)
                                 << "prehled-2026-12-01.pdf";
        // Invalid dates add nothing, and the slash in 12/2031 becomes a hyphen like any other
        // character that is not a letter or digit.
        QTest::newRow("words and a number")
            << "Dodací list 12/2031"
            << "pdf" << QDate() << QDate() << "dodaci-list-12-2031.pdf";
        // Accents are stripped and capitals lowered; each run of other characters, the dash and
        // colon included, collapses into one hyphen, and none are left at either end.
        QTest::newRow("accents, capitals, runs of others")
            << "  Příjem a VÝDEJ: řepka – čištění  "
            << "csv" << QDate() << QDate() << "prijem-a-vydej-repka-cisteni.csv";
        // When nothing usable is left, the name falls back to sestava.
        QTest::newRow("nothing left") << " / "
                                      << "pdf" << QDate() << QDate() << "sestava.pdf";
    }
    void exportFileNames() {
        QFETCH(QString, words);
        QFETCH(QString, extension);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, name);
        QCOMPARE(exportFileName(words, extension, from, to), name);
    }

    void czechCounts() {
        QFETCH(qint64, count);
        QFETCH(QString, rows);
        QFETCH(QString, tickets);
        QFETCH(QString, findings);
        // The three word sets each give the noun forms shown in their matching column.
        QCOMPARE(czechCount(count, kRows), rows);
        QCOMPARE(czechCount(count, kTickets), tickets);
        QCOMPARE(czechCount(count, kFindings), findings);
    }

    void tokenAt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // Fields are counted from 0 across every separator, so an empty field between two
        // separators still takes an index.
        QTest::newRow("a;;b field 0") << "a;;b" << 0 << "a";
        QTest::newRow("a;;b field 1 empty") << "a;;b" << 1 << "";
        QTest::newRow("a;;b field 2") << "a;;b" << 2 << "b";
        // An index past the last field, or a negative one, gives an empty string rather than an
        // error.
        QTest::newRow("a;;b beyond") << "a;;b" << 3 << "";
        QTest::newRow("no separator 0") << "abc" << 0 << "abc";
        QTest::newRow("no separator 1") << "abc" << 1 << "";
        QTest::newRow("negative") << "a;b" << -1 << "";
        QTest::newRow("leading separator 0") << ";x;y" << 0 << "";
        QTest::newRow("leading separator 1") << ";x;y" << 1 << "x";
        QTest::newRow("trailing separator last empty") << "x;" << 1 << "";
        QTest::newRow("nothing trimmed") << " a ; b " << 1 << " b ";
        // The pipe is not a separator here, so the weight with its suffix comes back as one field.
        QTest::newRow("scale line weight") << "a;b;12340|A17;x" << 2 << "12340|A17";
        QTest::newRow("empty text") << "" << 0 << "";
    }
    void tokenAt() {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(vaha::tokenAt(text, u';', index), expected);
    }

    void posFrom_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        // Positions are 1-based with 0 meaning not found: "b" in "abcb" is at 2, and any start of
        // 0 or below behaves like 1.
        QTest::newRow("start 0 like 1") << "b"
                                        << "abcb" << 0 << 2;
        QTest::newRow("start 1") << "b"
                                 << "abcb" << 1 << 2;
        QTest::newRow("negative start") << "b"
                                        << "abcb" << -5 << 2;
        QTest::newRow("match at start position") << "b"
                                                 << "abcb" << 2 << 2;
        // A start of 3 skips the first b and finds the one at 4.
        QTest::newRow("second occurrence") << "b"
                                           << "abcb" << 3 << 4;
        // A start past the text, an empty needle, a needle running past the end and a difference
        // in case all give 0.
        QTest::newRow("beyond end") << "b"
                                    << "abcb" << 5 << 0;
        QTest::newRow("empty needle") << ""
                                      << "abc" << 1 << 0;
        QTest::newRow("needle longer than part") << "bcd"
                                                 << "abc" << 2 << 0;
        QTest::newRow("case matters") << "B"
                                      << "abc" << 1 << 0;
        // The pipe in 12340|A17 is the sixth character, so the expected 1-based position is 6.
        QTest::newRow("pipe in weight field") << "|"
                                              << "12340|A17" << 0 << 6;
    }
    void posFrom() {
        QFETCH(QString, needle);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, expected);
        QCOMPARE(vaha::posFrom(needle, text, start), expected);
    }

    void replaceTextNoCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("expected");
        // Matches ignore case, and every occurrence is replaced.
        QTest::newRow("other case") << "VahaPLX.EXE 2024"
                                    << "vahaplx.exe"
                                    << "|"
                                    << "| 2024";
        QTest::newRow("every occurrence") << "a.000b.000"
                                          << ".000"
                                          << "|"
                                          << "a|b|";
        QTest::newRow("longer text containing old") << "ab-ab"
                                                    << "ab"
                                                    << "xabx"
                                                    << "xabx-xabx";
        // Replaced text is never searched again: with old "a" and new "aa", "aaa" becomes six a's
        // instead of growing without end.
        QTest::newRow("no rescan into insert") << "aaa"
                                               << "a"
                                               << "aa"
                                               << "aaaaaa";
        // An empty old text changes nothing rather than inserting between every letter.
        QTest::newRow("empty old text") << "abc"
                                        << ""
                                        << "x"
                                        << "abc";
        // Case folding also covers Czech letters, so ŽLUŤOUČKÝ matches žluťoučký.
        QTest::newRow("czech letters ignore case") << "ŽLUŤOUČKÝ kůň"
                                                   << "žluťoučký"
                                                   << "x"
                                                   << "x kůň";
        QTest::newRow("version line") << "vahaPLX 2026-12-01 10:20:30.000"
                                      << "VAHAPLX"
                                      << "|"
                                      << "| 2026-12-01 10:20:30.000";
    }
    void replaceTextNoCase() {
        QFETCH(QString, text);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, expected);
        QCOMPARE(vaha::replaceTextNoCase(text, oldText, newText), expected);
    }

    void upperCaseKeepsLength() {
        // Length must not change: ß and µ, whose usual capitals are SS and a Greek letter cp1250
        // lacks, stay as they are.
        const QString text = QStringLiteral("příliš žluťoučký kůň úpěl ďábelské ódy ß µ");
        const QString upper = upperCaseCp1250(text);
        QCOMPARE(upper.size(), text.size());
        QCOMPARE(upper, QStringLiteral("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY ß µ"));
    }

    void cp1250RoundTripsEveryByte() {
        // Every one of the 256 byte values must decode and encode back to itself.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QCOMPARE(cp1250::encode(cp1250::decode(all)), all);
        // The dash and € each take a single byte, as the expected bytes show.
        QCOMPARE(cp1250::encode(QStringLiteral("Váha PLX – €")),
                 QByteArray("V\xE1ha PLX \x96 \x80"));
    }

    void cp1250RefusesWhatItCannotHold() {
        // firstUnencodable gives -1 when everything fits, otherwise the UTF-16 index of the first
        // character that does not: the emoji starts at 2, and ñ sits at 5 after "Łódź ".
        QCOMPARE(cp1250::firstUnencodable(QStringLiteral("abc€ř")), qsizetype(-1));
        QCOMPARE(cp1250::firstUnencodable(QStringLiteral("ab😀")), qsizetype(2));
        QCOMPARE(cp1250::firstUnencodable(QStringLiteral("Łódź ñ")), qsizetype(5)); // ñ missing
        try {
            // encode throws an Error whose message names the character it could not store.
            cp1250::encode(QStringLiteral("Zhang 张"));
            QFAIL("no error for a Chinese letter");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(u'张'), qPrintable(e.message()));
        }
    }

    void cp1250ApproximatesDescriptiveTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // approximate keeps what cp1250 holds, drops accents it lacks, uses spelled forms such as
        // o for ø and AE for Æ, and puts one ? for each letter with no near form.
        QTest::newRow("held as it is")
            << QStringLiteral("Jiří Šťastný-Łukasz") << "Jiří Šťastný-Łukasz";
        QTest::newRow("accents dropped") << QStringLiteral("Ǎmund Ħåkon") << "Amund Hakon";
        QTest::newRow("near spellings") << QStringLiteral("Bjørn Ærø") << "Bjorn AEro";
        QTest::newRow("no near letter")
            << QStringLiteral("Иван-PC") << QString(4, u'?') + QStringLiteral("-PC");
        // The tractor takes two UTF-16 units yet yields a single ?, so replacement counts
        // characters, not units.
        QTest::newRow("beyond the basic plane") << QStringLiteral("pc\U0001F69Cx") << "pc?x";
        // Compatibility forms are unfolded first: the ligature becomes "fi" and the circled one
        // becomes 1.
        QTest::newRow("compatibility forms") << QStringLiteral("ﬁle①") << "file1";
    }
    void cp1250ApproximatesDescriptiveTexts() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(cp1250::approximate(text), stored);
        // Whatever approximate returns must then be encodable.
        QVERIFY(cp1250::canEncode(cp1250::approximate(text)));
    }

    void regionalDatesReadBackWhatTheyShow_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Czech") << "cs_CZ"
                               << "17.05.2024";
        QTest::newRow("C, month names in its own format") << "C"
                                                          << "2024-05-17";
        QTest::newRow("US") << "en_US"
                            << "5/17/2024";
        QTest::newRow("year first") << "ja_JP"
                                    << "2024/05/17";
    }
    // The default locale is switched only around the calls and put back before any QCOMPARE, so a
    // failed row cannot leave the next one in a foreign locale.
    void regionalDatesReadBackWhatTheyShow() {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const QDate d(2024, 5, 17);
        const QString text = regional::formatDate(d);
        const QDate back = regional::parseCompleteDate(text);
        // Cutting the last two characters leaves a shortened date, such as 17.05.20 in Czech,
        // which parseCompleteDate must reject rather than complete.
        const QDate halfTyped = regional::parseCompleteDate(text.left(text.size() - 2));
        QLocale::setDefault(previous);
        QCOMPARE(text, shown);
        QCOMPARE(back, d);
        QVERIFY(!halfTyped.isValid());
    }

    void dateValues_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("sqlDate");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("year");
        // Values count days from 1899-12-30, with the fraction as the time of day: 45429.5 is noon
        // on 2024-05-17.
        QTest::newRow("zero") << 0.0 << "1899-12-30"
                              << "1899-12-30 00:00:00" << 1899;
        QTest::newRow("17 May 2024 noon") << 45429.5 << "2024-05-17"
                                          << "2024-05-17 12:00:00" << 2024;
        // 0.99999 of a day is 86399.136 seconds, and the moment shows it as 23:59:59 without the
        // milliseconds.
        QTest::newRow("31 Dec 2025 late") << 46022.99999 << "2025-12-31"
                                          << "2025-12-31 23:59:59" << 2025;
        // -1.25 gives the 29th at 06:00: the whole part picks the day, and the fraction counts
        // forward from that day's start, not back from the 30th, which would give the 28th at
        // 18:00.
        QTest::newRow("before epoch") << -1.25 << "1899-12-29"
                                      << "1899-12-29 06:00:00" << 1899;
    }
    void dateValues() {
        QFETCH(double, value);
        QFETCH(QString, sqlDate);
        QFETCH(QString, moment);
        QFETCH(int, year);
        QCOMPARE(dateToSqlText(value), sqlDate);
        QCOMPARE(formatMoment(value), moment);
        QCOMPARE(yearOfDate(value), year);
    }
};

QTEST_GUILESS_MAIN(TestTextUtil)
#include "tst_textutil.moc"
