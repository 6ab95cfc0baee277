#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "formats/FormatHooks.h"
#include "formats/PsdLayers.h"
#include "formats/qt/LayerRow.h"
#include "image/ColorCodes.h"

namespace {

const QColor kMarker(255, 0, 255);  // the list's own pixels around the row
const QColor kSelection(150, 180, 210), kDarkGrey(120, 120, 120);
// The selection colour three steps of ten towards white.
const QColor kLightSelection(GetRValue(LightenColor(0xD2B496, 3)), GetGValue(LightenColor(0xD2B496, 3)),
                             GetBValue(LightenColor(0xD2B496, 3)));

QColor Window() { return QGuiApplication::palette().color(QPalette::Base); }

// A layer whose image is `w` x `h` pixels of one colour (alpha as given at 32 bits).
std::unique_ptr<CPsdLayer> Layer(int w, int h, int bits, QColor color, int alpha = 255) {
    auto layer = std::make_unique<CPsdLayer>();
    if (w == 0) return layer;
    PackedDib dib = CreateDib(w, h, uint16_t(bits));
    uint8_t* p = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(w, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p + stride * size_t(y) + size_t(bits / 8) * size_t(x);
            q[0] = uint8_t(color.blue());
            q[1] = uint8_t(color.green());
            q[2] = uint8_t(color.red());
            if (bits == 32) q[3] = uint8_t(alpha);
        }
    layer->m_dibImage.Attach(std::move(dib));
    return layer;
}

// The row drawn at (1, 1) of a 200 x 100 list surface.
QImage Row(const CPsdLayer& layer, bool selected, int state, int mode, int cx, int cy) {
    QImage list(200, 100, QImage::Format_RGB32);
    list.fill(kMarker);
    QPainter painter(&list);
    DrawListItem(layer, painter, 1, 1, selected, state, mode, cx, cy);
    return list;
}

QColor At(const QImage& list, int x, int y) { return list.pixelColor(x + 1, y + 1); }

class LayerRow : public ::testing::Test {
protected:
    void TearDown() override { orv::SetFormatHooks({}); }
};

TEST_F(LayerRow, SelectedRowWithNameStrip) {
    const auto layer = Layer(0, 0, 32, Qt::black);
    const int cx = 120, cy = 52;
    struct Case {
        int state;
        QColor picture, line, strip;
    } cases[] = {
        {kLayerListFocus, kLightSelection, Qt::black, kSelection},
        {kLayerListNoFocus, QColor(220, 220, 220), QColor(170, 170, 170), kDarkGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QImage list = Row(*layer, true, c.state, 1, cx, cy);
        EXPECT_EQ(At(list, 60, 20), c.picture);
        EXPECT_EQ(At(list, 60, cy), c.line);
        EXPECT_EQ(At(list, 60, cy + 1), c.strip);
        EXPECT_EQ(At(list, 60, cy + 14), c.strip);
        // Rounded corners in the window colour, above and at the bottom of the strip.
        for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {cx - 1, 0}, {0, cy + 14}, {cx - 3, cy + 14}, {cx - 1, cy + 12}})
            EXPECT_EQ(At(list, x, y), Window()) << x << "," << y;
        EXPECT_EQ(At(list, 3, 0), c.picture);
        EXPECT_EQ(At(list, 1, 1), c.picture);
        // Only the row is copied.
        EXPECT_EQ(list.pixelColor(0, 0), kMarker);
        EXPECT_EQ(At(list, cx, 10), kMarker);
        EXPECT_EQ(At(list, 10, cy + 15), kMarker);
    }
}

TEST_F(LayerRow, UnselectedDisabledAndRedRows) {
    const auto layer = Layer(0, 0, 32, Qt::black);
    // A disabled list draws its rows unselected.
    QImage disabled = Row(*layer, true, kLayerListDisabled, 0, 100, 40);
    EXPECT_EQ(At(disabled, 50, 20), Window());
    EXPECT_EQ(At(disabled, 50, 39), Window());
    EXPECT_EQ(At(disabled, 50, 40), kMarker);  // mode 0: no strip

    // Modes 2 and 3: red behind rows that are not selected, corners still rounded.
    QImage red = Row(*layer, false, kLayerListFocus, 3, 100, 40);
    EXPECT_EQ(At(red, 50, 20), QColor(255, 0, 0));
    EXPECT_EQ(At(red, 50, 50), QColor(255, 0, 0));
    EXPECT_EQ(At(red, 0, 0), Window());
    QImage selectedRed = Row(*layer, true, kLayerListFocus, 3, 100, 40);
    EXPECT_EQ(At(selectedRed, 50, 20), kLightSelection);
    EXPECT_EQ(At(selectedRed, 50, 45), kSelection);

    // Selected in mode 0: the cell's bottom corners are rounded.
    QImage cell = Row(*layer, true, kLayerListFocus, 0, 100, 40);
    EXPECT_EQ(At(cell, 0, 39), Window());
    EXPECT_EQ(At(cell, 99, 37), Window());
    EXPECT_EQ(At(cell, 3, 39), kLightSelection);
}

TEST_F(LayerRow, ImageIsFittedAndCentred) {
    // 200 x 100 into a 120 x 52 cell: 92 x 46 at (14, 3).
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const auto layer = Layer(200, 100, bits, QColor(0, 200, 0));
        const QImage list = Row(*layer, false, kLayerListFocus, 0, 120, 52);
        EXPECT_EQ(At(list, 14, 3), QColor(0, 200, 0));
        EXPECT_EQ(At(list, 105, 48), QColor(0, 200, 0));
        EXPECT_EQ(At(list, 13, 3), Window());
        EXPECT_EQ(At(list, 106, 48), Window());
        EXPECT_EQ(At(list, 14, 49), Window());
        EXPECT_EQ(At(list, 14, 2), Window());
    }
    // Straight alpha blends onto the background: (background x (255 - a) + colour x a) / 255.
    const auto half = Layer(10, 10, 32, QColor(255, 0, 0), 128);
    const QImage blended = Row(*half, false, kLayerListFocus, 0, 40, 40);
    const QColor w = Window();
    EXPECT_EQ(At(blended, 20, 20),
              QColor((w.red() * 127 + 255 * 128) / 255, (w.green() * 127) / 255, (w.blue() * 127) / 255));
}

TEST_F(LayerRow, WideRowsAreCutAtTheBitmap) {
    const auto layer = Layer(0, 0, 32, Qt::black);
    const QImage list = Row(*layer, false, kLayerListFocus, 1, 180, 70);
    EXPECT_EQ(At(list, 149, 10), Window());
    EXPECT_EQ(At(list, 150, 10), kMarker);
    EXPECT_EQ(At(list, 10, 79), Window());
    EXPECT_EQ(At(list, 10, 80), kMarker);
}

TEST_F(LayerRow, PaletteDisplaysHatchTheSelection) {
    orv::SetFormatHooks({[] { return 8; }, {}});
    const auto layer = Layer(0, 0, 32, Qt::black);
    const QImage list = Row(*layer, true, kLayerListFocus, 1, 100, 40);
    EXPECT_EQ(At(list, 0, 0), kSelection);  // no rounded corners
    EXPECT_EQ(At(list, 1, 0), Window());
    EXPECT_EQ(At(list, 1, 1), kSelection);
    EXPECT_EQ(At(list, 100, 40), kMarker);
    EXPECT_EQ(At(list, 50, 45), kSelection);
    // The strip is there for rows that are not selected too.
    const QImage plain = Row(*layer, false, kLayerListNoFocus, 1, 100, 40);
    EXPECT_EQ(At(plain, 50, 20), Window());
    EXPECT_EQ(At(plain, 50, 45), kDarkGrey);
}

}  // namespace
