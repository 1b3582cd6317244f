#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vaha::faultproxy {

// What the proxy does to one connection. The first three act at once; the commit faults arm
// the connection and act at its next COMMIT, the one statement whose lost answer leaves the
// program unsure whether the ticket was saved.
enum class Fault { Cut, HalfOpen, Freeze, CommitHalfOpen, CommitLate, AnswerLost };
constexpr std::size_t kFaultKinds = 6;

const char* faultName(Fault fault);
std::optional<Fault> faultFromName(std::string_view name);
std::vector<Fault> allFaults();

struct Options {
    int listenPort = 0;
    int serverPort = 0;
    int everyMs = 2000;
    int delayMs = 0; // each forwarded chunk waits up to this long
    std::uint64_t seed = 1;
    std::string logPath;
    std::vector<Fault> kinds = allFaults();
};

// A loopback TCP proxy in front of a MariaDB server that breaks the connections passing
// through it, as a bad network does, one at a time at random moments.
class FaultProxy {
public:
    explicit FaultProxy(Options options);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    void start(); // listens and begins; throws std::runtime_error when it cannot listen
    void stop();  // ends every connection and closes the held server sockets
    std::string summary() const;

private:
    struct Connection;
    struct Parser;

    void acceptLoop();
    void faultLoop();
    void pump(const std::shared_ptr<Connection>& c);
    // An armed connection's COMMIT, held back from the server.
    struct Held {
        Fault fault;
        std::string packet;
    };
    // Forwards what the program sent, a packet's beginning only once it decides whether the
    // packet is a COMMIT; an armed connection's COMMIT goes to `held` instead. False when the
    // server's side failed.
    bool forwardFromClient(Connection& c, Parser& parser, std::string& pending,
                           std::optional<Held>& held);
    void commitFault(Connection& c, const Held& held);
    void hold(Connection& c); // the program's side closed, the server's side kept silent
    static void closeBoth(Connection& c);
    static bool sendAll(int fd, std::string_view bytes);
    void slowLink(Connection& c);         // the --delay-ms wait before a chunk goes on
    bool waitWake(Connection& c, int ms); // false when the proxy stops meanwhile
    void readAnswer(Connection& c);       // one packet from the server, dropped
    void finish(const std::shared_ptr<Connection>& c);
    long long elapsedMs() const;
    void log(const std::string& line);

    Options m_options;
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    int m_listen = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::thread m_faulter;

    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Connection>> m_live;
    std::vector<int> m_held; // the server's ends of half-open connections
    int m_running = 0;       // pump threads still running
    int m_nextId = 1;
    std::array<int, kFaultKinds> m_counts{};
    int m_fired = 0; // armed faults that met their COMMIT
    std::mutex m_logMutex;
    std::FILE* m_log = nullptr;
};

} // namespace vaha::faultproxy
