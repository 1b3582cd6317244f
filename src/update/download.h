#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace vaha::update {

enum class DownloadStatus {
    Running,
    Stored,           // the whole body is in the local file
    NotOpened,        // no connection, no such host or file, an HTTP error status (404, 500 …)
    BrokeOff,         // the transfer ended before the whole body had arrived
    TooLarge,         // more than the limit allows
    TimedOut,         // not complete within the time limit
    InsecureRedirect, // the server redirected from https to http
    Mismatch,         // not the promised file: another length or SHA-256
    FileError,        // the local file could not be created or written (errorText())
};

struct DownloadLimits {
    qint64 maxBytes = 0;
    std::chrono::milliseconds totalTime{0};
};

// What a download must turn out to be; otherwise it ends as Mismatch.
struct ExpectedFile {
    qint64 length = 0;
    QByteArray sha256Hex; // small letters
};

// Fetches one address into a local file without blocking: the body goes, as it arrives, into a
// temporary file beside the local path that replaces it only when the download is complete
// (and, with an ExpectedFile, is the promised one). In every other outcome the local file is
// left as it was. Always asks the server, never a cache; follows up to 10 redirects, but not
// one from https to http. `finished` is emitted once, never from inside start().
class Download : public QObject {
    Q_OBJECT
public:
    explicit Download(QNetworkAccessManager* network, QObject* parent = nullptr);
    ~Download() override;

    void start(const QString& address, const QString& localPath, const DownloadLimits& limits,
               const std::optional<ExpectedFile>& expected = std::nullopt);

    DownloadStatus status() const { return m_status; }
    // "Cannot create file ..." or "Cannot write file ..." for FileError.
    const QString& errorText() const { return m_errorText; }
    // Why a download that never got its file failed, for the user: "HTTP 404", the network's
    // reason ("Connection refused" …); empty otherwise.
    const QString& failureReason() const { return m_failureReason; }

Q_SIGNALS:
    void finished();

private:
    void onRedirected(const QUrl& target);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void stop(DownloadStatus status);
    bool isHttpError() const;
    bool isBody() const;
    bool openFile();

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QString m_path;
    DownloadLimits m_limits;
    std::optional<ExpectedFile> m_expected;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    QUrl m_current;
    QTimer m_deadline;
    DownloadStatus m_status = DownloadStatus::Running;
    QString m_errorText;
    QString m_failureReason;
};

} // namespace vaha::update
