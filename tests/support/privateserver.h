#pragma once

#include <QByteArray>
#include <QStringList>

namespace vaha::test {

// tools/dbserver with `args` (start DIR PORT, load …, stop DIR) and `options` for the server
// (VAHA_DBSERVER_OPTIONS), for a test that needs a private server of its own; throws
// vaha::Error with the script's output when it fails.
void runDbServer(const QStringList& args, const QByteArray& options = {});

// A loopback port nobody listens on at the moment.
int freePort();

} // namespace vaha::test
