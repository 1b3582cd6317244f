/*
 * Builds the ticket tests' fixture: a fresh TestDatabase, an AppContext pointed at it as
 * workstation "3" and connected, and an observer that appends every statement the context's
 * connection sends. The helpers insert tickets and seed the partner and commodity tables through
 * the TestDatabase object, not through the context's connection, so their statements never reach
 * `statements`. working and ticket read single values back as strings.
 */
#include "support/ticketfixture.h"

#include "support/programsave.h"

#include <QFileInfo>

namespace vaha::test {

TicketFixture::TicketFixture(const QString& tag) : m_db(std::make_unique<TestDatabase>(tag)) {
    pointAt(m_context, *m_db, QStringLiteral("3"));
    m_context.connection.connect(); // prepares the session as every connect does
    // As the main window's start claims it; the recorded statements begin after that.
    m_context.claim.require(m_context.workstation);
    m_context.connection.setStatementObserver([this](const QString& s) { statements.append(s); });
}

int TicketFixture::insertTicket(const QString& datum, int number, const QString& extraColumns,
                                const QString& extraValues) {
    // An empty extra adds nothing; a non-empty one gets a leading comma. For example, "poznamka,
    // tara" with "'původní', 0" yields columns "spz,poznamka, tara" and values "'1AB
    // 2345','původní', 0". An empty datum inserts NULL; any other datum is quoted exactly as
    // given.
    m_db->exec(QStringLiteral("insert into vazlab (datum, cislodokla, typdokladu, spz%1) values "
                              "(%2, %3, '01 VÁŽENl PRI PRIJEZDU / EINGA', '1AB 2345'%4)")
                   .arg(extraColumns.isEmpty() ? QString() : u',' + extraColumns,
                        datum.isEmpty() ? QStringLiteral("NULL") : u'\'' + datum + u'\'',
                        QString::number(number),
                        extraValues.isEmpty() ? QString() : u',' + extraValues));
    // The id is read back as max(id), so it is the new row's id only as long as nothing else
    // inserts between the two statements.
    return int(m_db->scalarInt(QStringLiteral("select max(id) from vazlab")));
}

QString TicketFixture::working(const QString& column) {
    // There is no WHERE clause, so the scalar comes from the first row returned. Because of
    // ifnull, an empty result can mean either NULL or an empty value.
    return m_db->scalar(
        QStringLiteral("select ifnull(%1,'') from %2").arg(column, m_context.workingTable()));
}

QString TicketFixture::ticket(int id, const QString& column) {
    // The column text and the id are placed into the SQL as given, so a caller may pass an
    // expression such as "concat(cislodokla,'|',sklad)".
    return m_db->scalar(
        QStringLiteral("select ifnull(%1,'') from vazlab where id = %2").arg(column).arg(id));
}

void TicketFixture::seedLookups() {
    m_db->exec(QStringLiteral(
        "insert into adresar (ico, kod_platce, kodpar, nazevpodni, sidlo, ulicecislo, psc, posta) "
        "values ('87654321', 'CZ87654321', 'P002', 'Mlýn Kojetín s.r.o.', 'Kojetín', "
        "'Mlýnská 12', '75201', 'Kojetín 1'), "
        "('12345678', 'CZ12345678', 'P001', 'Zemědělská a.s.', 'Hrušovany', 'Hlavní 1', "
        "'66462', 'Hrušovany u Brna'), "
        "('AB12', 'CZAB12', 'P003', 'Velká písmena', 'Brno', 'Dlouhá 3', '60200', 'Brno 2')"));
    m_db->exec(QStringLiteral(
        "insert into vazlabcenik (komodita, nomenkla, nazev, mj) values "
        "('RE', '1002', 'Řepka olejná', 't'), ('PS', '1001', 'Pšenice potravinářská', 't'), "
        "('', '9999', 'Bez kódu', 't')"));
}

QString toolPath(const QString& name) {
    QString path = qEnvironmentVariable("VAHA_BINARY_DIR") + u'/' + name;
    // The check happens before use, so a run where the tools are not built stops with a message
    // naming the path, not with a failed process start.
    if (!QFileInfo(path).isExecutable())
        throw Error(QStringLiteral("%1 is missing: build it first").arg(path));
    return path;
}

} // namespace vaha::test
