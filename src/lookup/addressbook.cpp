/*
 * Wraps one query over table adresar, named and given its SQL at construction; open and sortBy
 * hand straight to that query.
 */
#include "lookup/addressbook.h"

namespace vaha::lookup {

AddressBook::AddressBook() {
    m_partners.setObjectName(QStringLiteral("zqAdre"));
    m_partners.setSql(partnerListSql());
}

void AddressBook::open() {
    m_partners.open();
}

void AddressBook::sortBy(const QString& field) {
    m_partners.sortBy(field);
}

QStringList AddressBook::partnerListSql() {
    return {QStringLiteral("select * from adresar order by ico")};
}

} // namespace vaha::lookup
