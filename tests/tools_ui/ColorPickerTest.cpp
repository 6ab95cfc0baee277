// The Color Picker: its conversions, the field's model, the recent colours, and the dialog driven
// through its real widgets.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/AppTestSupport.h"
#include "image/ColorCodes.h"
#include "tools/ColorConversions.h"
#include "tools/ui/ColorPickerDlg.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/WinStyles.h"

using namespace orv::color;
using orv::MakeColorRef;

namespace {

// Each row goes to RGB and back within 1e-9. The hues 30, 90, 150 and so on lie in the middle of
// the six 60-degree sectors, so channels swapped in one sector fail on that row, and the hue
// printed after a failure tells which.
TEST(ColorConversions, HsbSectorsGreysAndCmykEnds) {
    struct Case {
        double h, s, v, r, g, b;
    } cases[] = {
        {30, 1, 1, 1, 0.5, 0},   {90, 1, 1, 0.5, 1, 0},  {150, 1, 1, 0, 1, 0.5}, {210, 1, 1, 0, 0.5, 1},
        {270, 1, 1, 0.5, 0, 1},  {330, 1, 1, 1, 0, 0.5}, {360, 1, 1, 1, 0, 0},   {200, 0, 0.25, 0.25, 0.25, 0.25},
    };
    for (const Case& c : cases) {
        double r, g, b;
        ASSERT_TRUE(HsbToRgb(c.h, c.s, c.v, r, g, b)) << c.h;
        EXPECT_NEAR(r, c.r, 1e-9) << c.h;
        EXPECT_NEAR(g, c.g, 1e-9) << c.h;
        EXPECT_NEAR(b, c.b, 1e-9) << c.h;
        // Hue 360 gives the same red as hue 0, so the way back cannot be expected to return 360.
        if (c.h == 360) continue;
        double h, s, v;
        RgbToHsb(r, g, b, h, s, v);
        // A grey has no hue of its own: the row with hue 200 and saturation 0 has to come back as
        // hue 0.
        EXPECT_NEAR(h, c.s == 0 ? 0 : c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
    }
    double r, g, b;
    // Values out of range are refused with false, neither wrapped nor clamped. 360 passed above,
    // 361 does not.
    EXPECT_FALSE(HsbToRgb(361, 1, 1, r, g, b));
    EXPECT_FALSE(HsbToRgb(0, 1.5, 1, r, g, b));

    double c, m, y, k;
    // Black is the special case: with k = 1 the usual division by 1 - k would be a division by
    // zero, so the three inks are expected to be exactly 0.
    RgbToCmyk(0, 0, 0, c, m, y, k);
    EXPECT_EQ(std::make_tuple(c, m, y, k), std::make_tuple(0.0, 0.0, 0.0, 1.0));
    RgbToCmyk(1, 1, 1, c, m, y, k);
    EXPECT_EQ(std::make_tuple(c, m, y, k), std::make_tuple(0.0, 0.0, 0.0, 0.0));
    // Red is (1 - 0) * (1 - 0.5) = 0.5; full magenta and yellow leave no green or blue.
    CmykToRgb(0, 1, 1, 0.5, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.5, 0.0, 0.0));
}

TEST(ColorConversions, HtmlDigitsSkipOthersAndPadWithZero) {
    // Missing digits are zeros added at the end, so ff8 reads as ff8000. It is not the CSS short
    // form, which would double each digit to ffff88.
    EXPECT_EQ(ParseHtmlDigits("ff8"), MakeColorRef(255, 128, 0));
    EXPECT_EQ(ParseHtmlDigits("#f-f x8"), MakeColorRef(255, 128, 0));
    // Only the first six digits count: 00ff80 is used and the last ffff is dropped.
    EXPECT_EQ(ParseHtmlDigits("00ff80ffff"), MakeColorRef(0, 255, 128));
    EXPECT_EQ(ParseHtmlDigits(""), 0u);
}

TEST(ColorFieldModel, BlueModeAxesAndTheSliderStrip) {
    ColorFieldModel model;
    model.SetMode(2);
    ASSERT_TRUE(model.SetColor(MakeColorRef(255, 0, 128)));
    EXPECT_EQ(model.x, 255);  // red along x
    EXPECT_EQ(model.y, 0);    // green along y
    EXPECT_EQ(model.z, 128);
    // The result tells whether the model changed, so the colour it already holds gives false.
    EXPECT_FALSE(model.SetColor(MakeColorRef(255, 0, 128)));
    std::vector<uint32_t> strip(256);
    // The strip runs z from 255 at the top to 0 at the bottom while red stays 255 and green 0. The
    // pixels are 0xAARRGGBB, the reverse byte order of the colours made by MakeColorRef.
    model.RenderSliderColumn(strip.data(), 256);
    EXPECT_EQ(strip.front(), 0xFFFF00FFu);  // (255, 0, 255) at the top
    EXPECT_EQ(strip.back(), 0xFFFF0000u);   // (255, 0, 0) at the bottom
    std::vector<uint32_t> row(256);
    // This is the row where green is 255: red runs from 0 to 255 across it and blue stays at the
    // slider's 128 (0x80).
    model.RenderFieldRow(row.data(), 256, 255);
    EXPECT_EQ(row.front(), 0xFF00FF80u);
    EXPECT_EQ(row.back(), 0xFFFFFF80u);

    // Hue mode: the model keeps tenths and thousandths and gives the colour back.
    model.SetMode(3);
    ASSERT_TRUE(model.SetColor(MakeColorRef(255, 128, 0)));
    // The hue is 60 * 128 / 255 = 30.12 degrees, or 301.2 tenths, and it is kept as 302, not as
    // the nearest 301. Going back, 30.2 / 60 * 255 = 128.35 still gives green 128, while 30.1
    // degrees would give 127.9, which loses a step if the fraction is cut off.
    EXPECT_EQ(model.z, 302);
    EXPECT_EQ(model.x, 1000);
    EXPECT_EQ(model.y, 1000);
    EXPECT_EQ(model.ComputeColor(), MakeColorRef(255, 128, 0));
    // With a width of 2 the row holds just the two ends of the saturation range, at full
    // brightness.
    model.RenderFieldRow(row.data(), 2, 1000);
    EXPECT_EQ(row[0], 0xFFFFFFFFu);  // no saturation at the left
    EXPECT_EQ(row[1], 0xFFFF8000u);
}

class ColorPickerDialog : public ::testing::Test {
protected:
    apptest::SettingsSandbox settings;
    void TearDown() override {
        // The hook and the remembered component are global and outlive the dialog, so both are put
        // back here; otherwise one test's hook or component would reach the next. Component 3 is
        // hue, which the tests below expect to start with.
        SetModalDialogHook({});
        g_nLastColorComponent = 3;
    }
    static QLineEdit* Edit(CVtDialog& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id)); }
    static void Type(CVtDialog& d, int id, const char* text) {
        QLineEdit* e = Edit(d, id);
        e->setFocus();
        d.GotoDlgCtrl(e);
        // The first key then replaces the old value instead of adding to it. The keys arrive one
        // at a time, so the dialog handles every partial text on the way.
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
    }
};

TEST_F(ColorPickerDialog, HtmlTypedThroughTheWidgetsIsChosenAndRemembered) {
    uint32_t chosen = 0;
    // The hook is handed the dialog while RunColorPicker is still running, so it must be set
    // before that call and has to end the dialog itself, here with a click on OK.
    SetModalDialogHook([](CVtDialog& d) {
        Type(d, 6189, "00ff80");
        // 6176 to 6178 are red, green and blue in decimal. 6182 is K, which is 0 because green is
        // at its full 255.
        EXPECT_EQ(Edit(d, 6176)->text(), "0");
        EXPECT_EQ(Edit(d, 6177)->text(), "255");
        EXPECT_EQ(Edit(d, 6178)->text(), "128");
        EXPECT_EQ(Edit(d, 6182)->text(), "0");
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
    });
    InstallColorPickerDialog();
    ASSERT_TRUE(RunColorPicker(MakeColorRef(1, 2, 3), &chosen, nullptr));
    EXPECT_EQ(chosen, MakeColorRef(0, 255, 128));
    CRecentColorList recent;
    // A new list loaded from the settings shows that the choice was stored, not just held by the
    // dialog.
    recent.Load();
    EXPECT_EQ(recent.Colors(), std::vector<uint32_t>{MakeColorRef(0, 255, 128)});

    // Cancel: neither the recent colours nor the component change.
    SetModalDialogHook([](CVtDialog& d) {
        QTest::mouseClick(d.GetDlgItem(1003), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        EXPECT_EQ(d.IsDlgButtonChecked(6172), 0);
        // The click has moved the dialog's own component to 0, so the 3 checked after the cancel
        // really tests that it was not remembered.
        EXPECT_EQ(static_cast<CColorPickerDlg&>(d).Component(), 0);
        Type(d, 6189, "123456");
        QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    EXPECT_FALSE(RunColorPicker(0, &chosen, nullptr));
    recent.Load();
    EXPECT_EQ(recent.Colors().size(), 1u);
    EXPECT_EQ(g_nLastColorComponent, 3);
}

TEST_F(ColorPickerDialog, TypedValuesStayUnlessClampedAndBlackShowsK100) {
    CColorPickerDlg dlg;
    // Set before Create, black is also the starting colour that the click in the preview brings
    // back further down.
    dlg.SetColor(0);
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    EXPECT_EQ(Edit(dlg, 6182)->text(), "100");
    EXPECT_EQ(Edit(dlg, 6179)->text(), "0");
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(6173)) << "hue is the remembered component";

    // 3 and 30 are in range; only the third key makes 300, and then the text itself is replaced
    // with 255.
    Type(dlg, 6176, "300");
    EXPECT_EQ(Edit(dlg, 6176)->text(), "255");
    EXPECT_EQ(dlg.GetColor(), MakeColorRef(255, 0, 0));
    // A typed hue stops at 359, although HsbToRgb also takes 360.
    Type(dlg, 6173, "400");
    EXPECT_EQ(Edit(dlg, 6173)->text(), "359");
    // A value in range is left as typed while the others follow.
    Type(dlg, 6174, "05");
    // Writing the value back would turn the text into 5 under the user's cursor.
    EXPECT_EQ(Edit(dlg, 6174)->text(), "05");
    Type(dlg, 6189, "ff8");
    // The padding to ff8000 goes into the colour only; the text keeps its three digits.
    EXPECT_EQ(Edit(dlg, 6189)->text(), "ff8");
    EXPECT_EQ(dlg.GetColor(), MakeColorRef(255, 128, 0));
    EXPECT_EQ(Edit(dlg, 6177)->text(), "128");

    // The starting colour in the preview's lower half brings every value back.
    QWidget* preview = dlg.Preview();
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(preview->width() / 2, preview->height() - 5));
    EXPECT_EQ(dlg.GetColor(), 0u);
    // The colour did not come from this edit, so the typed ff8 is replaced with all six digits.
    EXPECT_EQ(Edit(dlg, 6189)->text(), "000000");

    // Tab leaves the colour field; its arrow keys stay its own.
    dlg.Field()->setFocus();
    QTest::keyClick(dlg.Field(), Qt::Key_PageUp);
    EXPECT_EQ(dlg.Field()->Model().x, dlg.Field()->Model().xmax);
    QTest::keyClick(dlg.Field(), Qt::Key_Tab);
    EXPECT_NE(dlg.focusWidget(), dlg.Field());
    // This dialog was created directly, with no modal run to end it, so the test closes it itself.
    dlg.DestroyWindow();
}

TEST_F(ColorPickerDialog, RecentListIsCappedAndMovesAChosenColourToTheFront) {
    CRecentColorList recent;
    // The count is stored without any colours, yet 48 entries come back: the count is limited to
    // 48 and absent entries are still filled in. A negative count below gives an empty list.
    GetAppProfile().WriteProfileInt("colors", "RecentColorsCount", 500);
    recent.Load();
    EXPECT_EQ(recent.Colors().size(), 48u);
    GetAppProfile().WriteProfileInt("colors", "RecentColorsCount", -3);
    recent.Load();
    EXPECT_TRUE(recent.Colors().empty());
    // A full list: 1 (most recent) to 48.
    {
        // The block ends the batch before the list is loaded again. The keys carry two digits,
        // from RecentColor01 to RecentColor48.
        const CProfileStore::Batch batch(GetAppProfile());
        GetAppProfile().WriteProfileInt("colors", "RecentColorsCount", 48);
        for (int i = 1; i <= 48; ++i)
            GetAppProfile().WriteProfileInt("colors", QStringLiteral("RecentColor%1").arg(i, 2, 10, QChar(u'0')), i);
    }
    recent.Load();
    ASSERT_EQ(recent.Colors().size(), 48u);
    recent.Add(49);
    ASSERT_EQ(recent.Colors().size(), 48u);
    EXPECT_EQ(recent.Colors().front(), 49u);
    EXPECT_EQ(recent.Colors().back(), 47u) << "the 48th fell off";
    // 20 is already in the list, so it moves instead of being added: 20, 49, 1 to 19, 21 to 47.
    // That is still 48 entries, and 47 stays last because nothing has to drop out.
    recent.Add(20);
    EXPECT_EQ(recent.Colors().size(), 48u);
    EXPECT_EQ(recent.Colors()[0], 20u);
    EXPECT_EQ(recent.Colors()[1], 49u);
    EXPECT_EQ(std::count(recent.Colors().begin(), recent.Colors().end(), 20u), 1);
    EXPECT_EQ(recent.Colors().back(), 47u);
    CRecentColorList reread;
    // No save is called here, so Add must have stored the list by itself.
    reread.Load();
    EXPECT_EQ(reread.Colors(), recent.Colors());
}

TEST_F(ColorPickerDialog, FieldAndSliderTakeTheMouseAndADoubleClickIsOk) {
    SetModalDialogHook([](CVtDialog& d) {
        auto& dlg = static_cast<CColorPickerDlg&>(d);
        CColorClickWnd* field = dlg.Field();
        const QRect area = field->ColorArea();
        // Hue mode: top-right is full saturation and brightness at the slider's hue (red).
        // A drag beyond the corner is held at the corner.
        QTest::mousePress(field, Qt::LeftButton, {}, area.center());
        QTest::mouseMove(field, QPoint(area.right() + 5, area.top() - 5));
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(area.right() + 5, area.top() - 5));
        EXPECT_EQ(dlg.GetColor(), MakeColorRef(255, 0, 0));
        EXPECT_EQ(Edit(d, 6174)->text(), "100");
        // The slider's top is the largest hue, its bottom 0; End goes to the bottom.
        CColorScrollWnd* slider = dlg.Slider();
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->Strip().top()));
        // The slider counts tenths of a degree: 3599 is 359.9, the last step before the hue would
        // be red again.
        EXPECT_EQ(slider->GetValue(), 3599);
        EXPECT_EQ(field->Model().z, 3599);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_EQ(field->Model().z, 0);
        QTest::mouseClick(field, Qt::LeftButton, {}, area.center());
        // Nothing clicks OK in this hook; the double click alone has to close the dialog with the
        // centre's colour.
        QTest::mouseDClick(field, Qt::LeftButton, {}, area.center());
    });
    InstallColorPickerDialog();
    uint32_t chosen = 0;
    // A grey start has hue 0, which is why the corner of the field is pure red in the hook.
    ASSERT_TRUE(RunColorPicker(0x808080, &chosen, nullptr));
    double h, s, v;
    RgbToHsb(orv::RedOf(chosen) / 255.0, orv::GreenOf(chosen) / 255.0, orv::BlueOf(chosen) / 255.0, h, s, v);
    // The centre is half saturation and half brightness. The tolerance covers the centre falling
    // between pixels and the rounding to 8-bit channels.
    EXPECT_NEAR(s, 0.5, 0.02);
    EXPECT_NEAR(v, 0.5, 0.02);
}

}  // namespace
