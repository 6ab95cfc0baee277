/*
 * Runs delete, restore and empty trash from the explorer list through to the disk, with hooks
 * standing in for the user at dialogs and message boxes. What was asked is recorded by the
 * dialogs' template numbers and compared with the files, the records and the rows left over. The
 * hooks and the LibrarianAskDeletion setting are shared by the whole process, so the tests that
 * change them put them back at the end. The last test opens a real dialog and answers it by
 * keyboard.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "common/EventWait.h"
#include "settings/AppSettings.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "common/TestSupport.h"
#include "librarian/ItemCommands.h"
#include "librarian/core/ReplaceAnswer.h"
#include "librarian/core/Trash.h"
#include "librarian/dialogs/ReplaceDialogs.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

class CTestListOwner : public IExplorerListOwner {
public:
    std::string GetListOwnerFolder() const override { return {}; }
    void OnListItemOpened(const CExplorerElement&) override {}
};

void SelectAllRows(CExplorerListCtrl& list) {
    for (int row = 0; row < list.Model()->rowCount(); ++row)
        list.SelectionModel()->select(list.Model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

// Del on three files, then Restore with a clash answered No to all, through the real list and
// dialogs; the records are read back by the explorer's reader.
TEST(TrashCommands, DeleteThenRestoreThroughTheList) {
    orvtest::TempDir dir;
    const std::string root = (dir / "lib").string() + "/";
    const std::string folder = root + "Arrows";
    const std::string trash = root + "Deleted Items";
    fs::create_directories(folder);
    fs::create_directories(trash);
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) orvtest::WriteText(folder + "/" + name, name);
    CExplorerElement texts;
    SetElementPath(texts, folder + "/b.cur");
    texts.m_strAuthor = "Bea";
    // Only b.cur gets texts of its own, so it alone can show that they survive the way into the
    // trash and back.
    ASSERT_TRUE(texts.WriteInfoFile());

    CTestListOwner owner;
    CExplorerListCtrl list(&owner);
    list.m_bAutoPreview = 0;
    list.FillFromFolder(folder, false);
    ASSERT_EQ(list.Model()->rowCount(), 3);
    SelectAllRows(list);

    std::vector<int> shown;
    // Answers by template number: 1284 is the deletion notice, 1241 the restore question and 1360
    // the replace question.
    SetModalDialogHook([&](CVtDialog& d) {
        shown.push_back(d.GetTemplateId());
        if (d.GetTemplateId() == 1284) {
            // Ticking this box is what turns the notice off: the setting goes from 1 to 0 below.
            qobject_cast<QCheckBox*>(d.GetDlgItem(33028))->setChecked(true);
            d.OnCommand(IDOK, BN_CLICKED, nullptr);
        } else if (d.GetTemplateId() == 1241) {
            d.OnCommand(IDOK, BN_CLICKED, nullptr);
        } else if (d.GetTemplateId() == 1360) {
            d.OnCommand(kReplaceNoToAll, BN_CLICKED, nullptr);
        }
    });
    int messages = 0;
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) {
        ++messages;
        return IDOK;
    });
    // The notice appears only while this is set, so it must not depend on what ran before.
    g_settings.LibrarianAskDeletion = 1;

    EXPECT_EQ(DeleteSelectedItemsToTrash(list, trash), 3);
    EXPECT_EQ(list.Model()->rowCount(), 0);
    EXPECT_EQ(shown, std::vector<int>{1284});  // the notice once for the whole command
    EXPECT_EQ(g_settings.LibrarianAskDeletion, 0);
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(fs::exists(folder + "/b_cur.ii"));

    // The trash as the list shows it: each entry's record read by the explorer's reader.
    CExplorerListCtrl trashList(&owner);
    trashList.m_bAutoPreview = 0;
    trashList.m_fill.trash = true;
    trashList.FillFromFolder(trash, false);
    // Three rows for three entries; the records lying beside them are not listed.
    ASSERT_EQ(trashList.Model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        CExplorerElement record;
        SetElementPath(record, trashList.Model()->Element(row)->m_strPath);
        // a.cur and c.cur had no information file, yet they too have a record here, since it keeps
        // the folder an item came from.
        ASSERT_TRUE(record.ReadInfoFile());
        EXPECT_EQ(record.m_strFromFolder, folder);
    }

    // a.cur comes back meanwhile: No to all keeps it in the trash, the others are restored.
    orvtest::WriteText(folder + "/a.cur", "new a");
    // Forgets the deletion notice, so that the check below sees the restore's dialogs alone.
    shown.clear();
    SelectAllRows(trashList);
    EXPECT_EQ(RestoreSelectedItems(trashList, root, trash), 2);
    // The replace question comes once, as a.cur is the only one of the three with a file in its
    // place.
    EXPECT_EQ(shown, (std::vector<int>{1241, 1360}));
    EXPECT_EQ(orvtest::ReadAll(folder + "/a.cur").size(), 5u);
    EXPECT_TRUE(fs::exists(folder + "/c.cur"));
    CExplorerElement back;
    SetElementPath(back, folder + "/b.cur");
    ASSERT_TRUE(back.ReadInfoFile());
    EXPECT_EQ(back.m_strAuthor, "Bea");
    // The entry of a.cur, kept by No to all, is still in there.
    EXPECT_TRUE(IsTrashFull(trash));

    // Empty Trash asks 1238 and leaves an empty folder.
    shown.clear();
    // Replaces the first hook, which has no answer for 1238.
    SetModalDialogHook([&](CVtDialog& d) {
        shown.push_back(d.GetTemplateId());
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(EmptyTrashAsked(trash));
    EXPECT_EQ(shown, std::vector<int>{1238});
    EXPECT_TRUE(fs::is_empty(trash));
    // Both hooks refer to locals of this test and must not outlive them.
    SetModalDialogHook({});
    SetMessageBoxHook({});
    g_settings.LibrarianAskDeletion = 1;
}

// Items that vanished behind the list's back are said gone, once for all, and leave the list.
TEST(TrashCommands, VanishedItemsAreSaidGoneOnceAndLeaveTheList) {
    orvtest::TempDir dir;
    const std::string folder = (dir / "lib" / "Arrows").string();
    // Not created here, unlike in the test above, so the deletion also has to work when the trash
    // folder does not exist yet.
    const std::string trash = (dir / "lib" / "Deleted Items").string();
    fs::create_directories(folder);
    orvtest::WriteText(folder + "/a.cur", "a");
    orvtest::WriteText(folder + "/b.cur", "b");
    orvtest::WriteText(folder + "/c.cur", "c");
    CTestListOwner owner;
    CExplorerListCtrl list(&owner);
    list.m_bAutoPreview = 0;
    list.FillFromFolder(folder, false);
    SelectAllRows(list);
    // Two items vanish behind the list's back.
    fs::remove(folder + "/a.cur");
    // The list was filled before this and still has all three rows selected.
    fs::remove(folder + "/c.cur");
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return IDOK;
    });
    // Keeps the notice away, as no dialog hook is set here to answer it.
    g_settings.LibrarianAskDeletion = 0;
    // Counts only what really went into the trash, here b.cur.
    EXPECT_EQ(DeleteSelectedItemsToTrash(list, trash), 1);
    // Both missing items share one message; the two checks below look for each name in it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains("'a.cur' is no longer there")) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains("'c.cur' is no longer there")) << messages.front().toStdString();
    // The rows of the vanished items go as well as that of the deleted one.
    EXPECT_EQ(list.Model()->rowCount(), 0);
    SetMessageBoxHook({});
    g_settings.LibrarianAskDeletion = 1;
}

// The restore question takes its underlined letter without Alt, from the button with the focus.
TEST(RestoreQuestion, LettersAnswerIt) {
    for (const auto& [key, result] : {std::pair{Qt::Key_Y, IDOK}, std::pair{Qt::Key_N, IDCANCEL}}) {
        CDialRestoreDeleted dlg;
        // A way out if the key does nothing: the dialog ends with -1, which matches neither
        // expected result, instead of blocking the run. With the dialog as context the timer is
        // dropped when it is destroyed.
        QTimer::singleShot(orvtest::kEventWaitMs, &dlg, [&dlg] { dlg.done(-1); });
        // Runs once DoModal's event loop is turning, because the key needs a dialog that is
        // already open. The capture copies key, since a structured binding cannot be captured by
        // its plain name before C++20.
        QTimer::singleShot(0, &dlg, [&dlg, key = key] {
            // Activation and the event pass come first so that the focus has settled before it is
            // read.
            QApplication::setActiveWindow(&dlg);
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            // Without a focused widget the key goes to the dialog itself.
            QTest::keyClick(focus ? focus : &dlg, key);
            QApplication::processEvents();
        });
        EXPECT_EQ(dlg.DoModal(), result) << key;
    }
}
