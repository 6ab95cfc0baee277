// What the librarian's item commands do and say when the disk does not go along: a name being
// typed for a file that went, a name of a type the list does not show, a restore onto another
// kind of item, items and folders on another file system, very long names, and a long Delete
// stopped with Esc.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "librarian/ItemListFixture.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

struct ItemFailures : libtest::ItemListFixture {
    QStringList questions;
    int answer = IDNO;
    void SetUp() override {
        libtest::ItemListFixture::SetUp();
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            questions << text;
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        libtest::ItemListFixture::TearDown();
    }
    QLineEdit* Editor() const {
        for (QLineEdit* edit : Items()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    QString Trash() const { return bar->Tree()->GetItemPath(bar->Tree()->TrashItem()); }
    QStringList TrashEntries() const { return QDir(Trash()).entryList({QStringLiteral("*.del")}, QDir::Files | QDir::Dirs); }
    // Deleted Items shown and its entries selected, the 1241 question answered OK, Enter.
    void RestoreAll() {
        bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
        bar->m_reload.RequestNow();
        box.Frame().OnTimer();
        const QStringList entries = TrashEntries();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return bar->FileList()->Model()->rowCount() >= entries.size() && !entries.isEmpty(); },
            orvtest::kEventWaitMs));
        Items()->setFocus();
        bar->FileList()->SelectionModel()->clearSelection();
        for (const QString& entry : entries) {
            const int row = bar->FileList()->FindRowByName(entry.toStdString());
            ASSERT_GE(row, 0) << entry.toStdString();
            bar->FileList()->SelectionModel()->select(bar->FileList()->Model()->index(row, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        onDialog = [](CVtDialog& d) {
            ASSERT_TRUE(dynamic_cast<CDialRestoreDeleted*>(&d)) << d.windowTitle().toStdString();
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        Type(Qt::Key_Return);
        onDialog = {};
    }
};

// A folder on another file system than the librarian's: made under a temporary folder of the
// system that lies on another device, or none.
std::unique_ptr<QTemporaryDir> FolderOnAnotherFileSystem(const QString& near) {
    struct stat here {};
    if (::stat(QFile::encodeName(near).constData(), &here) != 0) return nullptr;
    for (const QString& base : {QDir::tempPath(), QStringLiteral("/dev/shm"), QDir::homePath()}) {
        struct stat there {};
        if (::stat(QFile::encodeName(base).constData(), &there) != 0 || there.st_dev == here.st_dev) continue;
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/orv-far-XXXXXX"));
        if (dir->isValid()) return dir;
    }
    return nullptr;
}

}  // namespace

// F6 on a file, the file removed while the new name is typed, and another file of the folder
// too: the name box and the rows stay while the name is typed (the folder watch's changes wait),
// the typed keys go on into the box, and Enter says the file is no longer there and does nothing
// else (no open of the file that went); then both rows go.
TEST_F(ItemFailures, TheNameBeingTypedStaysWhenItsFileGoes) {
    ShowFolder("Typing", {"y.cur", "s.cur"});
    box.Frame().OnTimer();  // the start's own heartbeat work (the focus given to the librarian) done
    Select({"y.cur"});
    Type(Qt::Key_F6);
    QLineEdit* editor = Editor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QFile::remove(folder + "/y.cur"));
    ASSERT_TRUE(QFile::remove(folder + "/s.cur"));
    // The folder watch has seen the other file go (its row gone, or its change held).
    const auto seen = [&] {
        const std::vector<std::string>& held = bar->HeldFolderChanges();
        return bar->FileList()->FindRowByName("s.cur") < 0 ||
               std::find(held.begin(), held.end(), "Ds.cur") != held.end();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box.Frame().OnTimer();
            return seen();
        },
        orvtest::kEventWaitMs));
    ASSERT_EQ(Editor(), editor);
    EXPECT_GE(bar->FileList()->FindRowByName("y.cur"), 0);
    EXPECT_GE(bar->FileList()->FindRowByName("s.cur"), 0);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("zz.cur"));
    EXPECT_EQ(editor->text(), "zz.cur");
    const qsizetype windows = box.Frame().MdiArea()->subWindowList().size();
    QTest::keyClick(editor, Qt::Key_Return);
    // The message comes once the name's commit is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !questions.isEmpty(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(questions.join('|').contains(libtest::GoneText("y.cur"))) << questions.join('|').toStdString();
    EXPECT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    EXPECT_FALSE(box.prompts.asked.join('|').contains("notfound:")) << box.prompts.asked.join('|').toStdString();
    EXPECT_EQ(box.Frame().MdiArea()->subWindowList().size(), windows);
    EXPECT_FALSE(QFileInfo::exists(folder + "/zz.cur"));
    EXPECT_TRUE(ListFollows("y.cur", false));
    EXPECT_TRUE(ListFollows("s.cur", false));
}

// F6 and a name of a type the librarian does not show (x.txt): asked first. No keeps the file
// and its row; Yes renames it (its texts along) and its row leaves the list.
TEST_F(ItemFailures, ARenameToATypeTheListDoesNotShowAsksFirst) {
    ShowFolder("Types", {"a.cur"});
    CExplorerElement texts;
    SetElementPath(texts, orv::ToStdString(folder + "/a.cur"));
    texts.m_strAuthor = "Ann";
    ASSERT_TRUE(texts.WriteInfoFile());
    for (const int reply : {IDNO, IDYES}) {
        SCOPED_TRACE(reply == IDYES ? "yes" : "no");
        questions.clear();
        answer = reply;
        Select({"a.cur"});
        Type(Qt::Key_F6);
        QLineEdit* editor = Editor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("x.txt"));
        QTest::keyClick(editor, Qt::Key_Return);
        // What the answer put off (the keyboard back to the list) happens before the next key.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), Items());
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains("\"x.txt\"")) << questions[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(folder + "/a.cur"), reply == IDNO);
        EXPECT_EQ(QFileInfo::exists(folder + "/x.txt"), reply == IDYES);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (bar->FileList()->Model()->rowCount() > 1) == (reply == IDNO); },
                                    orvtest::kEventWaitMs));
        EXPECT_EQ(bar->FileList()->FindRowByName("a.cur") >= 0, reply == IDNO);
    }
    CExplorerElement moved;
    SetElementPath(moved, orv::ToStdString(folder + "/x.txt"));
    ASSERT_TRUE(moved.ReadInfoFile());
    EXPECT_EQ(moved.m_strAuthor, "Ann");
}

// A file deleted into Deleted Items whose name is now taken by a folder: Restore says why it
// stops, and the entry stays in the trash.
TEST_F(ItemFailures, RestoreOntoAFolderOfTheSameNameSaysWhy) {
    ShowFolder("Clash", {"x.cur"});
    Select({"x.cur"});
    Type(Qt::Key_Delete);
    ASSERT_FALSE(QFileInfo::exists(folder + "/x.cur"));
    ASSERT_TRUE(QDir().mkpath(folder + "/x.cur"));
    RestoreAll();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("Error while restoring file")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("A folder of that name is there")) << questions[0].toStdString();
    EXPECT_EQ(TrashEntries().size(), 1);
    EXPECT_TRUE(QFileInfo(folder + "/x.cur").isDir());
}

// Names of 250 and 255 bytes go into Deleted Items with Del and come back with Restore.
TEST_F(ItemFailures, VeryLongNamesGoIntoDeletedItemsAndComeBack) {
    const std::string name250 = std::string(246, 'M') + ".png", name255 = std::string(251, 'N') + ".png";
    ShowFolder("Long", {name250.c_str(), name255.c_str()});
    Select({name250.c_str(), name255.c_str()});
    Type(Qt::Key_Delete);
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
    EXPECT_EQ(TrashEntries().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder + '/' + QString::fromStdString(name250)));
    RestoreAll();
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + '/' + QString::fromStdString(name250)));
    EXPECT_TRUE(QFileInfo::exists(folder + '/' + QString::fromStdString(name255)));
    EXPECT_TRUE(TrashEntries().isEmpty());
}

// Del of files in a folder of the librarian that lies on another file system (a linked folder):
// Deleted Items cannot take them. They are named with the cause and No (the default answer)
// keeps them; Yes deletes them for good.
TEST_F(ItemFailures, DelOfFilesOnAnotherFileSystemNamesThemAndAsks) {
    const std::unique_ptr<QTemporaryDir> far = FolderOnAnotherFileSystem(g_strLibrarianRoot);
    if (!far) GTEST_SKIP() << "no writable folder on another file system";
    ASSERT_TRUE(QFile::link(far->path(), g_strLibrarianRoot + "Far"));
    ASSERT_TRUE(libtest::WriteCursorFile(far->path() + "/f.cur"));
    for (const int reply : {IDNO, IDYES}) {
        SCOPED_TRACE(reply == IDYES ? "yes" : "no");
        questions.clear();
        answer = reply;
        ShowFolder("Far", {});
        ASSERT_GE(bar->FileList()->FindRowByName("f.cur"), 0);
        Select({"f.cur"});
        Type(Qt::Key_Delete);
        ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
        EXPECT_TRUE(questions[0].contains("cannot be moved into \"Deleted Items\"")) << questions[0].toStdString();
        EXPECT_TRUE(questions[0].contains("another file system")) << questions[0].toStdString();
        EXPECT_TRUE(questions[0].contains("f.cur")) << questions[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(far->path() + "/f.cur"), reply == IDNO);
        EXPECT_EQ(bar->FileList()->FindRowByName("f.cur") >= 0, reply == IDNO);
        EXPECT_TRUE(TrashEntries().isEmpty());
    }
}

// A folder of the tree dragged onto a folder on another file system: it is moved there (copied,
// then removed here) and shown there.
TEST_F(ItemFailures, AFolderDraggedOntoAnotherFileSystemMoves) {
    const std::unique_ptr<QTemporaryDir> far = FolderOnAnotherFileSystem(g_strLibrarianRoot);
    if (!far) GTEST_SKIP() << "no writable folder on another file system";
    ASSERT_TRUE(QFile::link(far->path(), g_strLibrarianRoot + "Far"));
    ShowFolder("Moving", {"m.cur"});
    Show(g_strLibrarianRoot);
    CLibTreeCtrl* tree = bar->Tree();
    tree->SelectPath(folder, false);
    QTreeWidgetItem* moving = tree->SelectedItem();
    QTreeWidgetItem* target = nullptr;
    for (int i = 0; i < moving->parent()->childCount(); ++i)
        if (moving->parent()->child(i)->text(0) == "Far") target = moving->parent()->child(i);
    ASSERT_TRUE(target);
    libtest::DragTreeNode(*tree, moving, target);
    EXPECT_TRUE(QFileInfo::exists(far->path() + "/Moving/m.cur"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(tree->GetSelectedPath(), g_strLibrarianRoot + "Far/Moving");
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
}

// Del of many files with Esc pressed meanwhile (typed before the command got to it): the Delete
// stops after the current file and says so; the others stay in the folder and in the list, and
// Esc does nothing else.
TEST_F(ItemFailures, EscStopsALongDeleteAfterTheCurrentFile) {
    ShowFolder("Many", {"a.cur", "b.cur", "c.cur", "d.cur", "e.cur"});
    Select({"a.cur", "b.cur", "c.cur", "d.cur", "e.cur"});
    box.Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    QCoreApplication::postEvent(Items(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QTest::keyClick(Items(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(TrashEntries().size(), 1);
    EXPECT_EQ(Files(QStringLiteral("*.cur")).size(), 4);
    for (const QString& name : Files(QStringLiteral("*.cur")))
        EXPECT_GE(bar->FileList()->FindRowByName(name.toStdString()), 0) << name.toStdString();
    EXPECT_TRUE(bar->isVisibleTo(&box.Frame()));
    ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    EXPECT_TRUE(questions.front().contains("stopped: 1 of the 5 selected items")) << questions.front().toStdString();
}

// Del of many files with the main window's close box pressed meanwhile: the Delete stops after
// the current file and says how many it moved, not that the selected items were moved; the close
// it put off comes once that word is answered and the command has returned (nothing is unsaved:
// the main window goes).
TEST_F(ItemFailures, AStoppedDeleteSaysHowFarItWentBeforeTheCloseItPutOff) {
    ShowFolder("Closing", {"a.cur", "b.cur", "c.cur", "d.cur", "e.cur", "f.cur"});
    Select({"a.cur", "b.cur", "c.cur", "d.cur", "e.cur", "f.cur"});
    box.Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    SetMessageBoxHook({});  // the program's own message box, with its own event loop
    QString told;
    bool windowThere = false;
    QCoreApplication::postEvent(box.Frame().windowHandle(), new QCloseEvent);
    libtest::PollWhile([&] { QTest::keyClick(Items(), Qt::Key_Delete); },
                       [&] {
                           auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           if (!message || !message->isVisible()) return false;
                           told = message->text();
                           windowThere = box.Frame().isVisible();
                           QTest::keyClick(message, Qt::Key_Return);
                           return true;
                       });
    EXPECT_TRUE(told.contains(QStringLiteral("stopped: 1 of the 6 selected items"))) << told.toStdString();
    EXPECT_TRUE(windowThere);
    EXPECT_EQ(Files(QStringLiteral("*.cur")).size(), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.Frame().isVisible(); }, orvtest::kEventWaitMs));
}
