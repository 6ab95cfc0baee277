// The drawing tools in the real main frame: the Draw bar, the tool objects and the colour state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QTimer>
#include <QMenu>

#include "app/AppTestSupport.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/ui/DrawToolBar.h"

using namespace apptest;

namespace {

TEST(MainFrameTools, DrawBarToolsAndColourStateLiveWithTheProgram) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    CMainFrame& frame = sandbox.Frame();
    QDockWidget* dock = frame.DrawToolBar();
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->property("ctrlId").toInt(), 1001);
    EXPECT_EQ(frame.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    auto* bar = qobject_cast<CDrawToolBar*>(dock->widget());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetColumnCount(), 6);
    for (CDrawTool* tool : g_pDrawTools) EXPECT_TRUE(tool);

    ASSERT_TRUE(frame.ColorModel());
    EXPECT_EQ(GetColorBarModel(), frame.ColorModel());
    EXPECT_TRUE(QFileInfo::exists(Q(sandbox.dir / "data" / "Color Swatches" / "SillaretSwatches")));
    SetForegroundColor(0x123456, 77);
    sandbox.Stop();
    EXPECT_EQ(g_pDrawTools[0], nullptr);
    EXPECT_EQ(GetColorBarModel(), nullptr);
    EXPECT_EQ(GetAppProfile().GetProfileInt("colors", "FgOpacity", 0), 77);
    EXPECT_EQ(GetAppProfile().GetProfileString("colors", "SavedFgRGBColor"), QString::number(0x123456));

    // The next start reads them back.
    ASSERT_TRUE(sandbox.Start());
    EXPECT_EQ(GetForegroundColor(), 0x123456u);
    EXPECT_EQ(GetForegroundOpacity(), 77);
}

TEST(MainFrameTools, ContextMenuIsPopupSevenOfTheCollection) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    auto* bar = qobject_cast<CDrawToolBar*>(sandbox.Frame().DrawToolBar()->widget());
    ASSERT_TRUE(bar);
    QMenu* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown) {
            QStringList texts;
            for (QAction* a : shown->actions())
                if (!a->isSeparator()) texts << a->text();
            EXPECT_EQ(texts.size(), 10);
            EXPECT_TRUE(texts.contains(QStringLiteral("Drawing Tools")));
            shown->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &event);
    EXPECT_TRUE(shown);
}

}  // namespace
