#include "util/embeddedmodule.h"

#include "util/error.h"
#include "util/uniquefd.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vaha::modules {
namespace {

[[noreturn]] void fail(const char* name, const QString& reason) {
    throw Error(QStringLiteral("Modul %1 nelze načíst: %2").arg(QString::fromUtf8(name), reason));
}

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void* entryOf(void* module, const char* name, const char* symbol) {
    if (!module)
        fail(name, QString::fromLocal8Bit(::dlerror()));
    void* entry = ::dlsym(module, symbol);
    if (!entry)
        fail(name, QString::fromLocal8Bit(::dlerror()));
    return entry;
}

} // namespace

#ifdef __linux__
void* loadEmbeddedModule(QByteArrayView image, const char* name, const char* symbol) {
    UniqueFd file(::memfd_create(name, MFD_CLOEXEC));
    if (file.fd < 0)
        fail(name, systemReason());
    const char* data = image.data();
    qsizetype left = image.size();
    while (left > 0) {
        const ssize_t written = ::write(file.fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(name, systemReason());
        data += written;
        left -= written;
    }
    // The loader knows a module by its path: the memory file stays open while the module is
    // loaded, that is until the program ends, so that no later module gets the same path and,
    // with it, this module in its place.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(file.fd);
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (module)
        file.fd = -1; // kept open, see above
    return entryOf(module, name, symbol);
}
#else
// Elsewhere the image goes into a directory only this user may enter, for as long as the
// loader needs it.
void* loadEmbeddedModule(QByteArrayView image, const char* name, const char* symbol) {
    const QTemporaryDir directory;
    if (!directory.isValid())
        fail(name, directory.errorString());
    QFile file(directory.filePath(QString::fromUtf8(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(image.data(), image.size()) != image.size())
        fail(name, file.errorString());
    file.close();
    return entryOf(::dlopen(QFile::encodeName(file.fileName()).constData(), RTLD_NOW | RTLD_LOCAL),
                   name, symbol);
}
#endif

} // namespace vaha::modules
