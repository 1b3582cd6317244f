#pragma once

#include <QString>

namespace vaha {

// A lock that every program on this computer sees, whichever user runs it, and that the
// operating system lets go when the program that holds it ends, however it ends. A program
// holds one per claimed workstation number: a claim on the database server that names this
// computer but whose lock here is free belongs to a program that is gone.
class MachineLock {
public:
    MachineLock() = default;
    ~MachineLock() { release(); }
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    // Takes the lock of `name` without waiting. Taking a second name lets go of the first.
    // Unavailable: the lock cannot be made at all here (no folder to make it in).
    enum class Result { Taken, HeldByAnother, Unavailable };
    Result tryLock(const QString& name);
    void release();
    bool isLocked() const { return m_fd >= 0; }
    const QString& name() const { return m_name; }

    // The file behind a name: in /run/lock where it can be written, else the temporary folder.
    static QString pathFor(const QString& name);

private:
    int m_fd = -1;
    QString m_name;
};

} // namespace vaha
