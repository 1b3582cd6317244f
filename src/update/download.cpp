/*
 * Downloads one address into a local file, driven entirely by the reply's signals. start() builds
 * a request that bypasses caches and asks the program to approve each redirect. onRedirected
 * refuses a step from https to another scheme. onMetaData and onReadyRead check the announced and
 * received sizes against the expected file and the limits, then hash and write each body chunk
 * into a QSaveFile. onFinished checks the status, the error, the length and the hash before
 * committing the file. Every ending goes through stop(); the handlers return early once the status
 * is no longer Running.
 */
#include "update/download.h"

#include "util/fileutil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace vaha::update {

Download::Download(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_network(network) {
    // One single-shot timer bounds the whole download, redirects included; start() arms it with
    // totalTime.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &Download::onTimeout);
}

Download::~Download() {
    if (m_reply) {
        // Disconnecting before abort() keeps the finished() signal that the abort emits from
        // reaching onFinished of an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void Download::start(const QString& address, const QString& localPath, const DownloadLimits& limits,
                     const std::optional<ExpectedFile>& expected) {
    m_path = localPath;
    m_limits = limits;
    m_expected = expected;
    m_current = QUrl(address);

    QNetworkRequest request(m_current);
    // Always the server's current file: neither our cache nor a proxy's may answer for it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tivrix"));
    // With this policy each redirect waits until onRedirected emits redirectAllowed(); at most 10
    // hops are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);

    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::redirected, this, &Download::onRedirected);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Download::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
    m_deadline.start(m_limits.totalTime);
}

void Download::onRedirected(const QUrl& target) {
    // Only a step down from https is refused. Because m_current follows each hop, a chain
    // http→https→http is stopped at its second hop.
    if (m_current.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) == 0 &&
        target.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) != 0) {
        stop(DownloadStatus::InsecureRedirect);
        return;
    }
    m_current = target;
    Q_EMIT m_reply->redirectAllowed();
}

bool Download::isHttpError() const {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 400;
}

// The reply carries the file: not a redirect on its way, not an error page (file:// replies
// have no status).
bool Download::isBody() const {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
}

void Download::onMetaData() {
    if (!isBody())
        return;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid())
        return;
    const qint64 length = announced.toLongLong();
    // This refuses before any byte arrives. Example: with 1000 expected bytes, an announced 1200
    // is a Mismatch; with no expected file, a length over maxBytes is TooLarge.
    if (m_expected && length != m_expected->length)
        stop(DownloadStatus::Mismatch);
    else if (length > m_limits.maxBytes)
        stop(DownloadStatus::TooLarge);
}

bool Download::openFile() {
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_errorText = fileErrorText(FileFailure::Create, m_path, m_file->errorString());
        return false;
    }
    return true;
}

void Download::onReadyRead() {
    if (m_status != DownloadStatus::Running)
        return;
    // The bytes are read out even when they are not body, so that a redirect or error page is
    // drained without being counted or written.
    const QByteArray data = m_reply->readAll();
    if (!isBody())
        return;
    m_received += data.size();
    // Both limits are checked before the chunk is written, so no byte past them reaches the file.
    if (m_expected && m_received > m_expected->length) {
        stop(DownloadStatus::Mismatch);
        return;
    }
    if (m_received > m_limits.maxBytes) {
        stop(DownloadStatus::TooLarge);
        return;
    }
    // The file is opened only at the first body chunk, so a download that fails earlier creates no
    // temporary file.
    if (!m_file && !openFile()) {
        stop(DownloadStatus::FileError);
        return;
    }
    m_hash.addData(data);
    // A short write counts as a failure.
    if (m_file->write(data) != data.size()) {
        m_errorText = fileErrorText(FileFailure::Write, m_path, m_file->errorString());
        stop(DownloadStatus::FileError);
    }
}

void Download::onFinished() {
    if (m_status != DownloadStatus::Running)
        return;
    // The last buffered chunk may itself stop the download, hence the second status check.
    onReadyRead(); // whatever is still buffered
    if (m_status != DownloadStatus::Running)
        return;
    if (isHttpError()) {
        m_failureReason = QStringLiteral("HTTP %1").arg(
            m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        stop(DownloadStatus::NotOpened);
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        m_failureReason = m_reply->errorString();
        // An error after some bytes counts as broken off; one before any byte counts as not
        // opened.
        stop(m_received > 0 ? DownloadStatus::BrokeOff : DownloadStatus::NotOpened);
        return;
    }
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Example: 5000 bytes announced but 4200 received is BrokeOff.
    if (announced.isValid() && announced.toLongLong() != m_received) {
        stop(DownloadStatus::BrokeOff);
        return;
    }
    if (m_expected &&
        (m_received != m_expected->length || m_hash.result().toHex() != m_expected->sha256Hex)) {
        stop(DownloadStatus::Mismatch);
        return;
    }
    if (!m_file && !openFile()) { // an empty body: an empty file
        stop(DownloadStatus::FileError);
        return;
    }
    // Only commit() replaces the local file; if it fails, the earlier file stays.
    if (!m_file->commit()) {
        m_errorText = fileErrorText(FileFailure::Create, m_path, m_file->errorString());
        stop(DownloadStatus::FileError);
        return;
    }
    m_file.reset();
    stop(DownloadStatus::Stored);
}

void Download::onTimeout() {
    if (m_status == DownloadStatus::Running)
        stop(DownloadStatus::TimedOut);
}

void Download::stop(DownloadStatus status) {
    m_status = status;
    m_deadline.stop();
    // Resetting the QSaveFile without a commit discards its temporary file.
    m_file.reset(); // an uncommitted temporary file is removed, the local file stays as it was
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // finished() is emitted once per ending, after the reply is released, so a listener reads a
    // settled status.
    Q_EMIT finished();
}

} // namespace vaha::update
