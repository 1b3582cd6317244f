// The site log: one line per event, in Windows-1250 with CR LF, set aside at its size limit.
#include "support/testutil.h"
#include "util/cp1250.h"
#include "util/log.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;

namespace {

// Returns the log's lines decoded from cp1250, or an empty list when the file cannot be opened. A
// non-empty file must end in CR LF, so splitting leaves one empty piece at the end, which
// removeLast drops; an empty file splits into a single empty piece, so it also comes back as an
// empty list.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        qFatal("the log does not end with CR LF");
    QStringList lines = cp1250::decode(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// A line without its moment: "yyyy-MM-dd hh:mm:ss " comes first.
QString body(const QString& line) {
    // The moment takes 19 characters plus one space, so mid(20) starts at the event text; a line
    // without a moment aborts the whole run through qFatal.
    static const QRegularExpression moment(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    if (!moment.match(line).hasMatch())
        qFatal("no moment: %s", qPrintable(line));
    return line.mid(20);
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Reset by init for every slot; the name stays the same each time, so old files have to be
    // removed first.
    QString m_path;

private Q_SLOTS:
    // Deleting the log and its .1 file before installing the sink gives each slot an empty log,
    // and no set-aside file from an earlier slot mixes into later checks.
    void init() {
        m_path = m_tmp.filePath(QStringLiteral("vahaPLX.log"));
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral(".1"));
        log::installFileLog(m_path);
    }
    // Removing the sink after every slot stops a path installed inside one slot from carrying over
    // into the next.
    void cleanup() { log::removeFileLog(); }

    void oneLinePerEvent() {
        log::ticketSave(1234, 57, 2025, log::SaveOutcome::Saved, 85);
        // The line break inside the reason must become " | " so the event stays on one line.
        log::ticketSave(0, 0, 2025, log::SaveOutcome::NotSaved, 5012,
                        QStringLiteral("Lost connection\nto server"));
        log::ticketSave(1240, 58, 2025, log::SaveOutcome::Unknown, 7003);
        log::connectionLost(QStringLiteral("192.168.1.10"), 3306, QStringLiteral("Gone away"));
        log::connectionRegained(QStringLiteral("192.168.1.10"), 3306);
        log::updateCheck(QStringLiteral("http://server/soubory%20nove/"), QStringLiteral("1.2"),
                         QString(), QStringLiteral("není nová verze"));
        ui::ModalRecorder boxes; // the error box logs its text also when a test records it
        ui::showError(nullptr, QStringLiteral("Field 'id' not found\r\nsecond line"));
        QCOMPARE(boxes.boxes().size(), 1);
        log::programStarted();
        // Plain qDebug and qWarning output stays out of the file, which is why eight lines are
        // expected for the eight logging calls above.
        qDebug("debug output stays out of the file");
        qWarning("nor do warnings of other parts of the program");

        const QStringList lines = linesOf(m_path);
        QStringList bodies;
        for (const QString& line : lines)
            bodies << body(line);
        QCOMPARE(bodies.size(), 8);
        // Each body starts with its category padded to eleven characters ("save" plus seven
        // spaces), followed by the event text.
        QCOMPARE(bodies[0],
                 QStringLiteral("save       lístek id 1234, číslo 57/2025: uložen (85 ms)"));
        QCOMPARE(bodies[1],
                 QStringLiteral("save       lístek id 0, číslo 0/2025: neuložen (5012 ms)"
                                " – Lost connection | to server"));
        QVERIFY2(bodies[2].startsWith(QStringLiteral("save       lístek id 1240, číslo 58/2025: "
                                                     "nejisté")),
                 qPrintable(bodies[2]));
        QCOMPARE(bodies[3], QStringLiteral("connection přerušeno: 192.168.1.10:3306 – Gone away"));
        QCOMPARE(bodies[4], QStringLiteral("connection obnoveno: 192.168.1.10:3306"));
        QCOMPARE(bodies[5],
                 QStringLiteral("update     http://server/soubory%20nove/: nainstalována "
                                "1.2, na serveru žádná – není nová verze"));
        QCOMPARE(bodies[6], QStringLiteral("error      Field 'id' not found | second line"));
        // The start line goes on with details of the workstation that vary, so only its beginning
        // is compared.
        QVERIFY2(bodies[7].startsWith(QStringLiteral("start      vahaPLX -1.0.0.0 spuštěn: ")),
                 qPrintable(bodies[7]));
    }

    void whatWindows1250CannotHoldShowsAsQuestionMark() {
        log::errorShown(QStringLiteral("Иван"));
        // Four letters with no cp1250 byte become four question marks; the line is still written
        // rather than refused.
        QCOMPARE(body(linesOf(m_path).value(0)), QStringLiteral("error      ") + QString(4, u'?'));
    }

    void theFileIsSetAsideAtItsLimit() {
        // Each line takes about 50 bytes (20 for the moment, 11 for the category, the text and CR
        // LF), so 1000 bytes hold roughly 19 lines and 60 lines force several set-asides.
        const qint64 limit = 1000;
        log::installFileLog(m_path, limit);
        for (int i = 1; i <= 60; ++i)
            log::connectionRegained(QStringLiteral("server"), i);
        const QStringList current = linesOf(m_path);
        const QStringList older = linesOf(m_path + QStringLiteral(".1"));
        QVERIFY(QFile(m_path).size() <= limit);
        QVERIFY(QFile(m_path + QStringLiteral(".1")).size() <= limit);
        QVERIFY(!current.isEmpty() && !older.isEmpty());
        // The newest line is in the file, the one before the file's first in ".1"; the oldest
        // lines are gone.
        QVERIFY(current.last().endsWith(QStringLiteral("server:60")));
        // The number after the last colon is the loop counter passed as the port, so the older
        // file must end exactly one number before the current file's first line.
        const int first = body(current.first()).section(u':', -1).toInt();
        QVERIFY(older.last().endsWith(QStringLiteral("server:%1").arg(first - 1)));
        // Its first entry is above 1 because later set-asides replaced the earlier .1 files, so
        // only one older file is kept.
        QVERIFY(body(older.first()).section(u':', -1).toInt() > 1);
    }

    void aFileThatCannotBeWrittenCostsOnlyItsLines() {
        // A directory as the log path makes every write fail; the event is lost without anything
        // being thrown, and installing a real path makes writing resume.
        log::installFileLog(m_tmp.path()); // a directory
        log::errorShown(QStringLiteral("lost"));
        log::installFileLog(m_path);
        log::errorShown(QStringLiteral("kept"));
        QCOMPARE(linesOf(m_path).size(), 1);
    }

    void withoutTheSinkNothingIsWritten() {
        log::errorShown(QStringLiteral("in the file"));
        log::removeFileLog();
        QCOMPARE(log::fileLogPath(), QString());
        log::errorShown(QStringLiteral("to standard error only"));
        QCOMPARE(linesOf(m_path).size(), 1);
    }
};

// A full QApplication rather than the GUI-less test main, because showError works with widgets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestLog t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_log.moc"
