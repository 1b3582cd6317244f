#include "db/connection.h"

#include "db/sessionstatements.h"
#include "util/cp1250.h"
#include "util/log.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace vaha::db {

QString Connection::explanationOf(const DbError& error) const {
    const QString server = QStringLiteral("%1:%2").arg(m_host).arg(m_port);
    const QString again = QStringLiteral(" Program se při další akci spojí znovu sám.");
    switch (error.code()) {
    case CR_CONN_HOST_ERROR:
    case CR_CONNECTION_ERROR:
    case CR_UNKNOWN_HOST:
        return QStringLiteral("Databázový server %1 není dostupný: neběží, nebo k němu z tohoto "
                              "počítače nevede síť. Zkontrolujte síťové připojení a server "
                              "(adresa a port v souboru ../trivon05.ini).")
            .arg(server);
    case CR_SERVER_LOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST_EXTENDED:
        return QStringLiteral("Spojení tohoto počítače s databázovým serverem %1 se přerušilo "
                              "nebo přestalo odpovídat (síť, nebo server).")
                   .arg(server) +
               again;
    case ER_CONNECTION_KILLED:
        return QStringLiteral("Databázový server %1 spojení tohoto programu ukončil.").arg(server) +
               again;
    case ER_SERVER_SHUTDOWN:
        return QStringLiteral("Databázový server %1 se právě vypíná.").arg(server) + again;
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
        return QStringLiteral("Databázový server %1 odmítl přihlášení uživatele %2: jméno nebo "
                              "heslo v souboru ../trivon05.ini nesouhlasí, nebo uživatel nemá "
                              "přístup k databázi %3.")
            .arg(server, m_user, m_database);
    case ER_BAD_DB_ERROR:
        return QStringLiteral("Databáze %1 na serveru %2 není (název v souboru ../trivon05.ini).")
            .arg(m_database, server);
    case ER_CON_COUNT_ERROR:
        return QStringLiteral("Databázový server %1 nepřijímá další spojení: má jich otevřeno "
                              "nejvíc, kolik smí. Zkuste to za chvíli znovu.")
            .arg(server);
    case ER_HOST_NOT_PRIVILEGED:
    case ER_HOST_IS_BLOCKED:
        return QStringLiteral("Databázový server %1 se s tímto počítačem spojit nedovolí "
                              "(jeho adresa nemá přístup, nebo ji server zablokoval po "
                              "opakovaných chybách spojení). Obraťte se na správce databáze.")
            .arg(server);
    default:
        return {};
    }
}

namespace {

// The client library wants its one-time initialisation before any thread uses it.
struct LibraryInit {
    LibraryInit() { mysql_library_init(0, nullptr, nullptr); }
    ~LibraryInit() { mysql_library_end(); }
};

void ensureLibrary() {
    static LibraryInit init;
}

QString serverText(MYSQL* m) {
    return cp1250::decode(QByteArrayView(mysql_error(m)));
}

// Reads and drops any further results of the statement just read, so that the connection is
// ready for the next one.
void dropRemainingResults(MYSQL* m) {
    while (mysql_next_result(m) == 0) {
        if (MYSQL_RES* extra = mysql_store_result(m))
            mysql_free_result(extra);
    }
}

} // namespace

Connection::Connection(QObject* parent) : QObject(parent) {
    QObject::connect(&m_keepAlive, &QTimer::timeout, this, &Connection::keepAlive);
    m_pingTimeout.setSingleShot(true);
    QObject::connect(&m_pingTimeout, &QTimer::timeout, this,
                     [this] { continuePing(MYSQL_WAIT_TIMEOUT); });
}

Connection::~Connection() {
    closeHandle();
}

QStringList separateSessionStatements() {
    return {
        QStringLiteral("SET autocommit=1"),
        // The program's statements are written for the empty SQL mode: strings between double
        // quotes, a backslash that escapes, a commodity list grouped by one column.
        QStringLiteral("set @@session.sql_mode=\"\""),
        QStringLiteral("SET names cp1250;"),
        // The numbering reads the year's highest number under a lock that must hold until the
        // commit, whatever the server's default level is.
        QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"),
        QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1")
            .arg(Connection::kLockWaitSeconds),
        QStringLiteral("SET SESSION idle_transaction_timeout = %1")
            .arg(Connection::kIdleTransactionSeconds),
        // A workstation that vanished without closing its connection loses its session, and
        // with it its workstation claim, within minutes, not after the server's eight hours.
        QStringLiteral("SET SESSION wait_timeout = %1").arg(Connection::kIdleSessionSeconds),
    };
}

QStringList Connection::defaultSessionStatements() {
    // The settings of separateSessionStatements() in one statement: one round trip per connect
    // instead of one per setting.
    return {QStringLiteral("SET autocommit=1, @@session.sql_mode=\"\", NAMES cp1250, "
                           "@@session.tx_isolation='REPEATABLE-READ', "
                           "@@session.innodb_lock_wait_timeout=%1, "
                           "@@session.idle_transaction_timeout=%2, @@session.wait_timeout=%3")
                .arg(kLockWaitSeconds)
                .arg(kIdleTransactionSeconds)
                .arg(kIdleSessionSeconds)};
}

int Connection::addAfterConnect(AfterConnect hook) {
    const int id = m_nextHookId++;
    m_afterConnect.emplace_back(id, std::move(hook));
    return id;
}

void Connection::removeAfterConnect(int id) {
    std::erase_if(m_afterConnect, [id](const auto& h) { return h.first == id; });
}

void Connection::connect() {
    if (m_mysql)
        return;
    ensureLibrary();
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw DbError(QStringLiteral("SQL Error: out of memory"), CR_OUT_OF_MEMORY);
    // TCP to any host name: the library would take "localhost" for its local socket and ignore
    // the port. A host given as an absolute path is the socket file of a server on this machine
    // (vahaplx-import --socket). No option file is read (no MYSQL_READ_DEFAULT_GROUP), so these
    // settings stand.
    const bool socketFile = m_host.startsWith(u'/');
    const unsigned int protocol = socketFile ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "cp1250");
    const auto timeout = unsigned(m_connectTimeout);
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const auto network = unsigned(m_networkTimeout);
    mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &network);
    mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &network);
    const my_bool reconnect = 0;
    mysql_optionsv(m, MYSQL_OPT_RECONNECT, &reconnect);
    // The keep-alive ping runs without blocking; statements stay blocking.
    mysql_options(m, MYSQL_OPT_NONBLOCK, nullptr);

    const QByteArray host = cp1250::encodeLossy(m_host);
    const QByteArray user = cp1250::encodeLossy(m_user);
    const QByteArray password = cp1250::encodeLossy(m_password);
    const QByteArray database = cp1250::encodeLossy(m_database);
    if (!mysql_real_connect(m, socketFile ? "localhost" : host.constData(), user.constData(),
                            password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), unsigned(m_port),
                            socketFile ? host.constData() : nullptr, CLIENT_MULTI_RESULTS)) {
        const DbError error(QStringLiteral("SQL Error: ") + serverText(m), mysql_errno(m));
        mysql_close(m);
        const QString explanation = explanationOf(error);
        if (explanation.isEmpty())
            throw error;
        throw error.explained(explanation);
    }
    // The default session statement turns automatic commit on itself.
    if (m_session != defaultSessionStatements())
        mysql_autocommit(m, 1);
    m_mysql = m;
    try {
        prepareSession();
    } catch (...) {
        closeHandle();
        throw;
    }
    startSession();
}

void Connection::startSession(bool identityKnown) {
    try {
        ++m_sessionSerial;
        if (std::exchange(m_lost, false))
            log::connectionRegained(m_host, m_port);
        if (!identityKnown) {
            m_threadId = mysql_thread_id(m_mysql);
            m_identity = readServerIdentity();
        }
        endLostSession();
        // A hook may add or remove hooks; run a copy.
        const auto hooks = m_afterConnect;
        for (const auto& [id, hook] : hooks)
            hook(*this);
    } catch (...) {
        closeHandle();
        throw;
    }
    if (m_keepAliveMs > 0)
        m_keepAlive.start(m_keepAliveMs);
    Q_EMIT connected();
}

void Connection::takeSession(Connection& other) {
    disconnect();
    m_host = other.m_host;
    m_user = other.m_user;
    m_password = other.m_password;
    m_database = other.m_database;
    m_port = other.m_port;
    m_statementCount += std::exchange(other.m_statementCount, 0);
    if (!other.m_mysql)
        return;
    m_mysql = std::exchange(other.m_mysql, nullptr);
    m_affectedRows = other.m_affectedRows;
    m_lastInsertId = other.m_lastInsertId;
    // The other connection read its server's identity when it connected.
    m_threadId = std::exchange(other.m_threadId, 0);
    m_identity = other.m_identity;
    startSession(true);
}

void Connection::prepareSession() {
    const QStringList defaults = defaultSessionStatements();
    for (const QString& statement : std::as_const(m_session)) {
        try {
            execute(statement);
        } catch (const DbError& e) {
            // A server without one of the settings (idle_transaction_timeout is MariaDB's own,
            // a MySQL server names the isolation level transaction_isolation): the settings one
            // by one, the unknown ones left out.
            if (e.code() != ER_UNKNOWN_SYSTEM_VARIABLE)
                throw;
            if (!defaults.contains(statement))
                continue;
            for (const QString& setting : separateSessionStatements()) {
                try {
                    execute(setting);
                } catch (const DbError& unknown) {
                    if (unknown.code() != ER_UNKNOWN_SYSTEM_VARIABLE)
                        throw;
                }
            }
        }
    }
}

void Connection::disconnect() {
    if (!m_mysql)
        return;
    closeHandle();
    Q_EMIT disconnected();
}

DbError Connection::currentError() const {
    return DbError(QStringLiteral("SQL Error: ") + serverText(m_mysql), mysql_errno(m_mysql));
}

void Connection::dropLostSession(const DbError& error) {
    if (m_mysql && !m_lost)
        log::connectionLost(m_host, m_port, error.message());
    // A session that broke while another was still to be ended (the reconnect itself broke)
    // keeps the older one on the list: it is the one that may hold the locks.
    if (m_mysql && m_lostSession.threadId == 0)
        m_lostSession = {m_threadId, m_identity};
    m_lost = true;
    disconnect();
}

void Connection::raise(const DbError& error) {
    if (!error.isConnectionLost())
        throw error;
    dropLostSession(error);
    throw error.explained(explanationOf(error));
}

void Connection::fail() {
    raise(currentError());
}

QString Connection::quote(QStringView text) {
    const QByteArray bytes = cp1250::encode(text);
    // The library escapes for the session it is connected to (it honours a server mode that
    // takes backslashes literally), so the literal always means the text.
    connect();
    QByteArray escaped(bytes.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(m_mysql, escaped.data(), bytes.constData(),
                                                     static_cast<unsigned long>(bytes.size()));
    escaped.truncate(qsizetype(n));
    return u'\'' + cp1250::decode(escaped) + u'\'';
}

QString Connection::quoteIdentifier(QStringView name) {
    QString escaped = name.toString();
    escaped.replace(u'`', QStringLiteral("``"));
    return u'`' + escaped + u'`';
}

void Connection::send(const QString& statement) {
    const QByteArray bytes = cp1250::encode(statement); // refuses what cp1250 cannot hold
    finishPingBeforeStatement();
    connect();
    ++m_statementCount;
    if (m_observer)
        m_observer(statement);
    QElapsedTimer clock;
    clock.start();
    const int status =
        mysql_real_query(m_mysql, bytes.constData(), static_cast<unsigned long>(bytes.size()));
    m_lastStatementMs = clock.elapsed();
    if (status != 0)
        fail();
}

void Connection::execute(const QString& statement) {
    send(statement);
    // Drain every result the statement produced so the connection is ready for the next one.
    for (;;) {
        if (MYSQL_RES* res = mysql_store_result(m_mysql))
            mysql_free_result(res);
        else if (mysql_field_count(m_mysql) != 0)
            fail();
        else {
            m_affectedRows = mysql_affected_rows(m_mysql);
            m_lastInsertId = mysql_insert_id(m_mysql);
        }
        const int more = mysql_next_result(m_mysql);
        if (more > 0)
            fail();
        if (more < 0)
            break;
    }
}

void Connection::query(const QString& statement, ResultReader& reader) {
    send(statement);
    MYSQL_RES* res = mysql_use_result(m_mysql);
    if (!res) {
        if (mysql_field_count(m_mysql) != 0)
            fail();
        // A statement without rows: an empty result with no fields.
        reader.begin(0, nullptr);
        reader.end();
        dropRemainingResults(m_mysql);
        return;
    }
    struct Free {
        MYSQL_RES* r;
        ~Free() {
            if (r)
                mysql_free_result(r);
        }
    } guard{res};
    reader.begin(int(mysql_num_fields(res)), mysql_fetch_fields(res));
    while (MYSQL_ROW row = mysql_fetch_row(res))
        reader.row(row, mysql_fetch_lengths(res));
    if (mysql_errno(m_mysql) != 0) {
        // Free the result while its connection still exists: raise() may close it.
        const DbError error = currentError();
        mysql_free_result(res);
        guard.r = nullptr;
        raise(error);
    }
    reader.end();
    dropRemainingResults(m_mysql);
}

} // namespace vaha::db
