#pragma once

#include "db/query.h"
#include "db/tableeditor.h"
#include "tickets/rowsnapshot.h"
#include "tickets/saveinput.h"
#include "tickets/scalereading.h"
#include "util/configuration.h"
#include "vocabulary/ticketrules.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace vaha {
struct AppContext;
class IniFile;
} // namespace vaha

namespace vaha::tickets {

// Which reading of a ticket: gross or tare.
using vocabulary::Weight;

// The logic of the entry form: the workstation's working table with its one Working row, the
// statements that build it, the partner and commodity look-ups, the change
// stamps, the net weight rule, the certificate and the scale readings. The window only shows
// it and forwards focus changes and clicks; a test drives it without a screen.
class TicketEditor : public QObject {
    Q_OBJECT
public:
    explicit TicketEditor(AppContext& context, QObject* parent = nullptr);
    ~TicketEditor() override;

    AppContext& context() { return m_context; }

    // The Working row of the workstation's working table (object name ZTable1).
    db::TableEditor& workingRow() { return m_workingRow; }
    // The commodity list (ZQueryKomo).
    db::Query& commodityList() { return m_commodityList; }

    // The ticket's id: 0 for a new ticket.
    int ticketId() const { return m_ticketId; }
    void setTicketId(int id) { m_ticketId = id; }

    // While one lives, a weight the program itself writes (loading, saving or closing the row)
    // stamps no moment. Pauses nest; the last one to end gives the stamps back.
    class [[nodiscard]] StampPause {
    public:
        explicit StampPause(TicketEditor& editor) : m_editor(editor) { ++m_editor.m_stampPauses; }
        ~StampPause() { --m_editor.m_stampPauses; }
        StampPause(const StampPause&) = delete;
        StampPause& operator=(const StampPause&) = delete;

    private:
        TicketEditor& m_editor;
    };
    [[nodiscard]] StampPause pauseStamps() { return StampPause(*this); }
    // Whether a weight change stamps nothing now: a pause lives, or the row is not being edited
    // (closed, posted, or not yet opened).
    bool stampsSuppressed() const { return m_stampPauses > 0 || !m_workingRow.isEditing(); }

    // Creation: the scale exchange directory (cestaVaha of the program configuration file;
    // empty means no scale for the whole run) and the warehouse entries ("code name").
    // Throws when the warehouses list cannot be read, after the directory has been taken.
    void create(const QString& programConfigPath, const QString& warehousesPath);
    // The same with the program configuration file already read from `programConfigPath`.
    void create(const IniFile& programConfig, const QString& programConfigPath,
                const QString& warehousesPath);
    bool scaleEnabled() const { return !m_scaleDirectory.isEmpty(); }
    const QStringList& warehouseEntries() const { return m_warehouses; }

    // Opening: drops and rebuilds the working table (a copy of the ticket, or an empty copy of
    // vazlab plus one fresh row), opens the commodity list and puts the Working row into edit
    // mode. Refuses an invalid workstation number before any statement is sent, and a number
    // that another running program holds before the working table is touched.
    void open();
    // How often open() ran: tells a save whether the form still shows the same opening.
    quint64 openings() const { return m_openings; }
    // The ticket as this opening read it (empty for a new ticket): what the save compares the
    // stored ticket with, so that another workstation's change is never overwritten.
    const RowSnapshot& openedRow() const { return m_opened; }
    // The operator chose to save over another workstation's change: from now on the save
    // compares the stored ticket with `stored`, the version the operator has seen.
    void acceptStoredRow(const RowSnapshot& stored) { m_opened = stored; }
    // The working table is gone from the server (the connection reached another cluster node,
    // or the table was dropped): makes it again as open() does and writes the Working row into
    // it whole, as the form holds it; the row leaves edit mode as after a post. Throws the
    // database error.
    void rebuildWorkingTable();
    // "Zpět": forgets unposted changes.
    void back();
    // Closing, however the form closes.
    void close();

    enum class Lookup { Skipped, Found, NotFound };
    // The partner whose ico equals the column's text exactly; opens the partner list on the
    // main connection first when it is closed. Skipped when the column is empty.
    Lookup partnerByIco(db::Query& partnerList);
    // Copies the current partner of the list into the Working row (after the address book).
    void takePartner(const db::Query& partnerList);
    // The commodity whose code equals the column komodita exactly. Skipped when it is empty.
    Lookup commodityByCode();
    // Copies the current row of the commodity list into the Working row.
    void takeCommodity();

    // The text of a weight edit changed while the user typed: stamps its moment, empties its
    // alibi, which described the scale's reading, not a typed weight, and marks the weight as
    // typed by hand (a reading marks it as the scale's).
    void weightTyped(Weight w);
    // Whether the Working row marks weight `w` as typed by hand: what the form shows beside
    // the weight. False without a row and on a database that records no sources.
    bool isTypedByHand(Weight w) const;
    // The net weight rule, run when a weight edit is left and after a reading of that weight.
    void netWeightRule(Weight w);
    // The certificate box was clicked; `checked` is its new state: the site's number, or the
    // empty text.
    void setCertificate(bool checked);
    // The number the box fills in: Certifikat of vahaPLX.ini, else siteCertificate().
    const QString& certificateNumber() const { return m_certificate; }
    // Whether the row carries a certificate: what the box shows (unticked without a row).
    bool hasCertificate() const;

    enum class Reading { Taken, NoAnswer, Abandoned, Failed };
    // "Brutto", "Tara", "Netto": starts a reading from the scale program (see ScaleReading) and
    // reports its end with readingFinished(). False, and nothing done, when no scale is
    // configured or a reading is already waiting: one reading at a time, so an answer always
    // belongs to the request that asked for it. Closing or reopening the ticket abandons a
    // pending reading, which then writes nothing. A gross or tare answer whose alibi is already
    // stored with another weight is refused as a repeated answer (see refuseRepeatedAnswer).
    bool startReading(ScaleButton button);
    bool readingPending() const;

    // Edits still holding typed text write it, then the Working row is posted.
    void postWorkingRow();
    // What a save of the Working row works with, taken before the save starts: edits still
    // holding typed text write it first (stamping no moment), so that the save never has to
    // call back into the window.
    SaveInput saveInput();

    static QStringList commodityListSql();

Q_SIGNALS:
    // Before the Working row is posted: edits still holding typed text write it now.
    void updateRecord();
    void readingStarted(vaha::tickets::ScaleButton button);
    // `error`: the reason when Failed (nothing was written then).
    void readingFinished(vaha::tickets::ScaleButton button,
                         vaha::tickets::TicketEditor::Reading reading, const QString& error);

private:
    void run(const QStringList& lines); // close, replace the lines, execute
    QString createWorkingTableSql() const;
    void stampIfChanged(int column);
    void copyPartner(const db::Query& partnerList);
    void abandonReading();
    void readingEnded(ScaleReading::Result result, const QString& text);
    void takeGrossOrTare(Weight w, const QString& line);
    void markSource(Weight w, const QString& source);
    void takeNet(const QString& line);

    AppContext& m_context;
    db::TableEditor m_workingRow;
    db::Query m_numberingQuery;  // the read of the year's last number in a save (ZQuery1)
    db::Query m_tableStatements; // drops and builds the working table (ZQuery2)
    db::Query m_commodityList;
    int m_ticketId = 0;
    int m_stampPauses = 0; // the StampPause objects alive
    quint64 m_openings = 0;
    QString m_scaleDirectory;
    int m_answerSettleMs = kDefaultAnswerSettleMs; // ustaleniOdpovediMs in vahaPLX.ini
    QString m_programConfigPath;
    QString m_certificate = vocabulary::siteCertificate();
    QStringList m_warehouses;
    RowSnapshot m_opened;
    ScaleReading* m_reading = nullptr; // the pending reading, if any
};

} // namespace vaha::tickets
