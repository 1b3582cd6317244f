#pragma once

#include "db/connection.h"
#include "support/testdatabase.h"

#include <memory>

namespace vaha::test {

// A test database of the test program's own and a connection to it as the program makes one,
// with Czech regional settings as the default locale (as a workstation has them): where the
// tests of queries, models, grids and look-ups start. Rows a test needs go in through
// database().
class ConnectedDatabase {
public:
    explicit ConnectedDatabase(const QString& tag = {});

    TestDatabase& database() { return m_database; }
    db::Connection* connection() const { return m_connection.get(); }

private:
    TestDatabase m_database;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace vaha::test
