/*
 * Sits between the program and the test server on loopback, relaying bytes both ways until a
 * chosen statement arrives, then breaking that connection in the chosen way. The constructor binds
 * a port the system picks and starts an accept thread. For each program connection, the accept
 * thread opens a matching server connection and starts a pump thread on the pair. Each pump asks
 * breakFor whether a chunk from the program matches the rule set by breakAt. All threads share the
 * atomic flags; the rule and the thread list sit under m_mutex.
 */
#include "support/breakingproxy.h"

#include "util/error.h"

#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vaha::test {
namespace {

// The command byte of a text query in the client/server protocol; breakFor looks for it at offset
// 4 of a chunk.
constexpr char kComQuery = 0x03;

// Port and address in network byte order; port 0 lets bind pick any free port.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// send may write only part of the buffer, so it loops until all n bytes are out. MSG_NOSIGNAL
// turns a closed peer into a false return rather than SIGPIPE. Returns false on an error or a
// zero-byte write.
bool sendAll(int fd, const char* data, ssize_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

// Binds to port 0, then reads the chosen port back with getsockname into m_port, which tests hand
// to the program. Any failed step throws.
BreakingProxy::BreakingProxy(int serverPort) : m_serverPort(serverPort) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw Error(QStringLiteral("The test proxy cannot listen"));
    m_port = ntohs(a.sin_port);
    // Started last, so the thread sees m_listen and m_port already set.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// m_stop ends the accept loop and every pump within one 50 ms poll. The acceptor is joined first,
// so m_pumps no longer grows while it is walked.
BreakingProxy::~BreakingProxy() {
    m_stop = true;
    m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (std::thread& t : m_pumps)
        t.join();
    for (const int server : m_held)
        ::close(server);
}

// Keeps the server end of a half-open connection open until the destructor closes it.
void BreakingProxy::hold(int server) {
    std::lock_guard lock(m_mutex);
    m_held.push_back(server);
}

// poll on no descriptors serves as a millisecond sleep; a delay of 0 skips it.
void BreakingProxy::delay() const {
    if (const int ms = m_delayMs)
        ::poll(nullptr, 0, ms);
}

// Lowered here, and breakFor lowers the statement too, so case never matters. m_broke is left as
// it is, so after a break the new rule applies only once m_broke is cleared.
void BreakingProxy::breakAt(const QByteArray& prefix, Break how, bool refuseAfterwards) {
    std::lock_guard lock(m_mutex);
    m_prefix = prefix.toLower();
    m_how = how;
    m_refuseAfterwards = refuseAfterwards;
}

// The 50 ms poll timeout rechecks m_stop and m_refuse at least that often; either one ends the
// loop.
void BreakingProxy::acceptLoop() {
    while (!m_stop && !m_refuse) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        if (m_refuse) { // taken from the backlog after the break: refused all the same
            ::close(client);
            break;
        }
        // Each program connection gets its own server connection. When that fails, the program's
        // connection is closed at once, as a server that is down would do.
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(m_serverPort);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        std::lock_guard lock(m_mutex);
        // Pump threads are stored under the mutex, which the destructor also holds while joining
        // them.
        m_pumps.emplace_back([this, client, server] { pump(client, server); });
    }
    // Closed, the port refuses every further connection.
    ::close(m_listen);
}

// Sees only the start of a chunk, so the query's header must begin it. Example: bytes
// len,len,len,seq,0x03," Select 1": the text from offset 5 is trimmed and lowered to "select 1",
// which matches the prefix "select". m_broke is read before the lock, so after the first break the
// lock is no longer taken. An empty prefix matches nothing.
std::optional<BreakingProxy::Break> BreakingProxy::breakFor(const QByteArray& chunk) {
    // A query packet: three bytes of length, a sequence number, the command, the text.
    if (m_broke || chunk.size() < 5 || chunk[4] != kComQuery)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (m_prefix.isEmpty() || !chunk.mid(5).trimmed().toLower().startsWith(m_prefix))
        return std::nullopt;
    return m_how;
}

// While silent, neither side is read, so data waits in the kernel buffers and both connections
// stay open. Program-to-server traffic is handled before server-to-program traffic in each round.
void BreakingProxy::pump(int client, int server) {
    char buffer[65536];
    while (!m_stop) {
        if (m_silent) {
            ::poll(nullptr, 0, 50);
            continue;
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // Gone silent while waiting: what arrived stays unread.
        if (::poll(p, 2, 50) <= 0 || m_silent)
            continue;
        if (p[0].revents) {
            // Zero means the program closed its end; leaving the loop closes both ends.
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            const QByteArray chunk(buffer, qsizetype(n));
            if (const auto how = breakFor(chunk)) {
                // AfterAnswer forwards the statement and waits up to 30 s for the server. It then
                // reads one buffer of the answer and discards it, and falls through to close both
                // ends. If forwarding fails, it closes both ends like BeforeStatement.
                if (*how == Break::AfterAnswer && sendAll(server, buffer, n)) {
                    pollfd answer{server, POLLIN, 0};
                    if (::poll(&answer, 1, 30000) > 0)
                        (void)::recv(server, buffer, sizeof buffer, 0); // dropped
                }
                // Set before m_broke, so once a test sees broke() true, acceptLoop already
                // refuses.
                m_refuse = m_refuseAfterwards.load();
                m_broke = true;
                // These return before the closing lines below, so the server's end stays open
                // through hold.
                if (*how == Break::HalfOpen || *how == Break::Late) {
                    // The program's side goes; the server's stays open and hears nothing more
                    // from it, or this statement late.
                    ::close(client);
                    if (*how == Break::Late) {
                        // Waits in 10 ms steps so that m_stop can cut the wait short. With the
                        // default 3000 ms, that is 300 steps. The server's answer is then never
                        // read.
                        for (int waited = 0; waited < m_lateMs && !m_stop; waited += 10)
                            ::poll(nullptr, 0, 10);
                        (void)sendAll(server, buffer, n);
                    }
                    hold(server);
                    return;
                }
                // BeforeStatement never forwards the chunk. Both ends are closed after the loop.
                break;
            }
            // The one-way delay is applied before forwarding in each direction.
            delay();
            if (!sendAll(server, buffer, n))
                break;
        }
        if (p[1].revents) {
            // The delay applies only to real data; zero or an error ends the relay.
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n > 0)
                delay();
            if (n <= 0 || !sendAll(client, buffer, n))
                break;
        }
    }
    ::close(client);
    ::close(server);
}

} // namespace vaha::test
