/*
 * Handles files in a directory shared with another program by calling POSIX directly instead of
 * QFile. fileKindAt uses lstat, so a link is reported as itself. replaceFileNoFollow writes an
 * exclusively created, randomly named sibling and renames it over the target. readSmallRegularFile
 * opens with O_NOFOLLOW and O_NONBLOCK, judges the opened object through fstat, and reads at most
 * one byte past the limit. Reasons are the system's strerror text.
 */
#include "util/exchangefile.h"

#include "util/uniquefd.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vaha {
namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileKind fileKindAt(const QString& path) {
    struct stat st {};
    // Any lstat failure, not only a missing entry, is reported as Missing.
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Directory;
    if (S_ISLNK(st.st_mode))
        return FileKind::SymbolicLink;
    return FileKind::Other;
}

bool removeFileNoFollow(const QString& path, QString* reason) {
    // unlink removes a link without touching its target and fails on a directory, so a directory
    // returns false with the reason.
    if (::unlink(nativePath(path).constData()) == 0 || errno == ENOENT)
        return true;
    if (reason)
        *reason = systemReason(errno);
    return false;
}

bool replaceFileNoFollow(const QString& path, const QByteArray& bytes, const QDateTime& modified,
                         QString* reason) {
    // The temporary sits in the target's own directory so that rename stays within one file
    // system. Its name is dot, file name, random 64-bit hex, ".tmp".
    const QString temporary =
        QFileInfo(path).absolutePath() + QStringLiteral("/.%1.%2.tmp")
                                             .arg(QFileInfo(path).fileName())
                                             .arg(QRandomGenerator::global()->generate64(), 0, 16);
    const QByteArray tmp = nativePath(temporary);
    const auto fail = [&](int error) {
        if (reason)
            *reason = systemReason(error);
        ::unlink(tmp.constData());
        return false;
    };
    UniqueFd out;
    // O_EXCL refuses any existing entry, a planted link included, so the bytes never go through a
    // link. On this failure nothing was created, so nothing is unlinked.
    out.fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out.fd < 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(out.fd, bytes.constData() + written, size_t(bytes.size() - written));
        // A write that returns 0 is reported as EIO, so the loop cannot spin forever.
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        written += n;
    }
    if (modified.isValid()) {
        struct timespec times[2];
        times[0].tv_sec = time_t(modified.toSecsSinceEpoch());
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ::futimens(out.fd, times);
    }
    // std::exchange hands the descriptor over, so UniqueFd does not close it a second time. An
    // error reported by close still fails the replacement and removes the temporary.
    if (::close(std::exchange(out.fd, -1)) != 0)
        return fail(errno);
    // rename() replaces whatever entry has the name, a symbolic link included, itself.
    if (::rename(tmp.constData(), nativePath(path).constData()) != 0)
        return fail(errno);
    return true;
}

SmallFile readSmallRegularFile(const QString& path, qint64 maxBytes) {
    SmallFile result;
    UniqueFd in;
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO.
    in.fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in.fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            result.status = SmallFile::Status::Missing;
        } else if (error == ELOOP) {
            result.status = SmallFile::Status::NotRegular; // a symbolic link
        } else {
            // For other errors, lstat separates a regular file this user cannot read from a
            // directory, device and so on.
            result.status = fileKindAt(path) == FileKind::Regular ? SmallFile::Status::Unreadable
                                                                  : SmallFile::Status::NotRegular;
            result.reason = systemReason(error);
        }
        return result;
    }
    struct stat st {};
    // fstat describes the object actually opened, whatever the path names by now.
    if (::fstat(in.fd, &st) != 0) {
        result.status = SmallFile::Status::Unreadable;
        result.reason = systemReason(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = SmallFile::Status::NotRegular;
        return result;
    }
    result.size = qint64(st.st_size);
    result.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    if (result.size > maxBytes) {
        result.status = SmallFile::Status::TooLarge;
        return result;
    }
    // The file may still grow while it is read; never more than the limit plus one byte.
    result.bytes.resize(qsizetype(maxBytes + 1));
    qint64 got = 0;
    for (;;) {
        const ssize_t n = ::read(in.fd, result.bytes.data() + got, size_t(maxBytes + 1 - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = SmallFile::Status::Unreadable;
            result.reason = systemReason(errno);
            result.bytes.clear();
            return result;
        }
        // Stops at end of file or as soon as the total passes the limit.
        if (n == 0 || got + n > maxBytes) {
            got += n;
            break;
        }
        got += n;
    }
    if (got > maxBytes) {
        result.status = SmallFile::Status::TooLarge;
        result.size = got;
        result.bytes.clear();
        return result;
    }
    // Shrinks the buffer to what was actually read.
    result.bytes.truncate(qsizetype(got));
    result.size = got;
    result.status = SmallFile::Status::Read;
    return result;
}

} // namespace vaha
