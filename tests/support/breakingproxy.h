#pragma once

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vaha::test {

// A loopback TCP proxy in front of the test server that breaks the program's connection at a
// chosen statement, as a server crash or a broken network would: either before the statement
// reaches the server, or after the server has run it and answered but before the answer
// reaches the program (the one moment at which the program cannot know what happened).
// Or half-open, as a dead network leaves a connection: the program's side closed while the
// server's side stays open and silent, with the statement never arriving (HalfOpen) or
// arriving late (Late: forwarded after lateMs, its answer dropped).
class BreakingProxy {
public:
    enum class Break { BeforeStatement, AfterAnswer, HalfOpen, Late };

    explicit BreakingProxy(int serverPort);
    ~BreakingProxy();
    BreakingProxy(const BreakingProxy&) = delete;
    BreakingProxy& operator=(const BreakingProxy&) = delete;

    int port() const { return m_port; }

    // The first statement that begins with `prefix` (letter case ignored) breaks its
    // connection. With `refuseAfterwards` the proxy takes no connection after that.
    void breakAt(const QByteArray& prefix, Break how, bool refuseAfterwards = false);
    bool broke() const { return m_broke; }
    // A further break after the first one: the next statement that begins with `prefix`.
    void breakAgainAt(const QByteArray& prefix, Break how) {
        breakAt(prefix, how);
        m_broke = false;
    }
    // From now on nothing passes in either direction, yet every connection stays open, as
    // when a workstation loses power or its cable: the server sees an idle session and the
    // program's packets go nowhere.
    void goSilent() { m_silent = true; }
    // Everything passes again, as when the frozen link comes back.
    void resume() { m_silent = false; }
    // How long a Late break holds the statement before the server gets it.
    void setLateMilliseconds(int ms) { m_lateMs = ms; }
    // Each packet waits this long in each direction: a link whose round trips take twice as
    // long more.
    void setOneWayDelay(int ms) { m_delayMs = ms; }

private:
    void acceptLoop();
    void pump(int client, int server);
    void hold(int server);
    void delay() const;
    // The break that this chunk from the program triggers, if any.
    std::optional<Break> breakFor(const QByteArray& chunk);

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_broke{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_lateMs{3000};
    std::atomic<int> m_delayMs{0};
    std::vector<int> m_held; // the server's ends of half-open connections, closed at the end
    std::mutex m_mutex;      // guards the rule and m_pumps
    QByteArray m_prefix;
    Break m_how = Break::BeforeStatement;
    std::atomic<bool> m_refuseAfterwards{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_pumps;
};

} // namespace vaha::test
