/*
 * Turns the arguments of `vahaPLX --verify` into VerifyOptions, logs on without writing anything
 * and runs the register check, turning its outcome into an exit status. runVerifyCommand checks
 * the days, the receipts and the --password-file/--user pairing before it connects, so wrong
 * values fail without touching the database; it then requires an up-to-date database and hands
 * over to runVerify, which prints either the report or the reason the check cannot run.
 */
#include "register/verifycommand.h"

#include "db/connection.h"
#include "db/migrations.h"
#include "site/logon.h"
#include "util/batchcommand.h"
#include "util/error.h"

#include <QFile>
#include <QRegularExpression>

namespace vaha::registr {
namespace {

// "POSITION:HASH", the hash at least 16 hexadecimal digits (the delivery note prints 16).
std::optional<Receipt> parseReceipt(const QString& text) {
    // The position is 1 to 19 digits, then a colon, slash or space, then 16 to 64 hex digits, with
    // blanks allowed around each part; "1234:9F0C1A2B3C4D5E6F" gives position 1234 and hash
    // 9f0c1a2b3c4d5e6f.
    static const QRegularExpression kReceipt(
        QStringLiteral("^\\s*(\\d{1,19})\\s*[:/ ]\\s*([0-9a-fA-F]{16,64})\\s*$"));
    const QRegularExpressionMatch m = kReceipt.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 position = m.captured(1).toLongLong(&ok);
    // Nineteen digits can exceed qint64, which makes toLongLong fail; position 0 is refused too.
    if (!ok || position <= 0)
        return std::nullopt;
    return Receipt{position, m.captured(2).toLower()};
}

// Only the first line counts, without its trailing line feeds and carriage returns; an empty file
// gives an empty password.
QString readPassword(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(
            QStringLiteral("Soubor s heslem „%1“ nelze číst: %2").arg(path, file.errorString()));
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

std::optional<VerifyOptions> verifyOptions(const QStringList& days, const QStringList& headFiles,
                                           const QStringList& receipts, QString& error) {
    VerifyOptions options;
    options.headFiles = headFiles;
    if (days.size() != 0 && days.size() != 2) {
        error = QStringLiteral("Období se zadává dvěma daty, OD a DO.");
        return std::nullopt;
    }
    if (days.size() == 2) {
        try {
            const auto [from, to] = batch::dayRange(days[0], days[1]);
            options.from = from;
            options.to = to;
        } catch (const batch::WrongValue& e) {
            error = e.message();
            return std::nullopt;
        }
    }
    // The first receipt that does not parse stops everything and is quoted in the error; head
    // files are passed on unread.
    for (const QString& text : receipts) {
        const auto receipt = parseReceipt(text);
        if (!receipt) {
            error = QStringLiteral("\"%1\" není doklad z registru (POŘADÍ:OTISK, otisk aspoň 16 "
                                   "šestnáctkových číslic, např. 1234:9f0c1a2b3c4d5e6f).")
                        .arg(text);
            return std::nullopt;
        }
        options.receipts.append(*receipt);
    }
    return options;
}

int runVerify(db::Connection& connection, const VerifyOptions& options, FILE* out, FILE* err) {
    // Any std::exception, not only vaha::Error, ends in kVerifyCannotRun; the report is printed
    // only when the check completes, with findings or without.
    try {
        const VerifyReport report = verifyRegister(connection, options);
        batch::print(out, report.text());
        return report.sound() ? kVerifySound : kVerifyFindings;
    } catch (const std::exception& e) {
        batch::printMessage(kVerifyCommand,
                            QStringLiteral("kontrolu nelze provést: %1").arg(errorText(e)), err);
        return kVerifyCannotRun;
    }
}

int runVerifyCommand(const QStringList& days, const VerifyCommandOptions& command) {
    QString error;
    const auto options = verifyOptions(days, command.headFiles, command.receipts, error);
    if (!options)
        throw batch::WrongValue(error);
    if (!command.passwordFile.isEmpty() && command.user.isEmpty())
        throw batch::WrongValue(QStringLiteral("--password-file patří k --user."));
    db::Connection connection;
    try {
        site::CommandLogon logon;
        logon.configFile = command.configFile;
        logon.user = command.user;
        // Without a password file the password stays empty.
        if (!command.user.isEmpty())
            logon.password =
                command.passwordFile.isEmpty() ? QString() : readPassword(command.passwordFile);
        // A check writes nothing: no start-up row, and an account that may only read will do.
        logon.writeStartLog = false;
        site::connectForCommand(connection, logon);
    } catch (const Error& e) {
        throw Error(QStringLiteral("k databázi se nelze připojit: %1").arg(e.message()));
    }
    // Outside the try, so an outdated database reaches the caller with its own exception, not as a
    // connection failure.
    db::requireMigrations(connection);
    return runVerify(connection, *options, stdout, stderr);
}

} // namespace vaha::registr
