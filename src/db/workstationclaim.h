#pragma once

#include "util/machinelock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vaha::db {

class Connection;

// A workstation number names the workstation's working table, so two running programs with one
// number would overwrite each other's ticket. The number is therefore claimed on the database
// server for the session: a named lock (GET_LOCK) that the server releases when the session
// ends, so a program that died leaves nothing behind. A program that vanished without closing
// its connection loses its session after the session's idle limit (the connection keeps a live
// program's session alive). Once claimed, every reconnect claims it again before anything else
// is sent.
//
// A program refused the number keeps trying on a timer and takes the number by itself once it
// is free (stateChanged()). The holder writes who holds the number since when into the table
// vazlabpracoviste, so the refused program can name the computer and the moment; without the
// table (a database not migrated yet) the message names the holder's network address only.
//
// A program that reconnects ends its own lost session first (the connection does), so its
// number comes straight back to it. On one computer the number is also held by a lock of the
// computer's own (MachineLock), which the system lets go when the program ends however it
// ends; a program takes the server's lock only while it holds that one. So a holder on the
// server recorded as this computer, from this computer's address, while this computer's lock
// is free, belongs to a program that is gone: its session is ended on the server and the number
// taken at once, instead of after the server's idle limit. A second program of this computer
// with the same number is refused even while the first one's session is away.
//
// A server that offers no named locks (a Galera cluster refuses GET_LOCK) leaves the claim
// Unsupported; the save's own checks of the working table then protect the ticket.
class WorkstationClaim : public QObject {
    Q_OBJECT
public:
    enum class State { NotClaimed, Held, HeldElsewhere, Unsupported };
    Q_ENUM(State)

    // Milliseconds between the tries of a program refused the number.
    static constexpr int kRetryMs = 15000;

    explicit WorkstationClaim(Connection& connection);
    ~WorkstationClaim() override;

    // Claims the number for this session (connecting first when closed); waits two seconds at
    // most for a session that is just ending.
    State claim(const QString& workstation);
    // Claims the number when it is not held yet; throws vaha::Error with the message below when
    // another program holds it.
    void require(const QString& workstation);

    State state() const { return m_state; }
    // The user's message for a number held elsewhere, naming the computer whose program holds
    // it and since when, where the server can tell.
    QString heldElsewhereMessage() const;
    // The holder as the message names it: its computer (or network address) and the moment it
    // took the number (invalid when unknown).
    const QString& holderComputer() const { return m_holder; }
    const QDateTime& holderSince() const { return m_holderSince; }

    // A statement whose single value is 1 while this session holds the claim (always 1 when
    // the server offers no named locks); the save asks it inside its transaction.
    QString stillHeldQuery();

    // The computer this claim speaks for: recorded with the claim, compared with a holder's
    // record, part of the name of this computer's lock. The system's name by default; a test
    // that plays two computers in one process gives the second one another name.
    void setComputerName(const QString& name) { m_computer = name; }

    // Milliseconds between tries while another program holds the number (0: no tries).
    void setRetryInterval(int ms);

    // The lock's name on the server: the database and the number, so that two databases on
    // one server do not share numbers. `database` is the server's own spelling of the name
    // (SELECT DATABASE()), so a server that ignores letter case in names gives one lock.
    static QString lockName(const QString& database, const QString& workstation);

Q_SIGNALS:
    // The state changed by itself: the number was taken on a retry.
    void stateChanged(vaha::db::WorkstationClaim::State state);

private:
    State takeLock(int waitSeconds);
    void retry();
    void recordHolder();
    void findHolder();
    bool endGoneHolderOfThisComputer();
    QString currentLockName();

    Connection& m_connection;
    int m_hook = 0;
    bool m_wanted = false;
    QString m_workstation;
    quint64 m_session = 0; // the session the state belongs to
    QString m_lockName;    // for the session m_nameSession
    quint64 m_nameSession = 0;
    State m_state = State::NotClaimed;
    QString m_holder;
    QDateTime m_holderSince;
    quint64 m_holderSession = 0; // the holder's session on the server, 0 when unknown
    bool m_holderHere = false;   // its record names this computer
    MachineLock m_machine;       // this number, for the programs of this computer
    QString m_computer;
    int m_retryMs = kRetryMs;
    QTimer m_retry;
};

} // namespace vaha::db
