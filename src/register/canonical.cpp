#include "register/canonical.h"

#include <QCryptographicHash>

namespace vaha::registr {

QByteArray genesisHash() {
    return QByteArray(64, '0');
}

QByteArray canonicalValue(std::optional<QByteArrayView> value) {
    if (!value)
        return QByteArrayLiteral("\\N");
    QByteArray out;
    out.reserve(value->size());
    for (const char c : *value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void TicketContent::add(QByteArrayView column, std::optional<QByteArrayView> value) {
    m_text += column;
    m_text += '=';
    m_text += canonicalValue(value);
    m_text += '\n';
}

bool TicketContent::parse(QByteArrayView text, QList<Column>& columns) {
    columns.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            return false;
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return false;
        Column column{line.first(eq).toByteArray(), std::nullopt};
        const QByteArrayView raw = line.sliced(eq + 1);
        if (raw != QByteArrayView("\\N")) {
            QByteArray value;
            value.reserve(raw.size());
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw[i] != '\\') {
                    value += raw[i];
                    continue;
                }
                if (++i >= raw.size())
                    return false;
                switch (raw[i]) {
                case '\\':
                    value += '\\';
                    break;
                case 'n':
                    value += '\n';
                    break;
                case 'r':
                    value += '\r';
                    break;
                default:
                    return false;
                }
            }
            column.value = std::move(value);
        }
        columns.append(std::move(column));
    }
    return true;
}

namespace {

void line(QByteArray& out, const char* column, QByteArrayView value) {
    out += column;
    out += '=';
    out += canonicalValue(value);
    out += '\n';
}

} // namespace

QByteArray hashedText(const RegisterRow& row) {
    QByteArray out;
    out.reserve(row.content.size() + 400);
    line(out, "poradi", QByteArray::number(row.position));
    line(out, "idlistku", QByteArray::number(row.ticketId));
    line(out, "verze", QByteArray::number(row.version));
    line(out, "cislodokla", QByteArray::number(row.number));
    out += "rokdokladu=";
    out += row.year ? QByteArray::number(*row.year) : canonicalValue(std::nullopt);
    out += '\n';
    line(out, "zapsano", row.savedAt);
    line(out, "pracoviste", row.workstation);
    line(out, "uzivatel", row.user);
    line(out, "pocitac", row.computer);
    line(out, "duvod", row.reason);
    line(out, "prevzato", row.takenOver ? "1" : "0");
    line(out, "predchozi", row.previous);
    out += row.content;
    return out;
}

QByteArray rowHash(const RegisterRow& row) {
    return QCryptographicHash::hash(hashedText(row), QCryptographicHash::Sha256).toHex();
}

} // namespace vaha::registr
