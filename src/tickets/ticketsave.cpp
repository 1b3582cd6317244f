#include "tickets/ticketsave.h"

#include "db/connection.h"
#include "db/migrations.h"
#include "db/transaction.h"
#include "register/append.h"
#include "site/appcontext.h"
#include "tickets/saverefused.h"
#include "tickets/ticketeditor.h"
#include "util/configuration.h"
#include "util/fileutil.h"
#include "vocabulary/ticketvalue.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <optional>

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

namespace {

// Two saves of one year meet at the year's last index entry: the one that loses is rolled
// back by the server. Runs again after a pause that grows with each attempt, so that the
// saves under way can finish.
void backOff(int attempt) {
    QThread::msleep(
        quint64(5 + QRandomGenerator::global()->bounded(10 + 15 * std::min(attempt, 20))));
}

int yearOf(const RowSnapshot& row) {
    const int i = row.indexOf(columnName(Col::Date));
    if (i < 0 || !row.values[std::size_t(i)])
        return yearOfDate(0);
    return yearOfDate(db::value::toDateTime(*row.values[std::size_t(i)]));
}

QString numberText(const RowSnapshot& row) {
    const int i = row.indexOf(columnName(Col::Number));
    return i < 0 || !row.values[std::size_t(i)] ? QString()
                                                : QString::fromLatin1(*row.values[std::size_t(i)]);
}

QString deleteStatement(int ticketId) {
    return QStringLiteral("delete from vazlab where %1 = ").arg(columnName(Col::Id)) +
           QString::number(ticketId);
}

QString insertStatement(const QString& workingTable) {
    return QStringLiteral("insert into vazlab select * from ") + workingTable;
}

} // namespace

void TicketSave::run() {
    QElapsedTimer clock;
    clock.start();
    m_rebuilt = false;
    const auto rebuiltNote = [this] {
        return m_rebuilt ? QStringLiteral("pracovní tabulka %1 na databázovém serveru chyběla, "
                                          "vytvořena znovu z lístku ve formuláři")
                               .arg(m_table)
                         : QString();
    };
    try {
        save();
    } catch (const Error& e) {
        const QString note = rebuiltNote();
        // A save stopped before its transaction has not saved either.
        log::ticketSave(
            m_ticketId, m_number, m_year,
            m_outcome == Outcome::Unknown ? Outcome::Unknown : Outcome::NotSaved, clock.elapsed(),
            note.isEmpty() ? e.message() : e.message() + QStringLiteral(" (") + note + u')');
        throw;
    }
    log::ticketSave(m_ticketId, m_number, m_year, m_outcome, clock.elapsed(), rebuiltNote());
    log::registerHead(m_registered.position, QString::fromLatin1(m_registered.hash));
}

db::Connection& TicketSave::connection() const {
    return m_in.context->connection;
}

WorkingTableCheck TicketSave::workingTable() const {
    return {connection(), m_table, m_in.ticketId};
}

void TicketSave::save() {
    // Whatever the save writes into the row (posting, closing) stamps no moment; the form's
    // typed text is in the row once the input is taken, and the save reads only the input.
    const TicketEditor::StampPause saving = m_editor.pauseStamps();
    m_in = m_editor.saveInput();
    validateWorkstationNumber(m_in.context->workstation);
    db::TableEditor& row = *m_in.workingRow;
    if (!row.isEditing()) {
        throw Error(QStringLiteral("Formulář nemá otevřený lístek, který by šlo uložit. Zavřete "
                                   "formulář a lístek pořiďte nebo otevřete znovu."));
    }
    m_notice.clear();
    if (m_outcome == Outcome::Unknown && m_opening == m_in.opening && earlierRunLanded())
        return;
    m_opening = m_in.opening;
    m_attempts = 0;
    m_number = 0;
    m_year = 0;
    m_ticketId = 0;
    m_lostCommit.forget();
    m_outcome = Outcome::NotSaved; // until the commit says otherwise
    m_isNew = m_in.ticketId == 0;
    m_table = m_in.context->workingTable();
    // Whatever stops the save, the operator keeps the ticket: the row, posted or not, is
    // editable again with every value the form had.
    const auto handBack = qScopeGuard([&row] {
        if (row.isOpen() && !row.isEditing())
            row.edit();
    });
    startScript();
    if (!m_isNew) {
        // The site log names the ticket also when the save stops before the transaction.
        m_ticketId = m_in.ticketId;
        m_number = numberText(m_in.opened).toInt();
        m_year = yearOf(m_in.opened);
    }
    try {
        prepare();
    } catch (const SaveRefused&) {
        // Refused before the transaction began: the session is left without one all the same.
        db::Transaction::rollbackAnyOpen(connection());
        throw;
    }
    m_scriptLines.append(insertStatement(m_table) + u';');
    m_scriptLines.append(QStringLiteral("commit;"));
    writeScript();
    runTransaction();
    row.close();
    m_scriptLines.clear();
}

bool TicketSave::earlierRunLanded() {
    // The earlier run's commit may have stored the ticket: ask before it is saved again.
    try {
        if (!m_lostCommit.landed(connection()))
            return false;
    } catch (const db::DbError& e) {
        if (!e.isConnectionLost())
            throw;
        throw db::DbError(QStringLiteral("Databáze stále není dostupná, a tak nelze ověřit, zda "
                                         "byl lístek při minulém pokusu uložen. Nic dalšího "
                                         "nebylo uloženo; lístek zůstává ve formuláři. Zkuste "
                                         "„Uložit“ znovu, až bude databáze dostupná.\n") +
                              e.message(),
                          e.code());
    }
    m_ticketId = m_lostCommit.storedTicketId();
    m_outcome = Outcome::Confirmed;
    // What the operator changed after the earlier attempt is not in the stored ticket: say
    // which values those are, so that they can be written into the ticket again.
    const QList<ColumnChange> later =
        changedColumns(m_posted, RowSnapshot::of(*m_in.workingRow), Compare::Values,
                       {columnName(Col::Id), columnName(Col::Number), columnName(Col::NumberYear)});
    if (!later.isEmpty()) {
        m_notice =
            QStringLiteral("Lístek číslo %1 roku %2 byl uložen už při minulém pokusu o "
                           "uložení. Změny zapsané do formuláře potom uloženy nebyly; "
                           "otevřete lístek v seznamu a zapište je znovu:\n")
                .arg(m_number)
                .arg(m_year) +
            describeChanges(later, QStringLiteral("uloženo"), QStringLiteral("ve formuláři"));
    }
    m_in.workingRow->close();
    m_scriptLines.clear();
    return true;
}

void TicketSave::startScript() {
    m_scriptLines = {QStringLiteral("BEGIN;")};
    if (!m_isNew)
        m_scriptLines.append(deleteStatement(m_in.ticketId) + u';');
}

void TicketSave::writeScript() {
    try {
        writeLinesCp1250(m_scriptFile, m_scriptLines);
    } catch (const Error&) {
        throw Error(QStringLiteral("Soubor se skriptem uložení „%1“ nelze zapsat. Zkontrolujte, "
                                   "že jeho adresář existuje a že do něj smíte zapisovat. Nic "
                                   "nebylo uloženo; lístek zůstává ve formuláři.")
                        .arg(QFileInfo(m_scriptFile).absoluteFilePath()));
    }
}

// Before the transaction: the workstation's claim, the year of an edited ticket, and the
// Working row posted into the working table (made again first when it is missing) and read
// back.
void TicketSave::prepare() {
    AppContext& context = *m_in.context;
    try {
        // Another program with this workstation number would share the working table.
        context.claim.require(context.workstation);
        if (!m_isNew) {
            // Refused before anything is written, so the operator can put the date back.
            const int from = yearOf(m_in.opened);
            const int to = yearOfDate(momentOf(*m_in.workingRow, Col::Date));
            if (!m_in.opened.isEmpty() && from != to) {
                throw Error(
                    QStringLiteral("Lístek číslo %1 roku %2 nelze přesunout do roku %3: jeho číslo "
                                   "platí jen v roce %2 a v roce %3 by se mohlo opakovat. Vraťte "
                                   "datum do roku %2, nebo pořiďte nový lístek. Nic nebylo "
                                   "uloženo.")
                        .arg(numberText(m_in.opened))
                        .arg(from)
                        .arg(to));
            }
        }
        try {
            m_in.workingRow->post();
            capturePosted();
        } catch (const db::DbError& e) {
            if (!rebuildIfWorkingTableMissing(e))
                throw;
            capturePosted();
        }
    } catch (const db::DbError& e) {
        if (e.isConnectionLost())
            failNotSaved(e);
        if (workingTable().isMissing(e))
            throw SaveRefused(workingTable().missingText());
        failRefusedByServer(e);
    }
}

void TicketSave::capturePosted() {
    const db::TableEditor& row = *m_in.workingRow;
    const RowSnapshot shown = RowSnapshot::of(row);
    m_year = yearOfDate(momentOf(row, Col::Date));
    m_plate = textOf(row, Col::Plate);
    m_partner = textOf(row, Col::PartnerName);
    m_moment = momentOf(row, Col::Date);
    if (!m_isNew) {
        m_number = int(integerOf(row, Col::Number));
        m_ticketId = m_in.ticketId;
    }
    // The post writes only what the form changed: the rest of the table must still be what the
    // form shows. From here on the checks compare with the values as the server keeps them.
    m_posted = workingTable().require(shown, Compare::Values);
}

void TicketSave::runTransaction() {
    // Who saves and why, for the register's row that the server appends at the insert; a text
    // that Windows-1250 cannot hold stops the save before anything is sent.
    const registr::SaveRegistration registration(
        connection(), registr::thisWorkstation(m_in.context->workstation, m_reason));
    try {
        runUntilDone(registration);
    } catch (const SaveRefused&) {
        // A new ticket keeps neither the number nor the id of a run that was rolled back.
        forgetNewTicket();
        throw;
    }
}

void TicketSave::runUntilDone(const registr::SaveRegistration& registration) {
    QElapsedTimer clock;
    clock.start();
    m_conflicts = {};
    for (;;) {
        ++m_attempts;
        Stage stage = Stage::Checks;
        std::optional<db::Transaction> transaction;
        try {
            transaction.emplace(connection());
            runOnce(*transaction, registration, stage);
            return;
        } catch (const db::DbError& e) {
            const qint64 failedStatementMs = connection().lastStatementMs();
            // Rolled back before the failure is looked at: a working table made again, the
            // question for the year's holder and the pause before the next run all come after.
            transaction.reset();
            if (!runAgainAfter(e, stage, failedStatementMs, clock.elapsed()))
                return;
        }
    }
}

void TicketSave::runOnce(db::Transaction& transaction,
                         const registr::SaveRegistration& registration, Stage& stage) {
    db::Connection& c = connection();
    registration.announce();
    checkClaim();
    // The first run follows the check of the posted row at once; a later one reads the table
    // again, as the runs before it and the pause between left it.
    if (m_attempts > 1)
        workingTable().require(m_posted, Compare::Bytes);
    if (m_isNew) {
        m_number = Numbering(*m_in.numbering, m_table)
                       .take(m_year, m_posted.indexOf(Numbering::yearColumn()) >= 0);
        m_posted.set(columnName(Col::Number), QByteArray::number(m_number));
    } else {
        StoredTicketCheck(c, m_in.ticketId, numberText(m_in.opened), m_in.opened).require(m_posted);
        c.execute(deleteStatement(m_in.ticketId));
        requireOneRow(QStringLiteral("smazání staré verze lístku"));
    }
    stage = Stage::Insert;
    c.execute(insertStatement(m_table));
    requireOneRow(QStringLiteral("vložení lístku"));
    if (m_isNew)
        m_ticketId = int(c.lastInsertId());
    m_lostCommit.writeToken(c, m_isNew ? m_ticketId : m_in.ticketId);
    const std::optional<registr::RegisterRow> appended = registration.appended();
    if (!appended)
        throw SaveRefused(registr::registerTriggersMissingText());
    m_registered = *appended;
    stage = Stage::Commit;
    transaction.commit();
    m_outcome = Outcome::Saved;
}

// A run of the transaction failed with `e` and is rolled back: true when it is to run again (at
// once after the working table was made again, else after a pause); false when the ticket
// turned out stored after all (a lost commit's answer); otherwise throws the save's failure.
bool TicketSave::runAgainAfter(const db::DbError& e, Stage stage, qint64 statementMs,
                               qint64 elapsedMs) {
    if (e.isConnectionLost()) {
        // Never sent again: only the commit's own answer can be missing for a ticket that is
        // saved, and that is looked up, not repeated.
        if (stage != Stage::Commit)
            failNotSaved(e);
        settleLostCommit(e);
        return false;
    }
    if (!m_rebuilt && workingTable().isMissing(e)) {
        // Outside the transaction: making a table ends it. The next run checks the new table
        // against the row as posted before anything is written.
        try {
            rebuildIfWorkingTableMissing(e);
        } catch (const db::DbError& failed) {
            if (failed.isConnectionLost())
                failNotSaved(failed);
            failRefusedByServer(failed);
        }
        return true;
    }
    refuseIfATableIsMissing(e);
    if (m_isNew)
        m_ticketId = 0;
    // Another save taking the register's head first on a cluster's other node is reported by
    // the register's trigger as a deadlock too. Only a new ticket takes a number; a duplicate
    // of any other key will not go away.
    if (!e.isRetryableLockError() && !(m_isNew && Numbering::isTakenByAnother(e)))
        failRefusedByServer(e);
    m_conflicts.count(e, statementMs);
    if (m_attempts >= kMaxAttempts || elapsedMs >= m_budgetMs) {
        m_outcome = Outcome::NotSaved;
        throw m_conflicts.timedOut(connection(), e, elapsedMs, m_budgetMs, m_year);
    }
    backOff(m_attempts);
    return true;
}

void TicketSave::checkClaim() {
    AppContext& context = *m_in.context;
    if (context.claim.state() == db::WorkstationClaim::State::Unsupported)
        return;
    db::Query q(&context.connection);
    q.addLine(context.claim.stillHeldQuery());
    q.open();
    if (q.asInt(0) != 1) {
        throw SaveRefused(
            QStringLiteral("Číslo pracoviště %1 už tento program nedrží (spojení s databází "
                           "se mezitím obnovilo a číslo převzal jiný program). Pracovní "
                           "tabulka %2 proto nemusí obsahovat váš lístek. Nic nebylo "
                           "uloženo.")
                .arg(context.workstation, m_table));
    }
}

void TicketSave::requireOneRow(const QString& what) {
    const quint64 rows = connection().affectedRows();
    if (rows != 1) {
        throw SaveRefused(
            QStringLiteral("Při ukládání lístku se %1 týkalo %2 řádků místo jednoho. Nic "
                           "nebylo uloženo.")
                .arg(what)
                .arg(rows));
    }
}

bool TicketSave::rebuildIfWorkingTableMissing(const db::DbError& e) {
    // Once per save: a table that goes missing again is refused, not chased.
    if (m_rebuilt || !workingTable().isMissing(e))
        return false;
    m_rebuilt = true;
    m_in.rebuildWorkingTable();
    return true;
}

void TicketSave::refuseIfATableIsMissing(const db::DbError& e) {
    if (workingTable().isMissing(e))
        throw SaveRefused(workingTable().missingText());
    if (LostCommit::isTokenTableMissing(e)) {
        // The database is older than the program: said as everywhere else, naming the
        // migration that adds the table and the command that runs it.
        throw SaveRefused(db::outdatedDatabaseText({db::kSaveTokenMigration.toString()}) +
                          QStringLiteral(" Nic nebylo uloženo."));
    }
    if (registr::isRegisterMissing(e))
        throw SaveRefused(registr::registerMissingText());
}

void TicketSave::settleLostCommit(const db::DbError& lost) {
    switch (m_lostCommit.resolve(connection(), m_checkMs)) {
    case LostCommit::Answer::Stored:
        m_ticketId = m_lostCommit.storedTicketId();
        m_outcome = Outcome::Confirmed;
        return;
    case LostCommit::Answer::NotStored:
        failNotSaved(lost);
    case LostCommit::Answer::Unknown:
        break;
    }
    m_outcome = Outcome::Unknown;
    throw db::DbError(LostCommit::unknownText(m_isNew ? std::nullopt : std::optional(m_number),
                                              m_plate, m_partner, m_moment) +
                          u'\n' + lost.serverText(),
                      lost.code());
}

void TicketSave::forgetNewTicket() {
    if (m_isNew) {
        m_ticketId = 0;
        m_number = 0;
    }
}

void TicketSave::failRefusedByServer(const db::DbError& e) {
    m_outcome = Outcome::NotSaved;
    throw db::DbError(QStringLiteral("Databázový server odmítl uložení lístku. Nic nebylo "
                                     "uloženo; lístek zůstává ve formuláři.\nOdpověď serveru: ") +
                          e.message(),
                      e.code());
}

void TicketSave::failNotSaved(const db::DbError& lost) {
    m_outcome = Outcome::NotSaved;
    if (m_isNew)
        m_ticketId = 0;
    throw db::DbError(QStringLiteral("Spojení s databází se při ukládání dokladu přerušilo. "
                                     "Doklad nebyl uložen.\n") +
                          lost.serverText(),
                      lost.code());
}

} // namespace vaha::tickets
