// The context menu asked from the keyboard in the File Browser: Shift+F10 opens it, and it comes
// at the item the keys work on (the list's selected file, the tree's folder), never at the mouse
// pointer, in the list and the tree alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "AppTestSupport.h"
#include "common/EventWait.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"

using namespace browsetest;

namespace {

// The place of the pop-up menu `ask` opens on the screen, taken and closed as it opens (the menu
// runs its own loop before `ask` returns); none when no menu opens.
std::optional<QRect> MenuPlaceOf(const std::function<void()>& ask) {
    std::optional<QRect> place;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        place = menu->geometry();
        menu->close();
    });
    poll.start();
    ask();
    return place;
}

}  // namespace

TEST(KeyboardContextMenu, OpensAtTheItemTheKeysWorkOn) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const fs::path shown = box.dir / "Shown";
    fs::create_directories(shown / "Inner");
    for (const char* name : {"a.png", "b.png", "c.png"})
        orvtest::WriteAll(shown / name, cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    g_settings.ExplorerThumbnailSize = 2;  // small rows: the items near the window's top
    CExplorerView* view = OpenBrowserWithAllSelected(box, shown, 4);
    ASSERT_NE(view, nullptr);
    box.Frame().show();
    CExplorerListCtrl& list = *view->List();
    QAbstractItemView* items = list.CurrentView();
    CExplorerTreeCtrl* tree = view->Tree();

    enum class Key { shiftF10, menuKey };
    struct Case {
        const char* what;
        bool inTree;
        Key key;
    } const cases[] = {
        {"list, Shift+F10", false, Key::shiftF10},
        {"list, the Menu key", false, Key::menuKey},
        {"tree, Shift+F10", true, Key::shiftF10},
        {"tree, the Menu key", true, Key::menuKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's menu is gone and the window is the active one again.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (QApplication::activePopupWidget()) return false;
            if (QApplication::activeWindow() != &box.Frame()) QApplication::setActiveWindow(&box.Frame());
            return QApplication::activeWindow() == &box.Frame();
        }));
        QAbstractItemView* pane = c.inTree ? static_cast<QAbstractItemView*>(tree) : items;
        // The user clicks the item once it is in sight: on a busy machine the tree scrolls to the
        // shown folder some time after the window appears.
        const auto indexOfCase = [&] {
            return c.inTree ? tree->currentIndex() : list.Model()->index(list.FindRowByName("b.png"), 0);
        };
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return pane->viewport()->rect().contains(pane->visualRect(indexOfCase()).center());
        }, orvtest::kEventWaitMs)) << "the item never came in sight";
        const QModelIndex index = indexOfCase();
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->visualRect(index).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pane; }))
            << "the click gave it the keyboard; it is with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The pointer rests far from the item, in a corner of the window.
        const QPoint pointer = box.Frame().mapToGlobal(QPoint(box.Frame().width() - 5, box.Frame().height() - 5));
        QCursor::setPos(pointer);
        const QRect shownPart = pane->visualRect(index) & pane->viewport()->rect();
        const QRect item(pane->viewport()->mapToGlobal(shownPart.topLeft()), shownPart.size());

        const std::optional<QRect> place = MenuPlaceOf([&] {
            if (c.key == Key::shiftF10) {
                QTest::keyClick(pane, Qt::Key_F10, Qt::ShiftModifier);
            } else {
                // What the window system hands the program for the Menu key: a keyboard context
                // menu at the pointer, to the widget with the keyboard.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, pane->mapFromGlobal(QCursor::pos()), QCursor::pos());
                QApplication::sendEvent(pane, &event);
            }
        });
        if (!place) {
            ADD_FAILURE() << "no menu opened";
            continue;
        }
        // A corner of the menu at the middle of the item: its left one in the screen's left half,
        // its right one in the other; the screen may push it up to fit.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int x = item.center().x() >= screen.center().x() ? item.center().x() - place->width() : item.center().x();
        EXPECT_NEAR(place->x(), x, 2) << "pointer " << pointer.x();
        const int y = std::min(item.center().y(), screen.bottom() + 1 - place->height());
        EXPECT_NEAR(place->y(), y, 2) << "pointer " << pointer.y();
    }
}
