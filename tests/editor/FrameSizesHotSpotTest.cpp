// Animated cursors whose frames differ in size, or carry several sizes each (as theme cursors
// hold 32, 48 and 64): a hot spot set on one frame reaches every frame and every size, scaled to
// each and inside each picture; the status bar says which size the edits reach.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include "EditorTestSupport.h"
#include "common/EventWait.h"
#include "app/MainFrame.h"
#include "cursor/AniFile.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorFrames.h"
#include "editor/FormatListBars.h"

using namespace cursortest;

namespace {

class FrameSizesHotSpotTest : public editortest::EditorTest {};

// The hot spot words of each directory entry of a frame's cursor file.
std::vector<std::pair<int, int>> EntryHotSpots(const std::vector<uint8_t>& frame) {
    std::vector<std::pair<int, int>> spots;
    const int count = frame.size() >= 6 ? frame[4] | frame[5] << 8 : 0;
    for (int i = 0; i < count && 6 + 16 * size_t(i) + 16 <= frame.size(); ++i) {
        const uint8_t* e = frame.data() + 6 + 16 * i;
        spots.emplace_back(e[4] | e[5] << 8, e[6] | e[7] << 8);
    }
    return spots;
}

std::vector<uint8_t> FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(FrameSizesHotSpotTest, HotSpotReachesEveryFrameAndSizeScaled) {
    // Frame 1: 32 x 32 carrying 48 x 48 and 64 x 64 (hot spots 0,12 and 0,16); frame 2: 48 x 48;
    // frame 3: 32 x 32.
    const auto a32 = MakeImage(32, 32, 32, 1), a48 = MakeImage(48, 48, 32, 2), a64 = MakeImage(64, 64, 32, 3);
    const auto b48 = MakeImage(48, 48, 32, 4, 0, 0), c32 = MakeImage(32, 32, 32, 5, 0, 0);
    std::vector<uint8_t> fram, chunks;
    PutChunk(fram, "icon",
             BuildCurIco(2, {{BlockBytes(*a32), 0, 8, 32, 32, 0}, {BlockBytes(*a48), 0, 12, 48, 48, 0},
                             {BlockBytes(*a64), 0, 16, 64, 64, 0}}));
    PutChunk(fram, "icon", IconChunkData(*b48));
    PutChunk(fram, "icon", IconChunkData(*c32));
    PutChunk(chunks, "anih", AnihData(3, 3, 6));
    PutChunk(chunks, "LIST", ListChunkData("fram", fram));
    const QString path = WriteBytes("theme.ani", Riff(chunks));
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(doc->GetImageCount(), 3);

    // The first frame is current: the status bar names the sizes its edits do not reach.
    box.Frame().RunUpdateOnce();
    view->UpdateStatusBar();
    const QString pane = box.Frame().StatusPaneText(3);
    EXPECT_TRUE(pane.contains(QStringLiteral("48x48, 64x64"))) << pane.toStdString();

    // The 48 x 48 frame chosen in the frame list, K, a click at (38, 15).
    CAniFrameListBox* strip = view->GetFrameListBox();
    QApplication::setActiveWindow(&box.Frame());
    view->GetParentFrame()->mdiArea()->setActiveSubWindow(view->GetParentFrame());
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(1)).center());
    // The view follows the list's selection on the next heartbeats.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box.Frame().RunUpdateOnce();
            return view->GetCurrentObject() == doc->GetImage(1);
        },
        orvtest::kEventWaitMs));
    view->UpdateStatusBar();
    EXPECT_FALSE(box.Frame().StatusPaneText(3).contains(QStringLiteral("kept"))) << "a frame of one size";
    view->setFocus();
    QTest::keyClick(view, Qt::Key_K);
    ASSERT_TRUE(view->m_bSetHotSpotMode);
    QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, 38, 15));
    ASSERT_FALSE(view->m_bSetHotSpotMode);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_FALSE(doc->IsModified());
    const auto written = IconChunks(FileBytes(path));
    ASSERT_EQ(written.size(), 3u);
    using Spots = std::vector<std::pair<int, int>>;
    EXPECT_EQ(EntryHotSpots(written[0]), (Spots{{25, 10}, {38, 15}, {50, 20}})) << "every size of the first frame";
    EXPECT_EQ(EntryHotSpots(written[1]), (Spots{{38, 15}}));
    EXPECT_EQ(EntryHotSpots(written[2]), (Spots{{25, 10}})) << "inside the smaller picture";
}
