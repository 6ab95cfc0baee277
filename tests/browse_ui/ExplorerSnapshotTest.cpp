// The File Browser's Create Cursor Snapshot through its command: enabled for files only, the
// dialogs of the list snapshot, and the main title proposed from the shown folder.
#include "ExplorerViewFixtures.h"
#include "browse/BrowseFixtures.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace browsetest;

namespace {

bool SnapshotEnabled(CExplorerView& view) {
    CCmdUI ui(33303);
    view.onUpdateCommand(33303, ui);
    return ui.m_bEnabled;
}

void SelectNames(OpenView& v, std::initializer_list<const char*> names) {
    v.view.List()->SelectionModel()->clearSelection();
    for (const char* name : names) {
        const int row = v.view.List()->FindRowByName(name);
        const QModelIndex index = v.view.List()->Model()->index(row, 0);
        v.view.List()->SelectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    v.view.OnListFocused();
    v.view.CountSelection();
}

}  // namespace

TEST_F(ExplorerFixture, CursorSnapshotProposesTheFolderAsMainTitle) {
    // The dialogs' settings go to a private profile.
    SetProfileFilesForTesting(orv::ToQString((files / "app.ini").string()), orv::ToQString((files / "maker.ini").string()));
    WriteCursorFile(files / "hand.cur", 2);
    OpenView v(files.path().string());
    SelectNames(v, {"arrow.cur", "Sub"});
    EXPECT_FALSE(SnapshotEnabled(v.view)) << "a folder is selected";
    SelectNames(v, {"arrow.cur", "hand.cur"});
    ASSERT_TRUE(SnapshotEnabled(v.view));

    std::vector<int> shown;
    QStringList proposed;
    QString typed;
    int answer = IDCANCEL;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        if (dlg.GetTemplateId() == 1418) {
            proposed << dlg.GetDlgItemText(5291);
            if (!typed.isEmpty()) dlg.SetDlgItemText(5291, typed);
            dlg.OnCommand(answer, BN_CLICKED, nullptr);
            return;
        }
        dlg.CheckDlgButton(5503, 0);
        dlg.CheckDlgButton(5502, 1);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(v.view.onCommand(33303));
    typed = "My Cursors";
    answer = IDOK;
    ASSERT_TRUE(v.view.onCommand(33303));
    typed.clear();
    ASSERT_TRUE(v.view.onCommand(33303));
    SetModalDialogHook({});
    EXPECT_EQ(shown, (std::vector<int>{1416, 1418, 1416, 1418, 1416, 1418}));
    const QString folder = v.view.ShownFolder();
    // The folder first; a title confirmed for this folder is offered again.
    EXPECT_EQ(proposed, (QStringList{folder, folder, "My Cursors"}));
    EXPECT_EQ(v.view.m_strSnapshotTitle, QStringLiteral("My Cursors"));
    SetProfileFilesForTesting({}, {});
}
