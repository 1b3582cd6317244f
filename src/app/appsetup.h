#pragma once

namespace vaha::app {

// What the application object needs before the first window: the program's name, and no
// display name (the window systems would append it to every title bar, so that "Fvaha" would
// read "Fvaha — Váha PLX"); Qt's own texts in Czech.
void setUpApplication();

} // namespace vaha::app
