/*
 * Report wraps one ReportDocument. Loading a file is passed to the document. The designer and the
 * preview each run modally over that document. Preparing builds the pages and shows any errors in
 * a message over the parent.
 */
#include "report/report.h"

#include "report/designerwindow.h"
#include "report/previewwindow.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

namespace vaha::report {

Report::Report(QObject* parent) : QObject(parent) {}
Report::~Report() = default;

bool Report::loadFromFile(const QString& path) {
    return m_document.loadFromFile(path);
}

void Report::designReport(QWidget* parent) {
    // The designer gets the requested path, which loadFromFile keeps even when the file did not
    // exist.
    DesignerWindow designer(m_document, m_document.requestedFileName(), parent);
    ui::execModal(designer);
}

bool prepareShowingErrors(ReportDocument& document, QWidget* parent) {
    const QStringList errors = document.prepare();
    if (errors.isEmpty())
        return true;
    // Every error goes on its own line under one heading.
    ui::showError(parent, QStringLiteral("Sestavu nelze připravit:\n") + errors.join(u'\n'));
    return false;
}

bool Report::prepareReport(QWidget* parent) {
    return prepareShowingErrors(m_document, parent);
}

void Report::showPreparedReport(QWidget* parent) {
    PreviewWindow preview(m_document, parent);
    ui::execModal(preview);
}

} // namespace vaha::report
