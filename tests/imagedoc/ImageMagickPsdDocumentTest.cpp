// A Photoshop file as ImageMagick writes it opens as its picture: the channels of its one layer
// are ZIP-compressed, which the reader does not decode, so that layer (read as far as it could
// be) does not stand in for the composite.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "../app/AppTestSupport.h"
#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"

TEST(ImageMagickPsdDocument, OpensAsItsComposite) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const std::string png = (box.dir / "g.png").string(), psd = (box.dir / "g.psd").string();
    ASSERT_EQ(orvtest::RunCommand("convert -size 67x45 gradient:red-blue '" + png + "'"), 0);
    ASSERT_EQ(orvtest::RunCommand("convert '" + png + "' -depth 8 '" + psd + "'"), 0);
    const QImage expected(QString::fromStdString(png));
    ASSERT_EQ(expected.size(), QSize(67, 45));

    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(QString::fromStdString(psd)));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->LayerCount(), 0) << "no layers list for one layer";
    ASSERT_EQ(doc->m_dib.GetWidth(), 67);
    ASSERT_EQ(doc->m_dib.GetHeight(), 45);
    int worst = 0;
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 67; ++x) {
            const COLORREF shown = doc->m_dib.GetPixel(x, y);
            const QRgb want = expected.pixel(x, y);
            worst = std::max({worst, std::abs(int(shown & 0xFF) - qRed(want)),
                              std::abs(int(shown >> 8 & 0xFF) - qGreen(want)),
                              std::abs(int(shown >> 16 & 0xFF) - qBlue(want))});
        }
    }
    EXPECT_LE(worst, 1) << "the picture ImageMagick wrote, not a black layer";
    box.Stop();
}
