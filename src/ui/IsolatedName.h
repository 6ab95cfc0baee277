#pragma once
// Names put into longer texts of the program's own (window titles, the Window menu).

#include <QChar>
#include <QString>

namespace orv::ui {

// A name that holds right-to-left letters is isolated for direction (FSI ... PDI), so that the
// numbers and words after it in a title keep their order; other names are left as they are.
inline QString IsolatedName(const QString& name) {
    for (const QChar c : name) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI)
            return QChar(0x2068) + name + QChar(0x2069);
    }
    return name;
}

}  // namespace orv::ui
