// The drawing tools in the real main frame: the Draw bar, the tool objects and the colour state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QTimer>
#include <QMenu>
#include <functional>
#include <map>

#include "app/AppTestSupport.h"
#include "platform/CommandRouter.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/ui/DrawToolBar.h"

using namespace apptest;

namespace {

// The program is started twice in one sandbox, so what the first run writes to the settings when
// it stops is what the second run reads.
TEST(MainFrameTools, DrawBarToolsAndColourStateLiveWithTheProgram) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    CMainFrame& frame = sandbox.Frame();
    QDockWidget* dock = frame.DrawToolBar();
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->property("ctrlId").toInt(), 1001);
    EXPECT_EQ(frame.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    auto* bar = qobject_cast<CDrawToolBar*>(dock->widget());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetColumnCount(), 6);
    for (CDrawTool* tool : g_pDrawTools) EXPECT_TRUE(tool);

    ASSERT_TRUE(frame.ColorModel());
    // The global accessor has to give the frame's own model, not a second one, or colours set
    // through the global functions would miss the bar.
    EXPECT_EQ(GetColorBarModel(), frame.ColorModel());
    EXPECT_TRUE(QFileInfo::exists(Q(sandbox.dir / "data" / "Color Swatches" / "SillaretSwatches")));
    SetForegroundColor(0x123456, 77);
    sandbox.Stop();
    // The tools and the model end with the frame, so the global pointers must be cleared with
    // them; a stale one would point at a destroyed object.
    EXPECT_EQ(g_pDrawTools[0], nullptr);
    EXPECT_EQ(GetColorBarModel(), nullptr);
    EXPECT_EQ(GetAppProfile().GetProfileInt("colors", "FgOpacity", 0), 77);
    // The colour is stored as decimal text, here 1193046.
    EXPECT_EQ(GetAppProfile().GetProfileString("colors", "SavedFgRGBColor"), QString::number(0x123456));

    // The next start reads them back.
    ASSERT_TRUE(sandbox.Start());
    EXPECT_EQ(GetForegroundColor(), 0x123456u);
    EXPECT_EQ(GetForegroundOpacity(), 77);
}

// Right-clicks the Draw bar and hands the menu, as it shows, to `inspect`; false when none opened.
bool OpenDrawBarMenu(CDrawToolBar* bar, const std::function<void(QMenu*)>& inspect) {
    bool shown = false;
    // The menu runs its own event loop inside sendEvent, so the inspection has to be queued first.
    // The timer fires in that loop, and closing the menu lets sendEvent return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = true;
            inspect(menu);
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &event);
    return shown;
}

TEST(MainFrameTools, ContextMenuIsPopupSevenOfTheCollection) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    auto* bar = qobject_cast<CDrawToolBar*>(sandbox.Frame().DrawToolBar()->widget());
    ASSERT_TRUE(bar);
    const bool shown = OpenDrawBarMenu(bar, [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        EXPECT_EQ(texts.size(), 10);
        EXPECT_TRUE(texts.contains(QStringLiteral("Drawing Tools")));
    });
    EXPECT_TRUE(shown);
}

TEST(MainFrameTools, ContextMenuChecksShowTheBarsAsTheyAreEachTimeItOpens) {
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    CMainFrame& frame = sandbox.Frame();
    auto* bar = qobject_cast<CDrawToolBar*>(frame.DrawToolBar()->widget());
    ASSERT_TRUE(bar);
    auto* colors = frame.findChild<QDockWidget*>(QStringLiteral("Colors"));
    ASSERT_TRUE(colors);
    // The checks of the menu as it shows, by command.
    std::map<int, bool> checks;
    const auto openMenu = [&] {
        // Cleared so that no check from an earlier opening can answer for this one.
        checks.clear();
        EXPECT_TRUE(OpenDrawBarMenu(bar, [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) checks[a->property(CCommandRouter::kCommandIdProperty).toInt()] = a->isChecked();
        }));
    };
    // Both bars are put into a known state, so the result does not depend on the default layout.
    frame.DrawToolBar()->show();
    colors->hide();
    openMenu();
    EXPECT_TRUE(checks[33252]) << "Drawing Tools";
    EXPECT_FALSE(checks[33249]) << "Colors";
    colors->show();
    // The setting is switched to the other of 0 and 1 after the first opening, so a menu that kept
    // its old checks would fail.
    g_settings.CoolBarText = g_settings.CoolBarText == 0 ? 1 : 0;
    const int mode = g_settings.CoolBarText;
    openMenu();
    EXPECT_TRUE(checks[33249]) << "Colors";
    // The label modes are consecutive commands: mode 0 is 33087 and mode 1 is 33088. 33089 is
    // never the chosen one here and must stay unchecked.
    EXPECT_TRUE(checks[33087 + mode]) << "the text label mode";
    EXPECT_FALSE(checks[33089]) << "Selective Text Labels on Right";
}

}  // namespace
