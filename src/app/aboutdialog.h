#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class AboutDialog;
}

namespace vaha::app {

// What "O programu" tells about the running program; a new fact is one more member here, one
// more row in aboutdialog.ui and one more line in AboutDialog's constructor.
struct AboutFacts {
    QString version; // "1.0.0"
    qint64 buildCounter = 0;
    QString keyText;       // the trusted update key (update::trustedKeyText)
    QString keyWarning;    // empty unless the key is the development key
    QString programSha256; // of the running executable, as an inspector compares it
};

// The facts of this build.
AboutFacts programFacts();

// "O programu" (menu Servis): version, build counter, update key, with the warning when the
// build trusts the development key, and the SHA-256 of the running executable.
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const AboutFacts& facts, QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    std::unique_ptr<Ui::AboutDialog> m_ui;
};

} // namespace vaha::app
