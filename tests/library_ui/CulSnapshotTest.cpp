// Create Cursor Snapshot of a library window through its command: nothing without a selection,
// the single snapshot for one cursor (the animated builder for an animated one), the list
// dialogs for several with the library's name as the first main title.
#include <gtest/gtest.h>

#include "LibraryUiTestSupport.h"
#include "app/DocTemplates.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorSnapshotSheets.h"
#include "platform/CmdUI.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

class CulSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
        std::vector<std::unique_ptr<CIconGroup>> groups = Named({"Alpha", "Beta", "Gamma"});
        groups.push_back(AnimatedGroup("Spin"));
        view = box.Open(box.Library("Arrows.cul", groups));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { SetModalDialogHook({}); }
    void Select(std::initializer_list<int> rows) {
        view->List().DeselectAll();
        for (int r : rows) view->List().SetSel(r, true);
    }
    // Runs the command answering each dialog with the script's button; the templates shown.
    std::vector<int> Run(const std::function<int(CVtDialog&)>& answer) {
        std::vector<int> shown;
        SetModalDialogHook([&](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            dlg.OnCommand(answer(dlg), BN_CLICKED, nullptr);
        });
        EXPECT_TRUE(view->onCommand(33303));
        SetModalDialogHook({});
        return shown;
    }
    LibrarySandbox box;
    CFileCulView* view = nullptr;
};

}  // namespace

// A click on the list's empty part leaves no cursor selected: the command, which would do nothing,
// is grey in the library's menu and in Edit, and Ctrl+Shift+P makes nothing.
TEST_F(CulSnapshotTest, NothingSelectedGreysTheCommand) {
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    Select({0});
    view->List().setFocus();
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), 33303).second);
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), 33307).second);
    QWidget* rows = view->List().viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(rows->width() - 2, rows->height() - 2));
    ASSERT_TRUE(view->List().GetSelectedIndices().empty());
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), 33303).second);
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), 33307).second);
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    SetModalDialogHook({});
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(box.DocsAt(kTplImage).empty());
}

TEST_F(CulSnapshotTest, OneCursorMakesItsSnapshot) {
    Select({3});
    QString title;
    EXPECT_EQ(Run([&](CVtDialog& dlg) {
                  title = dlg.GetDlgItemText(5291);
                  return IDOK;
              }),
              std::vector<int>{1415});
    EXPECT_EQ(title, QStringLiteral("Spin"));
    const auto docs = box.DocsAt(kTplImage);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs.front()->GetTitle(), QStringLiteral("Spin Snapshot"));
    // Cancel: no document, and the window stays usable.
    Select({0});
    EXPECT_EQ(Run([](CVtDialog&) { return IDCANCEL; }), std::vector<int>{1415});
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_EQ(view->List().GetCount(), 4);
}

TEST_F(CulSnapshotTest, SeveralCursorsMakeAListSheet) {
    Select({0, 1, 3});
    QString proposed;
    const auto shown = Run([&](CVtDialog& dlg) {
        if (dlg.GetTemplateId() == 1416) {
            dlg.CheckDlgButton(5502, 0);
            dlg.CheckDlgButton(5503, 1);
        }
        if (dlg.GetTemplateId() == 1417) {
            proposed = dlg.GetDlgItemText(5291);
            dlg.SetDlgItemText(5291, "Arrow Set");
        }
        return IDOK;
    });
    EXPECT_EQ(shown, (std::vector<int>{1416, 1417}));
    EXPECT_EQ(proposed, QStringLiteral("Arrows"));
    EXPECT_EQ(view->m_strSnapshotTitle, QStringLiteral("Arrow Set"));
    const auto docs = box.DocsAt(kTplImage);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs.front()->GetTitle(), QStringLiteral("Arrow Set Snapshot"));
    // Cancel in the kind dialog: nothing more.
    EXPECT_EQ(Run([](CVtDialog&) { return IDCANCEL; }), std::vector<int>{1416});
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
}

// A cursor list prepared for a snapshot: sorted formats, the group's name, the animated flag.
TEST(SnapshotCursorFromGroup, SortsAndFlags) {
    CIconGroup group;
    group.m_arrImages.push_back(cursortest::MakeImage(16, 16, 8, 1));
    group.m_arrImages.push_back(cursortest::MakeImage(32, 32, 32, 2));
    group.m_arrImages.push_back(cursortest::MakeImage(48, 48, 8, 3));
    group.m_strName = "Mixed";
    group.m_arrImages[0]->m_wRate = 10;  // a rate alone does not make it animated
    const SnapshotCursor c = SnapshotCursorFromGroup(group);
    ASSERT_EQ(c.formats.size(), 3u);
    EXPECT_EQ(c.formats[0]->m_nBitCount, 32);
    EXPECT_EQ(c.formats[1]->m_nWidth, 48);
    EXPECT_EQ(c.formats[2]->m_nWidth, 16);
    EXPECT_EQ(c.name, QStringLiteral("Mixed"));
    EXPECT_FALSE(c.animated);
    EXPECT_TRUE(SnapshotCursorFromGroup(*AnimatedGroup("Spin")).animated);
}
