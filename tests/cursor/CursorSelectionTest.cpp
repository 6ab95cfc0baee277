// Editable formats: floating selections, dropping them in each composition mode, pasting in the
// four modes and three palette modes, renderings, alpha transfers and palette replacement.

#include <gtest/gtest.h>

#include "cursor/CursorModelSettings.h"
#include "cursor/CursorObject.h"
#include "cursor/FormatFixtures.h"

using namespace fmtfix;

namespace {

// Exercises the floating selection of CCursorObject: lifting it, pasting into it, composing it
// back, and rendering or exporting the result. A floating pair is an image and a mask held beside
// the format's own bitmaps, and the format's pixels stay as they are until the pair is dropped.
// Rect bounds are inclusive, so a side is right - left + 1 pixels long. Composition and lifting
// also depend on global settings and edit hooks, so tests that touch these hold a SettingsGuard.
// Later tests cover alpha exchange through masks and the replacement of palettes.
constexpr uint32_t kTransparent = CLRCODE_TRANSPARENT;
constexpr uint32_t kInverse = CLRCODE_INVERSE;

// Restores the model's settings and hooks after a test changes them.
struct SettingsGuard {
    // Runs on every way out of a test, including the early return of a failed ASSERT, so changed
    // settings or hooks cannot reach the next test.
    ~SettingsGuard() {
        CursorModelSettings() = CCursorModelSettings();
        orv::SetCursorEditHooks({});
    }
};

void UseBackground(ColorCode code) {
    // Both hooks are replaced at once: the first supplies the background colour, the second the
    // state of the Ctrl key, which is left unset here. The code is captured by value because the
    // hook outlives this call.
    orv::SetCursorEditHooks({[code] { return code; }, nullptr});
}

// An 8 x 8 format of 24 bits filled red, with a floating 4 x 4 pair at (2, 2) whose left half is
// transparent and right half green.
void MakeRedWithFloating(CCursorObject& f) {
    // ASSERT_TRUE returns from this helper only, and it needs a void function; the calling test
    // goes on after a failure.
    ASSERT_TRUE(f.SetFromDib(Solid(8, 8, 0xFFFF0000u, 24), false));
    // Inclusive bounds: 2 to 5 is four pixels, matching the 4 x 4 pair below. The rectangle and
    // the pair have to agree in size.
    f.m_rcSelection = Rect(2, 2, 5, 5);
    f.m_bSelectionActive = true;
    f.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(4, 4, 32));
    // A 1-bit mask, because the format has 24 bits; a pair floating over an alpha format carries a
    // 32-bit one.
    f.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(4, 4, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixelPair(*f.m_pFloatImage, *f.m_pFloatMask, x < 2 ? kTransparent : ToColorref(0x00FF00), x, y);
}

// An exact search on the three colour channels, used to show that a reduced pixel really lies on a
// given palette.
bool InPalette(const Palette& p, uint32_t rgb) {
    for (const PALETTEENTRY& e : p.entries)
        if (rgb == ((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue)) return true;
    return false;
}

}  // namespace

TEST(CursorSelection, FloatSelectionLiftsTheRectangle) {
    SettingsGuard guard;
    // Blue holds x * 16 + y, at most 119 for 8 x 8, so each pixel names its own position and a
    // shifted copy is noticed.
    const PackedDib pattern = MakeDib(8, 8, [](int x, int y) { return 0xFF000000u | uint32_t(x * 16 + y); }, 24);
    struct Case {
        bool keep;
        bool ctrl;
        bool hole;
    };
    // A hole is left only when neither the keep argument nor the Ctrl hook asks for a copy; either
    // of them alone is enough to prevent it.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        // Captured by value, since the hook stays installed after this round's c is gone. With no
        // background hook set, the hole is expected to be transparent.
        orv::SetCursorEditHooks({nullptr, [c] { return c.ctrl; }});
        CCursorObject f(24, 8, 8, 0, false);
        ASSERT_TRUE(f.SetFromDib(pattern, false));
        f.FloatSelection(2, 3, 5, 4, f.m_pFloatImage, f.m_pFloatMask, c.keep);
        ASSERT_TRUE(f.m_pFloatImage && f.m_pFloatMask);
        EXPECT_EQ(f.m_pFloatImage->Width(), 4);
        EXPECT_EQ(f.m_pFloatImage->Height(), 2);
        EXPECT_TRUE(f.m_pFloatMask->IsMonochrome());
        // Floating pixel (1, 1) is format pixel (2 + 1, 3 + 1) = (3, 4), with the value 3 * 16 + 4
        // = 52.
        EXPECT_EQ(Code(*f.m_pFloatImage, *f.m_pFloatMask, 1, 1), uint32_t(3 * 16 + 4));
        EXPECT_EQ(Code(f, 3, 4), c.hole ? kTransparent : uint32_t(3 * 16 + 4));
        EXPECT_EQ(Code(f, 1, 4), uint32_t(1 * 16 + 4));  // outside the rectangle
        // A pair already floating is not replaced.
        DeviceBitmap* before = f.m_pFloatImage.get();
        // Another rectangle is asked for, yet the pointer must stay the same: lifting again would
        // throw away pixels that exist only in the floating pair.
        f.FloatSelection(0, 0, 1, 1, f.m_pFloatImage, f.m_pFloatMask, false);
        EXPECT_EQ(f.m_pFloatImage.get(), before);
    }
}

TEST(CursorSelection, DropComposesByTheRules) {
    SettingsGuard guard;
    UseBackground(kTransparent);
    struct Case {
        int preserve;
        bool behind;
        uint32_t underTransparent;  // (2, 2): the floating pair is transparent there
        uint32_t underGreen;        // (4, 2)
        uint32_t hole;              // (4, 4): made transparent in the format before the drop
    };
    // The pair starts at (2, 2), so (4, 2) and (4, 4) fall on its green half. Behind the image,
    // opaque red hides the green at (4, 2), and only the hole at (4, 4) lets it through.
    const Case cases[] = {
        {1, false, 0xFF0000, 0x00FF00, 0x00FF00},  // floating pixels over the format, key kept out
        {0, false, kTransparent, 0x00FF00, 0x00FF00},  // the pair replaces the region as it is
        {1, true, 0xFF0000, 0xFF0000, 0x00FF00},   // behind: the format over the floating pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preserve * 10 + c.behind);
        CursorModelSettings().TransparentCopy = c.preserve;
        CCursorObject f(24, 8, 8, 0, false);
        MakeRedWithFloating(f);
        // Made after the red fill, which would otherwise cover it. This is the one pixel under the
        // pair where the format itself is transparent.
        Put(f, 4, 4, kTransparent);
        f.m_bBehindImage = c.behind;
        f.DropFloatingSelection();
        EXPECT_EQ(Code(f, 2, 2), c.underTransparent);
        EXPECT_EQ(Code(f, 4, 2), c.underGreen);
        EXPECT_EQ(Code(f, 4, 4), c.hole);
        EXPECT_EQ(Code(f, 0, 0), 0xFF0000u);
        // Dropping ends the selection completely: rectangle, active flag, pair and behind flag all
        // go, so the next selection starts from nothing.
        EXPECT_FALSE(f.HasSelection());
        EXPECT_FALSE(f.m_bSelectionActive);
        EXPECT_FALSE(f.m_pFloatImage);
        EXPECT_FALSE(f.m_bBehindImage);
    }
    // Nothing happens while the selection is not active: not even the rectangle goes.
    CCursorObject f(24, 8, 8, 0, false);
    MakeRedWithFloating(f);
    // The pair and its rectangle stay in place, and only the flag is cleared, so nothing else can
    // account for the drop being skipped.
    f.m_bSelectionActive = false;
    f.DropFloatingSelection();
    EXPECT_EQ(f.m_rcSelection, Rect(2, 2, 5, 5));
    EXPECT_TRUE(f.m_pFloatImage);
    EXPECT_EQ(Code(f, 4, 2), 0xFF0000u);
}

TEST(CursorSelection, KeyOfA256ColourFormatIsItsPaletteEntry) {
    SettingsGuard guard;
    CCursorObject f(8, 4, 1, 0, false);
    Palette p = f.m_palette.Get();
    p.entries[0] = {10, 20, 30, 0};
    p.entries[7] = {200, 100, 50, 0};
    f.m_palette.Attach(p);
    ASSERT_TRUE(f.SetFormat(8, 4, 1, 0, false));
    // Attached again after SetFormat, so that the chosen entries are in force whatever SetFormat
    // did to the palette.
    f.m_palette.Attach(p);
    DeviceBitmap fi = DeviceBitmap::Create(4, 1, 32), fm = DeviceBitmap::Create(4, 1, 1);
    SetPixelPair(fi, fm, orv::MakeColorRef(200, 100, 50), 0, 0);  // entry 7
    SetPixelPair(fi, fm, orv::MakeColorRef(10, 20, 30), 1, 0);    // entry 0
    SetPixelPair(fi, fm, kTransparent, 2, 0);
    SetPixelPair(fi, fm, orv::MakeColorRef(1, 2, 3), 3, 0);
    // The key "entry 7" keeps that colour out.
    f.ComposeFloating(0, 0, 3, 0, f.m_bmpImage, f.m_bmpMask, &fi, &fm, true, 0x01000007, false, false);
    // The floating pixel has the colour of entry 7, the key, so the blank pixel below shows. The
    // key 0x01000007 is an index in its low byte, not an RGB value, and has to be looked up in the
    // palette first.
    EXPECT_EQ(Code(f, 0, 0), kTransparent);
    EXPECT_EQ(Code(f, 1, 0), 0x0A141Eu);
    EXPECT_EQ(Code(f, 2, 0), kTransparent);
    EXPECT_EQ(Code(f, 3, 0), 0x010203u);
    // The transparent key keeps only transparent pixels out, whatever palette entry 0 holds.
    ASSERT_TRUE(f.SetFormat(8, 4, 1, 0, false));
    f.m_palette.Attach(p);
    f.ComposeFloating(0, 0, 3, 0, f.m_bmpImage, f.m_bmpMask, &fi, &fm, true, kTransparent, false, false);
    EXPECT_EQ(Code(f, 0, 0), 0xC86432u);
    // The colour of entry 0 is still written: the transparent key must not be taken for index 0.
    EXPECT_EQ(Code(f, 1, 0), 0x0A141Eu);
}

TEST(CursorSelection, AlphaFormatsComposeWithStraightAlpha) {
    SettingsGuard guard;
    for (int preserve : {1, 0}) {
        CursorModelSettings().TransparentCopy = preserve;
        CCursorObject f(32, 4, 4, 0, true);
        ASSERT_TRUE(f.SetFromDib(Solid(4, 4, 0xFFFF0000u), false));
        f.m_rcSelection = Rect(1, 1, 2, 2);
        f.m_bSelectionActive = true;
        f.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
        f.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
        f.m_pFloatImage->FillRaw(f.m_pFloatImage->Bounds(), 0x0000FF);
        // The second bitmap holds alpha as a grey level, so 0x808080 means alpha 128 over the
        // whole pair.
        f.m_pFloatMask->FillRaw(f.m_pFloatMask->Bounds(), 0x808080);
        f.DropFloatingSelection();
        const uint32_t p = Argb(f, 1, 1);
        if (preserve) {
            EXPECT_EQ(p >> 24, 255u);
            // Over opaque red, the pair's share is 128 / 255: red keeps 255 x 127 / 255 = 127 and
            // blue gets 128, while alpha stays 255. The tolerance of 1 leaves room for rounding.
            EXPECT_NEAR(int((p >> 16) & 0xFF), 127, 1);
            EXPECT_NEAR(int(p & 0xFF), 128, 1);
        } else {
            // With TransparentCopy at 0 nothing is blended: the pair's colour and its alpha of
            // 0x80 replace the opaque red.
            EXPECT_EQ(p, 0x800000FFu);
        }
        EXPECT_EQ(Argb(f, 0, 0), 0xFFFF0000u);
    }
}

TEST(CursorSelection, PasteModesChooseTheSelection) {
    SettingsGuard guard;
    // Green holds x and blue holds y, so an unscaled pixel (5, 7) reads 0xFF000507, and any
    // scaling or offset would show.
    const auto unique = [](int x, int y) { return 0xFF000000u | uint32_t(x << 8 | y); };
    struct Case {
        int mode;
        int sw, sh;
        Rect current;
        Rect selection;
        // 0 leaves the pixel unchecked, as in the fitted cases, where scaling mixes or skips
        // source pixels.
        uint32_t at57;  // floating pixel (5, 7)
    };
    // Fitting keeps the proportions: 64 x 32 into 32 x 32 becomes 32 x 16. Unscaled pastes are cut
    // to the smaller size on each axis, so 6 x 64 in a 16 x 24 selection gives 6 x 24, or (4, 4)
    // to (9, 27). A selection reaching past the format is cut at 31.
    const Case cases[] = {
        {PASTE_EDITOR_FIT, 64, 32, Rect(-1, -1, -1, -1), Rect(0, 0, 31, 15), 0},
        {PASTE_EDITOR_FIT, 32, 64, Rect(-1, -1, -1, -1), Rect(0, 0, 15, 31), 0},
        {PASTE_EDITOR_1TO1, 64, 64, Rect(-1, -1, -1, -1), Rect(0, 0, 31, 31), 0xFF000507u},
        {PASTE_EDITOR_1TO1, 8, 9, Rect(-1, -1, -1, -1), Rect(0, 0, 7, 8), 0xFF000507u},
        {PASTE_SELECTION_1TO1, 64, 64, Rect(4, 4, 19, 27), Rect(4, 4, 19, 27), 0xFF000507u},
        {PASTE_SELECTION_1TO1, 6, 64, Rect(4, 4, 19, 27), Rect(4, 4, 9, 27), 0},
        {PASTE_SELECTION_FIT, 64, 64, Rect(30, 30, 40, 40), Rect(30, 30, 31, 31), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CCursorObject f(32, 32, 32, 0, true);
        f.m_rcSelection = c.current;
        ASSERT_TRUE(f.PasteAlphaDib(c.mode, MakeDib(c.sw, c.sh, unique), PASTE_PALETTE_KEEP));
        EXPECT_TRUE(f.m_bSelectionActive);
        EXPECT_EQ(f.m_rcSelection, c.selection);
        ASSERT_TRUE(f.HasFloatingSelection());
        EXPECT_EQ(f.m_pFloatImage->Width(), c.selection.right - c.selection.left + 1);
        EXPECT_EQ(f.m_pFloatImage->Height(), c.selection.bottom - c.selection.top + 1);
        if (c.at57) {
            EXPECT_EQ(Argb(*f.m_pFloatImage, *f.m_pFloatMask, 5, 7), c.at57);
        }
        EXPECT_EQ(Argb(f, 5, 7), 0x00FFFFFFu);  // the format itself is untouched until the drop
    }
    // A rectangle becomes the selection and the picture is fitted into it.
    CCursorObject f(24, 32, 32, 0, false);
    const Rect rect(4, 4, 11, 11);
    // The rectangle takes precedence over the unscaled mode: a 64 x 64 picture ends up 8 x 8,
    // since 4 to 11 is eight pixels.
    ASSERT_TRUE(f.PasteDib(PASTE_EDITOR_1TO1, Solid(64, 64, 0xFF00FF00u, 24), PASTE_PALETTE_KEEP, &rect));
    EXPECT_EQ(f.m_rcSelection, rect);
    EXPECT_EQ(f.m_pFloatImage->Width(), 8);
    // PasteAlphaDib needs a picture with alpha and turns down one of 24 bits.
    EXPECT_FALSE(f.PasteAlphaDib(PASTE_EDITOR_1TO1, Solid(4, 4, 0xFF00FF00u, 24), PASTE_PALETTE_KEEP));
}

TEST(CursorSelection, PalettesOf256ColourPastes) {
    SettingsGuard guard;
    // Dithering would spread differences over neighbouring pixels; without it, single pixels can
    // be compared with a palette entry.
    CursorModelSettings().DitheringWhileCopyNewformatIcon = 0;
    // Each palette mode needs a fresh format, because taking or recalculating changes both palette
    // and pixels. The transparent and inverse pixels are there to show that recolouring passes
    // them by.
    auto base = [] {
        auto f = std::make_unique<CCursorObject>(8, 8, 8, 0, false);
        EXPECT_TRUE(f->SetFromDib(MakeDib(8, 8, [](int x, int) { return x < 4 ? 0xFF204080u : 0xFFC0C0C0u; }), false));
        Put(*f, 0, 0, kTransparent);
        Put(*f, 1, 0, kInverse);
        return f;
    };
    const PackedDib picture = MakeDib(4, 4, [](int x, int) { return x < 2 ? 0xFFE01010u : 0xFF10E010u; });

    // Keep: the pasted pixels are reduced onto the current palette.
    auto keep = base();
    // A copy taken before the paste; a reference to the format's own palette would prove nothing
    // afterwards.
    const Palette kept = keep->m_palette.Get();
    ASSERT_TRUE(keep->PasteAlphaDib(PASTE_EDITOR_1TO1, picture, PASTE_PALETTE_KEEP));
    EXPECT_EQ(keep->m_palette.Get(), kept);
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(InPalette(kept, Code(*keep->m_pFloatImage, *keep->m_pFloatMask, x, 0)));

    // Take: the palette block becomes the palette and the format is recoloured onto it.
    auto take = base();
    Palette block;
    block.entries.assign(256, PALETTEENTRY{0, 0, 0, 0});
    block.entries[1] = {255, 0, 0, 0};
    block.entries[2] = {0, 255, 0, 0};
    block.entries[3] = {0, 64, 128, 0};
    block.entries[4] = {192, 192, 192, 0};
    ASSERT_TRUE(take->PasteAlphaDib(PASTE_EDITOR_1TO1, picture, PASTE_PALETTE_TAKE, &block));
    EXPECT_EQ(take->m_palette.Get().entries, block.entries);
    // (224, 16, 16) goes to its nearest entry, pure red.
    EXPECT_EQ(Code(*take->m_pFloatImage, *take->m_pFloatMask, 0, 0), 0xFF0000u);
    EXPECT_EQ(Code(*take->m_pFloatImage, *take->m_pFloatMask, 3, 0), 0x00FF00u);
    // (32, 64, 128) is not in the new palette and moves to entry 3, (0, 64, 128). The grey checked
    // next has an exact entry and does not move.
    EXPECT_EQ(Code(*take, 2, 0), 0x004080u);
    EXPECT_EQ(Code(*take, 6, 5), 0xC0C0C0u);
    EXPECT_EQ(Code(*take, 0, 0), kTransparent);  // pseudo-colours survive the recolouring
    EXPECT_EQ(Code(*take, 1, 0), kInverse);

    // Recalculate: one palette for both pictures.
    auto recalc = base();
    ASSERT_TRUE(recalc->PasteAlphaDib(PASTE_EDITOR_1TO1, picture, PASTE_PALETTE_RECALCULATE));
    const Palette& both = recalc->m_palette.Get();
    EXPECT_EQ(both.GetEntryCount(), 256);
    // The two pictures have four colours between them, well under 256, so each must be present
    // exactly.
    for (uint32_t rgb : {0xE01010u, 0x10E010u, 0x204080u, 0xC0C0C0u}) EXPECT_TRUE(InPalette(both, rgb)) << std::hex << rgb;
    EXPECT_EQ(Code(*recalc, 1, 0), kInverse);
    EXPECT_EQ(Code(*recalc->m_pFloatImage, *recalc->m_pFloatMask, 0, 0), 0xE01010u);

    // An 8-bit picture offers its own colour table for "take".
    auto own = base();
    PackedDib eight = CreateDib(2, 1, 8);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(eight.Data() + 40);
    // RGBQUAD lists blue first, so these bytes mean 0x112233. The table starts right after the
    // 40-byte header.
    table[5] = RGBQUAD{0x33, 0x22, 0x11, 0};
    GetDibBits(eight.Data())[0] = 5;
    // No palette block is passed, so the colour table inside the picture is what gets taken.
    ASSERT_TRUE(own->PasteDib(PASTE_EDITOR_1TO1, eight, PASTE_PALETTE_TAKE));
    EXPECT_EQ(Code(*own->m_pFloatImage, *own->m_pFloatMask, 0, 0), 0x112233u);
    EXPECT_TRUE(InPalette(own->m_palette.Get(), 0x112233u));
}

TEST(CursorSelection, RenderingsOfFormatSelectionAndFloatingPair) {
    SettingsGuard guard;
    UseBackground(kTransparent);
    CCursorObject f(24, 8, 8, 0, false);
    MakeRedWithFloating(f);
    // Both special pixels lie outside the floating pair, which starts at (2, 2), so merging cannot
    // cover them.
    Put(f, 0, 0, kTransparent);
    Put(f, 1, 0, kInverse);

    CDIB whole;
    f.GetDibWithAlpha(whole, true);
    ASSERT_EQ(whole.GetWidth(), 8);
    EXPECT_EQ(DibArgb(whole.m_hDIB, 4, 3), 0xFF00FF00u);  // floating pixel merged
    EXPECT_EQ(DibArgb(whole.m_hDIB, 2, 3), 0xFFFF0000u);  // key pixel kept out
    EXPECT_EQ(DibArgb(whole.m_hDIB, 0, 0), 0u);
    // An inverse pixel has no equivalent in straight alpha, so it is rendered fully transparent
    // like its neighbour.
    EXPECT_EQ(DibArgb(whole.m_hDIB, 1, 0), 0u);
    EXPECT_EQ(Code(f, 4, 3), 0xFF0000u);  // the format itself is unchanged

    CDIB floating;
    // The flag chooses the source: true renders the whole format with the pair merged in, false
    // just the 4 x 4 pair.
    f.GetDibWithAlpha(floating, false);
    ASSERT_EQ(floating.GetWidth(), 4);
    EXPECT_EQ(DibArgb(floating.m_hDIB, 0, 0), 0u);
    EXPECT_EQ(DibArgb(floating.m_hDIB, 3, 3), 0xFF00FF00u);

    // A selection without a floating pair renders the selected part.
    f.m_pFloatImage.reset();
    f.m_pFloatMask.reset();
    f.m_rcSelection = Rect(0, 0, 2, 1);
    CDIB part;
    f.GetDibOnBackground(part, orv::MakeColorRef(0, 0, 255));
    ASSERT_EQ(part.GetWidth(), 3);
    ASSERT_EQ(part.GetHeight(), 2);
    EXPECT_EQ(part.GetBitCount(), 24);
    EXPECT_EQ(DibArgb(part.m_hDIB, 0, 0), 0xFF0000FFu);  // transparent shows the colour
    // Every bit of the background is flipped: blue 0x0000FF becomes yellow 0xFFFF00.
    EXPECT_EQ(DibArgb(part.m_hDIB, 1, 0), 0xFFFFFF00u);  // inverse shows its inverse
    EXPECT_EQ(DibArgb(part.m_hDIB, 2, 1), 0xFFFF0000u);
}

TEST(CursorSelection, ClipboardPairsOfSmallFormatsOnly) {
    CCursorObject big(32, 48, 48, 0, true);
    CDIB face, mask;
    // 48 x 48 leaves both DIBs empty, while the 32 x 32 and 16 x 16 formats below fill them, so
    // callers have to check for an empty result.
    big.GetClipboardDibs(face, mask);
    EXPECT_TRUE(face.IsEmpty());
    EXPECT_TRUE(mask.IsEmpty());

    CCursorObject f(32, 32, 32, 0, true);
    // Both halves have the same colour and differ only in alpha, so a difference in the face can
    // come only from transparency.
    ASSERT_TRUE(f.SetFromDib(MakeDib(32, 32, [](int x, int) { return x < 16 ? 0xFF102030u : 0x00102030u; }), false));
    f.GetClipboardDibs(face, mask);
    ASSERT_EQ(face.GetBitCount(), 32);
    ASSERT_EQ(mask.GetBitCount(), 1);
    EXPECT_EQ(DibArgb(face.m_hDIB, 0, 0), 0xFF102030u);
    EXPECT_EQ(DibArgb(face.m_hDIB, 20, 0), 0xFFEBEBEBu);  // transparent over RGB(235, 235, 235)
    EXPECT_EQ(Rgb(DibArgb(mask.m_hDIB, 0, 0)), 0u);
    EXPECT_EQ(Rgb(DibArgb(mask.m_hDIB, 20, 0)), 0xFFFFFFu);

    CCursorObject f4(4, 16, 16, 0, false);
    Put(f4, 3, 3, 0xFF0000);
    // The DIBs still hold the 32 x 32 result, which this call has to replace.
    f4.GetClipboardDibs(face, mask);
    EXPECT_EQ(Rgb(DibArgb(face.m_hDIB, 3, 3)), 0xFF0000u);
    // In a format without alpha a transparent pixel is black in the face and white in the mask,
    // the pair that leaves the screen unchanged. The grey of 235 belongs to alpha formats.
    EXPECT_EQ(Rgb(DibArgb(face.m_hDIB, 0, 0)), 0u);
    EXPECT_EQ(Rgb(DibArgb(mask.m_hDIB, 0, 0)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(DibArgb(mask.m_hDIB, 3, 3)), 0u);
}

TEST(CursorSelection, AlphaChannelAsMaskAndBack) {
    CCursorObject f(32, 8, 8, 0, true);
    ASSERT_TRUE(f.SetFromDib(MakeDib(8, 8, [](int x, int) { return (uint32_t(x * 30) << 24) | 0x445566u; }), false));
    PackedDib mask = f.GetAlphaAsMaskDib();
    ASSERT_TRUE(mask);
    // Alpha becomes an opaque grey: at x = 3 it is 3 x 30 = 90, or 0x5A in each channel.
    EXPECT_EQ(DibArgb(mask, 3, 5), 0xFF5A5A5Au);
    EXPECT_FALSE(CCursorObject(24, 8, 8, 0, false).GetAlphaAsMaskDib());

    // The 2 x 2 mask is spread over all 8 x 8 pixels, and its grey of 0x64 becomes the alpha.
    f.SetAlphaFromMaskDib(Solid(2, 2, 0xFF646464u, 24));
    EXPECT_EQ(Argb(f, 7, 7), 0x64445566u);
    // This pixel had alpha 0 before, yet its colour comes back intact: setting alpha leaves the
    // colour channels alone.
    EXPECT_EQ(Argb(f, 0, 0), 0x64445566u);
}

TEST(CursorSelection, SetPaletteReducesOntoNewEntries) {
    CCursorObject f(8, 4, 4, 0, false);
    ASSERT_TRUE(f.SetFromDib(Solid(4, 4, 0xFF2040F0u, 24), false));
    Put(f, 0, 0, kTransparent);
    Put(f, 1, 0, kInverse);
    const Palette current = f.m_palette.Get();
    // Passing the current entries changes nothing, so the call returns false and records no undo
    // step.
    EXPECT_FALSE(f.SetPalette(current.entries.data()));
    EXPECT_FALSE(f.CanUndo());

    // SetPalette gets a bare pointer without a count, so all 256 entries are supplied, with the
    // unused ones black.
    std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{0, 0, 0, 0});
    entries[9] = {30, 60, 230, 0};
    entries[10] = {255, 255, 255, 0};
    ASSERT_TRUE(f.SetPalette(entries.data()));
    EXPECT_TRUE(f.CanUndo());
    EXPECT_EQ(f.m_palette.Get().entries, entries);
    // (32, 64, 240) has (30, 60, 230) as its nearest entry, which is 0x1E3CE6.
    EXPECT_EQ(Code(f, 2, 2), 0x1E3CE6u);
    EXPECT_EQ(Code(f, 0, 0), kTransparent);
    EXPECT_EQ(Code(f, 1, 0), kInverse);
    EXPECT_FALSE(CCursorObject(24, 4, 4, 0, false).SetPalette(entries.data()));
}
