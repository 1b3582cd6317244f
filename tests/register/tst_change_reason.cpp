// A change to a closed ticket (both weights set) asks for its reason before the save: cancelled
// or empty saves nothing, given it goes into the register with the ticket's new version. An
// open ticket is saved without the question.
#include "db/query.h"
#include "support/childbyname.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/changereason.h"
#include "tickets/changereasondialog.h"
#include "tickets/ticketentryform.h"
#include "util/cp1250.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

class TestChangeReason : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    std::unique_ptr<TicketFixture> m_f;
    std::unique_ptr<TicketEntryForm> m_form;

    // Opens ticket `id`, types a note and presses "Uložit"; `answer` plays the reason dialog
    // (nullptr: no dialog may come). Whether the form closed (saved).
    bool changeNote(int id, const std::function<int(QDialog&)>& answer, QStringList& dialogs) {
        ui::ModalRecorder modal;
        modal.onDialog = [&](QDialog& dialog) {
            if (!answer)
                return int(QDialog::Rejected);
            return answer(dialog);
        };
        m_form->setTicketId(id);
        m_form->show();
        auto* note = test::child<QLineEdit>(m_form.get(), "EditPOZNAMKA");
        note->setFocus();
        note->selectAll();
        QTest::keyClicks(note, QStringLiteral("x"));
        QTest::mouseClick(test::child<QPushButton>(m_form.get(), "Button2"), Qt::LeftButton);
        dialogs = modal.dialogs;
        const bool closed = !m_form->isVisible();
        if (!closed)
            m_form->reject();
        return closed;
    }
    QString lastReason(int id) {
        return m_f->db().scalar(QStringLiteral("select concat(verze, ':', duvod) from "
                                               "vazlabregistr where idlistku = %1 order by verze "
                                               "desc limit 1")
                                    .arg(id));
    }

private Q_SLOTS:
    void initTestCase() {
        const QString dir =
            test::enterProgramFolder(m_tmp, "[VAHA]\r\ncestaVaha=\r\n", "01;Sklad\r\n");
        m_f = std::make_unique<TicketFixture>();
        m_form = std::make_unique<TicketEntryForm>(m_f->context());
        m_form->loadSettings(dir + u'/');
    }

    void closedTicket_data() {
        QTest::addColumn<QString>("weights"); // brutto, tara
        QTest::addColumn<bool>("closed");
        QTest::newRow("both weights") << "30500, 10200" << true;
        QTest::newRow("gross only") << "30500, 0" << false;
        QTest::newRow("tare only") << "0, 10200" << false;
        QTest::newRow("none") << "null, null" << false;
    }
    void closedTicket() {
        QFETCH(QString, weights);
        QFETCH(bool, closed);
        m_f->db().exec(QStringLiteral("delete from vazlab"));
        const int id = m_f->insertTicket("2031-01-02", 1, "brutto, tara", weights);
        db::Query q(&m_f->db().admin());
        q.addLine(QStringLiteral("select * from vazlab where id = %1").arg(id));
        q.open();
        QCOMPARE(isClosedTicket(RowSnapshot::ofCurrentRow(q)), closed);
    }

    void reasonIsAskedAndKept() {
        const int closedId = m_f->insertTicket("2031-01-02", 7, "brutto, tara", "30500, 10200");
        QStringList dialogs;

        // Cancelled: nothing saved, the form stays.
        QVERIFY(!changeNote(
            closedId, [](QDialog&) { return int(QDialog::Rejected); }, dialogs));
        QCOMPARE(dialogs, QStringList{QStringLiteral("ChangeReasonDialog")});
        QCOMPARE(m_f->ticket(closedId, "poznamka"), QString());

        // Empty (blanks only): "Uložit" stays disabled.
        bool okEnabled = true;
        QVERIFY(!changeNote(
            closedId,
            [&](QDialog& d) {
                test::child<QPlainTextEdit>(&d, "EditReason")->setPlainText("   \n ");
                okEnabled =
                    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
                return int(QDialog::Rejected);
            },
            dialogs));
        QVERIFY(!okEnabled);
        QCOMPARE(m_f->ticket(closedId, "poznamka"), QString());

        // Given: saved, the reason in the register with the new version.
        QVERIFY(changeNote(
            closedId,
            [&](QDialog& d) {
                test::child<QPlainTextEdit>(&d, "EditReason")
                    ->setPlainText(QStringLiteral("oprava poznámky\nna žádost řidiče"));
                okEnabled =
                    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
                return int(QDialog::Accepted);
            },
            dialogs));
        QVERIFY(okEnabled);
        QCOMPARE(m_f->ticket(closedId, "poznamka"), QStringLiteral("x"));
        // Version 1 is the ticket as the fixture inserted it.
        QCOMPARE(lastReason(closedId), QStringLiteral("2:oprava poznámky na žádost řidiče"));

        // An open ticket (no tare yet) is saved without the question.
        const int open = m_f->insertTicket("2031-01-03", 8, "brutto, tara", "30500, 0");
        QVERIFY(changeNote(open, nullptr, dialogs));
        QCOMPARE(dialogs, QStringList());
        QCOMPARE(lastReason(open), QStringLiteral("2:"));
    }
};

QTEST_MAIN(TestChangeReason)
#include "tst_change_reason.moc"
