/*
 * The proxy forwards to the test server. When throughProxy is true, the fixture's connection is
 * dropped and its port moved to the proxy, so it reconnects through it.
 */
#include "support/proxiedticketfixture.h"

#include "db/connection.h"

namespace vaha::test {

ProxiedTicketFixture::ProxiedTicketFixture(bool throughProxy) : m_proxy(TestDatabase::port()) {
    if (!throughProxy)
        return;
    db::Connection& c = context().connection;
    c.disconnect();
    c.setPort(m_proxy.port());
}

} // namespace vaha::test
