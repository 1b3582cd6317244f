#pragma once

#include "db/connection.h"
#include "util/configuration.h"

#include <QString>
#include <exception>
#include <optional>
#include <thread>

namespace vaha::site {

// The log-on begun on a thread of its own as the program starts: reading the log-on settings,
// connecting, preparing the session and writing the start-up log row mostly wait for the
// server, and the main window does not need them until its first list. The window then takes
// the result over and goes on as if it had logged on itself: the same settings, the same
// session, the same errors in the same order (applyLogonSettings, connectDatabase).
class EarlyLogOn {
public:
    // Starts at once with the shared configuration file `configPath`.
    EarlyLogOn(QString configPath, QString workstation);
    ~EarlyLogOn(); // waits for the thread
    EarlyLogOn(const EarlyLogOn&) = delete;
    EarlyLogOn& operator=(const EarlyLogOn&) = delete;
    EarlyLogOn(EarlyLogOn&&) = delete;
    EarlyLogOn& operator=(EarlyLogOn&&) = delete;

    const QString& configPath() const { return m_configPath; }

    // Waits for the thread and returns the log-on settings as applyLogonSettings gave them;
    // `connection` takes the connection settings the thread applied. Raises what
    // applyLogonSettings raised.
    LogonSettings takeSettings(db::Connection& connection);
    // Then: `connection` takes over the session the connect routine opened, if it opened one
    // (db::Connection::takeSession). Raises what the connect routine raised, after that.
    void takeSession(db::Connection& connection);

private:
    void logOn();
    void wait();

    QString m_configPath;
    QString m_workstation;
    db::Connection m_connection; // the thread's alone until it ends
    std::optional<LogonSettings> m_settings;
    std::exception_ptr m_settingsError;
    std::exception_ptr m_connectError;
    std::thread m_thread;
};

} // namespace vaha::site
