#pragma once

#include <QObject>

// A cast for application-wide event filters. They see the objects of every library, also of
// classes whose type information is hidden (Qt Quick's, the web engine's), which the sanitizer's
// dynamic-type check cannot follow; the meta-object answers instead.
template <class T>
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
T* FilteredCast(QObject* object) {
    if (!object || !object->metaObject()->inherits(&T::staticMetaObject)) return nullptr;
    return static_cast<T*>(object);
}
