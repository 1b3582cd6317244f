/*
 * Sets the default locale to Czech before connecting, so QLocale objects made later use Czech
 * formats.
 */
#include "support/connecteddatabase.h"

#include <QLocale>

namespace vaha::test {

ConnectedDatabase::ConnectedDatabase(const QString& tag) : m_database(tag) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    m_connection = m_database.connect();
}

} // namespace vaha::test
