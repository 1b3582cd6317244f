// The entry form window: its controls, the bound edits, focus-driven look-ups, Enter as Tab,
// the save through "Uložit" and a reading the user overtakes by leaving the form.
#include "lookup/addressbookdialog.h"
#include "support/childbyname.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"
#include "util/cp1250.h"
#include "vocabulary/ticketrules.h"
#include "widgets/dateedit.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using namespace vaha::tickets;
using namespace vaha::vocabulary;
using vaha::test::TicketFixture;

namespace {

// Sends one key press and release per character. The key code is the character's upper-case code
// point, and the event text is the character itself, so lower case and letters such as 'š' reach
// the edit exactly as typed.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// Returns an empty name when no widget has focus, so the comparisons fail with a readable value
// instead of crashing.
QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

// initTestCase builds one fixture, address book and form, and every test function shares them,
// running in declaration order. openForm resets the form to a given ticket. m_boxes records each
// message box shown, and cleanup requires it to be empty, so a test that expects a box must take
// it.
class TestEntryForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // This is the scale exchange folder named by cestaVaha. Tests write the scale's answer,
    // aktualni.log, into it.
    QString m_exchange;
    // m_f is declared before m_form, so it is destroyed after the form that uses its context.
    std::unique_ptr<TicketFixture> m_f;
    std::unique_ptr<lookup::AddressBookDialog> m_book;
    std::unique_ptr<TicketEntryForm> m_form;
    ui::ModalRecorder m_boxes;

    // The form's TicketEditor, which holds the working row the tests read and write directly.
    TicketEditor& logic() { return m_form->logic(); }
    // A control of the form by its object name.
    template <typename T = QWidget> T* child(const QString& name) {
        // Looks the control up under the current form on every call, so callers need not keep
        // pointers between steps.
        return test::childNamed<T>(m_form.get(), name);
    }

    // A form a previous test left open is rejected first, so the ticket always loads into a closed
    // form.
    void openForm(int id) {
        if (m_form->isVisible())
            m_form->reject();
        m_form->setTicketId(id);
        m_form->show();
        m_form->activateWindow();
        // On failure these QVERIFYs return only from openForm; the calling test records the
        // failure and keeps running.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QVERIFY(logic().workingRow().isEditing());
    }

    // Without a window manager nothing gives the form back the activation a modal dialog
    // took; its focus widget, set while it was inactive, takes the focus then.
    void reactivate() {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

private Q_SLOTS:
    void initTestCase() {
        // The Czech locale gives the decimal comma that values such as "20,3" and "12,5" rely on.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        const QString dir = test::makeTempDir(m_tmp);
        m_exchange = dir + QStringLiteral("/vaha");
        QDir().mkpath(m_exchange);
        // The ini and warehouse files are written in cp1250, so the Czech warehouse names read
        // back as the combo shows them, for example "02 Sila Kojetín".
        test::writeFile(
            dir + QStringLiteral("/vahaPLX.ini"),
            cp1250::encode(QStringLiteral("[VAHA]\r\ncestaVaha=%1\r\n").arg(m_exchange)));
        test::writeFile(
            dir + QStringLiteral("/sklady.txt"),
            cp1250::encode(QStringLiteral("01;Sklad Hrušovany\r\n02;Sila Kojetín\r\n")));
        QDir::setCurrent(dir); // sklady.txt and aa.txt
        m_f = std::make_unique<TicketFixture>();
        // Seeds the partners and commodities that the look-up tests search for.
        m_f->seedLookups();
        m_book = std::make_unique<lookup::AddressBookDialog>();
        m_form = std::make_unique<TicketEntryForm>(m_f->context());
        m_form->setAddressBook(m_book.get());
        m_form->loadSettings(dir + u'/');
        m_boxes.clear(); // the program directory of the test has no vahaPLX.ini
    }

    void cleanup() {
        // Every box a test expects must be taken with m_boxes.take(); any box left over fails the
        // test that showed it.
        QCOMPARE(m_boxes.take().size(), 0);
        // A wait cursor still set after a test means a reading or save did not restore it.
        QVERIFY(!QApplication::overrideCursor());
    }

    void controlPositions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        // Each control's position relative to the form. The test also requires the form as the
        // direct parent, so a control nested in a group box would fail.
        const QList<std::pair<const char*, QPoint>> controls{
            {"DBDateEdit1", {78, 30}},       {"DBRadioGroup1", {78, 68}},
            {"EditICO", {368, 32}},          {"DBEditSmlouva", {448, 166}},
            {"DBEdit16", {78, 216}},         {"DBEdit12", {78, 257}},
            {"DBEdit13", {222, 257}},        {"DBEdit14", {78, 284}},
            {"EditBrutto", {506, 440}},      {"EditTara", {618, 440}},
            {"EditNetto", {733, 440}},       {"DBEdit22", {846, 440}},
            {"DBEdit27", {81, 366}},         {"DBEdit28", {147, 366}},
            {"DBEdit29", {221, 366}},        {"DBEdit30", {293, 366}},
            {"DBEdit31", {373, 369}},        {"RxDBComboBoxSklad", {564, 364}},
            {"DBEdit4", {639, 32}},          {"DBEdit6", {513, 32}},
            {"DBEdit7", {448, 59}},          {"DBEdit8", {448, 81}},
            {"DBEdit9", {448, 105}},         {"DBEdit10", {448, 132}},
            {"DBEdit11", {506, 132}},        {"DBEdit15", {402, 488}},
            {"DBEdit17", {167, 216}},        {"DBEdit18", {310, 216}},
            {"EditPOZNAMKA", {82, 488}},     {"DBEdit24", {82, 525}},
            {"DBEditCertifikat", {82, 430}}, {"ButtonA", {455, 28}},
            {"Button2", {594, 523}},         {"Button1", {715, 523}},
            {"ButtonK", {120, 214}},         {"Button5", {506, 409}},
            {"Button6", {618, 409}},         {"Button7", {733, 409}},
            {"CheckBox1", {273, 432}},       {"ButtonS", {578, 164}},
            {"DBEdit1", {240, 32}}};
        for (const auto& [name, pos] : controls)
            QTest::newRow(name) << QString::fromLatin1(name) << pos;
    }
    void controlPositions() {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QWidget* w = child(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), m_form.get());
        QCOMPARE(w->pos(), position);
    }

    void windowTabOrderAndFonts() {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Fvstup"));
        // The form's size and its 8-point base font; the weight fields, the warehouse combo and
        // two buttons use 10 points, and the type radio uses 11.
        QCOMPARE(m_form->size(), QSize(944, 561));
        QCOMPARE(m_form->font().pointSize(), 8);
        for (const char* name : {"EditBrutto", "EditTara", "EditNetto", "DBEdit22",
                                 "RxDBComboBoxSklad", "ButtonK", "ButtonS"})
            QCOMPARE(child(QString::fromLatin1(name))->font().pointSize(), 10);
        QCOMPARE(child<QRadioButton>("DBRadioGroup1_0")->font().pointSize(), 11);
        QCOMPARE(child<QRadioButton>("DBRadioGroup1_0")->text(), QStringLiteral("01  příjem"));
        QCOMPARE(child<QRadioButton>("DBRadioGroup1_1")->text(), QStringLiteral("04  výdej"));
        QCOMPARE(child<QComboBox>("RxDBComboBoxSklad")->maxVisibleItems(), 10);
        QVERIFY(child<QComboBox>("RxDBComboBoxSklad")->isEditable());
        QCOMPARE(child<QComboBox>("RxDBComboBoxSklad")->itemText(1),
                 QStringLiteral("02 Sila Kojetín"));
        const QStringList expected{
            "DBDateEdit1",   "DBRadioGroup1_0", "DBRadioGroup1_1",   "EditICO",
            "DBEditSmlouva", "DBEdit16",        "DBEdit12",          "DBEdit13",
            "DBEdit14",      "EditBrutto",      "EditTara",          "EditNetto",
            "DBEdit22",      "DBEdit27",        "DBEdit28",          "DBEdit29",
            "DBEdit30",      "DBEdit31",        "RxDBComboBoxSklad", "DBEdit4",
            "DBEdit6",       "DBEdit7",         "DBEdit8",           "DBEdit9",
            "DBEdit10",      "DBEdit11",        "DBEdit15",          "DBEdit17",
            "DBEdit18",      "EditPOZNAMKA",    "DBEdit24",          "DBEditCertifikat",
            "ButtonA",       "Button2",         "Button1",           "ButtonK",
            "Button5",       "Button6",         "Button7",           "CheckBox1",
            "ButtonS",       "DBEdit1"};
        QStringList order;
        // Walks the focus chain once around, starting and ending at the date edit. Only listed
        // names are recorded, and only on their first visit, so other children and repeated visits
        // leave the order unchanged.
        QWidget* w = child<ui::DateEdit>("DBDateEdit1");
        do {
            if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != child<ui::DateEdit>("DBDateEdit1"));
        QCOMPARE(order, expected);
        for (const char* name : {"DBEdit4", "DBEdit6", "DBEdit7", "DBEdit17", "DBEdit1"})
            QVERIFY(child<QLineEdit>(QString::fromLatin1(name))->isReadOnly());
    }

    void newTicketAndTypeChoice() {
        openForm(0);
        // DBEdit1 shows the ticket number: 0 for a new ticket, and 1 once it has been saved below.
        QCOMPARE(child<QLineEdit>("DBEdit1")->text(), QStringLiteral("0"));
        QVERIFY(
            !child<QRadioButton>("DBRadioGroup1_0")->isChecked()); // "01  příjem" is no stored type
        QVERIFY(!child<QRadioButton>("DBRadioGroup1_1")->isChecked());
        QCOMPARE(child<ui::DateEdit>("DBDateEdit1")->date(), QDate::currentDate());
        // On a new ticket Brutto can be pressed, and no gross time is stamped yet.
        QVERIFY(child<QPushButton>("Button5")->isEnabled());
        QVERIFY(logic().workingRow().isNull(u"datbrutto"));
        // On the button's text, where a radio button takes clicks.
        QTest::mouseClick(child<QRadioButton>("DBRadioGroup1_1"), Qt::LeftButton, {},
                          QPoint(10, child<QRadioButton>("DBRadioGroup1_1")->height() / 2));
        // Clicking the second radio stores the departure type value in typdokladu.
        QCOMPARE(logic().workingRow().asString(u"typdokladu"), typeDepartureStored());
        child<QComboBox>("RxDBComboBoxSklad")->setFocus();
        child<QComboBox>("RxDBComboBoxSklad")->setCurrentIndex(0);
        // The save may wait for another workstation: the wait cursor shows while it runs.
        bool waitCursorAtCommit = false;
        db::Connection& c = m_f->context().connection;
        // The observer is replaced only for the save, to check the cursor at the moment the commit
        // is sent. It is restored right afterwards, so later tests record statements as before.
        c.setStatementObserver([&](const QString& s) {
            m_f->statements.append(s);
            if (s == u"commit")
                waitCursorAtCommit = QApplication::overrideCursor() &&
                                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); // "Uložit"
        c.setStatementObserver([this](const QString& s) { m_f->statements.append(s); });
        QVERIFY(waitCursorAtCommit);
        QVERIFY(!m_form->isVisible());
        // The save writes aa.txt into the current directory, which is the temporary folder set in
        // initTestCase.
        QVERIFY(QFileInfo::exists(QStringLiteral("aa.txt")));
        const int id = int(m_f->db().scalarInt("select max(id) from vazlab"));
        // The first saved ticket gets number 1, and the warehouse is stored as the combo's text,
        // code included.
        QCOMPARE(m_f->ticket(id, "concat(cislodokla,'|',sklad)"),
                 QStringLiteral("1|01 Sklad Hrušovany"));

        // Reopening the saved ticket checks that the type, the number and the warehouse load back
        // into the controls.
        openForm(id);
        QVERIFY(child<QRadioButton>("DBRadioGroup1_1")->isChecked());
        QCOMPARE(child<QLineEdit>("DBEdit1")->text(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>("RxDBComboBoxSklad")->currentIndex(), 0);
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton); // "Zpět"
        QVERIFY(!m_form->isVisible());
        // Zpět closes the form without saving and leaves the working row closed.
        QVERIFY(!logic().workingRow().isOpen());
    }

    void partnerByIcoOnLeaving_data() {
        // `next` is where the focus goes after EditICO, and `focus` is where it must end. A known
        // ico moves on to Smlouva and fills the partner. An unknown ico brings the focus back.
        // Heading for Zpět or Adresář, or leaving the field empty, fills no partner.
        QTest::addColumn<QString>("ico");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("partner");
        QTest::newRow("known: to Smlouva") << "12345678"
                                           << "DBEdit16"
                                           << "DBEditSmlouva"
                                           << "Zemědělská a.s.";
        QTest::newRow("unknown: back") << "99999999"
                                       << "DBEdit16"
                                       << "EditICO"
                                       << "";
        QTest::newRow("towards Zpět") << "12345678"
                                      << "Button1"
                                      << "Button1"
                                      << "";
        QTest::newRow("towards Adresář") << "12345678"
                                         << "ButtonA"
                                         << "ButtonA"
                                         << "";
        QTest::newRow("empty") << ""
                               << "DBEdit16"
                               << "DBEdit16"
                               << "";
    }
    void partnerByIcoOnLeaving() {
        QFETCH(QString, ico);
        QFETCH(QString, next);
        QFETCH(QString, focus);
        QFETCH(QString, partner);
        openForm(0);
        // Both moves use TabFocusReason, so the form's focus-driven look-up treats them as the
        // user tabbing.
        child<QLineEdit>("EditICO")->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(child<QLineEdit>("EditICO"), ico);
        child(next)->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusName(), focus);
        // The typed ico reaches the working row even when the look-up finds nothing.
        QCOMPARE(logic().workingRow().asString(u"ico"), ico); // written before the look-up ran
        QCOMPARE(child<QLineEdit>("DBEdit7")->text(), partner);
    }

    void addressBook() {
        openForm(0);
        child<QLineEdit>("EditICO")->setFocus();
        // The address book is modal, so its steps are queued on a zero timer before the click that
        // opens it. The timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, this, [this] {
            QVERIFY(QApplication::activeModalWidget() == m_book.get());
            QVERIFY(m_book->partnerList()->locate(u"ico", QStringLiteral("87654321")));
            test::childNamed<QPushButton>(m_book.get(), "Button1")->click(); // "Převzít"
        });
        QTest::mouseClick(child<QPushButton>("ButtonA"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("DBEdit7")->text(), QStringLiteral("Mlýn Kojetín s.r.o."));
        QCOMPARE(child<QLineEdit>("DBEdit6")->text(), QStringLiteral("CZ87654321"));
        QCOMPARE(child<QLineEdit>("DBEdit9")->text(), QStringLiteral("Mlýnská 12"));
        reactivate();
        // After a partner is taken, the focus moves on to the contract field.
        QCOMPARE(focusName(), QStringLiteral("DBEditSmlouva"));

        QTimer::singleShot(0, this, [this] {
            QVERIFY(m_book->partnerList()->locate(u"ico", QStringLiteral("12345678")));
            test::childNamed<QPushButton>(m_book.get(), "Button2")
                ->click(); // "Zpět": nothing taken
        });
        QTest::mouseClick(child<QPushButton>("ButtonA"), Qt::LeftButton);
        // When the dialog is left with Zpět, the partner taken before stays unchanged.
        QCOMPARE(child<QLineEdit>("DBEdit7")->text(), QStringLiteral("Mlýn Kojetín s.r.o."));
    }

    void commodity() {
        openForm(0);
        child<QLineEdit>("DBEdit16")->setFocus();
        // Typing the code and tabbing out runs the look-up: the name fills DBEdit18, and the focus
        // skips to DBEdit12.
        QTest::keyClicks(child<QLineEdit>("DBEdit16"), "RE");
        QTest::keyClick(child<QLineEdit>("DBEdit16"), Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>("DBEdit18")->text(), QStringLiteral("Řepka olejná"));
        QCOMPARE(focusName(), QStringLiteral("DBEdit12"));

        // "K": the search dialog over the commodity list, accepted.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtemplate"));
            // The search text "pšen" matches the wheat row, so accepting takes PS with
            // nomenclature 1001.
            typeText(edit, QStringLiteral("pšen"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btok")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>("ButtonK"), Qt::LeftButton);
        QCOMPARE(logic().workingRow().asString(u"komodita") + u'|' +
                     logic().workingRow().asString(u"nomenkla"),
                 QStringLiteral("PS|1001"));
        QCOMPARE(child<QLineEdit>("DBEdit18")->text(), QStringLiteral("Pšenice potravinářská"));
        reactivate();
        // After an accepted search, the focus ends on DBEdit12, just as after a typed code.
        QCOMPARE(focusName(), QStringLiteral("DBEdit12"));

        // Cancelled: the focus goes to the commodity code.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btcancel")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>("ButtonK"), Qt::LeftButton);
        reactivate();
        QCOMPARE(focusName(), QStringLiteral("DBEdit16"));
        // A cancelled search leaves the previously taken commodity in place.
        QCOMPARE(logic().workingRow().asString(u"komodita"), QStringLiteral("PS"));
    }

    void weightsTypedEnterAndCertificate() {
        openForm(0);
        child<QLineEdit>("EditBrutto")->setFocus();
        child<QLineEdit>("EditBrutto")->selectAll();
        // selectAll makes the digit replace the shown value, and that single digit already stamps
        // the gross time.
        QTest::keyClick(child<QLineEdit>("EditBrutto"), Qt::Key_3);
        QVERIFY(!logic().workingRow().isNull(u"datbrutto")); // one digit stamps
        // The digit 3 followed by "0,5" gives 30,5. Minus the tare 10,2 typed below, that leaves
        // the netto 20,3.
        QTest::keyClicks(child<QLineEdit>("EditBrutto"), "0,5");
        QTest::keyClick(child<QLineEdit>("EditBrutto"),
                        Qt::Key_Return); // Enter moves on as Tab does
        QCOMPARE(focusName(), QStringLiteral("EditTara"));
        QCOMPARE(child<QLineEdit>("EditNetto")->text(), QStringLiteral("0")); // no tare yet
        child<QLineEdit>("EditTara")->selectAll();
        QTest::keyClicks(child<QLineEdit>("EditTara"), "10,2");
        QTest::keyClick(child<QLineEdit>("EditTara"), Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>("EditNetto")->text(), QStringLiteral("20,3"));
        QCOMPARE(logic().workingRow().displayText(u"netto"), QStringLiteral("20,3"));

        child<QLineEdit>("DBEdit12")->setFocus();
        // Key_Enter on the keypad moves the focus on, just as Return did in EditBrutto.
        QTest::keyClick(child<QLineEdit>("DBEdit12"), Qt::Key_Enter);
        QCOMPARE(focusName(), QStringLiteral("DBEdit13"));
        child<QCheckBox>("CheckBox1")->setFocus();
        QTest::keyClick(child<QCheckBox>("CheckBox1"), Qt::Key_Return);
        // On the certificate check box, Return does not move the focus.
        QCOMPARE(focusName(), QStringLiteral("CheckBox1"));
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("DBEditCertifikat")->text(), siteCertificate());
        // Unticking clears the shown certificate, yet the column stays non-NULL, as the next check
        // shows.
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("DBEditCertifikat")->text(), QString());
        QVERIFY(!logic().workingRow().isNull(u"certifikat"));

        // Text that is no number keeps the focus in its edit, with the conversion error.
        child<QLineEdit>("EditNetto")->setFocus();
        // Adding "x" to the netto "20,3" makes "20,3x". Leaving the edit is refused with one
        // message, and the focus comes back later, which is why QTRY_COMPARE is used.
        QTest::keyClicks(child<QLineEdit>("EditNetto"), "x");
        child<QLineEdit>("DBEdit22")->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("EditNetto"));
        const auto boxes = m_boxes.take();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Hodnota „20,3x“ v poli NETTO není číslo."));
        // The valid value is put back so that Zpět can close the form.
        child<QLineEdit>("EditNetto")->setText(QStringLiteral("20,3"));
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    }

    // A save that cannot be done keeps the form as the operator had it; "Uložit" once the cause
    // is gone saves the ticket once and closes the form.
    void aRefusedSaveKeepsTheForm() {
        openForm(0);
        child<QLineEdit>("DBEdit12")->setFocus();
        QTest::keyClicks(child<QLineEdit>("DBEdit12"), "2B3 4567");
        child<QLineEdit>("EditBrutto")->setFocus();
        child<QLineEdit>("EditBrutto")->selectAll();
        QTest::keyClicks(child<QLineEdit>("EditBrutto"), "30500");
        child<QLineEdit>("EditPOZNAMKA")->setFocus();
        QTest::keyClicks(child<QLineEdit>("EditPOZNAMKA"), "neztratit");
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        const QString stamp = logic().workingRow().asString(u"datbrutto");
        QVERIFY(!stamp.isEmpty());
        QFile::remove(QStringLiteral("aa.txt"));
        // A directory named aa.txt makes the script file impossible to write, so the save is
        // refused after all the operator's entries are in.
        QDir().mkpath(QStringLiteral("aa.txt")); // the script file cannot be written
        // The row count before the first attempt proves that the second save inserts exactly one
        // row.
        const qint64 before = m_f->db().scalarInt("select count(*) from vazlab");
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); // "Uložit"
        auto boxes = m_boxes.take();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Soubor se skriptem uložení")),
                 qPrintable(boxes[0].text));
        QVERIFY(m_form->isVisible());
        QVERIFY(logic().workingRow().isEditing());
        QVERIFY(!child<QLineEdit>("EditPOZNAMKA")->isReadOnly());
        QCOMPARE(child<QLineEdit>("DBEdit12")->text(), QStringLiteral("2B3 4567"));
        QCOMPARE(child<QLineEdit>("EditBrutto")->text(), QStringLiteral("30500"));
        QCOMPARE(child<QLineEdit>("EditPOZNAMKA")->text(), QStringLiteral("neztratit"));
        QCOMPARE(child<QLineEdit>("DBEditCertifikat")->text(), siteCertificate());
        QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
        // The failed attempt does not renew the gross time stamp.
        QCOMPARE(logic().workingRow().asString(u"datbrutto"), stamp);

        // Removing the directory clears the cause, so the second Uložit succeeds.
        QDir().rmdir(QStringLiteral("aa.txt"));
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); // "Uložit" again
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_f->db().scalarInt("select count(*) from vazlab"), before + 1);
        QCOMPARE(
            m_f->db().scalar("select concat_ws('|', spz, brutto, poznamka, certifikat, "
                             "datbrutto) from vazlab where poznamka = 'neztratit'"),
            QStringLiteral("2B3 4567|30500.0000|neztratit|%1|%2").arg(siteCertificate(), stamp));
    }

    // Another workstation changed the ticket meanwhile: the question names the changed columns,
    // and the operator keeps the form, takes the stored ticket or saves their own values.
    void anotherWorkstationsChange_data() {
        // `choice` is the index of the question button picked: 0 keeps the form, 1 takes the
        // stored ticket, 2 saves the form's values. Only choice 2 closes the form; it writes the
        // note "moje" with tara 0, replacing the 12.5 the other workstation stored.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored"); // tara|poznamka afterwards
        QTest::addColumn<QString>("shown");  // the note in the form afterwards, if open
        QTest::newRow("keep in the form") << 0 << false << "12.5000|původní"
                                          << "moje";
        QTest::newRow("take the stored ticket") << 1 << false << "12.5000|původní"
                                                << "původní";
        QTest::newRow("save mine on purpose") << 2 << true << "0.0000|moje"
                                              << "";
    }
    void anotherWorkstationsChange() {
        QFETCH(int, choice);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // Each data row gets its own ticket number, 40 + choice, in the shared database.
        const int id =
            m_f->insertTicket("2030-01-02", 40 + choice, "poznamka, tara", "'původní', 0");
        openForm(id);
        child<QLineEdit>("EditPOZNAMKA")->setFocus();
        child<QLineEdit>("EditPOZNAMKA")->selectAll();
        QTest::keyClicks(child<QLineEdit>("EditPOZNAMKA"), "moje");
        // This direct update plays the other workstation's change, made after the form loaded the
        // ticket.
        m_f->db().exec(QStringLiteral("update vazlab set tara = 12.5 where id = %1").arg(id));
        QStringList buttons;
        // The recorder answers the question with `choice` and keeps the button texts for the check
        // below. It is reset after the click, so later boxes get no scripted answer.
        m_boxes.onQuestion = [&](const ui::ShownBox&, const QStringList& b) {
            buttons = b;
            return choice;
        };
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); // "Uložit"
        m_boxes.onQuestion = {};
        const auto boxes = m_boxes.take();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, ui::BoxKind::Question);
        // The message names the TARA column, with the stored value in Czech format, 12,5.
        QVERIFY2(boxes[0].text.contains(QStringLiteral("TARA: nyní uloženo „12,5“")) &&
                     boxes[0].text.contains(QStringLiteral("ve sloupcích TARA.")),
                 qPrintable(boxes[0].text));
        QCOMPARE(buttons, QStringList({"Ponechat ve formuláři", "Převzít uložený lístek",
                                       "Uložit moje hodnoty"}));
        QCOMPARE(m_form->isVisible(), !closed);
        QCOMPARE(m_f->ticket(id, "concat(tara, '|', poznamka)"), stored);
        if (!closed) {
            QVERIFY(logic().workingRow().isEditing());
            QCOMPARE(child<QLineEdit>("EditPOZNAMKA")->text(), shown);
            // Zpět closes the form that is still open, so the next test starts from a closed form.
            QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton); // "Zpět"
        }
    }

    // The certificate box shows whether the ticket carries a certificate: a new ticket starts
    // unticked, a loaded one shows its own, and typing or emptying the field moves the box.
    // The number comes from vahaPLX.ini when the site names one there.
    void certificateBoxMatchesTheField() {
        openForm(0);
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("DBEditCertifikat")->text(), siteCertificate());
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton); // "Zpět"
        openForm(0);
        QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
        QCOMPARE(child<QLineEdit>("DBEditCertifikat")->text(), QString());
        // Number 50 keeps this ticket apart from those of anotherWorkstationsChange in the same
        // database.
        const int with = m_f->insertTicket("2030-01-02", 50, "certifikat", "'CERT-1'");
        openForm(with);
        QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
        child<QLineEdit>("DBEditCertifikat")->setFocus();
        child<QLineEdit>("DBEditCertifikat")->clear();
        child<QLineEdit>("DBEdit22")->setFocus();
        // Emptying the field and leaving it unticks the box; typing into it and leaving ticks the
        // box again.
        QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
        child<QLineEdit>("DBEditCertifikat")->setFocus();
        child<QLineEdit>("DBEditCertifikat")->insert(QStringLiteral("RUČNĚ"));
        child<QLineEdit>("DBEdit22")->setFocus();
        QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);

        // The site's own number.
        const QString dir = QDir::currentPath() + QStringLiteral("/jina");
        QDir().mkpath(dir);
        test::writeFile(dir + QStringLiteral("/vahaPLX.ini"),
                        cp1250::encode(QStringLiteral("[VAHA]\r\ncestaVaha=%1\r\nCertifikat= "
                                                      "EU-ISCC-Cert-CZ999-00000001 \r\n")
                                           .arg(m_exchange)));
        m_form->loadSettings(dir + u'/');
        openForm(0);
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("DBEditCertifikat")->text(),
                 QStringLiteral("EU-ISCC-Cert-CZ999-00000001"));
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); // "Uložit"
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_f->db().scalar("select certifikat from vazlab order by id desc limit 1"),
                 QStringLiteral("EU-ISCC-Cert-CZ999-00000001"));
        // After the save closes the form, the box is shown unticked again.
        QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
        // Reloads the original settings, so later tests see no site certificate.
        m_form->loadSettings(QDir::currentPath() + u'/');
    }

    void readingsFromTheWindow() {
        openForm(0);
        // "Netto" without an answer.
        QTest::mouseClick(child<QPushButton>("Button7"), Qt::LeftButton);
        auto boxes = m_boxes.take();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, ui::BoxKind::Information);
        QCOMPARE(boxes[0].caption, QStringLiteral("Vážní listy PLX"));
        QCOMPARE(boxes[0].text, QStringLiteral("Váha není autorizována."));

        // "Brutto" answered while it waits: the weight shows, the focus stays on the button.
        // Meanwhile the window runs with the wait cursor, the other weighing buttons wait and
        // a second press of "Brutto" starts nothing.
        QTimer::singleShot(100, this, [this] {
            // The answer is written 100 ms into the wait, so the checks below run while the
            // reading is still pending. The value 30500 shows as 30,5.
            test::writeFile(m_exchange + QStringLiteral("/aktualni.log"), "1;2;30500|A1\r\n");
        });
        child<QPushButton>("Button5")->setFocus();
        QTest::mouseClick(child<QPushButton>("Button5"), Qt::LeftButton);
        QVERIFY(logic().readingPending());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(!child<QPushButton>("Button6")->isEnabled() &&
                !child<QPushButton>("Button7")->isEnabled());
        // A second press while a reading is pending starts nothing; the one answer still fills
        // Brutto.
        QTest::mouseClick(child<QPushButton>("Button5"), Qt::LeftButton);
        QTRY_COMPARE(child<QLineEdit>("EditBrutto")->text(), QStringLiteral("30,5"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(child<QPushButton>("Button6")->isEnabled() &&
                child<QPushButton>("Button7")->isEnabled());
        QCOMPARE(focusName(), QStringLiteral("Button5"));

        // "Tara" pending while the user leaves with "Zpět": nothing is written afterwards.
        QTimer::singleShot(150, this, [this] {
            QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
        });
        QTimer::singleShot(250, this, [this] {
            test::writeFile(m_exchange + QStringLiteral("/aktualni.log"), "1;2;10200\r\n");
        });
        QTest::mouseClick(child<QPushButton>("Button6"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // After the wait, the answer file is still there and the working row's tara is still 0, so
        // the late answer was not taken.
        QTest::qWait(400);
        QVERIFY(QFileInfo::exists(m_exchange + QStringLiteral("/aktualni.log")));
        QCOMPARE(m_f->working("tara"), QStringLiteral("0.0000"));
        // The file is removed so that no later reading finds this answer.
        QFile::remove(m_exchange + QStringLiteral("/aktualni.log"));
    }

    void refusedAndDisabled() {
        // An invalid workstation number: the form does not open, nothing is sent.
        m_f->context().workstation = QStringLiteral("3;x");
        m_f->statements.clear();
        QCOMPARE(m_form->exec(), int(QDialog::Rejected));
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_f->statements, QStringList());
        QCOMPARE(m_boxes.take().size(), 1);
        m_f->context().workstation = QStringLiteral("3");

        // A second program with the same number: its form does not open, the message says why.
        {
            // A second context on the same database, claiming workstation 3, which the fixture
            // already holds.
            AppContext second;
            second.connection.setHost(test::TestDatabase::host());
            second.connection.setPort(test::TestDatabase::port());
            second.connection.setDatabase(m_f->db().name());
            second.workstation = QStringLiteral("3");
            TicketEntryForm other(second);
            // Anything recorded before exec is dropped, so the single box counted is the
            // refusal's.
            m_boxes.clear();
            QCOMPARE(other.exec(), int(QDialog::Rejected));
            QVERIFY(!other.isVisible());
            const auto boxes = m_boxes.take();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Číslo pracoviště 3 (CisloPC) už "
                                                             "používá jiný spuštěný program")),
                     qPrintable(boxes[0].text));
        }

        // Without cestaVaha the three scale buttons cannot be pressed.
        QTemporaryDir empty;
        // An ini without cestaVaha. The form keeps these settings afterwards, and this is the last
        // test function.
        test::writeFile(empty.path() + QStringLiteral("/vahaPLX.ini"), "[VAHA]\r\n");
        m_form->loadSettings(empty.path() + u'/');
        QVERIFY(!child<QPushButton>("Button5")->isEnabled());
        QVERIFY(!child<QPushButton>("Button6")->isEnabled());
        QVERIFY(!child<QPushButton>("Button7")->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots in declaration
// order.
QTEST_MAIN(TestEntryForm)
#include "tst_entry_form.moc"
