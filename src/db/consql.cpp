/*
 * Parses port numbers, copies logon settings from a configuration file onto a connection, and
 * connects to an optional OPEN port first and then the SQL port. Only a session opened on the SQL
 * port gets a row in historiem, which startLogStatement builds from local machine details and the
 * program file's date. connectDatabase connects with whatever host, user, password and database
 * the connection holds, so settings from a file take effect only if they are applied before it.
 */
#include "db/consql.h"

#include "db/connection.h"
#include "util/datetimevalue.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "util/sysinfo.h"

namespace vaha::db {

// Accepts decimal with an optional sign, or hexadecimal after '$', once surrounding spaces are
// trimmed: "$1F" gives 31, "+8" gives 8 and " 42 " gives 42, while "1 2", "" and "+" leave ok
// false and throw Error.
int strToInt(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(u'$'))
        value = t.mid(1).toInt(&ok, 16);
    else if (!t.isEmpty() && t.front() != u'+' && !t.contains(u' '))
        value = t.toInt(&ok, 10);
    else if (t.startsWith(u'+'))
        value = t.mid(1).toInt(&ok, 10);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QString startLogStatement(Connection& c, const QString& modul, const QString& pc,
                          const QString& stredisko, const QString& moment, const QString& address,
                          const QString& user, const QString& computer, const QString& fileMoment,
                          const QString& version) {
    // Every value is a quoted literal; values from outside the program are escaped so that a
    // quote in a user or computer name cannot break the statement.
    auto q = [&c](const QString& v) {
        // Drops the first and last characters of c.quote's result and puts double quotes in their
        // place, keeping the escaping inside.
        const QString quoted = c.quote(v);
        return u'"' + quoted.mid(1, quoted.size() - 2) + u'"';
    };
    // Each clause goes on its own line, and the lines are joined with line breaks.
    return QStringList{
        QStringLiteral("insert into historiem "),
        QStringLiteral("set modul = ") + q(modul) + QStringLiteral(", pc = ") + q(pc) +
            QStringLiteral(", stredisko = ") + q(stredisko) + u',',
        QStringLiteral("datumcas = ") + q(moment) + u',',
        QStringLiteral("ipadr = ") + q(address) + QStringLiteral(", computeruser = ") + q(user) +
            QStringLiteral(", computername = ") + q(computer) + u',',
        QStringLiteral("mdatumcas = ") + q(fileMoment) + QStringLiteral(", mverze=") + q(version)}
        .join(u'\n');
}

LogonSettings applyLogonSettings(Connection& connection, const QString& configPath,
                                 const QString& workstation) {
    // readLogonSettings starts from the connection's present host, user and password plus the
    // workstation; the port is not touched.
    LogonSettings current;
    current.host = connection.host();
    current.user = connection.user();
    current.password = connection.password();
    current.workstation = workstation;
    const LogonSettings s = readLogonSettings(configPath, current);
    connection.setHost(s.host);
    connection.setUser(s.user);
    connection.setPassword(s.password);
    connection.setDatabase(s.database);
    return s;
}

bool connectDatabase(Connection& connection, const QString& sqlPort, const QString& openPort,
                     const QString& pc, const QString& stredisko, const QString& modul) {
    if (!openPort.isEmpty()) {
        connection.setPort(strToInt(openPort));
        try {
            connection.connect();
        } catch (const Error&) {
            // The OPEN port does not answer: the SQL port is tried below.
        }
        // A session opened on the OPEN port makes the function return false, and no historiem row
        // is written for it.
        if (connection.isConnected()) {
            try {
                // The port matters only for a later reconnect; the session stays as it is.
                connection.setPort(strToInt(sqlPort));
                return false;
            } catch (const Error&) {
                // Swallowed like a failed connect; the conversion below raises it again.
            }
        }
    }
    connection.setPort(strToInt(sqlPort));
    try {
        connection.connect();
    } catch (const Error&) {
        // A failed connect on the SQL port is reported by false, not by an exception; the port
        // conversion above can still throw.
        return false;
    }

    const QString address = sysinfo::addressText(sysinfo::localAddress());
    const QString user = sysinfo::userName();
    const QString computer = sysinfo::computerName();
    const QString fileMoment = formatMoment(FindFileDate(programFilePath()));
    const QString version = sysinfo::programVersionText();
    // Only a successful connect on the SQL port reaches this point and writes the log row.
    connection.execute(startLogStatement(connection, modul, pc, stredisko, formatMoment(nowValue()),
                                         address, user, computer, fileMoment, version));
    return true;
}

} // namespace vaha::db
