// The File Browser's Create Cursor Snapshot (33303): the selected cursor files handed to the
// snapshot sheets. The main title proposed is the shown folder each time the folder differs from
// the one of the previous sheet of that kind.
#include "browse/ui/ExplorerView.h"
#include "editor/CursorSnapshotSheets.h"
#include "platform/CmdUI.h"

namespace {

// The folders of the previous quick and detailed sheets, program-wide.
QString g_strSnapshotFolder[2];

}  // namespace

std::vector<std::string> CExplorerView::SelectedFilePaths() const {
    std::vector<std::string> paths;
    for (const CExplorerElement* e : SelectedElements(false))
        if (e->IsFile()) paths.push_back(e->m_strPath);
    return paths;
}

void CExplorerView::OnCreateCursorSnapshot() {
    if (!OnlyFilesSelected()) return;
    RunFileCursorSnapshot(
        SelectedFilePaths(), m_strSnapshotTitle,
        [this](int kind, QString& title) {
            QString& previous = g_strSnapshotFolder[kind == kDetailedSnapshot ? 1 : 0];
            if (m_strShownFolder != previous) {
                title = m_strShownFolder;
                previous = m_strShownFolder;
            }
        },
        this);
}

void CExplorerView::AddSnapshotCommands() {
    addCommand(33303, [this] { OnCreateCursorSnapshot(); });
    addUpdate(33303, [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && OnlyFilesSelected()); });
}
