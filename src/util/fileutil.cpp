/*
 * File helpers for the program's own files. It copies a file while keeping its date, reads file
 * dates as DateTimeValue rounded down to even seconds, locates the program and the export
 * directory, splits text into lines, and reads and writes Windows-1250 line files. The CP1250
 * readers and writers throw Error with a message built by fileErrorText.
 */
#include "util/fileutil.h"

#include "util/cp1250.h"
#include "util/error.h"
#include "util/sharedfiles.h"
#include "util/systemerror.h"
#include "util/uniquefd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vaha {
namespace {

QDateTime modificationTime(const struct stat& st) {
    return QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec));
}

} // namespace

QDateTime evenSecondsFileTime(const QDateTime& moment) {
    const qint64 secs = moment.toSecsSinceEpoch();
    // Rounds down to an even second, negatives included: 7 -> 6, and -3 -> -3 - 1 = -4, because
    // ((-3 % 2) + 2) % 2 is 1.
    return QDateTime::fromSecsSinceEpoch(secs - (((secs % 2) + 2) % 2));
}

bool copyFileKeepDate(const QString& source, const QString& destination) {
    UniqueFd in;
    // Opens with plain O_RDONLY, so a symbolic link here is followed.
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return false;
    struct stat st {};
    const bool haveTime = ::fstat(in.fd, &st) == 0;

    UniqueFd out;
    out.fd = ::open(QFile::encodeName(destination).constData(),
                    O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0)
        return false;

    char buffer[16384];
    ssize_t readCount = 0;
    ssize_t written = 0;
    // Ends at end of file (readCount 0), on a read error, or when a write stopped short.
    do {
        readCount = ::read(in.fd, buffer, sizeof buffer);
        if (readCount < 0)
            break;
        written = 0;
        while (written < readCount) {
            const ssize_t n = ::write(out.fd, buffer + written, size_t(readCount - written));
            if (n <= 0)
                break;
            written += n;
        }
    } while (readCount > 0 && written == readCount);

    // The copy gets the source's time whatever the outcome, before either file is closed.
    if (haveTime) {
        const qint64 even = evenSecondsFileTime(modificationTime(st)).toSecsSinceEpoch();
        struct timespec times[2];
        times[0].tv_sec = time_t(even);
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ::futimens(out.fd, times);
    }
    // True only after end of file was reached; there readCount and written are both 0.
    return readCount >= 0 && written == readCount;
}

DateTimeValue findFileDate(const QString& path) {
    struct stat st {};
    // An empty path or a failed stat (following links) gives 0, "no date".
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0.0;
    return toDateTimeValue(evenSecondsFileTime(modificationTime(st)));
}

DateTimeValue fileAgeDate(const QString& path) {
    struct stat st {};
    // Same as findFileDate, but anything other than a regular file also gives 0.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return 0.0;
    return toDateTimeValue(evenSecondsFileTime(modificationTime(st)));
}

QString programFilePath() {
    // Without an application object it reads the /proc/self/exe link instead. A failed readlink
    // gives an empty string.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buf, n)) : QString();
}

QString userExportDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QFileInfo folder(documents);
    if (!documents.isEmpty() && folder.isDir() && folder.isWritable())
        return folder.absoluteFilePath();
    return QDir::homePath();
}

QString programDirectory() {
    QString dir = QFileInfo(programFilePath()).absolutePath();
    // Ends with '/' so callers can append a file name directly.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // CR, LF and CRLF each end one line, and empty lines are kept. A final terminator adds no
    // empty line, so "a\r\n\nb\n" gives "a", "", "b".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start).toString());
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

QString fileErrorText(FileFailure failure, const QString& path, const QString& reason) {
    const QString verb = failure == FileFailure::Open     ? QStringLiteral("open")
                         : failure == FileFailure::Create ? QStringLiteral("create")
                                                          : QStringLiteral("write");
    return QStringLiteral("Cannot %1 file \"%2\". %3")
        .arg(verb, QFileInfo(path).absoluteFilePath(), localSystemErrorText(reason));
}

QString readTextCp1250(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(fileErrorText(FileFailure::Open, path, file.errorString()));
    }
    // readAll reports no error itself, so the device's error state is checked after it.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Error(fileErrorText(FileFailure::Open, path, file.errorString()));
    }
    return cp1250::decode(bytes);
}

QStringList readLinesCp1250(const QString& path) {
    return splitLines(readTextCp1250(path));
}

// Every line, the last included, ends in CRLF. Encoding finishes before the file is opened, so an
// unencodable character throws with the file untouched.
void writeLinesCp1250(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += cp1250::encode(line);
        bytes += "\r\n";
    }
    QFile file(path);
    // Written over its old bytes and then cut to the new length. A file first cut to nothing
    // and written again is flushed to the disk as it closes (ext4 guards replaced files so),
    // which made every save wait for the disk. A file this user may write but not read is
    // cut first all the same.
    if (!file.open(QIODevice::ReadWrite) &&
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw Error(fileErrorText(FileFailure::Create, path, file.errorString()));
    }
    letGroupWrite(file.handle()); // the next member of the group writes it again
    // resize cuts off the old tail when the new content is shorter than what the file held before.
    if (file.write(bytes) != bytes.size() || !file.resize(bytes.size()) || !file.flush()) {
        throw Error(fileErrorText(FileFailure::Write, path, file.errorString()));
    }
}

} // namespace vaha
