#include "register/verifycommand.h"

#include "db/connection.h"
#include "site/logon.h"
#include "util/error.h"

#include <QFile>
#include <QRegularExpression>

namespace vaha::registr {
namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

std::optional<QDate> parseDay(const QString& text) {
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")}) {
        const QDate day = QDate::fromString(text, format);
        if (day.isValid())
            return day;
    }
    return std::nullopt;
}

// "POSITION:HASH", the hash at least 16 hexadecimal digits (the delivery note prints 16).
std::optional<Receipt> parseReceipt(const QString& text) {
    static const QRegularExpression kReceipt(
        QStringLiteral("^\\s*(\\d{1,19})\\s*[:/ ]\\s*([0-9a-fA-F]{16,64})\\s*$"));
    const QRegularExpressionMatch m = kReceipt.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 position = m.captured(1).toLongLong(&ok);
    if (!ok || position <= 0)
        return std::nullopt;
    return Receipt{position, m.captured(2).toLower()};
}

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
        options.from = parseDay(days[0]);
        options.to = parseDay(days[1]);
        for (int i : {0, 1}) {
            if (!(i == 0 ? options.from : options.to)) {
                error =
                    QStringLiteral("\"%1\" není datum (RRRR-MM-DD nebo D.M.RRRR).").arg(days[i]);
                return std::nullopt;
            }
        }
        if (*options.from > *options.to) {
            error = QStringLiteral("Začátek období je po jeho konci.");
            return std::nullopt;
        }
    }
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
    try {
        const VerifyReport report = verifyRegister(connection, options);
        print(out, report.text());
        return report.sound() ? kVerifySound : kVerifyFindings;
    } catch (const std::exception& e) {
        print(err,
              QStringLiteral("vahaPLX --verify: kontrolu nelze provést: %1\n").arg(errorText(e)));
        return kVerifyCannotRun;
    }
}

int runVerifyCommand(const QStringList& days, const VerifyCommandOptions& command) {
    QString error;
    const auto options = verifyOptions(days, command.headFiles, command.receipts, error);
    if (!options || (!command.passwordFile.isEmpty() && command.user.isEmpty())) {
        if (options)
            error = QStringLiteral("--password-file patří k --user.");
        print(stderr,
              QStringLiteral("vahaPLX --verify: %1\npoužití: vahaPLX --verify [OD DO] [--head "
                             "SOUBOR]... [--receipt POŘADÍ:OTISK]... [--config SOUBOR] [--user "
                             "JMÉNO --password-file SOUBOR]\n")
                  .arg(error));
        return kVerifyCannotRun;
    }
    db::Connection connection;
    try {
        site::CommandLogon logon;
        logon.configFile = command.configFile;
        logon.user = command.user;
        if (!command.user.isEmpty())
            logon.password =
                command.passwordFile.isEmpty() ? QString() : readPassword(command.passwordFile);
        // A check writes nothing: no start-up row, and an account that may only read will do.
        logon.writeStartLog = false;
        site::connectForCommand(connection, logon);
    } catch (const Error& e) {
        print(stderr, QStringLiteral("vahaPLX --verify: k databázi se nelze připojit: %1\n")
                          .arg(e.message()));
        return kVerifyCannotRun;
    }
    return runVerify(connection, *options, stdout, stderr);
}

} // namespace vaha::registr
