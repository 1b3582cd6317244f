#include "register/serversql.h"

#include "db/tabledefinition.h"
#include "register/canonical.h"
#include "register/registerrow.h"
#include "vocabulary/ticketcolumns.h"

#include <QStringList>

namespace vaha::registr {
namespace {

using vocabulary::ColumnKind;

// Backslash, line feed and carriage return as the canonical form writes them. The characters
// are written by their codes, so the text means the same under every SQL mode.
QString escaped(const QString& expression) {
    return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, CHAR(92), CONCAT(CHAR(92), CHAR(92))), "
                          "CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r'))")
        .arg(expression);
}

QString nullMark() {
    return QStringLiteral("CONCAT(CHAR(92), 'N')");
}

// A value of the new row as the canonical form writes it: numbers, dates and moments as the
// server writes them as text, texts escaped, NULL as \N.
QString canonicalValueSql(const vocabulary::TicketColumnInfo& column) {
    const QString value = QStringLiteral("NEW.`%1`").arg(column.name);
    if (column.kind == ColumnKind::Text)
        return QStringLiteral("IFNULL(%1, %2)").arg(escaped(value), nullMark());
    return QStringLiteral("IFNULL(%1, %2)").arg(value, nullMark());
}

// The content: "column=value\n" for every column of vazlab in the table's order. One line per
// column, each ending in a comma and closed by an empty text, so that the set-up can leave out
// the line of a column a site's table does not have.
QString contentSql() {
    QString out = QStringLiteral("CONCAT(\n");
    for (const vocabulary::TicketColumnInfo& column : vocabulary::ticketColumns()) {
        out += QStringLiteral("        '%1=', %2, CHAR(10),\n")
                   .arg(column.name, canonicalValueSql(column));
    }
    return out + QStringLiteral("        '')");
}

// The hashed text's lines before the content, in the canonical order.
QString hashedHeadSql() {
    const QStringList lines = {
        QStringLiteral("'poradi=', n + 1"),
        QStringLiteral("'idlistku=', NEW.`id`"),
        QStringLiteral("'verze=', v + 1"),
        QStringLiteral("'cislodokla=', NEW.`cislodokla`"),
        QStringLiteral("'rokdokladu=', IFNULL(rok, %1)").arg(nullMark()),
        QStringLiteral("'zapsano=', DATE_FORMAT(t, '%Y-%m-%d %H:%i:%s')"),
        QStringLiteral("'pracoviste=', %1").arg(escaped(QStringLiteral("kde"))),
        QStringLiteral("'uzivatel=', %1").arg(escaped(QStringLiteral("kdo"))),
        QStringLiteral("'pocitac=', %1").arg(escaped(QStringLiteral("stroj"))),
        QStringLiteral("'duvod=', %1").arg(escaped(QStringLiteral("proc"))),
        QStringLiteral("'prevzato=0'"),
        QStringLiteral("'predchozi=', h"),
    };
    return lines.join(QStringLiteral(", CHAR(10),\n        ")) + QStringLiteral(", CHAR(10)");
}

// A weight of a register content as a number; NULL (\N) and a missing line as 0.
QString contentWeightSql(const QString& content, QStringView column) {
    const QString text =
        QStringLiteral("SUBSTRING_INDEX(SUBSTRING_INDEX(%1, CONCAT(CHAR(10), '%2='), -1), "
                       "CHAR(10), 1)")
            .arg(content, column);
    return QStringLiteral("IF(LOCATE(CONCAT(CHAR(10), '%1='), %2) = 0 OR %3 = %4, 0, "
                          "CAST(%3 AS DECIMAL(30,6)))")
        .arg(column, content, text, nullMark());
}

QString variable(const char* name, int length) {
    return QStringLiteral("LEFT(CONVERT(IFNULL(%1, '') USING cp1250), %2)")
        .arg(QLatin1String(name))
        .arg(length);
}

// Appends the new row of vazlab to the register, as its ticket's next version and the chain's
// next row: the head read under FOR UPDATE (saves on one server wait for each other there; on
// a cluster the keys on the position and the previous hash let only one of two saves that
// linked to one head commit, and the trigger reports the other as a deadlock, to be run again);
// the server's own time, never before the head's; who and why from the session.
// Every column of `table` in its order, six to a line, each further line indented by `indent`.
QString columnLines(const db::TableDefinition& table, int indent) {
    QStringList lines;
    QStringList line;
    for (const db::ColumnDefinition& column : table.columns()) {
        line.append(column.name);
        if (line.size() == 6) {
            lines.append(line.join(QStringLiteral(", ")));
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines.append(line.join(QStringLiteral(", ")));
    return lines.join(QStringLiteral(",\n") + QString(indent, u' '));
}

QString appendBody() {
    const QString gross = vocabulary::columnName(vocabulary::TicketColumn::Gross);
    const QString tare = vocabulary::columnName(vocabulary::TicketColumn::Tare);
    return QStringLiteral(
               "BEGIN\n"
               "    DECLARE n BIGINT DEFAULT NULL;\n"
               "    DECLARE h CHAR(64) CHARACTER SET ascii DEFAULT NULL;\n"
               "    DECLARE posledni DATETIME DEFAULT NULL;\n"
               "    DECLARE v INT DEFAULT NULL;\n"
               "    DECLARE minule MEDIUMTEXT CHARACTER SET cp1250 DEFAULT NULL;\n"
               "    DECLARE t DATETIME;\n"
               "    DECLARE rok SMALLINT DEFAULT NULL;\n"
               "    DECLARE kde VARCHAR(60) CHARACTER SET cp1250;\n"
               "    DECLARE kdo VARCHAR(100) CHARACTER SET cp1250;\n"
               "    DECLARE stroj VARCHAR(100) CHARACTER SET cp1250;\n"
               "    DECLARE proc VARCHAR(250) CHARACTER SET cp1250;\n"
               "    DECLARE novy_obsah MEDIUMTEXT CHARACTER SET cp1250;\n"
               "    DECLARE novy_otisk CHAR(64) CHARACTER SET ascii;\n"
               "    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;\n"
               "    DECLARE EXIT HANDLER FOR 1062\n"
               "        SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = %1,\n"
               "            MESSAGE_TEXT = 'vazlabregistr: hlavu registru prave obsadilo jine "
               "ulozeni';\n"
               "    SELECT poradi, otisk, zapsano INTO n, h, posledni FROM vazlabregistr\n"
               "        ORDER BY poradi DESC LIMIT 1 FOR UPDATE;\n"
               "    IF n IS NULL THEN\n"
               "        SET n = 0, h = REPEAT('0', 64);\n"
               "    END IF;\n"
               "    IF n >= 9223372036854775807 THEN\n"
               "        SIGNAL SQLSTATE '45000'\n"
               "            SET MESSAGE_TEXT = 'vazlabregistr: registr je plny, dalsi poradi "
               "neexistuje';\n"
               "    END IF;\n"
               "    SELECT IFNULL(MAX(verze), 0) INTO v FROM vazlabregistr WHERE idlistku = "
               "NEW.`id`;\n"
               "    IF v > 0 THEN\n"
               "        SELECT obsah INTO minule FROM vazlabregistr WHERE idlistku = NEW.`id` "
               "AND verze = v;\n"
               "    END IF;\n"
               "    SET t = GREATEST(SYSDATE(), IFNULL(posledni, SYSDATE()));\n"
               "    SET rok = IF(NEW.`cislodokla` = 0, NULL, IFNULL(YEAR(NEW.`datum`), 1899));\n"
               "    SET kde = %2,\n"
               "        kdo = %3,\n"
               "        stroj = %4,\n"
               "        proc = %5;\n"
               "    SET novy_obsah = %6;\n"
               "    IF minule IS NOT NULL AND BINARY novy_obsah <> BINARY minule AND proc = ''\n"
               "       AND %7 <> 0 AND %8 <> 0 THEN\n"
               "        SIGNAL SQLSTATE '45000'\n"
               "            SET MESSAGE_TEXT = 'vazlabregistr: zmena uzavreneho listku bez "
               "duvodu';\n"
               "    END IF;\n"
               "    SET novy_otisk = SHA2(CONVERT(CONCAT(\n"
               "        %9,\n"
               "        novy_obsah) USING cp1250), 256);\n"
               "    INSERT INTO vazlabregistr (%12)\n"
               "        VALUES (n + 1, NEW.`id`, v + 1, NEW.`cislodokla`, rok, t, kde, kdo, "
               "stroj, proc, 0,\n"
               "                h, novy_obsah, novy_otisk);\n"
               "    SET %10 = n + 1, %11 = novy_otisk;\n"
               "END")
        .arg(QString::number(kHeadTakenErrno), variable(kWorkstationVariable, 60),
             variable(kUserVariable, 100), variable(kComputerVariable, 100),
             variable(kReasonVariable, 250), contentSql(),
             contentWeightSql(QStringLiteral("minule"), gross),
             contentWeightSql(QStringLiteral("minule"), tare), hashedHeadSql(),
             QLatin1String(kPositionVariable), QLatin1String(kHashVariable),
             columnLines(registerTableDefinition(), 31));
}

// A row that does not continue the chain is refused, whoever inserts it: the next position
// after the head (never past the largest), linked to the head's hash.
QString orderBody() {
    return QStringLiteral(
        "IF NEW.poradi IS NULL OR NEW.predchozi IS NULL OR NEW.poradi >= 9223372036854775807\n"
        "   OR NEW.poradi <> IFNULL((SELECT MAX(poradi) FROM vazlabregistr), 0) + 1\n"
        "   OR NEW.predchozi <> IFNULL((SELECT otisk FROM vazlabregistr ORDER BY poradi DESC\n"
        "                               LIMIT 1), REPEAT('0', 64)) THEN\n"
        "    SIGNAL SQLSTATE '45000'\n"
        "        SET MESSAGE_TEXT = 'vazlabregistr: radek nenavazuje na hlavu registru';\n"
        "END IF");
}

QString refuseBody(const char* what) {
    return QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register "
                          "rows are never %1'")
        .arg(QLatin1String(what));
}

} // namespace

QList<ServerTrigger> serverTriggers() {
    const QString tickets = vocabulary::ticketTable();
    const QString registr = QString::fromLatin1(kTable);
    return {
        {QStringLiteral("vazlab_registr_vlozeni"), tickets, QStringLiteral("AFTER"),
         QStringLiteral("INSERT"), appendBody()},
        {QStringLiteral("vazlabregistr_poradi"), registr, QStringLiteral("BEFORE"),
         QStringLiteral("INSERT"), orderBody()},
        {QStringLiteral("vazlabregistr_bez_zmen"), registr, QStringLiteral("BEFORE"),
         QStringLiteral("UPDATE"), refuseBody("changed")},
        {QStringLiteral("vazlabregistr_bez_mazani"), registr, QStringLiteral("BEFORE"),
         QStringLiteral("DELETE"), refuseBody("deleted")},
    };
}

QString triggerViewName() {
    return QStringLiteral("vazlabregistr_spouste");
}

QString triggerViewQuery() {
    return QStringLiteral("SELECT trigger_name, event_object_table, action_timing, "
                          "event_manipulation, action_statement FROM information_schema.triggers "
                          "WHERE trigger_schema = DATABASE()");
}

QString serverScript() {
    QString out = QStringLiteral(
        "-- The weighing register's part on the database server, made by the program from its\n"
        "-- ticket vocabulary (tools/register-sql writes this file anew; a test holds the two\n"
        "-- equal). vahaplx-setup-database runs it on every run; it can run again at any time.\n"
        "-- Every version of a ticket is appended by the server itself: a row that vazlab takes\n"
        "-- (the program saves by a delete and an insert) is hashed here, with the server's time\n"
        "-- and the session's @vaha_pracoviste, @vaha_uzivatel, @vaha_pocitac and @vaha_duvod.\n"
        "-- See docs/register.md.\n"
        "DELIMITER //\n");
    for (const ServerTrigger& trigger : serverTriggers()) {
        out += QStringLiteral("DROP TRIGGER IF EXISTS %1 //\n").arg(trigger.name);
        out += QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW\n%5 //\n")
                   .arg(trigger.name, trigger.timing, trigger.event, trigger.table, trigger.body);
    }
    out += QStringLiteral("DELIMITER ;\n");
    out += QStringLiteral("-- Any account that may read the database sees the triggers through "
                          "this view.\n");
    out += QStringLiteral("CREATE OR REPLACE SQL SECURITY DEFINER VIEW %1 AS\n    %2;\n")
               .arg(triggerViewName(), triggerViewQuery());
    return out;
}

} // namespace vaha::registr
