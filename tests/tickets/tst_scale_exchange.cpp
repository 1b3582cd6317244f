// Scale readings: the request, the answer's first line, the wait, answers that do not belong to
// the reading (left from before, written in place at any pace, written twice) and readings that
// the user overtakes by closing the ticket.
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/scaleexchange.h"
#include "tickets/ticketeditor.h"
#include "util/cp1250.h"
#include "util/fileutil.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;
using Reading = TicketEditor::Reading;

namespace {

// One step of an answer written in place: at `atMs` on the reading's clock the file gets
// `bytes` ("<gone>": removed; "<touch>": only a new modification time; empty: left as it is),
// then one look, which must find the answer `settled` or not.
struct SettleStep {
    qint64 atMs = 0;
    QByteArray bytes;
    bool settled = false;
};

struct Outcome {
    bool started = false;
    Reading reading = Reading::Abandoned;
    QString error;
    int startedSignals = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<SettleStep>)

class TestScaleExchange : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_exchange; // cestaVaha
    QString m_ini;
    std::unique_ptr<TicketFixture> m_f;
    std::unique_ptr<TicketEditor> m_e;

    QString answer() const { return m_exchange + QStringLiteral("/aktualni.log"); }
    QString request() const { return m_exchange + QStringLiteral("/dejvahu.txt"); }
    void writeAnswer(const QByteArray& bytes) { test::writeFile(answer(), bytes); }
    void writeAnswerSoon(const QByteArray& bytes, int ms = 100) {
        QTimer::singleShot(ms, this, [this, bytes] { writeAnswer(bytes); });
    }

    // A new ticket with gross/tare as given (empty: no value), the gross alibi preset.
    TicketEditor& newTicket(const QString& brutto = "0", const QString& tara = "0") {
        m_e = std::make_unique<TicketEditor>(m_f->context());
        m_e->create(m_ini, m_tmp.path() + QStringLiteral("/sklady.txt"));
        m_e->open();
        {
            const TicketEditor::StampPause presetting = m_e->pauseStamps();
            m_e->workingRow().setDisplayText(u"brutto", brutto);
            m_e->workingRow().setDisplayText(u"tara", tara);
            m_e->workingRow().setString(u"alibibrutt", QStringLiteral("předchozí"));
        }
        return *m_e;
    }

    // Starts a reading and waits for its end, with events running as in the window.
    static Outcome read(TicketEditor& e, ScaleButton button, int timeoutMs = 15000) {
        Outcome o;
        bool done = false;
        const auto c1 = connect(&e, &TicketEditor::readingStarted, [&] { ++o.startedSignals; });
        const auto c2 = connect(&e, &TicketEditor::readingFinished,
                                [&](ScaleButton, Reading r, const QString& error) {
                                    o.reading = r;
                                    o.error = error;
                                    done = true;
                                });
        o.started = e.startReading(button);
        if (o.started)
            (void)QTest::qWaitFor([&] { return done; }, timeoutMs); // not done: Abandoned
        disconnect(c1);
        disconnect(c2);
        return o;
    }

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        test::makeTempDir(m_tmp);
        m_exchange = m_tmp.path() + QStringLiteral("/váha");
        QDir().mkpath(m_exchange);
        m_ini = m_tmp.path() + QStringLiteral("/vahaPLX.ini");
        test::writeFile(
            m_ini, cp1250::encode(QStringLiteral("[VAHA]\r\ncestaVaha=%1\r\n").arg(m_exchange)));
        test::writeFile(m_tmp.path() + QStringLiteral("/sklady.txt"), "01;Sklad 1\r\n");
        // An old modification time that a copy must keep.
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::ReadWrite));
        QVERIFY(ini.setFileTime(QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)),
                                QFileDevice::FileModificationTime));
        m_f = std::make_unique<TicketFixture>();
    }

    void init() {
        QFile::remove(answer());
        QFile::remove(request());
    }

    // Answers that come while "Brutto" waits: taken at the next look. The alibi column always
    // describes the stored weight; a figure that does not convert changes neither column.
    void grossAnswerLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("brutto");
        QTest::addColumn<QString>("alibi");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("answerStays");
        const QString before = QStringLiteral("předchozí");
        QTest::newRow("figure alone: no alibi") << QByteArray("a;b;12340\r\n") << "12,34"
                                                << ""
                                                << "" << false;
        QTest::newRow("figure and alibi") << QByteArray("a;b;12340|A17\r\n") << "12,34"
                                          << "12340|A17"
                                          << "" << false;
        QTest::newRow("no separators") << QByteArray("12340\r\n") << "0" << before
                                       << "'' is not a valid floating point value" << false;
        QTest::newRow("decimal comma") << QByteArray("a;b;12340,5\r\n") << "12,3405"
                                       << ""
                                       << "" << false;
        QTest::newRow("decimal point changes neither column")
            << QByteArray("a;b;12340.5|X\r\n") << "0" << before
            << "'12340.5' is not a valid floating point value" << false;
        QTest::newRow("only the first line") << QByteArray("1;2;7000|\x8e"
                                                           "1;x\r\n1;2;9000\r\n")
                                             << "7"
                                             << "7000|Ž1"
                                             << "" << false;
        QTest::newRow("complete without a line break once it stops changing")
            << QByteArray("a;b;12340|B2") << "12,34"
            << "12340|B2"
            << "" << false;
        QTest::newRow("empty file")
            << QByteArray() << "0" << before << "List index out of bounds (0)" << true;
    }
    void grossAnswerLines() {
        QFETCH(QByteArray, file);
        QFETCH(QString, brutto);
        QFETCH(QString, alibi);
        QFETCH(QString, error);
        QFETCH(bool, answerStays);
        TicketEditor& e = newTicket();
        writeAnswerSoon(file);
        const Outcome o = read(e, ScaleButton::Gross);
        QVERIFY(o.started);
        QCOMPARE(o.startedSignals, 1);
        QCOMPARE(o.reading, error.isEmpty() ? Reading::Taken : Reading::Failed);
        QCOMPARE(o.error, error);
        QCOMPARE(e.workingRow().displayText(u"brutto"), brutto);
        QCOMPARE(e.workingRow().asString(u"alibibrutt"), alibi);
        QCOMPARE(e.workingRow().isNull(u"datbrutto"), brutto == QStringLiteral("0"));
        QCOMPARE(QFileInfo::exists(answer()), answerStays);
        // The request: a copy of vahaPLX.ini with its modification time.
        QCOMPARE(test::readFile(request()), test::readFile(m_ini));
        QCOMPARE(fileAgeDate(request()), fileAgeDate(m_ini));
    }

    // An answer without a line break is taken only once its size, modification time and
    // content have stayed the same for the settle time (2 s), whatever the pauses between the
    // scale program's steps. Real files; the reading's clock is given, so nothing here waits.
    void unendedAnswerSettles_data() {
        QTest::addColumn<QList<SettleStep>>("steps");
        QTest::newRow("unchanged for the settle time") << QList<SettleStep>{
            {0, "1;x;30500000|A1", false}, {500, "", false}, {1999, "", false}, {2000, "", true}};
        // The fault: the half line unchanged over one look was taken, 30500000 became 0,305.
        QTest::newRow("a pause longer than half a second in the middle of the figure")
            << QList<SettleStep>{{0, "1;x;305", false}, {600, "", false},
                                 {1500, "", false},     {1900, "1;x;30500000|A1", false},
                                 {3000, "", false},     {3900, "", true}};
        QTest::newRow("the same bytes written again: a new modification time") << QList<SettleStep>{
            {0, "1;x;305", false}, {1500, "<touch>", false}, {3000, "", false}, {3500, "", true}};
        QTest::newRow("the same size, other content") << QList<SettleStep>{
            {0, "1;x;305", false}, {1000, "1;x;306", false}, {2500, "", false}, {3000, "", true}};
        QTest::newRow("removed and written again") << QList<SettleStep>{{0, "1;x;305", false},
                                                                        {1000, "<gone>", false},
                                                                        {1500, "1;x;305", false},
                                                                        {3000, "", false},
                                                                        {3500, "", true}};
    }
    void unendedAnswerSettles() {
        QFETCH(QList<SettleStep>, steps);
        ScaleExchange exchange(m_exchange, m_ini);
        AnswerSettling settling(2000);
        const QDateTime base(QDate(2026, 5, 6), QTime(7, 0));
        for (const SettleStep& step : steps) {
            if (step.bytes == "<gone>") {
                QVERIFY(QFile::remove(answer()));
            } else if (!step.bytes.isEmpty()) {
                if (step.bytes != "<touch>")
                    writeAnswer(step.bytes);
                QFile file(answer());
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(
                    file.setFileTime(base.addMSecs(step.atMs), QFileDevice::FileModificationTime));
            }
            const ScaleExchange::Look look = exchange.look();
            bool settled = false;
            if (look.state == ScaleExchange::Look::State::NoAnswer) {
                settling.reset();
            } else {
                QCOMPARE(look.state, ScaleExchange::Look::State::Unended);
                settled = settling.settled(look.seen, step.atMs);
            }
            QVERIFY2(settled == step.settled, qPrintable(QString::number(step.atMs)));
        }
        QCOMPARE(ScaleExchange::firstLineOf(test::readFile(answer())),
                 QString::fromLatin1(test::readFile(answer())));
    }

    // An answer already there when "Brutto" is pressed belongs to an earlier reading: it goes
    // before the request and can never become this lorry's weight.
    void aStaleAnswerIsNeverTaken() {
        TicketEditor& e = newTicket();
        writeAnswer("a;b;99000|STARA\r\n");
        writeAnswerSoon("a;b;30500|NOVA\r\n", 300);
        bool goneAtRequest = false;
        QTimer::singleShot(0, this, [&] { goneAtRequest = !QFileInfo::exists(answer()); });
        const Outcome o = read(e, ScaleButton::Gross);
        QCOMPARE(o.reading, Reading::Taken);
        QVERIFY(goneAtRequest);
        QCOMPARE(e.workingRow().displayText(u"brutto"), QStringLiteral("30,5"));
        QCOMPARE(e.workingRow().asString(u"alibibrutt"), QStringLiteral("30500|NOVA"));
    }

    void tareAndNetRule() {
        TicketEditor& e = newTicket("30,5", "0");
        e.workingRow().setString(u"alibitara", QStringLiteral("předchozí tara"));
        writeAnswerSoon("a;b;10200\r\n");
        QCOMPARE(read(e, ScaleButton::Tare).reading, Reading::Taken);
        QCOMPARE(e.workingRow().displayText(u"tara"), QStringLiteral("10,2"));
        QCOMPARE(e.workingRow().displayText(u"netto"), QStringLiteral("20,3"));
        QVERIFY(!e.workingRow().isNull(u"dattara"));
        QCOMPARE(e.workingRow().asString(u"alibitara"), QString()); // no alibi in the answer
        QCOMPARE(e.workingRow().asString(u"zdrojtara"),
                 vocabulary::sourceScale()); // yet from the scale

        TicketEditor& g = newTicket("", "");
        writeAnswerSoon("a;b;30500|W1\r\n");
        QCOMPARE(read(g, ScaleButton::Gross).reading, Reading::Taken);
        QCOMPARE(g.workingRow().displayText(u"brutto"), QStringLiteral("30,5"));
        QCOMPARE(g.workingRow().displayText(u"netto"), QStringLiteral("0")); // no tare: unchanged
        QVERIFY(!g.workingRow().isNull(u"datbrutto"));
        QCOMPARE(g.workingRow().asString(u"zdrojbrutto"), vocabulary::sourceScale());
        QVERIFY(g.workingRow().isNull(u"zdrojtara")); // not weighed yet: nobody knows

        // A weight typed after the reading: the alibi no longer describes it, and the weight is
        // marked as typed by hand.
        g.weightTyped(Weight::Gross);
        QCOMPARE(g.workingRow().asString(u"alibibrutt"), QString());
        QVERIFY(!g.workingRow().isNull(u"alibibrutt"));
        QCOMPARE(g.workingRow().asString(u"zdrojbrutto"), vocabulary::sourceTyped());
        // Read again from the scale, it is the scale's once more.
        writeAnswerSoon("a;b;30520|W2\r\n");
        QCOMPARE(read(g, ScaleButton::Gross).reading, Reading::Taken);
        QCOMPARE(g.workingRow().asString(u"zdrojbrutto"), vocabulary::sourceScale());
    }

    void netReading() {
        TicketEditor& e = newTicket();
        Outcome o = read(e, ScaleButton::Net);
        QCOMPARE(o.reading, Reading::NoAnswer);
        QCOMPARE(o.startedSignals, 1);
        writeAnswer("a;b;5000\r\n");
        QCOMPARE(read(e, ScaleButton::Net).reading, Reading::Taken);
        QCOMPARE(e.workingRow().displayText(u"netto"), QStringLiteral("5"));
        QVERIFY(QFileInfo::exists(answer()));   // stays in place
        QVERIFY(!QFileInfo::exists(request())); // no request
        writeAnswer("a;b;5000|A1\r\n");
        o = read(e, ScaleButton::Net); // the whole field is converted
        QCOMPARE(o.reading, Reading::Failed);
        QCOMPARE(o.error, QStringLiteral("'5000|A1' is not a valid floating point value"));
        QCOMPARE(e.workingRow().displayText(u"netto"), QStringLiteral("5"));
    }

    // The simulator answers after the delay; the program looks 20 times, every 500 ms.
    void answerTiming_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("reading");
        QTest::newRow("after 9.8 s: taken") << 9800 << int(Reading::Taken);
        QTest::newRow("after 10.2 s: too late") << 10200 << int(Reading::NoAnswer);
    }
    void answerTiming() {
        QFETCH(int, delay);
        QFETCH(int, reading);
        TicketEditor& e = newTicket();
        QProcess sim;
        sim.start(test::toolPath(QStringLiteral("vaha-scale-sim")),
                  {"--dir", m_exchange, "--weight", "30500", "--alibi", "A17", "--delay",
                   QString::number(delay), "--count", "1", "--idle-exit", "30"});
        QVERIFY(sim.waitForReadyRead(10000)); // "watching ..."
        QCOMPARE(int(read(e, ScaleButton::Gross).reading), reading);
        QVERIFY(sim.state() == QProcess::NotRunning || sim.waitForFinished(15000));
        QCOMPARE(sim.exitCode(), 0);
        if (reading == int(Reading::Taken)) {
            QCOMPARE(e.workingRow().asString(u"alibibrutt"), QStringLiteral("30500|A17"));
            QVERIFY(!QFileInfo::exists(answer()));
        } else {
            QCOMPARE(e.workingRow().displayText(u"brutto"), QStringLiteral("0"));
            QVERIFY(QFileInfo::exists(answer())); // removed by the next reading's request
        }
    }

    // An answer without a line break that comes near the end of the wait is given its settle
    // time beyond the usual ten seconds; one that is still changing then is refused, never
    // taken half.
    void unendedAnswerNearTheEndOfTheWait_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("error");
        QTest::newRow("whole at 9 s: taken once settled, after the usual end")
            << QStringList{"--delay", "9000"} << int(Reading::Taken) << "";
        QTest::newRow("half at 9.2 s, the rest at 10.7 s: refused")
            << QStringList{"--delay", "9200", "--in-place-ms", "1500"} << int(Reading::Failed)
            << "nedopsala odpověď";
    }
    void unendedAnswerNearTheEndOfTheWait() {
        QFETCH(QStringList, options);
        QFETCH(int, reading);
        QFETCH(QString, error);
        TicketEditor& e = newTicket();
        QProcess sim;
        sim.start(test::toolPath(QStringLiteral("vaha-scale-sim")),
                  QStringList{"--dir", m_exchange, "--weight", "30500000", "--alibi", "K1",
                              "--unended", "--count", "1", "--idle-exit", "30"} +
                      options);
        QVERIFY(sim.waitForReadyRead(10000));
        const Outcome o = read(e, ScaleButton::Gross, 20000);
        QCOMPARE(int(o.reading), reading);
        QVERIFY2(o.error.contains(error), qPrintable(o.error));
        QCOMPARE(e.workingRow().displayText(u"brutto"),
                 reading == int(Reading::Taken) ? QStringLiteral("30500") : QStringLiteral("0"));
        QVERIFY(sim.state() == QProcess::NotRunning || sim.waitForFinished(15000));
    }

    // Scale programs that misbehave: one that writes its answer in place, slowly, and one that
    // writes each answer twice. The half line is never a weight, and the second copy never
    // becomes the next reading's.
    void misbehavingScalePrograms_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("written in place in two steps") << QStringList{"--in-place-ms", "700"};
        QTest::newRow("answered twice") << QStringList{"--again-ms", "300"};
    }
    void misbehavingScalePrograms() {
        // The looks come 500 ms apart, the first 500 ms after the request: an answer begun at
        // once and completed 700 ms later is seen half once and whole at the next look.
        QFETCH(QStringList, options);
        TicketEditor& e = newTicket("", "");
        QProcess sim;
        sim.start(test::toolPath(QStringLiteral("vaha-scale-sim")),
                  QStringList{"--dir", m_exchange, "--weights", "30500,10200", "--alibi", "A%n",
                              "--delay", "0", "--count", "2", "--idle-exit", "30"} +
                      options);
        QVERIFY(sim.waitForReadyRead(10000));
        QCOMPARE(read(e, ScaleButton::Gross).reading, Reading::Taken);
        QCOMPARE(e.workingRow().displayText(u"brutto"), QStringLiteral("30,5"));
        QCOMPARE(e.workingRow().asString(u"alibibrutt"), QStringLiteral("30500|A1"));
        QTest::qWait(900); // a second copy of answer 1 is written meanwhile
        QCOMPARE(read(e, ScaleButton::Tare).reading, Reading::Taken);
        QCOMPARE(e.workingRow().displayText(u"tara"), QStringLiteral("10,2"));
        QCOMPARE(e.workingRow().asString(u"alibitara"), QStringLiteral("10200|A2"));
        QCOMPARE(e.workingRow().displayText(u"netto"), QStringLiteral("20,3"));
        sim.kill();
        sim.waitForFinished();
    }

    // One reading at a time: a second one is refused while the first waits, and a reading
    // whose ticket is closed (or whose editor is gone) writes nothing.
    void overtakenReadingsWriteNothing() {
        TicketEditor& t = newTicket("", "");
        Outcome inner;
        QTimer::singleShot(100, this, [&] { inner.started = t.startReading(ScaleButton::Tare); });
        writeAnswerSoon("a;b;30500\r\n", 250);
        QCOMPARE(read(t, ScaleButton::Gross).reading, Reading::Taken);
        QVERIFY(!inner.started);
        QCOMPARE(t.workingRow().displayText(u"brutto"), QStringLiteral("30,5"));
        QVERIFY(t.workingRow().isNull(u"tara"));

        // The ticket is closed during the wait, then the answer comes.
        TicketEditor& e = newTicket();
        QTimer::singleShot(150, this, [&] { e.close(); });
        writeAnswerSoon("a;b;30500\r\n", 250);
        QCOMPARE(read(e, ScaleButton::Gross).reading, Reading::Abandoned);
        QTest::qWait(700);
        QVERIFY(QFileInfo::exists(answer())); // nobody took it
        QCOMPARE(m_f->working("brutto"), QStringLiteral("0.0000"));

        // The logic is gone before the wait ends: its pending reading goes with it.
        auto* gone = new TicketEditor(m_f->context());
        gone->create(m_ini, m_tmp.path() + QStringLiteral("/sklady.txt"));
        gone->open();
        QVERIFY(gone->startReading(ScaleButton::Gross));
        QTimer::singleShot(150, gone, [gone] { delete gone; });
        QTest::qWait(1200);
    }
};

QTEST_GUILESS_MAIN(TestScaleExchange)
#include "tst_scale_exchange.moc"
