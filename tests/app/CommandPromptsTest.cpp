// Every command the user can point at, on a toolbar button or in a menu, tells what it does: a
// tooltip on the button and a text in the status bar while the pointer rests on it.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <set>

#include "AppTestSupport.h"
#include "EditorKinds.h"
#include "app/VantrelMDI.h"
#include "bars/CommandActions.h"
#include "bars/MenuBar.h"
#include "bars/MenuResource.h"
#include "bars/PopupMenus.h"
#include "platform/CommandRouter.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"

namespace {

// Ids of the items that lists fill at run time (recent files, editors), not commands.
bool IsListItem(int id) { return id >= 33900 || (id >= 50500 && id < 50700); }

void CollectCommands(const std::vector<MenuEntry>& entries, std::set<int>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.IsPopup()) CollectCommands(e.children, ids);
        else if (!e.separator && !IsListItem(e.id)) ids.insert(e.id);
    }
}

int CommandId(const QAction* a) {
    bool ok = false;
    const int id = a->property(CCommandRouter::kCommandIdProperty).toInt(&ok);
    return ok ? id : 0;
}

}  // namespace

// The texts themselves: every command of every menu bar, pop-up and window toolbar has both.
TEST(CommandPrompts, EveryMenuAndToolbarCommandHasStatusTextAndTooltip) {
    apptest::AppSandbox box;  // the program's start makes every menu resource known
    ASSERT_TRUE(box.StartWithoutNewProject());
    std::set<int> ids;
    for (const int menu : {1, 102, 103, 104, 106, 110, 111, 112, 113, 115}) CollectCommands(LoadMenuResource(menu), ids);
    for (int popup = 0; popup < 45; ++popup) CollectCommands(LoadPopupEntries(popup), ids);
    for (const int bar : {102, 103, 104, 106, 110, 111, 112, 113, 115})
        for (const int id : FrameToolbarCommands(bar))
            if (id) ids.insert(id);
    ASSERT_GT(ids.size(), 300u);
    for (const int id : ids) {
        EXPECT_FALSE(CommandStatusText(id).trimmed().isEmpty()) << id << " has no status text";
        EXPECT_FALSE(CommandToolTip(id).trimmed().isEmpty()) << id << " has no tooltip";
    }
}

// In each kind of window, each button of each toolbar shown shows its tooltip, and resting the
// pointer on it writes its status text; each item of the window's menus carries its status text.
TEST(CommandPrompts, ButtonsAndMenusOfEveryWindowKindTellWhatTheyDo) {
    apptest::EditorKinds kinds;
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = apptest::Q(box.dir / "pic.png");
    ASSERT_TRUE(image.save(png));
    QDir().mkpath(apptest::Q(box.dir / "folder"));
    const QString files[] = {box.CursorFile("a.cur"), box.CursorFile("b.ani"), apptest::Q(box.dir / "folder"), png};
    CMainFrame& frame = box.Frame();
    frame.show();
    std::set<int> windowsWithBars;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        const int resource = doc->GetDocTemplate()->GetResourceId();
        QCoreApplication::processEvents();

        CMDIChildWnd* child = frame.ActiveChildFrame();
        ASSERT_NE(child, nullptr);
        for (QToolBar* bar : child->findChildren<QToolBar*>()) {
            if (!bar->isVisible()) continue;
            windowsWithBars.insert(resource);
            for (QAction* a : bar->actions()) {
                const int id = CommandId(a);
                if (!id || a->isSeparator()) continue;
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                if (!button || !button->isVisible()) continue;
                EXPECT_FALSE(button->toolTip().isEmpty() || button->toolTip().startsWith('#'))
                    << "window " << resource << ", button " << id << ": tooltip \"" << button->toolTip().toStdString() << '"';
                frame.statusBar()->clearMessage();
                QTest::mouseMove(button, button->rect().center());
                QCoreApplication::processEvents();
                EXPECT_EQ(frame.statusBar()->currentMessage(), CommandStatusText(id)) << "window " << resource << ", button " << id;
                QTest::mouseMove(frame.MenuBar(), QPoint(1, 1));
            }
        }

        std::vector<QMenu*> menus;
        for (QAction* top : frame.MenuBar()->actions())
            if (top->menu()) menus.push_back(top->menu());
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            emit menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                if (a->menu()) {
                    menus.push_back(a->menu());
                    continue;
                }
                const int id = CommandId(a);
                if (!id || a->isSeparator() || IsListItem(id)) continue;
                EXPECT_FALSE(a->statusTip().isEmpty()) << "window " << resource << ", menu item " << id;
            }
        }
    }
    EXPECT_EQ(windowsWithBars.size(), std::size(files)) << "every window kind here has a toolbar of its own";
}
