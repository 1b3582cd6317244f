// Bad numbers typed into the entry form as an operator types them: on a real X server (run by
// tests/robustness/x-session, once bare and once with a window manager), every key and click
// sent through the server with xdotool, the error boxes really shown and closed by Enter or a
// click on "OK". Nothing here activates a window: each bad value must be caught when its field is
// left, every time, whatever gives the form its activation back after a box (or nothing does).
#include "support/childbyname.h"
#include "support/entryformfolder.h"
#include "support/testutil.h"
#include "tickets/ticketentryform.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using namespace vaha::tickets;

namespace {

// Sends input through the X server, as the keyboard and the mouse do.
bool xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool clickAt(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestNumberFieldsX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<test::EntryFormInFolder> m_entry;
    QTimer m_closer;
    bool m_closeByClick = false;
    QStringList m_shown; // texts of the boxes shown and closed
    QString m_closeFailed;

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(xdotool({QStringLiteral("version")}), "xdotool is missing (tools/install-deps)");
        m_entry = std::make_unique<test::EntryFormInFolder>();
        // The operator closes each box once it has the keyboard, as they see it come up. The
        // box runs its own loop inside the form's focus handling, so this runs from a timer.
        m_closer.setInterval(20);
        connect(&m_closer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->isActiveWindow() || !box->defaultButton())
                return;
            m_shown.append(box->text());
            const bool sent = m_closeByClick
                                  ? clickAt(box->defaultButton())
                                  : xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            if (!sent)
                m_closeFailed = QStringLiteral("xdotool could not close the box");
            // Once: the same box is not counted again while the server delivers the close.
            const QPointer<QMessageBox> shown(box);
            if (!QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }))
                m_closeFailed = QStringLiteral("the box stayed open");
        });
        m_closer.start();
    }

    void everyBadValueIsCaught_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("leaveByClick");
        QTest::addColumn<bool>("closeByClick");
        for (const char* field : {"DBEdit27", "EditBrutto"}) {
            for (const bool leaveByClick : {false, true}) {
                for (const bool closeByClick : {false, true}) {
                    QTest::addRow("%s, left by %s, box closed by %s", field,
                                  leaveByClick ? "a click" : "Tab",
                                  closeByClick ? "a click on OK" : "Enter")
                        << QString::fromLatin1(field) << leaveByClick << closeByClick;
                }
            }
        }
    }
    void everyBadValueIsCaught() {
        QFETCH(QString, field);
        QFETCH(bool, leaveByClick);
        QFETCH(bool, closeByClick);
        m_closeByClick = closeByClick;
        m_entry->form->setTicketId(0);
        m_entry->form->show();
        auto* edit = m_entry->form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        auto* elsewhere = test::childNamed<QLineEdit>(m_entry->form.get(), "DBEdit22");
        QVERIFY(QTest::qWaitForWindowExposed(m_entry->form.get()));
        // The operator clicks into the field: that activates the form (with or without a window
        // manager) and puts the cursor there.
        QVERIFY(clickAt(edit));
        QTRY_VERIFY(m_entry->form->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        m_shown.clear();
        const QStringList bad{"abc", "1,2,3", "x", "12a"};
        for (qsizetype i = 0; i < bad.size(); ++i) {
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
            QVERIFY(xdotool({QStringLiteral("type"), bad[i]}));
            QVERIFY(leaveByClick ? clickAt(elsewhere)
                                 : xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
            QTRY_VERIFY2(m_shown.size() == i + 1,
                         qPrintable(QStringLiteral("„%1“ passed").arg(bad[i])));
            QVERIFY2(m_closeFailed.isEmpty(), qPrintable(m_closeFailed));
            QCOMPARE(m_shown.last(), QStringLiteral("Hodnota „%1“ v poli %2 není číslo.")
                                         .arg(bad[i], field == u"DBEdit27" ? "VLHKOST" : "BRUTTO"));
            // Keys go on reaching the form whether it is active or not; unless it is, leaving
            // a field sends it no focus events and the next bad value is not caught.
            QTRY_VERIFY2(m_entry->form->isActiveWindow(), "the form is not active after the box");
            QTRY_COMPARE(QApplication::focusWidget(), edit);
        }
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("12,5")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
        QTRY_VERIFY(QApplication::focusWidget() != edit);
        QCOMPARE(m_shown.size(), bad.size());
        QCOMPARE(edit->text(), QStringLiteral("12,5"));
        QVERIFY(clickAt(test::childNamed<QPushButton>(m_entry->form.get(), "Button1"))); // "Zpět"
        QTRY_VERIFY(!m_entry->form->isVisible());
    }
};

QTEST_MAIN(TestNumberFieldsX11)
#include "tst_number_fields_x11.moc"
