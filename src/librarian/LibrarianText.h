#pragma once
// String-table texts of the librarian, and the texts of its newer messages.

#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"

inline QString LibStr(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

// Cursor names for a message line: the first few, then how many more.
inline QString LibNameList(const QStringList& names) {
    constexpr qsizetype kShown = 5;
    QStringList shown = names.mid(0, kShown);
    for (QString& name : shown)
        if (name.isEmpty()) name = QStringLiteral("(no name)");
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > kShown) text += QStringLiteral(" and %1 more").arg(names.size() - kShown);
    return text;
}

// Before the Librarian's list is written over a library a library window saved after the list
// was read: what each copy holds that the other does not.
inline QString LibrarianWindowSaveText(const QString& path, const QStringList& onlySaved, const QStringList& onlyHere) {
    QString text = QStringLiteral("The library \"%1\" was saved in a library window after the Librarian read it.").arg(path);
    if (!onlySaved.isEmpty()) text += QStringLiteral("\nOnly in the saved library: %1").arg(LibNameList(onlySaved));
    if (!onlyHere.isEmpty()) text += QStringLiteral("\nOnly in the Librarian: %1").arg(LibNameList(onlyHere));
    text += QStringLiteral("\n\nWrite the Librarian's cursors over it? What was saved in the window is then lost.");
    return text;
}

// The progress windows of Delete (into Deleted Items) and of a delete for good.
inline QString LibrarianDeletingTitle() { return QStringLiteral("Moving the items into \"Deleted Items\"..."); }
inline QString LibrarianDeletingForGoodTitle() { return QStringLiteral("Deleting the items..."); }

// Items that cannot go into Deleted Items (they lie on another file system than it): deleted
// for good only on Yes.
inline QString LibrarianCannotTrashText(const QStringList& names) {
    QString list = names.mid(0, 10).join(QLatin1Char('\n'));
    if (names.size() > 10) list += QStringLiteral("\n... and %1 more").arg(names.size() - 10);
    return QStringLiteral("These items cannot be moved into \"Deleted Items\": they lie on another file system "
                          "than it, or their names are too long for it.\n%1\n\n"
                          "Delete them for good? This cannot be undone. No keeps them where they are.")
        .arg(list);
}

// Why a restore stopped: another kind of item has the name in the origin folder.
inline QString LibrarianKindClashText(bool folder) {
    return folder ? QStringLiteral("A file of that name is there: it is not replaced by a folder.")
                  : QStringLiteral("A folder of that name is there: it is not replaced by a file.");
}

// Before an item takes a name of a type the Librarian's list does not show.
inline QString LibrarianUnlistedRenameText(const QString& name) {
    return QStringLiteral("The Librarian does not show items named like \"%1\": after the rename the item "
                          "leaves the list (it stays in its folder).\nRename it all the same?")
        .arg(name);
}
