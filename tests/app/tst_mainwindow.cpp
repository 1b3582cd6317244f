// The main window: start-up sequence, list statements and filters, opening the entry form.
#include "app/aboutdialog.h"
#include "app/startup.h"
#include "app/ticketlistwindow.h"
#include "site/appcontext.h"
#include "site/earlylogon.h"
#include "support/childbyname.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "tickets/ticketentryform.h"
#include "update/buildinfo.h"
#include "update/trustedkey.h"
#include "util/datetimevalue.h"
#include "widgets/dateedit.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using namespace Qt::Literals::StringLiterals;
using vaha::test::child;
using vaha::test::TestDatabase;
using vaha::test::writeFile;

namespace {

// A working directory whose parent holds trivon05.ini, as the offices have it.
class Workplace {
public:
    explicit Workplace(const QByteArray& ini) {
        m_previous = QDir::currentPath();
        QDir(m_tmp.path()).mkpath(QStringLiteral("work"));
        if (!ini.isNull())
            writeFile(m_tmp.path() + QStringLiteral("/trivon05.ini"), ini);
        QDir::setCurrent(m_tmp.path() + QStringLiteral("/work"));
    }
    ~Workplace() { QDir::setCurrent(m_previous); }

private:
    QTemporaryDir m_tmp;
    QString m_previous;
};

QString today() {
    return dateToSqlText(toDateTimeValue(QDate::currentDate()));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

    struct Started {
        AppContext context;
        std::unique_ptr<app::TicketListWindow> window;
        QStringList sent;
        ui::ModalRecorder boxes;
        std::unique_ptr<site::EarlyLogOn> early;
    };
    std::unique_ptr<Started> start(const QByteArray& ini) {
        QFETCH_GLOBAL(bool, early);
        auto s = std::make_unique<Started>();
        s->context.connection.setConnectTimeout(3);
        s->context.connection.setStatementObserver(
            [p = s.get()](const QString& st) { p->sent << st; });
        Workplace place(ini);
        // As the program starts: the log-on begun before the window is made.
        if (early)
            s->early = std::make_unique<site::EarlyLogOn>(QString::fromUtf16(kSharedConfigFile),
                                                          s->context.workstation);
        s->window = std::make_unique<app::TicketListWindow>(s->context);
        s->window->setEarlyLogOn(s->early.get());
        s->window->show(); // runs the show sequence
        return s;
    }

private Q_SLOTS:
    // Every case twice: the window logging on itself when first shown, and taking over the
    // log-on begun on a thread of its own before it was made, as the program does. Both end
    // alike, messages and their order included.
    void initTestCase_data() {
        QTest::addColumn<bool>("early");
        QTest::newRow("window logs on") << false;
        QTest::newRow("early log-on") << true;
    }
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral(
            "insert into vazlab (cislodokla, datum, brutto, tara, nazevpodni) values "
            "(1, CURDATE() - INTERVAL 400 DAY, 30, 10, 'loni'),"
            "(7, CURDATE(), 30, 0, 'dnes otevřený'), (8, CURDATE(), 31, 11, 'dnes uzavřený'),"
            "(3, CURDATE() - INTERVAL 1 DAY, 0, 0, 'včera otevřený'),"
            "(9, CURDATE(), NULL, 0, 'dnes brutto NULL'), (10, CURDATE(), NULL, 12, 'NULL a "
            "tara')"));
    }

    void startShowsTodaysOpenTicketsWithTheExactStatement() {
        const auto logRows = [this] {
            return m_db->scalarInt(QStringLiteral("select count(*) from historiem where pc='3'"));
        };
        const qint64 rowsBefore = logRows();
        auto s = start(m_db->logonSection(0, "CisloPC=3\r\n"));
        QVERIFY(s->boxes.boxes().isEmpty());
        const QStringList expected{QStringLiteral("select * from vazlab"),
                                   QStringLiteral("where 1=1"),
                                   QStringLiteral(" and (brutto=0 or tara=0)"),
                                   QStringLiteral(" and datum='") + today() + u'\'',
                                   QStringLiteral("order by datum DESC, cislodokla DESC")};
        QCOMPARE(s->window->list().query().sql(), expected);
        QCOMPARE(s->sent.last(), expected.join(u'\n'));
        QCOMPARE(s->context.workstation, QStringLiteral("3"));
        QCOMPARE(logRows(), rowsBefore + 1); // one start-up log row per start
        // Newest number first; a NULL gross with tare 0 is open, with a tare it is not.
        QStringList names;
        auto& q = s->window->list().query();
        for (q.first(); !q.eof(); q.next())
            names << q.asString(u"nazevpodni");
        QCOMPARE(names, (QStringList{"dnes brutto NULL", "dnes otevřený"}));
        QCOMPARE(child<QTableView>(s->window.get(), "suiDBGrid1")->model()->rowCount(), 2);
        QCOMPARE(child<QTableView>(s->window.get(), "suiDBGrid1")->model()->columnCount(), 44);
        QCOMPARE(s->window->windowTitle(), QStringLiteral("Fvaha"));
    }

    void filtersBuildTheirStatements() {
        auto s = start(m_db->logonSection());
        QWidget* w = s->window.get();
        const int sent = int(s->sent.size());

        child<QCheckBox>(w, "CheckBox2")->click(); // "ze dne" off: every open ticket of every day
        QCOMPARE(s->window->list().query().sql(),
                 (QStringList{"select * from vazlab", "where 1=1", " and (brutto=0 or tara=0)",
                              "order by datum DESC, cislodokla DESC"}));
        QCOMPARE(s->window->list().query().recordCount(), 3);
        child<ui::DateEdit>(w, "DateEdit1")
            ->setText(QStringLiteral("1.1.2020")); // no re-query while "ze dne" is off
        QCOMPARE(s->sent.size(), sent + 1);

        child<QCheckBox>(w, "CheckBox1")->click(); // both off: every ticket, newest day first
        QCOMPARE(s->window->list().query().sql(),
                 (QStringList{"select * from vazlab", "where 1=1",
                              "order by datum DESC, cislodokla DESC"}));
        QCOMPARE(s->window->list().query().recordCount(), 6);
        QCOMPARE(s->window->list().query().asString(u"cislodokla"), QStringLiteral("10"));

        child<QCheckBox>(w, "CheckBox2")->click(); // one day only, the date typed meanwhile
        QCOMPARE(s->window->list().query().sql().at(2), QStringLiteral(" and datum='2020-01-01'"));
        child<ui::DateEdit>(w, "DateEdit1")
            ->setText(QStringLiteral("1.1.")); // half typed: day zero, empty list
        QCOMPARE(s->window->list().query().sql().at(2), QStringLiteral(" and datum='1899-12-30'"));
        QCOMPARE(s->window->list().query().recordCount(), 0);
    }

    void newAndEditOpenTheEntryFormWithTheTicketId() {
        auto s = start(m_db->logonSection());
        tickets::TicketEntryForm form(s->context, s->window.get());
        s->window->setEntryForm(&form);
        s->boxes.clear(); // the form's own start-up reports (no sklady.txt here) are not ours
        int shownTag = -1;
        auto closeWhenShown = [&] {
            QTimer::singleShot(0, this, [&] {
                shownTag = form.ticketId();
                form.reject();
            });
        };
        closeWhenShown();
        child<QPushButton>(s->window.get(), "Button1")->click();
        QCOMPARE(shownTag, 0);

        const int selected = int(s->window->list().query().asInt(u"id"));
        closeWhenShown();
        child<QPushButton>(s->window.get(), "Button3")->click();
        QCOMPARE(shownTag, selected);
        QVERIFY(selected > 0);

        // An empty list opens a new ticket.
        child<ui::DateEdit>(s->window.get(), "DateEdit1")->setText(QStringLiteral("1.1.1990"));
        closeWhenShown();
        child<QPushButton>(s->window.get(), "Button3")->click();
        QCOMPARE(shownTag, 0);
        QVERIFY(s->boxes.boxes().isEmpty());
    }

    // The program makes its entry form after the first list; a ticket opened before that
    // makes it through the maker, once.
    void aTicketOpenedBeforeTheFormIsMadeMakesIt() {
        auto s = start(m_db->logonSection());
        std::unique_ptr<tickets::TicketEntryForm> form;
        int made = 0;
        s->window->setEntryFormMaker([&] {
            ++made;
            form = std::make_unique<tickets::TicketEntryForm>(s->context, s->window.get());
            return form.get();
        });
        s->boxes.clear();
        for (int opening = 0; opening < 2; ++opening) {
            bool shown = false;
            QTimer::singleShot(0, this, [&] {
                shown = form && form->isVisible();
                form->reject();
            });
            child<QPushButton>(s->window.get(), "Button1")->click();
            QVERIFY(shown);
        }
        QCOMPARE(made, 1);
    }

    // Started while another program holds its workstation number, the window shows its list and
    // then says so (a box and its title); once that program's session is gone, it takes the
    // number by itself, the title is its own again and "Nový" opens the entry form.
    void aNumberHeldElsewhereIsTakenOnceFree() {
        auto other = m_db->connect();
        other->execute(QStringLiteral("select get_lock(") +
                       other->quote(db::WorkstationClaim::lockName(m_db->name(), u"6"_s)) +
                       QStringLiteral(", 0)"));
        auto s = start(m_db->logonSection(0, "CisloPC=6\r\n"));
        s->context.claim.setRetryInterval(100);
        // The list first, then the claim's word over it.
        QVERIFY(s->window->list().query().isOpen());
        QVERIFY(s->boxes.boxes().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(s->boxes.boxes().size(), 1, 10000);
        QVERIFY2(s->boxes.boxes().first().text.startsWith(
                     u"Číslo pracoviště 6 (CisloPC) už používá jiný spuštěný program"_s),
                 qPrintable(s->boxes.boxes().first().text));
        QVERIFY2(s->window->windowTitle().contains(u"číslo pracoviště 6 používá jiný program"_s),
                 qPrintable(s->window->windowTitle()));

        other.reset(); // that program ends
        QTRY_COMPARE_WITH_TIMEOUT(s->window->windowTitle(), u"Fvaha"_s, 20000);
        QCOMPARE(s->context.claim.state(), db::WorkstationClaim::State::Held);
        tickets::TicketEntryForm form(s->context, s->window.get());
        s->window->setEntryForm(&form);
        s->boxes.clear();
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            shown = form.isVisible();
            form.reject();
        });
        child<QPushButton>(s->window.get(), "Button1")->click();
        QVERIFY(shown);
        for (const ui::ShownBox& box : s->boxes.boxes())
            QVERIFY2(!box.text.contains(u"CisloPC"_s), qPrintable(box.text));
    }

    void editOnAClosedListReportsTheMissingField() {
        auto s = start(m_db->logonSection());
        tickets::TicketEntryForm form(s->context, s->window.get());
        s->window->setEntryForm(&form);
        s->boxes.clear();
        s->window->list().query().close();
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            opened = form.isVisible();
            form.reject();
        });
        child<QPushButton>(s->window.get(), "Button3")->click();
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(s->boxes.boxes().size(), 1);
        QCOMPARE(s->boxes.boxes()[0].kind, ui::BoxKind::Error);
        QCOMPARE(s->boxes.boxes()[0].text, QStringLiteral("Field 'id' not found"));
    }

    void badStartSettingsAreReportedAndTheWindowStillOpens_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("message");
        // The message names the file by its full path, the key and the value.
        QTest::newRow("empty SQL port")
            << QByteArray("SQLport=\r\n")
            << "/trivon05.ini, klíč SQLport: hodnota „“ není celé číslo (port databázového "
               "serveru).";
        QTest::newRow("letters in SQL port")
            << QByteArray("SQLport=abc\r\n")
            << "/trivon05.ini, klíč SQLport: hodnota „abc“ není celé číslo (port databázového "
               "serveru).";
        QTest::newRow("comment after the port")
            << QByteArray("SQLport=3306 ; default\r\n")
            << "/trivon05.ini, klíč SQLport: hodnota „3306 ; default“ není celé číslo (port "
               "databázového serveru). Text za hodnotou k ní patří: poznámku napište na "
               "samostatný řádek začínající středníkem.";
        QTest::newRow("letters in OPEN port")
            << QByteArray("OPENport=x\r\n")
            << "/trivon05.ini, klíč OPENport: hodnota „x“ není celé číslo (port databázového "
               "serveru).";
    }
    void badStartSettingsAreReportedAndTheWindowStillOpens() {
        QFETCH(QByteArray, extra);
        QFETCH(QString, message);
        // The first SQLport key counts, so the bad one goes first.
        QByteArray ini = "[LogON]\r\n" + extra + m_db->logonSection().mid(9);
        auto s = start(ini);
        QVERIFY(s->window->isVisible());
        QCOMPARE(s->boxes.boxes().size(), 1);
        const QString text = s->boxes.boxes()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Soubor /")) && text.endsWith(message),
                 qPrintable(text));
        QVERIFY(!s->window->list().query().isOpen());
        QCOMPARE(s->window->list().orderClause(), QString());
        QCOMPARE(child<ui::DateEdit>(s->window.get(), "DateEdit1")->text(), QString());
        QCOMPARE(child<QTableView>(s->window.get(), "suiDBGrid1")->model()->rowCount(), 0);
    }

    void workstationNumberThatCannotNameATableIsRefused_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("quote") << QStringLiteral("3'");
        QTest::newRow("space") << QStringLiteral("kancl 2");
    }
    void workstationNumberThatCannotNameATableIsRefused() {
        QFETCH(QString, number);
        auto s = start(m_db->logonSection(0, "CisloPC=" + number.toLatin1() + "\r\n"));
        QCOMPARE(s->boxes.boxes().size(), 1);
        QVERIFY2(s->boxes.boxes()[0].text.contains(QStringLiteral("CisloPC")),
                 qPrintable(s->boxes.boxes()[0].text));
        QVERIFY2(s->boxes.boxes()[0].text.contains(QStringLiteral("Opravte ho.")),
                 qPrintable(s->boxes.boxes()[0].text));
        // The list still works and the start is logged with the number as typed.
        QVERIFY(s->window->list().query().isOpen());
        QCOMPARE(m_db->scalar(QStringLiteral("select pc from historiem order by id desc limit 1")),
                 number);
    }

    // Only a file saved as UTF-8 can hold such a name or password. The server would get '?'
    // for each such character and refuse the log-on; the user is told which key to fix.
    void logonTextsWindows1250CannotHoldAreNamed_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("user") << QByteArray("User=Иван")
                              << "klíč User: hodnota „Иван“ obsahuje znak „И“";
        QTest::newRow("password") << QByteArray("Password=пароль")
                                  << "klíč Password: hodnota obsahuje znak, který";
    }
    void logonTextsWindows1250CannotHoldAreNamed() {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        auto s = start("\xEF\xBB\xBF[LogON]\r\n" + line + "\r\n" + m_db->logonSection().mid(9));
        QVERIFY(s->window->isVisible());
        QCOMPARE(s->boxes.boxes().size(), 1);
        const QString text = s->boxes.boxes()[0].text;
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("пароль")), qPrintable(text));
        QVERIFY(!s->context.connection.isConnected()); // no log-on tried with '?'
    }

    // A double click anywhere among the list's rows does what "Oprava" does: a real mouse
    // event on the grid. `where`: a row, the row indicator, below the last row, on an empty
    // list, or on a closed list.
    void doubleClickAnywhereInTheListEdits_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the second row") << "row";
        QTest::newRow("on the row indicator") << "indicator";
        QTest::newRow("below the last row") << "below";
        QTest::newRow("empty list: a new ticket") << "empty";
        QTest::newRow("closed list: the missing field") << "closed";
    }
    void doubleClickAnywhereInTheListEdits() {
        QFETCH(QString, where);
        auto s = start(m_db->logonSection());
        tickets::TicketEntryForm form(s->context, s->window.get());
        s->window->setEntryForm(&form);
        auto* grid = child<QTableView>(s->window.get(), "suiDBGrid1");
        child<QCheckBox>(s->window.get(), "CheckBox1")->click(); // every ticket of today
        QVERIFY(grid->model()->rowCount() >= 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 2)).center());
        const int second = int(s->window->list().query().asInt(u"id"));
        QVERIFY(second > 0);
        if (where == u"empty")
            child<ui::DateEdit>(s->window.get(), "DateEdit1")->setText(QStringLiteral("1.1.1990"));
        if (where == u"closed")
            s->window->list().query().close();
        s->boxes.clear(); // the form's own start-up reports (no sklady.txt here) are not ours

        int shownTag = -1;
        QTimer::singleShot(0, this, [&] {
            if (form.isVisible())
                shownTag = form.ticketId();
            form.reject();
        });
        const int lastBottom =
            grid->visualRect(grid->model()->index(qMax(0, grid->model()->rowCount() - 1), 0))
                .bottom();
        if (where == u"row") {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(1, 2)).center());
        } else if (where == u"indicator") {
            QHeaderView* indicator = grid->verticalHeader();
            QTest::mouseDClick(
                indicator->viewport(), Qt::LeftButton, {},
                QPoint(indicator->width() / 2,
                       indicator->sectionViewportPosition(1) + indicator->sectionSize(1) / 2));
        } else {
            QVERIFY(lastBottom + 30 < grid->viewport()->height());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(60, lastBottom + 20));
        }
        QCoreApplication::processEvents();

        if (where == u"closed") {
            QCOMPARE(shownTag, -1);
            QCOMPARE(s->boxes.boxes().size(), 1);
            QCOMPARE(s->boxes.boxes()[0].text, QStringLiteral("Field 'id' not found"));
            return;
        }
        QVERIFY2(s->boxes.boxes().isEmpty(), qPrintable(s->boxes.boxes().value(0).text));
        QCOMPARE(shownTag, where == u"empty" ? 0 : second);
    }

    // Without the shared configuration file the program would log on with the defaults (this
    // computer, port 3306) and fail with a puzzling message: the file is named by its full path
    // instead, and nothing is connected.
    void noConfigurationFileIsNamedWithItsFullPath() {
        auto s = start(QByteArray()); // no trivon05.ini at all
        QCOMPARE(s->boxes.boxes().size(), 1);
        const QString text = s->boxes.boxes()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Soubor s nastavením přihlášení k databázi /")) &&
                     text.contains(QStringLiteral("/trivon05.ini neexistuje.")) &&
                     !text.contains(QStringLiteral("..")),
                 qPrintable(text));
        QVERIFY(!s->context.connection.isConnected());
        QVERIFY(!s->window->list().query().isOpen());
    }

    // "O programu" shows this build's version, counter and update key, and warns when the key
    // is the development key.
    void aboutShowsTheBuildAndItsKey() {
        AppContext context;
        app::TicketListWindow window(context);
        ui::ModalRecorder modal;
        QStringList shown;
        bool warningShown = false;
        QString programSha256;
        modal.onDialog = [&](QDialog& dialog) {
            for (const char* name : {"labelVersion", "labelBuild", "labelKey", "labelKeyWarning"})
                shown << child<QLabel>(&dialog, name)->text();
            programSha256 = child<QLabel>(&dialog, "labelProgramSha256")->text();
            warningShown = !child<QLabel>(&dialog, "labelKeyWarning")->isHidden();
            return int(QDialog::Rejected);
        };
        child<QAction>(&window, "Oprogramu1")->trigger();
        QCOMPARE(modal.dialogs, QList<QString>{QStringLiteral("AboutDialog")});
        const auto key = update::builtInUpdateKey();
        QCOMPARE(shown, (QStringList{update::programVersion(),
                                     QString::number(update::programBuildCounter()),
                                     update::trustedKeyText(key), update::trustedKeyWarning(key)}));
        QCOMPARE(warningShown, key && update::isDevelopmentKey(*key));
        // The running program's file, as an inspector compares it with the published hash.
        QCOMPARE(programSha256,
                 QString::fromLatin1(QCryptographicHash::hash(
                                         test::readFile(QCoreApplication::applicationFilePath()),
                                         QCryptographicHash::Sha256)
                                         .toHex()));
        QVERIFY(modal.boxes().isEmpty());
    }

    void aboutWarnsOnlyOfTheDevelopmentKey_data() {
        QTest::addColumn<bool>("development");
        QTest::newRow("development key") << true;
        QTest::newRow("site's key") << false;
    }
    void aboutWarnsOnlyOfTheDevelopmentKey() {
        QFETCH(bool, development);
        const update::PublicKey site{QByteArray(8, '\x11'), QByteArray(32, '\x22')};
        const update::PublicKey key = development ? update::developmentUpdateKey() : site;
        app::AboutDialog about({QStringLiteral("1.2.3"), 14, update::trustedKeyText(key),
                                update::trustedKeyWarning(key), QStringLiteral("ab12")});
        QCOMPARE(child<QLabel>(&about, "labelBuild")->text(), QStringLiteral("14"));
        QCOMPARE(
            child<QLabel>(&about, "labelKey")->text().endsWith(QStringLiteral("(vývojový klíč)")),
            development);
        QCOMPARE(!child<QLabel>(&about, "labelKeyWarning")->isHidden(), development);
    }

    void closingTheMenuItemEndsTheWindow() {
        auto s = start(m_db->logonSection());
        child<QAction>(s->window.get(), "Opravdu1")->trigger();
        QVERIFY(!s->window->isVisible());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app::installFontSubstitutes();
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mainwindow.moc"
