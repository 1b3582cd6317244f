/*
 * Keeps one ticket in the workstation's working table and holds the editing logic for it, so the
 * window only shows the row and forwards events. open() drops and rebuilds that table from vazlab
 * and puts its single Working row into edit mode. After that, look-ups, typed weights, the net
 * weight rule and scale readings write into the row. Every field change reaches stampIfChanged
 * through the row's fieldChanged signal, and a counter of live StampPause objects mutes the
 * stamping while the program itself loads, writes or closes the row. create() must run before
 * startReading(), because it sets the scale directory that enables readings.
 */
#include "tickets/ticketeditor.h"

#include "db/dberror.h"
#include "site/appcontext.h"
#include "tickets/repeatedanswer.h"
#include "tickets/scaleexchange.h"
#include "util/configuration.h"
#include "util/datetimevalue.h"
#include "util/error.h"
#include "util/inifile.h"
#include "vocabulary/ticketvalue.h"

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

// All four queries share the context's single connection. The fieldChanged connection sends every
// column change to stampIfChanged, which then ignores any column that is not a weight.
TicketEditor::TicketEditor(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_workingRow(&context.connection),
      m_numberingQuery(&context.connection), m_tableStatements(&context.connection),
      m_commodityList(&context.connection) {
    m_workingRow.setObjectName(QStringLiteral("ZTable1"));
    m_numberingQuery.setObjectName(QStringLiteral("ZQuery1"));
    m_tableStatements.setObjectName(QStringLiteral("ZQuery2"));
    m_commodityList.setObjectName(QStringLiteral("ZQueryKomo"));
    m_commodityList.setSql(commodityListSql());
    connect(&m_workingRow, &db::TableEditor::fieldChanged, this, &TicketEditor::stampIfChanged);
}

TicketEditor::~TicketEditor() = default;

// Gives one row per non-empty commodity code, ordered by its name. This is the list that
// commodityByCode searches and takeCommodity copies from.
QStringList TicketEditor::commodityListSql() {
    return {QStringLiteral("SELECT * FROM vazlabcenik WHERE komodita <> ''"),
            QStringLiteral("GROUP BY komodita"), QStringLiteral("ORDER BY nazev")};
}

void TicketEditor::create(const QString& programConfigPath, const QString& warehousesPath) {
    create(IniFile(programConfigPath), programConfigPath, warehousesPath);
}

// The directory, settle time and certificate are taken first, so a throw from loadWarehouses still
// leaves them set. Because the list is cleared before loading, that same throw leaves the
// warehouse list empty.
void TicketEditor::create(const IniFile& programConfig, const QString& programConfigPath,
                          const QString& warehousesPath) {
    m_programConfigPath = programConfigPath;
    m_scaleDirectory = readScaleDirectory(programConfig);
    m_answerSettleMs = readAnswerSettleMs(programConfig);
    m_certificate = readSiteCertificate(programConfig, vocabulary::siteCertificate());
    m_warehouses.clear();
    for (const Warehouse& w : loadWarehouses(warehousesPath))
        m_warehouses.append(w.shownText);
}

// The statement query is closed before its lines are replaced. Error 1142 is turned into a
// readable message naming the workstation and its table; any other database error is rethrown
// unchanged.
void TicketEditor::run(const QStringList& lines) {
    m_tableStatements.close();
    m_tableStatements.setSql(lines);
    try {
        m_tableStatements.execSql();
    } catch (const db::DbError& e) {
        // ER_TABLEACCESS_DENIED_ERROR: the database user may make the working tables of the
        // site's listed workstations only.
        constexpr unsigned kTableAccessDenied = 1142;
        if (e.code() != kTableAccessDenied)
            throw;
        throw Error(QStringLiteral("Pracoviště číslo %1 (CisloPC) nemá v databázi právo na svou "
                                   "pracovní tabulku %2: není mezi pracovišti, která správce "
                                   "databáze povolil. Správce ho doplní příkazem "
                                   "vahaplx-setup-database --workstations (např. "
                                   "--workstations 1-12,%1), nebo v trivon05.ini uveďte číslo "
                                   "povoleného pracoviště. Lístek nelze otevřít.\nOdpověď "
                                   "serveru: %3")
                        .arg(m_context.workstation, m_context.workingTable(), e.message()));
    }
}

// The order matters. The number is validated before anything is sent. The claim is taken before
// the table is dropped. A pending reading is abandoned so its answer cannot write into the new
// opening. The opening count is raised so an older save can see that it is stale. The row is
// closed before its table is dropped.
void TicketEditor::open() {
    // The number goes unquoted into table names: refuse it before anything is sent.
    validateWorkstationNumber(m_context.workstation);
    m_context.claim.require(m_context.workstation);
    abandonReading();
    ++m_openings;
    m_opened = {};
    const QString table = m_context.workingTable();
    m_workingRow.close();
    run({QStringLiteral("DROP TABLE IF EXISTS ") + table});
    const QString create = createWorkingTableSql();
    // An edited ticket copies its one vazlab row by id. If no such row exists, the table is empty,
    // hasRow() is false below, and m_opened stays empty.
    if (m_ticketId != 0) {
        run({create, QStringLiteral(" select * from vazlab where %1 = ").arg(columnName(Col::Id)) +
                         QString::number(m_ticketId)});
    } else {
        // LIMIT 0,0 copies vazlab's structure without any rows. The insert then adds the single
        // fresh row: id 0, number 0, the server's current time, and the arrival type as shown.
        run({create, QStringLiteral(" select * from vazlab LIMIT 0,0")});
        run({QStringLiteral("INSERT into ") + table + u' ',
             u'(' + vocabulary::columnNames({Col::Id, Col::Number, Col::Date, Col::Type}) + u')',
             QStringLiteral(" values (0,0,NOW(),\"") + vocabulary::typeArrivalShown() +
                 QStringLiteral("\")")});
    }
    m_workingRow.setTableName(table);
    m_commodityList.open();
    // The pause lasts until the function returns. Weights read by open() and edit() therefore
    // never stamp a moment.
    const StampPause loading = pauseStamps();
    m_workingRow.open();
    if (m_ticketId != 0 && m_workingRow.hasRow())
        m_opened = RowSnapshot::of(m_workingRow);
    m_workingRow.edit();
}

// The statement has no column list. Each caller appends a SELECT from vazlab, so the new table
// takes its structure, and sometimes its row, from that query.
QString TicketEditor::createWorkingTableSql() const {
    return QStringLiteral("CREATE TABLE ") + m_context.workingTable() +
           QStringLiteral(" COLLATE cp1250_general_ci ENGINE=MyISAM");
}

void TicketEditor::rebuildWorkingTable() {
    // The structure comes from vazlab as at the opening; the values from the form's row, so an
    // edited ticket keeps its id and number, and columns the form does not show keep theirs.
    run({createWorkingTableSql(), QStringLiteral(" select * from vazlab LIMIT 0,0")});
    m_workingRow.insertWholeRow();
}

// The row is closed without a post, so unposted changes are lost. The pause keeps the closing from
// stamping weights.
void TicketEditor::back() {
    const StampPause closing = pauseStamps();
    abandonReading();
    m_workingRow.close();
}

// The same as back(), but the commodity list is closed as well.
void TicketEditor::close() {
    const StampPause closing = pauseStamps();
    abandonReading();
    m_workingRow.close();
    m_commodityList.close();
}

// Each of the eight columns is overwritten, even with an empty value. A partner with no street
// therefore clears the street the row held.
void TicketEditor::copyPartner(const db::Query& partners) {
    // Column by column as the address book names them.
    static const std::pair<Col, const char16_t*> copies[] = {{Col::Ico, u"ico"},
                                                             {Col::Dic, u"kod_platce"},
                                                             {Col::PartnerCode, u"kodpar"},
                                                             {Col::PartnerName, u"nazevpodni"},
                                                             {Col::Town, u"sidlo"},
                                                             {Col::Street, u"ulicecislo"},
                                                             {Col::PostCode, u"psc"},
                                                             {Col::PostOffice, u"posta"}};
    for (const auto& [to, from] : copies)
        m_workingRow.setString(columnName(to), partners.asString(QStringView(from)));
}

// The partner list is opened on the main connection only when it is closed. When no partner is
// found, the row is left unchanged.
TicketEditor::Lookup TicketEditor::partnerByIco(db::Query& partners) {
    if (!m_workingRow.isEditing())
        return Lookup::Skipped;
    const QString ico = textOf(m_workingRow, Col::Ico);
    if (ico.isEmpty())
        return Lookup::Skipped;
    if (!partners.isOpen()) {
        partners.setConnection(&m_context.connection);
        partners.open();
    }
    if (!partners.locate(u"ico", ico, true))
        return Lookup::NotFound;
    copyPartner(partners);
    return Lookup::Found;
}

// edit() comes first, so the copied values go into a row in edit mode.
void TicketEditor::takePartner(const db::Query& partners) {
    m_workingRow.edit();
    copyPartner(partners);
}

// On a match, the code column is written again with the list's own value, and the goods code and
// goods name are filled in beside it.
TicketEditor::Lookup TicketEditor::commodityByCode() {
    if (!m_workingRow.isEditing())
        return Lookup::Skipped;
    const QString code = textOf(m_workingRow, Col::Commodity);
    if (code.isEmpty())
        return Lookup::Skipped;
    if (!m_commodityList.locate(u"komodita", code, true))
        return Lookup::NotFound;
    takeCommodity();
    return Lookup::Found;
}

void TicketEditor::takeCommodity() {
    m_workingRow.setString(columnName(Col::Commodity), m_commodityList.asString(u"komodita"));
    m_workingRow.setString(columnName(Col::GoodsCode), m_commodityList.asString(u"nomenkla"));
    m_workingRow.setString(columnName(Col::GoodsName), m_commodityList.asString(u"nazev"));
}

// The alibi is cleared only when it holds text, so an empty alibi does not raise a needless
// change. The source is then marked R (typed by hand).
void TicketEditor::weightTyped(Weight w) {
    if (stampsSuppressed())
        return;
    m_workingRow.setDateTime(columnName(stampColumn(w)), nowValue());
    if (!textOf(m_workingRow, alibiColumn(w)).isEmpty())
        m_workingRow.setString(columnName(alibiColumn(w)), QString());
    markSource(w, vocabulary::sourceTyped());
}

// The source is written only when its column exists and holds a different value. Calling this
// again for the same weight changes nothing.
void TicketEditor::markSource(Weight w, const QString& source) {
    // A database from before the weight sources has no column for it.
    const QString column = columnName(sourceColumn(w));
    if (m_workingRow.fieldIndex(column) >= 0 && m_workingRow.asString(column) != source)
        m_workingRow.setString(column, source);
}

bool TicketEditor::isTypedByHand(Weight w) const {
    const QString column = columnName(sourceColumn(w));
    return m_workingRow.isOpen() && m_workingRow.fieldIndex(column) >= 0 &&
           m_workingRow.asString(column) == vocabulary::sourceTyped();
}

// The name is compared without regard to case. Only the brutto and tara columns get a moment
// stamped: datbrutto or dattara.
void TicketEditor::stampIfChanged(int column) {
    // A weight changed by the program (a reading, the 0 of the net weight rule) or by the
    // edit's own text stamps its moment, unless the form itself is loading or closing.
    if (stampsSuppressed())
        return;
    const QString& name = m_workingRow.field(column).name;
    for (const Weight w : {Weight::Gross, Weight::Tare}) {
        if (name.compare(columnName(weightColumn(w)), Qt::CaseInsensitive) == 0)
            m_workingRow.setDateTime(columnName(stampColumn(w)), nowValue());
    }
}

// A null own weight becomes 0, which stamps its moment through stampIfChanged. For example, gross
// 32000 and tare 12000 give net 20000. When the tare is still empty or 0, the net is left as it
// was, whatever the gross is.
void TicketEditor::netWeightRule(Weight w) {
    // A row that is not being edited (the form closing) has nothing to keep up to date.
    if (!m_workingRow.isEditing())
        return;
    const QString own = columnName(weightColumn(w));
    if (m_workingRow.isNull(own))
        m_workingRow.setFloat(own, 0);
    // Both variants test the tare, neither the gross; no value counts as 0.
    if (numberOf(m_workingRow, Col::Tare) == 0)
        return;
    m_workingRow.setFloat(columnName(Col::Net),
                          numberOf(m_workingRow, Col::Gross) - numberOf(m_workingRow, Col::Tare));
}

// Unticking the box writes the empty text, not NULL.
void TicketEditor::setCertificate(bool checked) {
    m_workingRow.setString(columnName(Col::Certificate), checked ? m_certificate : QString());
}

bool TicketEditor::hasCertificate() const {
    return m_workingRow.isOpen() && m_workingRow.fieldIndex(columnName(Col::Certificate)) >= 0 &&
           !textOf(m_workingRow, Col::Certificate).trimmed().isEmpty();
}

// Edits still holding typed text write it before the post; otherwise that text would not be
// posted.
void TicketEditor::postWorkingRow() {
    Q_EMIT updateRecord();
    m_workingRow.post();
}

// The inner scope ends the pause before the input is built. The rebuild callback captures this, so
// the SaveInput can be used only while this editor lives.
SaveInput TicketEditor::saveInput() {
    {
        const StampPause writing = pauseStamps();
        Q_EMIT updateRecord();
    }
    SaveInput in;
    in.context = &m_context;
    in.workingRow = &m_workingRow;
    in.numbering = &m_numberingQuery;
    in.ticketId = m_ticketId;
    in.opened = m_opened;
    in.opening = m_openings;
    in.rebuildWorkingTable = [this] {
        rebuildWorkingTable();
    };
    return in;
}

bool TicketEditor::readingPending() const {
    return m_reading && m_reading->isPending();
}

// A reading that already ended is deleted here; a pending one never is, because of the check
// above. readingStarted is emitted before start(), so the window shows the waiting state before
// any answer can arrive.
bool TicketEditor::startReading(ScaleButton button) {
    if (!scaleEnabled() || readingPending() || !m_workingRow.isEditing())
        return false;
    delete m_reading;
    m_reading = new ScaleReading(ScaleExchange(m_scaleDirectory, m_programConfigPath), button,
                                 m_answerSettleMs, this);
    connect(m_reading, &ScaleReading::finished, this, &TicketEditor::readingEnded);
    Q_EMIT readingStarted(button);
    m_reading->start();
    return true;
}

void TicketEditor::abandonReading() {
    if (m_reading)
        m_reading->abandon();
}

// The button comes from the reading that ended. Taken is reported only when the value was written.
// If a row is no longer being edited, the result stays Abandoned.
void TicketEditor::readingEnded(ScaleReading::Result result, const QString& text) {
    const ScaleButton button = m_reading->button();
    Reading reading = Reading::Abandoned;
    QString error;
    switch (result) {
    case ScaleReading::Result::Abandoned:
        break;
    case ScaleReading::Result::NoAnswer:
        reading = Reading::NoAnswer;
        break;
    case ScaleReading::Result::Failed:
        reading = Reading::Failed;
        error = text;
        break;
    case ScaleReading::Result::Taken:
        // A row no longer edited (the form closed meanwhile): nothing to write into.
        if (!m_workingRow.isEditing())
            break;
        try {
            if (button == ScaleButton::Net)
                takeNet(text);
            else
                takeGrossOrTare(button == ScaleButton::Gross ? Weight::Gross : Weight::Tare, text);
            reading = Reading::Taken;
        } catch (const Error& e) {
            reading = Reading::Failed;
            error = e.message();
        }
        break;
    }
    Q_EMIT readingFinished(button, reading, error);
}

// The other weight's alibi is passed to the repeated-answer check. Both values are checked before
// either is set. The weight is written after its alibi, and its change stamps the moment. The
// source and the net weight rule come last.
void TicketEditor::takeGrossOrTare(Weight w, const QString& line) {
    const QString field = ScaleExchange::weightField(line);
    const double value = ScaleExchange::readingValue(field);
    // The alibi always describes the stored weight: this reading's text, or none. Both columns
    // are checked first, so a value that does not fit changes neither.
    const QString alibi = ScaleExchange::hasAlibi(field) ? field : QString();
    refuseRepeatedAnswer(
        m_context.connection, alibi, w, m_ticketId,
        textOf(m_workingRow, alibiColumn(w == Weight::Gross ? Weight::Tare : Weight::Gross)));
    m_workingRow.checkFloat(columnName(weightColumn(w)), value);
    m_workingRow.checkString(columnName(alibiColumn(w)), alibi);
    m_workingRow.setString(columnName(alibiColumn(w)), alibi);
    m_workingRow.setFloat(columnName(weightColumn(w)), value);
    markSource(w, vocabulary::sourceScale());
    netWeightRule(w);
}

// The net reading is written directly. It records no alibi or source and gets no repeated-answer
// check.
void TicketEditor::takeNet(const QString& line) {
    m_workingRow.setFloat(columnName(Col::Net),
                          ScaleExchange::netValue(ScaleExchange::weightField(line)));
}

} // namespace vaha::tickets
