#include "register/verifycommand.h"

#include "db/connection.h"
#include "site/logon.h"
#include "util/error.h"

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

} // namespace

std::optional<VerifyOptions> verifyOptions(const QStringList& days, const QString& headFile,
                                           QString& error) {
    VerifyOptions options;
    options.headFile = headFile;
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

int runVerifyCommand(const QStringList& days, const QString& headFile) {
    QString error;
    const auto options = verifyOptions(days, headFile, error);
    if (!options) {
        print(stderr, QStringLiteral("vahaPLX --verify: %1\npoužití: vahaPLX --verify [OD DO] "
                                     "[--head SOUBOR]\n")
                          .arg(error));
        return kVerifyCannotRun;
    }
    db::Connection connection;
    try {
        site::connectForCommand(connection);
    } catch (const Error& e) {
        print(stderr, QStringLiteral("vahaPLX --verify: k databázi se nelze připojit: %1\n")
                          .arg(e.message()));
        return kVerifyCannotRun;
    }
    return runVerify(connection, *options, stdout, stderr);
}

} // namespace vaha::registr
