#include "site/logon.h"

#include "db/connection.h"
#include "util/cp1250.h"
#include "util/datetimevalue.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "util/sysinfo.h"

namespace vaha::site {

int strToInt(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(u'$'))
        value = QStringView(t).mid(1).toInt(&ok, 16);
    else if (!t.isEmpty() && t.front() != u'+' && !t.contains(u' '))
        value = t.toInt(&ok, 10);
    else if (t.startsWith(u'+'))
        value = QStringView(t).mid(1).toInt(&ok, 10);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QString startLogStatement(db::Connection& c, const QString& modul, const QString& pc,
                          const QString& stredisko, const QString& moment, const QString& address,
                          const QString& user, const QString& computer, const QString& fileMoment,
                          const QString& version) {
    // Every value is a quoted literal; values from outside the program are escaped so that a
    // quote in a user or computer name cannot break the statement.
    auto q = [&c](const QString& v) {
        const QString quoted = c.quote(v);
        return u'"' + quoted.mid(1, quoted.size() - 2) + u'"';
    };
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

namespace {

// The port of a log-on key; a text that is no whole number names the file, key and value.
int portNumber(const QString& text, QStringView key, const QString& settingsFile) {
    try {
        return strToInt(text);
    } catch (const Error&) {
        throw Error(
            settingErrorText(settingsFile, key, text,
                             QStringLiteral("není celé číslo (port databázového serveru)")));
    }
}

// The server would get '?' for what Windows-1250 cannot hold, and refuse the log-on with a
// puzzling message; this one says what to fix.
void checkLogonText(const QString& value, QStringView key, const QString& configPath, bool secret) {
    const qsizetype bad = cp1250::firstUnencodable(value);
    if (bad < 0)
        return;
    const QString character = value.mid(bad, value.at(bad).isHighSurrogate() ? 2 : 1);
    const QString which =
        secret ? QStringLiteral("znak") : QStringLiteral("znak „%1“").arg(character);
    throw Error(settingErrorText(configPath, key, value,
                                 QStringLiteral("obsahuje %1, který kódová stránka Windows-1250 "
                                                "nezná; server by místo něj dostal „?“ a "
                                                "přihlášení by selhalo")
                                     .arg(which),
                                 !secret));
}

} // namespace

LogonSettings applyLogonSettings(db::Connection& connection, const QString& configPath,
                                 const QString& workstation) {
    checkSharedConfigFile(configPath);
    LogonSettings current;
    current.host = connection.host();
    current.user = connection.user();
    current.password = connection.password();
    current.workstation = workstation;
    LogonSettings s = readLogonSettings(configPath, current);
    connection.setHost(s.host);
    connection.setUser(s.user);
    connection.setPassword(s.password);
    connection.setDatabase(s.database);
    checkLogonText(s.host, u"IP", configPath, false);
    checkLogonText(s.user, u"User", configPath, false);
    checkLogonText(s.password, u"Password", configPath, true);
    checkLogonText(s.database, u"Database", configPath, false);
    return s;
}

ConnectOptions ConnectOptions::fromLogon(const LogonSettings& settings,
                                         const QString& settingsFile) {
    ConnectOptions options;
    options.sqlPort = settings.sqlPort;
    options.openPort = settings.openPort;
    options.pc = settings.workstation;
    options.settingsFile = settingsFile;
    return options;
}

bool connectDatabase(db::Connection& connection, const ConnectOptions& options) {
    const QString& sqlPort = options.sqlPort;
    const QString& openPort = options.openPort;
    const QString& settingsFile = options.settingsFile;
    if (!openPort.isEmpty()) {
        connection.setPort(portNumber(openPort, u"OPENport", settingsFile));
        try {
            connection.connect();
        } catch (const Error&) {
            // The OPEN port does not answer: the SQL port is tried below.
        }
        if (connection.isConnected()) {
            try {
                // The port matters only for a later reconnect; the session stays as it is.
                connection.setPort(portNumber(sqlPort, u"SQLport", settingsFile));
                return false;
            } catch (const Error&) {
                // Swallowed like a failed connect; the conversion below raises it again.
            }
        }
    }
    connection.setPort(portNumber(sqlPort, u"SQLport", settingsFile));
    try {
        connection.connect();
    } catch (const Error&) {
        return false;
    }
    if (!options.writeStartLog)
        return true;

    // Names from outside the program are stored as near as the session's code page allows:
    // an unusual user or computer name never stops the start.
    const QString address = sysinfo::addressText(sysinfo::localAddress());
    const QString user = cp1250::approximate(sysinfo::userName());
    const QString computer = cp1250::approximate(sysinfo::computerName());
    const QString fileMoment = formatMoment(findFileDate(programFilePath()));
    const QString version = sysinfo::programVersionText();
    connection.execute(startLogStatement(connection, options.modul, cp1250::approximate(options.pc),
                                         options.stredisko, formatMoment(nowValue()), address, user,
                                         computer, fileMoment, version));
    return true;
}

void connectForCommand(db::Connection& connection) {
    connectForCommand(connection, CommandLogon{});
}

void connectForCommand(db::Connection& connection, const CommandLogon& logon) {
    const QString settingsFile =
        logon.configFile.isEmpty() ? QString::fromUtf16(kSharedConfigFile) : logon.configFile;
    const LogonSettings s = applyLogonSettings(connection, settingsFile, QString());
    if (!logon.user.isEmpty()) {
        if (!cp1250::canEncode(logon.user) || !cp1250::canEncode(logon.password)) {
            throw Error(QStringLiteral("Jméno uživatele nebo heslo obsahuje znak, který kódová "
                                       "stránka Windows-1250 nezná; server by místo něj dostal "
                                       "„?“ a přihlášení by selhalo."));
        }
        connection.setUser(logon.user);
        connection.setPassword(logon.password);
    }
    ConnectOptions options = ConnectOptions::fromLogon(s, settingsFile);
    options.writeStartLog = logon.writeStartLog;
    connectDatabase(connection, options);
    // The routine fails silently; connecting again raises the server's reason.
    if (!connection.isConnected())
        connection.connect();
}

} // namespace vaha::site
