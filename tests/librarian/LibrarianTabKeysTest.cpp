// Tab in the librarian's panes: alone it moves between the tree and the list; with Shift or Ctrl
// it does nothing (neither moves the focus backwards nor switches the document window). Shift+F6
// renames as F6 does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "common/EventWait.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/LibrarianTestSupport.h"
#include "ui/VtDialog.h"

namespace {

// Starts the program with the librarian as the one visible dock and two cursor documents open,
// then types keys and checks where the focus, the selections and the active document window end
// up. Keys go to whichever widget has the focus, so both tests begin with ClickItem, which puts it
// in the item list. From there a plain Tab leads into the tree.
struct LibrarianTab : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;

    // An ASSERT that fails here makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder + "/Sub1"));
        ASSERT_TRUE(QDir().mkpath(folder + "/Sub2"));
        for (const char* name : {"a.cur", "b.cur"}) ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + name));
        // Two document windows: Ctrl+Tab would switch between them.
        for (const char* name : {"one.cur", "two.cur"}) {
            const QString outside = apptest::Q(box.dir / name);
            ASSERT_TRUE(libtest::WriteCursorFile(outside));
            ASSERT_TRUE(box.app->OpenDocumentFile(outside));
        }
        libtest::ShowPathInFrame(box, *bar, folder);
        bar->FileList()->SetViewMode(3);
        box.Frame().activateWindow();
        // Qt reports no focus widget until the window is active, so the tests wait for the
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    // The librarian's registration is global and would outlast this fixture, so it is emptied once
    // the program has stopped.
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
    }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) { libtest::TypeInFrame(box.Frame(), key, modifiers); }
    void ClickItem(const char* name) {
        const int row = bar->FileList()->FindRowByName(name);
        ASSERT_GE(row, 0) << name;
        const QModelIndex index = bar->FileList()->Model()->index(row, 0);
        QTest::mouseClick(Items()->viewport(), Qt::LeftButton, {}, Items()->visualRect(index).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), Items());
    }
    // Empty when no row or several rows are selected, so comparing with a name also checks that
    // the selection is single.
    std::string SelectedItem() const {
        const std::vector<int> rows = bar->FileList()->SelectedRows();
        return rows.size() == 1 ? bar->FileList()->Model()->Element(rows.front())->m_strName : std::string();
    }
};

TEST_F(LibrarianTab, TabWithShiftOrCtrlDoesNothingInEitherPane) {
    // Shift+Tab can reach a widget as Key_Tab with Shift or as Key_Backtab, so both forms are
    // tried.
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } const cases[] = {
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        for (const bool tree : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tree ? " in the tree" : " in the item list"));
            ClickItem("a.cur");
            // The click leaves the focus in the list; plain Tab carries it to the tree while a.cur
            // stays selected.
            if (tree) Type(Qt::Key_Tab);
            QWidget* pane = tree ? static_cast<QWidget*>(bar->Tree()) : Items();
            ASSERT_EQ(QApplication::focusWidget(), pane);
            const QString treePath = bar->Tree()->GetSelectedPath();
            QMdiSubWindow* active = box.Frame().MdiArea()->activeSubWindow();
            ASSERT_TRUE(active);
            Type(c.key, c.modifiers);
            // QMdiArea can complete a Ctrl+Tab switch when Ctrl is released, so the release comes
            // before the active window is compared.
            if (c.modifiers & Qt::ControlModifier) QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
            EXPECT_EQ(QApplication::focusWidget(), pane);
            EXPECT_EQ(box.Frame().MdiArea()->activeSubWindow(), active);
            // Down moves in the pane that had the focus, never in the other one.
            Type(Qt::Key_Down);
            // The pane without the focus is the one checked: a Down that strayed into the list
            // would move from a.cur to b.cur.
            if (tree) EXPECT_EQ(SelectedItem(), "a.cur");
            else EXPECT_EQ(bar->Tree()->GetSelectedPath(), treePath);
            // Down in the tree may have left the folder, and the next round has to find a.cur in
            // the list again.
            libtest::ShowPathInFrame(box, *bar, folder);
        }
    }
    // Tab alone still goes from the list to the tree and back.
    ClickItem("a.cur");
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar->Tree());
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Items());
}

TEST_F(LibrarianTab, ShiftF6RenamesInPlace) {
    ClickItem("b.cur");
    Type(Qt::Key_F6, Qt::ShiftModifier);
    QLineEdit* editor = nullptr;
    // Only a visible line edit counts as the open rename box; without one the pointer stays null
    // and the test stops before using it.
    for (QLineEdit* edit : Items()->findChildren<QLineEdit*>())
        if (edit->isVisible()) editor = edit;
    ASSERT_TRUE(editor);
    // With the old name selected, typing replaces it, giving beam.cur and not a mix of both names.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("beam.cur"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(folder + "/beam.cur"));
    // The old name must be gone too, which tells a rename from a copy.
    EXPECT_FALSE(QFileInfo::exists(folder + "/b.cur"));
}

}  // namespace
