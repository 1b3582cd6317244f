/*
 * Checks the lookup's search core without a window. SearchLists is filled from a db::Query over
 * the fixture's adresar table. filterValues turns typed text into the indexes of entries to show,
 * and findNearest picks the entry a prefix search lands on. acceptIsDefault decides whether
 * accepting is the default action, and SearchListModel presents a list of shown indexes.
 * initTestCase connects and loads the fixture once, and each test then opens its own Query on that
 * shared connection.
 */
#include "db/query.h"
#include "lookup/searchlistmodel.h"
#include "lookup/searchlists.h"
#include "lookup/searchrules.h"
#include "lookup/searchtext.h"
#include "partners.h"
#include "support/connecteddatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace vaha;
using namespace vaha::lookup;

Q_DECLARE_METATYPE(vaha::lookup::SearchMode)

// The search's lists built from a real query, the prefix search, the part-of-text filter and
// the accept rule, without a window.
class TestSearchCore : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

    // Keeps the order of shown and repeats an entry as often as its index appears, so a filter
    // that drops or reorders duplicates fails the comparison.
    static QStringList texts(const SearchLists& lists, const std::vector<int>& shown) {
        QStringList out;
        for (int i : shown)
            out << lists.value(i);
        return out;
    }
    // The partner names in ico order, as the address book reads them.
    SearchLists partnerNames(db::Query& q) {
        q.setSql({QStringLiteral("select * from adresar order by ico")});
        q.open();
        SearchLists lists;
        // The column is looked up by name, so the test does not depend on where nazevpodni sits in
        // select *.
        lists.build(q, q.fieldIndex(u"nazevpodni"), LocaleText());
        return lists;
    }

private Q_SLOTS:
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        test::loadLookupFixture(m_data->database());
    }

    void buildKeepsDataSetOrderAndBookmarks() {
        db::Query q(m_data->connection());
        q.setSql({QStringLiteral("select * from adresar order by ico")});
        q.open();
        // Starting away from the first row shows that build leaves the query on row 0 afterwards.
        q.moveTo(5);
        // Spying only after the move counts just the currentChanged signals that build itself
        // sends.
        QSignalSpy moved(&q, &db::Query::currentChanged);
        SearchLists lists;
        lists.build(q, q.fieldIndex(u"nazevpodni"), LocaleText());
        // Bound views stay still while the rows are walked and follow once at the end.
        QCOMPARE(moved.count(), 1);
        // Controls disabled for the walk must be enabled again.
        QVERIFY(!q.controlsDisabled());
        QCOMPARE(q.position(), 0);
        // Empty text without part-of-text filtering returns every entry in data set order, the
        // repeated name included.
        QCOMPARE(
            texts(lists, lookup::filterValues(QString(), false, lists, LocaleText())),
            (QStringList{"Zemědělská a.s. Kyjov", "Kabát s.r.o.", "LAB spol. s r.o.", "Novák Josef",
                         "Řepka Agro", "Čech a syn", "Novák Josef", "Agro Šlapanice"}));
        // Each entry's bookmark leads back to its own record, also after a sort.
        q.sortBy(u"sidlo");
        // Entry 6 is the second of the two equal names; after the sort by sidlo its bookmark still
        // finds the record with ico 700, so a bookmark is not a row position.
        QVERIFY(q.gotoBookmark(lists.bookmark(6)));
        QCOMPARE(q.asString(u"ico"), QStringLiteral("700"));
        // upperValue keeps the diacritics while upper-casing.
        QCOMPARE(lists.upperValue(0).toString(), QStringLiteral("ZEMĚDĚLSKÁ A.S. KYJOV"));
    }

    // The upper-cased values are searched as one text: a hit never spans two entries, and an
    // entry that grows when upper-cased (ß → SS) does not shift the entries after it.
    void partOfTextHitsStayInTheirEntry_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // Upper-cased and run together, xa and bx read XABX; the AB across the seam must not
        // count, so only the entry ab is shown.
        QTest::newRow("across two entries") << "ab" << QStringList{"ab"};
        // straße upper-cases to STRASSE, one character longer, and ASSE is found inside it.
        QTest::newRow("inside the grown entry") << "asse" << QStringList{"straße"};
        // Ž lies in the entry after the grown one; had the extra S shifted offsets, the hit would
        // be credited to the wrong entry.
        QTest::newRow("after the grown entry") << "ž" << QStringList{"Žatec"};
        // Every entry holding an A is listed once and in list order; bx has none.
        QTest::newRow("twice in one entry") << "a" << QStringList{"xa", "straße", "ab", "Žatec"};
    }
    void partOfTextHitsStayInTheirEntry() {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        db::Query q(m_data->connection());
        q.setSql(
            {QStringLiteral("select 'xa' as v union all select 'bx' union all "
                            "select 'straße' union all select 'ab' union all select 'Žatec'")});
        q.open();
        SearchLists lists;
        lists.build(q, 0, LocaleText());
        QCOMPARE(texts(lists, lookup::filterValues(typed, true, lists, LocaleText())), expected);
    }

    void filterValues_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("partOfText");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"Zemědělská a.s. Kyjov", "Kabát s.r.o.",  "LAB spol. s r.o.",
                              "Novák Josef",           "Řepka Agro",    "Čech a syn",
                              "Novák Josef",           "Agro Šlapanice"};
        QTest::newRow("ab in any letter case")
            << "ab" << true << QStringList{"Kabát s.r.o.", "LAB spol. s r.o."};
        QTest::newRow("kab finds Kabát") << "kab" << true << QStringList{"Kabát s.r.o."};
        QTest::newRow("ZEM finds Zemědělská")
            << "ZEM" << true << QStringList{"Zemědělská a.s. Kyjov"};
        // Typed text is upper-cased by the same locale rules, so a lower ř meets the stored upper
        // Ř.
        QTest::newRow("lower ř finds upper Ř") << "řep" << true << QStringList{"Řepka Agro"};
        QTest::newRow("lower š inside a word") << "ŠLAP" << true << QStringList{"Agro Šlapanice"};
        // Diacritics are not dropped: the match needs Č, not a plain C.
        QTest::newRow("č is not c") << "čech" << true << QStringList{"Čech a syn"};
        QTest::newRow("duplicates kept")
            << "novák" << true << QStringList{"Novák Josef", "Novák Josef"};
        QTest::newRow("nothing matches") << "xyz" << true << QStringList{};
        QTest::newRow("empty text shows all") << "" << true << all;
        // With part-of-text off, typing does not narrow the list.
        QTest::newRow("prefix search shows all") << "kab" << false << all;
    }
    void filterValues() {
        QFETCH(QString, typed);
        QFETCH(bool, partOfText);
        QFETCH(QStringList, expected);
        db::Query q(m_data->connection());
        const SearchLists lists = partnerNames(q);
        QCOMPARE(texts(lists, lookup::filterValues(typed, partOfText, lists, LocaleText())),
                 expected);
    }

    void findNearest_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("index");
        const QStringList abg{"Alfa", "Beta", "Gama"};
        QTest::newRow("b selects Beta") << abg << "b" << true << 1;
        QTest::newRow("BETA ignores case") << abg << "BETA" << true << 1;
        // c lies between Beta and Gama, so the first entry not below it, Gama at index 2, is
        // chosen.
        QTest::newRow("c is the nearest greater Gama") << abg << "c" << true << 2;
        QTest::newRow("a before everything") << abg << "a" << true << 0;
        // z sorts after Gama; nothing is found and the listed index 3 is not checked.
        QTest::newRow("z beyond every entry") << abg << "z" << false << 3;
        QTest::newRow("empty text") << abg << "" << false << 0;
        // Betamax sorts after Beta, so the nearest greater entry Gama wins even though Beta is a
        // prefix of it.
        QTest::newRow("longer than the entry") << abg << "Betamax" << true << 2;
        QTest::newRow("empty list") << QStringList{} << "a" << false << 0;
        // Czech order: c < č < d, h < ch < i.
        const QStringList czech{"Cukr", "Čech", "Dub", "Hrách", "Chmel", "Ivan", "Žatec"};
        QTest::newRow("č after c") << czech << "č" << true << 1;
        // ch is one letter placed after h, so ch skips Hrách and lands on Chmel at index 4.
        QTest::newRow("ch after h") << czech << "ch" << true << 4;
        QTest::newRow("lower ž") << czech << "ž" << true << 6;
    }
    void findNearest() {
        QFETCH(QStringList, entries);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(int, index);
        const LocaleText rules;
        SearchLists lists;
        for (const QString& e : entries)
            lists.append(QString::number(lists.count()), e, rules);
        const Nearest n =
            lookup::findNearest(typed, lists, lookup::filterValues({}, false, lists, rules), rules);
        QCOMPARE(n.found, found);
        if (found)
            QCOMPARE(n.index, index);
    }

    void acceptRule_data() {
        QTest::addColumn<SearchMode>("mode");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("plain, always") << SearchMode::Plain << false << "x" << true;
        QTest::newRow("part of text with a selection")
            << SearchMode::PartOfText << true << "ab" << true;
        QTest::newRow("part of text, empty list")
            << SearchMode::PartOfText << false << "ab" << false;
        QTest::newRow("prefix, template equals entry")
            << SearchMode::Prefix << true << "Beta" << true;
        QTest::newRow("prefix, letter case differs")
            << SearchMode::Prefix << true << "beta" << false;
        QTest::newRow("prefix, part of the entry") << SearchMode::Prefix << true << "b" << false;
    }
    void acceptRule() {
        QFETCH(SearchMode, mode);
        QFETCH(bool, selected);
        QFETCH(QString, templateText);
        QFETCH(bool, isDefault);
        QCOMPARE(acceptIsDefault(mode, selected, templateText, selected ? "Beta" : ""), isDefault);
    }

    void layoutHeights() {
        QCOMPARE(layout::clientHeight(false, 15), 134);
        // The second variant adds 10 rows of 16 to the same 134, giving 294.
        QCOMPARE(layout::clientHeight(true, 15), 10 * 16 + 134);
    }

    void modelShowsEntriesOnDisplay() {
        db::Query q(m_data->connection());
        const SearchLists lists = partnerNames(q);
        SearchListModel model(lists);
        // Spying before setShown shows that one change of the shown list causes exactly one reset.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setShown(lookup::filterValues(QStringLiteral("agro"), true, lists, LocaleText()));
        QCOMPARE(reset.count(), 1);
        // agro occurs in two of the eight names.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1).data().toString(), QStringLiteral("Agro Šlapanice"));
        // entry maps a model row back to the index in lists: row 1 is entry 7, the last partner.
        QCOMPARE(model.entry(1), 7);
    }
};

QTEST_GUILESS_MAIN(TestSearchCore)
#include "tst_searchcore.moc"
