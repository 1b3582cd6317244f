#pragma once

#include <QByteArrayView>

// Loading a module that the executable carries in itself. Parts of the program that need
// large libraries only at their first use (the overview's chart) are built as such modules:
// the program starts without those libraries, and the module is always the one built with it,
// covered by the executable's own checksum and replaced with it by every update.
namespace vaha::modules {

// Loads the module image and returns the address of its exported `symbol`. The image never
// lies in a file another user could swap: on Linux it is loaded from an anonymous memory file.
// A module stays loaded until the program ends. Throws vaha::Error naming `name` and the
// loader's reason.
void* loadEmbeddedModule(QByteArrayView image, const char* name, const char* symbol);

} // namespace vaha::modules
