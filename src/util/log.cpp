/*
 * Sends the program's own log categories and Qt's serious messages into a size-limited
 * Windows-1250 file, and formats each kind of logged event as one line. A single static FileSink,
 * guarded by its mutex, holds the path, the limit, the open file and the message handler that was
 * in place before. installFileLog and removeFileLog change the sink, and handleMessage reads it
 * for every message. The file opens on the first line written to it and is set aside as ".1" when
 * a line would take it past the limit. Each message is also passed to the previous handler, or
 * printed to standard error when there was none.
 */
#include "util/log.h"

#include "util/cp1250.h"
#include "util/fileutil.h"
#include "util/sharedfiles.h"
#include "util/sysinfo.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <cstdio>
#include <cstring>

namespace vaha::log {

Q_LOGGING_CATEGORY(lcStart, "vaha.start")
Q_LOGGING_CATEGORY(lcError, "vaha.error")
Q_LOGGING_CATEGORY(lcSave, "vaha.save")
Q_LOGGING_CATEGORY(lcConnection, "vaha.connection")
Q_LOGGING_CATEGORY(lcUpdate, "vaha.update")
Q_LOGGING_CATEGORY(lcRegister, "vaha.register")

namespace {

// isProgramCategory compares this prefix without its terminator, and handleMessage skips it to
// make the tag: "vaha.save" gives "save".
constexpr char kPrefix[] = "vaha.";

struct FileSink {
    QMutex mutex;
    bool installed = false;
    QString path;
    qint64 limit = kDefaultLogLimit;
    QFile file;
    // The handler Qt had before handleMessage; each message is passed on to it.
    QtMessageHandler previous = nullptr;
};

FileSink& fileSink() {
    static FileSink sink;
    return sink;
}

bool isProgramCategory(const char* category) {
    return category && std::strncmp(category, kPrefix, sizeof kPrefix - 1) == 0;
}

// Any line break becomes " | ": "a\r\nb\rc" gives "a | b | c". Blanks at both ends go first, so a
// trailing break adds nothing.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.trimmed().replace(u'\n', QStringLiteral(" | "));
}

// Opens the log for appending; every member of the site's group appends to it in turn.
bool openLog(FileSink& sink) {
    sink.file.setFileName(sink.path);
    if (!sink.file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    letGroupWrite(sink.file.handle());
    return true;
}

// Called with the mutex held.
void append(FileSink& sink, const QByteArray& line) {
    // A file that failed to open is tried again on each line; meanwhile its lines are dropped.
    if (!sink.file.isOpen() && !openLog(sink))
        return;
    // An empty file takes any line, even one longer than the limit, so rotation cannot repeat
    // forever. With the limit 1048576 and a size of 1048500, a 100-byte line moves the file to
    // ".1" first.
    if (sink.file.size() > 0 && sink.file.size() + line.size() > sink.limit) {
        sink.file.close();
        const QString older = sink.path + QStringLiteral(".1");
        // QFile::rename fails when the target exists, so the older copy is removed first.
        QFile::remove(older);
        QFile::rename(sink.path, older);
        if (!openLog(sink))
            return;
    }
    sink.file.write(line);
    sink.file.flush();
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    FileSink& sink = fileSink();
    // previous is copied under the lock and called after it is released. A previous handler that
    // logs again would otherwise lock the mutex a second time and deadlock.
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&sink.mutex);
        previous = sink.previous;
        const bool ours = isProgramCategory(context.category);
        const bool serious = type == QtCriticalMsg || type == QtFatalMsg;
        // The file gets the program's lines from info up and critical or fatal lines of any
        // category; the program's debug lines and other categories' warnings go only to the
        // previous handler.
        if (sink.installed && ((ours && type != QtDebugMsg) || serious)) {
            // Lines of other categories keep their full category name, or "qt" when they have
            // none. leftJustified(10) pads the tag so that messages line up.
            const QString tag =
                QString::fromLatin1(ours ? context.category + sizeof kPrefix - 1
                                         : (context.category ? context.category : "qt"));
            const QString line =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                u' ' + tag.leftJustified(10) + u' ' + oneLine(message) + QStringLiteral("\r\n");
            // The log never refuses a line: what Windows-1250 cannot hold shows as '?'.
            append(sink, cp1250::encodeLossy(line));
        }
    }
    if (previous) {
        previous(type, context, message);
    } else {
        // Without an earlier handler the line is formatted by Qt's message pattern and printed as
        // Qt's default handler would.
        const QString formatted = qFormatLogMessage(type, context, message);
        std::fprintf(stderr, "%s\n", formatted.toLocal8Bit().constData());
    }
}

QString outcomeText(SaveOutcome outcome) {
    switch (outcome) {
    case SaveOutcome::NotRun:
        return QStringLiteral("neproběhlo");
    case SaveOutcome::Saved:
        return QStringLiteral("uložen");
    case SaveOutcome::Confirmed:
        return QStringLiteral("uložen (potvrzeno až po ztrátě odpovědi serveru)");
    case SaveOutcome::NotSaved:
        return QStringLiteral("neuložen");
    case SaveOutcome::Unknown:
        return QStringLiteral("nejisté, zda uložen (odpověď serveru se ztratila)");
    }
    return QString();
}

QString withReason(const QString& text, const QString& reason) {
    return reason.isEmpty() ? text : text + QStringLiteral(" – ") + reason;
}

} // namespace

QString defaultLogPath() {
    return programDirectory() + QString::fromUtf16(kLogFileName);
}

void installFileLog(const QString& path, qint64 limitBytes) {
    FileSink& sink = fileSink();
    bool first = false;
    {
        QMutexLocker lock(&sink.mutex);
        // Closing makes the next line open the new path.
        sink.file.close();
        sink.path = path;
        sink.limit = limitBytes;
        first = !sink.installed;
        sink.installed = true;
    }
    // The handler is installed only once. A second install would record handleMessage as its own
    // previous handler and recurse. A message arriving before previous is stored goes to standard
    // error.
    if (first) {
        QtMessageHandler previous = qInstallMessageHandler(handleMessage);
        QMutexLocker lock(&sink.mutex);
        sink.previous = previous;
    }
}

void removeFileLog() {
    FileSink& sink = fileSink();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&sink.mutex);
        if (!sink.installed)
            return;
        sink.installed = false;
        sink.file.close();
        sink.path.clear();
        previous = sink.previous;
        sink.previous = nullptr;
    }
    // Puts back the handler found at install time; a null one restores Qt's default.
    qInstallMessageHandler(previous);
}

QString fileLogPath() {
    FileSink& sink = fileSink();
    QMutexLocker lock(&sink.mutex);
    return sink.installed ? sink.path : QString();
}

void programStarted() {
    qCInfo(lcStart).noquote() << QStringLiteral("vahaPLX %1 spuštěn: %2, uživatel %3, počítač %4")
                                     .arg(sysinfo::programVersionText(), programFilePath(),
                                          sysinfo::userName(), sysinfo::computerName());
}

void errorShown(const QString& text) {
    qCWarning(lcError).noquote() << oneLine(text);
}

void ticketSave(qint64 id, qint64 number, int year, SaveOutcome outcome, qint64 elapsedMs,
                const QString& reason) {
    const QString text = withReason(QStringLiteral("lístek id %1, číslo %2/%3: %4 (%5 ms)")
                                        .arg(id)
                                        .arg(number)
                                        .arg(year)
                                        .arg(outcomeText(outcome))
                                        .arg(elapsedMs),
                                    reason);
    // Successful saves log at info level, every other outcome at warning level.
    if (outcome == SaveOutcome::Saved || outcome == SaveOutcome::Confirmed)
        qCInfo(lcSave).noquote() << text;
    else
        qCWarning(lcSave).noquote() << oneLine(text);
}

void registerHead(qint64 position, const QString& hash) {
    qCInfo(lcRegister).noquote() << QStringLiteral("hlava registru %1 %2").arg(position).arg(hash);
}

void connectionLost(const QString& host, int port, const QString& reason) {
    qCWarning(lcConnection).noquote()
        << oneLine(withReason(QStringLiteral("přerušeno: %1:%2").arg(host).arg(port), reason));
}

void connectionRegained(const QString& host, int port) {
    qCInfo(lcConnection).noquote() << QStringLiteral("obnoveno: %1:%2").arg(host).arg(port);
}

void lostSessionEnded(const QString& host, int port, quint64 session) {
    qCInfo(lcConnection).noquote()
        << QStringLiteral("ztracené spojení %3 ukončeno: %1:%2").arg(host).arg(port).arg(session);
}

void lostSessionKept(const QString& host, int port, quint64 session, const QString& reason) {
    qCWarning(lcConnection).noquote()
        << oneLine(QStringLiteral("ztracené spojení %3 neukončeno: %1:%2 – %4")
                       .arg(host)
                       .arg(port)
                       .arg(session)
                       .arg(reason));
}

void updateCheck(const QString& url, const QString& installed, const QString& offered,
                 const QString& outcome) {
    // An empty offered version shows as "žádná".
    const QString server = offered.isEmpty() ? QStringLiteral("žádná") : offered;
    qCInfo(lcUpdate).noquote() << oneLine(QStringLiteral("%1: nainstalována %2, na serveru %3 – %4")
                                              .arg(url, installed, server, outcome));
}

} // namespace vaha::log
