#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What the start-up log row says about the workstation.
namespace vaha::sysinfo {

// The name of the logged-on user; "(Unknown)" when the system cannot tell.
QString userName();

// The computer's network name; "(Unknown)" when the system cannot tell.
QString computerName();

// The workstation's IPv4 address in network order: the first address of its own host name
// that is not a loopback address (127.x.x.x; Debian maps the host name to 127.0.1.1), else the
// first address of a network interface that is up and not a loopback, else the host name's
// first address; all bits set when there is none.
quint32 localAddress();

// The choice of localAddress() among the host name's and the interfaces' addresses, each in
// network order and in the system's order.
quint32 chooseLocalAddress(const QList<quint32>& hostNameAddresses,
                           const QList<quint32>& interfaceAddresses);

// The address as four decimal numbers, most significant first: 255.255.255.255 on failure.
QString addressText(quint32 networkOrderAddress);

// Version of the program file as "%d.%d.%d.%d"; "-1.0.0.0" when the build stamped none.
QString programVersionText();

} // namespace vaha::sysinfo
