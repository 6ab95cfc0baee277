// Scale and Invert colors on formats of every depth whose pictures hold transparent, inverse and
// screen-inverting pixels beside opaque ones: the file Ctrl+S writes holds, pixel for pixel, what
// the window shows (its colour plane as Pillow reads it, its mask as icotool takes it out), and a
// scaled picture brings no colour its opaque pixels did not have.

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <sstream>

#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "common/TestSupport.h"
#include "image/DeviceBitmap.h"
#include "platform/QtConvert.h"
#include "ui/WinStyles.h"
#include "util/Colors.h"

namespace {

constexpr int kCmdInvertColors = 32849;
constexpr int kSide = 32;

// The colour plane of a cursor (Pillow reads it without the mask) and the alpha icotool gives
// the pixels: "w h rrggbbaa...".
const char* kDumpPlanes = R"(import sys
from PIL import Image
colours = Image.open(sys.argv[1]).convert('RGB')
alpha = Image.open(sys.argv[2]).convert('RGBA')
assert colours.size == alpha.size, (colours.size, alpha.size)
out = bytearray()
for (r, g, b), (_, _, _, a) in zip(colours.getdata(), alpha.getdata()):
    out += bytes((r, g, b, a))
print(colours.size[0], colours.size[1], out.hex())
)";

enum class Kind { Transparent, Inverse, ScreenXor, Outline, Ring };

// A lime outline square, a green ring inside it, inverse pixels filling the ring, a band of
// screen-inverting pixels (mask set over maroon) just above the outline, transparent pixels
// elsewhere. Where the format has two colours the outline and the ring are white; alpha formats
// have neither inverse nor screen-inverting pixels.
Kind KindAt(int x, int y, int bits) {
    const int dx = 2 * x - 31, dy = 2 * y - 31;  // twice the distance from the centre
    const int d2 = dx * dx + dy * dy;
    const bool masks = bits != 32;
    if ((y == 2 || y == 3) && bits > 1 && masks) return Kind::ScreenXor;
    if ((x == 4 || x == 27) && y >= 4 && y <= 27) return Kind::Outline;
    if ((y == 4 || y == 27) && x >= 4 && x <= 27) return Kind::Outline;
    if (d2 >= 4 * 49 && d2 < 4 * 121) return Kind::Ring;
    if (d2 < 4 * 49 && masks) return Kind::Inverse;
    return Kind::Transparent;
}

std::unique_ptr<CIconImage> MaskedPicture(int bits) {
    const COLORREF outline = bits == 1 ? RGB(255, 255, 255) : RGB(0, 255, 0);
    const COLORREF ring = bits == 1 ? RGB(255, 255, 255) : RGB(0, 128, 0);
    DeviceBitmap image = DeviceBitmap::Create(kSide, kSide, 32), mask = DeviceBitmap::Create(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            COLORREF colour = 0;
            bool set = true;
            switch (KindAt(x, y, bits)) {
                case Kind::Transparent: break;
                case Kind::Inverse: colour = RGB(255, 255, 255); break;
                case Kind::ScreenXor: colour = RGB(128, 0, 0); break;
                case Kind::Outline: colour = outline, set = false; break;
                case Kind::Ring: colour = ring, set = false; break;
            }
            image.SetPixel(x, y, colour);
            // An alpha format's plane is its alpha: white is opaque.
            mask.SetPixel(x, y, (bits == 32 ? !set : set) ? RGB(255, 255, 255) : 0);
        }
    auto picture = std::make_unique<CIconImage>();
    picture->SetFormat(kSide, kSide, bits <= 8 ? 1 << bits : 0, bits == 32);
    picture->m_wHotSpotX = picture->m_wHotSpotY = 16;
    EXPECT_TRUE(picture->FromBitmaps(image, mask));
    return picture;
}

class MaskedPicturesSavedAsShownTest : public editortest::EditorTest {
protected:
    std::string Path(const std::string& name) const { return (box.dir / name).string(); }

    // The window's format against the saved file; `opaque` gets the colours of the file's opaque
    // pixels.
    void ExpectSavedAsShown(const CCursorObject& f, const QString& file, std::vector<COLORREF>& opaque) {
        const std::string stem = QFileInfo(file).completeBaseName().toStdString();
        const std::string png = Path(stem + ".png"), script = Path("planes.py");
        std::string out;
        ASSERT_EQ(orvtest::RunCommand("icotool -x -o '" + png + "' '" + orv::ToStdString(file) + "' 2>&1", &out), 0)
            << out;
        orvtest::WriteText(box.dir / "planes.py", kDumpPlanes);
        orvtest::PixelDump dump;
        ASSERT_TRUE(orvtest::RunPixelDump(python + " '" + script + "' '" + orv::ToStdString(file) + "' '" + png + "'",
                                          dump, &out))
            << out;
        ASSERT_EQ(dump.width, kSide);
        ASSERT_EQ(dump.height, kSide);
        int differing = 0;
        std::string first;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint8_t* p = dump.At(x, y);
                const COLORREF written = RGB(p[0], p[1], p[2]);
                const int alpha = p[3];
                const COLORREF shown = f.m_bmpImage.GetPixel(x, y) & 0xFFFFFF;
                bool same;
                if (f.m_bAlpha) {
                    const int shownAlpha = static_cast<int>(f.m_bmpMask.GetPixel(x, y) & 0xFF);
                    same = alpha == shownAlpha && (alpha != 255 || written == shown);
                } else {
                    const bool masked = (f.m_bmpMask.GetPixel(x, y) & 0xFFFFFF) != 0;
                    same = (alpha == 0) == masked && written == shown;
                }
                if (alpha == 255) opaque.push_back(written);
                if (same || differing++) continue;
                std::ostringstream where;
                where << "(" << x << ", " << y << ") shows " << std::hex << shown << ", the file holds " << written
                      << " alpha " << std::dec << alpha;
                first = where.str();
            }
        EXPECT_EQ(differing, 0) << "pixels the file holds otherwise than shown; first " << first;
    }

    std::string python;
};

}  // namespace

// Each depth, Scale (S, 22 wide, keeping the aspect) and Invert colors (the Image menu), Ctrl+S.
// Scaled: every opaque colour lies within the picture's own opaque colours, channel by channel
// (no black, white or maroon from the masked pixels, the ring kept). Inverted: transparent and inverse
// pixels trade places, and the 24-bit opaque colours are the inverses of the picture's.
TEST_F(MaskedPicturesSavedAsShownTest, ScaleAndInvertWriteWhatTheWindowShows) {
    python = orvtest::PythonWithPillow();
    if (python.empty() || !orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool or Pillow is not installed";
    enum class Command { Scale, Invert };
    for (const int bits : {1, 4, 8, 24, 32})
        for (const Command command : {Command::Scale, Command::Invert}) {
            const std::string name =
                (command == Command::Scale ? "scale" : "invert") + std::to_string(bits) + std::string(".cur");
            SCOPED_TRACE(name);
            std::vector<std::unique_ptr<CIconImage>> images;
            images.push_back(MaskedPicture(bits));
            const QString cur = WriteCur(name, images);
            CCursorView* view = Open(cur);
            ASSERT_NE(view, nullptr);
            CCursorObject* f = view->GetCurrentObject();
            ASSERT_EQ(f->m_nBitCount, bits);
            // The outline and the ring as the format holds them (its table's colours).
            ASSERT_EQ(KindAt(24, 16, bits), Kind::Ring);
            ASSERT_EQ(KindAt(4, 16, bits), Kind::Outline);
            const COLORREF ring = f->m_bmpImage.GetPixel(24, 16) & 0xFFFFFF;
            const COLORREF outline = f->m_bmpImage.GetPixel(4, 16) & 0xFFFFFF;
            ASSERT_NE(ring, 0u);
            box.Frame().activateWindow();
            view->setFocus();
            if (command == Command::Scale) {
                editortest::DialogAnswers script;
                script.answers[1279] = [](CVtDialog& dlg) {
                    dlg.CheckDlgButton(5109, 1);
                    auto* width = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5299));
                    width->selectAll();
                    QTest::keyClicks(width, QStringLiteral("22"));
                    editortest::PressButton(dlg, IDOK);
                };
                QTest::keyClick(view, Qt::Key_S);
                QCoreApplication::processEvents();
                ASSERT_EQ(script.shown, std::vector<int>{1279});
            } else {
                ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvertColors));
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(view->IsModified());
            view->setFocus();
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
            QCoreApplication::processEvents();
            ASSERT_FALSE(view->IsModified()) << "Ctrl+S saved the cursor";

            std::vector<COLORREF> opaque;
            ExpectSavedAsShown(*view->GetCurrentObject(), cur, opaque);
            EXPECT_FALSE(opaque.empty());
            if (command == Command::Scale) {
                // The outline's and the ring's colours bound every opaque pixel, channel by
                // channel (no black from transparent pixels, no white or maroon from masked
                // ones), and the ring is still there.
                const auto within = [&](int c, int a, int b) { return c >= std::min(a, b) && c <= std::max(a, b); };
                int outside = 0;
                for (const COLORREF c : opaque)
                    outside += !within(GetRValue(c), GetRValue(ring), GetRValue(outline)) ||
                               !within(GetGValue(c), GetGValue(ring), GetGValue(outline)) ||
                               !within(GetBValue(c), GetBValue(ring), GetBValue(outline));
                EXPECT_EQ(outside, 0) << "opaque pixels of a colour the picture's opaque pixels do not bound";
                EXPECT_GT(std::count(opaque.begin(), opaque.end(), ring), 0) << "the ring is gone";
            } else {
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        const Kind kind = KindAt(x, y, bits);
                        const COLORREF shown = view->GetCurrentObject()->m_bmpImage.GetPixel(x, y) & 0xFFFFFF;
                        if (kind == Kind::Transparent && bits != 32)
                            EXPECT_EQ(shown, RGB(255, 255, 255)) << x << ", " << y << ": transparent turns inverse";
                        if (kind == Kind::Inverse) EXPECT_EQ(shown, 0u) << x << ", " << y << ": inverse turns transparent";
                        if (kind == Kind::Outline && bits >= 24)
                            EXPECT_EQ(shown, 0xFFFFFFu & ~outline) << x << ", " << y;
                        if (kind == Kind::Ring && bits >= 24)
                            EXPECT_EQ(shown, 0xFFFFFFu & ~ring) << x << ", " << y;
                    }
            }
        }
}
