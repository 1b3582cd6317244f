#pragma once

#include "update/signature.h"
#include "update/versionfile.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The version check's rules: the installed program file's time against the build time that the
// update server publishes in its signed version file.
namespace vaha::update {

enum class CheckResult {
    NotNewer,    // the server's version file offers no newer build: "Není nová verze."
    NotSetUp,    // the build trusts no key: nothing fetched, the text says so
    Unreachable, // no version file from the server (no connection, none there, cut off): the
                 // text names the address and the reason
    Newer,       // a newer build (its installer fetched and verified, when asked to)
    Connection,  // newer, but its installer could not be fetched or is not the promised one
    Refused,     // the version file or a download is not to be trusted; the text says why
    Failed,      // an error, e.g. a version file of fewer than two lines; the text is the error
};

struct CheckOutcome {
    CheckResult result = CheckResult::NotNewer;
    QString text; // for Unreachable, Refused and Failed
};

// The installed side of a check.
struct InstalledBuild {
    QString programPath; // its modification time is the local version
    qint64 buildCounter = 0;
};

// What a downloaded version file means for the installed build.
struct VersionVerdict {
    CheckOutcome outcome;  // NotNewer, Newer or Refused
    bool compared = false; // the build times were compared: verze.log gets both texts
    QString local;
    QString remote;
    PublishedBuild build; // when compared
};

// Judges a version file, in this order: the signature against `trusted` (nothing else is read
// before it holds); the promises after the second line (installer length and SHA-256, build
// counter, expiry), refused when one is missing or the file has expired at `nowUtc`; the
// published time against the program file's time; for a newer time, the build counter against
// the installed one (refused when not greater). Throws vaha::Error "List index out of bounds
// (1)" for a signed text of fewer than two lines.
VersionVerdict judgeVersionFile(QByteArrayView file, const PublicKey& trusted,
                                const InstalledBuild& installed, QStringView programFileName,
                                QStringView installerFileName, const QDateTime& nowUtc);

// The refusal of a download redirected from https to http.
QString insecureRedirectText();

// The published time from the version file's second line: the text between the first marker
// and the next one, markers being the program file name (any case) and ".000", trimmed of
// blanks and control characters.
QString remoteVersionText(QStringView line, QStringView programFileName);

// The program file's modification time (even seconds, local time) as "yyyy-mm-dd hh:nn:ss";
// "1899-12-30 00:00:00" when the file is missing.
QString localVersionText(const QString& programPath);

// Byte-wise comparison in Windows-1250; a prefix counts as smaller.
bool isNewerVersion(const QString& remote, const QString& local);

} // namespace vaha::update
