// The command image strip and its table: the fixed rows, the faded copy, and a picture in every
// cell the table names.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/ToolBarEx.h"

#include <QAction>
#include <QPainter>

namespace {

// One pixel with an alpha strictly above the threshold is enough. A null image has no pixels and
// so counts as having no picture.
bool HasPicture(const QImage& cell, int minAlpha = 64) {
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (qAlpha(cell.pixel(x, y)) > minAlpha) return true;
    return false;
}

}  // namespace

// Several commands may share one image, as the five with image 3 or 4 beyond their first show, and
// a command without a row gives -1.
TEST(ToolbarImages, TableRowsTheProgramFixes) {
    const struct {
        uint32_t command;
        int image;
    } rows[] = {{32811, 0}, {32925, 1}, {32770, 2}, {33035, 3}, {57601, 3}, {33007, 3}, {33006, 3},
                {33036, 4}, {32970, 4}, {32979, 5}, {32924, 198}, {33033, 199}, {33401, 205}, {33400, 206},
                {1, -1},    {0, -1}};
    for (const auto& row : rows) EXPECT_EQ(GetCommandImageIndex(row.command), row.image) << row.command;
}

TEST(ToolbarImages, StripAndFadedCopy) {
    // The strip and its faded copy are globals, filled here before their sizes and cells are read.
    LoadToolbarImages(true);
    ASSERT_EQ(g_dibToolbarImages.size(), QSize(190, 414));
    ASSERT_EQ(g_dibToolbarImagesFaded.size(), QSize(190, 414));
    const QImage open = GetToolbarImage(3, false);
    const QImage faded = GetToolbarImage(3, true);
    ASSERT_EQ(open.size(), QSize(kToolbarCellWidth, kToolbarCellHeight));
    int checked = 0;
    for (int y = 0; y < open.height(); ++y)
        for (int x = 0; x < open.width(); ++x) {
            const QRgb a = open.pixel(x, y), b = faded.pixel(x, y);
            // The halving is in whole numbers, so an alpha of 255 becomes 127.
            EXPECT_EQ(qAlpha(b), qAlpha(a) / 2);
            // Grey and lightness are judged only where the source pixel is fully opaque; the count
            // below makes sure that there were enough such pixels for the loop to mean something.
            if (qAlpha(a) == 255) {
                EXPECT_EQ(qRed(b), qBlue(b)) << "faded images are grey";
                EXPECT_GE(qGray(b), 0x66) << "lightness squeezed into the light range";
                ++checked;
            }
        }
    EXPECT_GT(checked, 20);
    // With cells of 19 x 18, a strip of 190 x 414 holds 10 columns and 23 rows, indexes 0 to 229,
    // so 230 is the first one past the end.
    EXPECT_TRUE(GetToolbarImage(230, false).isNull());
    EXPECT_TRUE(GetToolbarImage(-1, false).isNull());
}

// Every command of the table finds a drawn picture, and its icon has a disabled form.
TEST(ToolbarImages, EveryCommandOfTheTableHasAPicture) {
    // Walks the whole id range instead of a list, so a row added to the table within it is checked
    // without a change here.
    for (uint32_t command = 32768; command < 58000; ++command) {
        const int index = GetCommandImageIndex(command);
        if (index < 0) continue;
        EXPECT_TRUE(HasPicture(GetToolbarImage(index, false))) << command;
        const QIcon icon = CommandImageIcon(command);
        EXPECT_FALSE(icon.isNull()) << command;
        // The threshold is half the usual 64, so that a fainter disabled picture still counts.
        EXPECT_TRUE(HasPicture(icon.pixmap(QSize(19, 18), QIcon::Disabled).toImage(), 32)) << command;
    }
}

// The bar paints its own background: the bar tile, or the plain frame colour when asked.
TEST(ToolbarImages, ToolbarBackground) {
    CSkinnedToolBar bar;
    bar.resize(120, 28);
    bar.m_bPlainBackground = true;
    bar.m_bPlainFrameColour = true;
    // The last colour is the one the plain bar must show. The colours are set by a free function,
    // not on the bar, so they outlive it and are reset below.
    SetToolbarColors({0x00C08040, 0xFFFFFF, 0x808080, 0x00204080});
    const QImage plain = uitest::Render(&bar);
    EXPECT_EQ(uitest::RefAt(plain, 60, 2), 0x00204080u);
    SetToolbarColors({});
    bar.m_bPlainBackground = false;
    const QImage tiled = uitest::Render(&bar);
    EXPECT_NE(uitest::RefAt(tiled, 60, 2), 0x00204080u);
    EXPECT_EQ(bar.contentsMargins().top(), 5);
    EXPECT_EQ(bar.contentsMargins().bottom(), 3);
}
