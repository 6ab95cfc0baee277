// Image projects read as pictures (thumbnails, the viewer): the first image's composite, from
// files an independent Python writer makes after the byte layout.
#include <gtest/gtest.h>

#include "formats/FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "image/Cdib.h"
#include "imagedoc/core/ImageObjectReader.h"

using namespace fmttest;

namespace {

// Writes <name>.vio files: `images` is Python code giving the list of images, each
// (width, height, [layers]) with layers made by layer(name, w, h, x, y, rgba, opacity, visible).
const char* const kVioWriter = R"PY(
import struct, sys, zlib
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def sized(s): return u32(0) if not s else u32(len(s) + 1) + s.encode() + b'\0'
def block(d): return u32(0) if not d else u32(len(zlib.compress(d)) + 4) + u32(len(d)) + zlib.compress(d)
def layer(name, w, h, x, y, rgba, opacity=100, visible=1):
    r = sized(name) + u32(0) + u32(opacity) + bytes([visible]) + u32(0) + u32(0) + u32(w) + u32(h)
    r += block(bytes(rgba) * (w * h)) + block(b'') + b''.join(u32(v) for v in (x, y, x + w - 1, y + h - 1))
    r += bytes([0, 0, 0, 0]) + u32(75) + u32(135) + u32(5) + u32(5)
    r += bytes([0, 0, 0, 0]) + u32(75) + u32(10) + u32(10)
    r += bytes([0, 0, 0, 0]) + u32(75) + u32(5) + u32(5)
    return r
def write(path, images):
    f = b'VTHO' + struct.pack('<H', 1) + u32(images[0][0]) + u32(images[0][1]) + u32(0) + u32(0) + u32(len(images))
    for w, h, layers in images:
        f += sized('') + sized('') + u32(w) + u32(h) + u32(len(layers)) + b''.join(layers)
    open(path, 'wb').write(f)
d = sys.argv[1]
write(d + '/two.vio', [
    (6, 4, [layer('Background', 6, 4, 0, 0, [0, 0, 255, 255]),
            layer('Layer 1', 2, 2, 1, 1, [255, 0, 0, 255], opacity=50),
            layer('Layer 2', 6, 4, 0, 0, [0, 255, 0, 255], visible=0)]),
    (3, 3, [layer('Background', 3, 3, 0, 0, [255, 255, 255, 255])])])
write(d + '/huge.vio', [(16384, 16384, [layer('Layer 1', 8, 8, 0, 0, [1, 2, 3, 255])])])
write(d + '/empty.vio', [(0, 0, [])])
open(d + '/none.vio', 'wb').write(b'VTHO' + struct.pack('<H', 1) + u32(1) + u32(1) + u32(0) + u32(0) + u32(0))
)PY";

}  // namespace

TEST(ImageObjectLoading, FirstImageCompositeAndRefusals) {
    if (!orvtest::HasProgram("python3")) GTEST_SKIP() << "no python3";
    RegisterImageFormatReaders();
    RegisterImageObjectReader();
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "w.py", kVioWriter);
    ASSERT_EQ(orvtest::RunCommand(std::string(orvtest::kPython3) + " '" + (dir / "w.py").string() + "' '" + dir.path().string() + "'"), 0);

    CDIB dib;
    dib.LoadFromFile((dir / "two.vio").string());
    ASSERT_FALSE(dib.IsEmpty());
    EXPECT_EQ(dib.GetBitCount(), 32);
    EXPECT_EQ(dib.GetWidth(), 6) << "the first image, not the second";
    EXPECT_EQ(dib.GetHeight(), 4);
    const Pixels px = DibPixels(dib.m_hDIB);
    EXPECT_EQ(px.at(0, 0), (Rgba{0, 0, 255, 255})) << "the hidden green layer is not drawn";
    EXPECT_EQ(px.at(4, 3), (Rgba{0, 0, 255, 255}));
    // Red at half opacity over blue, at (1, 1) to (2, 2).
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{2, 2}}) {
        const Rgba p = px.at(x, y);
        EXPECT_NEAR(p.r, 128, 2) << x << "," << y;
        EXPECT_NEAR(p.b, 127, 2) << x << "," << y;
        EXPECT_EQ(p.a, 255);
    }
    EXPECT_EQ(px.at(3, 1), (Rgba{0, 0, 255, 255}));

    // The thumbnail loader reads it through the same path.
    EXPECT_TRUE(LoadImageFileScaled((dir / "two.vio").string(), 96, 96, 32));

    // A cut file, a side the bytes cannot account for, an image without layers, a file without
    // images: no picture.
    const std::vector<uint8_t> whole = orvtest::ReadAll(dir / "two.vio");
    orvtest::WriteAll(dir / "cut.vio", std::vector<uint8_t>(whole.begin(), whole.end() - 3));
    for (const char* name : {"cut.vio", "huge.vio", "empty.vio", "none.vio"}) {
        dib.LoadFromFile((dir / name).string());
        EXPECT_TRUE(dib.IsEmpty()) << name;
    }
}
