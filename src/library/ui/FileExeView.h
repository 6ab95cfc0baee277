#pragma once
// CFileExeView: the cursors of a program file, from the library view's code: its own display
// settings, "Cursor n" captions, Replace Cursor, and the restricted mode in which a cursor is
// only replaced by one of the same formats.

#include <QString>

#include "library/ui/FileCulView.h"

class CFileExeDoc;
class CIconGroup;

// True when the new cursor has as many formats as the old one and each of its formats has one
// of the old cursor's sizes, colour counts and alpha flag.
bool CursorFormatsMatch(const CIconGroup& oldCursor, const CIconGroup& newCursor);

// True when the list belongs to a program-file view.
bool IsProgramFileView(const QWidget* list);

class CFileExeView : public CFileCulView {
public:
    CFileExeView();
    CFileExeDoc* GetExeDocument() const;
    void OnInitialUpdate() override;
    void OnReplaceCursor();
    // Replaces the first selected cursor by the first cursor of the file; false (with a
    // message) when the file does not fit.
    bool ReplaceCursorFromFile(const QString& path);
    void OnClearExtraDataFlag();
};
