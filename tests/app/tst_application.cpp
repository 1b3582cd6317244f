// What the window system receives from the program: title bars exactly as the windows and
// boxes name themselves, and Qt's own dialogs and menus in Czech. Runs on a virtual X server
// (xvfb-run, the xcb platform), because offscreen windows have no title bar to look at; the
// titles are read back with xprop as a window manager reads them.
#include "app/appsetup.h"
#include "app/startup.h"
#include "app/ticketlistwindow.h"
#include "lookup/addressbookdialog.h"
#include "site/appcontext.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

// _NET_WM_NAME of a shown window, as xprop prints it (octal escapes undone).
QString titleBar(QWidget* window) {
    // xprop runs as its own process and reads the property from the X server by window id, so the
    // result is what the server holds rather than what Qt believes the title to be.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
                 QStringLiteral("_NET_WM_NAME")});
    // A timeout or a nonzero exit gives a marker text instead of an empty string, so a failing
    // QCOMPARE prints xprop's own complaint.
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return QStringLiteral("<xprop failed: %1>")
            .arg(QString::fromLocal8Bit(xprop.readAllStandardError()));
    const QByteArray out = xprop.readAllStandardOutput().trimmed();
    // The value lies between the first quote and the final one; output without a quoted value, as
    // when the property is unset, is returned whole inside "<no title: ...>".
    const qsizetype open = out.indexOf('"');
    if (open < 0 || !out.endsWith('"'))
        return QStringLiteral("<no title: %1>").arg(QString::fromLocal8Bit(out));
    QByteArray bytes;
    // Walks the bytes between the two quotes and undoes xprop's escaping, so that the raw UTF-8
    // bytes can be decoded at the end.
    for (qsizetype i = open + 1; i < out.size() - 1; ++i) {
        // A backslash and an octal digit start a three-digit octal escape, e.g. \303 gives the
        // byte 0xC3 (3·64 + 0·8 + 3 = 195); i + 3 < size keeps all three digits inside the output.
        if (out[i] == '\\' && i + 3 < out.size() && out[i + 1] >= '0' && out[i + 1] <= '7') {
            bytes += char(out.mid(i + 1, 3).toInt(nullptr, 8));
            // Moves to the last digit; the loop's ++i then steps past it.
            i += 3;
        } else if (out[i] == '\\' && i + 1 < out.size() - 1) {
            // Any other backslash escapes the next character, such as a quote or a backslash,
            // which is copied as it is; a backslash just before the closing quote is kept.
            bytes += out[++i];
        } else {
            bytes += out[i];
        }
    }
    // Decoding only after every escape is undone keeps multi-byte letters whole.
    return QString::fromUtf8(bytes);
}

bool waitShown(QWidget* window) {
    return QTest::qWaitForWindowExposed(window, 10000);
}

// Shows a box through `show` and returns its title bar, closing it.
QString boxTitleBar(const std::function<void()>& show) {
    // Stays "<no box>" when no modal box ever appears, so the comparison names that failure.
    QString title = QStringLiteral("<no box>");
    QTimer poll;
    // show() runs a modal box whose own event loop blocks until it closes; this timer fires inside
    // that loop and is the only way to reach the box before show() returns.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        // Stopped first so that a later tick cannot read or close the box again while titleBar
        // waits for xprop.
        poll.stop();
        if (waitShown(box))
            title = titleBar(box);
        // Closing the box ends its event loop, so show() returns and the title read here is
        // returned.
        box->close();
    });
    poll.start(50);
    show();
    return title;
}

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Titles can be read only from a real X server; under any other platform the case stops at
    // once.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void titleBarsAreTheWindowsOwnCaptions() {
        TestDatabase db;
        QTemporaryDir place;
        // The logon settings go beside work/, and work/ is the current directory while the windows
        // exist.
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("work")));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")), db.logonSection());
        const QString previous = QDir::currentPath();
        QDir::setCurrent(place.filePath(QStringLiteral("work")));

        AppContext context;
        QString main, book;
        {
            // Records each message box shown while the windows are built; the test requires none
            // and prints the first one's text otherwise.
            ui::ModalRecorder boxes;
            app::TicketListWindow Fvaha(context);
            Fvaha.show();
            QVERIFY(waitShown(&Fvaha));
            main = titleBar(&Fvaha);
            lookup::AddressBookDialog Fnabadre(&Fvaha);
            Fnabadre.partnerList()->setConnection(&context.connection);
            Fnabadre.show();
            QVERIFY(waitShown(&Fnabadre));
            book = titleBar(&Fnabadre);
            QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.boxes().value(0).text));
        }
        // Restored once the windows are gone, before the comparisons below.
        QDir::setCurrent(previous);
        QCOMPARE(main, QStringLiteral("Fvaha"));
        QCOMPARE(book, QStringLiteral("Adresář"));
        // Without a parent, an information box and an error box carry different titles, as the two
        // expected values show.
        QCOMPARE(boxTitleBar([] {
                     ui::showMessage(nullptr, QStringLiteral("Není nová verze."),
                                     ui::BoxKind::Information);
                 }),
                 QStringLiteral("Vážní listy PLX"));
        QCOMPARE(
            boxTitleBar([] { ui::showError(nullptr, QStringLiteral("Field 'id' not found")); }),
            QStringLiteral("Váha PLX"));
    }

    // Qt's standard texts come from its translations; a context menu and a print dialog are
    // checked without being shown.
    void qtsOwnDialogsSpeakCzech() {
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // The shortcut after a tab is cut off, so "&Kopírovat\tCtrl+C" is compared as
        // "&Kopírovat".
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0);
        }
        QVERIFY2(texts.contains(QStringLiteral("&Kopírovat")), qPrintable(texts.join(u',')));
        QVERIFY2(texts.contains(QStringLiteral("&Vložit")), qPrintable(texts.join(u',')));

        QPrinter printer;
        QPrintDialog print(&printer);
        QCOMPARE(print.windowTitle(), QStringLiteral("Tisk"));
        // Buttons of the platform's dialogs are translated in the QPlatformTheme context, checked
        // here directly.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
    }
};

// Its own main, so that the font substitutes and then the application set-up are in place before
// any test runs.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::installFontSubstitutes();
    app::setUpApplication();
    TestApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_application.moc"
