/*
 * Relays each TCP connection from the program to a database server on loopback and breaks some of
 * them on purpose: it cuts them, drops the program's side while the server's stays open, freezes
 * them, or catches a COMMIT to hold it back, send it late or lose its answer. start opens the log
 * and the listening socket, then starts an accept thread and a fault thread, and each accepted
 * connection gets a detached pump thread. The fault thread either posts a request and wakes the
 * pump through its pipe, or arms a commit fault that forwardFromClient fires. m_mutex guards the
 * live list and the per-connection fault fields.
 */
#include "faultproxy.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace vaha::faultproxy {

namespace {

// Indexed by the Fault value, so the order of the names must follow the order of the enum.
constexpr std::array<const char*, kFaultKinds> kNames = {
    "cut", "halfopen", "freeze", "commit-halfopen", "commit-late", "answer-lost"};
// Each packet starts with a 3-byte little-endian payload length followed by a 1-byte sequence
// number.
constexpr std::size_t kHeader = 4;
constexpr std::size_t kFullPacket = 0xffffff; // the next packet goes on with this one
constexpr unsigned char kComQuery = 0x03;
constexpr std::size_t kLookAhead = 64; // enough of a statement to tell a COMMIT
// A freeze lasts 1 to 8 s and a late COMMIT waits 0.5 to 3 s, each drawn uniformly when its fault
// is applied.
constexpr int kFreezeMinMs = 1000;
constexpr int kFreezeMaxMs = 8000;
constexpr int kLateMinMs = 500;
constexpr int kLateMaxMs = 3000;
// A peer that takes nothing for this long is as good as gone; it also bounds how long the
// end of the proxy can wait for a pump stuck in a write.
constexpr int kSendTimeoutSeconds = 10;
// How long AnswerLost waits for the COMMIT's answer, counted in empty 200 ms polls;
// kStopWaitSeconds bounds how long stop waits for the pumps.
constexpr int kAnswerWaitMs = 60000;
constexpr int kStopWaitSeconds = 30;

std::size_t index(Fault fault) {
    return std::size_t(fault);
}

// Skips leading whitespace and compares the next six bytes with "commit" in any case, so "  Commit
// work" matches; text shorter than the word after its spaces does not.
bool startsWithCommit(std::string_view statement) {
    std::size_t i = 0;
    while (i < statement.size() && std::isspace(static_cast<unsigned char>(statement[i])))
        ++i;
    constexpr std::string_view word = "commit";
    // i never passes size(), so this subtraction cannot wrap around.
    if (statement.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(statement[i + k])) != word[k])
            return false;
    }
    return true;
}

std::size_t packetLength(const char* header) {
    const auto byte = [&](int i) {
        return std::size_t(static_cast<unsigned char>(header[i]));
    };
    // << binds tighter than |, so each byte is shifted before the OR: bytes 05 01 00 give 5 + 256
    // = 261.
    return byte(0) | byte(1) << 8 | byte(2) << 16;
}

// The session's number in the server's first packet (protocol 10: the version text, then the
// number), so that the log can be matched with the server's and the program's; 0 if not there.
unsigned long greetingThread(std::string_view chunk) {
    constexpr char kProtocol10 = 10;
    // The payload's first byte is the protocol version; a chunk that is too short or starts any
    // other way yields 0, and the pump tries again on its next chunk.
    if (chunk.size() <= kHeader || chunk[kHeader] != kProtocol10)
        return 0;
    const auto end = chunk.find('\0', kHeader + 1);
    // The version text ends at the first zero byte; the four bytes after it hold the number,
    // little-endian, and all four must be in this chunk.
    if (end == std::string_view::npos || chunk.size() < end + 5)
        return 0;
    unsigned long id = 0;
    for (std::size_t i = 0; i < 4; ++i)
        id |= static_cast<unsigned long>(static_cast<unsigned char>(chunk[end + 1 + i])) << (8 * i);
    return id;
}

// Resetting to -1 turns later calls on the same field into no-ops, which lets closeBoth follow
// hold or a close of one side.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void tune(int fd) {
    const int one = 1;
    // Small request and answer packets: without this, Nagle and delayed ACKs add 40 ms turns.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Bounds every blocking send: one that times out fails, and sendAll's callers then end the
    // connection.
    const timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address are put in network byte order.
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int connectServer(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopback(port);
    int rc = 0;
    do {
        // Retries when a signal interrupts connect; any other failure closes the socket and
        // returns -1.
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Inclusive at both ends: uniform(r, 0, 2) can return 0, 1 or 2.
int uniform(std::mt19937_64& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

} // namespace

const char* faultName(Fault fault) {
    // at() throws for a value outside the table.
    return kNames.at(index(fault));
}

// Linear search over the names; an unknown name gives nullopt.
std::optional<Fault> faultFromName(std::string_view name) {
    for (std::size_t i = 0; i < kFaultKinds; ++i) {
        if (name == kNames.at(i))
            return Fault(i);
    }
    return std::nullopt;
}

std::vector<Fault> allFaults() {
    std::vector<Fault> all;
    for (std::size_t i = 0; i < kFaultKinds; ++i)
        all.push_back(Fault(i));
    return all;
}

// Shared through shared_ptr by m_live and the connection's pump; the fields from request down are
// also read and written by the fault thread, so they are touched only under m_mutex.
struct FaultProxy::Connection {
    int id = 0;
    int client = -1; // the program's side; both owned by the pump
    int server = -1;
    std::array<int, 2> wake{-1, -1}; // a byte here wakes the pump to look at its request
    // Seeded from the proxy's seed and the connection's id, so its delays repeat for the same
    // seed.
    std::mt19937_64 random;
    unsigned long serverThread = 0; // the server's number of the session, from its greeting
    const char* endedBy = "stop";   // for the log: who or what closed it
    // Guarded by FaultProxy::m_mutex.
    std::optional<Fault> request; // cut, halfopen or freeze, for the pump to carry out
    std::optional<Fault> armed;   // a commit fault waiting for the COMMIT
    int freezeMs = 0;
    bool loggedIn = false; // past the handshake: the program has sent a command
    bool frozen = false;
    bool broken = false; // a fault ends it: no second one
    bool done = false;

    // The result is ignored: the pipe is non-blocking, and if it is full a wake-up is already
    // waiting to be read.
    void poke() const {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(wake[1], &byte, 1);
    }
};

// Carries the packet framing of the program's byte stream across reads.
struct FaultProxy::Parser {
    std::size_t bodyLeft = 0; // bytes of the packet under way still to pass
    bool continued = false;   // the packet before was a full one: this one carries it on
};

FaultProxy::FaultProxy(Options options) : m_options(std::move(options)) {}

// stop joins the threads and waits for the pumps before the log is closed, so their last lines can
// still be written.
FaultProxy::~FaultProxy() {
    stop();
    if (m_log)
        std::fclose(m_log);
}

long long FaultProxy::elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_started)
        .count();
}

void FaultProxy::log(const std::string& line) {
    const std::lock_guard lock(m_logMutex);
    if (!m_log)
        return;
    std::fprintf(m_log, "%s\n", line.c_str());
    std::fflush(m_log); // read while the proxy runs
}

void FaultProxy::start() {
    if (!m_options.logPath.empty()) {
        m_log = std::fopen(m_options.logPath.c_str(), "a");
        if (!m_log)
            throw std::runtime_error("cannot write " + m_options.logPath);
    }
    // A failed socket call is caught by the check below, together with bind and listen, and errno
    // names the call that failed.
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in address = loopback(m_options.listenPort);
    if (m_listen < 0 ||
        ::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(m_listen, 64) < 0) {
        throw std::runtime_error(
            "cannot listen on 127.0.0.1:" + std::to_string(m_options.listenPort) + ": " +
            std::strerror(errno));
    }
    // Set once listening has begun, so the ms values in the log count from that point.
    m_started = std::chrono::steady_clock::now();
    log("start listen=" + std::to_string(m_options.listenPort) + " server=" +
        std::to_string(m_options.serverPort) + " every-ms=" + std::to_string(m_options.everyMs) +
        " delay-ms=" + std::to_string(m_options.delayMs) +
        " seed=" + std::to_string(m_options.seed));
    // The threads start last, once the log and the socket exist.
    m_acceptor = std::thread([this] { acceptLoop(); });
    m_faulter = std::thread([this] { faultLoop(); });
}

void FaultProxy::stop() {
    {
        const std::lock_guard lock(m_mutex);
        // exchange lets only the first call go on; a later call, such as the destructor's after an
        // explicit stop, returns at once.
        if (m_stopping.exchange(true))
            return;
        // Poking each pump gets it out of its poll, and the notify wakes faultLoop from its wait.
        for (const auto& c : m_live)
            c->poke();
        m_changed.notify_all();
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_faulter.joinable())
        m_faulter.join();
    std::unique_lock lock(m_mutex);
    // The pumps are detached, so stop waits for m_running to reach 0 instead of joining them;
    // after kStopWaitSeconds it goes on regardless.
    m_changed.wait_for(lock, std::chrono::seconds(kStopWaitSeconds),
                       [this] { return m_running == 0; });
    closeFd(m_listen);
    // Server sockets kept open by halfopen and commit faults are closed only here.
    for (int& fd : m_held)
        closeFd(fd);
    m_held.clear();
}

std::string FaultProxy::summary() const {
    const std::lock_guard lock(m_mutex);
    int total = 0;
    std::string each;
    for (std::size_t i = 0; i < kFaultKinds; ++i) {
        total += m_counts.at(i);
        each += (i ? ", " : "") + std::string(kNames.at(i)) + ' ' + std::to_string(m_counts.at(i));
    }
    return "faults: " + std::to_string(total) + " (" + each + "); " + std::to_string(m_fired) +
           " commits met; " + std::to_string(m_nextId - 1) + " connections";
}

void FaultProxy::acceptLoop() {
    while (!m_stopping) {
        pollfd listening{m_listen, POLLIN, 0};
        // The 200 ms timeout makes the loop check m_stopping at least that often.
        if (::poll(&listening, 1, 200) <= 0)
            continue;
        int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // A server that is down refuses: the program sees its connection closed at once.
        int server = connectServer(m_options.serverPort);
        auto c = std::make_shared<Connection>();
        // A refused connection or a failed pipe closes the program's socket at once and nothing is
        // registered.
        if (server < 0 || ::pipe2(c->wake.data(), O_NONBLOCK | O_CLOEXEC) < 0) {
            closeFd(client);
            closeFd(server);
            continue;
        }
        tune(client);
        tune(server);
        c->client = client;
        c->server = server;
        {
            const std::lock_guard lock(m_mutex);
            c->id = m_nextId++;
            m_live.push_back(c);
            ++m_running;
        }
        // Seed 7 and id 2 give 7 × 1000003 + 2 = 7000023, a different stream for each connection.
        c->random.seed(m_options.seed * 1000003 + std::uint64_t(c->id));
        // The pump keeps its own shared_ptr, which keeps the Connection alive after finish erases
        // it from m_live.
        std::thread([this, c] { pump(c); }).detach();
    }
}

void FaultProxy::faultLoop() {
    std::mt19937_64 random(m_options.seed);
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Jittered, so that faults do not fall into step with the saves.
        const int wait = uniform(random, m_options.everyMs / 2, m_options.everyMs * 3 / 2);
        // The lock is released while waiting, and stop's notify ends the wait early.
        m_changed.wait_for(lock, std::chrono::milliseconds(wait),
                           [this] { return m_stopping.load(); });
        if (m_stopping)
            break;
        std::vector<Connection*> candidates;
        for (const auto& c : m_live) {
            // One fault at a time per connection; a connection still logging in is left alone.
            if (!c->done && !c->broken && c->loggedIn && !c->frozen && !c->request && !c->armed)
                candidates.push_back(c.get());
        }
        if (candidates.empty() || m_options.kinds.empty())
            continue;
        // Picks a connection uniformly among the candidates, then a fault uniformly among the
        // configured kinds.
        Connection& c = *candidates.at(std::size_t(uniform(random, 0, int(candidates.size()) - 1)));
        const Fault fault =
            m_options.kinds.at(std::size_t(uniform(random, 0, int(m_options.kinds.size()) - 1)));
        // Counted when chosen, even for an armed commit fault that never meets a COMMIT; m_fired
        // counts the ones that fire.
        ++m_counts.at(index(fault));
        std::string line = std::string("fault ") + faultName(fault) +
                           " conn=" + std::to_string(c.id) + " ms=" + std::to_string(elapsedMs());
        switch (fault) {
        // frozen stays true until the pump clears it, which keeps the connection out of the
        // candidates meanwhile.
        case Fault::Freeze:
            c.freezeMs = uniform(random, kFreezeMinMs, kFreezeMaxMs);
            c.frozen = true;
            line += " for-ms=" + std::to_string(c.freezeMs);
            c.request = fault;
            c.poke();
            break;
        case Fault::Cut:
        case Fault::HalfOpen:
            // broken is set now, so no second fault is picked before the pump acts on this one.
            c.broken = true;
            c.request = fault;
            c.poke();
            break;
        case Fault::CommitHalfOpen:
        case Fault::CommitLate:
        case Fault::AnswerLost:
            // No poke: an armed fault waits until forwardFromClient sees the program send a
            // COMMIT.
            c.armed = fault;
            break;
        }
        log(line);
    }
}

void FaultProxy::pump(const std::shared_ptr<Connection>& connection) {
    Connection& c = *connection;
    Parser parser;
    // Holds a partial header, or a command's beginning, until more bytes arrive.
    std::string pending; // from the program, not yet forwarded
    std::array<char, 65536> buffer{};
    while (!m_stopping) {
        std::optional<Fault> request;
        int freezeMs = 0;
        {
            const std::lock_guard lock(m_mutex);
            // Taken and cleared under the lock, so each request is carried out exactly once.
            request = std::exchange(c.request, std::nullopt);
            freezeMs = c.freezeMs;
        }
        if (request == Fault::Cut) {
            c.endedBy = "cut";
            closeBoth(c);
            break;
        }
        if (request == Fault::HalfOpen) {
            c.endedBy = "halfopen";
            // The pump ends here, and the server socket stays open in m_held until stop.
            hold(c);
            break;
        }
        if (request == Fault::Freeze) {
            // Whatever either side sends meanwhile waits in the sockets.
            waitWake(c, freezeMs);
            const std::lock_guard lock(m_mutex);
            c.frozen = false;
            continue;
        }
        std::array<pollfd, 3> fds{
            {{c.client, POLLIN, 0}, {c.server, POLLIN, 0}, {c.wake[0], POLLIN, 0}}};
        // Blocks without a timeout; stop and fault requests reach it through the wake pipe.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            closeBoth(c);
            break;
        }
        if (fds[2].revents) {
            // Drains every pending wake byte; the non-blocking read returns -1 once the pipe is
            // empty.
            while (::read(c.wake[0], buffer.data(), buffer.size()) > 0) {
            }
            continue; // the request first
        }
        // In a round where both sides are ready, the server's bytes go first.
        if (fds[1].revents) {
            const auto n = ::recv(c.server, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                c.endedBy = "server";
                closeBoth(c);
                break;
            }
            // Retried on each chunk until a greeting yields a non-zero number.
            if (c.serverThread == 0)
                c.serverThread = greetingThread(std::string_view(buffer.data(), std::size_t(n)));
            // The random delay is applied before each forward, in either direction.
            slowLink(c);
            if (!sendAll(c.client, std::string_view(buffer.data(), std::size_t(n)))) {
                c.endedBy = "client";
                closeBoth(c);
                break;
            }
        }
        if (fds[0].revents) {
            const auto n = ::recv(c.client, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                c.endedBy = "client";
                closeBoth(c);
                break;
            }
            // Appended before parsing, so a packet split across reads is completed on a later
            // pass.
            pending.append(buffer.data(), std::size_t(n));
            slowLink(c);
            std::optional<Held> held;
            // A failed send to the server ends the connection; a set held means a commit fault
            // caught a COMMIT, which commitFault carries out instead of forwarding it.
            if (!forwardFromClient(c, parser, pending, held)) {
                c.endedBy = "server";
                closeBoth(c);
                break;
            }
            if (held) {
                c.endedBy = faultName(held->fault);
                commitFault(c, *held);
                break;
            }
        }
    }
    // After any break this second close does nothing, because closeFd resets the fields; when the
    // loop ends on stop it is the only close.
    closeBoth(c); // the proxy stops
    // Always last, so m_running drops exactly once per pump.
    finish(connection);
}

// Walks pending packet by packet and collects what may pass into out, which is sent in one piece;
// an incomplete header, or a command's beginning not yet whole, stays in pending for the next
// call.
bool FaultProxy::forwardFromClient(Connection& c, Parser& parser, std::string& pending,
                                   std::optional<Held>& held) {
    std::string out;
    std::size_t pos = 0;
    while (pos < pending.size()) {
        const std::size_t left = pending.size() - pos;
        if (parser.bodyLeft > 0) {
            // The rest of a packet begun in an earlier call passes through as its bytes arrive,
            // without any parsing.
            const std::size_t n = std::min(parser.bodyLeft, left);
            out.append(pending, pos, n);
            pos += n;
            parser.bodyLeft -= n;
            continue;
        }
        if (left < kHeader)
            break;
        const std::size_t length = packetLength(pending.data() + pos);
        // A command opens each exchange with sequence number 0; the handshake's packets
        // from the program start at 1.
        const bool command = !parser.continued && pending[pos + 3] == 0;
        if (command) {
            // Up to 64 bytes of the payload are enough to tell a COMMIT apart.
            const std::size_t head = std::min(length, kLookAhead);
            if (left < kHeader + head)
                break; // the rest of its beginning is on its way
            // A COM_QUERY whose text after the command byte, up to 63 bytes of it, starts with
            // commit.
            const bool commit =
                length > 0 && static_cast<unsigned char>(pending[pos + kHeader]) == kComQuery &&
                startsWithCommit(std::string_view(pending).substr(pos + kHeader + 1, head - 1));
            // A COMMIT goes on only once it is complete, so that the whole packet can be kept
            // back.
            if (commit && left < kHeader + length)
                break; // held whole, in case it is to be held back
            std::optional<Fault> fault;
            bool first = false;
            {
                const std::lock_guard lock(m_mutex);
                // The first command marks the end of login and makes the connection a candidate
                // for faults.
                first = !c.loggedIn;
                c.loggedIn = true;
                if (commit)
                    fault = std::exchange(c.armed, std::nullopt);
            }
            if (first) {
                log("login conn=" + std::to_string(c.id) + " ms=" + std::to_string(elapsedMs()) +
                    " thread=" + std::to_string(c.serverThread));
            }
            if (fault) {
                // The held packet is the COMMIT's header and payload; the bytes gathered before it
                // in out are still sent.
                held = Held{*fault, pending.substr(pos, kHeader + length)};
                // The program sends nothing more before the COMMIT's answer.
                pending.clear();
                return out.empty() || sendAll(c.server, out);
            }
        }
        // Set for every packet, so a following packet that carries on a full one is not taken for
        // a new command by its sequence number.
        parser.continued = length == kFullPacket;
        const std::size_t n = std::min(left, kHeader + length);
        out.append(pending, pos, n);
        pos += n;
        // A 100-byte payload with only 60 bytes here (header plus 56) leaves bodyLeft = 104 − 60 =
        // 44.
        parser.bodyLeft = kHeader + length - n;
    }
    // Drops what has been forwarded; whatever remains waits for more bytes.
    pending.erase(0, pos);
    return out.empty() || sendAll(c.server, out);
}

void FaultProxy::commitFault(Connection& c, const Held& held) {
    std::string line = std::string("fired ") + faultName(held.fault) +
                       " conn=" + std::to_string(c.id) + " ms=" + std::to_string(elapsedMs());
    {
        const std::lock_guard lock(m_mutex);
        ++m_fired;
        // Marked broken under the lock, so the fault thread never picks this connection again.
        c.broken = true;
    }
    switch (held.fault) {
    case Fault::CommitHalfOpen:
        log(line);
        hold(c); // the server waits for a COMMIT that never comes
        return;
    case Fault::CommitLate: {
        // Drawn from the connection's own generator, so it repeats for the same seed.
        const int late = uniform(c.random, kLateMinMs, kLateMaxMs);
        log(line + " late-ms=" + std::to_string(late));
        closeFd(c.client);
        // waitWake returns false only when the proxy stops, and the COMMIT is then never sent.
        if (waitWake(c, late))
            sendAll(c.server, held.packet);
        hold(c); // its answer never read
        return;
    }
    case Fault::AnswerLost:
        log(line);
        // The answer is read and dropped, so the server has sent it while the program never
        // receives it.
        if (sendAll(c.server, held.packet))
            readAnswer(c);
        closeBoth(c);
        return;
    // Only the three commit faults are ever armed; any other value just closes both sides.
    default:
        closeBoth(c);
        return;
    }
}

void FaultProxy::readAnswer(Connection& c) {
    std::string answer;
    std::array<char, 4096> buffer{};
    int waited = 0;
    while (!m_stopping && waited < kAnswerWaitMs) {
        // Done once the first whole packet has arrived: its header plus its stated length.
        if (answer.size() >= kHeader && answer.size() >= kHeader + packetLength(answer.data()))
            return;
        pollfd server{c.server, POLLIN, 0};
        const int rc = ::poll(&server, 1, 200);
        if (rc < 0 && errno != EINTR)
            return;
        if (rc <= 0) {
            // Only empty or interrupted polls add to waited, so kAnswerWaitMs bounds silence
            // rather than the total time.
            waited += 200;
            continue;
        }
        const auto n = ::recv(c.server, buffer.data(), buffer.size(), 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
        if (n > 0)
            answer.append(buffer.data(), std::size_t(n));
    }
}

void FaultProxy::hold(Connection& c) {
    closeFd(c.client);
    const std::lock_guard lock(m_mutex);
    // The socket stays open in m_held; with c.server at -1, the pump's closeBoth no longer touches
    // it.
    if (c.server >= 0)
        m_held.push_back(c.server);
    c.server = -1;
}

void FaultProxy::closeBoth(Connection& c) {
    closeFd(c.client);
    closeFd(c.server);
}

bool FaultProxy::sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0, or an error such as an SO_SNDTIMEO timeout, counts as failure.
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

void FaultProxy::slowLink(Connection& c) {
    // A delay drawn between 0 and delayMs ms before each forward.
    if (m_options.delayMs > 0)
        waitWake(c, uniform(c.random, 0, m_options.delayMs));
}

// Waits out ms, returning true when the time is up and false if the proxy stops first; wake bytes
// are drained so that poll does not return again and again at once.
bool FaultProxy::waitWake(Connection& c, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::array<char, 64> drain{};
    while (!m_stopping) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return true;
        // A wake-up here is a request for later or the proxy's end; the loop looks at both.
        pollfd wake{c.wake[0], POLLIN, 0};
        if (::poll(&wake, 1, int(left)) > 0) {
            while (::read(c.wake[0], drain.data(), drain.size()) > 0) {
            }
        }
    }
    return false;
}

void FaultProxy::finish(const std::shared_ptr<Connection>& c) {
    log("close conn=" + std::to_string(c->id) + " ms=" + std::to_string(elapsedMs()) +
        " by=" + c->endedBy);
    const std::lock_guard lock(m_mutex);
    // done is set, and the pipe closed and the entry erased, under the same lock stop takes for
    // its pokes, so stop never writes to a closed pipe.
    c->done = true;
    closeFd(c->wake[0]);
    closeFd(c->wake[1]);
    std::erase(m_live, c);
    --m_running;
    // Wakes stop if it is waiting for m_running to reach 0.
    m_changed.notify_all();
}

} // namespace vaha::faultproxy
