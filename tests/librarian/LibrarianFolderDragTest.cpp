// A folder of the librarian's tree dragged with the mouse onto another folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

namespace {

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& name) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name) return parent->child(i);
    return nullptr;
}

}  // namespace

// A folder dragged onto a folder beside its parent in the program's librarian, on the same volume
// and onto another one (a link to a folder of a memory file system): once the list shows it where
// it went and the heartbeats have run, the target is open on it, it is the selected item, and its
// old parent is as it was (open, with its other folder).
TEST(LibrarianFolderDrag, TheTreeStaysOnTheMovedFolderAfterTheRefresh) {
    struct Case {
        const char* name;
        bool otherVolume;
    } const cases[] = {{"same volume", false}, {"another volume", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        libuitest::LibrarySandbox box;
        CLibraryBar* bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        const QString root = g_strLibrarianRoot;
        ASSERT_TRUE(QDir().mkpath(root + "Cursors/Sub2"));
        ASSERT_TRUE(libtest::WriteCursorFile(root + "Cursors/Sub2/m.cur"));
        ASSERT_TRUE(QDir().mkpath(root + "Cursors/Keep"));
        QString targetName = QStringLiteral("Objects");
        std::unique_ptr<QTemporaryDir> elsewhere;
        if (c.otherVolume) {
            elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orv-drag-XXXXXX"));
            ASSERT_TRUE(elsewhere->isValid());
            targetName = QStringLiteral("Shm");
            ASSERT_TRUE(QFile::link(elsewhere->path(), root + targetName));
        } else {
            ASSERT_TRUE(QDir().mkpath(root + targetName));
        }
        libtest::ShowPathInFrame(box, *bar, root + "Cursors/Sub2");
        for (int i = 0; i < 10; ++i) {
            box.Frame().OnTimer();
            QTest::qWait(10);
        }
        CLibTreeCtrl* tree = bar->Tree();
        QTreeWidgetItem* moving = tree->SelectedItem();
        ASSERT_TRUE(moving);
        ASSERT_EQ(moving->text(0), "Sub2");
        QTreeWidgetItem* oldParent = moving->parent();
        QTreeWidgetItem* target = ChildNamed(tree->RootItem(), targetName);
        ASSERT_TRUE(target);
        ASSERT_TRUE(oldParent->isExpanded());

        libtest::DragTreeNode(*tree, moving, target);
        const QString moved = root + targetName + "/Sub2";
        ASSERT_TRUE(QFileInfo::exists(moved + "/m.cur"));

        // The heartbeats until the list shows the moved folder, and some more.
        bool listed = false;
        for (int i = 0; i < 400 && !listed; ++i) {
            box.Frame().OnTimer();
            QTest::qWait(10);
            listed = bar->FileList()->FindRowByName("m.cur") >= 0;
        }
        EXPECT_TRUE(listed);
        for (int i = 0; i < 60; ++i) {
            box.Frame().OnTimer();
            QTest::qWait(10);
        }

        target = ChildNamed(tree->RootItem(), targetName);
        ASSERT_TRUE(target);
        EXPECT_TRUE(target->isExpanded());
        EXPECT_TRUE(ChildNamed(target, "Sub2")) << "the target shows the folder it holds";
        EXPECT_EQ(tree->GetSelectedPath(), moved);
        ASSERT_TRUE(tree->SelectedItem());
        EXPECT_EQ(tree->SelectedItem()->parent(), target);
        EXPECT_TRUE(tree->visualItemRect(tree->SelectedItem()).isValid()) << "the moved folder is drawn under its target";
        QTreeWidgetItem* cursors = ChildNamed(tree->RootItem(), "Cursors");
        ASSERT_TRUE(cursors);
        EXPECT_TRUE(cursors->isExpanded()) << "the old parent stays open";
        EXPECT_TRUE(ChildNamed(cursors, "Keep"));
        EXPECT_FALSE(ChildNamed(cursors, "Sub2"));
        box.Stop();
        RegisterLibrarianBar({});
    }
}
