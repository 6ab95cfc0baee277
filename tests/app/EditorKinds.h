#pragma once
// The editor's own windows for cursors, libraries and program files, registered for one test: the
// other tests of this program run with the shell's own kinds (which a start registers where none
// is) and new-project questions.

#include "app/DocTemplates.h"
#include "app/FrameKeys.h"
#include "app/NewProjectHooks.h"
#include "cursor/CursorHooks.h"
#include "editor/CursorEditorKinds.h"
#include "library/ui/LibraryDocumentKinds.h"

namespace apptest {

class EditorKinds {
public:
    EditorKinds() : m_hooks(GetNewProjectDialogHooks()) {
        RegisterLibraryDocumentKinds();
        RegisterCursorEditorKinds();
    }
    ~EditorKinds() {
        for (const int position : kPositions) RegisterDocumentKind(position, {});
        for (const int position : {kTplStaticCursor, kTplAnimatedCursor})
            CFrameKeys::SetWindowOnlyKeys(TemplateResourceId(position), {});
        orv::SetCursorHooks({});
        SetNewProjectDialogHooks(m_hooks);
    }
    EditorKinds(const EditorKinds&) = delete;
    EditorKinds& operator=(const EditorKinds&) = delete;

private:
    static constexpr int kPositions[] = {kTplStaticCursor, kTplAnimatedCursor, kTplCursorLibrary, kTplProgramFile};
    NewProjectDialogHooks m_hooks;
};

}  // namespace apptest
