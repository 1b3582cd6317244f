#include "tickets/ticketsave.h"

#include "db/connection.h"
#include "register/append.h"
#include "site/appcontext.h"
#include "tickets/ticketeditor.h"
#include "util/configuration.h"
#include "util/datetimevalue.h"
#include "util/fileutil.h"
#include "util/log.h"
#include "vocabulary/ticketvalue.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <optional>

namespace vaha::tickets {
namespace {

using Col = vocabulary::TicketColumn;

// The unique key over (year, number) of a database that has the numbering backstop; a
// duplicate on it means another workstation took the number first.
constexpr QStringView kNumberKey = u"vazlab_cislo";

// ER_UNKNOWN_SYSTEM_VARIABLE
constexpr unsigned kUnknownSystemVariable = 1193;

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

QString numberText(const RowSnapshot& row, QStringView column) {
    const int i = row.indexOf(column);
    return i < 0 || !row.values[std::size_t(i)] ? QString()
                                                : QString::fromLatin1(*row.values[std::size_t(i)]);
}

} // namespace

QString TicketSave::numberingSql(int year, bool byYearColumn) {
    QString where;
    if (byYearColumn) {
        where = yearColumn() + QStringLiteral(" = ") + QString::number(year);
    } else {
        // From day zero of the year, so that dates stored with a zero month or day count in
        // their year; a ticket without a date counts in 1899, the year of the zero date.
        const auto day = [](int y) {
            return QStringLiteral("'%1-00-00'").arg(y, 4, 10, QLatin1Char('0'));
        };
        const QString date = columnName(Col::Date);
        where = date + QStringLiteral(" >= ") + day(year);
        if (year < 9999)
            where += QStringLiteral(" and ") + date + QStringLiteral(" < ") + day(year + 1);
        if (year == yearOfDate(0))
            where = u'(' + where + QStringLiteral(" or ") + date + QStringLiteral(" is null)");
    }
    return QStringLiteral("select %1 from vazlab where %2 order by %1 desc limit 1 for update")
        .arg(columnName(Col::Number), where);
}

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

void TicketSave::save() {
    AppContext& context = m_editor.context();
    validateWorkstationNumber(context.workstation);
    if (!m_editor.workingRow().isEditing()) {
        throw Error(QStringLiteral("Formulář nemá otevřený lístek, který by šlo uložit. Zavřete "
                                   "formulář a lístek pořiďte nebo otevřete znovu."));
    }
    m_notice.clear();
    if (m_outcome == Outcome::Unknown && m_opening == m_editor.openings() && earlierRunLanded())
        return;
    m_opening = m_editor.openings();
    m_attempts = 0;
    m_number = 0;
    m_year = 0;
    m_ticketId = 0;
    m_token.clear();
    m_outcome = Outcome::NotSaved; // until the commit says otherwise
    m_isNew = m_editor.ticketId() == 0;
    m_table = context.workingTable();

    m_scriptLines = {QStringLiteral("BEGIN;")};
    // A save that leaves the row editable (refused, or posted but not saved) hands the form back
    // to the operator when the pause ends: a weight typed or read then stamps its moment again.
    const TicketEditor::StampPause saving = m_editor.pauseStamps();
    // Whatever stops the save, the operator keeps the ticket: the row, posted or not, is
    // editable again with every value the form had.
    const auto handBack = qScopeGuard([this] {
        db::TableEditor& row = m_editor.workingRow();
        if (row.isOpen() && !row.isEditing())
            row.edit();
    });
    if (!m_isNew) {
        m_scriptLines.append(
            QStringLiteral("delete from vazlab where %1 = ").arg(columnName(Col::Id)) +
            QString::number(m_editor.ticketId()) + u';');
    }
    m_opened = m_editor.openedRow();
    if (!m_isNew) {
        // The site log names the ticket also when the save stops before the transaction.
        m_ticketId = m_editor.ticketId();
        m_number = numberText(m_opened, columnName(Col::Number)).toInt();
        m_year = yearOf(m_opened);
    }
    try {
        // Another program with this workstation number would share the working table.
        context.claim.require(context.workstation);
        if (!m_isNew && m_editor.workingRow().isEditing()) {
            // Refused before anything is written, so the operator can put the date back.
            const int from = yearOf(m_opened);
            const int to = yearOfDate(momentOf(m_editor.workingRow(), Col::Date));
            if (!m_opened.isEmpty() && from != to) {
                throw Error(
                    QStringLiteral("Lístek číslo %1 roku %2 nelze přesunout do roku %3: jeho číslo "
                                   "platí jen v roce %2 a v roce %3 by se mohlo opakovat. Vraťte "
                                   "datum do roku %2, nebo pořiďte nový lístek. Nic nebylo "
                                   "uloženo.")
                        .arg(numberText(m_opened, columnName(Col::Number)))
                        .arg(from)
                        .arg(to));
            }
        }
        try {
            postAndCapture();
        } catch (const db::DbError& e) {
            if (!rebuildIfWorkingTableMissing(e))
                throw;
            capturePosted();
        }
    } catch (const db::DbError& e) {
        if (e.isConnectionLost())
            failNotSaved(e);
        refuseIfWorkingTableMissing(e);
        failRefusedByServer(e);
    }
    m_scriptLines.append(QStringLiteral("insert into vazlab select * from ") + m_table + u';');
    m_scriptLines.append(QStringLiteral("commit;"));
    writeScript();
    runTransaction();
    m_editor.workingRow().close();
    m_scriptLines.clear();
}

bool TicketSave::earlierRunLanded() {
    // The earlier run's commit may have stored the ticket: ask before it is saved again.
    try {
        if (!ticketLanded())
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
    m_outcome = Outcome::Confirmed;
    // What the operator changed after the earlier attempt is not in the stored ticket: say
    // which values those are, so that they can be written into the ticket again.
    const QList<ColumnChange> later =
        changedColumns(m_posted, RowSnapshot::of(m_editor.workingRow()), Compare::Values,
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
    m_editor.workingRow().close();
    m_scriptLines.clear();
    return true;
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

void TicketSave::failRefusedByServer(const db::DbError& e) {
    m_outcome = Outcome::NotSaved;
    throw db::DbError(QStringLiteral("Databázový server odmítl uložení lístku. Nic nebylo "
                                     "uloženo; lístek zůstává ve formuláři.\nOdpověď serveru: ") +
                          e.message(),
                      e.code());
}

void TicketSave::postAndCapture() {
    m_editor.postWorkingRow();
    capturePosted();
}

void TicketSave::capturePosted() {
    db::TableEditor& row = m_editor.workingRow();
    const RowSnapshot shown = RowSnapshot::of(row);
    m_year = yearOfDate(momentOf(row, Col::Date));
    m_plate = textOf(row, Col::Plate);
    m_partner = textOf(row, Col::PartnerName);
    m_moment = momentOf(row, Col::Date);
    if (!m_isNew) {
        m_number = int(integerOf(row, Col::Number));
        m_ticketId = m_editor.ticketId();
    }
    // The post writes only what the form changed: the rest of the table must still be what the
    // form shows. From here on the checks compare with the values as the server keeps them.
    m_posted = checkWorkingRow(shown, Compare::Values);
}

bool TicketSave::retryable(const db::DbError& e) const {
    // Another save taking the register's head first on a cluster's other node is reported by
    // the register's trigger as a deadlock too.
    if (e.isRetryableLockError())
        return true;
    // Only a new ticket takes a number; a duplicate of any other key will not go away.
    return m_isNew && e.isDuplicateKey() && e.message().contains(kNumberKey);
}

void TicketSave::runTransaction() {
    db::Connection& connection = m_editor.context().connection;
    // Who saves and why, for the register's row that the server appends at the insert; a text
    // that Windows-1250 cannot hold stops the save before anything is sent.
    const QString identity = registr::identityStatement(
        registr::thisWorkstation(m_editor.context().workstation, m_reason));
    QElapsedTimer clock;
    clock.start();
    m_deadlocks = m_numbersTaken = 0;
    m_lockWaitMs = 0;
    for (;;) {
        ++m_attempts;
        Stage stage = Stage::Checks;
        try {
            connection.execute(QStringLiteral("BEGIN"));
            connection.execute(identity);
            checkClaim();
            // The first run follows the check of the posted row at once; a later one reads the
            // table again, as the runs before it and the pause between left it.
            if (m_attempts > 1)
                checkWorkingRow(m_posted, Compare::Bytes);
            if (m_isNew) {
                takeNumber();
            } else {
                checkStoredTicket();
                connection.execute(
                    QStringLiteral("delete from vazlab where %1 = ").arg(columnName(Col::Id)) +
                    QString::number(m_editor.ticketId()));
                requireOneRow(QStringLiteral("smazání staré verze lístku"));
            }
            stage = Stage::Insert;
            connection.execute(QStringLiteral("insert into vazlab select * from ") + m_table);
            requireOneRow(QStringLiteral("vložení lístku"));
            if (m_isNew)
                m_ticketId = int(connection.lastInsertId());
            writeSaveToken();
            const auto appended = registr::appendedVersion(connection);
            if (!appended)
                refuse(registr::registerTriggersMissingText());
            m_registered = *appended;
            stage = Stage::Commit;
            connection.execute(QStringLiteral("commit"));
            m_outcome = Outcome::Saved;
            return;
        } catch (const db::DbError& e) {
            const qint64 failedStatementMs = connection.lastStatementMs();
            if (e.isConnectionLost()) {
                // Never sent again: only the commit's own answer can be missing for a ticket
                // that is saved, and that is looked up, not repeated.
                if (stage == Stage::Commit) {
                    checkAfterLostCommit(e);
                    return;
                }
                failNotSaved(e);
            }
            if (workingTableMissing(e) && !m_rebuilt) {
                // Outside the transaction: making a table ends it. The next run checks the new
                // table against the row as posted before anything is written.
                rollback();
                try {
                    rebuildIfWorkingTableMissing(e);
                } catch (const db::DbError& failed) {
                    if (failed.isConnectionLost())
                        failNotSaved(failed);
                    failRefusedByServer(failed);
                }
                continue;
            }
            refuseIfWorkingTableMissing(e);
            refuseIfSaveTokenTableMissing(e);
            if (registr::isRegisterMissing(e))
                refuse(registr::registerMissingText());
            rollback();
            if (m_isNew)
                m_ticketId = 0;
            if (!retryable(e))
                failRefusedByServer(e);
            countRetry(e, failedStatementMs);
            if (m_attempts >= kMaxAttempts || clock.elapsed() >= m_budgetMs)
                failTimedOut(e, clock.elapsed());
            backOff(m_attempts);
        }
    }
}

void TicketSave::checkClaim() {
    AppContext& context = m_editor.context();
    if (context.claim.state() == db::WorkstationClaim::State::Unsupported)
        return;
    db::Query q(&context.connection);
    q.addLine(context.claim.stillHeldQuery());
    q.open();
    if (q.asInt(0) != 1) {
        refuse(QStringLiteral("Číslo pracoviště %1 už tento program nedrží (spojení s databází "
                              "se mezitím obnovilo a číslo převzal jiný program). Pracovní "
                              "tabulka %2 proto nemusí obsahovat váš lístek. Nic nebylo "
                              "uloženo.")
                   .arg(context.workstation, m_table));
    }
}

RowSnapshot TicketSave::checkWorkingRow(const RowSnapshot& expected, Compare compare) {
    db::Query q(&m_editor.context().connection);
    q.addLine(QStringLiteral("select * from ") + db::Connection::quoteIdentifier(m_table));
    q.open();
    const QString why = workingTableWarning();
    if (q.recordCount() != 1) {
        refuse(QStringLiteral("Pracovní tabulka %1 má obsahovat právě jeden řádek, lístek z "
                              "formuláře, ale obsahuje %2. ")
                   .arg(m_table)
                   .arg(q.recordCount()) +
               why);
    }
    RowSnapshot now = RowSnapshot::ofCurrentRow(q);
    const qint64 expectedId = m_isNew ? 0 : m_editor.ticketId();
    const int idColumn = now.indexOf(columnName(Col::Id));
    if (idColumn < 0 || !now.values[std::size_t(idColumn)] ||
        db::value::toInt(*now.values[std::size_t(idColumn)]) != expectedId) {
        refuse(QStringLiteral("Pracovní tabulka %1 obsahuje jiný lístek (id %2) než ten, který "
                              "je ve formuláři (id %3). ")
                   .arg(m_table, now.shown(columnName(Col::Id)))
                   .arg(expectedId) +
               why);
    }
    // A new ticket's number is the save's own to write. The working table is not
    // transactional, so a run of the transaction that the server rolled back may have left its
    // number there: a cluster node reports a certification conflict at any statement, also
    // after the number was written.
    const QStringList ignored = m_isNew ? QStringList{columnName(Col::Number)} : QStringList{};
    const QList<ColumnChange> changes = changedColumns(expected, now, compare, ignored);
    if (!changes.isEmpty()) {
        refuse(
            QStringLiteral("Pracovní tabulka %1 neobsahuje lístek tak, jak ho formulář "
                           "zapsal:\n")
                .arg(m_table) +
            describeChanges(changes, QStringLiteral("ve formuláři"), QStringLiteral("v tabulce")) +
            u'\n' + why);
    }
    return now;
}

QString TicketSave::workingTableWarning() {
    return QStringLiteral("Pracovní tabulku mohl mezitím změnit jiný program se stejným číslem "
                          "pracoviště, nebo spojení přešlo na jiný databázový server. Nic nebylo "
                          "uloženo; zavřete formulář a lístek pořiďte nebo otevřete znovu.");
}

bool TicketSave::workingTableMissing(const db::DbError& e) const {
    // "Table 'database.tmp3vaha' doesn't exist"
    return e.isMissingTable() && e.message().contains(u'.' + m_table + u'\'', Qt::CaseInsensitive);
}

bool TicketSave::rebuildIfWorkingTableMissing(const db::DbError& e) {
    // Once per save: a table that goes missing again is refused below, not chased.
    if (m_rebuilt || !workingTableMissing(e))
        return false;
    m_rebuilt = true;
    m_editor.rebuildWorkingTable();
    return true;
}

void TicketSave::refuseIfWorkingTableMissing(const db::DbError& e) {
    if (!workingTableMissing(e))
        return;
    refuse(QStringLiteral("Pracovní tabulka %1 s lístkem z formuláře na databázovém serveru "
                          "není. Spojení s databází mezitím přešlo na jiný server (jiný uzel "
                          "clusteru), než na kterém byl formulář otevřen, nebo tabulku smazal jiný "
                          "program se stejným číslem pracoviště. Nic nebylo uloženo; zavřete "
                          "formulář a lístek pořiďte nebo otevřete znovu.")
               .arg(m_table));
}

void TicketSave::writeSaveToken() {
    // Unique to this run of the transaction: a row with it exists only if this run committed.
    m_token = QUuid::createUuid().toString(QUuid::Id128);
    m_editor.context().connection.execute(QStringLiteral("insert into ") + saveTokenTable() +
                                          QStringLiteral(" (token, idlistku) values ('%1', %2)")
                                              .arg(m_token)
                                              .arg(m_isNew ? m_ticketId : m_editor.ticketId()));
}

void TicketSave::refuseIfSaveTokenTableMissing(const db::DbError& e) {
    if (!e.isMissingTable() ||
        !e.message().contains(u'.' + saveTokenTable() + u'\'', Qt::CaseInsensitive))
        return;
    refuse(QStringLiteral("V databázi chybí tabulka %1, do které se zapisuje každé uložení "
                          "lístku (podle ní program po přerušeném spojení pozná, zda se lístek "
                          "uložil). Správce databáze ji doplní skriptem "
                          "sql/migrate-savetoken.sql. Nic nebylo uloženo.")
               .arg(saveTokenTable()));
}

void TicketSave::takeNumber() {
    db::Connection& connection = m_editor.context().connection;
    db::Query& numbering = m_editor.numberingQuery();
    numbering.close();
    numbering.setSql({numberingSql(m_year, m_posted.indexOf(yearColumn()) >= 0)});
    numbering.open();
    m_number = numbering.isEmpty() || numbering.isNull(0) ? 1 : int(numbering.asInt(0)) + 1;
    numbering.close();
    connection.execute(QStringLiteral("update ") + m_table + QStringLiteral(" set cislodokla=") +
                       QString::number(m_number));
    m_posted.set(columnName(Col::Number), QByteArray::number(m_number));
}

void TicketSave::checkStoredTicket() {
    db::Query q(&m_editor.context().connection);
    q.addLine(QStringLiteral("select * from vazlab where %1 = ").arg(columnName(Col::Id)) +
              QString::number(m_editor.ticketId()) + QStringLiteral(" for update"));
    q.open();
    const QString number = numberText(m_opened, columnName(Col::Number));
    if (q.isEmpty()) {
        refuse(QStringLiteral("Lístek číslo %1 (id %2) mezitím z databáze smazal jiný program. "
                              "Nic nebylo uloženo.")
                   .arg(number)
                   .arg(m_editor.ticketId()));
    }
    const RowSnapshot stored = RowSnapshot::ofCurrentRow(q);
    const QList<ColumnChange> changes = changedColumns(m_opened, stored);
    if (changes.isEmpty())
        return;
    const QString lines = describeChanges(changes, [this](const ColumnChange& c) {
        return QStringLiteral("%1: nyní uloženo „%2“, při otevření „%3“, ve formuláři „%4“")
            .arg(c.column, c.after, c.before, m_posted.shown(c.column));
    });
    rollback();
    m_outcome = Outcome::NotSaved;
    throw StoredTicketChanged(QStringLiteral("Lístek číslo %1 mezitím změnila jiná pracovní "
                                             "stanice. Aby se její změny neztratily, nic nebylo "
                                             "uloženo.\n")
                                      .arg(number) +
                                  lines,
                              stored, changes);
}

void TicketSave::requireOneRow(const QString& what) {
    const quint64 rows = m_editor.context().connection.affectedRows();
    if (rows != 1) {
        refuse(QStringLiteral("Při ukládání lístku se %1 týkalo %2 řádků místo jednoho. Nic "
                              "nebylo uloženo.")
                   .arg(what)
                   .arg(rows));
    }
}

void TicketSave::rollback() {
    try {
        m_editor.context().connection.execute(QStringLiteral("ROLLBACK"));
    } catch (const Error&) {
        // The session is gone: the server rolls the transaction back itself.
    }
}

void TicketSave::refuse(const QString& message) {
    rollback();
    m_outcome = Outcome::NotSaved;
    if (m_isNew) {
        m_ticketId = 0;
        m_number = 0;
    }
    throw Error(message);
}

void TicketSave::countRetry(const db::DbError& e, qint64 statementMs) {
    if (e.isLockWaitTimeout()) {
        m_lockWaitMs += statementMs;
    } else if (e.isDuplicateKey()) {
        ++m_numbersTaken;
    } else {
        ++m_deadlocks; // a deadlock, also at the auto-increment lock or a cluster's certification
    }
}

QString TicketSave::yearHolder() {
    // The oldest other transaction that holds rows locked: the one the save waited for. Only an
    // account that may see the server's transactions learns it; the others a shorter message.
    db::Query q(&m_editor.context().connection);
    q.addLine(
        QStringLiteral("select p.zamek, p.pocitac, date_format(t.trx_started, '%e.%c.%Y %H:%i:%s') "
                       "from information_schema.innodb_trx t left join vazlabpracoviste p "
                       "on p.spojeni = t.trx_mysql_thread_id "
                       "where t.trx_mysql_thread_id <> connection_id() and t.trx_rows_locked > 0 "
                       "order by t.trx_started limit 1"));
    try {
        q.open();
    } catch (const db::DbError& e) {
        if (e.isConnectionLost())
            throw;
        return {};
    }
    if (q.isEmpty())
        return {};
    QStringList who;
    if (!q.isNull(0))
        who.append(QStringLiteral("pracoviště %1").arg(q.asString(0).section(u':', -1)));
    if (!q.isNull(1))
        who.append(QStringLiteral("počítač %1").arg(q.asString(1)));
    if (who.isEmpty())
        who.append(QStringLiteral("jiné spojení s databází"));
    return who.join(QStringLiteral(", ")) + QStringLiteral(", od ") + q.asString(2);
}

void TicketSave::failTimedOut(const db::DbError& last, qint64 elapsedMs) {
    m_outcome = Outcome::NotSaved;
    const auto seconds = [](qint64 ms) {
        return QString::number(double(ms) / 1000, 'f', 0);
    };
    QString why;
    if (elapsedMs - m_lockWaitMs > m_budgetMs / 2) {
        // Most of the time went to the save's own statements, not to waiting for others.
        why = QStringLiteral("Lístek nebyl uložen: spojení tohoto počítače s databází bylo tak "
                             "pomalé nebo zamrzlé, že ukládání neproběhlo za %1 s (z toho čekání "
                             "na jiné pracovní stanice %2 s). Nic nebylo uloženo; zkontrolujte "
                             "síť a zkuste to znovu.")
                  .arg(seconds(elapsedMs), seconds(m_lockWaitMs));
    } else if (last.isLockWaitTimeout()) {
        const QString holder = yearHolder();
        why = QStringLiteral("Lístek nebyl uložen: ukládání čekalo na jinou pracovní stanici déle "
                             "než %1 s (%2drží lístky roku %3 v rozpracované transakci). Nic "
                             "nebylo uloženo; zkuste to za chvíli znovu.")
                  .arg(QString::number(m_budgetMs / 1000),
                       holder.isEmpty() ? QString() : holder + QStringLiteral(", "))
                  .arg(m_year);
    } else if (last.isDuplicateKey()) {
        why = QStringLiteral("Lístek nebyl uložen: jiné pracovní stanice %1× vzaly číslo lístku "
                             "roku %2 dřív než tato a ukládání za %3 s neprošlo. Nic nebylo "
                             "uloženo; zkuste to znovu.")
                  .arg(m_numbersTaken)
                  .arg(m_year)
                  .arg(seconds(elapsedMs));
    } else {
        why = QStringLiteral("Lístek nebyl uložen: ukládání se %1× střetlo s ukládáním na jiné "
                             "pracovní stanici (server pokaždé jedno z nich zrušil a program "
                             "to zkusil znovu) a za %2 s neprošlo. Nic nebylo uloženo; zkuste to "
                             "znovu.")
                  .arg(m_deadlocks)
                  .arg(seconds(elapsedMs));
    }
    throw db::DbError(why + u'\n' + last.serverText(), last.code());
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

void TicketSave::checkAfterLostCommit(const db::DbError& lost) {
    QElapsedTimer clock;
    clock.start();
    // A host that does not answer at all would hold each reconnect for the whole connect
    // timeout; no attempt may outlast the time the check has left.
    db::Connection& connection = m_editor.context().connection;
    const int connectTimeout = connection.connectTimeout();
    const auto restoreTimeout = qScopeGuard([&] { connection.setConnectTimeout(connectTimeout); });
    std::optional<bool> landed;
    for (;;) {
        const qint64 leftMs = std::max<qint64>(0, m_checkMs - clock.elapsed());
        connection.setConnectTimeout(
            int(std::max<qint64>(1, std::min<qint64>(connectTimeout, (leftMs + 999) / 1000))));
        try {
            landed = ticketLanded();
            break;
        } catch (const db::DbError& e) {
            // Any other error (the working table gone, a lock wait timeout) cannot improve by
            // waiting; the server being away can, while it restarts.
            if (!e.isConnectionLost() || clock.elapsed() >= m_checkMs)
                break;
        }
        QThread::msleep(200);
    }
    if (landed.value_or(false)) {
        m_outcome = Outcome::Confirmed;
        return;
    }
    if (landed)
        failNotSaved(lost);
    m_outcome = Outcome::Unknown;
    // A new ticket is named by what the operator sees of it: its number may go to the next
    // lorry once the server is back, if this one was not stored.
    QStringList what;
    if (!m_plate.trimmed().isEmpty())
        what.append(QStringLiteral("SPZ %1").arg(m_plate.trimmed()));
    if (!m_partner.trimmed().isEmpty())
        what.append(QStringLiteral("dodavatel %1").arg(m_partner.trimmed()));
    if (m_moment != 0)
        what.append(
            QStringLiteral("datum %1")
                .arg(fromDateTimeValue(m_moment).toString(QStringLiteral("d.M.yyyy H:mm"))));
    if (what.isEmpty())
        what.append(QStringLiteral("údaje z formuláře"));
    const QString ticket = what.join(QStringLiteral(", "));
    const QString where =
        m_isNew ? QStringLiteral("Až bude databáze opět dostupná, vyhledejte v seznamu lístek "
                                 "(%1); pokud tam není, pořiďte ho znovu.")
                      .arg(ticket)
                : QStringLiteral("Až bude databáze opět dostupná, ověřte v seznamu, zda lístek "
                                 "číslo %1 (%2) obsahuje vaše změny; pokud ne, opravte ho znovu.")
                      .arg(m_number)
                      .arg(ticket);
    throw db::DbError(QStringLiteral("Spojení s databází se přerušilo při potvrzování uložení "
                                     "lístku a databázový server teď není dostupný, takže nelze "
                                     "zjistit, zda se lístek uložil. ") +
                          where + u'\n' + lost.serverText(),
                      lost.code());
}

bool TicketSave::ticketLanded() {
    if (m_token.isEmpty())
        return false;
    db::Connection& connection = m_editor.context().connection;
    // On a cluster the node that answers may not have applied the lost session's commit yet:
    // with causal reads it first applies everything the cluster committed before the question.
    // A server without the variable (MySQL) is no cluster node.
    bool causal = true;
    try {
        connection.execute(QStringLiteral("set session wsrep_sync_wait = 1"));
    } catch (const db::DbError& e) {
        if (e.code() != kUnknownSystemVariable)
            throw;
        causal = false;
    }
    const auto backToDefault = qScopeGuard([&] {
        if (!causal)
            return;
        try {
            connection.execute(QStringLiteral("set session wsrep_sync_wait = default"));
        } catch (const Error&) {
            // A session that is gone has no setting left to restore.
        }
    });
    // The shared lock waits for the lost session's transaction while the server still
    // finishes it (commits it, or rolls it back once it sees the connection gone), so the
    // answer is final.
    db::Query q(&connection);
    q.addLine(QStringLiteral("select idlistku from ") + saveTokenTable() +
              QStringLiteral(" where token = '") + m_token +
              QStringLiteral("' lock in share mode"));
    q.open();
    if (q.isEmpty())
        return false;
    m_ticketId = int(q.asInt(0));
    return true;
}

} // namespace vaha::tickets
