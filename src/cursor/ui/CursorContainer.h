#pragma once
// Containers of cursors that open a cursor in the editor (the librarian bar, a cursor-library
// view, a program-file view), as the cursor document sees them, and the hand-over record through
// which the shell tells a new cursor document which container item it shows.

#include <QString>

#include "cursor/CursorObject.h"

class CCursorDoc;

class CCursorContainer {
public:
    enum Kind { Librarian, CursorLibrary, ProgramFile };

    virtual ~CCursorContainer() = default;
    virtual Kind GetContainerKind() const = 0;
    // Appends one new format per image of the item with that key, in their order, and sets the
    // name to the item's name (program files give none); nothing when no item has the key.
    virtual void CopyItemImages(int item, CursorObjectList& formats, QString* name) = 0;
    // Replaces the item's images by copies of the document's formats (brought up to date by the
    // document) and takes its name. False, having told the user why, when the cursor could not be
    // put there (no item has the key any more): the document then keeps its changes.
    virtual bool ReplaceCursor(int item, CCursorDoc* document) = 0;
    // What the editor's frame captions show: the librarian's selected folder text, or the title
    // of the container view's document.
    virtual QString GetContainerTitle() const = 0;
    // The item's name as the container shows it now (renamed there, perhaps, while its window
    // was open): a program file's list names its cursors by their place ("Cursor 4"), and the
    // editor's window takes that name. Empty when no item has the key or the container gives
    // none.
    virtual QString GetItemName(int item) {
        CursorObjectList formats;
        QString name;
        CopyItemImages(item, formats, &name);
        return name;
    }
};

// Filled by the shell just before it asks a cursor template for a new document that shows a
// container's cursor, and emptied by the document once it has read it.
struct CContainerHandOver {
    QString m_strItemName;
    int m_nItem = 0;
    CCursorContainer* m_pContainerWnd = nullptr;
    bool m_bLinked = false;  // edited in place: saving writes back into the container
};

extern CContainerHandOver ContainerHandOver;

// True while a cursor document's File Save As runs; shared by all cursor documents.
extern bool CursorSaveAsActive;
