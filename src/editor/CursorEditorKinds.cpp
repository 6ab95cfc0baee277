/*
 * Sets up the cursor editor for the application. RegisterCursorEditorKinds loads the images,
 * installs the hooks and the new-project dialogs, then gives the static and animated template
 * positions their functions for making a document, a view and a frame window.
 */
#include "editor/CursorEditorKinds.h"

#include <QApplication>
#include <QPalette>
#include <QtGlobal>

#include <utility>

#include "app/CursorDocumentKinds.h"
#include "app/DocTemplates.h"
#include "app/FrameKeys.h"
#include "cursor/CursorHooks.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"
#include "editor/NewProjectRequests.h"
#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"

// Q_INIT_RESOURCE may not be used inside a namespace, hence a global function. The static's
// initialiser runs once, so repeated calls cost nothing.
void InitEditorResources() {
    static const bool once = [] {
        Q_INIT_RESOURCE(editor);
        return true;
    }();
    (void)once;
}

void InstallCursorHooks() {
    orv::CursorHooks hooks;
    hooks.outOfMemory = [] {
        CaptionedMessageBox(QStringLiteral("Fatal error"), QStringLiteral("Out of memory to perform operation."),
                            MB_OK | MB_ICONHAND);
    };
    // The palette is read on each call, so a changed colour scheme is followed.
    hooks.windowColor = [] {
        return QColorToColorRef(QApplication::palette().color(QPalette::Active, QPalette::Base));
    };
    orv::SetCursorHooks(std::move(hooks));
}

void RegisterCursorEditorKinds() {
    InitEditorResources();
    InstallCursorHooks();
    InstallNewProjectDialogs();
    // The three functions create a new object whenever they are called; nothing is created at
    // registration.
    RegisterDocumentKind(kTplStaticCursor, {[] { return MakeShellCursorDocument(false); },
                                            [] { return new CCursorView; }, [] { return new CCursorDocMDI; }});
    RegisterDocumentKind(kTplAnimatedCursor, {[] { return MakeShellCursorDocument(true); },
                                              [] { return new CCursorView; }, [] { return new CAniDocMDI; }});
    for (const int position : {kTplStaticCursor, kTplAnimatedCursor})
        CFrameKeys::SetWindowOnlyKeys(TemplateResourceId(position), CursorWindowOnlyKeys());
}
