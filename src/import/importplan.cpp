/*
 * Turns one CSV file into a TablePlan for its table and writes accepted plans. planImport parses
 * the bytes, maps the header to the table's columns and checks each row's values and key. It marks
 * a row as an update when existingKeys found its key in the table, and every problem becomes a
 * Refusal rather than an exception. applyPlans then issues one INSERT or UPDATE per planned row
 * inside a single db::Transaction.
 */
#include "import/importplan.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "import/csvfile.h"
#include "import/czechids.h"
#include "util/cp1250.h"
#include "util/error.h"

#include <QHash>

namespace vaha::import {

QString Refusal::text() const {
    return QStringLiteral("%1, řádek %2: %3").arg(file).arg(line).arg(reason);
}

int TablePlan::newCount() const {
    return int(
        std::count_if(rows.begin(), rows.end(), [](const PlannedRow& r) { return !r.update; }));
}

int TablePlan::updateCount() const {
    // Every row is either new or an update, so the difference gives the updates.
    return int(rows.size()) - newCount();
}

namespace {

// The header's columns in the table's spelling; refusals for names the table does not have.
bool readHeader(const ImportTable& table, const CsvRecord& header, TablePlan& plan) {
    // Names are trimmed and matched regardless of case, then stored in the table's spelling: "ICO;
    // Telefon" gives ico and telefon. Every bad name is reported, not only the first.
    for (const QString& raw : header.fields) {
        const QString name = raw.trimmed();
        const ImportColumn* column = table.column(name);
        if (!column) {
            plan.refusals.push_back(
                {plan.file, header.line,
                 QStringLiteral("neznámý sloupec „%1“ (tabulka %2 má sloupce %3)")
                     .arg(name, table.name, table.columnNames().join(u';'))});
        } else if (plan.columns.contains(column->name)) {
            plan.refusals.push_back(
                {plan.file, header.line,
                 QStringLiteral("sloupec %1 je v záhlaví dvakrát").arg(column->name)});
        } else {
            plan.columns.append(column->name);
        }
    }
    if (!plan.columns.contains(table.key)) {
        plan.refusals.push_back(
            {plan.file, header.line, QStringLiteral("záhlaví nemá sloupec %1").arg(table.key)});
    }
    // plan.refusals is empty when planImport calls this, so true means the header is usable.
    return plan.refusals.empty();
}

// What is wrong with one value, or empty.
QString valueProblem(const ImportTable& table, const QString& column, const QString& value) {
    // The checks run in this order, and only the first problem of a value is returned.
    const qsizetype bad = cp1250::firstUnencodable(value);
    if (bad >= 0) {
        // A character outside the Basic Multilingual Plane takes two UTF-16 units. Its code point
        // is rebuilt from the pair so the message names the real character.
        const char32_t code = value.at(bad).isHighSurrogate() && bad + 1 < value.size()
                                  ? QChar::surrogateToUcs4(value.at(bad), value.at(bad + 1))
                                  : value.at(bad).unicode();
        // Padded to four hex digits: code 0x3A9 is shown as U+03A9.
        const QString hex = QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
        return QStringLiteral("sloupec %1: znak „%2“ (U+%3) nelze uložit v kódování cp1250")
            .arg(column, QString::fromUcs4(&code, 1), hex);
    }
    // table.column cannot return null here, as the column name came from a header already matched
    // against the table.
    if (value.size() > table.column(column)->size) {
        return QStringLiteral("sloupec %1: hodnota „%2“ je delší než %3 znaků")
            .arg(column, value)
            .arg(table.column(column)->size);
    }
    // Applies only to the table keyed by ico. An empty IČO fails this check, so it is reported as
    // invalid rather than missing; an empty DIČ is allowed.
    if (column == u"ico" && table.key == u"ico" && !isValidIco(value)) {
        return QStringLiteral("neplatné IČO „%1“ (8 číslic, poslední kontrolní)").arg(value);
    }
    if (column == u"kod_platce" && !value.isEmpty() && !isValidDic(value)) {
        return QStringLiteral("neplatné DIČ „%1“ (CZ a 8 až 10 číslic)").arg(value);
    }
    if (column == table.key && value.isEmpty())
        return QStringLiteral("chybí %1").arg(column);
    return {};
}

} // namespace

TablePlan planImport(const ImportTable& table, const QString& file, const QByteArray& bytes,
                     const QSet<QString>& existingKeys) {
    TablePlan plan;
    plan.table = &table;
    plan.file = file;
    CsvFile csv;
    try {
        csv = parseCsv(bytes);
    } catch (const Error& e) {
        plan.refusals.push_back({file, 0, e.message()});
        return plan;
    }
    plan.encoding = csv.encoding;
    if (csv.records.empty()) {
        plan.refusals.push_back({file, 1, QStringLiteral("soubor je prázdný, chybí záhlaví")});
        return plan;
    }
    // A bad header leaves no rows to read against it.
    if (!readHeader(table, csv.records.front(), plan))
        return plan;

    const qsizetype keyIndex = plan.columns.indexOf(table.key);
    QHash<QString, int> keyLines; // key -> the line it was first given on
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        const CsvRecord& record = csv.records[r];
        if (record.fields.size() != plan.columns.size()) {
            plan.refusals.push_back({file, record.line,
                                     QStringLiteral("%1 polí místo %2 podle záhlaví")
                                         .arg(record.fields.size())
                                         .arg(plan.columns.size())});
            continue;
        }
        PlannedRow row;
        QStringList problems;
        for (qsizetype c = 0; c < plan.columns.size(); ++c) {
            // Values are trimmed before checking and stored trimmed, so the check and the write
            // see the same text.
            const QString value = record.fields.at(c).trimmed();
            const QString problem = valueProblem(table, plan.columns.at(c), value);
            if (!problem.isEmpty())
                problems.append(problem);
            row.values.append(value);
        }
        const QString key = row.values.at(keyIndex);
        if (problems.isEmpty() && keyLines.contains(key)) {
            problems.append(QStringLiteral("%1 %2 už je na řádku %3")
                                .arg(table.key, key)
                                .arg(keyLines.value(key)));
        }
        if (!problems.isEmpty()) {
            plan.refusals.push_back({file, record.line, problems.join(QStringLiteral("; "))});
            continue;
        }
        keyLines.insert(key, record.line);
        // Keys are compared exactly as text after trimming.
        row.update = existingKeys.contains(key);
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

QSet<QString> existingKeys(db::Connection& connection, const ImportTable& table) {
    db::Query query(&connection);
    query.setSql({QStringLiteral("SELECT %1 FROM %2").arg(table.key, table.name)});
    query.open();
    QSet<QString> keys;
    for (int i = 0; i < query.recordCount(); ++i)
        keys.insert(query.stringAt(i, 0));
    return keys;
}

void applyPlans(db::Connection& connection, const std::vector<TablePlan>& plans) {
    // commit is reached only when every statement has succeeded; an exception from execute leaves
    // it uncalled.
    db::Transaction transaction(connection);
    for (const TablePlan& plan : plans) {
        const ImportTable& table = *plan.table;
        const qsizetype keyIndex = plan.columns.indexOf(table.key);
        QStringList names;
        for (const QString& column : plan.columns)
            names.append(db::Connection::quoteIdentifier(column));
        for (const PlannedRow& row : plan.rows) {
            QStringList values;
            for (const QString& value : row.values)
                values.append(connection.quote(value));
            // A new row names only the header's columns in its INSERT.
            if (!row.update) {
                connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table.name, names.join(u','), values.join(u',')));
                continue;
            }
            // An update sets every header column except the key and leaves the others untouched.
            // For example, header ico;telefon gives UPDATE adresar SET telefon=... WHERE ico=...,
            // with names and values quoted by the connection.
            QStringList assignments;
            for (qsizetype c = 0; c < names.size(); ++c) {
                if (c != keyIndex)
                    assignments.append(names.at(c) + u'=' + values.at(c));
            }
            if (assignments.isEmpty())
                continue; // a file of keys alone changes nothing in a row that exists
            connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=%4")
                                   .arg(table.name, assignments.join(u','), names.at(keyIndex),
                                        values.at(keyIndex)));
        }
    }
    transaction.commit();
}

} // namespace vaha::import
