// Bad numbers typed into the entry form's number fields, with the error boxes really shown and
// closed as an operator closes them (Enter on "OK"): each bad value is caught when its field is
// left, every time, not only the first.
#include "support/childbyname.h"
#include "support/entryformfolder.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using namespace vaha::tickets;

class TestNumberFields : public QObject {
    Q_OBJECT
    std::unique_ptr<test::EntryFormInFolder> m_entry;
    QTimer m_closer;
    QStringList m_shown; // texts of the boxes shown and closed

private Q_SLOTS:
    void initTestCase() {
        m_entry = std::make_unique<test::EntryFormInFolder>();
        // An operator reads each box and presses Enter on its "OK".
        m_closer.setInterval(10);
        connect(&m_closer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_shown.append(box->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_closer.start();
    }

    void leftByTabOrClick_data() {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("byTab");
        for (const char* field : {"DBEdit27", "EditBrutto", "EditTara", "EditNetto"}) {
            for (const bool modal : {false, true}) {
                const char* how = modal ? ", run modally as the list runs it" : "";
                QTest::addRow("%s, Tab%s", field, how)
                    << modal << QString::fromLatin1(field) << true;
                QTest::addRow("%s, click%s", field, how)
                    << modal << QString::fromLatin1(field) << false;
            }
        }
    }
    void leftByTabOrClick() {
        QFETCH(bool, modal);
        if (!modal) {
            typeBadValues();
            return;
        }
        // The main window runs the form modally: the boxes are modal over a modal window.
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            typeBadValues();
            ran = true;
            if (m_entry->form->isVisible())
                m_entry->form->reject();
        });
        m_entry->form->setTicketId(0);
        m_entry->form->exec();
        QVERIFY(ran);
    }

private:
    // Fails the running test when a bad value passes.
    void typeBadValues() {
        QFETCH(QString, field);
        QFETCH(bool, byTab);
        m_entry->form->setTicketId(0);
        m_entry->form->show();
        m_entry->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_entry->form.get()));
        auto* edit = m_entry->form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        auto* elsewhere = test::childNamed<QLineEdit>(m_entry->form.get(), "DBEdit22");
        const QString column = QHash<QString, QString>{
            {"DBEdit27", "VLHKOST"},
            {"EditBrutto", "BRUTTO"},
            {"EditTara", "TARA"},
            {"EditNetto", "NETTO"}}.value(field);
        edit->setFocus(Qt::TabFocusReason);
        m_shown.clear();
        const QStringList bad{"x", "1,2,3", "abc", "12a"};
        for (const QString& typed : bad) {
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            if (byTab)
                QTest::keyClick(edit, Qt::Key_Tab);
            else
                QTest::mouseClick(elsewhere, Qt::LeftButton);
            QTRY_COMPARE(m_shown.size(), int(bad.indexOf(typed)) + 1);
            // The activation the box took comes back here at once; that the form takes it back
            // by itself, on a real X server, is tst_number_fields_x11's part.
            QTest::qWait(20);
            m_entry->form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_entry->form.get()));
            QTRY_VERIFY2(QApplication::focusWidget() == edit,
                         qPrintable(QStringLiteral("%1 passed").arg(typed)));
            QCOMPARE(m_shown.last(),
                     QStringLiteral("Hodnota „%1“ v poli %2 není číslo.").arg(typed, column));
        }
        edit->selectAll();
        QTest::keyClicks(edit, "12,5");
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != edit);
        QCOMPARE(m_shown.size(), bad.size());
        QCOMPARE(edit->text(), QStringLiteral("12,5"));
        QTest::mouseClick(test::childNamed<QPushButton>(m_entry->form.get(), "Button1"),
                          Qt::LeftButton); // "Zpět"
        QVERIFY(!m_entry->form->isVisible());
    }
};

QTEST_MAIN(TestNumberFields)
#include "tst_number_fields.moc"
