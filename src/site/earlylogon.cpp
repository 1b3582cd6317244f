#include "site/earlylogon.h"

#include "site/logon.h"
#include "util/fileutil.h"

namespace vaha::site {

EarlyLogOn::EarlyLogOn(QString configPath, QString workstation)
    : m_configPath(std::move(configPath)), m_workstation(std::move(workstation)) {
    // The keep-alive timer belongs to the main thread's connection, which takes the session.
    m_connection.setKeepAliveInterval(0);
    // Qt keeps the program's path once it is first asked for; asked here, on the main thread,
    // the thread below only reads it.
    programFilePath();
    m_thread = std::thread([this] { logOn(); });
}

EarlyLogOn::~EarlyLogOn() {
    wait();
}

void EarlyLogOn::logOn() {
    try {
        m_settings = applyLogonSettings(m_connection, m_configPath, m_workstation);
    } catch (...) {
        m_settingsError = std::current_exception();
        return;
    }
    try {
        connectDatabase(m_connection, ConnectOptions::fromLogon(*m_settings, m_configPath));
    } catch (...) {
        m_connectError = std::current_exception();
    }
}

void EarlyLogOn::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

LogonSettings EarlyLogOn::takeSettings(db::Connection& connection) {
    wait();
    if (m_settingsError) {
        connection.takeSession(m_connection); // the settings applied before the error
        std::rethrow_exception(m_settingsError);
    }
    return *m_settings;
}

void EarlyLogOn::takeSession(db::Connection& connection) {
    wait();
    connection.takeSession(m_connection);
    if (m_connectError)
        std::rethrow_exception(m_connectError);
}

} // namespace vaha::site
