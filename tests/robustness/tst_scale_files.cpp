// "Brutto" in the entry form against answer files and exchange directories that are not as
// the scale program should leave them: the message the user sees, and what the ticket keeps.
#include "../tickets/ticketfixture.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"
#include "ui_ticketentryform.h"
#include "util/cp1250.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

class TestScaleFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    std::unique_ptr<TicketFixture> m_f;
    ui::ModalRecorder m_boxes;

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        test::makeTempDir(m_tmp);
        test::writeFile(m_tmp.path() + QStringLiteral("/sklady.txt"), "01;Sklad 1\r\n");
        QDir::setCurrent(m_tmp.path());
        m_f = std::make_unique<TicketFixture>();
    }

    // answer: the bytes that the scale writes into aktualni.log once the request is there;
    // special entries: "<dir>" a directory of that name already there, "<fifo>" a FIFO that
    // appears instead of the answer, "<big>" an answer of 70 KiB, "<link>" a symbolic link to
    // a good answer, "<request-link>" a good answer but dejvahu.txt planted as a link to
    // another file, "<none>" nothing, and the exchange directory itself does not exist.
    void grossReading_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("brutto");
        QTest::addColumn<QString>("alibi");
        const QString longAlibi = QStringLiteral("30500|") + QString(80, u'A');
        QTest::newRow("alibi as long as its column")
            << ("a;b;30500|" + QByteArray(54, 'A')) << ""
            << "30,5" << QStringLiteral("30500|") + QString(54, u'A');
        QTest::newRow("alibi longer than its column")
            << longAlibi.toLatin1().prepend("a;b;") << "je delší než 60 znaků sloupce ALIBIBRUTT"
            << "0"
            << "";
        QTest::newRow("figure too big for the weight column: neither column changes")
            << QByteArray("a;b;99999999999999|A1") << "je mimo rozsah sloupce BRUTTO"
            << "0"
            << "";
        QTest::newRow("a directory where the answer goes") << QByteArray("<dir>") << "adresář"
                                                           << "0"
                                                           << "";
        QTest::newRow("a FIFO instead of the answer")
            << QByteArray("<fifo>") << "není obyčejný soubor"
            << "0"
            << "";
        QTest::newRow("an answer of 70 KiB") << QByteArray("<big>") << "je příliš velká"
                                             << "0"
                                             << "";
        QTest::newRow("the answer is a symbolic link")
            << QByteArray("<link>") << "není obyčejný soubor"
            << "0"
            << "";
        QTest::newRow("the request's name planted as a symbolic link")
            << QByteArray("<request-link>") << ""
            << "30,5"
            << "30500|A1";
        QTest::newRow("exchange directory missing")
            << QByteArray("<none>") << "Váha není autorizována."
            << "0"
            << "";
    }
    void grossReading() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(QString, brutto);
        QFETCH(QString, alibi);
        QTemporaryDir program;
        const QString exchange = program.path() + QStringLiteral("/váha");
        if (answer != "<none>")
            QDir().mkpath(exchange);
        test::writeFile(program.path() + QStringLiteral("/vahaPLX.ini"),
                        cp1250::encode(QStringLiteral("[VAHA]\r\ncestaVaha=%1\r\n").arg(exchange)));
        const QString answerPath = exchange + QStringLiteral("/aktualni.log");
        const QString elsewhere = program.path() + QStringLiteral("/jinde.txt");
        test::writeFile(elsewhere, "a;b;30500|A1\r\n");
        if (answer == "<dir>")
            QDir().mkpath(answerPath);
        if (answer == "<request-link>")
            QVERIFY(QFile::link(elsewhere, exchange + QStringLiteral("/dejvahu.txt")));
        // What the scale does once the request is there (never after this row has ended).
        QObject rowScope;
        QTimer::singleShot(100, &rowScope, [&] {
            if (answer == "<fifo>")
                QCOMPARE(::mkfifo(QFile::encodeName(answerPath).constData(), 0600), 0);
            else if (answer == "<big>")
                test::writeFile(answerPath, "a;b;30500\r\n" + QByteArray(70 * 1024, 'x'));
            else if (answer == "<link>")
                QVERIFY(QFile::link(elsewhere, answerPath));
            else if (answer == "<request-link>")
                test::writeFile(answerPath, "a;b;30500|A1\r\n");
            else if (!answer.startsWith('<'))
                test::writeFile(answerPath, answer + "\r\n");
        });

        TicketEntryForm form(m_f->context());
        form.loadSettings(program.path() + u'/');
        form.setTicketId(0);
        form.show();
        m_boxes.clear();
        QTest::mouseClick(form.ui().Button5, Qt::LeftButton); // "Brutto"
        // The window runs on while the reading waits; it never blocks on a FIFO.
        if (form.logic().readingPending())
            QVERIFY(!form.ui().Button6->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!form.logic().readingPending(), 15000);
        QVERIFY(form.ui().Button6->isEnabled());

        const QList<ui::ShownBox> boxes = m_boxes.take();
        if (message.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(message), qPrintable(boxes[0].text));
        }
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(form.ui().EditBrutto->text(), brutto);
        QCOMPARE(form.logic().workingRow().asString(u"alibibrutt"), alibi);
        // A planted link is replaced, never written through.
        QCOMPARE(test::readFile(elsewhere), QByteArray("a;b;30500|A1\r\n"));
        // What the form shows is what "Uložit" keeps.
        QTest::mouseClick(form.ui().Button2, Qt::LeftButton);
        QVERIFY2(m_boxes.boxes().isEmpty(), qPrintable(m_boxes.boxes().value(0).text));
        const int id = int(m_f->db().scalarInt(QStringLiteral("select max(id) from vazlab")));
        QCOMPARE(m_f->ticket(id, QStringLiteral("alibibrutt")), alibi);
        QCOMPARE(m_f->ticket(id, QStringLiteral("brutto")).toDouble(), QLocale().toDouble(brutto));
    }
};

QTEST_MAIN(TestScaleFiles)
#include "tst_scale_files.moc"
