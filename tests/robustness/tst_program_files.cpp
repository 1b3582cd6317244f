// The entry form's creation against a missing or incomplete vahaPLX.ini and sklady.txt: what
// the user is told, and what the form can still do.
#include "site/appcontext.h"
#include "support/childbyname.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"
#include "vocabulary/ticketrules.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace vaha;

namespace {

// Counts how often files of a directory are opened, by name, as the kernel reports it.
class OpenedFiles {
public:
    // inotify_init1 with IN_NONBLOCK makes count() stop at an empty queue instead of waiting. Only
    // IN_OPEN is watched on the directory, so each event is one open of a file in it. If either
    // call fails, qFatal ends the whole test run.
    explicit OpenedFiles(const QString& directory) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd < 0 ||
            inotify_add_watch(m_fd, QFile::encodeName(directory).constData(), IN_OPEN) < 0)
            qFatal("inotify: %s", std::strerror(errno));
    }
    ~OpenedFiles() { ::close(m_fd); }
    // Copying is deleted because two copies would close the one descriptor twice.
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // The opens of `name` since the last call.
    int count(const QString& name) {
        // The buffer is aligned for inotify_event so the casts below read whole headers. One read
        // can return several events.
        alignas(inotify_event) char buffer[4096];
        int opens = 0;
        // The loop reads until read gives 0 or -1. On an empty non-blocking queue read gives -1
        // with EAGAIN, which ends the loop. Events read here are used up, so the next call counts
        // only opens made after this one.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events about the watched directory itself have len 0 and are skipped. decodeName
                // stops at the first null, so the name's padding bytes are not compared.
                if (event->len > 0 && QFile::decodeName(event->name) == name)
                    ++opens;
                // Each record is a fixed header followed by len bytes of name, padding included.
                // The next record starts right after them.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    // Always a valid descriptor, since the constructor aborts when inotify fails.
    int m_fd;
};

} // namespace

class TestProgramFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ini, sklady: the files' bytes, or "<none>" for no file; "<dir>" in ini stands for the
    // test's directory, which exists.
    void creation_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("sklady");
        // An empty message means no box may be shown. Otherwise exactly one error box must contain
        // this text.
        QTest::addColumn<QString>("message");
        // Whether the scale buttons Button5 and Button7 are enabled.
        QTest::addColumn<bool>("scale");
        // The warehouse combo's texts in order, each one code, a space, then the name.
        QTest::addColumn<QStringList>("warehouses");
        const QByteArray ini = "[VAHA]\r\ncestaVaha=<dir>\r\n";
        QTest::newRow("both as they should be")
            << ini << QByteArray("01;Sklad 1\r\n") << "" << true << QStringList{"01 Sklad 1"};
        // Without sklady.txt the user gets the open error and the combo stays empty, but the scale
        // buttons stay enabled.
        QTest::newRow("warehouses list missing")
            << ini << QByteArray("<none>") << "Cannot open file" << true << QStringList{};
        // Without vahaPLX.ini no box is shown, yet the scale buttons are off.
        QTest::newRow("program configuration missing")
            << QByteArray("<none>") << QByteArray("01;Sklad 1\r\n") << "" << false
            << QStringList{"01 Sklad 1"};
        // Named at once; the buttons still follow the key, and the warehouses are read.
        QTest::newRow("scale directory missing")
            << QByteArray("[VAHA]\r\ncestaVaha=<dir>/pc3\r\n") << QByteArray("01;Sklad 1\r\n")
            << "/vahaPLX.ini, klíč cestaVaha: hodnota „<dir>/pc3“ není existující adresář" << true
            << QStringList{"01 Sklad 1"};
        // The comment text becomes part of the value, so the path is not an existing directory and
        // the box says the text belongs to it.
        QTest::newRow("comment after the scale directory")
            << QByteArray("[VAHA]\r\ncestaVaha=<dir>   ; pc3\r\n") << QByteArray("01;Sklad 1\r\n")
            << "Text za hodnotou k ní patří" << true << QStringList{"01 Sklad 1"};
        // Unreadable bytes in both files bring no box. The scale is off, and one warehouse row is
        // still built from the list.
        QTest::newRow("binary rubbish in both")
            << QByteArray("\x00\xff[VAHA\r\n=\x81", 9) << QByteArray("\x00;\xff\r\n", 5) << ""
            << false << QStringList{QString(QChar(0)) + u' ' + QChar(0x02D9)};
    }
    void creation() {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, sklady);
        QFETCH(QString, message);
        QFETCH(bool, scale);
        QFETCH(QStringList, warehouses);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path()); // sklady.txt is read from the current directory
        // The placeholder is filled in before writing, so the file holds the real path and the
        // expected message matches it.
        ini.replace("<dir>", dir.path().toUtf8());
        message.replace(QStringLiteral("<dir>"), dir.path());
        if (ini != "<none>")
            test::writeFile(dir.path() + QStringLiteral("/vahaPLX.ini"), ini);
        if (sklady != "<none>")
            test::writeFile(dir.path() + QStringLiteral("/sklady.txt"), sklady);
        AppContext context;
        ui::ModalRecorder boxes;
        tickets::TicketEntryForm form(context);
        boxes.clear(); // the constructor reads the test program's own directory
        form.loadSettings(dir.path() + u'/');
        // The working directory is restored before any check can return early, so later tests do
        // not run inside a deleted directory.
        QDir::setCurrent(previous);

        if (message.isEmpty()) {
            // value(0) gives an empty box when the list is empty, so the failure text is always
            // printable.
            QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.boxes().value(0).text));
        } else {
            QCOMPARE(boxes.boxes().size(), 1);
            QCOMPARE(boxes.boxes()[0].kind, ui::BoxKind::Error);
            QVERIFY2(boxes.boxes()[0].text.contains(message), qPrintable(boxes.boxes()[0].text));
        }
        QCOMPARE(test::childNamed<QPushButton>(&form, "Button5")->isEnabled(), scale);
        QCOMPARE(test::childNamed<QPushButton>(&form, "Button7")->isEnabled(), scale);
        QStringList shown;
        // The combo is looked up again on each pass; its count bounds the loop.
        for (int i = 0; i < test::childNamed<QComboBox>(&form, "RxDBComboBoxSklad")->count(); ++i)
            shown << test::childNamed<QComboBox>(&form, "RxDBComboBoxSklad")->itemText(i);
        QCOMPARE(shown, warehouses);
    }

    // While vahaPLX.ini names no certificate of the site's own, the entry form says that the
    // box stamps the built-in number of another site.
    void theBuiltInCertificateIsSaid_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("said");
        QTest::newRow("no vahaPLX.ini") << QByteArray("<none>") << true;
        QTest::newRow("no key") << QByteArray("[VAHA]\r\nCOM=0\r\n") << true;
        QTest::newRow("empty key") << QByteArray("[VAHA]\r\nCertifikat=  \r\n") << true;
        QTest::newRow("the site's own")
            << QByteArray("[VAHA]\r\nCertifikat=EU-ISCC-1\r\n") << false;
    }
    void theBuiltInCertificateIsSaid() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, said);
        QTemporaryDir dir;
        if (ini != "<none>")
            test::writeFile(dir.path() + QStringLiteral("/vahaPLX.ini"), ini);
        AppContext context;
        ui::ModalRecorder boxes;
        tickets::TicketEntryForm form(context);
        form.loadSettings(dir.path() + u'/');
        auto* warning = test::child<QLabel>(&form, "BuiltInCertificateWarning");
        // The form is never shown, so plain isVisible would always be false. Visibility is checked
        // relative to the form instead.
        QCOMPARE(warning->isVisibleTo(&form), said);
        // The tooltip names the built-in number in every row, whether or not the warning shows.
        QVERIFY2(warning->toolTip().contains(vocabulary::siteCertificate()),
                 qPrintable(warning->toolTip()));
        // A key holding only spaces counts as no key: the built-in number is used exactly when the
        // warning is shown.
        QCOMPARE(form.logic().certificateNumber() == vocabulary::siteCertificate(), said);
    }

    // The check of the scale settings and the settings themselves come from one reading.
    void programConfigurationReadOnce() {
        QTemporaryDir dir;
        test::writeFile(dir.path() + QStringLiteral("/vahaPLX.ini"),
                        "[VAHA]\r\ncestaVaha=" + dir.path().toUtf8() +
                            "\r\nustaleniOdpovediMs=700\r\nCertifikat=EU-ISCC-1\r\n");
        AppContext context;
        ui::ModalRecorder boxes;
        tickets::TicketEntryForm form(context);
        // The watcher starts after the constructor, so only the opens made by loadSettings are
        // counted.
        OpenedFiles opened(dir.path());
        form.loadSettings(dir.path() + u'/');
        // Exactly one open serves both the check of cestaVaha and the reading of the other keys.
        QCOMPARE(opened.count(QStringLiteral("vahaPLX.ini")), 1);
        QVERIFY(test::child<QPushButton>(&form, "Button5")->isEnabled());
        // The certificate comes from that same single reading.
        QCOMPARE(form.logic().certificateNumber(), QStringLiteral("EU-ISCC-1"));
    }
};

// QTEST_MAIN makes the QApplication the widgets need, then runs each test slot in order.
QTEST_MAIN(TestProgramFiles)
#include "tst_program_files.moc"
