// A folder of the librarian's tree dragged with the mouse onto another folder.
#include <gtest/gtest.h>

#include <QTest>

#include "librarian/LibrarianTestSupport.h"

// A folder dragged with the mouse onto a folder of the tree that was never expanded: the target
// shows it, it is selected and the item list shows it where it now is, following what lands there.
TEST(LibrarianFolderDrag, AFolderDroppedOnANeverExpandedFolderIsShownThere) {
    libtest::BarSandbox box;
    ASSERT_FALSE(box.CursorFile("Cursors/Moving/m.cur").isEmpty());
    ASSERT_FALSE(box.CursorFile("Cursors/Target/t.cur").isEmpty());
    libtest::RecordingBar& bar = box.Open();
    box.Show("Cursors/Moving");
    CLibTreeCtrl* tree = bar.Tree();
    QTreeWidgetItem* moving = tree->SelectedItem();
    QTreeWidgetItem* target = nullptr;
    for (int i = 0; i < moving->parent()->childCount(); ++i)
        if (moving->parent()->child(i)->text(0) == "Target") target = moving->parent()->child(i);
    ASSERT_TRUE(target);
    ASSERT_FALSE(target->isExpanded());
    ASSERT_EQ(target->childCount(), 0);

    libtest::DragTreeNode(*tree, moving, target);

    const QString moved = box.Path("Cursors/Target/Moving");
    ASSERT_TRUE(QFileInfo::exists(moved + "/m.cur"));
    EXPECT_TRUE(target->isExpanded());
    ASSERT_EQ(target->childCount(), 1);
    EXPECT_EQ(target->child(0)->text(0), "Moving");
    EXPECT_EQ(tree->GetSelectedPath(), moved);
    box.Tick(6);
    const int row = bar.FileList()->FindRowByName("m.cur");
    ASSERT_GE(row, 0);
    EXPECT_EQ(QString::fromStdString(bar.FileList()->Model()->Element(row)->m_strPath), moved + "/m.cur");

    // A cursor that lands there (as F3 puts one) comes into the list.
    ASSERT_FALSE(box.CursorFile("Cursors/Target/Moving/added.cur").isEmpty());
    bool listed = false;
    for (int i = 0; i < 500 && !listed; ++i) {
        box.Tick();
        QTest::qWait(10);
        listed = bar.FileList()->FindRowByName("added.cur") >= 0;
    }
    EXPECT_TRUE(listed);
}
