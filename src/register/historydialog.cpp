/*
 * Shows a TicketHistory in a table whose columns are versions and whose rows are first the fixed
 * facts of each version, then the ticket's columns. The constructor builds the form and calls fill
 * once; fill labels the dialog, writes the facts in the order of versionRowCaptions and each value
 * through shownValue, marking those history.changed reports with bold text, a background and a
 * tooltip with the previous value. showTicketHistory loads the history and runs the dialog
 * modally.
 */
#include "register/historydialog.h"

#include "ui_historydialog.h"
#include "widgets/modal.h"

#include <QHeaderView>
#include <QPushButton>

namespace vaha::registr {
namespace {

// Changed values stand out without hiding their text.
const QColor kChangedBackground(255, 226, 140);

QString shown(const std::optional<QString>& value) {
    return value.value_or(QString());
}

// "12/2031" from the last version, or the id alone for a ticket without a number.
QString ticketName(const TicketHistory& history) {
    // fill calls this only after it has returned for an empty history, so constLast has a version
    // to read.
    const TicketVersion& last = history.versions.constLast();
    QString number, year;
    for (int c = 0; c < history.columns.size(); ++c) {
        // Names are compared exactly; when either value is missing or empty the label falls back
        // to the id, while 12 and 2031 give "Lístek 12/2031 (id 7)" for id 7.
        if (history.columns[c].name == u"cislodokla")
            number = shown(last.values[c]);
        else if (history.columns[c].name == u"rokdokladu")
            year = shown(last.values[c]);
    }
    if (number.isEmpty() || year.isEmpty())
        return QStringLiteral("Lístek id %1").arg(history.ticketId);
    return QStringLiteral("Lístek %1/%2 (id %3)").arg(number, year).arg(history.ticketId);
}

// Must keep the order and count of versionRowCaptions, because fill writes fact r into row r under
// those captions.
QStringList versionFacts(const TicketVersion& v) {
    return {shownMoment(v.savedAt),
            v.workstation,
            v.user,
            v.computer,
            v.reason,
            v.takenOver ? QStringLiteral("ano") : QStringLiteral("ne"),
            QString::number(v.position)};
}

} // namespace

HistoryDialog::HistoryDialog(const TicketHistory& history, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::HistoryDialog>()) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("HistoryDialog"));
    m_ui->Buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zavřít"));
    // The Close button emits rejected, which closes the dialog through reject.
    connect(m_ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fill(history);
}

HistoryDialog::~HistoryDialog() = default;

QStringList HistoryDialog::versionRowCaptions() {
    return {QStringLiteral("Zapsáno"),          QStringLiteral("Pracoviště"),
            QStringLiteral("Uživatel"),         QStringLiteral("Počítač"),
            QStringLiteral("Důvod změny"),      QStringLiteral("Převzato do registru"),
            QStringLiteral("Pořadí v registru")};
}

void HistoryDialog::fill(const TicketHistory& history) {
    QTableWidget* table = m_ui->TableVersions;
    if (history.versions.isEmpty()) {
        m_ui->LabelTicket->setText(
            QStringLiteral("Lístek id %1 nemá v registru žádnou verzi.").arg(history.ticketId));
        m_ui->LabelLegend->hide();
        table->hide();
        return;
    }
    m_ui->LabelTicket->setText(QStringLiteral("%1: verzí v registru %2")
                                   .arg(ticketName(history))
                                   .arg(history.versions.size()));

    // Rows are the seven fact captions followed by one per ticket column, so ticket column c sits
    // in row c plus the number of facts.
    const QStringList facts = versionRowCaptions();
    QStringList rows = facts;
    for (const TicketHistory::Column& c : history.columns)
        rows.append(c.caption);
    table->setRowCount(int(rows.size()));
    table->setColumnCount(int(history.versions.size()));
    table->setVerticalHeaderLabels(rows);

    QFont changedFont = table->font();
    changedFont.setBold(true);
    for (int v = 0; v < history.versions.size(); ++v) {
        const TicketVersion& version = history.versions[v];
        auto* header = new QTableWidgetItem(QStringLiteral("Verze %1").arg(version.version));
        // The first version has nothing before it, so only later headers carry the changed-count
        // tooltip.
        if (v > 0)
            header->setToolTip(
                QStringLiteral("Změněných sloupců: %1").arg(history.changedCount(v)));
        table->setHorizontalHeaderItem(v, header);
        const QStringList f = versionFacts(version);
        for (int r = 0; r < f.size(); ++r)
            table->setItem(r, v, new QTableWidgetItem(f[r]));
        for (int c = 0; c < history.columns.size(); ++c) {
            const TicketHistory::Column& column = history.columns[c];
            auto* item = new QTableWidgetItem(shownValue(column, version.values[c]));
            if (history.changed(v, c)) {
                item->setBackground(kChangedBackground);
                item->setFont(changedFont);
                // changed is true only for v > 0, so v - 1 is always a valid version here.
                item->setToolTip(QStringLiteral("Změněno, v předchozí verzi „%1“")
                                     .arg(shownValue(column, history.versions[v - 1].values[c])));
            }
            table->setItem(int(facts.size()) + c, v, item);
        }
    }
    table->resizeColumnsToContents();
}

void showTicketHistory(db::Connection& connection, qint64 ticketId, QWidget* parent) {
    HistoryDialog dialog(loadTicketHistory(connection, ticketId), parent);
    ui::execModal(dialog);
}

} // namespace vaha::registr
