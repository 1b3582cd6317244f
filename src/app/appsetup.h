#pragma once

namespace vaha::app {

// What the application object needs before the first window: the program's name, and no
// display name (the window systems would append it to every title bar, so that "Fvaha" would
// read "Fvaha — Váha PLX"); Qt's own texts in Czech.
void setUpApplication();

// Qt's own texts in Czech (qtbase_cs): its dialogs, and the command line's "Usage:" and
// "Options:". For any application object, windows or not; false when the translation is
// missing (Qt then speaks English).
bool installQtCzechTranslation();

} // namespace vaha::app
