/*
 * Connects the cursor document to the shell. Registration installs a set of callbacks through
 * which the document asks its questions and reports saved files, then gives factories to the
 * cursor template positions still free. When a factory runs, it first fills the global
 * NewCursorRequest and then creates the document, which reads that request while it is made.
 */
#include "app/CursorDocumentKinds.h"

#include <QApplication>

#include <memory>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "app/DocTemplates.h"
#include "app/FileDialogs.h"
#include "app/OrvanetApp.h"
#include "app/PlaceholderDocs.h"
#include "cursor/NewCursorRequest.h"
#include "cursor/ui/CursorDoc.h"
#include "cursor/ui/CursorDocHooks.h"
#include "platform/QtConvert.h"

CDocument* MakeShellCursorDocument(bool animated) {
    NewCursorRequest.m_bAnimated = animated;
    NewCursorRequest.m_bUseRequest = g_bCreatingNewProject && !g_strNewProjectTitle.isEmpty();
    if (NewCursorRequest.m_bUseRequest) {
        NewCursorRequest.m_strName = orv::ToStdString(g_strNewProjectTitle);
        // Cleared so that a path left from an earlier request does not go with the new title.
        NewCursorRequest.m_strPath.clear();
    }
    return CreateCursorDocument(animated);
}

namespace {

// A cursor saved as the other kind is shown as opening its file shows it: in that kind's window,
// which takes the place of the old one.
void ReopenInItsKindWindow(CCursorDoc& doc) {
    // Reopening reads the file from disk, so a document with unsaved changes or without a path
    // must stay as it is.
    if (!g_pApp || doc.GetViews().isEmpty() || doc.IsModified() || doc.GetPathName().isEmpty()) return;
    // The old document is closed only after the new window has opened; if opening fails, the user
    // keeps the old one.
    if (!g_pApp->OpenTemplate(doc.m_bAnimated ? kTplAnimatedCursor : kTplStaticCursor, doc.GetPathName())) return;
    doc.OnCloseDocument();
    g_bDocWindowsChanged = true;
}

}  // namespace

void RegisterCursorDocumentKinds() {
    CursorDocHooks hooks;
    hooks.saveAsDialog = [](QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt) {
        return Prompts().SaveCursorAs(path, captionId, filterId, defaultExt);
    };
    hooks.keepSaveFolders = [] {
        // The shared pointer keeps one scope alive for as long as a copy of the returned function
        // exists.
        auto folders = std::make_shared<SaveFolderScope>();
        return std::function<void()>([folders] { folders->Written(); });
    };
    hooks.saveChanges = [](const QString& name) { return Prompts().SaveChanges(name); };
    hooks.overwriteCursor = [](const QString& path, const QString& sizeLine, const QString& dateLine) {
        return Prompts().OverwriteCursor(path, sizeLine, dateLine);
    };
    hooks.beep = [] { QApplication::beep(); };
    hooks.addRecentFile = [](const QString& path) {
        if (!g_pApp) return;
        g_pApp->AddToRecentFileList(path);
        g_pApp->AddToRecentlyUsed(path);
    };
    hooks.librarianRoot = [] { return g_strLibrarianRoot; };
    // The document is also the context object of the queued call: if it is deleted first, Qt drops
    // the call and the captured reference is never used.
    hooks.kindChanged = [](CCursorDoc& doc) {
        // After the save has returned: a save made while the window closes leaves nothing to move.
        QMetaObject::invokeMethod(&doc, [&doc] { ReopenInItsKindWindow(doc); }, Qt::QueuedConnection);
    };
    SetCursorDocHooks(std::move(hooks));

    for (const int position : {kTplStaticCursor, kTplAnimatedCursor}) {
        if (IsDocumentKindRegistered(position)) continue;
        const bool animated = position == kTplAnimatedCursor;
        RegisterDocumentKind(position, {[animated] { return MakeShellCursorDocument(animated); },
                                        [position] { return new CPlaceholderView(position); }, {}});
    }
}
