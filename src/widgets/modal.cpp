#include "widgets/modal.h"

#include "util/error.h"
#include "util/fileutil.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace vaha::ui {
namespace {
ModalRecorder* g_innermost = nullptr;

void giveActivationBack(QWidget* covered) {
    // A window manager activates the window a closed dialog covered; without one (a bare X
    // server) nothing does: keys still reach that window, but it gets no focus events, so a
    // field left by Tab would never be checked. The window takes the activation back itself.
    if (!covered || !covered->isVisible() || QApplication::activeWindow() == covered)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != covered)
        return; // another modal window is up: it keeps the activation
    covered->activateWindow();
}
} // namespace

ModalRecorder::ModalRecorder() : m_outer(g_innermost) {
    g_innermost = this;
}

ModalRecorder::~ModalRecorder() {
    g_innermost = m_outer;
}

QList<ShownBox> ModalRecorder::take() {
    QList<ShownBox> result;
    result.swap(m_boxes);
    return result;
}

bool recordBox(const ShownBox& box) {
    for (ModalRecorder* r = g_innermost; r; r = r->m_outer) {
        r->m_boxes.append(box);
        if (r->onBox)
            r->onBox(box);
    }
    return g_innermost != nullptr;
}

std::optional<int> answerQuestion(const ShownBox& box, const QStringList& buttons, int escape) {
    if (!recordBox(box))
        return std::nullopt;
    for (ModalRecorder* r = g_innermost; r; r = r->m_outer) {
        if (r->onQuestion)
            return r->onQuestion(box, buttons);
    }
    return escape;
}

int execModal(QDialog& dialog) {
    for (ModalRecorder* r = g_innermost; r; r = r->m_outer) {
        if (r->onDialog) {
            r->dialogs.append(dialog.objectName());
            return r->onDialog(dialog);
        }
    }
    QPointer<QWidget> covered = QApplication::activeWindow();
    const int result = dialog.exec();
    giveActivationBack(covered);
    return result;
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter, const QString& suffix) {
    QString path;
    if (g_innermost) {
        for (ModalRecorder* r = g_innermost; r; r = r->m_outer) {
            if (r->onSaveFileName) {
                path = r->onSaveFileName(caption, suggested);
                break;
            }
        }
    } else {
        // The folder and the name go in apart: a suggested folder that does not exist must not
        // be read as a name relative to the current directory.
        const QFileInfo proposal(suggested);
        QFileDialog dialog(parent, caption, proposal.absolutePath(), filter);
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!suggested.isEmpty())
            dialog.selectFile(proposal.fileName());
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    if (!path.isEmpty() && !suffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return path;
}

namespace {

// Why a file could not be written, in Czech where the folder or the file tells it.
QString writeFailureReason(const QString& path, const std::exception& e) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("složka %1 neexistuje.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (!folder.isWritable())
        return QStringLiteral("do složky %1 nemáte právo zapisovat.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.isDir())
        return QStringLiteral("je to složka.");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("soubor je jen ke čtení.");
    return errorText(e);
}

} // namespace

QString exportToChosenFile(QWidget* parent, const QString& caption, const QString& fileName,
                           const QString& filter, const QString& suffix,
                           const std::function<void(const QString& path)>& write) {
    QString suggested = QDir(userExportDirectory()).filePath(fileName);
    for (;;) {
        QString path = askSaveFileName(parent, caption, suggested, filter, suffix);
        if (path.isEmpty())
            return {};
        try {
            write(path);
            return path;
        } catch (const std::exception& e) {
            showMessage(parent,
                        QStringLiteral("Soubor %1 nelze uložit: %2\nVyberte jiné místo nebo jiný "
                                       "název.")
                            .arg(QDir::toNativeSeparators(path), writeFailureReason(path, e)),
                        BoxKind::Stop);
            suggested = path; // the operator's choice stays for the next try
        }
    }
}

} // namespace vaha::ui
