// What the toolkit dialog paints where: client area, separators, header logo, heading, footer
// band, and the colours of static texts.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/UiResources.h"
#include "ui/UpDownControl.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

#include <QLabel>

using namespace orv::ui;

namespace {

// The caption carries options after slashes, which the dialog splits off from its title. The
// optional separator sits at 100, between text 300 at 60 and text 301 at 110, so the two fall on
// different sides of it. The marks that lead the two texts with id -1 select the title and small
// styles.
DialogTemplate PaintTemplate(const char* caption, bool separator) {
    DialogTemplate tpl{4004, caption, 240, 220, {}};
    tpl.controls.push_back(LText(300, "Above the line", 60, 60, 100, 8));
    tpl.controls.push_back(LText(-1, "}A question?", 60, 72, 150, 12));
    tpl.controls.push_back(LText(-1, "*Small print", 60, 86, 150, 8));
    if (separator) tpl.controls.push_back(Separator(9999, 0, 100, 240));
    tpl.controls.push_back(LText(301, "Below the line", 60, 110, 100, 8));
    tpl.controls.push_back(DefPushButton(IDOK, "OK", 180, 200, 50, 14));
    return tpl;
}

// Scans row by row and accepts full opacity only, since a partly transparent pixel would mix with
// the background and could not be compared with the logo's own colour. A picture without such a
// pixel gives (-1, -1).
QPoint FirstOpaquePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) return {x, y};
    return {-1, -1};
}

}  // namespace

TEST(DialogPaint, LogoHeadingSeparatorAndFooterBand) {
    uitest::RecordingDialog dlg(PaintTemplate("Paint/t:Heading text/l:info/d:1", true));
    dlg.Create();
    ASSERT_FALSE(dlg.m_dibLogo.isNull());
    ASSERT_FALSE(dlg.m_dibMakerLogo.isNull());
    // A value of -1 stands for a dialog without a lower separator, and the row checks below need a
    // real one.
    ASSERT_NE(dlg.m_nLowerSeparator, -1);
    EXPECT_FALSE(dlg.GetDlgItem(9999)->isVisible());
    const QImage shot = uitest::Render(&dlg);
    const int width = shot.width(), bottom = shot.height();

    // The header logo at (8, 12), at its own size.
    const QPoint p = FirstOpaquePixel(dlg.m_dibLogo);
    ASSERT_NE(p.x(), -1);
    EXPECT_EQ(shot.pixelColor(8 + p.x(), 12 + p.y()).rgb(), dlg.m_dibLogo.pixelColor(p).rgb());

    // The heading right of the logo, in 0x993300 (blue dominant).
    bool headingFound = false;
    // Any one matching pixel right of the logo is enough. The colour has blue 0x99, green 0x33 and
    // red 0, and the limits leave some room for smoothed letter edges.
    for (int y = 16; y < 40 && !headingFound; ++y)
        for (int x = 150; x < width && !headingFound; ++x) {
            const QColor c = shot.pixelColor(x, y);
            headingFound = c.blue() > 0x80 && c.red() < 0x40 && c.green() < 0x60;
        }
    EXPECT_TRUE(headingFound);
    EXPECT_EQ(uitest::RefAt(shot, 140, 20), 0xFFFFFFu) << "nothing between logo and heading";

    // Lower separator: grey line, grey area, band line and white line under it.
    const int y = dlg.m_nLowerSeparator;
    // Offsets count from the separator's row y: y + 3 is still white, y + 4 is the line, and the
    // grey area runs on until the band line at y + 48, with white again at y + 49.
    EXPECT_EQ(uitest::RefAt(shot, 2, y + 3), 0xFFFFFFu);
    EXPECT_EQ(uitest::RefAt(shot, 2, y + 4), 0xE9E9E9u);
    EXPECT_EQ(uitest::RefAt(shot, 2, y + 6), 0xF0F0F0u);
    EXPECT_EQ(uitest::RefAt(shot, width - 2, y + 4 + 44), 0xCDCDCDu);
    EXPECT_EQ(uitest::RefAt(shot, width - 2, y + 5 + 44), 0xFFFFFFu);

    // Footer band: one line of 0xEBEBEB (no upper separator), then 0xF0F0F0 to the bottom.
    EXPECT_EQ(uitest::RefAt(shot, width - 2, bottom - 44), 0xEBEBEBu);
    EXPECT_EQ(uitest::RefAt(shot, width - 2, bottom - 43), 0xF0F0F0u);
    EXPECT_EQ(uitest::RefAt(shot, width - 2, bottom - 1), 0xF0F0F0u);
    const QPoint m = FirstOpaquePixel(dlg.m_dibMakerLogo);
    // The maker logo starts 12 pixels from the left and 5 rows below the top of the band.
    EXPECT_EQ(shot.pixelColor(12 + m.x(), bottom - 44 + 5 + m.y()).rgb(), dlg.m_dibMakerLogo.pixelColor(m).rgb());

    // Statics below the separator paint on the grey of the lower area.
    auto* above = qobject_cast<CVtStatic*>(dlg.GetCtrlObject(300));
    auto* below = qobject_cast<CVtStatic*>(dlg.GetCtrlObject(301));
    ASSERT_TRUE(above && below);
    EXPECT_FALSE(above->m_bLowerArea);
    EXPECT_TRUE(below->m_bLowerArea);
    // The corner pixel of a static lies outside its letters and so shows the background it was
    // painted with.
    EXPECT_EQ(uitest::RefAt(uitest::Render(dlg.GetDlgItem(301)), 0, 0), 0xF0F0F0u);
    EXPECT_EQ(uitest::RefAt(uitest::Render(dlg.GetDlgItem(300)), 0, 0), 0xFFFFFFu);
}

TEST(DialogPaint, FooterWithoutMakerLogoAndNoOptions) {
    // Without a d option there is no band, and the window title ends at the first slash.
    uitest::RecordingDialog plain(PaintTemplate("Plain/x:1", false));
    plain.Create();
    EXPECT_EQ(plain.windowTitle(), "Plain");
    EXPECT_TRUE(plain.m_dibMakerLogo.isNull());
    QImage shot = uitest::Render(&plain);
    EXPECT_EQ(uitest::RefAt(shot, 2, shot.height() - 2), 0xFFFFFFu) << "no band";

    // The value d:2 gives the band without the maker logo, where d:1 in the test above gives both.
    uitest::RecordingDialog band(PaintTemplate("Band/d:2", false));
    band.Create();
    EXPECT_TRUE(band.m_dibMakerLogo.isNull());
    shot = uitest::Render(&band);
    // Samples every fifth pixel from 2 to 147, in a row inside the band where a logo would
    // interrupt the grey.
    for (int x = 2; x < 150; x += 5) EXPECT_EQ(uitest::RefAt(shot, x, shot.height() - 30), 0xF0F0F0u) << x;
    EXPECT_EQ(uitest::RefAt(shot, 2, 14), 0xFFFFFFu) << "no logo";
}

TEST(DialogPaint, UnsubclassedStaticsTakeTheTitleAndSmallColours) {
    uitest::RecordingDialog dlg(PaintTemplate("Colours", false));
    dlg.Create();
    QLabel* title = nullptr;
    QLabel* small = nullptr;
    for (QWidget* w : DialogControls(&dlg)) {
        // Both texts have the id -1, so the font role has to tell them apart.
        if (CtrlId(w) != -1) continue;
        auto* label = qobject_cast<QLabel*>(w);
        if (GetWidgetUiFont(w) == UiFont::Title) title = label;
        if (GetWidgetUiFont(w) == UiFont::Small) small = label;
    }
    ASSERT_TRUE(title && small);
    // These values are in COLORREF order, with blue in the high byte: 0x993300 is blue 0x99, green
    // 0x33, red 0.
    EXPECT_EQ(QColorToColorRef(title->palette().color(QPalette::Active, QPalette::WindowText)), 0x993300u);
    EXPECT_EQ(QColorToColorRef(small->palette().color(QPalette::Active, QPalette::WindowText)), 0x966B3Eu);
    EXPECT_EQ(QColorToColorRef(small->palette().color(QPalette::Disabled, QPalette::WindowText)), 0xCCCCCCu);
    EXPECT_FALSE(title->autoFillBackground()) << "transparent on the dialog's background";
}

// Both arrows of a spin control are small dark triangles on a light face: neither half is a
// dark block.
TEST(DialogPaint, SpinArrowsAreArrowsNotBlocks) {
    for (const uint32_t style : {0u, uint32_t{UDS_HORZ}}) {
        orv::ui::UpDownControl spin;
        spin.setProperty("ctrlStyle", style);
        // Twice as long as wide along the direction of the arrows, so that each half is a square
        // of 16 by 16.
        spin.resize(style ? 32 : 16, style ? 16 : 32);
        const QImage image = uitest::Render(&spin);
        const bool horizontal = style != 0;
        for (int half = 0; half < 2; ++half) {
            int dark = 0, total = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // The doubled coordinate divided by the length is 0 in the first half and 1 in
                    // the second: with a length of 32, 15 gives 0 and 16 gives 1.
                    if ((horizontal ? x * 2 / image.width() : y * 2 / image.height()) != half) continue;
                    ++total;
                    if (qGray(image.pixel(x, y)) < 0x80) ++dark;
                }
            EXPECT_GT(dark, 3) << "half " << half << " has its arrow";
            // Fewer than a fifth may be dark: of 256 pixels at most 51. The lower bound above
            // rules out a half with no arrow.
            EXPECT_LT(dark * 5, total) << "half " << half << " of style " << style;
        }
    }
}

// A disabled password field shows only its mask: two passwords of the same length look alike,
// while the same texts in a plain field can be told apart.
TEST(DialogPaint, DisabledPasswordShowsNoText) {
    using namespace orv::ui;
    CVtDialog dlg(DialogTemplate{4008, "Secrets", 200, 40,
                                 {EditText(10, 5, 5, 90, 12, ES_PASSWORD), EditText(11, 100, 5, 90, 12, ES_PASSWORD),
                                  EditText(12, 5, 20, 90, 12), EditText(13, 100, 20, 90, 12)}});
    dlg.Create();
    dlg.show();
    const QString texts[] = {QStringLiteral("Hunter42"), QStringLiteral("MWMWMWMW")};
    for (int id = 10; id <= 13; ++id) {
        // Even ids get the first text and odd ids the second, so each pair of fields, masked and
        // plain, holds two different texts of equal length.
        dlg.SetDlgItemText(id, texts[id % 2]);
        dlg.EnableCtrlById(id, false);
    }
    uitest::Pump();
    EXPECT_EQ(uitest::Render(dlg.GetDlgItem(10)), uitest::Render(dlg.GetDlgItem(11)));
    // The plain fields are the control: they show that the comparison can tell these texts apart,
    // so equal pictures of the masked fields mean something.
    EXPECT_NE(uitest::Render(dlg.GetDlgItem(12)), uitest::Render(dlg.GetDlgItem(13)));
}
