#include "widgets/modal.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace vaha::ui {
namespace {
ModalRecorder* g_innermost = nullptr;
}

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
    return dialog.exec();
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
        QFileDialog dialog(parent, caption, suggested, filter);
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!suggested.isEmpty())
            dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    if (!path.isEmpty() && !suffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return path;
}

} // namespace vaha::ui
