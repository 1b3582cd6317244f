/*
 * A dialog that shows a Page's paper, orientation, size and margins, and hands back what it shows
 * as a PageSetup. The paper combo carries each paper number as item data. paperChanged runs
 * whenever the paper or the orientation changes. For a standard paper it writes that paper's size,
 * turned for landscape, into the size fields and disables them. Only custom paper leaves the size
 * editable. The constructor fills every field before its final paperChanged call, so the size
 * stored for a standard paper is replaced by the standard size.
 */
#include "report/pagesettingsdialog.h"

#include "ui_pagesettingsdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>

namespace vaha::report {

PageSettingsDialog::PageSettingsDialog(const Page& page, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PageSettingsDialog>()) {
    m_ui->setupUi(this);
    QComboBox* paperBox = m_ui->PaperCB;
    paperBox->addItem(QStringLiteral("A4"), paper::A4);
    paperBox->addItem(QStringLiteral("A5"), paper::A5);
    paperBox->addItem(QStringLiteral("A3"), paper::A3);
    paperBox->addItem(QStringLiteral("Letter"), paper::Letter);
    paperBox->addItem(QStringLiteral("vlastní"), paper::Custom);
    // A paper number that is not in the list selects the last item, custom paper, so its stored
    // size stays editable.
    const int index = paperBox->findData(page.paper);
    paperBox->setCurrentIndex(index >= 0 ? index : paperBox->count() - 1);
    // Index 1 means landscape; orientation() reads the index back with the same mapping.
    m_ui->OrientationCB->setCurrentIndex(page.orientation == Orientation::Landscape ? 1 : 0);
    m_ui->PageWidthE->setValue(page.width);
    m_ui->PageHeightE->setValue(page.height);
    m_ui->MarginLeftE->setValue(page.marginLeft);
    m_ui->MarginTopE->setValue(page.marginTop);
    m_ui->MarginRightE->setValue(page.marginRight);
    m_ui->MarginBottomE->setValue(page.marginBottom);

    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the fields are filled, so the fills above start no handler; the explicit
    // call below sets the first state.
    connect(paperBox, &QComboBox::currentIndexChanged, this, &PageSettingsDialog::paperChanged);
    connect(m_ui->OrientationCB, &QComboBox::currentIndexChanged, this,
            &PageSettingsDialog::paperChanged);
    paperChanged();
}

PageSettingsDialog::~PageSettingsDialog() = default;

void PageSettingsDialog::paperChanged() {
    QSizeF size = paper::portraitSize(paperNumber());
    // An empty size from paper::portraitSize is taken as custom paper: the size fields are enabled
    // and keep their values.
    const bool custom = size.isEmpty();
    m_ui->PageWidthE->setEnabled(custom);
    m_ui->PageHeightE->setEnabled(custom);
    if (custom)
        return;
    // Landscape swaps the portrait size, so 100 × 200 becomes 200 × 100.
    if (orientation() == Orientation::Landscape)
        size.transpose();
    m_ui->PageWidthE->setValue(size.width());
    m_ui->PageHeightE->setValue(size.height());
}

PageSetup PageSettingsDialog::pageSetup() const {
    return {paperNumber(), orientation(),
            QSizeF(m_ui->PageWidthE->value(), m_ui->PageHeightE->value()),
            QMarginsF(m_ui->MarginLeftE->value(), m_ui->MarginTopE->value(),
                      m_ui->MarginRightE->value(), m_ui->MarginBottomE->value())};
}

int PageSettingsDialog::paperNumber() const {
    // With no item selected the data is invalid and this gives 0.
    return m_ui->PaperCB->currentData().toInt();
}

Orientation PageSettingsDialog::orientation() const {
    return m_ui->OrientationCB->currentIndex() == 1 ? Orientation::Landscape
                                                    : Orientation::Portrait;
}

} // namespace vaha::report
