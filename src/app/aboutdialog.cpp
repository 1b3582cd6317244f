/*
 * Collects the facts of the running build and shows them in the fixed "O programu" dialog.
 * programFacts reads the version, the build counter, the built-in update key's text and warning,
 * and the executable's SHA-256. The dialog only copies a given AboutFacts into its labels, so it
 * shows whatever facts it is handed.
 */
#include "app/aboutdialog.h"

#include "register/softwareid.h"
#include "ui_aboutdialog.h"
#include "update/buildinfo.h"
#include "update/trustedkey.h"

#include <QPushButton>

namespace vaha::app {

AboutFacts programFacts() {
    const auto key = update::builtInUpdateKey();
    return {update::programVersion(), update::programBuildCounter(), update::trustedKeyText(key),
            update::trustedKeyWarning(key), registr::runningProgramSha256()};
}

AboutDialog::AboutDialog(const AboutFacts& facts, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>()) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("AboutDialog"));
    m_ui->labelVersion->setText(facts.version);
    m_ui->labelBuild->setText(QString::number(facts.buildCounter));
    m_ui->labelKey->setText(facts.keyText);
    m_ui->labelProgramSha256->setText(facts.programSha256);
    m_ui->labelKeyWarning->setText(facts.keyWarning);
    // The warning row is hidden when the text is empty, so a build with no key warning shows no
    // blank row.
    m_ui->labelKeyWarning->setVisible(!facts.keyWarning.isEmpty());
    m_ui->buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zavřít"));
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

AboutDialog::~AboutDialog() = default;

} // namespace vaha::app
