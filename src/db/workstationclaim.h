#pragma once

#include <QString>

namespace vaha::db {

class Connection;

// A workstation number names the workstation's working table, so two running programs with one
// number would overwrite each other's ticket. The number is therefore claimed on the database
// server for the session: a named lock (GET_LOCK) that the server releases when the session
// ends, so a program that died leaves nothing behind. Once claimed, every reconnect claims it
// again before anything else is sent.
//
// A server that offers no named locks (a Galera cluster refuses GET_LOCK) leaves the claim
// Unsupported; the save's own checks of the working table then protect the ticket.
class WorkstationClaim {
public:
    enum class State { NotClaimed, Held, HeldElsewhere, Unsupported };

    explicit WorkstationClaim(Connection& connection);
    ~WorkstationClaim();
    WorkstationClaim(const WorkstationClaim&) = delete;
    WorkstationClaim& operator=(const WorkstationClaim&) = delete;

    // Claims the number for this session (connecting first when closed); waits two seconds at
    // most for a session that is just ending.
    State claim(const QString& workstation);
    // Claims the number when it is not held yet; throws vaha::Error with the message below when
    // another program holds it.
    void require(const QString& workstation);

    State state() const { return m_state; }
    // The user's message for a number held elsewhere, naming the computer whose program holds
    // it where the server can tell.
    QString heldElsewhereMessage() const;

    // A statement whose single value is 1 while this session holds the claim (always 1 when
    // the server offers no named locks); the save asks it inside its transaction.
    QString stillHeldQuery();

    // The lock's name on the server: the database and the number, so that two databases on
    // one server do not share numbers.
    static QString lockName(const QString& database, const QString& workstation);

private:
    State takeLock();
    QString findHolder();

    Connection& m_connection;
    int m_hook = 0;
    bool m_wanted = false;
    QString m_workstation;
    quint64 m_session = 0; // the session the state belongs to
    State m_state = State::NotClaimed;
    QString m_holder;
};

} // namespace vaha::db
