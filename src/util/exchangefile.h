#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Files in a directory that another program shares: nothing here follows a symbolic link
// planted there, opens a FIFO that would block, or reads more than it was asked for.
namespace vaha {

enum class FileKind { Missing, Regular, Directory, SymbolicLink, Other };

// What is at `path`, the link itself for a symbolic link.
FileKind fileKindAt(const QString& path);

// Removes a file, or a symbolic link itself (never what it points to); a missing file counts as
// removed. False, with the system's reason, for a directory or when the system refuses.
bool removeFileNoFollow(const QString& path, QString* reason = nullptr);

// Writes `bytes` to a new file beside `path`, gives it the modification time (when valid) and
// renames it over `path`: a symbolic link at `path` is replaced, never followed, and a reader
// never sees a half-written file. False, with the reason, when it cannot.
bool replaceFileNoFollow(const QString& path, const QByteArray& bytes, const QDateTime& modified,
                         QString* reason = nullptr);

struct SmallFile {
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch, when Read
    QString reason;        // the system's reason when Unreadable
};

// Reads a regular file of at most `maxBytes` without following a symbolic link and without
// blocking on a FIFO or a device.
SmallFile readSmallRegularFile(const QString& path, qint64 maxBytes);

} // namespace vaha
