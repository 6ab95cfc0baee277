// Monitor placement rules and the cache of the program's cursors.
#include <gtest/gtest.h>

#include "ui/AppCursors.h"
#include "ui/UiResources.h"
#include "ui/WindowPlacement.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>

using namespace orv::ui;

TEST(Placement, ClipAndCentreRectangles) {
    // The area is 738 high, not 768, so the two axes clip against different limits. At the right,
    // x 1074 becomes 1024 - 100 = 924. At the bottom, y 700 becomes 738 - 50 = 688.
    const QRect area(0, 0, 1024, 738);
    EXPECT_EQ(ClipRectToArea(QRect(1074, 100, 100, 50), area), QRect(924, 100, 100, 50));
    // A rectangle that cannot fit keeps its left edge in view: pulling in the right edge alone
    // would give 1024 - 1500 = -476.
    EXPECT_EQ(ClipRectToArea(QRect(500, 100, 1500, 50), area).left(), 0) << "wider than the area";
    EXPECT_EQ(ClipRectToArea(QRect(-20, 700, 100, 50), area), QRect(0, 688, 100, 50));
    // The odd remainder rounds down: (1024 - 101) / 2 gives 461, and an area starting at x 100
    // shifts that to 561.
    EXPECT_EQ(CenterRectInArea(QRect(0, 0, 101, 10), QRect(0, 0, 1024, 768)).left(), 461);
    EXPECT_EQ(CenterRectInArea(QRect(0, 0, 101, 10), QRect(100, 0, 1024, 768)).left(), 561);
}

TEST(Placement, CentreOnOwner) {
    const QRect desktop(0, 0, 1280, 1024);
    EXPECT_EQ(CenterPosOnOwner(QSize(200, 100), QRect(100, 100, 400, 300), desktop), QPoint(200, 200));
    // Centring gives (-200, -200), so the window is held 5 pixels inside the desktop. The next
    // case meets the same margin at the right and bottom.
    EXPECT_EQ(CenterPosOnOwner(QSize(600, 500), QRect(0, 0, 200, 100), desktop), QPoint(5, 5));
    EXPECT_EQ(CenterPosOnOwner(QSize(300, 200), QRect(1200, 950, 160, 100), desktop), QPoint(1280 - 305, 1024 - 205));
}

TEST(AppCursors, SlotsLoadOneByOneAndALanguagePackComesFirst) {
    FreeAppCursors();
    EXPECT_FALSE(IsAppCursorLoaded(1442));
    GetAppCursor1442();
    EXPECT_TRUE(IsAppCursorLoaded(1442));
    EXPECT_FALSE(IsAppCursorLoaded(5222));

    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "png");
    // The lambda holds its own copy of the bytes and answers for cursor 5199 alone; nullopt sends
    // every other request on to the program's resources.
    orv::SetLanguagePackResources([png](const ResId& type, const ResId& name) -> std::optional<std::vector<uint8_t>> {
        if (type == ResId(RT_GROUP_CURSOR) && name == ResId(5199)) return std::vector<uint8_t>(png.begin(), png.end());
        return std::nullopt;
    });
    // Loaded cursors stay cached, so the slots are emptied after each change of the pack to make
    // the next request load afresh.
    FreeAppCursors();
    EXPECT_EQ(GetHandCursor().pixmap().size(), QSize(16, 16));
    EXPECT_EQ(GetDragMoveCursor().pixmap().size(), QSize(32, 32)) << "the others come from the program";
    orv::SetLanguagePackResources({});
    FreeAppCursors();
    LoadAppCursors();
    EXPECT_TRUE(IsAppCursorLoaded(5223));
    EXPECT_EQ(GetHandCursor().pixmap().size(), QSize(32, 32));
}
