#pragma once

#include "update/download.h"
#include "update/signature.h"
#include "update/versioncheck.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <chrono>

// The update check as a small state machine driven by the downloads' signals, so the program
// goes on painting and animating while it waits for the server.
namespace vaha::update {

// A version file is a few hundred bytes; anything much larger is not one.
inline constexpr qint64 kVersionFileMaxBytes = qint64{64} * 1024;

struct CheckSettings {
    QString programDirectory;            // ends with a separator
    QString baseUrl;                     // ends with "/"; empty: no server set
    QString baseName;                    // "setupvahaplx"
    QString programFileName;             // "vahaPLX"
    bool download = true;                // fetch the installer of a newer build
    std::optional<PublicKey> trustedKey; // none: updates are not set up
    qint64 installedBuild = 0;
    std::chrono::milliseconds versionFileTimeLimit = std::chrono::seconds(30);
    std::chrono::milliseconds installerTimeLimit = std::chrono::minutes(10);
};

// The settings of the program's own check: the program directory, server address, trusted
// key, installed build counter and time limits of selfUpdateEnvironment() (see selfupdate.h).
CheckSettings checkSettings(const QString& baseName, const QString& programFileName, bool download);

// The answer of a check without a server address (no [UPDATE] BaseURL in vahaPLX.ini).
QString updateServerNotSetText();

// One check (without a trusted key or a server address none: NotSetUp, nothing fetched):
//  1. deletes an old version file in the program directory and downloads the server's one
//     (a redirect from https to http: Refused; no file obtained: Unreachable, naming the
//     address and the reason);
//  2. judges it (judgeVersionFile): its signature before anything else, its promises, the
//     build times; writes verze.log once the times were compared;
//  3. for Newer with `download`: fetches the installer, which must have the promised length
//     and SHA-256 (otherwise no installer file is left: Connection) and is made executable.
// `finished` is emitted once, never from inside start(); delete the check with deleteLater().
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(CheckSettings settings, QObject* parent = nullptr);
    ~UpdateCheck() override;

    void start();
    bool isRunning() const { return m_state != State::Ready && m_state != State::Done; }
    const CheckOutcome& outcome() const { return m_outcome; }

Q_SIGNALS:
    void finished();

private:
    enum class State { Ready, FetchingVersionFile, FetchingInstaller, Done };

    void versionFileFetched();
    void judgeVersionFile();
    QString unreachableText() const;
    void installerFetched();
    void fetch(const QString& name, const DownloadLimits& limits,
               const std::optional<ExpectedFile>& expected, void (UpdateCheck::*then)());
    void finish(const CheckOutcome& outcome);
    QString path(const QString& name) const { return m_settings.programDirectory + name; }
    QString m_installed; // the two version texts, for the site's log
    QString m_offered;

    CheckSettings m_settings;
    QString m_versionFile;
    QString m_installerFile;
    QNetworkAccessManager m_network;
    QPointer<Download> m_download;
    State m_state = State::Ready;
    CheckOutcome m_outcome;
};

} // namespace vaha::update
