// The main frame's Window menu with many document windows: its number keys choose one window each.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <vector>

#include "app/AppTestSupport.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"

using namespace apptest;

namespace {

QMdiSubWindow* FrameOf(CDocument* doc) {
    CView* view = doc ? doc->GetFirstView() : nullptr;
    return view ? view->GetParentFrame() : nullptr;
}

// Alt+W where the focus is, as the user presses it; the menu it opened.
QMenu* OpenWindowList(QWidget* frame) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : frame, Qt::Key_W, Qt::AltModifier);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList Listed(QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions())
        if (a->property("mdiChild").toBool() && !a->isSeparator()) items << a->text();
    return items;
}

// With more than nine windows, 1 still chooses the first window (not a step between "1" and "10",
// "11", ...), and the windows after the ninth are listed without a key of their own.
TEST(WindowListKeys, NumberKeysChooseOneWindowWithMoreThanNine) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QMdiArea* area = frame.MdiArea();

    std::vector<QMdiSubWindow*> windows;
    for (int i = 1; i <= 12; ++i) {
        QImage image(4 + i, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString png = Q(box.dir / ("p" + std::to_string(i) + ".png"));
        ASSERT_TRUE(image.save(png));
        QMdiSubWindow* w = FrameOf(box.app->OpenDocumentFile(png));
        ASSERT_NE(w, nullptr) << i;
        windows.push_back(w);
    }
    area->setActiveSubWindow(windows.back());
    QApplication::processEvents();

    struct Press {
        Qt::Key key;
        int window;  // 0-based, the one that must become active
    };
    for (const Press press : {Press{Qt::Key_1, 0}, Press{Qt::Key_9, 8}, Press{Qt::Key_1, 0}}) {
        SCOPED_TRACE(press.window);
        QMenu* menu = OpenWindowList(&frame);
        ASSERT_NE(menu, nullptr);
        const QStringList items = Listed(menu);
        ASSERT_EQ(items.size(), 12) << items.join(" | ").toStdString();
        EXPECT_TRUE(items[0].startsWith(QStringLiteral("&1  "))) << items[0].toStdString();
        EXPECT_TRUE(items[8].startsWith(QStringLiteral("&9  "))) << items[8].toStdString();
        EXPECT_TRUE(items[9].startsWith(QStringLiteral("10  "))) << items[9].toStdString();
        EXPECT_TRUE(items[11].startsWith(QStringLiteral("12  "))) << items[11].toStdString();
        QTest::keyClick(menu, press.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 2000))
            << "the key chose an item and closed the menu";
        EXPECT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == windows[press.window]; }, 2000));
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}

}  // namespace
