#pragma once
// CFileCulDoc: the document of a cursor library (.cul). It holds no cursors: the view's list is
// the library's content and its writer saves it. The document carries the path, the title and
// the modified flag, and asks the questions before a library is closed or overwritten.

#include <QString>

#include "app/ShellView.h"
#include "platform/Document.h"

class CFileCulView;

class CFileCulDoc : public CDocument, public CShellDocInfo {
public:
    CFileCulDoc() = default;
    ~CFileCulDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    void SetPathName(const QString& path, bool addToMRU = true) override;
    bool OnSaveDocument(const QString& path) override;
    bool SaveModified() override;
    bool DoSave(const QString& name, bool replace = true) override;
    bool DoFileSave() override;
    bool onCommand(int id) override;
    bool hasCommandHandler(int id) const override;

    void OnFileSave();
    void OnFileSaveAs();
    void ClearPathName();
    // The path, or "New Project "<title>"" for a library without one.
    QString ShownName() const;
    CFileCulView* GetView() const;

    // The file held bytes the readers could not take, all of them or some (a damaged or cut
    // library): saving over it asks first.
    bool m_bUnreadable = false;
    // The file was written elsewhere (the librarian, another window) while this window held
    // unsaved changes: its copy is older than the file, and saving over it asks first.
    bool m_bStale = false;
    // A file read in part or not at all, or newer than the window's copy, is only replaced
    // after dialog 1222 says Yes; one another program changed, after the changed-file question.
    bool ConfirmOverwriteUnreadable();

    // One library file has one current state: after every write of a library file the other
    // holders of it (the library windows on it and the librarian) are told. `writer` is the one
    // that wrote it and is not told.
    static void NotifyLibraryWritten(const QString& path, const void* writer);
    // This document's file was written elsewhere: without unsaved work the window reads it again
    // (its cursor windows, unchanged, close); with some, its copy is stale.
    void LibraryWrittenElsewhere();

private:
    // The folder of the path exists or is made (with the questions); false stops the save.
    bool EnsureFolder();
    bool m_bSaveAs = false;
    // A hidden window's document made only to print the librarian's library.
    bool m_bPrintOnly = false;
};
