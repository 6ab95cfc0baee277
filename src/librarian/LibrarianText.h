#pragma once
// String-table texts of the librarian, and the texts of its newer messages.

#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "browse/ExplorerFileOps.h"
#include "librarian/core/LibrarianPaths.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

inline QString LibStr(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

// The system's words for an errno value.
inline QString LibSystemReason(int error) { return QString::fromStdString(std::generic_category().message(error)); }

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

// The library named in "Save Changes?" when the Librarian's list is asked about: a library window
// may hold the same file.
inline QString LibrarianHeldLibraryName(const QString& path) { return QStringLiteral("%1 (in the Librarian)").arg(path); }

// How the cursors of two copies of a library differ: `renamed` holds "<the Librarian's name> as
// <the saved name>" for a cursor that differs by its name only, `changed` the names of cursors
// whose images differ; `reordered` when the cursors both copies hold stand in another order.
struct LibraryCopiesDiff {
    QStringList onlySaved, onlyHere, renamed, changed;
    bool reordered = false;
};

// Before the Librarian's list is written over a library that a library window (`byWindow`) or
// another program saved after the list was read: what each copy holds that the other does not,
// and what each answer loses. `closing`: asked as the program or its windows close, with Yes,
// No (the saved file stays, the Librarian's changes go) and Cancel; otherwise with Yes and No,
// where No writes nothing and keeps the changes.
inline QString LibrarianNewerFileText(const QString& path, const LibraryCopiesDiff& diff, bool byWindow, bool closing) {
    QString text = byWindow
                       ? QStringLiteral("The library \"%1\" was saved in a library window after the Librarian read it.").arg(path)
                       : QStringLiteral("The library \"%1\" was changed by another program after the Librarian read it.")
                             .arg(path);
    if (!diff.onlySaved.isEmpty()) text += QStringLiteral("\nOnly in the saved library: %1").arg(LibNameList(diff.onlySaved));
    if (!diff.onlyHere.isEmpty()) text += QStringLiteral("\nOnly in the Librarian: %1").arg(LibNameList(diff.onlyHere));
    if (!diff.renamed.isEmpty())
        text += QStringLiteral("\nNamed otherwise in the saved library: %1").arg(LibNameList(diff.renamed));
    if (!diff.changed.isEmpty()) text += QStringLiteral("\nNot the same in the two: %1").arg(LibNameList(diff.changed));
    if (diff.reordered) text += QStringLiteral("\nThe cursors stand in another order in the saved library.");
    const QString saved = byWindow ? QStringLiteral("What was saved in the window") : QStringLiteral("What the other program wrote");
    if (!closing)
        return text + QStringLiteral("\n\nWrite the Librarian's cursors over it? %1 is then lost.\n"
                                     "No writes nothing and keeps the Librarian's changes.")
                          .arg(saved);
    return text + QStringLiteral("\n\nYes writes the Librarian's cursors over it: %1 is lost.\n"
                                 "No keeps the saved library: the Librarian's changes are lost.\n"
                                 "Cancel writes nothing and keeps the Librarian's changes.")
                      .arg(saved.left(1).toLower() + saved.mid(1));
}

// The progress windows of Delete (into Deleted Items) and of a delete for good.
inline QString LibrarianDeletingTitle() { return QStringLiteral("Moving the items into \"Deleted Items\"..."); }
inline QString LibrarianDeletingForGoodTitle() { return QStringLiteral("Deleting the items..."); }

// Empty Trash that could not delete everything it asked about: whether anything went, and each
// item that stayed with its cause.
inline QString LibrarianEmptyTrashRefusedText(bool someDeleted, const QStringList& itemsAndCauses) {
    const QString head = someDeleted ? QStringLiteral("Some of the items in \"Deleted Items\" could not be deleted.")
                                     : QStringLiteral("The items in \"Deleted Items\" could not be deleted.");
    return head + QStringLiteral("\n\n") + itemsAndCauses.join(QLatin1Char('\n'));
}

// Items that came into Deleted Items while Empty Trash asked: kept.
inline QString LibrarianTrashArrivedText(size_t count) {
    return count == 1 ? QStringLiteral("An item came into \"Deleted Items\" while you were asked; it was not deleted.")
                      : QStringLiteral("%1 items came into \"Deleted Items\" while you were asked; they were not deleted.")
                            .arg(count);
}

// Items of Deleted Items that Empty Trash asked about and that changed while it asked (another
// program changed their content or state): kept, with their names and origins.
inline QString LibrarianTrashChangedText(size_t count) {
    return count == 1 ? QStringLiteral("An item in \"Deleted Items\" changed while you were asked; it was not deleted.")
                      : QStringLiteral("%1 items in \"Deleted Items\" changed while you were asked; they were not deleted.")
                            .arg(count);
}

// Properties of items whose text files cannot be read: why their fields are empty.
inline QString LibrarianTextsUnreadableText(const QStringList& itemsAndCauses) {
    return QStringLiteral("The texts of these items could not be read, so their fields are empty; their text files "
                          "are left as they are:\n%1")
        .arg(itemsAndCauses.join(QLatin1Char('\n')));
}

// The items a stopped Rename Several did not rename.
inline QString LibrarianSeriesLeftText(const QStringList& names) {
    return QStringLiteral("These items were not renamed: %1").arg(LibNameList(names));
}

// "." and ".." typed as a name.
inline QString LibrarianDotsRefusedText(const QString& typed) {
    return QStringLiteral("'%1' cannot be used as a name: \".\" and \"..\" stand for the folder itself and the folder "
                          "above it.")
        .arg(typed);
}

// Why a name typed into the tree cannot be used (the name rules of new and renamed folders and
// libraries); the File Browser's words for "/".
inline QString LibrarianNameRefusedText(const QString& typed, bool library) {
    if (typed.trimmed().isEmpty()) return QStringLiteral("A name cannot be empty.");
    switch (orv::librarian::WhyLabelRefused(orv::ToStdString(typed), library)) {
        case orv::librarian::LabelRefusal::kSlash: return orv::ToQString(RefusedNameText(orv::ToStdString(typed)));
        case orv::librarian::LabelRefusal::kBackslash:
            return QStringLiteral("'%1' cannot be used as a name: a name in the Librarian cannot hold \"\\\".").arg(typed);
        case orv::librarian::LabelRefusal::kDots: return LibrarianDotsRefusedText(typed);
        case orv::librarian::LabelRefusal::kEmpty: break;
    }
    return QStringLiteral("'%1' cannot be used as a name: nothing is left of it before \".cul\".").arg(typed);
}

// Why a name typed over an item of the list cannot be used.
inline QString LibrarianListNameRefusedText(const QString& typed) {
    if (typed.isEmpty()) return QStringLiteral("A name cannot be empty.");
    if (typed.contains(QLatin1Char('/')) || typed.contains(QChar(0))) return orv::ToQString(RefusedNameText(orv::ToStdString(typed)));
    if (typed == QLatin1String(".") || typed == QLatin1String(".."))
        return LibrarianDotsRefusedText(typed);
    return QStringLiteral("'%1' cannot be used as a name: a name that begins with \".\" would hide the item.").arg(typed);
}

// A rename to `name` that failed: another entry has the name (55065), else the system's reason.
inline QString RenameRefusedText(const std::string& name, int error) {
    if (error == EEXIST || error == ENOTEMPTY) return LibStr(55065);
    return orv::ToQString(RenameFailureText(name, error));
}

// A new folder or library of the tree that could not be made, and why.
inline QString LibrarianFolderNotMadeText(const QString& name, const QString& cause) {
    return orv::ToQString(orv::FormatText(orv::LoadString(62619), {orv::ToStdString(name), orv::ToStdString(cause)}));
}
inline QString LibrarianLibraryNotMadeText(const QString& name, const QString& cause) {
    return QStringLiteral("The cursor library '%1' could not be created: %2.").arg(name, cause);
}

// A folder drag of the tree that was refused or failed, and why.
inline QString LibrarianDropIntoItselfText(const QString& name) {
    return QStringLiteral("'%1' cannot be moved into itself or into one of its own folders.").arg(name);
}
inline QString LibrarianDropIntoParentText(const QString& name, const QString& target) {
    return QStringLiteral("'%1' is in '%2' already.").arg(name, target);
}
inline QString LibrarianDropOnLibraryText(const QString& name, const QString& library) {
    return QStringLiteral("'%1' cannot be moved into '%2': a cursor library holds cursors, not folders.").arg(name, library);
}
inline QString LibrarianDropOnTopText(const QString& name) {
    return QStringLiteral("'%1' can be moved only into a folder of the Librarian.").arg(name);
}
inline QString LibrarianFolderNotMovedText(const QString& name, const QString& target, const QString& cause) {
    return QStringLiteral("'%1' could not be moved into '%2': %3.").arg(name, target, cause);
}

// Nothing goes into Deleted Items while its folder cannot take items (a file has its name).
inline QString LibrarianTrashFolderText(const QString& trash, const QString& cause) {
    return QStringLiteral("Nothing can be moved into \"Deleted Items\": its folder \"%1\" cannot be used (%2).")
        .arg(trash, cause);
}

// A delete into Deleted Items stopped before its last item.
inline QString LibrarianDeleteStoppedText(size_t moved, size_t selected) {
    return QStringLiteral("The delete was stopped: %1 of the %2 selected items were moved into \"Deleted Items\". "
                          "The others are where they were.")
        .arg(moved)
        .arg(selected);
}

// A folder or library of the tree that did not go into Deleted Items, and why.
inline QString LibrarianFolderNotTrashedText(const QString& name, const QString& cause) {
    return QStringLiteral("\"%1\" could not be moved into \"Deleted Items\": %2. It stays where it is.").arg(name, cause);
}
inline QString LibrarianOtherFileSystemText() {
    return QStringLiteral("it lies on another file system than \"Deleted Items\"");
}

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
