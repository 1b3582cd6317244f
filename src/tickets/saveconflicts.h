#pragma once

#include <QString>
#include <QtGlobal>

namespace vaha::db {
class Connection;
class DbError;
} // namespace vaha::db

namespace vaha::tickets {

// Why a save's transaction ran again: deadlocks (also at the auto-increment lock or a
// cluster's certification), numbers another workstation took first, and the time spent in
// lock waits. When the save's time runs out, they tell the operator why.
class SaveConflicts {
public:
    // A run ended by `e`, one of the errors the transaction runs again after; its failed
    // statement took `statementMs`.
    void count(const db::DbError& e, qint64 statementMs);

    // The save's error when its time ran out after `last`: its own slow or frozen link, the
    // workstation that holds the year (asked on `connection` after the rollback), numbers taken
    // first, or deadlocks. `year` is the ticket's year.
    db::DbError timedOut(db::Connection& connection, const db::DbError& last, qint64 elapsedMs,
                         int budgetMs, int year) const;

private:
    int m_deadlocks = 0;
    int m_numbersTaken = 0;
    qint64 m_lockWaitMs = 0;
};

} // namespace vaha::tickets
