#pragma once

#include <QObject>
#include <QtGlobal>

// A window's control by its object name, for tests that drive windows as the
// operator does. A missing control stops the test with its name: the window
// no longer has what the test is about.
template <typename T> T *child(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromUtf8(name));
    if (!c)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return c;
}
