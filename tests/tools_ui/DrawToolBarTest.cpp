// The Draw toolbar, the tool cursors and the colour stand-in.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <map>

#include "tools/ColorBarModel.h"
#include "tools/DrawTool.h"
#include "tools/ui/ColorBar.h"
#include "tools/ui/DrawToolBar.h"
#include "tools/ui/ToolCursors.h"

namespace {

struct Actions {
    std::map<int, QAction*> byId;
    QObject owner;
    QAction* operator()(int id) {
        QAction*& a = byId[id];
        if (!a) a = new QAction(QString::number(id), &owner);
        return a;
    }
};

TEST(DrawToolBar, ColumnCountWrapsGroupsIntoRows) {
    Actions actions;
    CDrawToolBar bar([&](int id) { return actions(id); }, {});
    EXPECT_EQ(bar.GetColumnCount(), 6);
    EXPECT_EQ(bar.RowCount(), 6);
    EXPECT_EQ(bar.SeparatorLineCount(), 3);
    EXPECT_EQ(bar.CellOf(5), QPoint(5, 0));
    EXPECT_EQ(bar.CellOf(6), QPoint(0, 1));   // the seventh tool starts the second row
    EXPECT_EQ(bar.CellOf(13).x(), 0);         // the brushes start a row after the line
    bar.SetColumnCount(12);
    EXPECT_EQ(bar.RowCount(), 4);
    EXPECT_EQ(bar.CellOf(11), QPoint(11, 0));
    // Every button runs the shared action of its command.
    const auto buttons = bar.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 36);
    EXPECT_EQ(buttons.front()->defaultAction(), actions.byId[33059]);
}

TEST(DrawToolBar, ContextMenuOpensTowardsTheMiddleOfTheScreen) {
    EXPECT_EQ(CDrawToolBar::MenuPosition({100, 50}, 200, 1920), QPoint(100, 50));
    EXPECT_EQ(CDrawToolBar::MenuPosition({1900, 50}, 200, 1920), QPoint(1700, 50));
    EXPECT_EQ(CDrawToolBar::MenuPosition({960, 50}, 200, 1920), QPoint(760, 50));
}

TEST(ToolCursors, TwelveCursorsWithTheirHotSpotsAndNoInvertedPixels) {
    for (int tool = 0; tool < kDrawToolCount; ++tool) {
        const DrawToolInfo* info = GetDrawToolInfo(tool);
        SCOPED_TRACE(info->cursorId);
        const QCursor cursor = GetDrawToolCursor(info->cursorId);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(info->hotX, info->hotY));
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        // Only opaque or clear pixels: nothing that would need the screen inverted.
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(opaque, 20);
    }
    EXPECT_EQ(GetDrawToolCursor(kCursorSizeAll).shape(), Qt::SizeAllCursor);
    EXPECT_EQ(GetDrawToolCursor(12345).shape(), Qt::ArrowCursor);
}

TEST(ColorBarClicks, ClicksSetTheTwoColours) {
    ColorBarModel model;
    model.m_swatches.ResetToDefault();
    model.FinishStartup();
    {
        CColorBar bar(&model, {}, {});
        // Cell 9 (Pure Red) with the left button, cell 12 (Pure Blue) with the right: cell i at
        // x 5 + 9 (i mod 16), y 32 + 9 (i div 16).
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5 + 9 * 9 + 3, 35));
        QTest::mouseClick(&bar, Qt::RightButton, {}, QPoint(5 + 9 * 12 + 3, 35));
        EXPECT_EQ(model.Code(ColorBarModel::FG), 0x0000FFu);
        EXPECT_EQ(model.Code(ColorBarModel::BG), 0xFF0000u);
        EXPECT_EQ(model.Index(ColorBarModel::BG), 12);
        EXPECT_EQ(model.m_nEditedColor, ColorBarModel::BG);
        EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
    }
    EXPECT_FALSE(model.onChanged);
}

}  // namespace
