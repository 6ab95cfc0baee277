// Drop targets are found from the innermost widget under the cursor; auto-scroll waits.
#include <gtest/gtest.h>

#include "ui/DragRecord.h"

#include <QListView>

namespace {

// Being both a scroll area and a CDropTarget, it can be found by the lookup while its viewport and
// their children are plain widgets that cannot answer for themselves.
class TestTargetList : public QListView, public CDropTarget {
public:
    uint32_t identify(int message) const override {
        return message == VTM_IDENTIFYFILELIST ? DropAnswer::kExplorerList : 0;
    }
};

}  // namespace

TEST(DragRecord, ViewportAndChildrenAnswerForTheirScrollArea) {
    QWidget window;
    auto* list = new TestTargetList;
    list->setParent(&window);
    auto* plain = new QWidget(&window);
    // Two levels below the target: inner's parent is the viewport, whose parent is the list, so
    // the lookup has to climb past a widget that is no target.
    auto* inner = new QWidget(list->viewport());

    EXPECT_EQ(IdentifyWidget(list->viewport(), VTM_IDENTIFYFILELIST), DropAnswer::kExplorerList);
    EXPECT_EQ(IdentifyWidget(inner, VTM_IDENTIFYFILELIST), DropAnswer::kExplorerList);
    EXPECT_EQ(DropTargetWidget(inner), list);
    EXPECT_EQ(IdentifyWidget(list, VTM_IDENTIFYTREE), 0u);
    EXPECT_EQ(IdentifyWidget(plain, VTM_IDENTIFYFILELIST), 0u);
    EXPECT_EQ(IdentifyWidget(nullptr, VTM_IDENTIFYFILELIST), 0u);

    // A target never answers for another window's widget.
    QWidget other;
    EXPECT_EQ(DropTargetWidget(&other), nullptr);
}

TEST(DragRecord, AutoScrollStartsAfterElevenTicksOverOneWidget) {
    QWidget a, b;
    // The record is global, so both fields of the wait are cleared first; a widget or count left
    // by an earlier test would shift the tick found below.
    g_dragRecord.pAutoScrollWnd = nullptr;
    g_dragRecord.nAutoScrollTicks = 0;
    int first = -1;
    for (int tick = 0; tick < 20 && first < 0; ++tick)
        if (AutoScrollTick(&a)) first = tick;
    // Tick 0 stores the widget, ticks 1 to 10 return false and tick 11 is the first true.
    EXPECT_EQ(first, 11);  // the first tick only notes the widget
    EXPECT_FALSE(AutoScrollTick(&b));  // another widget restarts the wait
    EXPECT_EQ(g_dragRecord.nAutoScrollTicks, 0);

    // The edge zones are 10 pixels deep: in a length of 200, positions 0 to 9 give -1 and 190 to
    // 199 give 1.
    EXPECT_EQ(AutoScrollDirection(9, 200), -1);
    EXPECT_EQ(AutoScrollDirection(10, 200), 0);
    EXPECT_EQ(AutoScrollDirection(189, 200), 0);
    EXPECT_EQ(AutoScrollDirection(190, 200), 1);
}

TEST(DragRecord, HandOverResetClearsTargetsAndMarks) {
    CDragRecord r;
    QWidget view;
    r.pDropCursorView = &view;
    r.nTransferSource = kTransferFilesToCursorView;
    r.nDropTarget = kDropCursorViewOrDeleted;
    r.strDropFilePath = "a.png";
    r.nDropIconIndex = 3;
    r.nPrevDropIconIndex = 2;
    r.bIconListDrop = true;
    r.ResetHandOver();
    EXPECT_EQ(r.pDropCursorView, nullptr);
    EXPECT_EQ(r.nTransferSource, kTransferNone);
    EXPECT_EQ(r.nDropTarget, kDropReset);
    EXPECT_TRUE(r.strDropFilePath.isEmpty());
    EXPECT_EQ(r.nDropIconIndex, -1);
    EXPECT_EQ(r.nPrevDropIconIndex, -1);
    EXPECT_FALSE(r.bIconListDrop);
}
