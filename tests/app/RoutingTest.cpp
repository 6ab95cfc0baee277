#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <set>

#include "AppTestSupport.h"
#include "app/LibrarianBarBase.h"
#include "app/ShellView.h"
#include "bars/MenuBar.h"
#include "bars/StatusLayouts.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"

using apptest::AppSandbox;

namespace {

QStringList g_log;
std::set<int> g_barDisabled;  // the bar's update handlers that disable their item

// A librarian bar that records what reaches it.
class FakeLibrarian : public CLibrarianBarBase {
public:
    explicit FakeLibrarian(QWidget* parent) : CLibrarianBarBase(parent) {
        list = new QListWidget(this);
        tree = new QTreeWidget(this);
        cursors = new QListWidget(this);
        addCommandRange(32700, 50599, [](int id) {
            g_log << QStringLiteral("bar:%1").arg(id);
            return true;
        });
        // The bar enables what it has, except the Open With commands of an empty selection.
        addUpdateRange(32700, 50599, [](CCmdUI& ui) { ui.Enable(ui.m_nID < 50500 && !g_barDisabled.count(ui.m_nID)); });
    }
    QWidget* ThumbnailList() const override { return list; }
    QWidget* FolderTree() const override { return tree; }
    QWidget* CursorList() const override { return cursors; }
    QListWidget* list;
    QTreeWidget* tree;
    QListWidget* cursors;
};

class RoutedDoc : public CDocument {};

// A document view that knows the view-level commands Delete (enabled), Copy, Cut, Paste, Print,
// Print Preview (no update handlers: enabled by their command handlers) and Open With.
class RoutedView : public CView, public CShellView {
public:
    RoutedView() {
        for (const int id : {32841, 32833, 32836, 33065, 32900, 57609, 50610})
            addCommand(id, [id] { g_log << QStringLiteral("view:%1").arg(id); });
        addUpdate(32841, [](CCmdUI& ui) { ui.Enable(true); });
    }
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::cursorLibrary; }
};

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLibrarianBar([](QWidget* parent) { return new FakeLibrarian(parent); });
        RegisterDocumentKind(kTplCursorLibrary, {[] { return new RoutedDoc; }, [] { return new RoutedView; }, {}});
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        ASSERT_TRUE(box.Start());
        bar = dynamic_cast<FakeLibrarian*>(box.Frame().LibrarianBar());
        ASSERT_NE(bar, nullptr);
        CDocument* doc = box.app->OpenTemplate(kTplCursorLibrary);
        ASSERT_NE(doc, nullptr);
        view = doc->GetFirstView();
        box.Frame().SetFocusProvider([this] { return focus; });
        g_log.clear();
        g_barDisabled.clear();
    }
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
        RegisterDocumentKind(kTplCursorLibrary, {});
        RegisterDocumentKind(kTplStaticCursor, {});
    }
    QWidget* FocusOf(const QString& where) {
        if (where == "L") return bar->list;
        if (where == "T") return bar->tree;
        if (where == "C") return bar->cursors;
        if (where == "edit") return box.Frame().RecentlyUsedBox()->lineEdit();
        return view;
    }
    bool Enabled(int id) {
        CCmdUI ui(id);
        box.Frame().Router().updateCommand(ui);
        return ui.m_bEnabled;
    }
    AppSandbox box;
    FakeLibrarian* bar = nullptr;
    CView* view = nullptr;
    QWidget* focus = nullptr;
};

}  // namespace

// Every command kind against the focus (in the bar's lists or not) and the bar's visibility.
TEST_F(RoutingTest, CommandTable) {
    struct Case {
        int id;
        QString focus;
        bool barVisible;
        QString reached;  // what got the command, "" for nothing
    };
    const Case cases[] = {
        // Shared commands: the bar only with the focus in its lists of that command.
        {32843, "T", true, "bar:32842"},
        {32843, "C", true, "bar:32842"},
        {32843, "view", true, "view:32841"},
        {32843, "T", false, "view:32841"},
        {32835, "T", true, "bar:32834"},
        {32835, "C", true, "view:32833"},  // Copy does not take the cursor list
        {33116, "L", true, "bar:32993"},
        {33111, "view", true, ""},  // nothing on the route knows 33112
        {32915, "T", true, ""},     // Print Preview has no bar operation
        {50510, "L", true, "bar:50560"},
        {50510, "view", true, "view:50610"},
        // Bar-only commands: whenever the bar is visible, wherever the focus.
        {33022, "view", true, "bar:33022"},
        {33022, "T", false, ""},
        // Commands the bar always takes.
        {33181, "view", false, "bar:33181"},
        {50555, "view", false, "bar:50555"},  // shows the bar first
    };
    for (const Case& c : cases) {
        box.Frame().ShowLibrarian(c.barVisible);
        focus = FocusOf(c.focus);
        g_log.clear();
        box.Frame().RouteCommand(c.id);
        EXPECT_EQ(g_log.join(','), c.reached) << c.id << " focus " << c.focus.toStdString() << " bar " << c.barVisible;
    }
    EXPECT_TRUE(box.Frame().IsLibrarianVisible()) << "Open Item With showed the hidden bar";
}

TEST_F(RoutingTest, UpdateTable) {
    struct Case {
        int id;
        QString focus;
        bool barVisible;
        bool enabled;
    };
    const Case cases[] = {
        {33022, "view", false, false},  // bar commands are off while the bar is hidden
        {33022, "view", true, true},
        {32843, "view", true, true},    // mirrors the view's Delete
        {32835, "view", true, true},    // the view has a Copy handler
        {33111, "view", true, false},   // no handler of 33112 anywhere
        {33116, "T", true, true},       // Refresh in the bar: always
        {32915, "T", true, false},      // Print Preview in the bar: never
        {50510, "L", true, false},      // the bar's own answer
        {33067, "edit", false, true},   // the edit field takes Paste
        {32838, "edit", true, true},
    };
    for (const Case& c : cases) {
        box.Frame().ShowLibrarian(c.barVisible);
        focus = FocusOf(c.focus);
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id << " focus " << c.focus.toStdString() << " bar " << c.barVisible;
    }
}

// The keyboard's browser keys follow the same rule as the toolbar's pages.
TEST_F(RoutingTest, BrowserKeys) {
    box.Frame().ShowLibrarian(true);
    focus = bar->tree;
    box.Frame().OnAppCommand(1);
    box.Frame().OnAppCommand(3);
    focus = view;
    box.Frame().OnAppCommand(2);
    EXPECT_EQ(g_log, (QStringList{"bar:32812", "bar:32993"})) << "the view knows no page commands";
}

TEST_F(RoutingTest, EditFieldAndLibrarianToggle) {
    QLineEdit* edit = box.Frame().RecentlyUsedBox()->lineEdit();
    edit->setText("abc");
    edit->selectAll();
    focus = edit;
    box.Frame().RouteCommand(32843);  // Edit/Delete clears the selected text
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(g_log.isEmpty());

    box.Frame().ShowLibrarian(true);
    box.Frame().RouteCommand(33254);
    EXPECT_FALSE(box.Frame().IsLibrarianVisible());
    EXPECT_EQ(g_settings.LibrarianVisible, 0);
    box.Frame().RouteCommand(33254);
    EXPECT_TRUE(box.Frame().IsLibrarianVisible());
    EXPECT_EQ(g_settings.LibrarianVisible, 1);
    CCmdUI ui(33254);
    box.Frame().Router().updateCommand(ui);
    EXPECT_EQ(ui.m_nCheck, 1);
}

// A menu worked from the keyboard takes the keyboard focus while it is open; the states it shows
// (brought up to date by the heartbeat meanwhile) are those of the place the user left: with the
// focus in the librarian's folder tree, the bar's answers, not the cursor window's.
TEST_F(RoutingTest, MenuStatesFollowTheFocusTheUserLeft) {
    RegisterDocumentKind(kTplStaticCursor, {[] { return new RoutedDoc; }, [] { return new RoutedView; }, {}});
    ASSERT_NE(box.app->OpenTemplate(kTplStaticCursor), nullptr);
    box.Frame().SetFocusProvider({});
    box.Frame().ShowLibrarian(true);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    // The bar has nothing to print, copy, cut or paste.
    g_barDisabled = {32912, 32834, 32837, 33066};
    QTest::mouseClick(bar->tree->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), bar->tree);
    box.Frame().StartTimer();

    struct Case {
        int id;
        const char* item;
        Qt::Key menu;  // the letter of its menu on the bar
    };
    // Every one of them enabled in the cursor window; each disabled with the focus in the tree.
    const Case cases[] = {{32913, "File > Print", Qt::Key_F},
                          {32915, "File > Print Preview", Qt::Key_F},
                          {32838, "Edit > Cut", Qt::Key_E},
                          {32835, "Edit > Copy", Qt::Key_E},
                          {33067, "Edit > Paste", Qt::Key_E}};
    for (const Case& c : cases) {
        QTest::keyClick(QApplication::focusWidget(), c.menu, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << c.item;
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == c.id) item = a;
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_NE(QApplication::focusWidget(), bar->tree) << "the open menu has the keyboard";
        QTest::qWait(400);  // heartbeat passes over the commands
        EXPECT_FALSE(item->isEnabled()) << c.item;
        EXPECT_EQ(box.Frame().StatusLayout(), kStatusLibrarianPreview) << c.item;
        // Escape closes the menu, the second one leaves the menu bar.
        CMenuBar* menuBar = box.Frame().MenuBar();
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menuBar->TrackingState() == CMenuBar::kTrackButton; })) << c.item;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(menuBar->TrackingState(), CMenuBar::kTrackNone) << c.item;
        ASSERT_EQ(QApplication::focusWidget(), bar->tree) << c.item;
    }
    box.Frame().StopTimer();
}
