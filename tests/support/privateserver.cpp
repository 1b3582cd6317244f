/*
 * runDbServer runs the tools/dbserver script with server options passed through the environment
 * and throws with its merged output on failure. freePort asks the system for a free loopback port.
 */
#include "support/privateserver.h"

#include "support/testdatabase.h"
#include "util/error.h"

#include <QProcess>
#include <QTcpServer>

namespace vaha::test {

void runDbServer(const QStringList& args, const QByteArray& options) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VAHA_DBSERVER_OPTIONS"), QString::fromLatin1(options));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestDatabase::sourceDir() + QStringLiteral("/tools/dbserver"), args);
    // The script gets up to 180 s. A timeout or a nonzero exit throws.
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        throw Error(QStringLiteral("tools/dbserver %1 failed: %2")
                        .arg(args.join(u' '), QString::fromUtf8(p.readAll())));
}

// The port is released when s goes out of scope, so it is free only at that moment.
int freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace vaha::test
