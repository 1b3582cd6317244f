// Awkward values typed (or pasted) into the entry form and saved with "Uložit": quotes,
// backslashes and statement pieces arrive in vazlab exactly; letters that Windows-1250 cannot
// hold, numbers too big for their column and impossible dates are refused with a message and
// nothing is saved; texts longer than their column stop at the column's width.
#include "support/childbyname.h"
#include "support/entryformfolder.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;

// Runs every row against one entry form kept in a folder; a row either ends with the form hidden
// after "Uložit" or closes it with "Zpět", so the next row always starts from a closed form.
class TestTypedValues : public QObject {
    Q_OBJECT
    std::unique_ptr<test::EntryFormInFolder> m_entry;
    // Collects the message boxes the form shows; each row empties it with take() after its click
    // and checks kind and text.
    ui::ModalRecorder m_boxes;

    // For a combo box of that name (such as RxDBComboBoxSklad), returns its line edit; otherwise
    // returns the plain line edit, or null if neither exists, which typedAndSaved rejects with
    // QVERIFY.
    QLineEdit* edit(const QString& name) {
        if (auto* combo = m_entry->form->findChild<QComboBox*>(name))
            return combo->lineEdit();
        return m_entry->form->findChild<QLineEdit*>(name);
    }

private Q_SLOTS:
    void initTestCase() {
        m_entry = std::make_unique<test::EntryFormInFolder>(); // sklady.txt and aa.txt
        // Starts the first row with no boxes recorded, so its take() sees only what that row
        // caused.
        m_boxes.clear();
    }

    // Each row: what is pasted into which control, then "Uložit". Stored: the column's value
    // in vazlab afterwards; error: a piece of the message shown instead (nothing is saved).
    void typedAndSaved_data() {
        // A row with a non-empty error expects an empty stored value, which is then never
        // compared.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("error");
        // Shared by the Cyrillic and emoji rows, whose letters fall outside Windows-1250, while
        // the Czech row fits and is stored unchanged.
        const QString encoding = QStringLiteral("nelze uložit v kódování Windows-1250");
        QTest::newRow("double and single quotes") << "DBEdit14"
                                                  << "ridic"
                                                  << "Jan \"Honza\" O'Neil"
                                                  << "Jan \"Honza\" O'Neil"
                                                  << "";
        QTest::newRow("backslashes") << "DBEdit13"
                                     << "vlek"
                                     << R"(1A\2\\3\')"
                                     << R"(1A\2\\3\')"
                                     << "";
        QTest::newRow("a statement in the note") << "EditPOZNAMKA"
                                                 << "poznamka"
                                                 << "'); drop table vazlab; -- \"x\" #"
                                                 << "'); drop table vazlab; -- \"x\" #"
                                                 << "";
        QTest::newRow("percent, underscore, semicolon") << "DBEdit15"
                                                        << "dodacilist"
                                                        << "50%_a;b"
                                                        << "50%_a;b"
                                                        << "";
        QTest::newRow("Czech letters") << "DBEdit24"
                                       << "podpis"
                                       << "Řehoř Šťastný-Žďárský"
                                       << "Řehoř Šťastný-Žďárský"
                                       << "";
        QTest::newRow("Cyrillic") << "DBEdit14"
                                  << "ridic"
                                  << "Пётр"
                                  << "" << encoding;
        QTest::newRow("emoji") << "EditPOZNAMKA"
                               << "poznamka"
                               << "OK 🙂"
                               << "" << encoding;
        // 40 letters pasted and 15 stored with no message: an over-long plate is cut silently,
        // unlike the warehouse below, which is refused.
        QTest::newRow("plate longer than its column")
            << "DBEdit12"
            << "spz" << QString(40, u'X') << QString(15, u'X') << "";
        QTest::newRow("note longer than its column")
            << "EditPOZNAMKA"
            << "poznamka" << QString(300, u'ž') << QString(100, u'ž') << "";
        // The warehouse text is checked against its 60-character column and refused with a message
        // instead of being cut.
        QTest::newRow("warehouse longer than its column") << "RxDBComboBoxSklad"
                                                          << "sklad" << QString(100, u'S') << ""
                                                          << "je delší než 60 znaků sloupce SKLAD";
        // Eleven digits before the point exceed the column, while the row at 557 shows that ten
        // digits with four decimals still fit.
        QTest::newRow("gross weight too big for its column") << "EditBrutto"
                                                             << "brutto"
                                                             << "12345678901"
                                                             << ""
                                                             << "je mimo rozsah sloupce BRUTTO";
        QTest::newRow("moisture too big for its column") << "DBEdit27"
                                                         << "vlhkost"
                                                         << "123456"
                                                         << ""
                                                         << "je mimo rozsah sloupce VLHKOST";
        // Typed with the Czech decimal comma; 1,005 must become 1.01, rounding the half away from
        // zero, not 1.00.
        QTest::newRow("moisture rounded to its column as the server rounds it") << "DBEdit27"
                                                                                << "vlhkost"
                                                                                << "1,005"
                                                                                << "1.01"
                                                                                << "";
        // 9999,995 rounds up to 10000,00, one step past the largest 9999,99, so it is refused even
        // though the typed figure is below the limit.
        QTest::newRow("moisture that rounds beyond its column")
            << "DBEdit27"
            << "vlhkost"
            << "9999,995"
            << ""
            << "je mimo rozsah sloupce VLHKOST (nejvýše 9999,99)";
        QTest::newRow("largest gross weight the column holds") << "EditBrutto"
                                                               << "brutto"
                                                               << "9999999999,9999"
                                                               << "9999999999.9999"
                                                               << "";
        // Two commas make the text no number in the Czech locale; the message quotes it in „“ and
        // names the column.
        QTest::newRow("moisture that is no number") << "DBEdit27"
                                                    << "vlhkost"
                                                    << "1,2,3"
                                                    << ""
                                                    << "Hodnota „1,2,3“ v poli VLHKOST není číslo.";
        // 31 February does not exist; the expected piece of the message is in English, unlike the
        // others.
        QTest::newRow("date that does not exist") << "DBDateEdit1"
                                                  << "datum"
                                                  << "31.02.2025"
                                                  << ""
                                                  << "'31.02.2025' is not a valid date";
    }
    void typedAndSaved() {
        QFETCH(QString, control);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        // Counted first so a refused row can prove that no ticket was added.
        const qint64 before =
            m_entry->fixture.db().scalarInt(QStringLiteral("select count(*) from vazlab"));
        // Id 0 opens a new ticket, so on success the saved row is the newest one.
        m_entry->form->setTicketId(0);
        m_entry->form->show();
        QLineEdit* e = edit(control);
        QVERIFY(e);
        e->setFocus();
        // Selecting everything first makes insert replace whatever the control held, as a paste
        // over a selection does.
        e->selectAll();
        e->insert(typed); // as pasted: the edit's own limits apply
        // Moving focus to another control is what writes the typed text into its column, and for
        // bad values already shows the first error box.
        test::childNamed<QLineEdit>(m_entry->form.get(), "DBEdit22")
            ->setFocus(); // leaving the control writes its column
        QTest::mouseClick(test::childNamed<QPushButton>(m_entry->form.get(), "Button2"),
                          Qt::LeftButton); // "Uložit"

        const QList<ui::ShownBox> boxes = m_boxes.take();
        // Success means no box at all and the form hidden by the save.
        if (error.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
            QVERIFY(!m_entry->form->isVisible());
            // The newest id is the ticket this row saved, since ids grow with each insert.
            const int id =
                int(m_entry->fixture.db().scalarInt(QStringLiteral("select max(id) from vazlab")));
            QCOMPARE(m_entry->fixture.ticket(id, column), stored);
        } else {
            // Reported when the control is left and again at "Uložit"; the form stays open.
            QVERIFY(!boxes.isEmpty());
            // Every recorded box, both the one from leaving the control and the one from "Uložit",
            // must be an error carrying the expected piece.
            for (const ui::ShownBox& b : boxes) {
                QCOMPARE(b.kind, ui::BoxKind::Error);
                QVERIFY2(b.text.contains(error), qPrintable(b.text));
            }
            QVERIFY(m_entry->form->isVisible());
            // The unchanged count shows the refused value stopped the whole save, not only its
            // column.
            QCOMPARE(m_entry->fixture.db().scalarInt(QStringLiteral("select count(*) from vazlab")),
                     before);
            // Closing with "Zpět" discards the refused ticket and hides the form for the next row.
            QTest::mouseClick(test::childNamed<QPushButton>(m_entry->form.get(), "Button1"),
                              Qt::LeftButton); // "Zpět"
            QVERIFY(!m_entry->form->isVisible());
        }
    }
};

// QTEST_MAIN builds a QApplication here, which the widgets of the entry form need.
QTEST_MAIN(TestTypedValues)
#include "tst_typed_values.moc"
