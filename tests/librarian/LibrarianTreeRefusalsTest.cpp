// The librarian's tree when a name, a folder drag or a delete cannot be done: each says why in
// words (a desktop may have no bell), with the name rule broken or the system's reason, and the
// disk and the tree stay as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

#include "common/TestSupport.h"
#include "librarian/ItemListFixture.h"
#include "librarian/LibTreeCtrl.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryDialogs.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kNewFolder = 33022, kNewLibrary = 33023, kRename = 33123, kDelete = 32839;

struct TreeRefusals : libtest::ItemListFixture {
    QString Root(const QString& relative) const { return g_strLibrarianRoot + relative; }
    CLibTreeCtrl& Tree() const { return *bar->Tree(); }
    // The node of a path of the root, the tree rebuilt first (F5) as the disk now is.
    QTreeWidgetItem* Node(const QString& relative) {
        if (relative.isEmpty()) return Tree().TopItem();
        return Tree().SelectPath(Root(relative), false);
    }
    // F5's refresh, with the main window active (its commands reach the librarian that has the focus).
    void Refresh() {
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        box.Frame().onCommand(32993);
        QCoreApplication::processEvents();
    }
    // The name box of a label edit, its text replaced by `typed`, and Enter.
    QStringList Labels(QTreeWidgetItem* parent) const {
        QStringList labels;
        for (int i = 0; parent && i < parent->childCount(); ++i) labels << parent->child(i)->text(0);
        return labels;
    }
};

}  // namespace

// New Folder, New Cursor Library and Rename of the tree's toolbar, each with a name the
// rules refuse or the disk does not take: the new row goes or the label comes back, and the
// message says why.
TEST_F(TreeRefusals, NamesThatCannotBeUsedSayWhy) {
    ASSERT_TRUE(QDir().mkpath(Root("Mine/Sub")));
    ASSERT_TRUE(QDir().mkpath(Root("Mine/Other")));
    ASSERT_TRUE(QDir().mkpath(Root("Locked/Inner")));
    ASSERT_TRUE(libuitest::WriteLibrary(Root("Mine/set.cul"), libuitest::Named({"x"})));
    ASSERT_TRUE(libuitest::WriteLibrary(Root("Locked/lock.cul"), libuitest::Named({"y"})));
    const orvtest::ReadOnlyFolder locked(orv::QStringToPath(Root("Locked")));
    ASSERT_TRUE(locked.ok());

    const struct Case {
        const char* node;
        int command;
        const char* typed;
        const char* said;
        const char* made;  // what must not appear on disk
    } cases[] = {
        {"Mine", kNewFolder, "q/r", "'q/r' cannot be used as a name: a name cannot hold \"/\".", "Mine/q"},
        {"Mine", kNewLibrary, "q/r", "'q/r' cannot be used as a name: a name cannot hold \"/\".", "Mine/Q"},
        {"Mine", kNewFolder, "a\\b", "a name in the Librarian cannot hold \"\\\".", "Mine/a\\b"},
        {"Mine", kNewFolder, ".", "\".\" and \"..\" stand for the folder itself", nullptr},
        {"Mine", kNewFolder, "..", "\".\" and \"..\" stand for the folder itself", nullptr},
        {"Mine", kNewFolder, "", "A name cannot be empty.", nullptr},
        {"Mine", kNewLibrary, ".cul", "'.cul' cannot be used as a name: nothing is left of it", "Mine/.cul"},
        {"Locked", kNewFolder, "nf2", "The folder 'nf2' could not be created: ", "Locked/nf2"},
        {"Locked", kNewLibrary, "nl", "The cursor library 'Nl.cul' could not be created: ", "Locked/Nl.cul"},
        {"Mine/Sub", kRename, "q/r", "'q/r' cannot be used as a name: a name cannot hold \"/\".", "Mine/q"},
        {"Mine/Sub", kRename, "", "A name cannot be empty.", nullptr},
        {"Mine/Sub", kRename, "Other", "A file or folder already exists with this name.", nullptr},
        {"Mine/set.cul", kRename, "q/r", "'q/r' cannot be used as a name: a name cannot hold \"/\".", "Mine/Q"},
        {"Locked/Inner", kRename, "x", "Unable to rename to 'x': ", "Locked/x"},
        {"Locked/lock.cul", kRename, "y", "Unable to rename to 'Y.cul': ", "Locked/Y.cul"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.command) + " '" + c.typed + "'");
        Refresh();
        box.prompts.messages.clear();
        QTreeWidgetItem* node = Node(c.node);
        ASSERT_TRUE(node);
        ASSERT_EQ(Tree().GetItemPath(node), Root(c.node));
        QTreeWidgetItem* parent = c.command == kRename ? node->parent() : node;
        ASSERT_TRUE(libtest::TreeToolbarCommand(*bar, node, c.command));
        libtest::TypeTreeLabel(Tree(), QString::fromUtf8(c.typed));
        ASSERT_EQ(box.prompts.messages.size(), 1) << Told().toStdString();
        EXPECT_TRUE(Told().contains(QString::fromUtf8(c.said))) << Told().toStdString();
        // The new row is gone; a renamed one shows its name again.
        const QStringList labels = Labels(parent);
        EXPECT_FALSE(labels.contains("New folder") || labels.contains("New Library")) << labels.join('|').toStdString();
        if (c.command == kRename) EXPECT_TRUE(labels.contains(QFileInfo(c.node).fileName())) << labels.join('|').toStdString();
        EXPECT_FALSE(Tree().IsNewItemPending());
        if (c.command == kRename) EXPECT_TRUE(QFileInfo::exists(Root(c.node)));
        if (c.made) EXPECT_FALSE(QFileInfo::exists(Root(c.made)));
    }
}

// Folder drags of the tree that cannot be done: onto the folder itself or one of its own folders,
// onto the folder it is in, onto a library, onto the top item, into a folder that takes nothing
// and onto a folder that holds one of its name. Each says why; the folder stays.
TEST_F(TreeRefusals, FolderDropsThatCannotBeDoneSayWhy) {
    ASSERT_TRUE(QDir().mkpath(Root("Mine/Sub/Inner")));
    ASSERT_TRUE(QDir().mkpath(Root("Mine/Other/Sub")));
    ASSERT_TRUE(QDir().mkpath(Root("Locked")));
    ASSERT_TRUE(libuitest::WriteLibrary(Root("Mine/set.cul"), libuitest::Named({"x"})));
    const orvtest::ReadOnlyFolder locked(orv::QStringToPath(Root("Locked")));
    ASSERT_TRUE(locked.ok());
    const struct Case {
        const char* onto;  // empty: the top item
        const char* said;
    } cases[] = {
        {"Mine/Sub", "'Sub' cannot be moved into itself or into one of its own folders."},
        {"Mine/Sub/Inner", "'Sub' cannot be moved into itself or into one of its own folders."},
        {"Mine", "'Sub' is in 'Mine' already."},
        {"Mine/set.cul", "'Sub' cannot be moved into 'set.cul': a cursor library holds cursors, not folders."},
        {"", "'Sub' can be moved only into a folder of the Librarian."},
        // The folder that takes nothing: the system's reason (as root it is mounted read-only, and
        // the move that copies across the mount says so).
        {"Locked", ::geteuid() == 0 ? "Locked/Sub: Read-only file system" : "'Sub' could not be moved into 'Locked': Permission denied"},
        {"Mine/Other", "'Sub' could not be moved into 'Other': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onto);
        Refresh();
        box.prompts.messages.clear();
        QTreeWidgetItem* target = Node(c.onto);
        QTreeWidgetItem* moving = Node("Mine/Sub");
        ASSERT_TRUE(target && moving);
        if (std::string(c.onto) == "Mine/Sub/Inner") {
            moving->setExpanded(true);
            target = moving->child(0);
            ASSERT_TRUE(target && target->text(0) == "Inner");
        }
        libtest::DragTreeNode(Tree(), moving, target);
        ASSERT_EQ(box.prompts.messages.size(), 1) << Told().toStdString();
        EXPECT_TRUE(Told().contains(QString::fromUtf8(c.said))) << Told().toStdString();
        EXPECT_TRUE(QFileInfo::exists(Root("Mine/Sub/Inner")));
        EXPECT_TRUE(QDir(Root("Mine/Other/Sub")).isEmpty());
    }
}

// Delete... of the tree's toolbar for what cannot go into Deleted Items: a folder and a library in a folder
// that takes no changes, and anything while a file has taken the name of Deleted Items. Each
// says why and names what stands in the way; the item stays, the tree stays on it, and a library
// keeps its unsaved edits.
TEST_F(TreeRefusals, DeletesThatCannotMoveSayWhy) {
    ASSERT_TRUE(QDir().mkpath(Root("Locked/Inner")));
    ASSERT_TRUE(QDir().mkpath(Root("Mine/Sub")));
    ASSERT_TRUE(libuitest::WriteLibrary(Root("Locked/lock.cul"), libuitest::Named({"a", "b"})));
    ASSERT_TRUE(libtest::WritePng(Root("Mine/t2.png"), Qt::red));
    {
        const orvtest::ReadOnlyFolder locked(orv::QStringToPath(Root("Locked")));
        ASSERT_TRUE(locked.ok());
        for (const char* node : {"Locked/Inner", "Locked/lock.cul"}) {
            SCOPED_TRACE(node);
            Refresh();
            const bool library = QString(node).endsWith(".cul");
            if (library) {
                // An unsaved edit of the library: a cursor removed in the list (Del, OK).
                Show(Root(node));
                CIconListBox* cursors = bar->Cursors();
                ASSERT_EQ(cursors->GetCount(), 2);
                cursors->setFocus();
                cursors->DeselectAll();
                cursors->SetSel(0, true);
                onDialog = [](CVtDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); };
                Type(Qt::Key_Delete);
                onDialog = {};
                ASSERT_EQ(cursors->GetCount(), 1);
                ASSERT_TRUE(bar->IsLibraryModified());
            }
            box.prompts.messages.clear();
            ASSERT_TRUE(libtest::TreeToolbarCommand(*bar, Node(node), kDelete));
            ASSERT_EQ(box.prompts.messages.size(), 1) << Told().toStdString();
            EXPECT_TRUE(Told().contains(QStringLiteral("\"%1\" could not be moved into \"Deleted Items\": ")
                                            .arg(QFileInfo(node).fileName())))
                << Told().toStdString();
            EXPECT_TRUE(QFileInfo::exists(Root(node)));
            EXPECT_EQ(Tree().GetSelectedPath(), Root(node));
            if (library) EXPECT_TRUE(bar->IsLibraryModified());
        }
        // Its edits are left behind: the folder takes no write.
        Show(Root("Mine"));
    }

    // Deleted Items is a file now: the tree's Delete of a folder and Del of an item of the list.
    const QString trash = Root("Deleted Items");
    ASSERT_TRUE(QDir(trash).removeRecursively());
    orvtest::WriteText(orv::QStringToPath(trash), "not a folder");
    Refresh();
    box.prompts.messages.clear();
    ASSERT_TRUE(libtest::TreeToolbarCommand(*bar, Node("Mine/Sub"), kDelete));
    Show(Root("Mine"));
    Select({"t2.png"});
    Type(Qt::Key_Delete);
    const QString said = QStringLiteral("Nothing can be moved into \"Deleted Items\": its folder \"%1\" cannot be used (")
                             .arg(trash);
    ASSERT_EQ(box.prompts.messages.size(), 2) << Told().toStdString();
    for (const QString& message : box.prompts.messages) EXPECT_TRUE(message.startsWith(said)) << message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Root("Mine/Sub")));
    EXPECT_TRUE(QFileInfo::exists(Root("Mine/t2.png")));
    QFile::remove(trash);
}

// F6 on a file of a folder that takes no changes, a new name typed: the system's reason, not an
// unknown error.
TEST_F(TreeRefusals, AListRenameThatFailsGivesTheReason) {
    ShowFolder("Shut", {"b.cur"});
    const orvtest::ReadOnlyFolder shut(orv::QStringToPath(folder));
    ASSERT_TRUE(shut.ok());
    Select({"b.cur"});
    Type(Qt::Key_F6);
    QLineEdit* editor = nullptr;
    for (QLineEdit* edit : Items()->findChildren<QLineEdit*>())
        if (edit->isVisible()) editor = edit;
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Bname.cur"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The reason comes once the name's commit is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.prompts.messages.isEmpty(); }, orvtest::kEventWaitMs));
    ASSERT_EQ(box.prompts.messages.size(), 1) << Told().toStdString();
    EXPECT_TRUE(Told().startsWith("Unable to rename to 'Bname.cur': ")) << Told().toStdString();
    EXPECT_FALSE(Told().contains("Unknown error")) << Told().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.cur"));
}
