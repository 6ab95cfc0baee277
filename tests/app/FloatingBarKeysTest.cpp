// Shift+F10 and the Menu key in a bar of the main window (a tree, as the Librarian's), docked or
// floating beside the window: the tree's context menu is asked for at its selected item, never at
// the mouse pointer, and not at all in neither.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDockWidget>
#include <QTest>
#include <QTreeWidget>

#include <optional>

#include "AppTestSupport.h"
#include "common/EventWait.h"

namespace {

// A tree that records where its context menus are asked for, on the screen.
class MenuTree : public QTreeWidget {
public:
    std::optional<QPoint> asked;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        asked = event->globalPos();
        event->accept();
    }
};

}  // namespace

TEST(FloatingBarKeys, ShiftF10AndTheMenuKeyAskForTheMenuAtTheSelectedItem) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    auto* dock = new QDockWidget(QStringLiteral("Folders"), &box.Frame());
    dock->setObjectName(QStringLiteral("Folders"));
    auto* tree = new MenuTree;
    for (const char* name : {"Arrows", "Hands", "Busy", "Text"}) tree->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    dock->setWidget(tree);
    box.Frame().addDockWidget(Qt::LeftDockWidgetArea, dock);

    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        dock->setFloating(floating);
        dock->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dock->window()));
        for (const bool menuKey : {false, true}) {
            SCOPED_TRACE(menuKey ? "the Menu key" : "Shift+F10");
            QApplication::setActiveWindow(dock->window());
            const QRect item = tree->visualItemRect(tree->topLevelItem(2));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, item.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tree; }, orvtest::kEventWaitMs));
            ASSERT_EQ(tree->currentItem(), tree->topLevelItem(2));
            // The pointer rests in a corner of the main window, far from the item.
            QCursor::setPos(box.Frame().mapToGlobal(QPoint(box.Frame().width() - 3, box.Frame().height() - 3)));
            tree->asked.reset();
            if (menuKey) {
                // What the window system hands the program for the Menu key: a keyboard context
                // menu at the pointer, to the widget with the keyboard.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, tree->mapFromGlobal(QCursor::pos()), QCursor::pos());
                QApplication::sendEvent(tree, &event);
            } else {
                QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
            }
            ASSERT_TRUE(tree->asked.has_value()) << "no menu asked for";
            EXPECT_EQ(*tree->asked, tree->viewport()->mapToGlobal(item.center()));
        }
    }
}
