#include "util/machinelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vaha {

QString MachineLock::pathFor(const QString& name) {
    const QString file =
        QStringLiteral("vahaplx-") +
        QString::fromLatin1(
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32)) +
        QStringLiteral(".lock");
    const QFileInfo runLock(QStringLiteral("/run/lock"));
    const QString dir =
        runLock.isDir() && runLock.isWritable() ? runLock.filePath() : QDir::tempPath();
    return dir + u'/' + file;
}

MachineLock::Result MachineLock::tryLock(const QString& name) {
    release();
    const QByteArray path = QFile::encodeName(pathFor(name));
    // Another user's file in a shared sticky folder may be opened but not created over, so an
    // existing file is opened as it is; reading is all a lock needs.
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::HeldByAnother : Result::Unavailable;
    }
    m_fd = fd;
    m_name = name;
    return Result::Taken;
}

void MachineLock::release() {
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing lets the lock go
    m_fd = -1;
    m_name.clear();
}

} // namespace vaha
