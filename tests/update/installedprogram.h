#pragma once

// What the update tests share about the installed program: its build counter, its file's
// modification time and the file written with it, and a moment as the version file and
// verze.log write it.
#include "support/testutil.h"

#include <QDateTime>
#include <QString>

namespace vaha::test {

// The installed program file's time in the update tests (even seconds).
inline constexpr qint64 kInstalledTime = 1715940000;

// The installed program's build counter (a version file's default build, 8, is newer).
inline constexpr qint64 kInstalledBuild = 7;

// The installed program file at `path`, holding `bytes`, with the installed program's time.
inline void writeInstalledProgram(const QString& path, const QByteArray& bytes) {
    writeFile(path, bytes);
    setMtime(path, kInstalledTime);
}

// "yyyy-mm-dd hh:nn:ss" in local time.
inline QString localText(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace vaha::test
