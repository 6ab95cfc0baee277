#pragma once
// Commands of a cursor list that the library windows and the librarian share: Sort by Name of the
// selection, Save as Cursor Library or DLL, Save as Cursors (CUR or ANI); and the progress of an
// import or export.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "settings/AppTexts.h"
#include "app/MainFrame.h"
#include "settings/AppGlobals.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"

class CIconListBox;

// Progress in the status bar, the wait cursor and the readers kept quiet, for one import.
class CulImportProgress {
public:
    explicit CulImportProgress(uint32_t textId) {
        if (g_pMainFrame) g_pMainFrame->BeginProgress(AppText(textId));
        BeginBusyCursor(false);
    }
    ~CulImportProgress() {
        EndBusyCursor();
        if (g_pMainFrame) g_pMainFrame->EndProgress();
    }
    void Step(int done, int total) {
        if (g_pMainFrame) g_pMainFrame->SetProgress(static_cast<uint64_t>(done), static_cast<uint64_t>(total));
    }

private:
    orv::QuietProgress m_quiet;
};

// The selected cursors (all of them after Yes to 55819 when only one is selected) gathered into
// one block at the first selected place, sorted by name, unnamed ones last. True when the list's
// order changed.
bool SortCursorSelectionByName(CIconListBox& list);

// Writes the cursors at the indices into a library file; false on failure (reported).
using CursorSelectionWriter = std::function<bool(const QString& path, const std::vector<int>& indices)>;
// Asks for a library file (an existing one only replaced after Yes) and writes the selection.
void ExportCursorSelectionAsLibrary(CIconListBox& list, const CursorSelectionWriter& write);
// One selected cursor: asks for its file; several: asks for a folder and writes each there.
void ExportCursorSelectionAsCursors(CIconListBox& list);
