/*
 * The modal preview of a document's prepared pages. PageView draws one page on white paper with a
 * shadow, and sizes itself from the page's millimetre size times the zoom. PreviewWindow keeps the
 * document reference, the current page index and the zoom. Every change goes through
 * setCurrentPage or setZoom into updateView. updateView gives the page and zoom to the view,
 * updates the page spin box, count label and zoom combo with their signals blocked, and turns
 * print and PDF export on or off. The window owns its printer, so choices from the print and page
 * setup dialogs carry over to later prints while the window is open.
 */
#include "report/previewwindow.h"

#include "report/exampleissuer.h"
#include "report/printing.h"
#include "report/render.h"
#include "report/reportdocument.h"
#include "util/error.h"
#include "util/exportfilename.h"
#include "widgets/guarded.h"
#include "widgets/modal.h"
#include "widgets/waitcursor.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace vaha::report {
namespace {

constexpr int kPageBorder = 16; // grey around the paper, in pixels
// Must stay in ascending order: zoomIn walks it forward and zoomOut backward, each taking the
// first step past the current zoom.
const double kZoomSteps[] = {0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4};

QString zoomText(double zoom) {
    // For example 0.75 becomes "75 %".
    return QStringLiteral("%1 %").arg(std::lround(zoom * 100));
}

} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PageView"));
}

double PageView::pixelsPerMm() const {
    // Logical dots per inch over 25.4 mm per inch, times the zoom: 96 dpi at zoom 1 gives about
    // 3.78 pixels per millimetre.
    return logicalDpiX() / 25.4 * m_zoom;
}

void PageView::setPage(const PreparedPage* page, double zoom) {
    m_page = page;
    m_zoom = zoom;
    // The widget is resized to the whole page so the scroll area scrolls over all of it.
    resize(sizeHint());
    update();
}

QSize PageView::sizeHint() const {
    if (!m_page)
        return {2 * kPageBorder, 2 * kPageBorder};
    // Rounded up so a fractional pixel is not cut off: 210 mm × 3.78 ≈ 793.7 gives 794, plus 32 of
    // border.
    return {int(std::ceil(m_page->size.width() * pixelsPerMm())) + 2 * kPageBorder,
            int(std::ceil(m_page->size.height() * pixelsPerMm())) + 2 * kPageBorder};
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_page)
        return;
    const QRectF paper(kPageBorder, kPageBorder, m_page->size.width() * pixelsPerMm(),
                       m_page->size.height() * pixelsPerMm());
    // The shadow is painted first, 3 pixels down and right, so the paper covers all but its lower
    // and right edge.
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(paper, Qt::white);
    // renderPage then draws in page coordinates from the paper's corner, with millimetres scaled
    // by pixelsPerMm.
    painter.translate(paper.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    renderPage(painter, *m_page, pixelsPerMm());
}

PreviewWindow::PreviewWindow(const ReportDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frxPreviewForm"));
    const QString title = document.prepared().title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("Náhled")
                                   : QStringLiteral("Náhled – %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    if (holdsExampleIssuer(document.reportTemplate())) {
        auto* warning = new QLabel(exampleIssuerWarning(), this);
        warning->setObjectName(QStringLiteral("ExampleIssuerWarning"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral(
            "QLabel { background: #fff2a0; color: #a00000; font-weight: bold; padding: 6px; }"));
        layout->addWidget(warning);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget hands it to the scroll area, which owns it from then on.
    m_view = new PageView;
    m_scroll->setWidget(m_view);
    // Lets eventFilter catch Ctrl+wheel on the viewport before the scroll area scrolls with it.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    const auto& preview = document.reportTemplate().preview;
    resize(900, 700);
    if (preview.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The template stores the zoom in percent, so 150 gives 1.5; zero or a negative value gives
    // 100 %.
    m_zoom = preview.zoom > 0 ? preview.zoom / 100.0 : 1.0;
    // -1 marks "no page"; shownPage then returns null and the view paints only the grey
    // background.
    m_current = pageCount() > 0 ? 0 : -1;
    matchPrinterToReport(*m_printer, document.prepared());
    updateView();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(bar);
    auto add = [this, bar](const char* name, const QString& text, const QKeySequence& key,
                           void (PreviewWindow::*handler)()) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, ui::guarded(this, handler));
        return action;
    };
    add("PrintB", QStringLiteral("Tisk…"), QKeySequence::Print, &PreviewWindow::printReport);
    add("PageSettingsB", QStringLiteral("Vzhled stránky…"), {}, &PreviewWindow::setUpPage);
    add("PdfB", QStringLiteral("Export do PDF…"), QKeySequence::Save, &PreviewWindow::exportToPdf);
    bar->addSeparator();
    add("ZoomOutB", QStringLiteral("−"), QKeySequence::ZoomOut, &PreviewWindow::zoomOut);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomCB"));
    for (double z : kZoomSteps)
        m_zoomBox->addItem(zoomText(z), z);
    // Negative data marks the fit choices: -1 fits the page width, -2 the whole page. zoomChosen
    // tells them from fixed steps by choice > 0.
    m_zoomBox->addItem(QStringLiteral("Šířka stránky"), -1.0);
    m_zoomBox->addItem(QStringLiteral("Celá stránka"), -2.0);
    connect(m_zoomBox, &QComboBox::activated, this, ui::guarded(this, &PreviewWindow::zoomChosen));
    bar->addWidget(m_zoomBox);
    add("ZoomInB", QStringLiteral("+"), QKeySequence::ZoomIn, &PreviewWindow::zoomIn);
    bar->addSeparator();
    add("FirstB", QStringLiteral("|◀"), QKeySequence(Qt::CTRL | Qt::Key_Home),
        &PreviewWindow::firstPage);
    add("PriorB", QStringLiteral("◀"), QKeySequence(Qt::Key_PageUp), &PreviewWindow::previousPage);
    m_pageEdit = new QSpinBox(bar);
    m_pageEdit->setObjectName(QStringLiteral("PageE"));
    // valueChanged then fires only when typing ends or the arrows are used, not on every digit
    // typed.
    m_pageEdit->setKeyboardTracking(false);
    connect(m_pageEdit, &QSpinBox::valueChanged, this,
            ui::guarded(this, &PreviewWindow::pageNumberChanged));
    bar->addWidget(m_pageEdit);
    m_pageCountLabel = new QLabel(bar);
    m_pageCountLabel->setObjectName(QStringLiteral("PageCountL"));
    bar->addWidget(m_pageCountLabel);
    add("NextB", QStringLiteral("▶"), QKeySequence(Qt::Key_PageDown), &PreviewWindow::nextPage);
    add("LastB", QStringLiteral("▶|"), QKeySequence(Qt::CTRL | Qt::Key_End),
        &PreviewWindow::lastPage);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Zavřít"));
    close->setObjectName(QStringLiteral("CloseB"));
    connect(close, &QAction::triggered, this, &QDialog::accept);
}

int PreviewWindow::pageCount() const {
    return int(m_document.prepared().pages.size());
}

const PreparedPage* PreviewWindow::shownPage() const {
    return m_current >= 0 && m_current < pageCount()
               ? &m_document.prepared().pages[std::size_t(m_current)]
               : nullptr;
}

void PreviewWindow::updateView() {
    m_view->setPage(shownPage(), m_zoom);
    {
        // Blocked so setting the range and value does not call pageNumberChanged and loop back
        // into updateView.
        const QSignalBlocker block(m_pageEdit);
        // Without pages the range is 0 to 0 and the value m_current + 1 is 0.
        m_pageEdit->setRange(pageCount() > 0 ? 1 : 0, pageCount());
        m_pageEdit->setValue(m_current + 1);
    }
    m_pageCountLabel->setText(QStringLiteral(" / %1 ").arg(pageCount()));
    const QSignalBlocker block(m_zoomBox);
    // Only an exact match selects a step; a fitted or clamped zoom such as 1.37 leaves no
    // selection and shows "137 %" as the placeholder.
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0) {
        m_zoomBox->setCurrentIndex(index);
    } else {
        m_zoomBox->setCurrentIndex(-1);
        m_zoomBox->setPlaceholderText(zoomText(m_zoom));
    }
    // Found by the object names given in buildToolBar; printing and export are offered only when
    // there are pages.
    for (const char* name : {"PrintB", "PdfB"}) {
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(pageCount() > 0);
    }
}

void PreviewWindow::setCurrentPage(int index) {
    // Without pages m_current stays -1.
    if (pageCount() == 0)
        return;
    // Clamped, so moving back from the first page or forward from the last page stays put.
    m_current = std::clamp(index, 0, pageCount() - 1);
    updateView();
}

void PreviewWindow::setZoom(double zoom) {
    // Limits zoom to 10 % to 800 %, including the fitted values from zoomChosen.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateView();
}

void PreviewWindow::zoomIn() {
    for (double z : kZoomSteps) {
        // The 1e-6 tolerance stops a zoom that already equals a step from picking it again: from
        // 0.75 this goes to 1, from 1.37 to 1.5, and above 4 nothing happens.
        if (z > m_zoom + 1e-6) {
            setZoom(z);
            return;
        }
    }
}

void PreviewWindow::zoomOut() {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < m_zoom - 1e-6) {
            setZoom(*it);
            return;
        }
    }
}

void PreviewWindow::zoomChosen() {
    const double choice = m_zoomBox->currentData().toDouble();
    const PreparedPage* page = shownPage();
    if (choice > 0) {
        setZoom(choice);
    } else if (page) {
        const double mmToPx = logicalDpiX() / 25.4;
        // The border sits on both sides of the paper, so it is taken off twice from the viewport
        // size.
        const QSize area = m_scroll->viewport()->size() - QSize(2 * kPageBorder, 2 * kPageBorder);
        // Zoom at which the page width fills the area: 768 px wide against a 200 mm page at 96 dpi
        // (about 755.9 px) gives about 1.016.
        const double byWidth = area.width() / (page->size.width() * mmToPx);
        const double byHeight = area.height() / (page->size.height() * mmToPx);
        // Whole page takes the smaller of the two ratios so both the width and the height fit.
        setZoom(choice == -1.0 ? byWidth : std::min(byWidth, byHeight));
    }
}

void PreviewWindow::firstPage() {
    setCurrentPage(0);
}

void PreviewWindow::previousPage() {
    setCurrentPage(m_current - 1);
}

void PreviewWindow::nextPage() {
    setCurrentPage(m_current + 1);
}

void PreviewWindow::lastPage() {
    setCurrentPage(pageCount() - 1);
}

void PreviewWindow::pageNumberChanged() {
    setCurrentPage(m_pageEdit->value() - 1);
}

void PreviewWindow::printReport() {
    if (pageCount() == 0)
        return;
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The print dialog offers a page range limited to the existing pages.
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (ui::execModal(dialog) != QDialog::Accepted)
        return;
    bool printed = false;
    {
        // Scoped so the wait cursor is gone before the error below is thrown.
        ui::WaitCursor wait;
        printed = printPages(*m_printer, m_document.prepared());
    }
    if (!printed)
        throw Error(QStringLiteral("Tiskárna nezačala tisknout."));
}

void PreviewWindow::setUpPage() {
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    // The result is ignored; QPageSetupDialog writes accepted changes into m_printer, which later
    // prints use.
    ui::execModal(dialog);
}

void PreviewWindow::exportToPdf() {
    if (pageCount() == 0)
        return;
    ui::exportToChosenFile(
        this, QStringLiteral("Export do PDF"),
        exportFileName(m_document.prepared().title, QStringLiteral("pdf")),
        QStringLiteral("Dokument PDF (*.pdf)"), QStringLiteral("pdf"), [this](const QString& path) {
            // A null cancel text shows no cancel button; the range runs from 0 to the page count.
            QProgressDialog progress(QStringLiteral("Export do PDF…"), QString(), 0, pageCount(),
                                     this);
            progress.setObjectName(QStringLiteral("PdfProgress"));
            progress.setWindowModality(Qt::WindowModal);
            // A zero minimum duration shows the progress at once instead of after the usual delay.
            progress.setMinimumDuration(0);
            progress.setValue(0);
            ui::WaitCursor wait;
            // The callback's first argument, the pages done so far, moves the progress bar.
            m_document.exportPdf(path, [&progress](int done, int) { progress.setValue(done); });
        });
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A positive vertical delta, the wheel turned away from the user, zooms in; a zero
            // delta does nothing.
            const int steps = wheel->angleDelta().y();
            // Run guarded like the toolbar handlers, since the wheel does not go through an
            // action.
            ui::runGuarded(this, [this, steps] {
                if (steps > 0)
                    zoomIn();
                else if (steps < 0)
                    zoomOut();
            });
            // The event is consumed so the scroll area does not also scroll.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vaha::report
