// Saving a ticket through the program's own path (the entry form's working table, its row
// filled as a user fills it, "Uložit" with numbering, aa.txt and the save script), against the
// mariadb client sending the very statements the program sent for the same ticket.
//
//   bench_save --port P [--database DB] [--host H] [--cycles K] [--repetitions R] [--new-only]
//
// Figures: save-new-client and save-edited, each against the client; save-new against the
// edited save of the same run (a new ticket's number is read through the year's index, so a
// new save costs about what an edit does, whatever the history); save-register: the new
// ticket's save alone ("Uložit": the posted row checked, BEGIN … commit with the register's
// row), taken alike for both as their cycles with the save less their cycles without it (the
// form opened, filled and closed unsaved), against the client. --new-only measures
// only the new save and prints "save-new-ms VALUE" (tools/bench compares two table sizes with
// it).
//
// One cycle is what a ticket costs from "Nový" (or "Oprava") to the closed form: the working
// table dropped and made again, the commodity list, the Working row read, filled and posted,
// the number, BEGIN … commit. The client gets the statements of one cycle, recorded from the
// program's connection, K times in one script, so its own start and log-on spread over K
// cycles as the program's one connection does. Tickets the benchmark adds are deleted again,
// and so are the register rows it appended (the register's delete trigger is dropped for that
// and made again as it was), so the data set verifies clean afterwards.
#include "benchticket.h"
#include "db/query.h"
#include "harness.h"
#include "site/appcontext.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

using namespace vaha;

namespace {

// What a typical edit changes: the tare weighed later, and the net weight with it.
void editTicket(tickets::TicketEditor& editor, int serial) {
    db::TableEditor& row = editor.workingRow();
    row.setFloat(u"tara", 12000 + serial % 500);
    editor.netWeightRule(tickets::Weight::Tare);
}

// The statements as a client script: each ends with one ';'. A new ticket's number cannot be
// replayed as recorded (the numbering key allows each once), so the client reads it into a
// variable and writes that, with the same reads and writes as the program; the same for the
// save's token, which is unique. The register's row is the server's own work at the insert, for
// the client as for the program (the benchmark removes the rows afterwards).
QString asScript(const QStringList& statements, bool newTicket = true) {
    static const QRegularExpression numberRead(QStringLiteral("^select cislodokla from vazlab "),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numberWrite(
        QStringLiteral("^(update \\S+ set cislodokla=)\\d+$"));
    // Each save writes a token of its own: the client makes a new one each time as well.
    static const QRegularExpression token(QStringLiteral(
        "^(insert into vazlabulozeni \\(token, idlistku\\) values \\()'[0-9a-f]+', (\\d+)"));
    // A new ticket is the one the client inserted; an edited one keeps its id (the token's second
    // group).
    const QString id = newTicket ? QStringLiteral("last_insert_id()") : QStringLiteral("\\2");
    QString script;
    for (QString s : statements) {
        s = s.trimmed();
        while (s.endsWith(u';'))
            s.chop(1);
        s.replace(numberRead, QStringLiteral("select cislodokla + 1 into @cislo from vazlab "));
        s.replace(numberWrite, QStringLiteral("\\1@cislo"));
        s.replace(token, QStringLiteral("\\1replace(uuid(), '-', ''), ") + id);
        script += s + QStringLiteral(";\n");
    }
    return script;
}

// A statement's first words, enough to tell it in a list of costs.
QString shortName(const QString& statement) {
    const QString flat = statement.simplified();
    if (flat.startsWith(QStringLiteral("select cislodokla from vazlab"), Qt::CaseInsensitive))
        return QStringLiteral("[number, locked]");
    return u'[' + flat.section(u' ', 0, 1) + u']';
}

struct Cycle {
    const char* name;
    bool isNew;
    std::function<void(int serial)> run;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList rest;
    const bench::Server server = bench::Server::fromArguments(app.arguments().mid(1), &rest);
    const int cycles = bench::intOption(rest, QStringLiteral("--cycles"), 20);
    // The save alone is compared with a difference of two client batches, which varies more
    // than either: enough rounds that its median holds still.
    const int repetitions = bench::intOption(rest, QStringLiteral("--repetitions"), 15);
    const bool newOnly = rest.contains(QStringLiteral("--new-only"));

    QTemporaryDir dir;
    AppContext context;
    context.workstation = QStringLiteral("99");
    bench::SavedBefore before;
    int status = 0;
    try {
        server.connect(context.connection);
        before = bench::readSavedBefore(context.connection);
        tickets::TicketEditor editor(context);
        tickets::TicketSave save(editor);
        save.setScriptFile(dir.filePath(QStringLiteral("aa.txt")));

        int serial = 0;
        int editedId = 0;
        // Where the new ticket's "Uložit" lies among its cycle's statements.
        std::pair<quint64, quint64> saveStatements; // its first and its end in statementCount()
        const Cycle newTicket{"save-new-client", true, [&](int n) {
                                  editor.setTicketId(0);
                                  editor.open();
                                  bench::fillNewTicket(editor, n);
                                  save.setChangeReason({});
                                  saveStatements.first = context.connection.statementCount();
                                  save.run();
                                  saveStatements.second = context.connection.statementCount();
                                  editor.close();
                              }};
        // The same cycle left without "Uložit": what the save adds is the difference, taken the
        // same way for the program as for the client.
        const auto newTicketUnsaved = [&](int n) {
            editor.setTicketId(0);
            editor.open();
            bench::fillNewTicket(editor, n);
            editor.close();
        };
        // The edited ticket is closed: the operator gives a reason, which the register keeps.
        const Cycle editedTicket{"save-edited", false, [&](int n) {
                                     editor.setTicketId(editedId);
                                     editor.open();
                                     editTicket(editor, n);
                                     save.setChangeReason(QStringLiteral("tára převážena"));
                                     save.run();
                                     editor.close();
                                 }};
        // The ticket the edits work on is one of our own.
        newTicket.run(serial++);
        {
            db::Query id(&context.connection);
            id.addLine(QStringLiteral("select max(id) from vazlab"));
            id.open();
            editedId = int(id.asInt(0));
        }

        std::map<std::string, double> programMs;
        std::vector<Cycle> measured{newTicket};
        if (!newOnly)
            measured.push_back(editedTicket);
        for (const Cycle& cycle : measured) {
            // The statements of one cycle, recorded as sent.
            QStringList sent;
            const quint64 recordedFrom = context.connection.statementCount();
            context.connection.setStatementObserver([&](const QString& s) { sent.append(s); });
            cycle.run(serial++);
            const QString one = asScript(sent, cycle.isNew);
            // The client runs in the program's own session, as the program's statements
            // need it (the empty SQL mode above all).
            const QString session = asScript(db::Connection::defaultSessionStatements());
            QString script = session;
            for (int i = 0; i < cycles; ++i)
                script += one;
            // The new ticket's save alone ("Uložit"): the client runs the cycles once more
            // without the save's statements, and the difference is what they cost it, in the
            // same surroundings (the working table made and dropped around each save).
            const bool alone = !newOnly && cycle.isNew;
            QString oneWithoutSave;
            if (alone) {
                // The save's statements as recorded in this cycle (only the new cycle marks them).
                const auto saveFrom = qsizetype(saveStatements.first - recordedFrom);
                const auto saveCount = qsizetype(saveStatements.second - saveStatements.first);
                oneWithoutSave =
                    asScript(sent.first(saveFrom) + sent.sliced(saveFrom + saveCount), true);
                // The program's cycle without the save must send what the client's does.
                QStringList unsaved;
                context.connection.setStatementObserver(
                    [&unsaved](const QString& st) { unsaved.append(st); });
                newTicketUnsaved(serial++);
                context.connection.setStatementObserver({});
                if (asScript(unsaved, true) != oneWithoutSave)
                    throw Error(QStringLiteral("the cycle without the save sends other statements "
                                               "than the cycle less its save"));
            }
            QString withoutSave = session;
            for (int i = 0; alone && i < cycles; ++i)
                withoutSave += oneWithoutSave;
            std::vector<double> programSave, clientSave;

            // While the program runs, the moment each statement goes out: the time from one to
            // the next is that statement's cost (with the little the program does between).
            std::vector<qint64> sentAt;
            QElapsedTimer clock;
            context.connection.setStatementObserver(
                [&](const QString&) { sentAt.push_back(clock.nsecsElapsed()); });
            std::vector<std::vector<double>> perStatement(std::size_t(sent.size()));
            std::vector<double> program, client;
            for (int r = 0; r < repetitions + 1; ++r) { // the first round warms up
                clock.start();
                for (int i = 0; i < cycles; ++i) {
                    sentAt.clear();
                    cycle.run(serial++);
                    sentAt.push_back(clock.nsecsElapsed());
                    if (r > 0 && sentAt.size() == perStatement.size() + 1) {
                        for (std::size_t k = 0; k < perStatement.size(); ++k)
                            perStatement[k].push_back(double(sentAt[k + 1] - sentAt[k]) / 1e6);
                    }
                }
                const double p = double(clock.nsecsElapsed()) / 1e6 / cycles;
                QElapsedTimer t;
                t.start();
                bench::runClient(server, script);
                const double c = double(t.nsecsElapsed()) / 1e6 / cycles;
                if (r > 0) {
                    program.push_back(p);
                    client.push_back(c);
                }
                if (alone) {
                    t.start();
                    for (int i = 0; i < cycles; ++i)
                        newTicketUnsaved(serial++);
                    const double programOthers = double(t.nsecsElapsed()) / 1e6 / cycles;
                    t.start();
                    bench::runClient(server, withoutSave);
                    const double others = double(t.nsecsElapsed()) / 1e6 / cycles;
                    if (r > 0) {
                        programSave.push_back(p - programOthers);
                        clientSave.push_back(c - others);
                    }
                }
            }
            context.connection.setStatementObserver({});
            QStringList costs;
            for (std::size_t k = 0; k < perStatement.size(); ++k) {
                costs.append(QStringLiteral("%1 %2")
                                 .arg(shortName(sent[qsizetype(k)]))
                                 .arg(bench::median(perStatement[k]), 0, 'f', 1));
            }
            bench::printInfo(QStringLiteral("%1: %2 statements per cycle, %3 cycles per batch")
                                 .arg(QString::fromLatin1(cycle.name))
                                 .arg(sent.size())
                                 .arg(cycles));
            bench::printInfo(QStringLiteral("%1, median ms from each statement to the next: %2")
                                 .arg(QString::fromLatin1(cycle.name), costs.join(u", ")));
            programMs[cycle.name] = bench::median(program);
            if (newOnly) {
                std::printf("save-new-ms %s\n",
                            qPrintable(QString::number(bench::median(program), 'f', 3)));
                continue;
            }
            bench::printFigure(cycle.name, bench::median(program), "ms", bench::median(client),
                               "ms (mariadb client, the same statements)", "<= 1.3x");
            if (alone) {
                bench::printFigure(
                    "save-register", bench::median(programSave), "ms", bench::median(clientSave),
                    "ms (mariadb client, the same statements; each its cycles with the save less "
                    "without)",
                    "<= 1.3x");
            }
        }
        if (!newOnly) {
            bench::printFigure("save-new", programMs["save-new-client"], "ms",
                               programMs["save-edited"], "ms (the edited-ticket save, same run)",
                               "<= 3x");
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_save: %s\n", e.what());
        status = 1;
    }
    // Leave the data set as it was (no observer of a measurement left behind).
    context.connection.setStatementObserver({});
    try {
        bench::removeSavedAfter(context.connection, before);
        context.connection.execute(QStringLiteral("drop table if exists ") +
                                   context.workingTable());
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_save: cleaning up: %s\n", e.what());
        status = 1;
    }
    return status;
}
