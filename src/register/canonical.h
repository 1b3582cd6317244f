#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

// The register's canonical form, in this one place: the text each register row's hash is taken
// over, and the ticket's content as the register keeps it. docs/register.md describes it for an
// inspector who checks the register with tools of their own.
namespace vaha::registr {

// The name of the register table.
inline constexpr char kTable[] = "vazlabregistr";

// The previous hash of the chain's first row: 64 zeros.
QByteArray genesisHash();

// A value as it stands in a canonical line: backslash, line feed and carriage return written as
// \\, \n and \r; SQL NULL as \N. The bytes are Windows-1250, as the server keeps them.
QByteArray canonicalValue(std::optional<QByteArrayView> value);
// The same, appended to `out`.
void appendCanonicalValue(QByteArray& out, std::optional<QByteArrayView> value);
// One line of the content, "column=value\n", appended to `out`.
void appendContentLine(QByteArray& out, QByteArrayView column, std::optional<QByteArrayView> value);

// The ticket as the register keeps it: one line "column=value\n" per column of vazlab, in the
// table's order, every value as canonicalValue() writes it.
class TicketContent {
public:
    void add(QByteArrayView column, std::optional<QByteArrayView> value);
    const QByteArray& text() const { return m_text; }

    // The lines split back into columns and values (NULL as nullopt); false for text that is
    // not in the canonical form.
    struct Column {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    static bool parse(QByteArrayView text, QList<Column>& columns);

private:
    QByteArray m_text;
};

// One register row: every column of vazlabregistr. The texts are Windows-1250 bytes.
struct RegisterRow {
    qint64 position = 0;        // poradi: 1, 2, 3 … over the whole site
    qint64 ticketId = 0;        // idlistku
    qint64 version = 0;         // verze: the ticket's 1, 2, …
    qint64 number = 0;          // cislodokla
    std::optional<qint64> year; // rokdokladu (none for an unnumbered ticket)
    QByteArray savedAt;         // zapsano, server time "yyyy-MM-dd hh:mm:ss"
    QByteArray workstation;     // pracoviste
    QByteArray user;            // uzivatel: operating-system user
    QByteArray computer;        // pocitac
    QByteArray reason;          // duvod: why a closed ticket was changed
    bool takenOver = false;     // prevzato: a ticket the register found when it began
    QByteArray previous;        // predchozi: the previous row's hash (hex)
    QByteArray content;         // obsah: TicketContent::text()
    QByteArray hash;            // otisk: SHA-256 of hashedText() (hex, lower case)
};

// A register row's columns as views of bytes held elsewhere (a result row as the server sent
// it), for reading the whole register without a copy of each row.
struct RegisterRowView {
    qint64 position = 0;
    qint64 ticketId = 0;
    qint64 version = 0;
    qint64 number = 0;
    std::optional<qint64> year;
    QByteArrayView savedAt;
    QByteArrayView workstation;
    QByteArrayView user;
    QByteArrayView computer;
    QByteArrayView reason;
    bool takenOver = false;
    QByteArrayView previous;
    QByteArrayView content;
};
RegisterRowView viewOf(const RegisterRow& row);

// What the hash covers: every column of the row except the hash itself, one line
// "column=value\n" each in the table's order (values as canonicalValue() writes them), then the
// content as it stands.
QByteArray hashedText(const RegisterRow& row);
// The same, appended to `out` (which a caller hashing many rows reuses).
void appendHashedText(QByteArray& out, const RegisterRowView& row);

// SHA-256 of hashedText(), as 64 lower-case hexadecimal digits.
QByteArray rowHash(const RegisterRow& row);

} // namespace vaha::registr
