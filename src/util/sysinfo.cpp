/*
 * Gathers what the start-up log reports about the workstation: user, host name, IPv4 address and
 * program version. The user name is looked up once per process, from the password database with
 * the USER variable as the fallback. The address is chosen by chooseLocalAddress from two lists,
 * both in network order: the host name's resolved addresses, and the addresses of interfaces that
 * are up and not loopback. addressText turns the chosen address into dotted text.
 */
#include "util/sysinfo.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#ifndef VAHA_FILE_VERSION
#define VAHA_FILE_VERSION "-1.0.0.0"
#endif

namespace vaha::sysinfo {
namespace {
QString unknown() {
    return QStringLiteral("(Unknown)");
}
} // namespace

namespace {

QString lookUpUserName() {
    // The reentrant look-up: the early log-on asks from a thread of its own.
    passwd entry{};
    passwd* found = nullptr;
    // If 16384 bytes cannot hold the entry's strings, the call fails and the USER variable is used
    // instead.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? unknown() : env;
}

} // namespace

QString userName() {
    // Read once: every save and every log line names the user, and a process keeps its user.
    static const QString name = lookUpUserName();
    return name;
}

QString computerName() {
    char buf[256] = {};
    // One byte is held back so that the name stays terminated even when gethostname truncates it
    // without a terminator.
    if (::gethostname(buf, sizeof buf - 1) != 0 || !*buf)
        return unknown();
    return QString::fromLocal8Bit(buf);
}

namespace {

bool isLoopback(quint32 networkOrderAddress) {
    return (ntohl(networkOrderAddress) >> 24) == 127;
}

QList<quint32> hostNameAddresses() {
    QList<quint32> result;
    char name[255] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return result;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            sockaddr_in in{};
            std::memcpy(&in, ai->ai_addr, sizeof in);
            // getaddrinfo can list the same address once per socket type, so repeated addresses
            // are kept only once.
            if (!result.contains(in.sin_addr.s_addr))
                result.append(in.sin_addr.s_addr);
        }
    }
    ::freeaddrinfo(list);
    return result;
}

QList<quint32> interfaceAddresses() {
    QList<quint32> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        sockaddr_in in{};
        std::memcpy(&in, i->ifa_addr, sizeof in);
        result.append(in.sin_addr.s_addr);
    }
    ::freeifaddrs(list);
    return result;
}

} // namespace

quint32 chooseLocalAddress(const QList<quint32>& hostNameAddresses,
                           const QList<quint32>& interfaceAddresses) {
    for (const QList<quint32>* list : {&hostNameAddresses, &interfaceAddresses}) {
        for (const quint32 address : *list) {
            if (!isLoopback(address))
                return address;
        }
    }
    // When only loopbacks were found, the result is the first host-name address. When nothing was
    // found, it is 0xFFFFFFFF, which addressText shows as 255.255.255.255.
    return hostNameAddresses.isEmpty() ? 0xFFFFFFFFu : hostNameAddresses.first();
}

quint32 localAddress() {
    return chooseLocalAddress(hostNameAddresses(), interfaceAddresses());
}

QString addressText(quint32 networkOrderAddress) {
    const quint32 host = ntohl(networkOrderAddress);
    return QStringLiteral("%1.%2.%3.%4")
        .arg((host >> 24) & 0xFF)
        .arg((host >> 16) & 0xFF)
        .arg((host >> 8) & 0xFF)
        .arg(host & 0xFF);
}

QString programVersionText() {
    return QStringLiteral(VAHA_FILE_VERSION);
}

} // namespace vaha::sysinfo
