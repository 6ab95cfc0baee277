// Revert and rename while another program changes the disk under the question. A Revert (F12 or
// File > Revert) of every kind of document reads only the saved file, as what the window shows:
// when a folder, nothing or another kind of file now has the name, the window keeps its edits and
// says why. A rename (F6 in the item list or in the tree), a drag into another folder and a paste
// carry the item's own texts, and never let the item take over, or lose its texts over, the texts
// file another item left at the name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "browse/ExplorerElement.h"
#include "common/TestSupport.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "imagedoc/DibView.h"
#include "librarian/ItemListFixture.h"
#include "librarian/LibTreeCtrl.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kRevert = 33372;

using libtest::AuthorOf;
using libtest::WriteAuthor;

QString TextsOf(const QString& item) { return orv::ToQString(GetItemInfoFileName(orv::ToStdString(item))); }

struct KeepWhatIsOwn : libtest::ItemListFixture {
    void SetUp() override {
        RegisterCursorEditorKinds();
        libtest::ItemListFixture::SetUp();
    }
    // Every document window closed without a question, as after the row.
    void CloseEverything() {
        for (int k = 0; k < kTemplateCount; ++k)
            for (CDocument* doc : box.DocsAt(k)) {
                doc->SetModifiedFlag(false);
                doc->OnCloseDocument();
            }
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        apptest::FlushDeletes();
    }
    std::vector<CDocument*> AllDocuments() {
        std::vector<CDocument*> all;
        for (int k = 0; k < kTemplateCount; ++k)
            for (CDocument* doc : box.DocsAt(k)) all.push_back(doc);
        return all;
    }
};

// A valid file of the kind a name says: a static or an animated cursor, a picture, a library.
QByteArray ValidBytes(const QString& name, const QString& scratch) {
    if (name.endsWith(".cur")) return apptest::AppSandbox::CursorBytes(false);
    if (name.endsWith(".ani")) return apptest::AppSandbox::CursorBytes(true);
    if (name.endsWith(".png")) {
        EXPECT_TRUE(libtest::WritePng(scratch + ".png", Qt::darkGreen));
        return libuitest::FileBytes(scratch + ".png");
    }
    EXPECT_TRUE(libuitest::WriteLibrary(scratch + ".cul", libuitest::Named({"s1", "s2"})));
    return libuitest::FileBytes(scratch + ".cul");
}

}  // namespace

// Each kind of document, edited, F12 or File > Revert, and while "Revert to the Last Saved
// Version" is open the file is moved away, a folder is put at its name, another kind of file is
// put there, or a newer save of the same kind. Only the last reverts (after the question about
// it); the others keep the edited window, its path and its edits, open nothing else (no File
// Browser, no new project) and say why.
TEST_F(KeepWhatIsOwn, RevertReadsOnlyTheSavedFileOfItsOwnKind) {
    using orvtest::Meanwhile;
    box.prompts.notFoundAnswer = kIdOk;  // a new project would be made for a missing name
    SetLibraryPrompts(nullptr);          // the library window's own revert question
    const QString work = apptest::Q(box.dir / "work");
    ASSERT_TRUE(QDir().mkpath(work));
    enum class Change { removed, becameFolder, otherKind, savedAgain };
    const struct Row {
        const char* file;
        Change change;
        const char* said;  // in the words shown; empty: reverted
    } rows[] = {
        {"green.cur", Change::removed, "it is no longer there"},
        {"green.cur", Change::becameFolder, "it is a folder, not a file"},
        {"green.cur", Change::otherKind, "it no longer holds a cursor"},
        {"green.cur", Change::savedAgain, ""},
        {"spin.ani", Change::removed, "it is no longer there"},
        {"spin.ani", Change::becameFolder, "it is a folder, not a file"},
        {"spin.ani", Change::otherKind, "it no longer holds a cursor"},
        {"spin.ani", Change::savedAgain, ""},
        {"photo.png", Change::removed, "it is no longer there"},
        {"photo.png", Change::becameFolder, "it is a folder, not a file"},
        {"photo.png", Change::otherKind, ""},  // the picture's own load error says it
        {"photo.png", Change::savedAgain, ""},
        {"set.cul", Change::removed, "it is no longer there"},
        {"set.cul", Change::becameFolder, "it is a folder, not a file"},
        {"set.cul", Change::otherKind, "it could not be read in full"},
        {"set.cul", Change::savedAgain, ""},
    };
    int index = 0;
    for (const Row& row : rows) {
        const bool byMenu = index++ % 2 == 1;
        const QString path = work + '/' + QString::number(index) + '-' + row.file;
        SCOPED_TRACE(path.toStdString() + (byMenu ? " by the menu" : " by F12"));
        const QByteArray saved = ValidBytes(path, work + "/scratch");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(saved) == saved.size());
        }
        CDocument* edited = box.app->OpenDocumentFile(path);
        ASSERT_NE(edited, nullptr);
        const int position = box.PositionOf(edited);
        edited->SetModifiedFlag(true);
        CView* view = edited->GetFirstView();
        ASSERT_NE(view, nullptr);
        if (auto* library = dynamic_cast<CFileCulView*>(view)) library->List().setFocus();
        else view->setFocus();

        const std::string other = row.change == Change::savedAgain ? ValidBytes(path, work + "/again").toStdString()
                                                                    : std::string("no document of any kind");
        const Meanwhile meanwhile = row.change == Change::removed        ? Meanwhile::removed
                                    : row.change == Change::becameFolder ? Meanwhile::becameFolder
                                                                         : Meanwhile::replaced;
        std::vector<int> shown;
        bool changed = false;
        onDialog = [&](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            if (d.GetTemplateId() != 1503) return static_cast<QDialog&>(d).reject();
            if (!changed) changed = orvtest::ActMeanwhile(meanwhile, orv::QStringToPath(path), other);
            QTest::mouseClick(d.GetDlgItem(kIdYes), Qt::LeftButton);
        };
        box.prompts.messages.clear();
        box.prompts.asked.clear();
        if (byMenu) ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kRevert));
        else Type(Qt::Key_F12);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        apptest::FlushDeletes();
        onDialog = nullptr;

        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), 1503) << "the revert question";
        EXPECT_TRUE(changed);
        EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join('|').toStdString();
        const std::vector<CDocument*> open = AllDocuments();
        ASSERT_EQ(open.size(), 1u) << "one window, and no File Browser or new project";
        if (row.change == Change::savedAgain) {
            EXPECT_NE(open.front(), edited) << "the saved file replaced the edits";
            EXPECT_EQ(open.front()->GetPathName(), path);
            EXPECT_FALSE(open.front()->IsModified());
            EXPECT_EQ(box.PositionOf(open.front()), position);
        } else {
            ASSERT_EQ(open.front(), edited) << "the edited window stays";
            EXPECT_TRUE(edited->IsModified());
            EXPECT_EQ(edited->GetPathName(), path);
            const bool told = !box.prompts.messages.isEmpty() || shown.size() > 1;
            EXPECT_TRUE(told) << "the user is told why";
            if (*row.said) {
                EXPECT_TRUE(Told().contains(QStringLiteral("\"%1\" was not reverted: %2. The window keeps your changes.")
                                                .arg(path, QString::fromUtf8(row.said))))
                    << Told().toStdString();
            }
        }
        CloseEverything();
    }
    SetLibraryPrompts(&box.libPrompts);
}

// F6 on an item of the list, or on a folder or a library of the tree; while the new name is
// typed another program leaves a texts file at the new name, as an item removed outside the
// program does. An item never takes those texts over and never loses its own over them: the
// rename is refused in words and both texts stay. Without such a file the item's own texts go
// along; over a library the user agreed to replace, that library's texts go with it.
TEST_F(KeepWhatIsOwn, ARenameCarriesOnlyTheItemsOwnTexts) {
    const struct Row {
        bool tree;
        const char* item;
        bool ownTexts;
        const char* typed;
        const char* newName;
        bool stray;            // a texts file left at the new name while the name is typed
        const char* existing;  // a library with texts already at the new name (tree): replaced after Yes
    } rows[] = {
        {false, "arrow.cur", false, "adopt.cur", "adopt.cur", true, nullptr},
        {false, "arrow.cur", true, "adopt.cur", "adopt.cur", true, nullptr},
        {false, "arrow.cur", true, "adopt.cur", "adopt.cur", false, nullptr},
        {false, "arrow.cur", false, "adopt.cur", "adopt.cur", false, nullptr},
        {true, "Work", false, "Done", "Done", true, nullptr},
        {true, "Work", true, "Done", "Done", true, nullptr},
        {true, "Work", true, "Done", "Done", false, nullptr},
        {true, "Set.cul", false, "adopt", "Adopt.cul", true, nullptr},
        {true, "Set.cul", true, "adopt", "Adopt.cul", true, nullptr},
        {true, "Set.cul", true, "adopt", "Adopt.cul", false, nullptr},
        {true, "Set.cul", true, "Other", "Other.cul", false, "Other.cul"},
        {true, "Set.cul", false, "Other", "Other.cul", false, "Other.cul"},
    };
    SetLibraryPrompts(nullptr);  // the program's own "replace the library?" question
    const QByteArray strayBytes = [&] {
        const QString probe = apptest::Q(box.dir / "probe.cur");
        EXPECT_TRUE(WriteAuthor(probe, "Stray"));
        return libuitest::FileBytes(TextsOf(probe));
    }();
    int index = 0;
    for (const Row& row : rows) {
        const QString name = QStringLiteral("Round%1").arg(++index);
        SCOPED_TRACE(name.toStdString() + (row.tree ? " tree " : " list ") + row.item + " -> " + row.typed);
        ShowFolder(name, {"keep.cur"});
        const QString item = folder + '/' + row.item, renamed = folder + '/' + row.newName;
        if (QString(row.item).endsWith(".cur")) ASSERT_TRUE(libtest::WriteCursorFile(item, 3));
        else if (QString(row.item).endsWith(".cul")) ASSERT_TRUE(libuitest::WriteLibrary(item, libuitest::Named({"s"})));
        else ASSERT_TRUE(QDir().mkpath(item));
        if (row.existing) {
            ASSERT_TRUE(libuitest::WriteLibrary(renamed, libuitest::Named({"o"})));
            ASSERT_TRUE(WriteAuthor(renamed, "Replaced"));
        }
        Show(folder);
        // The list gives each item it shows a texts file: an item without one lost it meanwhile.
        if (row.ownTexts) ASSERT_TRUE(WriteAuthor(item, "Own"));
        else QFile::remove(TextsOf(item));

        box.prompts.messages.clear();
        std::vector<int> shown;
        onDialog = [&](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            if (d.GetTemplateId() == 1222) return QTest::mouseClick(d.GetDlgItem(kIdYes), Qt::LeftButton);
            static_cast<QDialog&>(d).reject();
        };
        const auto leaveStray = [&] {
            if (!row.stray) return;
            QFile stray(TextsOf(renamed));
            ASSERT_TRUE(stray.open(QIODevice::WriteOnly) && stray.write(strayBytes) == strayBytes.size());
        };
        if (row.tree) {
            ASSERT_TRUE(bar->Tree()->SelectPath(item, false));
            box.Frame().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
            bar->Tree()->setFocus();
            QTest::keyClick(bar->Tree(), Qt::Key_F6);
            ASSERT_TRUE(bar->Tree()->IsEditing());
            leaveStray();
            libtest::TypeTreeLabel(*bar->Tree(), row.typed);
        } else {
            Select({row.item});
            QTest::keyClick(Items(), Qt::Key_F6);
            QLineEdit* editor = nullptr;
            for (QLineEdit* edit : Items()->findChildren<QLineEdit*>())
                if (edit->isVisible()) editor = edit;
            ASSERT_TRUE(editor);
            leaveStray();
            editor->selectAll();
            QTest::keyClicks(editor, row.typed);
            QTest::keyClick(editor, Qt::Key_Return);
            if (row.stray)  // the refusal comes once the name's commit is over
                ASSERT_TRUE(QTest::qWaitFor([&] { return !box.prompts.messages.isEmpty(); }, orvtest::kEventWaitMs));
            QCoreApplication::processEvents();
        }
        onDialog = nullptr;

        EXPECT_EQ(shown, row.existing ? std::vector<int>{1222} : std::vector<int>{}) << "the replace question only";
        if (!row.stray) {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << Told().toStdString();
            EXPECT_FALSE(QFileInfo::exists(item));
            EXPECT_TRUE(QFileInfo::exists(renamed));
            if (row.existing) EXPECT_EQ(libuitest::LibraryNames(renamed), std::vector<std::string>{"s"});
            if (row.ownTexts) EXPECT_EQ(AuthorOf(renamed), "Own") << "its own texts went along";
            else EXPECT_FALSE(QFileInfo::exists(TextsOf(renamed))) << "no texts but its own";
            EXPECT_FALSE(QFileInfo::exists(TextsOf(item)));
        } else {
            EXPECT_TRUE(Told().contains(QStringLiteral("the texts file '%1' of another item is there")
                                            .arg(QFileInfo(TextsOf(renamed)).fileName())))
                << Told().toStdString();
            EXPECT_TRUE(QFileInfo::exists(item)) << "the item keeps its name";
            if (row.ownTexts) EXPECT_EQ(AuthorOf(item), "Own") << "and its own texts";
            else EXPECT_FALSE(QFileInfo::exists(TextsOf(item)));
            EXPECT_EQ(libuitest::FileBytes(TextsOf(renamed)), strayBytes) << "the other texts are left as they were";
            EXPECT_FALSE(QFileInfo::exists(renamed));
        }
    }
    SetLibraryPrompts(&box.libPrompts);
}

// An item dragged onto a folder of the list or of the tree, or cut (or copied) and pasted into another
// folder; while the drag or the cut is open another program leaves a texts file at the item's name
// in that folder. The item never takes those texts over and never puts its own over them: it stays
// where it was (a copy is taken back), the user is told, and the other texts are left as they
// were. Without such a file the item goes, and its own texts with it.
TEST_F(KeepWhatIsOwn, AMoveIntoAnotherFolderCarriesOnlyTheItemsOwnTexts) {
    enum class Way { drag, dragOntoTree, cutAndPaste, copyAndPaste };
    const struct Row {
        Way way;
        bool ownTexts;
        bool stray;  // a texts file left at the item's name in the other folder meanwhile
    } rows[] = {
        {Way::drag, false, true},         {Way::drag, true, true},         {Way::drag, true, false},
        {Way::drag, false, false},        {Way::dragOntoTree, false, true}, {Way::dragOntoTree, true, true},
        {Way::dragOntoTree, true, false}, {Way::cutAndPaste, false, true}, {Way::cutAndPaste, true, true},
        {Way::cutAndPaste, true, false},  {Way::cutAndPaste, false, false}, {Way::copyAndPaste, false, true},
        {Way::copyAndPaste, true, true},  {Way::copyAndPaste, true, false},
    };
    const QByteArray strayBytes = [&] {
        const QString probe = apptest::Q(box.dir / "probe.cur");
        EXPECT_TRUE(WriteAuthor(probe, "Stray"));
        return libuitest::FileBytes(TextsOf(probe));
    }();
    const char* const wayNames[] = {"drag onto a folder of the list", "drag onto a folder of the tree", "cut and paste",
                                    "copy and paste"};
    int index = 0;
    for (const Row& row : rows) {
        const QString name = QStringLiteral("Move%1").arg(++index);
        SCOPED_TRACE(name.toStdString() + " " + wayNames[static_cast<int>(row.way)] + (row.ownTexts ? ", own texts" : "") +
                     (row.stray ? ", a stray texts file" : ""));
        ASSERT_TRUE(QDir().mkpath(g_strLibrarianRoot + name + "/Sub"));
        ShowFolder(name, {"keep.cur", "arrow.cur"});
        const QString sub = folder + "/Sub", item = folder + "/arrow.cur", moved = sub + "/arrow.cur";
        ASSERT_TRUE(ListFollows("Sub", true));
        // The list gives each item it shows a texts file: an item without one lost it meanwhile.
        if (row.ownTexts) ASSERT_TRUE(WriteAuthor(item, "Own"));
        else QFile::remove(TextsOf(item));
        const auto leaveStray = [&] {
            if (!row.stray) return;
            QFile stray(TextsOf(moved));
            ASSERT_TRUE(stray.open(QIODevice::WriteOnly) && stray.write(strayBytes) == strayBytes.size());
        };
        box.prompts.messages.clear();
        if (row.way == Way::drag) {
            const int target = bar->FileList()->FindRowByName("Sub");
            ASSERT_GE(target, 0);
            libtest::DragListItem(*bar->FileList(), "arrow.cur", Items()->viewport(),
                                  Items()->visualRect(bar->FileList()->Model()->index(target, 0)).center(), {}, leaveStray);
        } else if (row.way == Way::dragOntoTree) {
            CLibTreeCtrl* tree = bar->Tree();
            QTreeWidgetItem* node = libtest::ShownChildOfSelected(*tree, QStringLiteral("Sub"));
            ASSERT_TRUE(node);
            libtest::DragListItem(*bar->FileList(), "arrow.cur", tree->viewport(), tree->visualItemRect(node).center(), {},
                                  leaveStray);
        } else {
            Select({"arrow.cur"});
            Type(row.way == Way::copyAndPaste ? Qt::Key_C : Qt::Key_X, Qt::ControlModifier);
            leaveStray();
            Show(sub);
            Items()->setFocus();
            Type(Qt::Key_V, Qt::ControlModifier);
        }
        const bool move = row.way != Way::copyAndPaste;
        if (!row.stray) {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << Told().toStdString();
            EXPECT_TRUE(QFileInfo::exists(moved));
            EXPECT_EQ(QFileInfo::exists(item), !move);
            if (row.ownTexts) EXPECT_EQ(AuthorOf(moved), "Own") << "its own texts went along";
            if (move) EXPECT_FALSE(QFileInfo::exists(TextsOf(item))) << "the texts went with it";
        } else {
            EXPECT_TRUE(Told().contains(QStringLiteral("the texts file '%1' of another item is there")
                                            .arg(QFileInfo(TextsOf(moved)).fileName())))
                << Told().toStdString();
            EXPECT_TRUE(QFileInfo::exists(item)) << "the item stays where it was";
            EXPECT_FALSE(QFileInfo::exists(moved)) << "nothing of it is in the other folder";
            if (row.ownTexts) EXPECT_EQ(AuthorOf(item), "Own") << "with its own texts";
            else EXPECT_NE(AuthorOf(item), "Stray") << "and no others";
            EXPECT_EQ(libuitest::FileBytes(TextsOf(moved)), strayBytes) << "the other texts are left as they were";
        }
    }
}
