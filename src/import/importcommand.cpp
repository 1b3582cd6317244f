/*
 * Runs the import as a command. It parses the options, reads every named file, connects to the
 * server and plans each file against the keys its table already holds. Refusals from every file
 * are printed together and stop everything. Otherwise the counts of new and changed rows are
 * printed and, unless --dry-run is given, applyPlans writes all plans in one call. Wrong use,
 * unreadable files, refused lines and errors while planning or writing give kRefused; a failed
 * connection gives kUnreachable.
 */
#include "import/importcommand.h"

#include "db/connection.h"
#include "import/importplan.h"
#include "util/error.h"

#include <QFile>
#include <memory>

namespace vaha::import {

namespace {

// Printed on standard output for --help or -h, which returns before any file is read.
QString usage() {
    return QStringLiteral(
        "Použití: vahaplx-import [--host H] [--port P | --socket S] [--admin-user U]\n"
        "                        [--admin-password-file F] [--database D]\n"
        "                        [--partners SOUBOR] [--commodities SOUBOR] [--dry-run]\n"
        "\n"
        "Naplní adresář partnerů (tabulka adresar) a ceník komodit (tabulka vazlabcenik)\n"
        "ze souborů CSV. První řádek souboru jmenuje sloupce tabulky (pořadí libovolné):\n"
        "  partneři: ico;kod_platce;kodpar;nazevpodni;sidlo;ulicecislo;psc;posta;telefon\n"
        "  komodity: komodita;nomenkla;nazev;mj\n"
        "Oddělovač ; nebo , a kódování UTF-8 nebo Windows-1250 se poznají samy. Partner\n"
        "se stejným IČO a komodita se stejným kódem se přepíší, ostatní se přidají.\n"
        "Zapíše se vše, nebo nic: soubor s chybným řádkem nezapíše nic a vypíše každý\n"
        "chybný řádek.\n"
        "\n"
        "  --host H                  server databáze (localhost)\n"
        "  --port P                  port TCP serveru (3306); zadaný port znamená TCP,\n"
        "                            i k localhost\n"
        "  --socket S                soket serveru na tomto počítači (celá cesta); bez\n"
        "                            --port a --socket se k localhost jde soketem\n"
        "                            /run/mysqld/mysqld.sock\n"
        "  --admin-user U            uživatel, který smí do tabulek zapisovat (root)\n"
        "  --admin-password-file F   soubor, jehož první řádek je heslo (bez něj bez hesla)\n"
        "  --database D              databáze (trivon)\n"
        "  --partners SOUBOR         partneři do tabulky adresar\n"
        "  --commodities SOUBOR      komodity do tabulky vazlabcenik\n"
        "  --dry-run                 jen vypíše, co by se změnilo; nic nezapíše\n"
        "\n"
        "Návratový kód: 0 hotovo; 1 chybné použití, odmítnutý soubor nebo chyba zápisu\n"
        "(nic nezapsáno); 2 server nedostupný nebo odmítl přihlášení.\n");
}

// The values used when an option is absent; a later occurrence of an option overrides an earlier
// one.
struct Options {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    // Whether --port was written, since localhost goes through the socket file only when it was
    // not.
    bool portGiven = false;
    QString socket;
    QString adminUser = QStringLiteral("root");
    QString adminPasswordFile;
    QString database = QStringLiteral("trivon");
    QString partners;
    QString commodities;
    bool dryRun = false;
    bool help = false;
};

// A type of its own, so the catches in runImportCommand can tell wrong use (kRefused) from other
// failures while connecting (kUnreachable). It must be caught before Error, from which it derives.
class WrongUse : public Error {
public:
    using Error::Error;
};

Options parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == u"--help" || option == u"-h") {
            options.help = true;
            continue;
        }
        if (option == u"--dry-run") {
            options.dryRun = true;
            continue;
        }
        // Every other option takes the next argument as its value, whatever it looks like: "--host
        // --dry-run" sets the host to "--dry-run". An unknown option at the end is reported as
        // lacking a value rather than as unknown.
        if (i + 1 >= arguments.size())
            throw WrongUse(QStringLiteral("chybí hodnota volby %1").arg(option));
        const QString& value = arguments.at(++i);
        if (option == u"--host") {
            options.host = value;
        } else if (option == u"--port") {
            bool ok = false;
            options.port = value.toInt(&ok);
            options.portGiven = true;
            // Accepts 1 to 65535; "80x" fails toInt and is refused.
            if (!ok || options.port <= 0 || options.port > 65535)
                throw WrongUse(QStringLiteral("neplatný port: %1").arg(value));
        } else if (option == u"--socket") {
            if (!value.startsWith(u'/'))
                throw WrongUse(QStringLiteral("soket se zadává celou cestou: %1").arg(value));
            options.socket = value;
        } else if (option == u"--admin-user") {
            options.adminUser = value;
        } else if (option == u"--admin-password-file") {
            options.adminPasswordFile = value;
        } else if (option == u"--database") {
            options.database = value;
        } else if (option == u"--partners") {
            options.partners = value;
        } else if (option == u"--commodities") {
            options.commodities = value;
        } else {
            throw WrongUse(
                QStringLiteral("neznámá volba %1 (volby: --host --port --socket --admin-user "
                               "--admin-password-file --database --partners "
                               "--commodities --dry-run --help)")
                    .arg(option));
        }
    }
    // --help alone needs no file; anything else must name at least one.
    if (!options.help && options.partners.isEmpty() && options.commodities.isEmpty())
        throw WrongUse(QStringLiteral("chybí --partners nebo --commodities (nápověda: --help)"));
    return options;
}

// The first line of a password file, without its line end.
QString readPassword(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WrongUse(QStringLiteral("soubor s heslem nelze číst: %1").arg(path));
    // Only the first line counts. An empty file gives an empty password, and any run of '\r' and
    // '\n' at the end of the line is removed.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WrongUse(QStringLiteral("soubor nelze číst: %1 (%2)").arg(path, file.errorString()));
    return file.readAll();
}

// Prefixes a message with the program's name and ends it with a line break.
QString line(const QString& text) {
    return QStringLiteral("vahaplx-import: ") + text + u'\n';
}

} // namespace

int runImportCommand(const QStringList& arguments, CommandOutput& output) {
    Options options;
    // Holds each file's table and bytes, with the file's name at the same index in names. Partners
    // come before commodities, so plans and writes follow that order.
    std::vector<std::pair<const ImportTable*, QByteArray>> files;
    QStringList names;
    try {
        options = parseOptions(arguments);
        if (options.help) {
            output.out += usage();
            return kDone;
        }
        if (!options.partners.isEmpty()) {
            files.emplace_back(&partnersTable(), readFile(options.partners));
            names.append(options.partners);
        }
        if (!options.commodities.isEmpty()) {
            files.emplace_back(&commoditiesTable(), readFile(options.commodities));
            names.append(options.commodities);
        }
    } catch (const WrongUse& e) {
        output.err += line(e.message());
        return kRefused;
    }

    auto connection = std::make_unique<db::Connection>();
    // As vahaplx-setup-database reaches the server: a socket given, or localhost without a
    // port, through a socket file (the connection takes a host that is a path for one).
    QString socket = options.socket;
    // With neither --socket nor --port, only the exact host "localhost" uses the socket file; any
    // other host name goes over TCP.
    if (socket.isEmpty() && !options.portGiven && options.host == u"localhost")
        socket = QStringLiteral("/run/mysqld/mysqld.sock");
    // Used only in the message for a failed connection.
    const QString where = socket.isEmpty()
                              ? QStringLiteral("%1:%2").arg(options.host).arg(options.port)
                              : QStringLiteral("(soket %1)").arg(socket);
    connection->setHost(socket.isEmpty() ? options.host : socket);
    connection->setPort(options.port);
    connection->setUser(options.adminUser);
    connection->setDatabase(options.database);
    connection->setKeepAliveInterval(0);
    try {
        // Read here, so that an unreadable password file counts as wrong use (kRefused) rather
        // than an unreachable server.
        if (!options.adminPasswordFile.isEmpty())
            connection->setPassword(readPassword(options.adminPasswordFile));
        connection->connect();
    } catch (const WrongUse& e) {
        output.err += line(e.message());
        return kRefused;
    } catch (const db::DbError& e) {
        // The server's own words: the connection's explanation speaks of the program's
        // configuration file, which this command does not read.
        output.err += line(QStringLiteral("k databázi %1 na %2 se nelze připojit: %3")
                               .arg(options.database, where, e.serverText()));
        return kUnreachable;
    } catch (const Error& e) {
        output.err += line(e.message());
        return kUnreachable;
    }

    try {
        std::vector<TablePlan> plans;
        std::size_t refusals = 0;
        // Every file is planned before any refusal is printed, so one run reports the refused
        // lines of all files. existingKeys queries the table afresh for each file.
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ImportTable& table = *files[i].first;
            plans.push_back(planImport(table, names.at(qsizetype(i)), files[i].second,
                                       existingKeys(*connection, table)));
            refusals += plans.back().refusals.size();
        }
        for (const TablePlan& plan : plans) {
            for (const Refusal& refusal : plan.refusals)
                output.err += line(refusal.text());
        }
        // A single refused line in any file stops the run before anything is written.
        if (refusals > 0) {
            output.err += line(QStringLiteral("odmítnuto řádků: %1; nic nezapsáno").arg(refusals));
            return kRefused;
        }
        // Printed before the dry-run check, so a dry run shows the same counts a real run would
        // write.
        for (const TablePlan& plan : plans) {
            output.out += QStringLiteral("%1 (%2, %3, kódování %4): nových %5, změněných %6\n")
                              .arg(plan.table->label, plan.table->name, plan.file, plan.encoding)
                              .arg(plan.newCount())
                              .arg(plan.updateCount());
        }
        if (options.dryRun) {
            output.out += QStringLiteral("Zkouška nanečisto (--dry-run): nic nezapsáno.\n");
            return kDone;
        }
        applyPlans(*connection, plans);
        output.out += QStringLiteral("Zapsáno do databáze %1.\n").arg(options.database);
        return kDone;
    } catch (const Error& e) {
        output.err += line(e.message() + QStringLiteral("; nic nezapsáno"));
        return kRefused;
    }
}

} // namespace vaha::import
