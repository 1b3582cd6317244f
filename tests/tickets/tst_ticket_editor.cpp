// The entry form's logic without a screen: opening, look-ups, stamps, the net weight rule.
#include "db/query.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "vocabulary/ticketrules.h"

#include <QLocale>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;
using namespace vaha::vocabulary;
using vaha::test::TicketFixture;

// Runs TicketEditor against the database of a TicketFixture with no widgets. It checks the
// statements the editor sends, what ends up in the working table and the state of the editor's
// row.
class TestTicketEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<TicketFixture> m_f;
    // Each openNew or explicit make_unique replaces the previous editor, so only one editor is
    // alive at a time.
    std::unique_ptr<TicketEditor> m_editor;

    // Ticket id 0 opens a new ticket: the working table is rebuilt empty and receives one blank
    // row. The returned reference stays valid only until m_editor is replaced.
    TicketEditor& openNew() {
        m_editor = std::make_unique<TicketEditor>(m_f->context());
        m_editor->setTicketId(0);
        m_editor->open();
        return *m_editor;
    }

private Q_SLOTS:
    void initTestCase() {
        // Display texts are compared in the Czech format: a decimal comma ("30,5") and dates such
        // as "04.03.2025".
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_f = std::make_unique<TicketFixture>();
        // Partner and commodity rows that the look-up tests and the commodity list read.
        m_f->seedLookups();
    }

    void newTicketOnWorkstation3() {
        // Clearing first makes the log's first three entries exactly the opening statements.
        m_f->statements.clear();
        TicketEditor& e = openNew();
        // For a new ticket the working table is dropped, recreated with the structure of vazlab
        // but no rows, then given one row with id and number 0.
        QCOMPARE(m_f->statements.mid(0, 3),
                 (QStringList{"DROP TABLE IF EXISTS tmp3vaha",
                              "CREATE TABLE tmp3vaha COLLATE cp1250_general_ci ENGINE=MyISAM\n"
                              " select * from vazlab LIMIT 0,0",
                              "INSERT into tmp3vaha \n(id,cislodokla,datum,typdokladu)\n values "
                              "(0,0,NOW(),\"01  příjem\")"}));
        QCOMPARE(m_f->db().scalarInt("select count(*) from tmp3vaha"), 1);
        QCOMPARE(m_f->working("concat(id,'|',cislodokla,'|',typdokladu)"),
                 QStringLiteral("0|0|01  příjem"));
        // The NOW() inserted above must read back as today's date, equal to the server's
        // curdate().
        QCOMPARE(m_f->working("datum"), m_f->db().scalar("select curdate()"));
        // Right after open the row is already being edited, stamps are active and the commodity
        // list is open.
        QVERIFY(e.workingRow().isEditing());
        QVERIFY(!e.stampsSuppressed());
        QVERIFY(e.commodityList().isOpen());
        // One row per code, the row without a code left out, ordered by name.
        QCOMPARE(e.commodityList().recordCount(), 2);
        QCOMPARE(e.commodityList().asString(u"komodita"), QStringLiteral("PS"));
        // Opening stamps nothing.
        QVERIFY(e.workingRow().isNull(u"datbrutto"));
        QVERIFY(e.workingRow().isNull(u"dattara"));
    }

    // An existing ticket is copied into the working table, and the row shows its stored values.
    void editedTicketIsCopied() {
        const int id = m_f->insertTicket("2025-03-04", 17);
        m_f->statements.clear();
        m_editor = std::make_unique<TicketEditor>(m_f->context());
        m_editor->setTicketId(id);
        m_editor->open();
        // The second statement fills the working table from the single vazlab row with that id
        // instead of creating it empty.
        QCOMPARE(m_f->statements.value(1),
                 QStringLiteral("CREATE TABLE tmp3vaha COLLATE cp1250_general_ci ENGINE=MyISAM\n"
                                " select * from vazlab where id = %1")
                     .arg(id));
        QCOMPARE(m_editor->workingRow().asInt(u"id"), id);
        QCOMPARE(m_editor->workingRow().asInt(u"cislodokla"), 17);
        QCOMPARE(m_editor->workingRow().displayText(u"datum"), QStringLiteral("04.03.2025"));

        // A ticket that disappeared meanwhile: an empty working table, a blank row.
        m_editor->setTicketId(999999);
        m_editor->open();
        QVERIFY(m_editor->workingRow().isEditing());
        QCOMPARE(m_editor->workingRow().asString(u"spz"), QString());
    }

    // Each value contains a semicolon, a space or a dash.
    void invalidWorkstationSendsNothing_data() {
        QTest::addColumn<QString>("workstation");
        QTest::newRow("statement inside") << "3vaha; DROP TABLE vazlab; --";
        QTest::newRow("blank") << "3 4";
        QTest::newRow("dash") << "3-4";
    }
    // A private fixture keeps the shared context's workstation untouched.
    void invalidWorkstationSendsNothing() {
        QFETCH(QString, workstation);
        TicketFixture f;
        f.context().workstation = workstation;
        TicketEditor e(f.context());
        f.statements.clear();
        QVERIFY_THROWS_EXCEPTION(Error, e.open());
        // An empty log shows that open rejects the workstation before its first statement.
        QCOMPARE(f.statements, QStringList());
    }

    // Each row gives the ico typed, the expected Lookup value, and the four partner columns
    // afterwards; a miss must leave the old values from `before`.
    void partnerByIco_data() {
        QTest::addColumn<QString>("ico");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("partner"); // kodpar|dic|nazevpodni|ulice after the look-up
        const QString before = "OLD|OLDDIC|Dřívější|Stará 1";
        QTest::newRow("found overwrites all") << "12345678" << int(TicketEditor::Lookup::Found)
                                              << "P001|CZ12345678|Zemědělská a.s.|Hlavní 1";
        QTest::newRow("unknown changes nothing")
            << "11111111" << int(TicketEditor::Lookup::NotFound) << before;
        QTest::newRow("letter case counts")
            << "ab12" << int(TicketEditor::Lookup::NotFound) << before;
        QTest::newRow("empty: no look-up") << "" << int(TicketEditor::Lookup::Skipped) << before;
    }
    void partnerByIco() {
        QFETCH(QString, ico);
        QFETCH(int, outcome);
        QFETCH(QString, partner);
        TicketEditor& e = openNew();
        // Seeds old partner values so the test can tell which columns a look-up overwrites.
        for (const auto& [c, v] :
             {std::pair{u"kodpar", "OLD"}, std::pair{u"dic", "OLDDIC"},
              std::pair{u"nazevpodni", "Dřívější"}, std::pair{u"ulice", "Stará 1"}})
            e.workingRow().setString(QStringView(c), QString::fromUtf8(v));
        e.workingRow().setString(u"ico", ico);
        // The partner list is still closed, as before the address book was ever shown.
        db::Query partners;
        // The query is given SQL but never opened. partnerByIco must cope with a closed list and,
        // on success, leave it positioned on the found row.
        partners.setSql({"select * from adresar order by ico"});
        QCOMPARE(int(e.partnerByIco(partners)), outcome);
        const QStringList got{e.workingRow().asString(u"kodpar"), e.workingRow().asString(u"dic"),
                              e.workingRow().asString(u"nazevpodni"),
                              e.workingRow().asString(u"ulice")};
        QCOMPARE(got.join(u'|'), partner);
        // sidlo, psc and posta are filled only by a successful look-up, so they are checked only
        // then.
        if (outcome == int(TicketEditor::Lookup::Found)) {
            QCOMPARE(e.workingRow().asString(u"sidlo") + u'|' + e.workingRow().asString(u"psc") +
                         u'|' + e.workingRow().asString(u"posta"),
                     QStringLiteral("Hrušovany|66462|Hrušovany u Brna"));
            QCOMPARE(partners.asString(u"ico"), ico); // the found row is current
        }
    }

    // Unlike the partner case, a miss keeps the typed code and leaves nomenkla and nazevosiva
    // empty, as they were in the blank new row.
    void commodityByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("commodity"); // komodita|nomenkla|nazevosiva
        QTest::newRow("found") << "PS" << int(TicketEditor::Lookup::Found)
                               << "PS|1001|Pšenice potravinářská";
        QTest::newRow("letter case counts")
            << "ps" << int(TicketEditor::Lookup::NotFound) << "ps||";
        QTest::newRow("unknown") << "XX" << int(TicketEditor::Lookup::NotFound) << "XX||";
        QTest::newRow("empty") << "" << int(TicketEditor::Lookup::Skipped) << "||";
    }
    void commodityByCode() {
        QFETCH(QString, code);
        QFETCH(int, outcome);
        QFETCH(QString, commodity);
        TicketEditor& e = openNew();
        e.workingRow().setString(u"komodita", code);
        QCOMPARE(int(e.commodityByCode()), outcome);
        QCOMPARE(e.workingRow().asString(u"komodita") + u'|' +
                     e.workingRow().asString(u"nomenkla") + u'|' +
                     e.workingRow().asString(u"nazevosiva"),
                 commodity);
    }

    // Steps: "b:<text>" types the gross and leaves it, "t:<text>" the same for the tare.
    void netWeightRule_data() {
        // The expected netto display text, and whether datbrutto and dattara hold a moment
        // afterwards.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("netto");
        QTest::addColumn<bool>("grossStamped");
        QTest::addColumn<bool>("tareStamped");
        // Gross 30,5 then tare 10,2 gives 30,5 − 10,2 = 20,3. A gross alone leaves netto at 0.
        QTest::newRow("gross alone keeps netto") << QStringList{"b:30,5"} << "0" << true << false;
        QTest::newRow("gross then tare")
            << QStringList{"b:30,5", "t:10,2"} << "20,3" << true << true;
        // With the gross still empty, a tare of 12 gives 0 − 12 = −12.
        QTest::newRow("tare first, departure") << QStringList{"t:12"} << "-12" << false << true;
        QTest::newRow("empty gross becomes 0 and is stamped")
            << QStringList{"b:"} << "0" << true << false;
        // Gross 30 and tare 10 give 20. Setting the tare back to 0 leaves 20 rather than
        // recomputing 30.
        QTest::newRow("tare back to 0 keeps the last netto")
            << QStringList{"b:30", "t:10", "t:0"} << "20" << true << true;
    }
    void netWeightRule() {
        QFETCH(QStringList, steps);
        QFETCH(QString, netto);
        QFETCH(bool, grossStamped);
        QFETCH(bool, tareStamped);
        TicketEditor& e = openNew();
        {
            // Clearing both weights happens under a pause so the clearing itself stamps nothing.
            // The pause ends when settingUp is destroyed at the closing brace.
            const TicketEditor::StampPause settingUp = e.pauseStamps(); // not a weighing
            e.workingRow().setNull(u"brutto");
            e.workingRow().setNull(u"tara");
        }
        for (const QString& step : steps) {
            // The step's first letter chooses the weight, and the text after the two-character
            // prefix is written as display text.
            const Weight w = step.startsWith(u'b') ? Weight::Gross : Weight::Tare;
            // weightTyped is where a moment is stamped, as suppressedStampsAndCertificate shows.
            // netWeightRule then works on the text just written.
            e.weightTyped(w);
            e.workingRow().setDisplayText(columnName(weightColumn(w)), step.mid(2));
            e.netWeightRule(w);
        }
        QCOMPARE(e.workingRow().displayText(u"netto"), netto);
        QCOMPARE(!e.workingRow().isNull(u"datbrutto"), grossStamped);
        QCOMPARE(!e.workingRow().isNull(u"dattara"), tareStamped);
        if (grossStamped) {
            // Both values are in days, so 2.0/86400 is two seconds, with 1e-9 added for rounding.
            const double age = nowValue() - e.workingRow().asDateTime(u"datbrutto");
            QVERIFY2(age >= 0 && age < 2.0 / 86400 + 1e-9, "stamp is the current moment");
        }
    }

    void suppressedStampsAndCertificate() {
        TicketEditor& e = openNew();
        {
            const TicketEditor::StampPause outer = e.pauseStamps();
            {
                // Pauses nest, so the editor stays suppressed until every StampPause has been
                // destroyed.
                const TicketEditor::StampPause inner = e.pauseStamps();
                QVERIFY(e.stampsSuppressed());
            }
            // An inner pause ending leaves the outer one in force.
            QVERIFY(e.stampsSuppressed());
            e.workingRow().setFloat(u"brutto", 5);
            // While paused, weightTyped leaves datbrutto null even though a gross is set.
            e.weightTyped(Weight::Gross);
            QVERIFY(e.workingRow().isNull(u"datbrutto"));
        }
        QVERIFY(!e.stampsSuppressed());
        e.weightTyped(Weight::Gross);
        QVERIFY(!e.workingRow().isNull(u"datbrutto")); // stamps are back after the last pause
        e.workingRow().setNull(u"datbrutto");

        // setCertificate(true) writes siteCertificate() into certifikat, and false empties it.
        e.setCertificate(true);
        QCOMPARE(e.workingRow().asString(u"certifikat"), siteCertificate());
        e.setCertificate(false);
        // The row is posted so the working table can be read back by SQL.
        e.workingRow().post();
        // Emptied, not absent.
        QCOMPARE(m_f->working("concat('[', certifikat, ']')"), QStringLiteral("[]"));
    }

    void backForgetsAndCloseCloses() {
        const int id = m_f->insertTicket("2025-05-06", 3);
        m_editor = std::make_unique<TicketEditor>(m_f->context());
        m_editor->setTicketId(id);
        m_editor->open();
        m_editor->workingRow().setString(u"spz", QStringLiteral("ZMĚNA"));
        // back() drops the unposted plate change, and close() then closes the row and the list and
        // leaves stamps suppressed.
        m_editor->back();
        m_editor->close();
        QVERIFY(!m_editor->workingRow().isOpen());
        QVERIFY(!m_editor->commodityList().isOpen());
        QVERIFY(m_editor->stampsSuppressed());
        // Neither the working table nor vazlab received the discarded plate.
        QCOMPARE(m_f->working("spz"), QStringLiteral("1AB 2345"));
        QCOMPARE(m_f->ticket(id, "spz"), QStringLiteral("1AB 2345"));
        // Nothing to look up or compute in a closed row.
        QCOMPARE(int(m_editor->commodityByCode()), int(TicketEditor::Lookup::Skipped));
        // Called on a closed row, netWeightRule must return without throwing; no check follows.
        m_editor->netWeightRule(Weight::Gross);
    }
};

// Runs the suite with a core application only, no widgets.
QTEST_GUILESS_MAIN(TestTicketEditor)
#include "tst_ticket_editor.moc"
