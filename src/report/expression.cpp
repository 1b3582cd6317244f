/*
 * Evaluates report expressions and expands the bracketed ones inside text objects. expandText
 * finds each [...] and passes its inside to evaluate. evaluate runs a single-pass Parser over it
 * against an EvalContext of data sets, variables and page numbers. expandText then formats the
 * resulting Value with formatValue, which sends dates through formatDateTime when a format is
 * given and otherwise through regional defaults. Every failure is thrown as Error, with a message
 * quoting the expression.
 */
#include "report/expression.h"

#include "util/error.h"
#include "util/regional.h"

#include <cmath>

namespace vaha::report {
namespace {

// Recursive descent over one expression:
//   expr   := term (("+" | "-") term)*
//   term   := factor (("*" | "/") factor)*
//   factor := "-" factor | "(" expr ")" | number | 'text' | reference | "<" reference ">"
//   reference := name "." "\"" column "\"" | name
class Parser {
public:
    // Keeps a view of the source and a reference to the context, both of which must outlive the
    // parser; evaluate uses it for just one call.
    Parser(QStringView source, const EvalContext& context) : m_s(source), m_context(context) {}

    // Fails on empty or blank input and on anything left after a complete expression, e.g. "1 2"
    // stops at the 2.
    Value parse() {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("prázdný výraz"));
        Value v = expr();
        skipBlanks();
        if (!atEnd())
            fail(QStringLiteral("nečekaný znak '%1'").arg(m_s[m_pos]));
        return v;
    }

private:
    // Marked noreturn so that factor and reference can end in fail without returning a value.
    [[noreturn]] void fail(const QString& what) const {
        throw Error(QStringLiteral("Chyba ve výrazu [%1]: %2.").arg(m_s, what));
    }

    bool atEnd() const { return m_pos >= m_s.size(); }
    void skipBlanks() {
        while (!atEnd() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    // Skips blanks before matching, so operators may have spaces around them.
    bool take(QChar c) {
        skipBlanks();
        if (!atEnd() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // A Null operand counts as zero in arithmetic, e.g. Null + 5 gives 5.
    static double asNumber(const Value& v) { return v.kind == Value::Kind::Null ? 0 : v.number; }

    // Only Number and Null pass; Text, Date and DateTime operands fail, so dates cannot take part
    // in arithmetic.
    void requireNumbers(const Value& a, const Value& b, QChar op) const {
        auto numeric = [](const Value& v) {
            return v.kind == Value::Kind::Number || v.kind == Value::Kind::Null;
        };
        if (!numeric(a) || !numeric(b))
            fail(QStringLiteral("operátor '%1' potřebuje čísla").arg(op));
    }

    Value expr() {
        Value left = term();
        for (;;) {
            if (take(u'+')) {
                const Value right = term();
                // + joins texts as soon as either side is Text, writing the other side through
                // formatValue with no date format, e.g. 'No. ' + 3 gives No. followed by 3 as
                // formatFloat writes it. Otherwise both sides must be numeric.
                if (left.kind == Value::Kind::Text || right.kind == Value::Kind::Text) {
                    left = Value::ofText(formatValue(left, {}) + formatValue(right, {}));
                } else {
                    requireNumbers(left, right, u'+');
                    left = Value::ofNumber(asNumber(left) + asNumber(right));
                }
            } else if (take(u'-')) {
                const Value right = term();
                requireNumbers(left, right, u'-');
                left = Value::ofNumber(asNumber(left) - asNumber(right));
            } else {
                return left;
            }
        }
    }

    // Binds tighter than expr, so 1 + 2 * 3 gives 7 and 8 - 4 / 2 gives 6.
    Value term() {
        Value left = factor();
        for (;;) {
            if (take(u'*')) {
                const Value right = factor();
                requireNumbers(left, right, u'*');
                left = Value::ofNumber(asNumber(left) * asNumber(right));
            } else if (take(u'/')) {
                const Value right = factor();
                requireNumbers(left, right, u'/');
                // A zero divisor fails, a Null divisor included, since asNumber turns Null into 0.
                if (asNumber(right) == 0)
                    fail(QStringLiteral("dělení nulou"));
                left = Value::ofNumber(asNumber(left) / asNumber(right));
            } else {
                return left;
            }
        }
    }

    Value factor() {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("výraz končí předčasně"));
        const QChar c = m_s[m_pos];
        // Unary minus recurses, so --2 gives 2; passing v twice reuses the two-operand check for a
        // single operand.
        if (c == u'-') {
            ++m_pos;
            const Value v = factor();
            requireNumbers(v, v, u'-');
            return Value::ofNumber(-asNumber(v));
        }
        if (c == u'(') {
            ++m_pos;
            Value v = expr();
            if (!take(u')'))
                fail(QStringLiteral("chybí ')'"));
            return v;
        }
        // Only a leading digit starts a number, so .5 fails as an unexpected character and must be
        // written 0.5.
        if (c.isDigit())
            return numberLiteral();
        if (c == u'\'')
            return textLiteral();
        // Angle brackets only wrap a reference, so <Page> means the same as Page.
        if (c == u'<') {
            ++m_pos;
            Value v = reference();
            if (!take(u'>'))
                fail(QStringLiteral("chybí '>'"));
            return v;
        }
        if (c.isLetter() || c == u'_')
            return reference();
        fail(QStringLiteral("nečekaný znak '%1'").arg(c));
    }

    Value numberLiteral() {
        const qsizetype start = m_pos;
        while (!atEnd() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
            ++m_pos;
        bool ok = false;
        const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("'%1' není číslo").arg(m_s.mid(start, m_pos - start)));
        return Value::ofNumber(v);
    }

    // Inside a text, two quotes stand for one, e.g. 'it''s' yields it's. A missing closing quote
    // fails.
    Value textLiteral() {
        QString text;
        ++m_pos; // opening quote
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("neukončený text"));
            const QChar c = m_s[m_pos++];
            if (c == u'\'') {
                if (!atEnd() && m_s[m_pos] == u'\'') {
                    text += c; // '' is one quote
                    ++m_pos;
                    continue;
                }
                return Value::ofText(text);
            }
            text += c;
        }
    }

    // A name is letters, digits and underscores. Blanks before it are skipped, but not blanks
    // after it, so a dot must follow the name directly.
    QString name() {
        skipBlanks();
        const qsizetype start = m_pos;
        while (!atEnd() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
            ++m_pos;
        if (start == m_pos)
            fail(QStringLiteral("chybí jméno"));
        return m_s.mid(start, m_pos - start).toString();
    }

    // A dot right after the name selects a column, which must follow in double quotes and may hold
    // any character except a double quote, e.g. Orders."Unit price". The data set is found
    // ignoring case, and a missing data set or column fails.
    Value reference() {
        const QString first = name();
        if (!atEnd() && m_s[m_pos] == u'.') {
            ++m_pos;
            if (atEnd() || m_s[m_pos] != u'"')
                fail(QStringLiteral("jméno sloupce patří do uvozovek: %1.\"SLOUPEC\"").arg(first));
            const qsizetype close = m_s.indexOf(u'"', m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("chybí uzavírací uvozovka"));
            const QString column = m_s.mid(m_pos + 1, close - m_pos - 1).toString();
            m_pos = close + 1;
            const DataSet* ds = m_context.dataSet(first);
            if (!ds)
                fail(QStringLiteral("neznámá datová sada \"%1\"").arg(first));
            const std::optional<Value> v = ds->field(column);
            if (!v)
                fail(QStringLiteral("datová sada \"%1\" nemá sloupec \"%2\"").arg(first, column));
            return *v;
        }
        // Without a dot, variables are tried first, so a variable named Page shadows the page
        // number. A variable's value is returned as Text.
        if (m_context.variables) {
            if (const Variable* var = findVariable(*m_context.variables, first))
                return Value::ofText(var->value);
        }
        // Page and TotalPages exist only when the context has a positive page number; otherwise
        // they fail like any unknown name.
        if (m_context.page > 0 && first.compare(u"Page", Qt::CaseInsensitive) == 0)
            return Value::ofNumber(m_context.page);
        if (m_context.page > 0 && first.compare(u"TotalPages", Qt::CaseInsensitive) == 0)
            return Value::ofNumber(m_context.totalPages);
        fail(QStringLiteral("neznámá proměnná \"%1\"").arg(first));
    }

    QStringView m_s;
    qsizetype m_pos = 0;
    const EvalContext& m_context;
};

} // namespace

// The first match, ignoring case, wins; no match gives nullptr.
const DataSet* EvalContext::dataSet(QStringView name) const {
    for (const NamedDataSet& d : dataSets) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return d.dataSet;
    }
    return nullptr;
}

Value evaluate(QStringView expression, const EvalContext& context) {
    return Parser(expression, context).parse();
}

// Text outside brackets is copied unchanged, and each [expression] is replaced by its formatted
// value, e.g. "Page [Page] of [TotalPages]" on page 2 of 3 yields the two numbers as formatFloat
// writes them.
QString expandText(const QString& text, const EvalContext& context, const QString& dateFormat) {
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, open - pos);
        // The closing bracket, skipping quoted column names and texts.
        qsizetype close = open + 1;
        QChar quote;
        for (; close < text.size(); ++close) {
            const QChar c = text[close];
            // Inside quotes only the matching quote ends them, so the ] in Orders."a]b" or in 'x]'
            // does not close the expression.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u']') {
                break;
            }
        }
        // An unclosed bracket fails, quoting at most 40 characters from the [ onwards.
        if (close >= text.size()) {
            throw Error(QStringLiteral("Chyba ve výrazu: chybí ']' za \"%1\".")
                            .arg(QStringView(text).mid(open, 40)));
        }
        const Value v = evaluate(QStringView(text).mid(open + 1, close - open - 1), context);
        out += formatValue(v, dateFormat);
        pos = close + 1;
    }
    return out;
}

QString formatValue(const Value& value, const QString& dateFormat) {
    switch (value.kind) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Number:
        return regional::formatFloat(value.number);
    case Value::Kind::Text:
        return value.text;
    case Value::Kind::Date:
    case Value::Kind::DateTime:
        // A date value of 0 prints as an empty string, the same as Null.
        if (value.number == 0)
            return {};
        if (!dateFormat.isEmpty())
            return formatDateTime(dateFormat, value.number);
        return value.kind == Value::Kind::Date ? regional::formatDate(value.number)
                                               : regional::formatDateTime(value.number);
    }
    // Reached only for a kind that the switch does not list.
    return {};
}

// Tokens are runs of d, m, y, h, n and s, of any case. One letter gives the bare number and two
// pad to two digits. mmm and mmmm give the short and long month name, and y or yy give two year
// digits while three or more give the full year. Minutes use n, so m always means month. Quoted
// text is copied without its quotes, up to the end of the format if unclosed; e.g. hour 7 and
// minute 9 with hh:nn give 07:09.
QString formatDateTime(const QString& format, DateTimeValue value) {
    const QDateTime moment = fromDateTimeValue(value);
    const QDate d = moment.date();
    const QTime t = moment.time();
    auto two = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    QString out;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        // Counts the repeats of one letter, so dddd is a single run of four; for d, any run longer
        // than two still prints two digits.
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const qsizetype n =
            (lc == u'd' || lc == u'm' || lc == u'y' || lc == u'h' || lc == u'n' || lc == u's')
                ? run(lc)
                : 0;
        if (n == 0) {
            out += c;
            ++i;
            continue;
        }
        if (lc == u'd')
            out += n == 1 ? QString::number(d.day()) : two(d.day());
        else if (lc == u'm')
            out += n == 1   ? QString::number(d.month())
                   : n == 2 ? two(d.month())
                            : regional::locale().standaloneMonthName(
                                  d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        else if (lc == u'y')
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
        else if (lc == u'h')
            out += n == 1 ? QString::number(t.hour()) : two(t.hour());
        else if (lc == u'n')
            out += n == 1 ? QString::number(t.minute()) : two(t.minute());
        else
            out += n == 1 ? QString::number(t.second()) : two(t.second());
        // Skips the whole run so that its letters are not read again.
        i += n;
    }
    return out;
}

} // namespace vaha::report
