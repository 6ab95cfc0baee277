// Keys typed in the librarian's panes inside the program's frame: the librarian's own keys come
// before the menu keys of whatever window is active, and the Enter that ends a rename in the tree
// ends only the rename.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QToolBar>
#include <QToolButton>

#include <typeinfo>

#include "devices/PrintOptionsDialogs.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"
#include "ui/VtDialog.h"

namespace {

struct LibrarianKeys : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
    QStringList dialogs;  // the modal dialogs that opened, by class

    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder));
        SetModalDialogHook([this](CVtDialog& d) {
            dialogs << (dynamic_cast<CDialPrintOptionsLibrary*>(&d) ? "library print"
                        : dynamic_cast<CDialPrintOptionsList*>(&d) ? "item print"
                                                                    : typeid(d).name());
            static_cast<QDialog&>(d).reject();
        });
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Show(const QString& path) { libtest::ShowPathInFrame(box, *bar, path); }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    void Select(const QString& name) {
        const int row = bar->FileList()->FindRowByName(name.toStdString());
        ASSERT_GE(row, 0) << name.toStdString();
        Items()->setFocus();
        bar->FileList()->SelectRow(row, true);
    }
    // A key typed where the focus is, in the active frame.
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) {
        // The window system gives the activation back to the frame after a dialog.
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }
    QLineEdit* Editor(QWidget* in) const {
        for (QLineEdit* edit : in->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    qsizetype Windows() { return box.Frame().MdiArea()->subWindowList().size(); }
};

}  // namespace

// Del, F6 and Ctrl+P in the item list act on the librarian whatever document window is active:
// the file goes to Deleted Items, its name is edited in place, the item list's print options
// open; the active window's own commands on these keys (a library window's Remove Cursors,
// Rename and Print) never run.
TEST_F(LibrarianKeys, TheItemListsKeysActOnTheLibrarianWhateverWindowIsActive) {
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString library = box.Library("outside/other.cul", libuitest::Named({"x", "y"}));
    ASSERT_TRUE(libtest::WriteCursorFile(outside + "/pointer.cur"));
    enum Active { None, LibraryWindow, CursorWindow };
    for (Active active : {None, LibraryWindow, CursorWindow}) {
        SCOPED_TRACE(active);
        CFileCulView* libraryWindow = nullptr;
        if (active == LibraryWindow) ASSERT_TRUE(libraryWindow = box.Open(library));
        if (active == CursorWindow) ASSERT_TRUE(box.app->OpenDocumentFile(outside + "/pointer.cur"));
        const QString gone = QStringLiteral("gone%1.cur").arg(active), kept = QStringLiteral("kept%1.cur").arg(active);
        ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + gone));
        ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + kept));
        Show(folder);
        box.libPrompts.asked.clear();
        dialogs.clear();

        const auto trashCount = [] { return QDir(g_strLibrarianRoot + "Deleted Items").entryList(QDir::Files).size(); };
        const qsizetype trashed = trashCount();
        Select(gone);
        Type(Qt::Key_Delete);
        EXPECT_FALSE(QFileInfo::exists(folder + '/' + gone));
        EXPECT_GT(trashCount(), trashed);
        EXPECT_TRUE(dialogs.size() == 1 && dialogs.front().contains("DialDeletedItems")) << dialogs.join(' ').toStdString();
        dialogs.clear();

        Select(kept);
        Type(Qt::Key_F6);
        QLineEdit* editor = Editor(Items());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), kept);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();

        Select(kept);
        Type(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(dialogs, QStringList{"item print"});
        EXPECT_TRUE(box.libPrompts.asked.isEmpty()) << box.libPrompts.asked.join(' ').toStdString();
        if (libraryWindow) EXPECT_EQ(libraryWindow->List().GetCount(), 2);
        box.Frame().MdiArea()->closeAllSubWindows();
        apptest::FlushDeletes();
    }
}

// Ctrl+P is the librarian's Print in each of its panes: the tree and the item list print the
// folder, the cursor list the library.
TEST_F(LibrarianKeys, CtrlPPrintsWhereverTheLibrarianHasTheFocus) {
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/a.cur"));
    ASSERT_TRUE(libuitest::WriteLibrary(folder + "/set.cul", libuitest::Named({"x", "y"})));
    Show(folder);
    bar->Tree()->setFocus();
    Type(Qt::Key_P, Qt::ControlModifier);
    Select("a.cur");
    Type(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, (QStringList{"item print", "item print"}));

    dialogs.clear();
    Show(folder + "/set.cul");
    ASSERT_EQ(bar->LibraryShownState(), 1);
    bar->Cursors()->setFocus();
    Type(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, QStringList{"library print"});
}

// Esc in the tree hides the librarian (once: it does not come back at once).
TEST_F(LibrarianKeys, EscInTheTreeHidesTheLibrarian) {
    Show(folder);
    bar->Tree()->setFocus();
    Type(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisibleTo(&box.Frame()));
}

// The folder bar's Rename on a library of the tree, ended with Enter: the file is renamed and
// nothing opens; with a taken name the question comes and No leaves both files. A collapsed folder
// renamed with Enter stays collapsed.
TEST_F(LibrarianKeys, TheEnterThatEndsARenameInTheTreeDoesNothingElse) {
    ASSERT_TRUE(libuitest::WriteLibrary(folder + "/LibA.cul", libuitest::Named({"a"})));
    ASSERT_TRUE(libuitest::WriteLibrary(folder + "/Taken.cul", libuitest::Named({"t"})));
    ASSERT_TRUE(QDir().mkpath(folder + "/Shut/Inner"));
    Show(folder);
    CLibTreeCtrl* tree = bar->Tree();
    const qsizetype windows = Windows();
    QToolButton* rename = nullptr;
    for (QToolBar* toolbar : bar->findChildren<QToolBar*>())
        for (QAction* a : toolbar->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 33123)
                rename = qobject_cast<QToolButton*>(toolbar->widgetForAction(a));
    ASSERT_TRUE(rename);
    const auto renameTo = [&](const QString& path, const QString& text) {
        Show(path);
        tree->setFocus();
        QTest::mouseClick(rename, Qt::LeftButton);
        QLineEdit* editor = Editor(tree);
        ASSERT_TRUE(editor) << path.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        bar->IdleStep();
    };

    renameTo(folder + "/LibA.cul", "LibB.cul");
    EXPECT_TRUE(QFileInfo::exists(folder + "/LibB.cul"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/LibA.cul"));
    EXPECT_EQ(tree->GetSelectedText(), "LibB.cul");
    EXPECT_EQ(Windows(), windows);

    box.libPrompts.overwriteAnswer = 7;  // No
    renameTo(folder + "/LibB.cul", "Taken.cul");
    EXPECT_EQ(box.libPrompts.asked, QStringList{"overwrite:" + folder + "/Taken.cul"});
    EXPECT_TRUE(QFileInfo::exists(folder + "/LibB.cul"));
    EXPECT_EQ(libuitest::LibraryNames(folder + "/Taken.cul"), std::vector<std::string>{"t"});
    EXPECT_EQ(Windows(), windows);

    renameTo(folder + "/Shut", "Closed");
    EXPECT_TRUE(QFileInfo::exists(folder + "/Closed/Inner"));
    ASSERT_EQ(tree->GetSelectedText(), "Closed");
    EXPECT_FALSE(tree->SelectedItem()->isExpanded());
    EXPECT_EQ(Windows(), windows);
}
