/*
 * Turns a downloaded version file into a verdict. The signature is checked first, then the signed
 * text is decoded from Windows-1250 and split into lines, and the promises after the second line
 * are parsed. Only then are the published and local times compared as text, and the build counters
 * checked. Every refusal ends with the same closing sentence.
 */
#include "update/versioncheck.h"

#include "util/cp1250.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "util/textutil.h"

namespace vaha::update {
namespace {

// Blanks and control characters at both ends, as the single-byte trim knows them.
QString trimControls(const QString& text) {
    // Both ends are scanned inward over code units up to 0x20 (space and every ASCII control
    // character); an all-blank text gives an empty result.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// The closing sentence is appended here, so each caller passes only the reason.
CheckOutcome refused(const QString& why) {
    return {CheckResult::Refused, why + QStringLiteral(" Aktualizace se neprovede.")};
}

CheckOutcome signatureRefusal(const SignedText& opened, const PublicKey& trusted) {
    // Only a missing signature and a foreign key get their own texts; Malformed, Invalid and Valid
    // all leave the switch and get the generic refusal below.
    switch (opened.status) {
    case SignatureStatus::Missing:
        return refused(QStringLiteral("Soubor verze na serveru není podepsán."));
    case SignatureStatus::OtherKey: // both keys named, for the administrator
        return refused(QStringLiteral("Soubor verze na serveru je podepsán klíčem %1, program "
                                      "uznává jen klíč %2.")
                           .arg(keyIdText(opened.keyId), keyIdText(trusted.keyId)));
    case SignatureStatus::Malformed:
    case SignatureStatus::Invalid:
    case SignatureStatus::Valid:
        break;
    }
    return refused(QStringLiteral("Podpis souboru verze na serveru neplatí."));
}

} // namespace

QString insecureRedirectText() {
    return refused(QStringLiteral("Server přesměroval stahování z https na http.")).text;
}

// Example: "vahaPLX 2024-05-17 14:08:02.000" becomes "| 2024-05-17 14:08:02|" after both
// replacements; field 1 is " 2024-05-17 14:08:02", and trimming gives "2024-05-17 14:08:02".
QString remoteVersionText(QStringView line, QStringView programFileName) {
    QString text = replaceTextNoCase(line, programFileName, u"|");
    text = replaceTextNoCase(text, u".000", u"|");
    return trimControls(tokenAt(text, u'|', 1));
}

QString localVersionText(const QString& programPath) {
    return formatMoment(fileAgeDate(programPath));
}

// Both texts have a fixed-width form, so byte order is time order: "2024-05-17 14:08:02" beats
// "2024-05-16 23:59:59" at the tenth byte.
bool isNewerVersion(const QString& remote, const QString& local) {
    return cp1250::encodeLossy(remote) > cp1250::encodeLossy(local);
}

VersionVerdict judgeVersionFile(QByteArrayView file, const PublicKey& trusted,
                                const InstalledBuild& installed, QStringView programFileName,
                                QStringView installerFileName, const QDateTime& nowUtc) {
    VersionVerdict verdict;
    const SignedText opened = openSignedFile(file, trusted);
    // Nothing of the text is decoded or parsed until the status is Valid.
    if (opened.status != SignatureStatus::Valid) {
        verdict.outcome = signatureRefusal(opened, trusted);
        return verdict;
    }

    const QStringList lines = splitLines(cp1250::decode(opened.text));
    if (lines.size() < 2)
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(1));
    QString problem;
    const auto build = parsePublishedBuild(lines, installerFileName, &problem);
    if (!build) {
        verdict.outcome =
            refused(QStringLiteral("Soubor verze na serveru je neúplný (%1).").arg(problem));
        return verdict;
    }
    // The test is >=, so a file that expires at exactly the current moment is already refused.
    if (nowUtc >= build->expires) {
        verdict.outcome = refused(
            QStringLiteral("Soubor verze na serveru platil jen do %1; vydavatel jej musí "
                           "podepsat znovu.")
                .arg(build->expires.toLocalTime().toString(QStringLiteral("d. M. yyyy H:mm"))));
        return verdict;
    }

    // This is set before the time comparison, so a NotNewer verdict also carries both texts for
    // verze.log.
    verdict.compared = true;
    verdict.build = *build;
    verdict.remote = remoteVersionText(lines[1], programFileName);
    verdict.local = localVersionText(installed.programPath);
    if (!isNewerVersion(verdict.remote, verdict.local)) {
        verdict.outcome = {CheckResult::NotNewer, {}};
    } else if (build->buildCounter <= installed.buildCounter) {
        verdict.outcome =
            refused(QStringLiteral("Sestavení %1 na serveru není novější než nainstalované "
                                   "sestavení %2.")
                        .arg(build->buildCounter)
                        .arg(installed.buildCounter));
    } else {
        verdict.outcome = {CheckResult::Newer, {}};
    }
    return verdict;
}

} // namespace vaha::update
