#include "editor/CursorEditorKinds.h"

#include "app/CursorDocumentKinds.h"
#include "app/DocTemplates.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"

void RegisterCursorEditorKinds() {
    RegisterDocumentKind(kTplStaticCursor, {[] { return MakeShellCursorDocument(false); },
                                            [] { return new CCursorView; }, [] { return new CCursorDocMDI; }});
    RegisterDocumentKind(kTplAnimatedCursor, {[] { return MakeShellCursorDocument(true); },
                                              [] { return new CCursorView; }, [] { return new CAniDocMDI; }});
}
