/*
 * Reads the promises that a version file makes after its second line: the installer's SHA-256, its
 * length, the build counter and the expiry moment. parsePublishedBuild collects the key=value
 * lines, requires each key exactly once, then looks up the hash with publishedInstallerHash.
 * Finally it checks each value against a strict form, reporting the first problem in Czech through
 * `problem`.
 */
#include "update/versionfile.h"

#include <QRegularExpression>

namespace vaha::update {
namespace {

// A whole positive number without sign, blanks or leading zeros, below 2^53.
std::optional<qint64> positiveNumber(QStringView text) {
    // Up to 15 digits with a non-zero first one stays below 10^15, well below 2^53, so toLongLong
    // cannot overflow, and "0", "042" or "+5" are rejected.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,14}$"));
    if (!digits.match(text.toString()).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

} // namespace

std::optional<QByteArray> publishedInstallerHash(const QStringList& versionLines,
                                                 QStringView installerFileName) {
    static const QRegularExpression hexHash(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    for (qsizetype i = 2; i < versionLines.size(); ++i) {
        const QStringList words = versionLines[i].simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || !hexHash.match(words[0]).hasMatch())
            continue;
        // A line with the hash alone is accepted; a second word must name the installer, case
        // ignored. For example, "abc…  *SETUPVAHAPLX.RUN" matches "setupvahaplx.run".
        if (words.size() > 1) {
            QStringView name = words[1];
            if (name.startsWith(u'*')) // sha256sum's binary mode
                name = name.mid(1);
            if (name.compare(installerFileName, Qt::CaseInsensitive) != 0)
                continue;
        }
        // The hash is returned in lowercase, whatever case the file used.
        return words[0].toLatin1().toLower();
    }
    return std::nullopt;
}

QString formatExpiry(const QDateTime& moment) {
    // The moment is converted to UTC first, so the trailing Z is true whatever time spec the
    // caller passed.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> parseExpiry(QStringView text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    if (!form.match(text.toString()).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; QDate and QTime reject values such as "2024-02-30" or
    // hour 25.
    const QDate date = QDate::fromString(text.first(10).toString(), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.sliced(11, 8).toString(), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<PublishedBuild> parsePublishedBuild(const QStringList& lines,
                                                  QStringView installerFileName, QString* problem) {
    auto fail = [problem](const QString& what) -> std::optional<PublishedBuild> {
        if (problem)
            *problem = what;
        return std::nullopt;
    };
    QStringList values[3]; // Length, Build, Expires
    const QStringView keys[3] = {kLengthKey, kBuildKey, kExpiresKey};
    // Key and value are both trimmed, so "Build = 42 " yields key "Build" and value "42"; lines
    // without '=' are ignored.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView key = QStringView(lines[i]).first(equals).trimmed();
        // Values are collected rather than overwritten, so a repeated key can be reported instead
        // of silently taking the last one.
        for (int k = 0; k < 3; ++k) {
            if (key.compare(keys[k], Qt::CaseInsensitive) == 0)
                values[k].append(lines[i].mid(equals + 1).trimmed());
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (values[k].size() != 1)
            return fail(values[k].isEmpty() ? QStringLiteral("chybí %1").arg(keys[k])
                                            : QStringLiteral("%1 vícekrát").arg(keys[k]));
    }

    PublishedBuild build;
    // The hash is checked before the numbers, so a file that lacks the hash reports that even when
    // Length is also bad.
    const auto hash = publishedInstallerHash(lines, installerFileName);
    if (!hash)
        return fail(QStringLiteral("chybí SHA-256 instalátoru"));
    build.installerSha256 = *hash;
    const auto length = positiveNumber(values[0][0]);
    const auto counter = positiveNumber(values[1][0]);
    const auto expires = parseExpiry(values[2][0]);
    // Length is checked before Build, and Build before Expires, so only the first bad value is
    // named.
    if (!length)
        return fail(QStringLiteral("chybná hodnota %1").arg(keys[0]));
    if (!counter)
        return fail(QStringLiteral("chybná hodnota %1").arg(keys[1]));
    if (!expires)
        return fail(QStringLiteral("chybná hodnota %1").arg(keys[2]));
    build.installerLength = *length;
    build.buildCounter = *counter;
    build.expires = *expires;
    return build;
}

} // namespace vaha::update
