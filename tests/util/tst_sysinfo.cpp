// What the start-up log row says about the workstation.
#include "util/sysinfo.h"

#include <QTest>
#include <arpa/inet.h>

using namespace vaha;

namespace {

// Converts dotted text to an IPv4 address kept in network byte order, as inet_pton stores it in
// s_addr; text that does not parse aborts the run.
quint32 ip(const char* text) {
    in_addr a{};
    if (::inet_pton(AF_INET, text, &a) != 1)
        qFatal("bad address %s", text);
    return a.s_addr;
}

QList<quint32> ips(const QStringList& texts) {
    QList<quint32> result;
    for (const QString& t : texts)
        result << ip(qPrintable(t));
    return result;
}

} // namespace

class TestSysinfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressChoice_data() {
        QTest::addColumn<QStringList>("hostName");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Debian: host name on 127.0.1.1")
            << QStringList{"127.0.1.1"} << QStringList{"192.168.1.23", "10.0.0.5"}
            << "192.168.1.23";
        QTest::newRow("host name resolves to the network")
            << QStringList{"127.0.1.1", "192.168.1.23"} << QStringList{"10.0.0.5"}
            << "192.168.1.23";
        QTest::newRow("only loopback anywhere")
            << QStringList{"127.0.1.1"} << QStringList{} << "127.0.1.1";
        QTest::newRow("nothing resolves, an interface")
            << QStringList{} << QStringList{"10.1.2.3"} << "10.1.2.3";
        QTest::newRow("nothing at all") << QStringList{} << QStringList{} << "255.255.255.255";
    }
    void addressChoice() {
        QFETCH(QStringList, hostName);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, chosen);
        // chooseLocalAddress works on the raw quint32 values, and addressText turns the chosen one
        // back into dotted text for the comparison.
        QCOMPARE(sysinfo::addressText(sysinfo::chooseLocalAddress(ips(hostName), ips(interfaces))),
                 chosen);
    }
};

QTEST_GUILESS_MAIN(TestSysinfo)
#include "tst_sysinfo.moc"
