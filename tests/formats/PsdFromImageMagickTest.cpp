// Photoshop files as ImageMagick writes them: its layers' channels are ZIP-compressed, which the
// reader does not decode. The layer keeps what was read before (nothing), and every load shows
// the composite: a layer cut short never stands in for it.
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "formats/MoreImageReaders.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"
#include "image/Cdib.h"

using namespace fmttest;

TEST(PsdFromImageMagick, ALayerOfZipChannelsLeavesTheComposite) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    RegisterImageFormatReaders();
    RegisterMoreImageReaders();
    orvtest::TempDir dir;
    const std::string png = (dir / "g.png").string(), psd = (dir / "g.psd").string();
    struct Case {
        const char* what;
        const char* source;  // ImageMagick's arguments that make the picture
        int bits;
    } const cases[] = {
        {"RGB", "-size 67x45 gradient:red-blue", 24},
        {"RGBA",
         "-size 67x45 gradient:red-blue \\( -size 67x45 gradient:white-gray20 \\) -alpha off -compose copy_opacity "
         "-composite",
         32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(orvtest::RunCommand(std::string("convert ") + c.source + " '" + png + "'"), 0);
        ASSERT_EQ(orvtest::RunCommand("convert '" + png + "' -depth 8 '" + psd + "'"), 0);
        const Pixels expected = MagickRead(png);
        ASSERT_EQ(expected.width, 67);

        // The image document's load: the composite, and the layer as far as it was read.
        CPsdLayers layers;
        const PackedDib composite = ReadPsdFile(psd, &layers, true);
        ASSERT_TRUE(composite);
        EXPECT_EQ(GetDibBitCount(composite.Data()), c.bits);
        EXPECT_LE(MaxDiff(DibPixels(composite), expected, true), 1);
        ASSERT_EQ(layers.GetSize(), 1);
        EXPECT_TRUE(layers.GetAt(0)->m_bCutShort);
        EXPECT_EQ(layers.SoleWholeLayer(), nullptr);

        // The load without layers (thumbnails, previews, batches): the composite too.
        CDIB loaded;
        loaded.LoadFromFile(psd);
        ASSERT_FALSE(loaded.IsEmpty());
        EXPECT_EQ(loaded.GetBitCount(), c.bits);
        EXPECT_LE(MaxDiff(DibPixels(loaded.m_hDIB), expected, true), 1) << "not the empty layer";
    }
}
