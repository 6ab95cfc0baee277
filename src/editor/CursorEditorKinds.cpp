#include "editor/CursorEditorKinds.h"

#include <QtGlobal>

#include "app/CursorDocumentKinds.h"
#include "app/DocTemplates.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"
#include "editor/NewProjectRequests.h"

void InitEditorResources() {
    static const bool once = [] {
        Q_INIT_RESOURCE(editor);
        return true;
    }();
    (void)once;
}

void RegisterCursorEditorKinds() {
    InitEditorResources();
    InstallNewProjectDialogs();
    RegisterDocumentKind(kTplStaticCursor, {[] { return MakeShellCursorDocument(false); },
                                            [] { return new CCursorView; }, [] { return new CCursorDocMDI; }});
    RegisterDocumentKind(kTplAnimatedCursor, {[] { return MakeShellCursorDocument(true); },
                                              [] { return new CCursorView; }, [] { return new CAniDocMDI; }});
}
