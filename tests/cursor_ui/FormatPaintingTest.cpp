// Painting of formats and frames into pictures, checked region by region: icon and alpha
// drawing, the rendering with alpha and on a colour, the rows of the format and frame lists, and
// the overwrite question.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "CursorUiFixtures.h"
#include "cursor/CursorHooks.h"
#include "cursor/ui/DialOverwriteCursor.h"
#include "cursor/ui/FormatPainting.h"
#include "image/PixelAccess.h"

using namespace cursorui;

namespace {

constexpr QRgb kBack = 0xFF3080C0;  // the background the tests paint on (opaque)

QImage Canvas(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(kBack);
    return image;
}

// Every pixel of the rectangle equals `value`.
::testing::AssertionResult RegionIs(const QImage& image, const QRect& rect, QRgb value) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != value)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << image.pixel(x, y) << ", not " << value;
    return ::testing::AssertionSuccess();
}

// A 24-bit 4 x 4 format: top row transparent, second row inverse, the rest red.
std::unique_ptr<CCursorObject> IconFormat(int w = 4, int h = 4) {
    auto f = std::make_unique<CCursorObject>(24, w, h, 0, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixelPair(f->m_bmpImage, f->m_bmpMask, y == 0 ? CLRCODE_TRANSPARENT : y == 1 ? CLRCODE_INVERSE : 0x0000FF,
                         x, y);
    return f;
}

int CountDark(const QImage& image, const QRect& rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80) ++n;
    return n;
}

}  // namespace

TEST(FormatPainting, IconAndAlphaDrawing) {
    auto f = IconFormat();
    QImage dc = Canvas(10, 10);
    cursorpaint::Draw(dc, *f, 3, 2);
    EXPECT_TRUE(RegionIs(dc, QRect(3, 2, 4, 1), kBack));                    // transparent
    EXPECT_TRUE(RegionIs(dc, QRect(3, 3, 4, 1), kBack ^ 0x00FFFFFF));       // inverse
    EXPECT_TRUE(RegionIs(dc, QRect(3, 4, 4, 2), 0xFFFF0000));               // red
    EXPECT_TRUE(RegionIs(dc, QRect(0, 0, 10, 2), kBack));                   // outside untouched
    EXPECT_TRUE(RegionIs(dc, QRect(7, 2, 3, 8), kBack));

    QImage big = Canvas(12, 12);
    cursorpaint::DrawStretched(big, *f, 1, 1, 8, 8);
    EXPECT_TRUE(RegionIs(big, QRect(1, 1, 8, 2), kBack));
    EXPECT_TRUE(RegionIs(big, QRect(1, 3, 8, 2), kBack ^ 0x00FFFFFF));
    EXPECT_TRUE(RegionIs(big, QRect(1, 5, 8, 4), 0xFFFF0000));
    EXPECT_TRUE(RegionIs(big, QRect(9, 0, 3, 12), kBack));

    // Clipped at the picture's edges.
    QImage edge = Canvas(3, 3);
    cursorpaint::Draw(edge, *f, -1, -2);
    EXPECT_TRUE(RegionIs(edge, QRect(0, 0, 3, 2), 0xFFFF0000));
    EXPECT_TRUE(RegionIs(edge, QRect(0, 2, 3, 1), kBack));

    // An alpha format is blended through its alpha; the target stays opaque.
    CCursorObject alpha(32, 2, 1, 0, true);
    alpha.m_bmpImage.FillRaw(alpha.m_bmpImage.Bounds(), 0xFFFFFF);
    alpha.m_bmpMask.SetRaw(0, 0, 0x808080);
    alpha.m_bmpMask.SetRaw(1, 0, 0xFFFFFF);
    QImage blend = Canvas(2, 1);
    cursorpaint::Draw(blend, alpha, 0, 0);
    const QRgb half = blend.pixel(0, 0);
    EXPECT_NEAR(qRed(half), (0x30 * 127 + 255 * 128) / 255, 1);
    EXPECT_NEAR(qBlue(half), (0xC0 * 127 + 255 * 128) / 255, 1);
    EXPECT_EQ(blend.pixel(1, 0), 0xFFFFFFFFu);
}

TEST(FormatPainting, RenderingsKeepAlphaOrShowTheColour) {
    auto f = IconFormat();
    QImage argb(6, 6, QImage::Format_ARGB32);
    argb.fill(0x80112233);
    cursorpaint::DrawAlphaBlended(argb, *f, 1, 1);
    EXPECT_TRUE(RegionIs(argb, QRect(1, 1, 4, 2), 0x00000000));  // transparent and inverse: no alpha
    EXPECT_TRUE(RegionIs(argb, QRect(1, 3, 4, 2), 0xFFFF0000));
    EXPECT_TRUE(RegionIs(argb, QRect(0, 0, 6, 1), 0x80112233));

    // The ARGB32 target's own alpha survives icon drawing.
    QImage keep(4, 4, QImage::Format_ARGB32);
    keep.fill(0x40000000);
    cursorpaint::Draw(keep, *f, 0, 0);
    EXPECT_EQ(qAlpha(keep.pixel(2, 3)), 0x40);
    EXPECT_EQ(keep.pixel(2, 3) & 0xFFFFFF, 0xFF0000u);

    // On a colour: transparent pixels show it, inverse pixels its inverse.
    PackedDib print = f->DrawForPrint(0x00FF00);
    ASSERT_TRUE(print);
    EXPECT_TRUE(DibPixelEquals(print, 0, 0, 0x00FF00));
    EXPECT_TRUE(DibPixelEquals(print, 0, 1, 0xFF00FF));
    EXPECT_TRUE(DibPixelEquals(print, 0, 2, 0x0000FF));
}

TEST(FormatPainting, FormatListRows) {
    orv::SetCursorHooks({nullptr, [] { return uint32_t{0x00D0D0D0}; }});
    struct Case {
        int size;
        QRect square;  // where the format lands in a 48 x 54 row with box 48
    };
    for (const Case c : {Case{64, QRect(0, 3, 48, 48)}, Case{32, QRect(8, 11, 32, 32)}, Case{16, QRect(16, 19, 16, 16)}}) {
        SCOPED_TRACE(c.size);
        CCursorObject f(24, c.size, c.size, 0, false);
        f.m_bmpMask.FillRaw(f.m_bmpMask.Bounds(), 0);
        f.m_bmpImage.FillRaw(f.m_bmpImage.Bounds(), 0x000000FF);  // opaque blue
        QImage dc = Canvas(60, 80);
        cursorpaint::DrawFormatListItem(dc, f, 5, 7, false, 1, false, 48, 48, 54);
        EXPECT_TRUE(RegionIs(dc, c.square.translated(5, 7), 0xFF0000FF));
        EXPECT_TRUE(RegionIs(dc, QRect(5, 7, 47, 1), 0xFFFFFFFF));  // the row's white ground
        if (c.size < 48) {
            EXPECT_TRUE(RegionIs(dc, QRect(5 + 47, 7, 1, 54), 0xFFD0D0D0));  // the last column
        }
        EXPECT_TRUE(RegionIs(dc, QRect(0, 0, 60, 7), kBack));                 // nothing above the row
        EXPECT_TRUE(RegionIs(dc, QRect(0, 61, 60, 19), kBack));               // nor below it
    }

    // A selected, focused row: gradient from (228, 240, 253) down, framed, white below.
    CCursorObject small(24, 16, 16, 0, false);
    QImage sel = Canvas(48, 54);
    cursorpaint::DrawFormatListItem(sel, small, 0, 0, true, 1, false, 48, 48, 54);
    EXPECT_EQ(sel.pixel(0, 0), 0xFFFFFFFFu);   // corner
    EXPECT_EQ(sel.pixel(5, 0), 0xFF99DEFDu);   // frame
    EXPECT_EQ(sel.pixel(5, 1), 0xFFFFFFFFu);   // inner white frame
    EXPECT_GE(qRed(sel.pixel(5, 2)), 193);     // the gradient's first bands
    EXPECT_LE(qRed(sel.pixel(5, 2)), 228);
    EXPECT_GE(qBlue(sel.pixel(5, 2)), 253);
    EXPECT_TRUE(RegionIs(sel, QRect(0, 51, 47, 2), 0xFFFFFFFF));

    // The badge of a PNG-compressed entry, at the top-right corner only.
    QImage plain = Canvas(48, 54), badged = Canvas(48, 54);
    cursorpaint::DrawFormatListItem(plain, small, 0, 0, false, 0, false, 48, 48, 54);
    small.m_iconImage.m_bPngCompressed = true;
    cursorpaint::DrawFormatListItem(badged, small, 0, 0, false, 0, false, 48, 48, 54);
    EXPECT_NE(plain.copy(29, 1, 18, 18), badged.copy(29, 1, 18, 18));
    EXPECT_EQ(plain.copy(0, 20, 48, 34), badged.copy(0, 20, 48, 34));

    // Disabled: the hatch of the window colour over the row.
    QImage disabled = Canvas(48, 54);
    small.m_iconImage.m_bPngCompressed = false;
    cursorpaint::DrawFormatListItem(disabled, small, 0, 0, false, 2, false, 48, 48, 54);
    EXPECT_NE(disabled.copy(0, 0, 16, 16), plain.copy(0, 0, 16, 16));
    orv::SetCursorHooks({});
}

TEST(FormatPainting, ListRowsShowTheFloatingSelectionDrawDoesNot) {
    DocHooksScope scope;
    CCursorObject f(24, 16, 16, 0, false);
    f.m_rcSelection = Rect(10, 10, 11, 11);
    f.m_bSelectionActive = true;
    f.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
    f.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 1));
    f.m_pFloatImage->FillRaw(f.m_pFloatImage->Bounds(), 0x00FF00);
    QImage row = Canvas(48, 54);
    cursorpaint::DrawFormatListItem(row, f, 0, 0, false, 1, false, 48, 48, 54);
    EXPECT_TRUE(RegionIs(row, QRect(16 + 10, 19 + 10, 2, 2), 0xFF00FF00));
    QImage drawn = Canvas(16, 16);
    cursorpaint::Draw(drawn, f, 0, 0);
    EXPECT_TRUE(RegionIs(drawn, QRect(0, 0, 16, 16), kBack));
}

TEST(FormatPainting, FrameListRows) {
    const QFont font(QStringLiteral("Sans"), 7);
    EXPECT_EQ(cursorpaint::GetFrameRowLayout(48).rowWidth, 70);
    EXPECT_EQ(cursorpaint::GetFrameRowLayout(48).rowHeight, 84);
    EXPECT_EQ(cursorpaint::GetFrameRowLayout(49).thumbnail, 64);
    EXPECT_EQ(cursorpaint::GetFrameRowLayout(0).thumbnail, 32);
    struct Case {
        int size;
        QRect square;
        int rowW, rowH;
    };
    for (const Case c : {Case{48, QRect(11, 9, 48, 48), 70, 84}, Case{49, QRect(11 + 7, 9 + 7, 49, 49), 86, 100},
                         Case{72, QRect(11, 9, 64, 64), 86, 100}, Case{20, QRect(11 + 6, 9 + 6, 20, 20), 54, 68}}) {
        SCOPED_TRACE(c.size);
        CCursorObject f(24, c.size, c.size, 0, false);
        f.m_bmpMask.FillRaw(f.m_bmpMask.Bounds(), 0);
        f.m_bmpImage.FillRaw(f.m_bmpImage.Bounds(), 0x000000FF);
        QImage dc = Canvas(100, 110);
        cursorpaint::DrawFrameListItem(dc, f, 2, 3, false, true, c.size, "Frame 1", "10 Jiffies", font);
        EXPECT_TRUE(RegionIs(dc, c.square.translated(2, 3), 0xFF0000FF));
        EXPECT_TRUE(RegionIs(dc, QRect(2 + c.rowW, 0, 100 - 2 - c.rowW, 110), kBack));  // right of the row
        EXPECT_TRUE(RegionIs(dc, QRect(0, 3 + c.rowH, 100, 110 - 3 - c.rowH), kBack));  // below it
        EXPECT_GT(CountDark(dc, QRect(2 + 4, 3 + c.rowH - 25, c.rowW - 8, 25)), 10);    // the two texts
    }
    // Selected rows take their background from the selection picture, focused or not.
    CCursorObject f(24, 16, 16, 0, false);
    QImage focused = Canvas(60, 70), unfocused = Canvas(60, 70), plain = Canvas(60, 70);
    cursorpaint::DrawFrameListItem(focused, f, 0, 0, true, true, 16, "", "", font);
    cursorpaint::DrawFrameListItem(unfocused, f, 0, 0, true, false, 16, "", "", font);
    cursorpaint::DrawFrameListItem(plain, f, 0, 0, false, true, 16, "", "", font);
    EXPECT_NE(focused.pixel(5, 60), unfocused.pixel(5, 60));
    EXPECT_NE(focused.pixel(5, 60), plain.pixel(5, 60));
}

TEST(DialOverwriteCursor, ShowsTheFileAndAnswers) {
    for (int button : {IDYES, IDNO}) {
        CDialOverwriteCursor dlg;
        dlg.m_strPath = "/a/b.cur";
        dlg.m_strSize = "Size: 2 Kb";
        dlg.m_strDate = "Date Modified: today";
        dlg.Create();
        dlg.show();
        EXPECT_EQ(dlg.GetDlgItemText(5513), "/a/b.cur");
        EXPECT_EQ(dlg.GetDlgItemText(5329), "Size: 2 Kb");
        EXPECT_EQ(dlg.GetDlgItemText(5331), "Date Modified: today");
        auto* yes = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(button));
        ASSERT_NE(yes, nullptr);
        QTest::mouseClick(yes, Qt::LeftButton, {}, QPoint(4, 4));
        QApplication::processEvents();
        EXPECT_EQ(dlg.result(), button);
    }
    CDialOverwriteCursor dlg;
    dlg.Create();
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(dlg.result(), IDCANCEL);
}
