#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ProfileStore.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using apptest::AppSandbox;

namespace {

class MenuLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        ASSERT_TRUE(box.Start());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
    }
    void TearDown() override { box.Stop(); }
    AppSandbox box;
};

// While the dialog of a menu command is up, the program loses the focus to another program and
// gets it back; the user then closes the dialog with Escape.
// `menusKept`: the menu bar showed the same menus while the focus was away.
void LeaveAndComeBackThenEscape(QMenuBar* bar, bool* seen, bool* menusKept) {
    QTimer::singleShot(50, [bar, seen, menusKept] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        *seen = true;
        // What the window system delivers when another program takes the focus and gives it back.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::setActiveWindow(nullptr);
        const QList<QAction*> before = bar->actions();
        QApplication::sendEvent(qApp, &deactivate);
        QApplication::processEvents();
        *menusKept = bar->actions() == before;
        QEvent activate(QEvent::ApplicationActivate);
        QApplication::setActiveWindow(dialog);
        QApplication::sendEvent(qApp, &activate);
        QApplication::processEvents();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

}  // namespace

// A document window is active, so its own menus are on the bar; losing and regaining the focus
// while a menu's command holds a modal dialog must leave that menu alive under the command, and
// the frame must go away cleanly afterwards (the sanitizers watch both).
TEST_F(MenuLifetimeTest, FocusLostDuringMenuCommandKeepsItsMenu) {
    ASSERT_NE(box.app->OpenDocumentFile(box.CursorFile("a.cur")), nullptr);
    QApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool seen = false, menusKept = false;
        LeaveAndComeBackThenEscape(box.Frame().MenuBar(), &seen, &menusKept);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57664));  // Help > About
        EXPECT_TRUE(seen) << "the About box was shown modally";
        EXPECT_TRUE(menusKept) << "the menus flipped when the program lost the focus";
        QApplication::processEvents();
        apptest::FlushDeletes();
        // The heartbeat's pass over the commands still finds its actions.
        box.Frame().UpdateUiOnTimer();
    }
    // The document window's menus are still on the bar, with their commands.
    EXPECT_NE(apptest::MenuAction(box.Frame(), 57664), nullptr);
    box.Stop();
}
