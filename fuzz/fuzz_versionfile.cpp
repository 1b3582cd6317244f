// The update server's version file on arbitrary bytes: the signature check, the published
// time and its comparison with the installed one, and the promises after the second line.
#include "update/signature.h"
#include "update/versioncheck.h"
#include "update/versionfile.h"
#include "util/cp1250.h"
#include "util/fileutil.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A key that never signed anything: no input may pass for signed with it.
    static const vaha::update::PublicKey key = vaha::update::generateKeyPair().publicKey;
    if (vaha::update::openSignedFile(bytes, key).status == vaha::update::SignatureStatus::Valid)
        __builtin_trap();

    const QStringList lines = vaha::splitLines(vaha::cp1250::decode(bytes));
    if (lines.size() < 2)
        return 0;
    const QString remote = vaha::update::remoteVersionText(lines[1], u"vahaPLX");
    // An empty published time is never newer; a text is never newer than itself.
    if (remote.isEmpty() &&
        vaha::update::isNewerVersion(remote, QStringLiteral("1899-12-30 00:00:00")))
        __builtin_trap();
    if (vaha::update::isNewerVersion(remote, remote))
        __builtin_trap();
    QString problem;
    const auto build = vaha::update::parsePublishedBuild(lines, u"setupvahaplx.run", &problem);
    // Whatever is accepted is a usable promise.
    if (build && (build->installerLength <= 0 || build->buildCounter <= 0 ||
                  build->installerSha256.size() != 64 || !build->expires.isValid()))
        __builtin_trap();
    return 0;
}
