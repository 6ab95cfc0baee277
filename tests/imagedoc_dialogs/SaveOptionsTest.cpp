// The GIF and JPEG 2000 option dialogs and the mapping of their choices onto the writers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <set>

#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "imagedoc/dialogs/GifOptionsDlg.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "platform/ProfileStore.h"
#include "ui/DibImage.h"
#include "util/TempFiles.h"
#include "util/Texts.h"

namespace {

// Checks how the GIF and JPEG 2000 choices become numbers for the writers, then runs the option
// dialogs with small drawn pictures. A test gives a dialog its options and source picture before
// Create, which writes a preview file, reads it back and keeps the result as a picture whose
// pixels can be examined. Changing a control renews that preview. The fixture points the temporary
// folder and the settings files at a private directory, so leftovers can be counted and stored
// settings start out empty.
TEST(GifMapping, ColourCountsThresholdsAndCoupledChoices) {
    // Choice 0 leaves the count open; from choice 1 the count starts at 8 and doubles, so choice 3
    // gives 32.
    const int counts[] = {0, 8, 16, 32, 64, 128, 256};
    for (int choice = 0; choice <= 6; ++choice) EXPECT_EQ(GifColourCount(choice), counts[choice]) << choice;
    EXPECT_EQ(GifAlphaThreshold(0), 0);
    // One slider step is worth 6 alpha levels: 20 * 6 = 120, and the highest tested step, 40,
    // gives 240.
    EXPECT_EQ(GifAlphaThreshold(20), 120);
    EXPECT_EQ(GifAlphaThreshold(40), 240);

    struct Case {
        // The old pair is the state before the user's change and the new pair the state just after
        // it. Comparing them tells which list was changed, so that the other one gives way.
        int oldColors, oldPalette, colors, palette, wantColors, wantPalette;
    };
    const Case cases[] = {
        {4, 0, 4, 1, 0, 1},  // "Web Safe" while "64": colours back to "Auto"
        {0, 2, 3, 2, 3, 0},  // "32" while "Windows": palette back to "Adaptive"
        {0, 2, 6, 2, 6, 2},  // "256" keeps the palette
        {3, 2, 0, 2, 0, 2},  // "Auto" keeps the palette
        {4, 1, 4, 0, 4, 0},  // back to "Adaptive" keeps the count
        {2, 0, 5, 0, 5, 0},  // a count with the adaptive palette stays
        {2, 0, 2, 0, 2, 0},  // no change
    };
    for (const Case& c : cases) {
        // Working copies, because the function changes both in place and the messages below still
        // print the input.
        int colors = c.colors, palette = c.palette;
        CoupleGifChoices(c.oldColors, c.oldPalette, colors, palette);
        EXPECT_EQ(colors, c.wantColors) << c.oldColors << "," << c.oldPalette << " -> " << c.colors << "," << c.palette;
        EXPECT_EQ(palette, c.wantPalette) << c.oldColors << "," << c.oldPalette << " -> " << c.colors << "," << c.palette;
    }
}

TEST(Jpeg2000Mapping, RateFollowsQualityAndImageSize) {
    struct Case {
        int lossy, compression;
        uint32_t bytes;
        double rate;
    };
    // The expected rate is (compression / 22 + 0.03) times a factor that falls with size: 0.6
    // below 10000 bytes, 0.4 below 30000, 0.3 below 70000 and 0.2 from there on. For compression
    // 11 and 29999 bytes that is (0.5 + 0.03) * 0.4. Lossless gives 0 whatever the compression.
    // The pairs of sizes sit on both sides of each limit.
    const Case cases[] = {
        {0, 20, 100, 0.0},
        {1, 0, 9999, 0.03 * 0.6},
        {1, 0, 10000, 0.03 * 0.4},
        {1, 11, 29999, 0.53 * 0.4},
        {1, 11, 30000, 0.53 * 0.3},
        {1, 22, 69999, 1.03 * 0.3},
        {1, 22, 70000, 1.03 * 0.2},
        {1, 10, 4000000, (10 / 22.0 + 0.03) * 0.2},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Jpeg2000Rate({c.lossy, c.compression}, c.bytes), c.rate) << c.compression << " " << c.bytes;
}

class SaveOptionsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterImageFormatReaders();
        // Joining an empty name leaves a separator at the end of the folder path.
        orv::SetTempFolder((temp.path() / "").string());
        SetProfileFilesForTesting(QString::fromStdString((temp / "app.ini").string()),
                                  QString::fromStdString((temp / "maker.ini").string()));
    }
    void TearDown() override {
        // Done here and not in a destructor, since the private directory still exists while
        // TearDown runs; later tests must not inherit a path that is gone.
        orv::SetTempFolder({});
        SetProfileFilesForTesting({}, {});
    }
    // A 32-bit picture: left half opaque red, right half half-transparent blue.
    static CDIB Picture(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? 0xFFFF0000u : 0x800000FFu);
        CDIB dib;
        dib.Attach(orv::ui::QImageToDib(image, true));
        return dib;
    }
    // Files left in the private temporary folder (the dialogs delete their previews).
    int PreviewFilesLeft() const {
        int n = 0;
        // The settings files live in the same directory, so .ini files are not counted as
        // leftovers.
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
            if (entry.is_regular_file() && entry.path().extension() != ".ini") ++n;
        return n;
    }
    orvtest::TempDir temp;
};

TEST_F(SaveOptionsDialogs, GifPreviewReadsBackTheWrittenFileAndFollowsTheChoices) {
    GifSaveOptions options;
    options.nThreshold = 30;
    CGifOptionsDlg dlg;
    dlg.SetOptions(options);
    dlg.m_btnSource.m_dib = Picture(16, 16);
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    QApplication::processEvents();
    // A reference to the dialog's own member, so the checks further down see the renewed preview
    // without fetching it again.
    const CDIB& back = dlg.m_btnOptimized.m_dib;
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back.GetWidth(), 16);
    EXPECT_EQ(dlg.GetDlgItemText(5864), QString::fromStdString(FormatFileSizeShort(16 * 16 * 4)));
    // The label must have lost its placeholder and must not report an empty file.
    EXPECT_NE(dlg.GetDlgItemText(5865), "(size)");
    EXPECT_NE(dlg.GetDlgItemText(5865), "0 b");
    int alpha = 255;
    // x = 12 lies in the right half, where alpha is 128. Threshold 30 means 180, and 128 is below
    // it, so the pixel is written as transparent.
    back.GetPixel(12, 5, &alpha);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(PreviewFilesLeft(), 0);

    // "Opaque" disables the threshold and the preview has no transparent pixel.
    QWidget* opaque = dlg.GetDlgItem(5842);
    QTest::mouseClick(opaque, Qt::LeftButton, {}, QPoint(4, opaque->height() / 2));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(dlg.m_nTransparency, 0);
    EXPECT_FALSE(dlg.GetDlgItem(5861)->isEnabled());
    back.GetPixel(12, 5, &alpha);
    EXPECT_EQ(alpha, 255);

    // Choosing "Web Safe" while "64" is chosen returns the colours to "Auto".
    auto* colours = qobject_cast<QComboBox*>(dlg.GetDlgItem(5161));
    auto* palette = qobject_cast<QComboBox*>(dlg.GetDlgItem(5163));
    colours->setCurrentIndex(4);
    // setCurrentIndex does not send activated, which Qt keeps for choices made by the user, so the
    // test sends it by hand.
    emit colours->activated(4);
    palette->setCurrentIndex(1);
    emit palette->activated(1);
    EXPECT_EQ(colours->currentIndex(), 0);
    EXPECT_EQ(dlg.Options().nColors, 0);
    EXPECT_EQ(dlg.Options().nPalette, 1);
    EXPECT_EQ(PreviewFilesLeft(), 0);
}

TEST_F(SaveOptionsDialogs, GifAlphaUnderTheThresholdIsTransparent) {
    GifSaveOptions options;
    options.nThreshold = 30;  // alpha 128 < 180: transparent
    CGifOptionsDlg dlg;
    dlg.SetOptions(options);
    dlg.m_btnSource.m_dib = Picture(16, 16);
    ASSERT_TRUE(dlg.Create());
    // Starts at a value that is neither expected result, so a call that leaves it untouched cannot
    // pass.
    int alpha = -1;
    dlg.m_btnOptimized.m_dib.GetPixel(12, 5, &alpha);
    EXPECT_EQ(alpha, 0);
    dlg.m_btnOptimized.m_dib.GetPixel(2, 5, &alpha);
    EXPECT_EQ(alpha, 255);
    // The preview is examined straight after this call without running the event loop, so the
    // change must be carried through at once. Alpha 128 is now above 60.
    qobject_cast<QSlider*>(dlg.GetDlgItem(5861))->setValue(10);  // 60: now opaque
    EXPECT_EQ(dlg.m_nThreshold, 10);
    dlg.m_btnOptimized.m_dib.GetPixel(12, 5, &alpha);
    EXPECT_EQ(alpha, 255);
}

TEST_F(SaveOptionsDialogs, Jpeg2000PreviewsTheCentreOfALargeImage) {
    CJp2OptionsDlg dlg;
    dlg.SetOptions({1, 10});
    dlg.m_btnSource.m_dib = Picture(1000, 800);
    ASSERT_TRUE(dlg.Create());
    // The sample is at most 360 pixels a side, cut from the middle: (1000 - 360) / 2 = 320, so it
    // covers columns 320 to 679 and the colour border at 500 falls in its centre.
    EXPECT_EQ(dlg.m_dibSample.GetWidth(), 360);
    EXPECT_EQ(dlg.m_dibSample.GetHeight(), 360);
    ASSERT_FALSE(dlg.m_btnPreview.m_dib.IsEmpty());
    EXPECT_EQ(dlg.m_btnPreview.m_dib.GetWidth(), 360);
    // The centre straddles the two halves: red on the left, blue on the right.
    EXPECT_EQ(dlg.m_dibSample.GetPixel(10, 10) & 0xFF, 0xFFu);
    EXPECT_TRUE(dlg.GetDlgItem(5891)->isEnabled());
    // The source size is that of the whole picture, not of the sample.
    EXPECT_EQ(dlg.GetDlgItemText(5864), QString::fromStdString(FormatFileSizeShort(1000u * 800u * 4u)));
    const QString lossySize = dlg.GetDlgItemText(5895);
    QWidget* lossless = dlg.GetDlgItem(5892);
    dlg.show();
    QApplication::processEvents();
    QTest::mouseClick(lossless, Qt::LeftButton, {}, QPoint(4, lossless->height() / 2));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(dlg.m_nLossy, 0);
    EXPECT_FALSE(dlg.GetDlgItem(5891)->isEnabled());
    // The test asks just for a different size, since the exact number depends on the encoder.
    EXPECT_NE(dlg.GetDlgItemText(5895), lossySize);
    EXPECT_EQ(PreviewFilesLeft(), 0);
}

namespace {

// A black and white checkerboard of single pixels.
CDIB Checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    CDIB dib;
    dib.Attach(orv::ui::QImageToDib(image, false));
    return dib;
}

// The colours a picture box shows inside its frame and margin.
std::set<QRgb> ShownColours(QWidget* box) {
    const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    // Skips 5 pixels on each side to leave out frame and margin, whose colours would spoil the
    // comparison.
    for (int y = 5; y < shot.height() - 5; ++y)
        for (int x = 5; x < shot.width() - 5; ++x) colours.insert(shot.pixel(x, y) | 0xFF000000u);
    return colours;
}

}  // namespace

// The boxes show whole pixels, enlarged by a whole number or the middle at 1:1, never blended:
// what the dithering will write is what the user sees.
TEST_F(SaveOptionsDialogs, PreviewsShowWholePixels) {
    const std::set<QRgb> blackAndWhite{0xFF000000u, 0xFFFFFFFFu};
    {
        GifSaveOptions options;
        // Opaque output, so the white box cannot show through and hide a wrong pixel.
        options.nTransparency = 0;
        CGifOptionsDlg dlg;
        dlg.SetOptions(options);
        dlg.m_btnSource.m_dib = Checkerboard(16, 16);
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        QApplication::processEvents();
        ASSERT_FALSE(dlg.m_btnOptimized.m_dib.IsEmpty());
        EXPECT_EQ(ShownColours(dlg.m_btnSource.GetWnd()), blackAndWhite);
        EXPECT_EQ(ShownColours(dlg.m_btnOptimized.GetWnd()), blackAndWhite);
    }
    // 16 is small enough to be enlarged; 500 is more than the 360 pixel sample, so the middle is
    // shown.
    for (const int size : {16, 500}) {
        SCOPED_TRACE(size);
        CJp2OptionsDlg dlg;
        dlg.SetOptions({0, 10});  // lossless
        dlg.m_btnSource.m_dib = Checkerboard(size, size);
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        QApplication::processEvents();
        ASSERT_FALSE(dlg.m_btnPreview.m_dib.IsEmpty());
        EXPECT_EQ(ShownColours(dlg.m_btnSource.GetWnd()), blackAndWhite);
        EXPECT_EQ(ShownColours(dlg.m_btnPreview.GetWnd()), blackAndWhite);
    }
}

// A picture wider than the box but lower than it: its middle shows at 1:1 on the white box,
// with nothing drawn above or below it.
TEST_F(SaveOptionsDialogs, WideLowPictureShowsNoBands) {
    QImage image(600, 10, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    GifSaveOptions options;
    options.nTransparency = 0;
    CGifOptionsDlg dlg;
    dlg.SetOptions(options);
    dlg.m_btnSource.m_dib.Attach(orv::ui::QImageToDib(image, false));
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    QApplication::processEvents();
    ASSERT_FALSE(dlg.m_btnOptimized.m_dib.IsEmpty());
    // Both colours must be present and no third one: white proves that the box is visible around
    // the low picture, and a band in another colour would add an entry.
    const std::set<QRgb> redOnWhite{0xFFFF0000u, 0xFFFFFFFFu};
    EXPECT_EQ(ShownColours(dlg.m_btnSource.GetWnd()), redOnWhite);
    EXPECT_EQ(ShownColours(dlg.m_btnOptimized.GetWnd()), redOnWhite);
}

TEST_F(SaveOptionsDialogs, SettingsKeepTheChoicesAndDefaultToWhiteMatte) {
    // The private settings file does not exist yet, so what comes back are the built-in defaults.
    const GifSaveOptions defaults = LoadGifSaveOptions();
    EXPECT_EQ(defaults.clrMatte, 0xFFFFFFu);
    EXPECT_EQ(defaults.nTransparency, 1);
    EXPECT_EQ(defaults.nDither, 1);
    EXPECT_EQ(defaults.nThreshold, 20);
    // The order is colours, palette, dither, transparency, threshold, matte. The values differ
    // from the defaults checked above, so a field that was not stored would show.
    StoreGifSaveOptions({5, 2, 0, 0, 7, 0x123456});
    const GifSaveOptions back = LoadGifSaveOptions();
    EXPECT_EQ(back.nColors, 5);
    EXPECT_EQ(back.nPalette, 2);
    EXPECT_EQ(back.nDither, 0);
    EXPECT_EQ(back.nTransparency, 0);
    EXPECT_EQ(back.nThreshold, 7);
    EXPECT_EQ(back.clrMatte, 0x123456u);
    EXPECT_EQ(LoadJp2SaveOptions().nCompression, 10);
    StoreJp2SaveOptions({1, 3});
    EXPECT_EQ(LoadJp2SaveOptions().nLossy, 1);
    EXPECT_EQ(LoadJp2SaveOptions().nCompression, 3);
}

}  // namespace
