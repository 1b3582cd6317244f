#pragma once

#include "register/verify.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QThread;

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// The register's check (what `vahaPLX --verify` runs) in a thread of its own, over a connection
// of its own made with the settings of the given one, so the windows go on while it reads.
// One check at a time; the end comes as finished() or failed() in the owner's thread.
class BackgroundCheck final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCheck(QObject* parent = nullptr);
    // Waits for a check still running: it cannot be stopped halfway.
    ~BackgroundCheck() override;

    // False, and nothing started, while a check runs.
    bool start(const db::Connection& settings, const VerifyOptions& options = {});
    bool isRunning() const { return m_thread != nullptr; }

Q_SIGNALS:
    void finished(const vaha::registr::VerifyReport& report);
    // The check could not run; `reason` in Czech.
    void failed(const QString& reason);

private:
    void threadEnded();

    QThread* m_thread = nullptr;
    // Written by the thread, read once it has ended.
    VerifyReport m_report;
    QString m_error;
};

} // namespace vaha::registr
