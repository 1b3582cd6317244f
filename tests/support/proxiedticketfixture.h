#pragma once

#include "support/breakingproxy.h"
#include "support/ticketfixture.h"

namespace vaha::test {

// A ticket fixture whose program connection runs through a BreakingProxy: the context's
// connection is closed and pointed at the proxy, so that its next statement connects through
// it and a test can break it at the statement it chooses. A test whose cases break nothing
// in some rows leaves the connection direct (throughProxy false).
class ProxiedTicketFixture : public TicketFixture {
public:
    explicit ProxiedTicketFixture(bool throughProxy = true);

    BreakingProxy& proxy() { return m_proxy; }

private:
    BreakingProxy m_proxy;
};

} // namespace vaha::test
