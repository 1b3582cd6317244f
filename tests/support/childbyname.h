#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace vaha::test {

// The child of `parent` with the object name `name` and the type T: tests reach a window's
// widgets by the names the office knows them by. A name the window lacks ends the test program
// at once, naming it, instead of failing later on a null pointer.
template <typename T> T* childNamed(const QObject* parent, const QString& name) {
    T* const child = parent->findChild<T*>(name);
    if (!child) {
        qFatal("%s has no %s named %s", qPrintable(parent->objectName()),
               T::staticMetaObject.className(), qPrintable(name));
    }
    return child;
}

// The same with the name as a plain literal.
template <typename T> T* child(const QObject* parent, const char* name) {
    return childNamed<T>(parent, QString::fromLatin1(name));
}

} // namespace vaha::test
