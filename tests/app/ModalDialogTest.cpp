// What the main window does while a modal dialog runs over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "MenuWalkSupport.h"

using apptest::AppSandbox;

namespace {

class ModalDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        apptest::SpyOnRoute(box.Frame(), *box.app, &spy);
    }
    void TearDown() override {
        apptest::SpyOnRoute(box.Frame(), *box.app, nullptr);
        box.Stop();
    }
    AppSandbox box;
    apptest::CommandSpy spy;
};

}  // namespace

// The user has the File menu open when a question comes up (a dialog started by the program, not
// by the menu). Letters typed then go to the question: the menu is closed, and neither its items'
// letters nor the main window's keys or menu keys start a command beneath the question. Once it
// is answered the keys work again.
TEST_F(ModalDialogTest, NoCommandOfTheWindowBeneathStartsWhileADialogRuns) {
    QMenuBar* bar = box.Frame().MenuBar();
    QAction* title = bar->actions().value(0);
    ASSERT_TRUE(title && title->menu());
    QMenu* file = title->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_EQ(QApplication::activePopupWidget(), file);

    QWidget* beneath = QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame();
    bool asked = false, menuClosed = false, menuOpened = true;
    QDialog question(&box.Frame());
    QTimer::singleShot(0, &question, [&] { question.exec(); });
    QTimer::singleShot(50, &question, [&] {
        asked = QApplication::activeModalWidget() == &question;
        menuClosed = !file->isVisible() && !QApplication::activePopupWidget();
        // "l" is Close All's letter in the File menu, Ctrl+Shift+F4 its key.
        QTest::keyClick(file, Qt::Key_L);
        QTest::keyClick(beneath, Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(beneath, Qt::Key_F, Qt::AltModifier);
        menuOpened = file->isVisible();
        question.reject();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !question.isVisible(); }));
    EXPECT_TRUE(menuClosed) << "the open menu closed when the question came up";
    EXPECT_FALSE(menuOpened) << "Alt+F opened a menu beneath the question";
    EXPECT_EQ(spy.seen, std::vector<int>{}) << "a command started beneath the question";

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame(), Qt::Key_F4,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(spy.seen, std::vector<int>{33371}) << "the key works once the question is answered";
}
