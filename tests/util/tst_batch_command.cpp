// What the batch commands share below the command line: the days they are given (one reader,
// whatever the regional settings), the values they refuse, and the form of their lines.
#include "util/batchcommand.h"
#include "util/regional.h"

#include <QLocale>
#include <QTest>

using namespace vaha;

class TestBatchCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Each form the help names, under regional settings whose own order differs from it; an
    // invalid date means the text is refused.
    void dayArguments_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        const QDate july(2025, 7, 1);
        for (const char* locale : {"cs_CZ", "en_US", "C", "sv_SE"}) {
            auto row = [&](const char* text, QDate day) {
                QTest::addRow("%s: %s", locale, text)
                    << QString::fromLatin1(locale) << QString::fromUtf8(text) << day;
            };
            row("2025-07-01", july);
            row("2025-7-1", july);
            row("1.7.2025", july);
            row("01.07.2025", july);
            row(" 1. 7. 2025 ", july);
            row("31.12.2025", QDate(2025, 12, 31));
            row("2024-02-29", QDate(2024, 2, 29));
            row("2025-02-29", QDate());  // no such day
            row("31.4.2025", QDate());   // no such day
            row("2025-13-01", QDate());  // no such month
            row("1.7.25", QDate());      // the year in four digits
            row("1.7.", QDate());        // nor left out
            row("7/1/2025", QDate());    // neither form
            row("1-7-2025", QDate());    // neither form
            row("2025.07.01", QDate());  // neither form
            row("2025-07-01x", QDate()); // something after it
            row("2025-07-01 10:00", QDate());
            row("", QDate());
        }
    }
    void dayArguments() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(regional::parseDayArgument(text), day);
        if (day.isValid()) {
            QCOMPARE(batch::dayValue(text), day);
        } else {
            try {
                batch::dayValue(text);
                QFAIL("a day that is none was taken");
            } catch (const batch::WrongValue& e) {
                QCOMPARE(e.message(),
                         QStringLiteral("\"%1\" není datum (RRRR-MM-DD nebo D.M.RRRR).").arg(text));
            }
        }
    }

    // The typed date keeps the workstation's order: the reader the arguments share with it is
    // not changed by them.
    void typedDatesKeepTheRegionalOrder() {
        QLocale::setDefault(QLocale(QStringLiteral("cs_CZ")));
        QCOMPARE(regional::parseCompleteDate(QStringLiteral("1.7.2025")), QDate(2025, 7, 1));
        QCOMPARE(regional::parseDate(QStringLiteral("1.7.")),
                 QDate(QDate::currentDate().year(), 7, 1));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(regional::parseCompleteDate(QStringLiteral("7/1/2025")), QDate(2025, 7, 1));
    }

    void dayRanges_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("one day") << "1.7.2025"
                                 << "2025-07-01"
                                 << "";
        QTest::newRow("a month") << "2025-07-01"
                                 << "31.7.2025"
                                 << "";
        QTest::newRow("end before start") << "2025-07-02"
                                          << "1.7.2025"
                                          << "Začátek období 2.7.2025 je po jeho konci 1.7.2025.";
        QTest::newRow("start no date") << "zítra"
                                       << "1.7.2025"
                                       << "\"zítra\" není datum (RRRR-MM-DD nebo D.M.RRRR).";
        QTest::newRow("end no date") << "1.7.2025"
                                     << "2025-02-30"
                                     << "\"2025-02-30\" není datum (RRRR-MM-DD nebo D.M.RRRR).";
    }
    void dayRanges() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, refusal);
        try {
            const auto [first, last] = batch::dayRange(from, to);
            QVERIFY2(refusal.isEmpty(), "a wrong range was taken");
            QCOMPARE(first, regional::parseDayArgument(from));
            QCOMPARE(last, regional::parseDayArgument(to));
        } catch (const batch::WrongValue& e) {
            QCOMPARE(e.message(), refusal);
        }
    }

    // Every line a command says of itself starts with the program and the command; the lines
    // after the first of a longer text stand as they are.
    void messageLines_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("command") << "pdf"
                                 << "varování: x"
                                 << "vahaPLX --pdf: varování: x\n";
        QTest::newRow("program") << ""
                                 << "Unknown option 'x'."
                                 << "vahaPLX: Unknown option 'x'.\n";
        QTest::newRow("several lines")
            << "verify"
            << "Databáze je starší:\n  a.sql\nKonec."
            << "vahaPLX --verify: Databáze je starší:\n  a.sql\nKonec.\n";
    }
    void messageLines() {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(batch::messageLine(command, text), line);
    }
};

QTEST_GUILESS_MAIN(TestBatchCommand)
#include "tst_batch_command.moc"
