// The report engine without a database: values in brackets, the template file, layout rules
// and the designer's editing logic.
#include "report/bandflow.h"
#include "report/expression.h"
#include "report/layout.h"
#include "report/reportdocument.h"
#include "report/tabledataset.h"
#include "report/templateeditor.h"
#include "report/templatefile.h"
#include "support/testdatabase.h"
#include "util/error.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::report;

namespace {

// One row of values, as a query's current row offers them.
class RowDataSet : public DataSet {
public:
    // Pairs keep their insertion order; field() returns the first name that matches without regard
    // to case, so a later duplicate would be shadowed.
    std::vector<std::pair<QString, Value>> values;
    QStringList fieldNames() const override {
        QStringList names;
        for (const auto& v : values)
            names << v.first;
        return names;
    }
    // Returns nullopt for an unknown name; the refused-expression rows expect this to surface as a
    // "nemá sloupec" error naming the column.
    std::optional<Value> field(QStringView name) const override {
        for (const auto& v : values) {
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return v.second;
        }
        return std::nullopt;
    }
};

// Points to the template shipped in the source tree, the same file the PDF command tests edit.
QString sourceTemplate() {
    return vaha::test::TestDatabase::sourceDir() + QStringLiteral("/fr3/vaha1.fr3");
}

} // namespace

// Everything here runs in-process against RowDataSet or TableDataSet with no database, and the
// Czech default locale is set first so numbers and dates print with a decimal comma and in Czech
// order.
class TestReportEngine : public QObject {
    Q_OBJECT
    RowDataSet m_row;
    // kamm holds bracketed text on purpose: the printed-values rows expect a variable's value to
    // be printed as given, not expanded again.
    std::vector<Variable> m_variables{{QStringLiteral("cer1"), QStringLiteral("EU-ISCC-1")},
                                      {QStringLiteral("kamm"), QStringLiteral("[ne výraz]")}};
    // The context refers to m_row and m_variables by pointer, so both are members that outlive
    // every test.
    EvalContext m_context;

private Q_SLOTS:
    void initTestCase() {
        // Set before any expansion, so the unformatted rows print 20,3 and 07.05.2024 whatever the
        // machine's locale.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        // POSTA is null so that a row can check that a null prints as nothing; DATUM is a date and
        // DATBRUTTO a moment with a time.
        m_row.values = {
            {QStringLiteral("NETTO"), Value::ofNumber(20300)},
            {QStringLiteral("CISLODOKLA"), Value::ofNumber(15)},
            {QStringLiteral("DATUM"), Value::ofDate(toDateTimeValue(QDate(2024, 5, 7)))},
            {QStringLiteral("DATBRUTTO"),
             Value::ofDateTime(toDateTimeValue(QDateTime(QDate(2024, 5, 7), QTime(6, 5, 9))))},
            {QStringLiteral("NAZEVOSIVA"), Value::ofText(QStringLiteral("Pšenice potravinářská"))},
            {QStringLiteral("POSTA"), Value::null()},
        };
        // Expressions address the row as frxDBDataset1, the data set name the template uses.
        m_context.dataSets = {{QStringLiteral("frxDBDataset1"), &m_row}};
        m_context.variables = &m_variables;
    }

    void printedValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("printed");
        // Each row gives text with bracketed expressions, an optional display format, and the
        // exact expected output.
        auto row = [](const char* name, const char* text, const char* format, const char* out) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(format)
                                << QString::fromUtf8(out);
        };
        // 20300 / 1000 = 20.3, printed with the Czech comma, followed by the literal " t" from
        // outside the brackets.
        row("quantity in tonnes", "[frxDBDataset1.\"NETTO\" / 1000] t", "", "20,3 t");
        // Angle brackets around a column reference inside the brackets are accepted and leave no
        // trace in the output.
        row("angle-bracket column", "[<frxDBDataset1.\"NETTO\">/1000]", "", "20,3");
        row("names ignore case", "[FRXdbDATASET1.\"netto\"]", "", "20300");
        row("integer column", "č. [frxDBDataset1.\"CISLODOKLA\"]", "", "č. 15");
        // 1/3 prints to 15 significant digits rather than a fixed number of decimals.
        row("no fixed decimals", "[1/3]", "", "0,333333333333333");
        // (1 + 2) * 3 = 9, and 4 / 8 = 0.5 is taken first, so the result is 9 − 0.5 = 8,5:
        // division binds tighter than subtraction.
        row("precedence, parentheses", "[(1 + 2) * 3 - 4 / 8]", "", "8,5");
        row("negative", "[-frxDBDataset1.\"NETTO\" / 1000]", "", "-20,3");
        // In formats mm is the month and nn the minutes, as the moment row shows, and single
        // letters drop leading zeros, giving 7.5.24.
        row("date in format", "[frxDBDataset1.\"DATUM\"]", "dd.mm.yyyy", "07.05.2024");
        row("short date format", "[frxDBDataset1.\"DATUM\"]", "d.m.yy", "7.5.24");
        row("regional date", "[frxDBDataset1.\"DATUM\"]", "", "07.05.2024");
        row("moment in format", "[frxDBDataset1.\"DATBRUTTO\"]", "dd.mm.yyyy hh:nn:ss",
            "07.05.2024 06:05:09");
        // Text in single quotes inside a format is copied as is.
        row("quoted format text", "[frxDBDataset1.\"DATUM\"]", "'dne' d.m.", "dne 7.5.");
        // Without a format a moment uses the regional form, here with the hour not padded:
        // 6:05:09.
        row("regional moment", "[frxDBDataset1.\"DATBRUTTO\"]", "", "07.05.2024 6:05:09");
        row("Czech text", "[frxDBDataset1.\"NAZEVOSIVA\"]", "", "Pšenice potravinářská");
        // The null POSTA prints nothing between the literal angle brackets.
        row("NULL prints nothing", "<[frxDBDataset1.\"POSTA\"]>", "", "<>");
        row("variable, constant text", "[cer1] / [kamm]", "", "EU-ISCC-1 / [ne výraz]");
        // Two single quotes inside a quoted string stand for one, and + joins text with a number,
        // giving O'Brien 15.
        row("text joins", "['O''Brien ' + frxDBDataset1.\"CISLODOKLA\"]", "", "O'Brien 15");
        row("no brackets", "DODACÍ LIST / DELIVERY NOTE", "", "DODACÍ LIST / DELIVERY NOTE");
        // Adjacent bracketed values each expand, with nothing inserted between them.
        row("several values", "[cer1][cer1]", "", "EU-ISCC-1EU-ISCC-1");
    }
    void printedValues() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, printed);
        QCOMPARE(expandText(text, m_context, format), printed);
    }

    void refusedExpressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        auto row = [](const char* name, const char* text, const char* reason) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(reason);
        };
        // Each reason is a fragment of the thrown Error's message; expandText must throw rather
        // than return partial output.
        row("unknown variable", "[cer9]", "neznámá proměnná \"cer9\"");
        row("unknown data set", "[frxDBDataset2.\"NETTO\"]", "neznámá datová sada");
        row("unknown column", "[frxDBDataset1.\"NETO\"]", "nemá sloupec \"NETO\"");
        // A ']' inside the quotes does not end the value: the column "A]" is asked for.
        row("bracket inside quotes", "[frxDBDataset1.\"A]\" + 1]x", "nemá sloupec \"A]\"");
        // A column name after the data set name must be in double quotes.
        row("column without quotes", "[frxDBDataset1.NETTO]", "do uvozovek");
        row("unclosed bracket", "Množství [cer1", "chybí ']'");
        // 20300 / 0 is refused instead of printing an infinity.
        row("division by zero", "[frxDBDataset1.\"NETTO\" / 0]", "dělení nulou");
        row("text times number", "['a' * 2]", "potřebuje čísla");
        row("dangling operator", "[1 +]", "předčasně");
        row("empty brackets", "[]", "prázdný výraz");
        row("trailing garbage", "[1 2]", "nečekaný znak");
    }
    void refusedExpressions() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        try {
            expandText(text, m_context, {});
            QFAIL("accepted");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void templateFileRoundTrip() {
        // The shipped template has one page and two bands, and the first band holds 42 objects.
        const ReportTemplate original = readTemplateFile(sourceTemplate());
        QCOMPARE(original.pages.size(), std::size_t(1));
        QCOMPARE(original.pages[0].bands.size(), std::size_t(2));
        // 41 texts of the delivery note and, last, the mark of a typed weight beside the net
        // weight.
        QCOMPARE(original.pages[0].bands[0].objects.size(), std::size_t(42));
        // Everything survives writing and reading: texts with their blanks and lines, fonts,
        // alignment, formats and the variables.
        const ReportTemplate again = parseTemplate(serializeTemplate(original));
        // The whole ReportTemplate must compare equal after a serialize-and-parse cycle, so
        // nothing is lost or altered on the way.
        QVERIFY(again == original);
        // Object 29 is checked because its text keeps blanks before a line break, which a writer
        // that trims whitespace would lose.
        const TextObject& transport = original.pages[0].bands[0].objects[29];
        QVERIFY(transport.text.startsWith(
            QStringLiteral("Způsob přepravy a vzdálenost (je-li vyžadována) /    \nMean")));
        // A carriage return written as a character reference is a line break like the others,
        // so the designer's save does not change the text.
        const ReportTemplate cr = parseTemplate(
            "<report><variables><variable name=\"v\">a&#13;b&#13;&#10;c</variable></variables>"
            "</report>");
        QCOMPARE(cr.variables.at(0).value, QStringLiteral("a\nb\nc"));
        QVERIFY(parseTemplate(serializeTemplate(cr)) == cr);
    }

    void templateFileErrors_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        // Syntax errors name the line; the bad number placed on the second line must report řádek
        // 2.
        QTest::newRow("not XML") << QByteArray("DODACÍ LIST") << QStringLiteral("řádek 1");
        QTest::newRow("other root") << QByteArray("<note/>") << QStringLiteral("<report>");
        // "2l0" has the letter l where a digit belongs.
        QTest::newRow("bad number")
            << QByteArray("<report>\n<page width=\"2l0\"/></report>") << QStringLiteral("řádek 2");
        QTest::newRow("bad alignment")
            << QByteArray("<report><page><band type=\"ReportTitle\"><text align=\"middle\"/>"
                          "</band></page></report>")
            << QStringLiteral("align=\"middle\"");
        // The refusal must name the band type; a MasterData band that carries a data set does
        // round-trip in dataBandsFlowOverPages.
        QTest::newRow("unknown band")
            << QByteArray("<report><page><band type=\"MasterData\"/></page></report>")
            << QStringLiteral("MasterData");
        QTest::newRow("band type unknown to the program")
            << QByteArray("<report><page><band type=\"GroupHeader\"/></page></report>")
            << QStringLiteral("neznámý druh pásu \"GroupHeader\"");
        // nan must be refused as not a number, even though a floating-point parse can read it.
        QTest::newRow("number that is none") << QByteArray("<report><page width=\"nan\"/></report>")
                                             << QStringLiteral("width=\"nan\" není číslo");
        // Zoom is bounded to the range 1 to 10000; 1e70 does not fit any whole-number type.
        QTest::newRow("zoom beyond any whole number")
            << QByteArray("<report><preview zoom=\"1e70\"/></report>")
            << QStringLiteral("zoom=\"1e70\" je mimo rozsah 1 až 10000");
        QTest::newRow("font size beyond any printer")
            << QByteArray("<report><page><band type=\"ReportTitle\"><text size=\"1e300\"/>"
                          "</band></page></report>")
            << QStringLiteral("size=\"1e300\" je mimo rozsah");
        // The variable element is never closed before </variables>, and the error carries the
        // template message prefix.
        QTest::newRow("unclosed") << QByteArray(
                                         "<report><variables><variable name=\"a\">x</variables>")
                                  << QStringLiteral("Šablona");
    }
    void templateFileErrors() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        try {
            parseTemplate(xml);
            QFAIL("accepted");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    // Text pasted from a word processor may hold U+000B (its manual line break), which no XML
    // file can carry: the save refuses it and the file on disk stays as it was. A file that
    // brings such a character is refused when read.
    void unwritableTextKeepsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/vaha1.fr3");
        ReportTemplate report = readTemplateFile(sourceTemplate());
        // A first valid save gives the bytes the failed save is compared against.
        writeTemplateFile(path, report);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // \v is U+000B; the message expects this object to be named Memo1.
        report.pages[0].bands[0].objects[0].text = QStringLiteral("DODACÍ\vLIST");
        try {
            writeTemplateFile(path, report);
            QFAIL("saved");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("objekt Memo1 obsahuje znak U+000B")),
                     qPrintable(e.message()));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // After the refused save the file must be unchanged byte for byte, so the written text has
        // to be checked before the old file is touched.
        QCOMPARE(file.readAll(), before);
        // The same character as a character reference must be refused when parsing as well.
        QVERIFY_THROWS_EXCEPTION(
            Error, parseTemplate("<report><variables><variable name=\"a\">x&#11;y</variable>"
                                 "</variables></report>"));
        // The explicit length keeps the bytes after the embedded NUL in the array, where a plain
        // C-string constructor would stop at it.
        QVERIFY_THROWS_EXCEPTION(Error, parseTemplate(QByteArray("<report title=\"a\0b\"/>", 22)));
    }

    // Words wrap only where the box holds more than one line; a line wider than its box is
    // narrowed to fit, so no text is ever lost.
    void layoutRules_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("narrowed");
        const QString longText =
            QStringLiteral("Certifikační organizace / Cerification company: a ještě něco navíc");
        // A box 5 high holds one line, so the long text is narrowed to fit; at a height of 20 the
        // same text wraps into 3 lines at full scale.
        QTest::newRow("fits") << 60.0 << 5.0 << 0 << QStringLiteral("Krátký text") << 1 << false;
        QTest::newRow("one-line box narrows") << 40.0 << 5.0 << 0 << longText << 1 << true;
        QTest::newRow("tall box wraps") << 40.0 << 20.0 << 0 << longText << 3 << false;
        QTest::newRow("lines kept") << 60.0 << 5.0 << 1 << QStringLiteral("a\nb\nc") << 3 << false;
        // Forty underscores form one word that cannot be broken, so even a tall box narrows it
        // instead of wrapping.
        QTest::newRow("long word narrows") << 20.0 << 20.0 << 2 << QString(40, u'_') << 1 << true;
    }
    void layoutRules() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, align);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, narrowed);
        // The object sits at (4,3) in a band placed at (10,10), so its left edge is 14, and text
        // may span from 14 plus the padding to 14 + width minus the padding.
        TextObject o = newTextObject(QStringLiteral("Memo1"), 4, 3);
        o.width = width;
        o.height = height;
        o.hAlign = HAlign(align);
        const PreparedText p = layoutText(o, text, {10, 10});
        QCOMPARE(int(p.lines.size()), lines);
        const double left = 14 + kTextPaddingX, right = 14 + width - kTextPaddingX;
        for (const PreparedLine& line : p.lines) {
            // Every line in a narrowed case has an hScale below 1, and no line in the other cases
            // does.
            QCOMPARE(line.hScale < 1, narrowed);
            // The 1e-6 tolerance absorbs floating-point error at the box edges.
            QVERIFY(line.x >= left - 1e-6 && line.x + line.width <= right + 1e-6);
            if (o.hAlign == HAlign::Center)
                QCOMPARE(qRound((line.x + line.width / 2) * 100), qRound((left + right) / 2 * 100));
            if (o.hAlign == HAlign::Right)
                QCOMPARE(qRound((line.x + line.width) * 100), qRound(right * 100));
        }
        // Baselines must strictly increase, so lines never overlap or change order.
        for (std::size_t i = 1; i < p.lines.size(); ++i)
            QVERIFY(p.lines[i].baseline > p.lines[i - 1].baseline);
    }

    // A table over several pages: the title once, the page header and the data band's
    // header on every page, one data band per row, the footer and the summary after the
    // rows, page numbers; the data set's cursor ends where it was.
    void dataBandsFlowOverPages() {
        std::vector<std::vector<Value>> rows;
        for (int i = 1; i <= 10; ++i)
            rows.push_back({Value::ofText(QStringLiteral("řádek %1").arg(i))});
        TableDataSet table({QStringLiteral("TEXT")}, std::move(rows));
        // The cursor is placed on row 4 before preparation to prove that preparing the report puts
        // it back.
        table.moveToRow(4);

        auto band = [](BandType type, const char* name, double height, const char* text) {
            Band b{type, QString::fromLatin1(name), height, {}, {}};
            TextObject o = newTextObject(QString::fromLatin1(name) + QStringLiteral("T"), 0, 0);
            o.width = 150;
            o.text = QString::fromUtf8(text);
            b.objects.push_back(o);
            return b;
        };
        ReportTemplate report;
        Page page;
        page.paper = paper::Custom;
        // With a top margin of 10 the page footer sits at 80, so a data band fits only if it ends
        // by 80.
        page.height = 100; // printable 80 mm, of which the footer takes 10
        page.bands = {band(BandType::ReportTitle, "Title", 10, "Přehled"),
                      band(BandType::PageHeader, "PageHead", 10, "hlavička"),
                      band(BandType::Header, "Head", 8, "sloupce"),
                      band(BandType::MasterData, "Data", 10, "[Radky.\"TEXT\"]"),
                      band(BandType::Footer, "Foot", 10, "celkem"),
                      band(BandType::ReportSummary, "Summary", 10, "konec"),
                      band(BandType::PageFooter, "PageFoot", 10, "strana [Page] z [TotalPages]")};
        // bands[3] is the MasterData band, and its [Radky."TEXT"] reads the row being printed.
        page.bands[3].dataSet = QStringLiteral("Radky");
        report.pages.push_back(page);
        // The file keeps the new bands and the data band's data set.
        QVERIFY(parseTemplate(serializeTemplate(report)) == report);

        EvalContext context;
        context.dataSets = {{QStringLiteral("Radky"), &table}};
        QStringList errors;
        const PreparedReport prepared = prepareReport(report, context, errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // Preparation walks all ten rows but must leave the cursor where it was.
        QCOMPARE(table.currentRow(), 4);

        // Page 1: title 10-20, page header 20-30, header 30-38, rows at 38 … 68 (up to the
        // footer at 80); page 2: page header, header again, rows at 28 … 68; page 3: the last
        // row, the footer and the summary.
        auto texts = [&](std::size_t p) {
            QStringList out;
            for (const PreparedText& t : prepared.pages.at(p).texts)
                out << QStringLiteral("%1@%2").arg(t.text).arg(t.rect.top());
            return out;
        };
        // Page 1: title, page header and header fill 10 to 38, and rows of 10 fit at 38 to 68
        // because the next would end at 88, past 80. Page 2 has no title, so five rows fit from
        // 28. Row 10 moves to page 3, followed by the footer at 38 and the summary at 48.
        QCOMPARE(prepared.pages.size(), std::size_t(3));
        QCOMPARE(texts(0),
                 QStringList({"Přehled@10", "hlavička@20", "sloupce@30", "řádek 1@38", "řádek 2@48",
                              "řádek 3@58", "řádek 4@68", "strana 1 z 3@80"}));
        QCOMPARE(texts(1),
                 QStringList({"hlavička@10", "sloupce@20", "řádek 5@28", "řádek 6@38", "řádek 7@48",
                              "řádek 8@58", "řádek 9@68", "strana 2 z 3@80"}));
        QCOMPARE(texts(2), QStringList({"hlavička@10", "sloupce@20", "řádek 10@28", "celkem@38",
                                        "konec@48", "strana 3 z 3@80"}));

        // A data band whose data set is unknown is named; a header never stands alone at the
        // foot of a page.
        context.dataSets.clear();
        errors.clear();
        prepareReport(report, context, errors);
        QVERIFY2(errors.contains(QStringLiteral("Data: neznámá datová sada \"Radky\".")),
                 qPrintable(errors.join(u'\n')));
    }

    // Without data bands every band prints once where the designer shows it: bands one below
    // the other from the top margin, the page footer at the bottom.
    void bandsWithoutDataStack() {
        ReportTemplate report;
        Page page;
        for (const char* name : {"A", "B"}) {
            // Two ReportTitle bands of height 20 each print once, one below the other.
            Band b{BandType::ReportTitle, QString::fromLatin1(name), 20, {}, {}};
            b.objects.push_back(newTextObject(QString::fromLatin1(name), 0, 0));
            b.objects.back().text = QString::fromLatin1(name);
            page.bands.push_back(b);
        }
        page.bands.push_back({BandType::PageFooter, QStringLiteral("F"), 5, {}, {}});
        // Band B starts below A at 10 + 20 = 30, and its width is 210 − 2 × 10 = 190 on the
        // default A4 page.
        QCOMPARE(page.bandRect(1), QRectF(10, 30, 190, 20));
        // The page footer's top is 297 − 10 − 5 = 282, so it ends at the bottom margin.
        QCOMPARE(page.bandRect(2), QRectF(10, 282, 190, 5));
        report.pages.push_back(page);
        QStringList errors;
        // An empty EvalContext is enough because no text holds brackets.
        const PreparedReport prepared = prepareReport(report, EvalContext(), errors);
        QCOMPARE(prepared.pages.size(), std::size_t(1));
        // texts.at(1) is band B's text; its object sits at offset 0, so its top equals the band's
        // top of 30.
        QCOMPARE(prepared.pages[0].texts.at(1).rect.top(), 30.0);
    }

    void editorOperations() {
        ReportTemplate report;
        TemplateEditor editor(report);
        editor.ensurePage(); // A4 portrait, margins 10 mm
        const Page& page = report.pages.at(0);
        QCOMPARE(QSizeF(page.width, page.height), QSizeF(210, 297));
        QCOMPARE(page.marginLeft, 10.0);
        // The 0 selects the first band, the one whose objects are counted below; the new object
        // becomes the selection, with default font Arial at 10 pt.
        const ObjectRef a = editor.addTextObject(0, {4, 3});
        QCOMPARE(editor.selection(), a);
        QCOMPARE(editor.selectedObject()->font, TextFont()); // Arial 10 pt
        QCOMPARE(editor.selectedObject()->font.family, QStringLiteral("Arial"));
        const ObjectRef b = editor.addTextObject(0, {4, 20});
        // Names count upward, so the second object is Memo2.
        QCOMPARE(editor.selectedObject()->name, QStringLiteral("Memo2"));

        // Hit test in page millimetres: the band starts at the top margin.
        QCOMPARE(editor.objectAt({15, 14}), a);
        QCOMPARE(editor.objectAt({15, 31}), b);
        QVERIFY(!editor.objectAt({150, 200}).isValid());

        editor.select(a);
        for (int i = 0; i < 3; ++i)
            editor.moveBy(0.1, 0); // no drift from binary fractions
        QCOMPARE(editor.selectedObject()->left, 4.3);
        // Shrinking by 100 stops at a width of 1 instead of going to zero or below.
        editor.resizeBy(-100, 0);
        QCOMPARE(editor.selectedObject()->width, 1.0);
        // memo2 collides with Memo2 because names are compared without regard to case, and the
        // failed rename leaves Memo1 as it was.
        QVERIFY_THROWS_EXCEPTION(Error, editor.rename(QStringLiteral("memo2")));
        QCOMPARE(editor.selectedObject()->name, QStringLiteral("Memo1"));
        // Deleting clears the selection and leaves only Memo2 in the band.
        editor.deleteSelected();
        QVERIFY(!editor.selection().isValid());
        QCOMPARE(report.pages[0].bands[0].objects.size(), std::size_t(1));
        // The freed name is handed out again.
        editor.addTextObject(0, {0, 0});
        QCOMPARE(editor.selectedObject()->name, QStringLiteral("Memo1"));
        // The edits above must mark the template as modified.
        QVERIFY(editor.isModified());
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
