// Create Cursor Snapshot of a cursor library's window: the selected cursors handed to the
// snapshot sheets (one cursor: its formats or frames; several: the quick or detailed sheet).
#include "editor/CursorSnapshotSheets.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/FileCulView.h"
#include "platform/CmdUI.h"
#include "platform/QtConvert.h"
#include "util/PathUtils.h"

void CFileCulView::OnCursorSnapshot() {
    std::vector<const CIconGroup*> groups;
    for (const int index : m_wndList->GetSelectedIndices())
        if (const CIconGroup* group = m_wndList->GetGroup(index)) groups.push_back(group);
    RunGroupCursorSnapshot(
        groups, m_strSnapshotTitle,
        [this](int, QString& title) {
            if (title.isEmpty() && GetDocument())
                title = orv::ToQString(GetPathWithoutExtension(orv::ToStdString(GetDocument()->GetTitle())));
        },
        this);
}

void CFileCulView::AddSnapshotCommands() {
    if (m_bProgram) return;
    addCommand(33303, [this] { OnCursorSnapshot(); });
    // Grey without a selection: the command takes only the selected cursors and would do nothing.
    addUpdate(33303, [this](CCmdUI& ui) { ui.Enable(!m_wndList->GetSelectedIndices().empty()); });
}
