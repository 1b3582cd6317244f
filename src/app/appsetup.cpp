#include "app/appsetup.h"

#include "util/log.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vaha::app {

// Qt's Czech translation (qtbase_cs from Qt's translations directory) for its own dialogs and
// menus: print, page setup, file dialogs, the text fields' context menus, standard buttons.
// False when it is not installed; the dialogs then speak English.
bool installQtCzechTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Czech, QLocale::Czechia), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("vahaPLX"));
    if (!installQtCzechTranslation())
        qCWarning(log::lcStart)
            << "Qt's Czech texts (qtbase_cs.qm, Debian package "
               "qt6-translations-l10n) are missing: Qt's dialogs speak English.";
}

} // namespace vaha::app
