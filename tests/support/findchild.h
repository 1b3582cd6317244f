#pragma once

#include <QObject>
#include <QString>

namespace vaha::test {

// The child of `parent` with the object name `name`; stops the test program when there is
// none, so a renamed widget is reported by its name rather than as a crash.
template <typename T> T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace vaha::test
