/*
 * Qt Test suite that shows AddressBookDialog over the partner table loaded into a connected test
 * database. It checks the book's look, the ways of leaving it with or without taking a partner,
 * sorting and searching with F3 or a column title, a second showing, and a failed open. Each test
 * queues its steps with show(), so they run inside the book's own modal loop. Values are captured
 * into locals there and compared only after exec returns. Nested search dialogs are driven through
 * onSearch(), which must be queued before the key or click that opens them.
 */
#include "db/query.h"
#include "lookup/addressbookdialog.h"
#include "lookup/searchdialog.h"
#include "lookup/searchlistmodel.h"
#include "partners.h"
#include "support/connecteddatabase.h"
#include "typing.h"
#include "widgets/datagrid.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace vaha;
using namespace vaha::lookup;
using vaha::test::TestDatabase;
using vaha::test::typeText;

// The address book shown modally as the entry form shows it, over the real partner table.
class TestAddressBook : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

    // Shows the book as the entry form does; `drive` runs inside the modal loop. A watchdog
    // closes whatever is left open, so a failing check cannot hang the run.
    void show(AddressBookDialog& book, const std::function<void()>& drive) {
        // The connection is set before exec because the partner list is read when the book
        // appears; failedOpenIsReportedAndTakesNothing relies on the same order.
        book.partnerList()->setConnection(m_data->connection());
        // A zero-delay timer fires only once exec's event loop is running, so `drive` acts on a
        // visible book. The book as context drops the call if the book is destroyed first.
        QTimer::singleShot(0, &book, drive);
        QTimer watchdog;
        // Twenty seconds, far longer than any passing test needs.
        watchdog.setInterval(20000);
        connect(&watchdog, &QTimer::timeout, &watchdog, [] {
            // Closes modal widgets from the top down, including a nested search dialog, until none
            // is left, so exec returns.
            while (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        watchdog.start();
        // The watchdog is local, so it stops as soon as this call returns.
        book.exec();
    }
    // Runs `drive` on the search dialog that the next step opens.
    void onSearch(const std::function<void(SearchDialog&)>& drive) {
        // The key click that opens the search dialog blocks in that dialog's own loop, so this
        // timer must be queued before the click. It then fires inside the nested loop.
        QTimer::singleShot(0, this, [drive] {
            auto* form = qobject_cast<SearchDialog*>(QApplication::activeModalWidget());
            if (!form) {
                // QFAIL records the failure but returns only from this lambda. The opening call
                // still returns once the book is closed.
                QFAIL("no search dialog");
                return;
            }
            drive(*form);
            // Closes the dialog if `drive` left it open, so the key click that opened it can
            // return.
            if (form->isVisible())
                form->reject();
        });
    }
    // Looked up by object name on every call; yields null if the grid is renamed.
    static ui::DataGrid* grid(AddressBookDialog& book) {
        return book.findChild<ui::DataGrid*>(QStringLiteral("DBGrid1"));
    }
    static QLineEdit* templateOf(SearchDialog& form) {
        return form.findChild<QLineEdit*>(QStringLiteral("edtemplate"));
    }
    // The ico of the partner list's current record, which is what a taken partner is read from.
    static QString ico(AddressBookDialog& book) { return book.partnerList()->asString(u"ico"); }

private Q_SLOTS:
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        // Loaded once for the whole class; every test counts on its eight partners.
        test::loadLookupFixture(m_data->database());
    }

    // Position and Escape are checked while the book is shown, because pos() and visibility mean
    // nothing after exec returns.
    void looksAsDesigned() {
        AddressBookDialog book;
        QStringList titles;
        QList<int> widths;
        QPoint place;
        bool openAfterEsc = false;
        show(book, [&] {
            place = book.pos();
            // Escape on the grid must not close the book.
            QTest::keyClick(grid(book), Qt::Key_Escape);
            openAfterEsc = book.isVisible();
            for (int c = 0; c < grid(book)->model()->columnCount(); ++c) {
                titles << grid(book)->model()->headerData(c, Qt::Horizontal).toString();
                widths << grid(book)->columnWidth(c);
            }
            book.reject();
        });
        QCOMPARE(book.windowTitle(), QStringLiteral("Adresář"));
        QCOMPARE(place, QPoint(0, 100));
        QVERIFY(openAfterEsc);
        QCOMPARE(titles,
                 (QStringList{"IČO", "Název podniku", "Sídlo", "Ulice , číslo", "PSČ", "Pošta"}));
        QCOMPARE(widths[0], 65);
        QCOMPARE(widths[1], 180);
        QCOMPARE(widths[5], 150);
        // One grid row per partner in the fixture.
        QCOMPARE(grid(book)->model()->rowCount(), 8);
    }

    void leavingWithoutTaking_data() {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Zpět") << false;
        QTest::newRow("title bar close") << true;
    }
    // Two Downs from the first row, in ico order 100, 200, 300, reach 300. Both ways of leaving
    // must report nothing taken and keep the query on that row.
    void leavingWithoutTaking() {
        QFETCH(bool, titleBar);
        AddressBookDialog book;
        show(book, [&] {
            QTest::keyClick(grid(book), Qt::Key_Down);
            QTest::keyClick(grid(book), Qt::Key_Down);
            if (titleBar)
                book.close();
            else
                QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Button2")),
                                  Qt::LeftButton);
        });
        QCOMPARE(book.partnerTaken(), false);
        QCOMPARE(ico(book), QStringLiteral("300")); // the query stays on the row reached
        // Leaving the book turns its hot keys off.
        QVERIFY(!book.hotKeysActive());
    }

    void accepting_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter in the grid") << "enter grid";
        QTest::newRow("Enter on the Zpět button") << "enter Button2";
        QTest::newRow("Převzít") << "click Button1";
        QTest::newRow("double click") << "double click";
        QTest::newRow("double click below the last row") << "double click below";
        QTest::newRow("double click on the row indicator") << "double click indicator";
    }
    // One Down puts the book on the second row, ico 200. Every way of accepting must take that
    // partner.
    void accepting() {
        QFETCH(QString, how);
        AddressBookDialog book;
        show(book, [&] {
            QTest::keyClick(grid(book), Qt::Key_Down);
            if (how == "enter grid") {
                QTest::keyClick(grid(book), Qt::Key_Return);
            } else if (how == "enter Button2") {
                auto* back = book.findChild<QPushButton*>(QStringLiteral("Button2"));
                back->setFocus();
                // Enter on the Zpět button takes the partner rather than leaving.
                QTest::keyClick(back, Qt::Key_Enter, Qt::KeypadModifier);
            } else if (how == "click Button1") {
                QTest::mouseClick(book.findChild<QPushButton*>(QStringLiteral("Button1")),
                                  Qt::LeftButton);
            } else if (how == "double click") {
                const QRect cell = grid(book)->visualRect(grid(book)->model()->index(1, 1));
                // The single click makes row 1 current first, as a real double click does.
                QTest::mouseClick(grid(book)->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid(book)->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (how == "double click below") {
                const int rows = grid(book)->model()->rowCount();
                const int below =
                    grid(book)->visualRect(grid(book)->model()->index(rows - 1, 0)).bottom() + 20;
                // Guards the case: the point must be inside the viewport yet below every row, so
                // the double click lands on empty grid.
                QVERIFY(below < grid(book)->viewport()->height());
                QTest::mouseDClick(grid(book)->viewport(), Qt::LeftButton, {}, QPoint(40, below));
            } else {
                // The vertical header serves as the row indicator; 4 px into section 1 lands on
                // the ico 200 row.
                QHeaderView* indicator = grid(book)->verticalHeader();
                QTest::mouseDClick(
                    indicator->viewport(), Qt::LeftButton, {},
                    QPoint(indicator->width() / 2, indicator->sectionViewportPosition(1) + 4));
            }
        });
        QCOMPARE(book.partnerTaken(), true);
        QCOMPARE(ico(book), QStringLiteral("200"));
    }

    // F3 sorts the book by name and opens the search over that field. Accepting the search keeps
    // the book open and nothing is taken; cancelling restores the row current after the sort.
    void f3SortsByNameAndSearches() {
        AddressBookDialog book;
        QStringList entries;
        QString field, skin;
        int width = 0;
        bool keysDuringSearch = true, gridFollowed = false, bookOpenAfterEnter = false;
        bool keysAfter = false;
        show(book, [&] {
            QTest::keyClick(grid(book), Qt::Key_Down); // on 200, Kabát
            onSearch([&](SearchDialog& form) {
                field = form.searchFieldName();
                width = form.width();
                skin = form.titleBarStyleName();
                // Read while the search dialog is up; the book's hot keys must be off then.
                keysDuringSearch = book.hotKeysActive();
                for (int r = 0; r < form.listModel()->rowCount(); ++r)
                    entries << form.listModel()->index(r).data().toString();
                // Typing filters to Řepka Agro. The partner list follows to ico 500, and the
                // grid's current row must match the list's position.
                typeText(templateOf(form), QStringLiteral("řep"));
                gridFollowed = grid(book)->currentIndex().row() == book.partnerList()->position() &&
                               ico(book) == QStringLiteral("500");
                QTest::keyClick(templateOf(form), Qt::Key_Return); // accepts the search only
            });
            // Blocks until onSearch's step closes the dialog.
            QTest::keyClick(grid(book), Qt::Key_F3);
            bookOpenAfterEnter = book.isVisible();
            keysAfter = book.hotKeysActive();
            // Cancelling goes back to the row that was current after the sort.
            onSearch([&](SearchDialog& form) {
                QTest::keyClick(templateOf(form), Qt::Key_Down);
                QTest::keyClick(templateOf(form), Qt::Key_Down);
            });
            // F3 also works with focus on Button1. The two Downs in the search are undone when
            // onSearch's wrapper rejects it.
            QTest::keyClick(book.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::Key_F3);
            book.reject();
        });
        QCOMPARE(field.toLower(), QStringLiteral("nazevpodni"));
        QCOMPARE(width, 600);
        QCOMPARE(skin, QStringLiteral("WinXP"));
        QVERIFY(!keysDuringSearch);
        // Sorted by name with both Novák Josef entries kept; Czech letters such as Č and Ř sort
        // after their base letters.
        QCOMPARE(entries, (QStringList{"Agro Šlapanice", "Čech a syn", "Kabát s.r.o.",
                                       "LAB spol. s r.o.", "Novák Josef", "Novák Josef",
                                       "Řepka Agro", "Zemědělská a.s. Kyjov"}));
        QVERIFY(gridFollowed);
        QVERIFY(bookOpenAfterEnter);
        QVERIFY(keysAfter);
        QCOMPARE(book.partnerTaken(), false);
        QCOMPARE(book.partnerList()->sortField().toLower(), QStringLiteral("nazevpodni"));
        // 500 is where the first search left the list, so the cancelled second search restored it.
        QCOMPARE(ico(book), QStringLiteral("500"));
    }

    void titleClickSortsByThatColumn() {
        AddressBookDialog book;
        QStringList entries;
        QString field;
        show(book, [&] {
            onSearch([&](SearchDialog& form) {
                field = form.searchFieldName();
                for (int r = 0; r < form.listModel()->rowCount(); ++r)
                    entries << form.listModel()->index(r).data().toString();
            });
            QHeaderView* titles = grid(book)->horizontalHeader();
            // 5 px into the title of column 4 (PSČ) sorts by psc and opens the search over that
            // field.
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(4) + 5, 5));
            book.reject();
        });
        QCOMPARE(field.toLower(), QStringLiteral("psc"));
        QCOMPARE(entries, (QStringList{"28601", "43801", "44001", "60200", "66451", "69002",
                                       "69501", "69701"}));
        QCOMPARE(book.partnerList()->sortField().toLower(), QStringLiteral("psc"));
    }

    // Reopening the same book must issue no statements: a row inserted meanwhile stays unseen, and
    // the name order and row are kept.
    void secondShowingReadsNothing() {
        AddressBookDialog book;
        show(book, [&] {
            onSearch([](SearchDialog&) {});
            // F3 sorts by name. The empty step then lets onSearch reject the dialog, and five
            // Downs from row 0 leave row 5.
            QTest::keyClick(grid(book), Qt::Key_F3);
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(grid(book), Qt::Key_Down);
            book.reject();
        });
        const QString left = ico(book);
        // Baseline for proving that the second showing runs no statement on this connection.
        const quint64 statements = m_data->connection()->statementCount();
        // A ninth partner that only a fresh read of the table would show.
        m_data->database().exec(
            QStringLiteral("insert into adresar (ico, nazevpodni) values ('900', 'Nový')"));

        int rows = 0, row = -1;
        QString order;
        show(book, [&] {
            rows = grid(book)->model()->rowCount();
            row = grid(book)->currentIndex().row();
            order = grid(book)->model()->index(0, 1).data().toString();
            book.reject();
        });
        // Deleted before the comparisons, so a failed check cannot leave the extra row for the
        // tests after it.
        m_data->database().exec(QStringLiteral("delete from adresar where ico = '900'"));
        QCOMPARE(m_data->connection()->statementCount(), statements);
        QCOMPARE(rows, 8);
        QCOMPARE(row, 5);
        QCOMPARE(order, QStringLiteral("Agro Šlapanice"));
        QCOMPARE(ico(book), left);
    }

    // A connection to port 1 on the test host cannot open. The book must still appear, report one
    // error box, take nothing and leave the list closed.
    void failedOpenIsReportedAndTakesNothing() {
        ui::ModalRecorder boxes;
        db::Connection nowhere;
        nowhere.setHost(TestDatabase::host());
        nowhere.setPort(1);
        nowhere.setConnectTimeout(2);
        AddressBookDialog book;
        bool shown = false;
        // Queued by hand instead of through show(), which would replace the failing connection
        // with the working one.
        QTimer::singleShot(0, &book, [&] {
            shown = book.isVisible();
            book.reject();
        });
        book.partnerList()->setConnection(&nowhere);
        book.exec();
        QVERIFY(shown);
        QCOMPARE(book.partnerTaken(), false);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].kind, ui::BoxKind::Error);
        QVERIFY(!book.partnerList()->isOpen());
    }
};

// Generates main(), creating the application and running every private slot in order.
QTEST_MAIN(TestAddressBook)
#include "tst_address_book.moc"
