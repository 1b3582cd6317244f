/*
 * Runs one update check as a chain of Download callbacks. start fetches the version file, and
 * versionFileFetched hands a stored file to judgeVersionFile. That judges it and, for a newer
 * build when downloading is wanted, fetches the installer; installerFetched then takes it over.
 * Every path ends in finish, which logs the outcome and emits finished once. Each fetch replaces
 * m_download, and m_state moves from Ready through the fetch states to Done.
 */
#include "update/updatecheck.h"

#include "update/buildinfo.h"
#include "update/selfupdate.h"
#include "update/trustedkey.h"
#include "update/updatenames.h"
#include "util/configuration.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "util/log.h"

#include <QFile>
#include <QLocale>
#include <QNetworkProxyFactory>

namespace vaha::update {
namespace {

// The system's proxy settings (http_proxy, https_proxy …) for this check only.
class SystemProxies : public QNetworkProxyFactory {
public:
    // The proxy is looked up per request from the system settings, installed on this check's own
    // network manager only.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// Adds every execute bit to the existing permissions; a false result means the installer cannot be
// started.
bool makeExecutable(const QString& path) {
    const QFile::Permissions p = QFile::permissions(path);
    return QFile::setPermissions(path, p | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup |
                                           QFile::ExeOther);
}

} // namespace

QString updateServerNotSetText() {
    return QStringLiteral("Aktualizace nejsou nastaveny: chybí adresa serveru aktualizací. "
                          "Zadejte ji klíčem BaseURL v sekci [UPDATE] souboru %1 v adresáři "
                          "programu.")
        .arg(QString::fromUtf16(kProgramConfigFile));
}

CheckSettings checkSettings(const QString& baseName, const QString& programFileName,
                            bool download) {
    const SelfUpdateEnvironment& env = selfUpdateEnvironment();
    CheckSettings s;
    s.programDirectory = updateProgramDirectory();
    s.baseUrl = updateBaseUrl();
    s.baseName = baseName;
    s.programFileName = programFileName;
    s.download = download;
    // withoutTrustedKey wins over a key set in the environment; otherwise the built-in key is
    // used.
    s.trustedKey = env.withoutTrustedKey ? std::nullopt
                   : env.trustedKey      ? env.trustedKey
                                         : builtInUpdateKey();
    s.installedBuild = env.installedBuild.value_or(programBuildCounter());
    // When the environment sets no limit, the default of CheckSettings stays.
    s.versionFileTimeLimit = env.versionFileTimeLimit.value_or(s.versionFileTimeLimit);
    s.installerTimeLimit = env.installerTimeLimit.value_or(s.installerTimeLimit);
    return s;
}

UpdateCheck::UpdateCheck(CheckSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_versionFile(versionFileName(m_settings.baseName)),
      m_installerFile(installerFileName(m_settings.baseName)) {
    // The network manager takes ownership of the factory and deletes it.
    m_network.setProxyFactory(new SystemProxies);
}

UpdateCheck::~UpdateCheck() {
    delete m_download.data(); // aborts a transfer while the network manager still exists
}

void UpdateCheck::start() {
    // A check runs once; calls after the first are ignored.
    if (m_state != State::Ready)
        return;
    // Nothing is fetched without a key to judge it by or a server to ask; `finished` comes from
    // the event loop.
    const QString notSetUp = !m_settings.trustedKey         ? updatesNotSetUpText()
                             : m_settings.baseUrl.isEmpty() ? updateServerNotSetText()
                                                            : QString();
    if (!notSetUp.isEmpty()) {
        // The state leaves Ready at once so a second start() before the queued finish is ignored.
        m_state = State::FetchingVersionFile;
        // Queued so that finished is emitted only after start() returns, giving the caller time to
        // connect.
        QMetaObject::invokeMethod(
            this,
            [this, notSetUp] {
                finish({CheckResult::NotSetUp, notSetUp});
            },
            Qt::QueuedConnection);
        return;
    }
    // An old version file never counts: only what the server gives now.
    const QString versionPath = path(m_versionFile);
    // Download leaves an existing local file untouched when it fails, so without this removal a
    // stale file could be judged.
    if (QFile::exists(versionPath))
        QFile::remove(versionPath);
    m_state = State::FetchingVersionFile;
    fetch(m_versionFile, {kVersionFileMaxBytes, m_settings.versionFileTimeLimit}, std::nullopt,
          &UpdateCheck::versionFileFetched);
}

void UpdateCheck::fetch(const QString& name, const DownloadLimits& limits,
                        const std::optional<ExpectedFile>& expected, void (UpdateCheck::*then)()) {
    // deleteLater, because fetch runs inside the previous download's finished signal, and deleting
    // the sender there would destroy it mid-emission.
    if (m_download)
        m_download->deleteLater();
    m_download = new Download(&m_network, this);
    connect(m_download, &Download::finished, this, then);
    m_download->start(m_settings.baseUrl + name, path(name), limits, expected);
}

void UpdateCheck::versionFileFetched() {
    // Checked before the general failure case so a downgrade to http reports Refused rather than
    // Unreachable.
    if (m_download->status() == DownloadStatus::InsecureRedirect) {
        finish({CheckResult::Refused, insecureRedirectText()});
        return;
    }
    if (m_download->status() != DownloadStatus::Stored) {
        finish({CheckResult::Unreachable, unreachableText()});
        return;
    }
    // Errors thrown while reading the file or writing the report end the check as Failed.
    try {
        judgeVersionFile();
    } catch (const std::exception& e) {
        finish({CheckResult::Failed, errorText(e)});
    }
}

QString UpdateCheck::unreachableText() const {
    const QString address = m_settings.baseUrl + m_versionFile;
    QString reason;
    switch (m_download->status()) {
    case DownloadStatus::TimedOut:
        // The time is shown in the default locale's seconds, e.g. 2500 ms gives "2.5" or "2,5".
        reason =
            QStringLiteral("server neodpověděl do %1 s")
                .arg(QLocale().toString(double(m_settings.versionFileTimeLimit.count()) / 1000.0));
        break;
    case DownloadStatus::TooLarge:
        reason = QStringLiteral("soubor je větší, než soubor verze bývá");
        break;
    case DownloadStatus::BrokeOff:
        reason = QStringLiteral("přenos se přerušil");
        break;
    case DownloadStatus::FileError:
        reason = m_download->errorText();
        break;
    default:
        reason = m_download->failureReason();
        break;
    }
    return QStringLiteral("Kontrolu nové verze nelze provést: soubor verze %1 se nepodařilo "
                          "získat (%2). Zkontrolujte připojení k internetu a adresu serveru "
                          "aktualizací (BaseURL v souboru vahaPLX.ini).")
        .arg(address, reason);
}

void UpdateCheck::judgeVersionFile() {
    const QString versionPath = path(m_versionFile);
    QFile file(versionPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(fileErrorText(FileFailure::Open, versionPath, file.errorString()));
    // The read is capped at the same limit that bounded the download.
    const QByteArray bytes = file.read(kVersionFileMaxBytes);
    file.close();

    // The key is dereferenced without a check because start() stops before any fetch when there is
    // none.
    const VersionVerdict verdict = update::judgeVersionFile(
        bytes, *m_settings.trustedKey,
        {path(m_settings.programFileName), m_settings.installedBuild}, m_settings.programFileName,
        m_installerFile, QDateTime::currentDateTimeUtc());
    m_installed = verdict.local;
    m_offered = verdict.remote;
    // The report is written only when versions were actually compared.
    if (verdict.compared) {
        writeLinesCp1250(path(QString::fromUtf16(kVersionReportFile)),
                         {QStringLiteral("Verze programu: ") + verdict.local,
                          QStringLiteral("Verze internet: ") + verdict.remote});
    }
    // Every outcome except a newer build with downloading wanted ends the check here.
    if (verdict.outcome.result != CheckResult::Newer || !m_settings.download) {
        finish(verdict.outcome);
        return;
    }
    m_state = State::FetchingInstaller;
    // The byte limit equals the promised length, so a longer body stops as TooLarge; length and
    // SHA-256 are checked once the body is complete.
    fetch(m_installerFile, {verdict.build.installerLength, m_settings.installerTimeLimit},
          ExpectedFile{verdict.build.installerLength, verdict.build.installerSha256},
          &UpdateCheck::installerFetched);
}

void UpdateCheck::installerFetched() {
    const QString installerPath = path(m_installerFile);
    switch (m_download->status()) {
    case DownloadStatus::Stored:
        // A stored installer that cannot be made executable ends the check as Connection, not as
        // Newer.
        finish(makeExecutable(installerPath) ? CheckOutcome{CheckResult::Newer, {}}
                                             : CheckOutcome{CheckResult::Connection, {}});
        return;
    case DownloadStatus::InsecureRedirect:
        finish({CheckResult::Refused, insecureRedirectText()});
        return;
    case DownloadStatus::Mismatch:
    case DownloadStatus::TooLarge:
        // Not the promised file: nothing that could pass for the installer stays.
        QFile::remove(installerPath);
        finish({CheckResult::Connection, {}});
        return;
    default:
        // Never fall back on an installer left from an earlier check.
        finish({CheckResult::Connection, {}});
        return;
    }
}

namespace {

// What the site's log says of a check's end.
QString outcomeText(const CheckOutcome& outcome) {
    switch (outcome.result) {
    case CheckResult::Newer:
        return QStringLiteral("nová verze, instalátor stažen");
    case CheckResult::NotNewer:
        return QStringLiteral("není nová verze");
    case CheckResult::NotSetUp:
        // The two not-set-up causes are told apart by the text, and any text other than the
        // missing-key one counts as a missing server address.
        return outcome.text == updatesNotSetUpText()
                   ? QStringLiteral("aktualizace nejsou nastaveny (žádný klíč)")
                   : QStringLiteral("aktualizace nejsou nastaveny (žádná adresa serveru)");
    case CheckResult::Unreachable:
        return QStringLiteral("soubor verze nezískán: ") + outcome.text;
    case CheckResult::Connection:
        return QStringLiteral("chyba připojení");
    case CheckResult::Refused:
        return QStringLiteral("odmítnuto: ") + outcome.text;
    case CheckResult::Failed:
        // Failed falls through to the generic error line after the switch.
        break;
    }
    return QStringLiteral("chyba: ") + outcome.text;
}

} // namespace

void UpdateCheck::finish(const CheckOutcome& outcome) {
    m_outcome = outcome;
    // Done keeps start() from running again.
    m_state = State::Done;
    // The installed version is named even when no version file was judged.
    if (m_installed.isEmpty())
        m_installed = localVersionText(path(m_settings.programFileName));
    // With no address, the log records that BaseURL is not set instead of a bare file name.
    const QString address = m_settings.baseUrl.isEmpty() ? QStringLiteral("BaseURL nenastavena")
                                                         : m_settings.baseUrl + m_versionFile;
    log::updateCheck(address, m_installed, m_offered, outcomeText(outcome));
    Q_EMIT finished();
}

} // namespace vaha::update
