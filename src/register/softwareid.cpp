#include "register/softwareid.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace vaha::registr {

QString fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString runningProgramSha256() {
    // The process's own image, also when its file was replaced or removed since the start.
    const QString self = QStringLiteral("/proc/self/exe");
    QString hash = QFileInfo::exists(self) ? fileSha256(self) : QString();
    if (hash.isEmpty() && QCoreApplication::instance())
        hash = fileSha256(QCoreApplication::applicationFilePath());
    return hash.isEmpty() ? QStringLiteral("(soubor programu nelze přečíst)") : hash;
}

} // namespace vaha::registr
