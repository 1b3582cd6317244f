/*
 * Qt Test suite that drives SearchDialog and LookupSearch as a user would, over two queries opened
 * once: partners ordered by ico and commodities ordered by name. init() puts both queries on a
 * known record, so each test can check where the dialog moved the data set and what cancelling
 * restores. Most tests show the dialog non-modally through open() and send it keys and clicks
 * directly. The LookupSearch tests instead drive its modal dialog from a zero-delay timer. The
 * modes covered are PartOfText, which filters the list; Prefix, which selects the nearest entry;
 * and the extended search, which hides the list and matches a whole value.
 */
#include "db/query.h"
#include "lookup/lookupsearch.h"
#include "lookup/searchdialog.h"
#include "lookup/searchlistmodel.h"
#include "partners.h"
#include "support/connecteddatabase.h"
#include "typing.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace vaha;
using namespace vaha::lookup;
using vaha::test::typeText;

namespace {

// The search by the partner's name at 600 pixels, as the address book opens it.
SearchOptions searchByName() {
    // The same field, width and accept caption as the address book's search, reused by the
    // LookupSearch tests.
    SearchOptions options;
    options.field = QStringLiteral("nazevpodni");
    options.width = 600;
    options.acceptCaption = QStringLiteral("převzít");
    return options;
}

} // namespace

// The search dialog driven as the user drives it, over real queries: the address book's
// partners (in ico order) and the commodity list (ordered by name: Alfa, Beta, Gama).
class TestSearchDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;
    std::unique_ptr<db::Query> m_partners;
    std::unique_ptr<db::Query> m_commodities;

    // Owns the dialog; the child pointers are found by object name and stay valid only while
    // `form` lives.
    struct Dialog {
        std::unique_ptr<SearchDialog> form;
        QLineEdit* edtemplate = nullptr;
        QListView* list = nullptr;
        QPushButton* btok = nullptr;
        QPushButton* btcancel = nullptr;
        QCheckBox* ckExtendedSearch = nullptr;
        QCheckBox* ckContext = nullptr;

        QStringList entries() const {
            QStringList out;
            for (int r = 0; r < form->listModel()->rowCount(); ++r)
                out << form->listModel()->index(r).data().toString();
            return out;
        }
        // Empty text when the list has no current entry, as after a search that matches nothing.
        QString selected() const { return list->currentIndex().data().toString(); }
    };

    // Shown modeless at width 500, and waited on until active so that key clicks reach the focused
    // template. The wait's result is ignored; a later check would fail instead.
    Dialog open(db::Query& q, const QString& field, SearchMode kind, bool selectFields = false,
                QWidget* owner = nullptr) {
        Dialog d;
        SearchOptions options;
        options.field = field;
        options.width = 500;
        options.acceptCaption = QStringLiteral("převzít");
        options.selectFields = selectFields;
        options.mode = kind;
        // The dialog works on the caller's query, so moving through the list moves `q` itself.
        d.form = std::make_unique<SearchDialog>(owner, &q, options);
        d.form->show();
        d.form->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(d.form.get());
        d.edtemplate = d.form->findChild<QLineEdit*>(QStringLiteral("edtemplate"));
        d.list = d.form->findChild<QListView*>(QStringLiteral("lbfindvalues"));
        d.btok = d.form->findChild<QPushButton*>(QStringLiteral("btok"));
        d.btcancel = d.form->findChild<QPushButton*>(QStringLiteral("btcancel"));
        d.ckExtendedSearch = d.form->findChild<QCheckBox*>(QStringLiteral("ckExtendedSearch"));
        d.ckContext = d.form->findChild<QCheckBox*>(QStringLiteral("ckContext"));
        return d;
    }
    QString ico(db::Query& q) { return q.asString(u"ico"); }
    // Clicks the centre of the row's cell in the list viewport.
    static void clickEntry(QListView* list, int row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        test::loadLookupFixture(m_data->database());
        m_partners = std::make_unique<db::Query>(m_data->connection());
        // setSql takes the statement as a list of lines.
        m_partners->setSql({QStringLiteral("select * from adresar order by ico")});
        m_partners->open();
        m_commodities = std::make_unique<db::Query>(m_data->connection());
        // Grouping by komodita leaves one row per commodity: Alfa, Beta and Gama.
        m_commodities->setSql({QStringLiteral("SELECT * FROM vazlabcenik WHERE komodita <> ''"),
                               QStringLiteral("GROUP BY komodita"),
                               QStringLiteral("ORDER BY nazev")});
        m_commodities->open();
    }
    void init() {
        // Position 3 is ico 400; cancelRestoresRecord expects to find it again after a cancel.
        m_partners->moveTo(3);
        m_commodities->first();
    }

    // PartOfText lists the entries in data-set order, not sorted, and selects the first, moving
    // the query from 400 to 100.
    void opensInPartOfTextMode() {
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        QCOMPARE(d.entries(), (QStringList{"Zemědělská a.s. Kyjov", "Kabát s.r.o.",
                                           "LAB spol. s r.o.", "Novák Josef", "Řepka Agro",
                                           "Čech a syn", "Novák Josef", "Agro Šlapanice"}));
        QCOMPARE(d.list->currentIndex().row(), 0);
        QCOMPARE(d.edtemplate->text(), QString());
        QCOMPARE(ico(*m_partners), QStringLiteral("100"));
        QVERIFY(d.form->acceptIsDefault());
        QVERIFY(d.ckContext->isVisible() && d.ckContext->isChecked());
        QVERIFY(!d.form->findChild<QComboBox*>(QStringLiteral("cbFields"))->isVisible());
        QCOMPARE(d.form->windowTitle(), QStringLiteral("Hledat"));
        QCOMPARE(d.form->titleBarStyleName(), QStringLiteral("DeepBlue"));
        QCOMPARE(d.form->width(), 500);
        // Ten list rows plus the fixed parts; with a 16 px row that is 10 × 17 + 134 = 304. The
        // height without the list is 134, as plainMode checks.
        QCOMPARE(d.form->height(), 10 * (d.form->rowHeight() + 1) + 134);
        QVERIFY(d.edtemplate->hasFocus());
        // Courier New's stand-in draws every Czech letter of the list.
        const QFontInfo listFont(d.list->font());
        QCOMPARE(listFont.family(), QStringLiteral("Liberation Mono"));
        const QFontMetrics fm(d.list->font());
        for (const QString& entry : d.entries())
            for (const QChar c : entry)
                QVERIFY2(fm.inFont(c), qPrintable(entry));
    }

    void partOfTextTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("ico");
        QTest::newRow("ab") << "ab" << QStringList{"Kabát s.r.o.", "LAB spol. s r.o."} << "200";
        QTest::newRow("kab finds Kabát") << "kab" << QStringList{"Kabát s.r.o."} << "200";
        QTest::newRow("ZEM finds Zemědělská")
            << "ZEM" << QStringList{"Zemědělská a.s. Kyjov"} << "100";
        QTest::newRow("řep finds Řepka") << "řep" << QStringList{"Řepka Agro"} << "500";
        QTest::newRow("duplicates")
            << "novák" << QStringList{"Novák Josef", "Novák Josef"} << "400";
    }
    // Matching ignores letter case and finds the text anywhere in the value, Czech letters
    // included: "ab" finds Kabát and LAB. The query follows the first entry.
    void partOfTextTyping() {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, ico);
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        typeText(d.edtemplate, typed);
        QCOMPARE(d.entries(), expected);
        QCOMPARE(d.list->currentIndex().row(), 0);
        QCOMPARE(this->ico(*m_partners), ico);
        QVERIFY(d.form->acceptIsDefault());
        // Deleting the typed text shows every entry again.
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(d.edtemplate, Qt::Key_Backspace);
        QCOMPARE(d.entries().size(), 8);
    }

    // "kab" then "xyz" makes "kabxyz", which nothing contains. The query stays on 200, where "kab"
    // moved it.
    void nothingMatches() {
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        typeText(d.edtemplate, QStringLiteral("kab"));
        typeText(d.edtemplate, QStringLiteral("xyz"));
        QVERIFY(d.entries().isEmpty());
        QVERIFY(!d.list->currentIndex().isValid());
        QVERIFY(!d.form->acceptIsDefault());
        QTest::keyClick(d.edtemplate, Qt::Key_Return); // Enter does nothing
        QVERIFY(d.form->isVisible());
        QCOMPARE(ico(*m_partners), QStringLiteral("200"));
        // The mouse still accepts, on the record the list left.
        QTest::mouseClick(d.btok, Qt::LeftButton);
        QCOMPARE(d.form->result(), int(QDialog::Accepted));
        QCOMPARE(ico(*m_partners), QStringLiteral("200"));
    }

    void prefixSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("enterAccepts");
        QTest::newRow("b selects Beta") << "b"
                                        << "Beta" << false;
        QTest::newRow("c selects the nearest greater Gama") << "c"
                                                            << "Gama" << false;
        QTest::newRow("z leaves the selection") << "z"
                                                << "Alfa" << false;
        QTest::newRow("beta differs in letter case") << "beta"
                                                     << "Beta" << false;
        QTest::newRow("Beta equals the entry") << "Beta"
                                               << "Beta" << true;
    }
    // Prefix mode starts with the first entry's text in the template. After suiButton1 clears it,
    // typing selects the first entry not less than the text, or keeps the selection when none is
    // greater. Enter accepts only an exact, same-case match.
    void prefixSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(bool, enterAccepts);
        Dialog d = open(*m_commodities, QStringLiteral("nazev"), SearchMode::Prefix);
        QCOMPARE(d.entries(), (QStringList{"Alfa", "Beta", "Gama"}));
        QCOMPARE(d.edtemplate->text(), QStringLiteral("Alfa")); // the first entry's text
        QVERIFY(!d.ckContext->isChecked());
        QTest::mouseClick(d.form->findChild<QPushButton*>(QStringLiteral("suiButton1")),
                          Qt::LeftButton);
        QCOMPARE(d.edtemplate->text(), QString());
        typeText(d.edtemplate, typed);
        QCOMPARE(d.selected(), selected);
        QCOMPARE(d.edtemplate->text(), typed); // the template stays as typed
        QCOMPARE(m_commodities->asString(u"nazev"), selected);
        QCOMPARE(d.form->acceptIsDefault(), enterAccepts);
        QTest::keyClick(d.edtemplate, Qt::Key_Return);
        QCOMPARE(d.form->isVisible(), !enterAccepts);
    }

    // Arrow keys move the list from any control and copy the entry into the template, selected, so
    // the next typing replaces it.
    void prefixKeysAndClickTakeTheEntry() {
        Dialog d = open(*m_commodities, QStringLiteral("nazev"), SearchMode::Prefix);
        d.edtemplate->clear();
        typeText(d.edtemplate, QStringLiteral("b"));
        QTest::keyClick(d.edtemplate, Qt::Key_Down); // goes to the list, not the template
        QCOMPARE(d.selected(), QStringLiteral("Gama"));
        QCOMPARE(d.edtemplate->text(), QStringLiteral("Gama"));
        QCOMPARE(d.edtemplate->selectedText(), QStringLiteral("Gama"));
        QCOMPARE(m_commodities->asString(u"komodita"), QStringLiteral("G"));
        QVERIFY(d.form->acceptIsDefault());
        QTest::keyClick(d.btcancel, Qt::Key_Up); // from any control
        QCOMPARE(d.selected(), QStringLiteral("Beta"));
        // Replaces the selected "Beta"; the lower-case text no longer equals the entry, so
        // accepting stops being the default.
        typeText(d.edtemplate, QStringLiteral("beta"));
        QVERIFY(!d.form->acceptIsDefault());
        clickEntry(d.list, 1); // clicking the entry copies it into the template
        QCOMPARE(d.edtemplate->text(), QStringLiteral("Beta"));
        QVERIFY(d.form->acceptIsDefault());
        QTest::keyClick(d.list, Qt::Key_Return);
        QCOMPARE(d.form->result(), int(QDialog::Accepted));
        QCOMPARE(m_commodities->asString(u"komodita"), QStringLiteral("B"));
    }

    // Unchecking the context box brings back all eight entries and selects the first again, moving
    // the query to 100.
    void switchingPartOfTextOff() {
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        typeText(d.edtemplate, QStringLiteral("ab"));
        QTest::mouseClick(d.ckContext, Qt::LeftButton);
        QVERIFY(!d.ckContext->isChecked());
        QCOMPARE(d.entries().size(), 8);
        QCOMPARE(d.edtemplate->text(), QStringLiteral("Zemědělská a.s. Kyjov"));
        QCOMPARE(d.list->currentIndex().row(), 0);
        QCOMPARE(ico(*m_partners), QStringLiteral("100"));
    }

    void plainMode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("ico");
        QTest::newRow("novák josef finds Novák Josef") << "novák josef" << true << "400";
        QTest::newRow("upper case") << "ČECH A SYN" << true << "600";
        QTest::newRow("part of a value finds nothing") << "Nov" << false << "500";
    }
    // "řep" first moves the query to 500. The extended search then needs the whole value, though
    // not its letter case. A hit accepts and moves the query ("novák josef" finds the first
    // duplicate, 400). A miss shows one NotFound box and keeps the text and the record.
    void plainMode() {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(QString, ico);
        ui::ModalRecorder boxes;
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        typeText(d.edtemplate, QStringLiteral("řep")); // the data set goes to 500
        QTest::mouseClick(d.ckExtendedSearch, Qt::LeftButton);
        QVERIFY(!d.list->isVisible() && !d.ckContext->isVisible());
        QCOMPARE(d.form->height(), 134);
        QCOMPARE(d.edtemplate->text(), QString());
        QVERIFY(d.form->acceptIsDefault());
        typeText(d.edtemplate, typed);
        QTest::keyClick(d.edtemplate, Qt::Key_Return);
        QCOMPARE(d.form->isVisible(), !found);
        QCOMPARE(this->ico(*m_partners), ico);
        if (found) {
            QVERIFY(boxes.boxes().isEmpty());
        } else {
            QCOMPARE(boxes.boxes().size(), 1);
            QCOMPARE(boxes.boxes()[0].kind, ui::BoxKind::NotFound);
            QCOMPARE(boxes.boxes()[0].text, QStringLiteral("Record not found"));
            QCOMPARE(d.edtemplate->text(), typed);
        }
    }

    void cancelRestoresRecord_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("storno") << "storno";
        QTest::newRow("title bar close") << "close";
    }
    // open() moves the query to 100 and two Downs reach 300. Either way of cancelling must bring
    // back 400, the record init() set before the dialog opened.
    void cancelRestoresRecord() {
        QFETCH(QString, how);
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        QTest::keyClick(d.edtemplate, Qt::Key_Down);
        QTest::keyClick(d.edtemplate, Qt::Key_Down);
        QCOMPARE(ico(*m_partners), QStringLiteral("300"));
        if (how == "storno")
            QTest::mouseClick(d.btcancel, Qt::LeftButton);
        else
            d.form->findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        QCOMPARE(d.form->result(), int(QDialog::Rejected));
        QCOMPARE(ico(*m_partners), QStringLiteral("400"));
    }

    // Escape is sent to the template, the list and the form itself; none of them closes the dialog
    // or clears the text.
    void escapeDoesNothing() {
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText);
        typeText(d.edtemplate, QStringLiteral("ab"));
        QTest::keyClick(d.edtemplate, Qt::Key_Escape);
        QTest::keyClick(d.list, Qt::Key_Escape);
        QTest::keyClick(d.form.get(), Qt::Key_Escape);
        QVERIFY(d.form->isVisible());
        QCOMPARE(d.edtemplate->text(), QStringLiteral("ab"));
        QCOMPARE(ico(*m_partners), QStringLiteral("200"));
    }

    void typedCharactersFollowTheFieldType_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("number, plain: letters refused") << "id" << int(SearchMode::Plain) << "1a2b"
                                                        << "12";
        QTest::newRow("number, list: refused while entries remain")
            << "id" << int(SearchMode::PartOfText) << "1a2b"
            << "12b";
        QTest::newRow("text takes anything") << "nazevpodni" << int(SearchMode::Plain) << "1a-ž"
                                             << "1a-ž";
    }
    // On the numeric id field, Plain mode refuses every letter. In list mode a letter is refused
    // only while entries still match: after "12" none do, so "b" is kept.
    void typedCharactersFollowTheFieldType() {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Dialog d = open(*m_partners, field, SearchMode(kind));
        typeText(d.edtemplate, typed);
        QCOMPARE(d.edtemplate->text(), kept);
    }

    // The chooser offers every field of the data set. setCurrentIndex emits no activated signal in
    // Qt, so it is emitted here as a user's pick would.
    void fieldChooserRebuildsTheList() {
        Dialog d = open(*m_partners, QStringLiteral("nazevpodni"), SearchMode::PartOfText, true);
        auto* chooser = d.form->findChild<QComboBox*>(QStringLiteral("cbFields"));
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->currentText(), QStringLiteral("nazevpodni"));
        QCOMPARE(chooser->count(), m_partners->fieldCount());
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("sidlo")));
        Q_EMIT chooser->activated(chooser->currentIndex());
        QCOMPARE(d.form->searchFieldName(), QStringLiteral("sidlo"));
        typeText(d.edtemplate, QStringLiteral("ČÁS"));
        QCOMPARE(d.entries(), QStringList{"Čáslav"});
        QCOMPARE(ico(*m_partners), QStringLiteral("600"));
    }

    // The component's field list chooses the fields offered, in its order; a name the data set
    // lacks is left out.
    void fieldListChoosesTheOfferedFields() {
        // LookupSearch gets a parent widget, which its modal dialog can use as owner.
        QWidget owner;
        LookupSearch search(&owner);
        search.setQuery(m_partners.get());
        SearchOptions options = searchByName();
        options.selectFields = true;
        options.fields = {QStringLiteral("sidlo"), QStringLiteral("nic"),
                          QStringLiteral("nazevpodni")};
        QStringList offered;
        QString current;
        bool chooserShown = false;
        QTimer::singleShot(0, this, [&] {
            auto* form = QApplication::activeModalWidget();
            QVERIFY(form);
            auto* chooser = form->findChild<QComboBox*>(QStringLiteral("cbFields"));
            chooserShown = chooser->isVisible();
            for (int i = 0; i < chooser->count(); ++i)
                offered << chooser->itemText(i);
            current = chooser->currentText();
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btcancel")),
                              Qt::LeftButton);
        });
        // Cancelled, so execute reports false. "nic" was dropped from the offered fields, and the
        // current field stays options.field.
        QVERIFY(!search.execute(options));
        QVERIFY(chooserShown);
        QCOMPARE(offered, (QStringList{"sidlo", "nazevpodni"}));
        QCOMPARE(current, QStringLiteral("nazevpodni"));
    }

    // execute returns false without any dialog when it has no query or an unopened one. Otherwise
    // it returns whether the user accepted, with the caption overriding the title "Hledat".
    void executeReturnsTheOutcome() {
        QWidget owner;
        LookupSearch search(&owner);
        SearchOptions options = searchByName();
        options.mode = SearchMode::PartOfText;
        // No data set, or one without fields: false, and no dialog.
        QVERIFY(!search.execute(options));
        // Never opened, so it has no fields to search.
        db::Query closed(m_data->connection());
        search.setQuery(&closed);
        QVERIFY(!search.execute(options));

        search.setQuery(m_partners.get());
        QString caption;
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<SearchDialog*>(QApplication::activeModalWidget());
            QVERIFY(form);
            caption = form->windowTitle();
            auto* edit = form->findChild<QLineEdit*>(QStringLiteral("edtemplate"));
            typeText(edit, QStringLiteral("šlap"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        SearchOptions titled = options;
        titled.caption = QStringLiteral("Odběratel");
        QVERIFY(search.execute(titled));
        QCOMPARE(caption, QStringLiteral("Odběratel"));
        // "šlap" leaves only Agro Šlapanice (ico 800), and Enter takes it.
        QCOMPARE(ico(*m_partners), QStringLiteral("800"));

        QTimer::singleShot(0, this, [&] {
            auto* form = QApplication::activeModalWidget();
            QVERIFY(form);
            QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("edtemplate")),
                            Qt::Key_Down);
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btcancel")),
                              Qt::LeftButton);
        });
        // The Down moves the query away, and the cancel brings it back to 800 with its controls
        // enabled again.
        QVERIFY(!search.execute(options));
        QCOMPARE(ico(*m_partners), QStringLiteral("800"));
        QVERIFY(!m_partners->controlsDisabled());
    }
};

// Generates main() for this suite, which the build runs as its own test executable.
QTEST_MAIN(TestSearchDialog)
#include "tst_search_dialog.moc"
