// "Brutto" in the entry form against answer files and exchange directories that are not as
// the scale program should leave them: the message the user sees, and what the ticket keeps.
#include "support/childbyname.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"
#include "util/cp1250.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

// A program directory whose vahaPLX.ini names the exchange directory "váha" in it.
struct ProgramDirectory {
    QTemporaryDir dir;
    QString exchange = dir.path() + QStringLiteral("/váha");
    QString ini = dir.path() + QStringLiteral("/vahaPLX.ini");
    QString answer = exchange + QStringLiteral("/aktualni.log");
    QString request = exchange + QStringLiteral("/dejvahu.txt");
    explicit ProgramDirectory(bool withExchange = true) {
        if (withExchange)
            QDir().mkpath(exchange);
        test::writeFile(ini,
                        cp1250::encode(QStringLiteral("[VAHA]\r\ncestaVaha=%1\r\n").arg(exchange)));
    }
};

class TestScaleFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    std::unique_ptr<TicketFixture> m_f;
    ui::ModalRecorder m_boxes;
    int m_lastNumber = 700;

    // The entry form of ticket `id` (0: new), shown, with the program's settings.
    std::unique_ptr<TicketEntryForm> openForm(const ProgramDirectory& program, int id = 0) {
        auto form = std::make_unique<TicketEntryForm>(m_f->context());
        form->loadSettings(program.dir.path() + u'/');
        form->setTicketId(id);
        form->show();
        return form;
    }

    // Presses a weighing button; the scale writes `answer` 100 ms later. Waits for the end.
    void weigh(TicketEntryForm& form, QPushButton* button, const ProgramDirectory& program,
               const QByteArray& answer) {
        QObject scope;
        QTimer::singleShot(100, &scope, [&] { test::writeFile(program.answer, answer); });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.logic().readingPending(), 15000);
    }

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        test::makeTempDir(m_tmp);
        test::writeFile(m_tmp.path() + QStringLiteral("/sklady.txt"), "01;Sklad 1\r\n");
        QDir::setCurrent(m_tmp.path());
        m_f = std::make_unique<TicketFixture>();
    }

    // A scale program that writes its answer into aktualni.log itself, in steps with pauses
    // longer than the looks' half second, with or without a line break: the weight is the
    // whole figure, never the part written first (30500000 once became 0,305).
    void answersAtAnyPace_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("in place, 1.2 s pause, no line break")
            << QStringList{"--in-place-ms", "1200", "--unended"};
        QTest::newRow("in place, 0.3 s pause, no line break")
            << QStringList{"--in-place-ms", "300", "--unended"};
        QTest::newRow("renamed into place, no line break") << QStringList{"--unended"};
        QTest::newRow("in place, 1.2 s pause, line break") << QStringList{"--in-place-ms", "1200"};
    }
    void answersAtAnyPace() {
        QFETCH(QStringList, options);
        ProgramDirectory program;
        QProcess sim;
        sim.start(test::toolPath(QStringLiteral("vaha-scale-sim")),
                  QStringList{"--dir", program.exchange, "--weight", "30500000", "--alibi",
                              "P%t-%n", "--delay", "0", "--count", "1", "--idle-exit", "30"} +
                      options);
        QVERIFY(sim.waitForReadyRead(10000)); // "watching ..."
        const auto form = openForm(program);
        m_boxes.clear();
        QTest::mouseClick(test::childNamed<QPushButton>(form.get(), "Button5"),
                          Qt::LeftButton); // "Brutto"
        QTRY_VERIFY_WITH_TIMEOUT(!form->logic().readingPending(), 15000);
        const QList<ui::ShownBox> boxes = m_boxes.take();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        QCOMPARE(test::childNamed<QLineEdit>(form.get(), "EditBrutto")->text(),
                 QStringLiteral("30500"));
        QVERIFY(form->logic().workingRow().asString(u"alibibrutt").startsWith("30500000|P"));
        QVERIFY(sim.state() == QProcess::NotRunning || sim.waitForFinished(15000));
        QCOMPARE(sim.exitCode(), 0);
    }

    // An answer whose alibi is already stored with another weight is a repeated answer (the
    // scale wrote an old answer again, or a late one to a reading given up): refused, never
    // the next weight. stored: the alibi column that holds the text before the reading, on
    // another ticket or on the ticket being edited; firstGross: a gross reading of the same
    // answer comes first in this form.
    void repeatedAnswers_data() {
        QTest::addColumn<QString>("storedColumn");
        QTest::addColumn<bool>("onThisTicket");
        QTest::addColumn<bool>("firstGross");
        QTest::addColumn<bool>("tare"); // the reading: "Tara", else "Brutto"
        QTest::addColumn<QString>("alibiStored");
        QTest::addColumn<QString>("alibiRead");
        QTest::addColumn<QString>("message"); // empty: taken
        QTest::newRow("gross of another ticket, read as gross")
            << "alibibrutt" << false << false << false << "R1"
            << "R1"
            << "uloženo jako brutto lístku číslo <n>/2026";
        QTest::newRow("tare of another ticket, read as gross")
            << "alibitara" << false << false << false << "R2"
            << "R2"
            << "uloženo jako tara lístku číslo <n>/2026";
        QTest::newRow("gross of this ticket, read as tare")
            << "alibibrutt" << true << false << true << "R3"
            << "R3"
            << "v tomto lístku jako brutto";
        QTest::newRow("a second copy of this form's gross reaches the tare")
            << "" << false << true << true << ""
            << "R4"
            << "je už v tomto lístku jako brutto";
        QTest::newRow("gross of this ticket, read as its gross again")
            << "alibibrutt" << true << false << false << "R5"
            << "R5"
            << "";
        QTest::newRow("another ticket's gross differs in letter case only")
            << "alibibrutt" << false << false << false << "r6"
            << "R6"
            << "";
        QTest::newRow("another ticket's gross differs by a trailing blank")
            << "alibibrutt" << false << false << false << "R7 "
            << "R7"
            << "";
    }
    void repeatedAnswers() {
        QFETCH(QString, storedColumn);
        QFETCH(bool, onThisTicket);
        QFETCH(bool, firstGross);
        QFETCH(bool, tare);
        QFETCH(QString, alibiStored);
        QFETCH(QString, alibiRead);
        QFETCH(QString, message);
        int stored = 0;
        const int number = ++m_lastNumber; // one number per stored ticket
        if (!storedColumn.isEmpty())
            stored = m_f->insertTicket(QStringLiteral("2026-03-01"), number, storedColumn,
                                       QStringLiteral("'30500000|%1'").arg(alibiStored));
        message.replace(QStringLiteral("<n>"), QString::number(number));
        ProgramDirectory program;
        const auto form = openForm(program, onThisTicket ? stored : 0);
        const QByteArray answer = "1;x;30500000|" + alibiRead.toLatin1() + "\r\n";
        m_boxes.clear();
        if (firstGross) {
            weigh(*form, test::childNamed<QPushButton>(form.get(), "Button5"), program, answer);
            QCOMPARE(test::childNamed<QLineEdit>(form.get(), "EditBrutto")->text(),
                     QStringLiteral("30500"));
        }
        QLineEdit* const edit = tare ? test::childNamed<QLineEdit>(form.get(), "EditTara")
                                     : test::childNamed<QLineEdit>(form.get(), "EditBrutto");
        const QString column = tare ? QStringLiteral("alibitara") : QStringLiteral("alibibrutt");
        const QString weightBefore = edit->text();
        const QString alibiBefore = form->logic().workingRow().asString(column);
        weigh(*form,
              tare ? test::childNamed<QPushButton>(form.get(), "Button6")
                   : test::childNamed<QPushButton>(form.get(), "Button5"),
              program, answer);

        const QList<ui::ShownBox> boxes = m_boxes.take();
        if (message.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
            QCOMPARE(edit->text(), QStringLiteral("30500"));
            QCOMPARE(form->logic().workingRow().asString(column),
                     QStringLiteral("30500000|") + alibiRead);
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(QStringLiteral("opakovanou odpověď")),
                     qPrintable(boxes[0].text));
            QVERIFY2(boxes[0].text.contains(message), qPrintable(boxes[0].text));
            QCOMPARE(edit->text(), weightBefore);
            QCOMPARE(form->logic().workingRow().asString(column), alibiBefore);
        }
        QVERIFY(!QFileInfo::exists(program.answer)); // taken away either way
        form->logic().close();
    }

    // A request that cannot be written ends the reading at once with its reason: no wait of
    // ten seconds for an answer to a request never made.
    void unwritableRequestIsReportedAtOnce_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("exchange directory missing") << "no-directory"
                                                    << "neexistuje";
        QTest::newRow("a directory in the request's place") << "request-directory"
                                                            << "je adresářem";
        QTest::newRow("vahaPLX.ini gone since the start") << "no-configuration"
                                                          << "vahaPLX.ini";
    }
    void unwritableRequestIsReportedAtOnce() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        ProgramDirectory program(fault != QStringLiteral("no-directory"));
        if (fault == QStringLiteral("request-directory"))
            QVERIFY(QDir().mkpath(program.request));
        const auto form = openForm(program);
        if (fault == QStringLiteral("no-configuration"))
            QVERIFY(QFile::remove(program.ini));
        m_boxes.clear();
        QTest::mouseClick(test::childNamed<QPushButton>(form.get(), "Button5"), Qt::LeftButton);
        QVERIFY(!form->logic().readingPending()); // ended within the click
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(test::childNamed<QPushButton>(form.get(), "Button6")->isEnabled());
        const QList<ui::ShownBox> boxes = m_boxes.take();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("Požadavek pro váhu")),
                 qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.contains(reason), qPrintable(boxes[0].text));
        QCOMPARE(test::childNamed<QLineEdit>(form.get(), "EditBrutto")->text(),
                 QStringLiteral("0"));
        form->logic().close();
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
        QTest::newRow("exchange directory missing") << QByteArray("<none>") << "Požadavek pro váhu"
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
                test::writeFile(answerPath,
                                "a;b;30500\r\n" + QByteArray(qsizetype(70) * 1024, 'x'));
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
        QTest::mouseClick(test::childNamed<QPushButton>(&form, "Button5"),
                          Qt::LeftButton); // "Brutto"
        // The window runs on while the reading waits; it never blocks on a FIFO.
        if (form.logic().readingPending())
            QVERIFY(!test::childNamed<QPushButton>(&form, "Button6")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!form.logic().readingPending(), 15000);
        QVERIFY(test::childNamed<QPushButton>(&form, "Button6")->isEnabled());

        const QList<ui::ShownBox> boxes = m_boxes.take();
        if (message.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(message), qPrintable(boxes[0].text));
        }
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(test::childNamed<QLineEdit>(&form, "EditBrutto")->text(), brutto);
        QCOMPARE(form.logic().workingRow().asString(u"alibibrutt"), alibi);
        // A planted link is replaced, never written through.
        QCOMPARE(test::readFile(elsewhere), QByteArray("a;b;30500|A1\r\n"));
        // What the form shows is what "Uložit" keeps.
        QTest::mouseClick(test::childNamed<QPushButton>(&form, "Button2"), Qt::LeftButton);
        QVERIFY2(m_boxes.boxes().isEmpty(), qPrintable(m_boxes.boxes().value(0).text));
        const int id = int(m_f->db().scalarInt(QStringLiteral("select max(id) from vazlab")));
        QCOMPARE(m_f->ticket(id, QStringLiteral("alibibrutt")), alibi);
        QCOMPARE(m_f->ticket(id, QStringLiteral("brutto")).toDouble(), QLocale().toDouble(brutto));
    }
};

QTEST_MAIN(TestScaleFiles)
#include "tst_scale_files.moc"
