// A ticket's history as the register holds it: its versions side by side with who, when and
// why, and the values each version changed, read from the register on the test server.
#include "register/head.h"
#include "register/history.h"
#include "registerfixture.h"
#include "util/error.h"

#include <QLocale>
#include <QTest>

using namespace vaha;
using vaha::test::RegisterSite;

namespace {

// Gives −1 when no column has that name.
int columnOf(const registr::TicketHistory& h, const QString& name) {
    for (int c = 0; c < h.columns.size(); ++c) {
        if (h.columns[c].name == name)
            return c;
    }
    return -1;
}

// A NULL value comes back as the text "NULL", so the data rows can state it beside ordinary
// values.
QString valueOf(const registr::TicketHistory& h, int version, const QString& name) {
    return h.versions[version].values[columnOf(h, name)].value_or(QStringLiteral("NULL"));
}

// These are the names of the columns that version `version` changed against the one before it, in
// the history's column order.
QStringList changedColumns(const registr::TicketHistory& h, int version) {
    QStringList names;
    for (int c = 0; c < h.columns.size(); ++c) {
        if (h.changed(version, c))
            names << h.columns[c].name;
    }
    return names;
}

} // namespace

class TestRegisterHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<RegisterSite> m_site;

    registr::TicketHistory history(int id) {
        return registr::loadTicketHistory(m_site->fixture().context().connection, id);
    }

private Q_SLOTS:
    void initTestCase() {
        // This is the Czech default locale, for which the expected shown values below are written.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_site = std::make_unique<RegisterSite>();
    }

    // Each kind of ticket the register holds: what its versions say.
    void versions_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("reasons");   // per version
        QTest::addColumn<QList<bool>>("takenOver"); // per version
        QTest::addColumn<QStringList>("notes");     // poznamka per version
        QTest::addColumn<QStringList>("changed");   // columns the last version changed
        // The constructor's doubled escapes arrive here as one backslash and a line break in the
        // single taken-over version.
        QTest::newRow("taken over") << 2024 << 2 << QStringList{""} << QList<bool>{true}
                                    << QStringList{"převzatý\\lístek\nřádek 2"} << QStringList{};
        QTest::newRow("saved once") << 2031 << 1 << QStringList{""} << QList<bool>{false}
                                    << QStringList{"NULL"} << QStringList{};
        // The first version carries no reason. The second carries the reason given in the
        // constructor and changes only poznamka.
        QTest::newRow("changed with a reason")
            << 2031 << 2 << QStringList{"", "řidič nahlásil jinou SPZ"} << QList<bool>{false, false}
            << QStringList{"NULL", "oprava SPZ"} << QStringList{"poznamka"};
    }
    void versions() {
        QFETCH(int, year);
        QFETCH(int, number);
        QFETCH(QStringList, reasons);
        QFETCH(QList<bool>, takenOver);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, changed);
        const int id = m_site->ticketId(year, number);
        const registr::TicketHistory h = history(id);
        QCOMPARE(h.ticketId, id);
        QCOMPARE(h.versions.size(), reasons.size());
        for (int v = 0; v < h.versions.size(); ++v) {
            const registr::TicketVersion& version = h.versions[v];
            // Versions are numbered from 1 in the order the history lists them.
            QCOMPARE(version.version, v + 1);
            QCOMPARE(version.reason, reasons[v]);
            QCOMPARE(version.takenOver, takenOver[v]);
            QCOMPARE(valueOf(h, v, QStringLiteral("poznamka")), notes[v]);
            QCOMPARE(valueOf(h, v, QStringLiteral("id")), QString::number(id));
            QVERIFY(!version.savedAt.isEmpty());
            QVERIFY(version.position > 0);
            if (!version.takenOver) {
                // Only versions saved through the fixture's context are checked for workstation,
                // user and computer. Taken-over versions are not.
                QCOMPARE(version.workstation, QStringLiteral("3"));
                QVERIFY(!version.user.isEmpty());
                QVERIFY(!version.computer.isEmpty());
            }
            // The first version never counts changes. Each later one counts exactly the columns
            // reported as changed.
            QCOMPARE(h.changedCount(v), v == 0 ? 0 : int(changedColumns(h, v).size()));
        }
        QCOMPARE(changedColumns(h, 0), QStringList{});
        QCOMPARE(changedColumns(h, int(h.versions.size()) - 1), changed);
        // Positions follow the chain's order.
        for (int v = 1; v < h.versions.size(); ++v)
            QVERIFY(h.versions[v].position > h.versions[v - 1].position);
    }

    void rowsAreTheTicketsColumnsWithTheirCaptions() {
        const registr::TicketHistory h = history(m_site->ticketId(2031, 1));
        QCOMPARE(h.columns.first().name, QStringLiteral("id"));
        const std::pair<const char*, const char*> captions[] = {
            {"cislodokla", "Číslo dokl."}, {"datum", "Datum"},
            {"brutto", "Brutto"},          {"zdrojbrutto", "Zdroj brutto"},
            {"rokdokladu", "Rok dokladu"}, {"srazka_vlh", "Srážka za vlhkost"},
            {"cisteni", "Čištění"},        {"poznamka", "Poznámka"}};
        for (const auto& [name, caption] : captions) {
            const int c = columnOf(h, QString::fromLatin1(name));
            QVERIFY2(c >= 0, name);
            QCOMPARE(h.columns[c].caption, QString::fromUtf8(caption));
        }
        // Every column of vazlab, in the table's order.
        QCOMPARE(h.columns.size(),
                 m_site->db().scalarInt(QStringLiteral(
                     "select count(*) from information_schema.columns where table_schema = "
                     "database() and table_name = 'vazlab'")));
        // The first version's value is held as stored text with four decimals, not in the form the
        // window shows.
        QCOMPARE(valueOf(h, 0, QStringLiteral("brutto")), QStringLiteral("30500.0000"));
        // Every row has a Czech caption, never the column's own name beside them.
        for (const registr::TicketHistory::Column& c : h.columns) {
            // PLXDL is the only column allowed to keep a caption equal to its name or one
            // containing an underscore.
            if (c.name != u"PLXDL")
                QVERIFY2(c.caption != c.name && !c.caption.contains(u'_'), qPrintable(c.name));
        }
    }

    // Values as the window shows them: the stored text turned into the entry form's Czech
    // form by the column's kind, the stored value itself left alone.
    void shownValues_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored"); // "NULL" for none
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma, no trailing zeros") << "vlhkost"
                                                          << "13.20"
                                                          << "13,2";
        QTest::newRow("whole weight") << "brutto"
                                      << "30500.0000"
                                      << "30500";
        QTest::newRow("three decimals") << "srazka_vlh"
                                        << "0.125"
                                        << "0,125";
        QTest::newRow("zero") << "cisteni"
                              << "0.00"
                              << "0";
        QTest::newRow("date") << "datum"
                              << "2031-03-05"
                              << "05.03.2031";
        QTest::newRow("moment") << "datbrutto"
                                << "2031-03-05 07:08:09"
                                << "05.03.2031 7:08:09";
        QTest::newRow("integer") << "cislodokla"
                                 << "12"
                                 << "12";
        QTest::newRow("text as stored") << "poznamka"
                                        << "13.20 t"
                                        << "13.20 t";
        QTest::newRow("NULL") << "vlhkost"
                              << "NULL"
                              << "";
        QTest::newRow("not a number, as stored") << "vlhkost"
                                                 << "x1"
                                                 << "x1";
        QTest::newRow("column of the site") << "moje_pole"
                                            << "1.50"
                                            << "1.50";
    }
    void shownValues() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const registr::TicketHistory h = history(m_site->ticketId(2031, 1));
        // A column the history does not know, such as moje_pole, falls back to its own name as
        // caption and Text kind, so its value is shown exactly as stored.
        registr::TicketHistory::Column c{column, column, vocabulary::ColumnKind::Text};
        if (const int at = columnOf(h, column); at >= 0)
            c = h.columns[at];
        // The word NULL in the data stands for a missing value.
        const std::optional<QString> value =
            stored == u"NULL" ? std::nullopt : std::optional<QString>(stored);
        QCOMPARE(registr::shownValue(c, value), shown);
    }

    void aTicketWithoutVersionsHasNone() {
        // Inserted while the register's trigger was away, as only an administrator can.
        m_site->db().exec(QStringLiteral("drop trigger vazlab_registr_vlozeni"));
        const int id = m_site->fixture().insertTicket(QStringLiteral("2031-04-01"), 40);
        // The trigger is restored so that the tests after this one run on a complete register.
        m_site->db().installRegisterServer();
        const registr::TicketHistory h = history(id);
        QCOMPARE(h.ticketId, id);
        // With no versions there are no columns either. An id that does not exist behaves the same
        // way.
        QVERIFY(h.versions.isEmpty());
        QVERIFY(h.columns.isEmpty());
        QVERIFY(history(999999).versions.isEmpty());
    }

    // The head the printed documents carry: the register's last row, an empty register, none.
    void chainHeadLines() {
        const auto head = registr::readChainHead(m_site->fixture().context().connection);
        QVERIFY(head);
        QCOMPARE(head->position, m_site->headPosition());
        QCOMPARE(head->hash, m_site->headHash());
        QCOMPARE(registr::currentChainHeadLine(m_site->fixture().context().connection),
                 QStringLiteral("Hlava registru (pořadí a otisk): %1 %2")
                     .arg(head->position)
                     .arg(head->hash));
        // A fresh fixture has the register table but no rows.
        test::TicketFixture bare;
        QCOMPARE(registr::currentChainHeadLine(bare.context().connection),
                 QStringLiteral("Hlava registru: registr je zatím prázdný"));
        bare.db().exec(QStringLiteral("drop table vazlabregistr"));
        QCOMPARE(registr::currentChainHeadLine(bare.context().connection),
                 QStringLiteral("Hlava registru: registr v databázi chybí"));
        // When the table is missing, readChainHead throws, while currentChainHeadLine above still
        // returns a line of text.
        QVERIFY_THROWS_EXCEPTION(Error, registr::readChainHead(bare.context().connection));
    }

    void aDatabaseWithoutRegisterSaysSo() {
        test::TicketFixture bare;
        bare.db().exec(QStringLiteral("drop table vazlabregistr"));
        try {
            registr::loadTicketHistory(bare.context().connection, 1);
            QFAIL("read a missing register");
        } catch (const Error& e) {
            // The error has to name the set-up command, so the operator knows what to run.
            QVERIFY2(e.message().contains(u"vahaplx-setup-database"), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRegisterHistory)
#include "tst_register_history.moc"
