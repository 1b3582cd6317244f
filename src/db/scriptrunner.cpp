/*
 * Splits a script into statements and runs them in order on one connection, keeping track of
 * whether the script has opened a transaction. splitStatements walks the text once, cutting at ';'
 * only outside quotes and comments. execute joins the stored lines with newlines, splits them,
 * sends each statement and then calls the optional callback. On any exception it sends ROLLBACK if
 * a transaction the script began is still open and the connection is up, then rethrows the
 * original exception.
 */
#include "db/scriptrunner.h"

#include "db/connection.h"

#include <QRegularExpression>

namespace vaha::db {
namespace {

bool beginsTransaction(const QString& statement) {
    // Matches BEGIN, BEGIN WORK or START TRANSACTION at the start of the statement in any letter
    // case; the \b keeps a word such as BEGINNING from matching.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(BEGIN(\\s+WORK)?|START\\s+TRANSACTION)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

bool endsTransaction(const QString& statement) {
    static const QRegularExpression re(QStringLiteral("^\\s*(COMMIT|ROLLBACK)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

} // namespace

QStringList ScriptRunner::splitStatements(const QString& text) {
    QStringList statements;
    QString current;
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (lineComment) {
            current += c;
            if (c == u'\n')
                lineComment = false;
            continue;
        }
        if (blockComment) {
            current += c;
            if (c == u'*' && next == u'/') {
                current += next;
                ++i;
                blockComment = false;
            }
            continue;
        }
        if (!quote.isNull()) {
            current += c;
            // A backslash escapes the next character inside '...' and "..." text but not inside
            // backticked names, so an escaped quote does not end the text.
            if (c == u'\\' && quote != u'`' && i + 1 < n) {
                current += next;
                ++i;
            } else if (c == quote) {
                if (next == quote) { // doubled quote stands for one
                    current += next;
                    ++i;
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            current += c;
        } else if (c == u'#' ||
                   (c == u'-' && next == u'-' && (i + 2 >= n || text[i + 2].isSpace()))) {
            lineComment = true;
            current += c;
        } else if (c == u'/' && next == u'*') {
            blockComment = true;
            current += c;
        } else if (c == u';') {
            // Example: "select ';'; -- x;\nupdate t" gives "select ';'" and "-- x;\nupdate t", so
            // a comment stays with the statement it precedes.
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

void ScriptRunner::execute(const AfterStatement& afterStatement) {
    Connection* connection = m_connection.data();
    if (!connection)
        throw Error(QStringLiteral("Database connection not set"));
    // Joining with '\n' makes a '--' or '#' comment end with its own line.
    const QStringList statements = splitStatements(m_script.join(u'\n'));
    bool inTransaction = false;
    try {
        for (int i = 0; i < statements.size(); ++i) {
            const QString& statement = statements[i];
            connection->execute(statement);
            if (beginsTransaction(statement))
                inTransaction = true;
            else if (endsTransaction(statement))
                inTransaction = false;
            // The transaction state is updated before the callback runs, so a callback that throws
            // right after BEGIN still gets the ROLLBACK below.
            if (afterStatement)
                afterStatement(i, statement);
        }
    } catch (...) {
        if (inTransaction && connection->isConnected()) {
            try {
                connection->execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The original error is what the user needs to see.
            }
        }
        throw;
    }
}

} // namespace vaha::db
