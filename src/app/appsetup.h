#pragma once

namespace vaha::app {

// What the application object needs before the first window: the program's name, and no
// display name (the window systems would append it to every title bar, so that "Fvaha" would
// read "Fvaha — Váha PLX"); Qt's own texts in Czech.
void setUpApplication();

// Qt's Czech translation (qtbase_cs from Qt's translations directory) for its own dialogs and
// menus: print, page setup, file dialogs, the text fields' context menus, standard buttons.
// False when it is not installed; the dialogs then speak English.
bool installQtCzechTranslation();

} // namespace vaha::app
