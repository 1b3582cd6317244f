/*
 * Runs the register check on a worker thread over a connection of its own, and reports the result
 * through signals in the owner's thread. start() copies the given connection's settings into a
 * plain value that the thread's function captures, so the worker never touches the caller's
 * connection. The worker writes either m_report or m_error. threadEnded(), connected to
 * QThread::finished with this object as receiver, deletes the thread and emits finished() when
 * m_error is empty and failed() otherwise. m_thread being non-null is the single "running" flag.
 */
#include "register/backgroundcheck.h"

#include "db/connection.h"
#include "util/error.h"

#include <QThread>

namespace vaha::registr {
namespace {

struct ConnectionSettings {
    QString host, user, password, database;
    int port = 0;
    int connectTimeout = 0;
    QStringList session;
};

} // namespace

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent) {}

// A check still running is waited for, because its function writes into this object's members.
BackgroundCheck::~BackgroundCheck() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

// Starting again while m_thread is set would overwrite results the running thread still writes.
bool BackgroundCheck::start(const db::Connection& settings, const VerifyOptions& options) {
    if (m_thread)
        return false;
    const ConnectionSettings s{settings.host(),
                               settings.user(),
                               settings.password(),
                               settings.database(),
                               settings.port(),
                               settings.connectTimeout(),
                               settings.sessionStatements()};
    // The earlier results are cleared before the thread starts, so an empty m_error afterwards
    // means the check succeeded.
    m_report = {};
    m_error.clear();
    m_thread = QThread::create([this, s, options] {
        try {
            // The connection lives and ends in this thread; no keep-alive timer, as the
            // thread runs no event loop and the check keeps the session busy anyway.
            db::Connection connection;
            connection.setHost(s.host);
            connection.setUser(s.user);
            connection.setPassword(s.password);
            connection.setDatabase(s.database);
            connection.setPort(s.port);
            connection.setConnectTimeout(s.connectTimeout);
            connection.setSessionStatements(s.session);
            connection.setKeepAliveInterval(0);
            connection.connect();
            m_report = verifyRegister(connection, options);
        } catch (const std::exception& e) {
            m_error = errorText(e);
        }
    });
    connect(m_thread, &QThread::finished, this, &BackgroundCheck::threadEnded);
    m_thread->start();
    return true;
}

// wait() ensures the thread's function has fully returned before the QThread is deleted and its
// results are read.
void BackgroundCheck::threadEnded() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    if (m_error.isEmpty())
        Q_EMIT finished(m_report);
    else
        Q_EMIT failed(m_error);
}

} // namespace vaha::registr
