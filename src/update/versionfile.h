#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The update server's version file setupvahaplx.ver as tools/publish writes it, lines ending
// in CR LF:
//
//   [vahaPLX]
//   vahaPLX 2024-05-17 14:08:02.000            the build time the workstations compare
//   <SHA-256 of the installer>  setupvahaplx.run
//   Length=<bytes of the installer>
//   Build=<build counter>
//   Expires=2024-08-15T12:08:02Z               after this moment (UTC) the file is refused
//   <four signature lines, see signature.h>
//
// Workstations from before signed updates read only the second and third lines, so they go on
// updating from such a file.
namespace vaha::update {

inline constexpr char16_t kLengthKey[] = u"Length";
inline constexpr char16_t kBuildKey[] = u"Build";
inline constexpr char16_t kExpiresKey[] = u"Expires";

// What the signed text of a version file promises about the published build.
struct PublishedBuild {
    QByteArray installerSha256; // 64 hexadecimal digits, small letters
    qint64 installerLength = 0;
    qint64 buildCounter = 0;
    QDateTime expires; // UTC
};

// Reads the promises from the lines after the second: the installer's SHA-256 (as
// publishedInstallerHash finds it) and the lines "Length=", "Build=" and "Expires=" (keys in
// any case, each once; other keys are ignored). Nothing when one is missing or not a proper
// value; `problem` then names it.
std::optional<PublishedBuild> parsePublishedBuild(const QStringList& lines,
                                                  QStringView installerFileName, QString* problem);

// The installer's SHA-256 from a line after the second: 64 hexadecimal digits, optionally
// followed by the installer's file name (as sha256sum writes it). A line that names another
// file is skipped. Nothing when no such line is there.
std::optional<QByteArray> publishedInstallerHash(const QStringList& versionLines,
                                                 QStringView installerFileName);

// "Expires=" values: "yyyy-mm-ddThh:mm:ssZ".
QString formatExpiry(const QDateTime& moment);
std::optional<QDateTime> parseExpiry(QStringView text);

} // namespace vaha::update
