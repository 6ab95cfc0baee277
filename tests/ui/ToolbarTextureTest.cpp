// The toolbars' texture: the hot and pressed button frames from the interface graphics, and the
// skinned toolbar's border.
#include <gtest/gtest.h>

#include <QPainter>

#include "UiTestSupport.h"
#include "ui/ToolBarEx.h"
#include "ui/UiResources.h"

namespace {

QImage Frame(const QSize& size, bool pressed, bool hot, bool* drawn = nullptr) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const bool did = DrawToolbarButtonFrame(p, image.rect(), pressed, hot);
    if (drawn) *drawn = did;
    return image;
}

}  // namespace

TEST(ToolbarTexture, ButtonFramesFromTheInterfaceGraphics) {
    ASSERT_TRUE(LoadUiGraphics());
    bool drawn = true;
    Frame({24, 23}, false, false, &drawn);
    EXPECT_FALSE(drawn) << "an idle button shows the bar's texture";
    // Hot and pressed: the cells at (32, 0) and (56, 0), 24 x 23, copied as they are.
    const QImage& sheet = GetUiGraphics();
    for (const auto& [pressed, x] : {std::pair{false, 32}, std::pair{true, 56}}) {
        const QImage frame = Frame({24, 23}, pressed, true, &drawn);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(frame.pixel(12, 11), sheet.pixel(x + 12, 11)) << pressed;
        EXPECT_EQ(frame.pixel(0, 11), sheet.pixel(x, 11)) << pressed;
        // A button exactly 23 wide takes the 23 x 22 cell below.
        EXPECT_EQ(Frame({23, 22}, pressed, true).pixel(11, 10), sheet.pixel(x + 11, 23 + 10)) << pressed;
    }
    EXPECT_NE(Frame({24, 23}, true, false).pixel(12, 11), Frame({24, 23}, false, true).pixel(12, 11));
}

TEST(ToolbarTexture, SkinnedBorderOnTexturedBarsOnly) {
    CSkinnedToolBar bar;
    bar.resize(120, 30);
    const QImage textured = uitest::Render(&bar);
    EXPECT_EQ(uitest::RefAt(textured, 0, 15), 0x00877C78u) << "the dark left edge";
    EXPECT_EQ(uitest::RefAt(textured, 60, 0), 0x00877C78u) << "the dark top edge";
    bar.m_bPlainBackground = true;
    const QImage plain = uitest::Render(&bar);
    EXPECT_NE(uitest::RefAt(plain, 0, 15), 0x00877C78u);
}
