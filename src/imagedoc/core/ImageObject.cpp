/*
 * Reads and writes the "VTHO" container of layered images and flattens their layers into 32-bit
 * bitmaps. ReadImageObject and WriteImageObject walk the same field order through VioReader and
 * VioWriter, so a change to one needs the same change in the other. Layer pixels are stored as R,
 * G, B, A rows from the top, while bitmaps hold B, G, R, A rows from the bottom; DibToRgbaBlock
 * and DrawRgbaBlock convert between them. Reading draws nothing: Recompose has each visible layer
 * build its bitmap if it has none and blends the layers in list order.
 */
#include "imagedoc/core/ImageObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/DibRows.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"
#include "util/Vtzb.h"

namespace {

constexpr uint32_t kLayerNameId = 55541;  // "Layer %d"

// ---------------------------------------------------------------------------------------------
// Bytes in and out

class VioReader {
public:
    explicit VioReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    // Cannot wrap below zero, since Bytes alone moves the position and does so after checking the
    // length.
    size_t Left() const { return m_bytes.size() - m_pos; }
    // Hands out a view into the caller's buffer, not a copy, so that buffer must outlive the use
    // of `out`. Comparing n with what is left, instead of adding it to the position, avoids
    // overflow for a huge n. On failure the position stays where it was.
    bool Bytes(size_t n, std::span<const uint8_t>& out) {
        if (n > Left()) return false;
        out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return true;
    }
    bool U32(uint32_t& v) {
        std::span<const uint8_t> b;
        if (!Bytes(4, b)) return false;
        // Built byte by byte, lowest first, so neither alignment nor the machine's byte order
        // matters: 10 27 00 00 in hex gives 10000.
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u = 0;
        if (!U32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool U16(uint16_t& v) {
        std::span<const uint8_t> b;
        if (!Bytes(2, b)) return false;
        v = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool Flag(bool& v) {
        std::span<const uint8_t> b;
        if (!Bytes(1, b)) return false;
        v = b[0] != 0;
        return true;
    }
    bool Colour(uint32_t& v) {
        std::span<const uint8_t> b;
        if (!Bytes(3, b)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
        return true;
    }
    // n bytes, the last one the terminator whatever it holds; a zero before it ends the text too.
    bool SizedString(std::string& s) {
        uint32_t n = 0;
        std::span<const uint8_t> b;
        if (!U32(n) || !Bytes(n, b)) return false;
        const auto text = n == 0 ? b : b.first(n - 1);
        const auto end = std::find(text.begin(), text.end(), uint8_t{0});
        s.assign(text.begin(), end);
        return true;
    }
    // The stored block (without its length); empty for none.
    bool RawBlock(std::vector<uint8_t>& raw) {
        uint32_t n = 0;
        std::span<const uint8_t> b;
        if (!U32(n) || !Bytes(n, b)) return false;
        raw.assign(b.begin(), b.end());
        return true;
    }
    // nullopt-free form: `present` false for a block of length 0.
    bool Block(std::vector<uint8_t>& out, bool& present) {
        std::vector<uint8_t> raw;
        if (!RawBlock(raw)) return false;
        present = !raw.empty();
        if (!present) return true;
        std::optional<std::vector<uint8_t>> unpacked = orv::UncompressVtzbBody(raw.data(), raw.size());
        if (!unpacked) return false;
        out = std::move(*unpacked);
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

class VioWriter {
public:
    std::vector<uint8_t> out;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void U32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void U16(uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void Flag(bool v) { out.push_back(v ? 1 : 0); }
    void Colour(uint32_t v) {
        const uint8_t b[3] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
        Bytes(b, 3);
    }
    // The length counts the terminator: "abc" is written as 4 and four bytes. An empty string is a
    // bare 0, which the reader turns back into an empty string.
    void SizedString(const std::string& s) {
        if (s.empty()) return U32(0);
        U32(static_cast<uint32_t>(s.size() + 1));
        Bytes(s.data(), s.size());
        out.push_back(0);
    }
    void RawBlock(const std::vector<uint8_t>& raw) {
        U32(static_cast<uint32_t>(raw.size()));
        Bytes(raw.data(), raw.size());
    }
    // Packs the bytes as a magic-less VTZB block.
    bool Block(const uint8_t* data, size_t size) {
        std::optional<std::vector<uint8_t>> packed = CompressToVtzb(data, size);
        // The first four packed bytes are the magic. They are left out of both the length and the
        // data, because the reader unpacks the body alone.
        if (!packed || packed->size() < 4) return false;
        U32(static_cast<uint32_t>(packed->size() - 4));
        Bytes(packed->data() + 4, packed->size() - 4);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// 32-bit bitmaps of the model

uint8_t* PixelsOf(PackedDib& dib, int& width, int& height) {
    if (dib.Size() < 40) return nullptr;
    const uint8_t* h = dib.Data();
    int32_t w = 0, hh = 0;
    std::memcpy(&w, h + 4, 4);
    std::memcpy(&hh, h + 8, 4);
    width = w;
    height = std::abs(hh);
    if (width <= 0 || height <= 0 || uint64_t(width) * height * 4 + 40 > dib.Size()) return nullptr;
    return dib.Data() + 40;
}

// Row y counted from the top of a bottom-up bitmap.
inline uint8_t* TopRow(uint8_t* pixels, int width, int height, int y) {
    // In a bitmap of height 10 the top row, y = 0, is the tenth row in memory.
    return pixels + size_t(height - 1 - y) * size_t(width) * 4;
}

// Clips the rectangle (x, y, width, height) to a target of tw x th; the offsets into the source
// come back in sx, sy. False when nothing is left.
bool ClipToTarget(int tw, int th, int& x, int& y, int& width, int& height, int& sx, int& sy) {
    sx = sy = 0;
    // The left and top edges go first, since the right and bottom tests need the moved x and y.
    // For a target 100 wide, x = -10 and width 50 become x = 0, width 40 and sx = 10.
    if (x < 0) sx = -x, width += x, x = 0;
    if (y < 0) sy = -y, height += y, y = 0;
    if (x + width > tw) width = tw - x;
    if (y + height > th) height = th - y;
    return width > 0 && height > 0;
}

// Takes the fields in the order of WriteLayer and refuses values that the drawing code could not
// handle. On failure the layer is left partly filled; ReadImage then drops it.
bool ReadLayer(VioReader& r, CImageLayer& layer) {
    layer.Reset();
    if (!r.SizedString(layer.m_strName) || !r.U32(layer.m_nMode) || !r.U32(layer.m_nOpacity) ||
        !r.Flag(layer.m_bVisible) || !r.U32(layer.m_bLinked) || !r.U32(layer.m_nKind) || !r.U32(layer.m_nWidth) ||
        !r.U32(layer.m_nHeight))
        return false;
    if (layer.m_nOpacity > 100 || layer.m_nWidth > kImageObjectMaxSide || layer.m_nHeight > kImageObjectMaxSide)
        return false;
    std::vector<uint8_t> unpacked;
    bool present = false;
    if (!r.Block(unpacked, present)) return false;
    if (present) {
        // DrawRgbaBlock indexes the block by width and height alone, so its size must match them
        // exactly. The product is taken in 64 bits.
        if (unpacked.size() != uint64_t(layer.m_nWidth) * layer.m_nHeight * 4) return false;
        layer.m_pixels = std::move(unpacked);
    }
    // `unpacked` may have been moved from above; Block assigns it afresh whenever it reports a
    // block as present.
    if (!r.Block(unpacked, present)) return false;
    if (present) layer.m_text = std::string(unpacked.begin(), unpacked.end());
    for (int32_t& v : layer.m_rcBounds)
        if (!r.I32(v)) return false;
    // m_nDropShadowExtra is not part of the stored fields, so after reading it holds the 0 set by
    // Reset.
    if (!r.Flag(layer.m_bDropShadow) || !r.Colour(layer.m_clrDropShadow) || !r.U32(layer.m_nDropShadowOpacity) ||
        !r.U32(layer.m_nDropShadowAngle) || !r.U32(layer.m_nDropShadowDistance) || !r.U32(layer.m_nDropShadowSize) ||
        !r.Flag(layer.m_bOuterGlow) || !r.Colour(layer.m_clrOuterGlow) || !r.U32(layer.m_nOuterGlowOpacity) ||
        !r.U32(layer.m_nOuterGlowSize) || !r.U32(layer.m_nOuterGlowSpread) || !r.Flag(layer.m_bInnerGlow) ||
        !r.Colour(layer.m_clrInnerGlow) || !r.U32(layer.m_nInnerGlowOpacity) || !r.U32(layer.m_nInnerGlowSize) ||
        !r.U32(layer.m_nInnerGlowSpread))
        return false;
    // A pixel block fills its bounds exactly, and no layer bitmap is larger than the limit.
    const int64_t boundsWidth = int64_t(layer.m_rcBounds[2]) - layer.m_rcBounds[0] + 1;
    const int64_t boundsHeight = int64_t(layer.m_rcBounds[3]) - layer.m_rcBounds[1] + 1;
    if (layer.m_pixels && (boundsWidth != layer.m_nWidth || boundsHeight != layer.m_nHeight)) return false;
    // These four values feed GetEffectMargins, which converts them to int; the limit keeps its
    // sums small. The inner glow adds no margin and is not limited here.
    const uint32_t styleLimit = kImageObjectMaxSide;
    if (layer.m_nDropShadowDistance > styleLimit || layer.m_nDropShadowSize > styleLimit ||
        layer.m_nOuterGlowSize > styleLimit || layer.m_nOuterGlowSpread > styleLimit)
        return false;
    int width = 0, height = 0;
    // Bounds and margins can each be in range and still add up to too large a bitmap, so the final
    // size is tested too.
    layer.GetBitmapSize(width, height);
    return boundsWidth > 0 && boundsHeight > 0 && width > 0 && height > 0 && width <= kImageObjectMaxSide &&
           height <= kImageObjectMaxSide;
}

bool ReadImage(VioReader& r, CLayeredImage& image) {
    uint32_t width = 0, height = 0, count = 0;
    if (!r.SizedString(image.m_strName) || !r.SizedString(image.m_strName2) || !r.U32(width) || !r.U32(height) ||
        !r.U32(count))
        return false;
    if (width > kImageObjectMaxSide || height > kImageObjectMaxSide) return false;
    image.m_nWidth = static_cast<int32_t>(width);
    image.m_nHeight = static_cast<int32_t>(height);
    // The count needs no limit of its own: each layer consumes bytes, so a false count ends in a
    // failed read once the data runs out.
    for (uint32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<CImageLayer>();
        if (!ReadLayer(r, *layer)) return false;
        image.m_layers.push_back(std::move(layer));
    }
    return true;
}

// Writes the fields in the order ReadLayer takes them. It fails only when a block cannot be
// packed.
bool WriteLayer(VioWriter& w, const CImageLayer& layer) {
    w.SizedString(layer.m_strName);
    w.U32(layer.m_nMode);
    w.U32(layer.m_nOpacity);
    w.Flag(layer.m_bVisible);
    w.U32(layer.m_bLinked);
    w.U32(layer.m_nKind);
    w.U32(layer.m_nWidth);
    w.U32(layer.m_nHeight);
    // Missing and empty pixels are both written as length 0, so an empty block comes back as no
    // block.
    if (layer.m_pixels && !layer.m_pixels->empty()) {
        if (!w.Block(layer.m_pixels->data(), layer.m_pixels->size())) return false;
    } else {
        w.U32(0);
    }
    if (layer.m_text && !layer.m_text->empty()) {
        if (!w.Block(reinterpret_cast<const uint8_t*>(layer.m_text->data()), layer.m_text->size())) return false;
    } else {
        w.U32(0);
    }
    // Bounds may be negative for a layer that reaches beyond the image; the cast keeps their bits
    // and I32 restores the sign.
    for (const int32_t v : layer.m_rcBounds) w.U32(static_cast<uint32_t>(v));
    w.Flag(layer.m_bDropShadow);
    w.Colour(layer.m_clrDropShadow);
    for (const uint32_t v : {layer.m_nDropShadowOpacity, layer.m_nDropShadowAngle, layer.m_nDropShadowDistance,
                             layer.m_nDropShadowSize})
        w.U32(v);
    w.Flag(layer.m_bOuterGlow);
    w.Colour(layer.m_clrOuterGlow);
    for (const uint32_t v : {layer.m_nOuterGlowOpacity, layer.m_nOuterGlowSize, layer.m_nOuterGlowSpread}) w.U32(v);
    w.Flag(layer.m_bInnerGlow);
    w.Colour(layer.m_clrInnerGlow);
    for (const uint32_t v : {layer.m_nInnerGlowOpacity, layer.m_nInnerGlowSize, layer.m_nInnerGlowSpread}) w.U32(v);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bitmap helpers

bool DibToRgbaBlock(const PackedDib& dib, std::vector<uint8_t>& block, int& width, int& height) {
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows)) return false;
    width = rows.width;
    height = rows.height;
    block.assign(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = block.data() + size_t(y) * width * 4;
        // The row index runs backwards because the block starts with the top row and the bitmap
        // with the bottom one. The swap below exchanges blue and red.
        orv::DecodeRowBgra(rows, height - 1 - y, 0, width, row);
        for (int x = 0; x < width; ++x) std::swap(row[4 * x], row[4 * x + 2]);
    }
    return true;
}

// Colours carry red in the low byte, so the bytes are taken in reverse to get B, G, R. The opacity
// is a percentage: 50 gives alpha 127. An unusable bitmap is left alone.
void FillDib32(PackedDib& dib, uint32_t color, int opacity) {
    int width = 0, height = 0;
    uint8_t* p = PixelsOf(dib, width, height);
    if (!p) return;
    const uint8_t px[4] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), uint8_t(opacity * 255 / 100)};
    // Filling with nothing, as BuildBitmap and Recompose do before drawing, takes this shorter
    // way.
    if (!px[0] && !px[1] && !px[2] && !px[3]) {
        std::memset(p, 0, size_t(width) * height * 4);
        return;
    }
    for (size_t i = 0; i < size_t(width) * height; ++i) std::memcpy(p + 4 * i, px, 4);
}

namespace {

// floor(n / d) for n < 2^17 and d in 1..255 as a multiplication: (n * (2^32 / d + 1)) >> 32 is
// exact there (the error stays below 2^-15, less than any fraction n / d can miss a whole by).
struct Reciprocals {
    uint64_t of[256] = {};
    constexpr Reciprocals() {
        for (uint64_t d = 1; d < 256; ++d) of[d] = (uint64_t{1} << 32) / d + 1;
    }
};
constexpr Reciprocals kReciprocals;

// The divisor must be 1 to 255, as the table entry for 0 is 0. For 1000 / 255 the factor is
// 16843010, and the product shifted by 32 bits gives 3.
inline int DivideSmall(int n, int d) { return static_cast<int>((uint64_t(n) * kReciprocals.of[d]) >> 32); }

// A transparent pixel under a transparent one becomes grey, alpha 0 (B, G, R 128).
constexpr uint32_t kTransparentGrey = 0x00808080;

}  // namespace

// Blends the source over the target with its corner at (x, y), clipped to the target. Colours are
// not premultiplied by alpha, so each channel is a weighted mean divided by the resulting alpha.
// Both bitmaps must be 32-bit; if either is unusable the target stays as it is.
void ComposeDib32(PackedDib& target, const PackedDib& source, int x, int y) {
    int tw = 0, th = 0, sw = 0, sh = 0;
    uint8_t* dst = PixelsOf(target, tw, th);
    const uint8_t* src = PixelsOf(const_cast<PackedDib&>(source), sw, sh);
    if (!dst || !src) return;
    int width = sw, height = sh, sx = 0, sy = 0;
    if (!ClipToTarget(tw, th, x, y, width, height, sx, sy)) return;
    for (int r = 0; r < height; ++r) {
        uint8_t* d = TopRow(dst, tw, th, y + r) + 4 * size_t(x);
        const uint8_t* s = TopRow(const_cast<uint8_t*>(src), sw, sh, sy + r) + 4 * size_t(sx);
        // A pixel is read and written as one word (B, G, R, A from the low byte).
        for (int i = 0; i < width; ++i, d += 4, s += 4) {
            uint32_t sp = 0, dp = 0;
            std::memcpy(&sp, s, 4);
            std::memcpy(&dp, d, 4);
            const int sa = int(sp >> 24), da = int(dp >> 24);
            // A transparent source pixel leaves a visible target pixel alone. Where both are
            // transparent, grey is written, so areas touched by a layer differ from the zero fill
            // around them.
            if (sa == 0) {
                if (da == 0) std::memcpy(d, &kTransparentGrey, 4);
                continue;
            }
            if (da == 0 || sa == 255) {  // the arithmetic below gives the source's bytes then
                std::memcpy(d, &sp, 4);
                continue;
            }
            // `w` is the share of the target that still shows through. With sa = 128 over da =
            // 255, outA is 255 and w is 127; source 200 and target 100 then give (25600 + 12700 +
            // 127) / 255 = 150. outA is at least 1 here because sa is, and the sums stay below the
            // 2^17 that DivideSmall allows.
            const int outA = DivideSmall(sa * 255 + (255 - sa) * da + 127, 255);
            const int w = DivideSmall((255 - sa) * da + 127, 255);
            uint32_t out = uint32_t(outA) << 24;
            for (int c = 0; c < 3; ++c) {
                const int sc = int(sp >> (8 * c)) & 255, dc = int(dp >> (8 * c)) & 255;
                out |= uint32_t(DivideSmall(sa * sc + w * dc + outA / 2, outA)) << (8 * c);
            }
            std::memcpy(d, &out, 4);
        }
    }
}

// Copies the block into the target without blending: covered pixels are replaced, the transparent
// ones by grey with alpha 0. Opacity 0 returns at once and leaves the target as it was. The
// opacity must lie in 0 to 100 for the alpha to fit a byte.
void DrawRgbaBlock(PackedDib& target, const uint8_t* block, int blockWidth, int blockHeight, int x, int y, int width,
                   int height, int opacity) {
    int tw = 0, th = 0;
    uint8_t* dst = PixelsOf(target, tw, th);
    if (!dst || !block || opacity == 0) return;
    // Keeps the reads inside the block when the caller's rectangle is larger than it.
    width = std::min(width, blockWidth);
    height = std::min(height, blockHeight);
    int sx = 0, sy = 0;
    if (!ClipToTarget(tw, th, x, y, width, height, sx, sy)) return;
    for (int r = 0; r < height; ++r) {
        uint8_t* d = TopRow(dst, tw, th, y + r) + 4 * size_t(x);
        // Rows are blockWidth apart even when clipping has made the drawn width smaller.
        const uint8_t* s = block + (size_t(sy + r) * blockWidth + sx) * 4;
        for (int i = 0; i < width; ++i, d += 4, s += 4) {
            // Alpha 200 at opacity 50 becomes 100. Alpha 1 at the same opacity rounds down to 0
            // and is treated as transparent.
            const int h = opacity == 100 ? s[3] : s[3] * opacity / 100;
            if (h == 0) {
                d[0] = d[1] = d[2] = 128;
                d[3] = 0;
            } else {
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = static_cast<uint8_t>(h);
            }
        }
    }
}

// Takes the text between the first opening and the first closing tag as it stands. A missing tag,
// or a closing tag that comes first, gives the default. The brackets are part of the search, so
// "Type" is not found inside "<LicenseType>".
std::string GetTagText(const std::string& text, const std::string& tag, const std::string& defaultValue) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const size_t at = text.find(open), end = text.find(close);
    if (at == std::string::npos || end == std::string::npos) return defaultValue;
    const size_t start = at + open.size();
    if (end < start) return defaultValue;
    return text.substr(start, end - start);
}

int GetTagInt(const std::string& text, const std::string& tag, int defaultValue) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    if (text.find(open) == std::string::npos || text.find(close) == std::string::npos) return defaultValue;
    const size_t start = text.find(open) + open.size(), end = text.find(close);
    if (end < start) return defaultValue;
    // The default stands for missing tags only: an empty or non-numeric text between them gives 0.
    return std::atoi(text.substr(start, end - start).c_str());
}

// ---------------------------------------------------------------------------------------------
// Layers

CImageLayer::CImageLayer(const CImageLayer& o)
    : m_strName(o.m_strName), m_nMode(o.m_nMode), m_nOpacity(o.m_nOpacity), m_bVisible(o.m_bVisible),
      m_bLinked(o.m_bLinked), m_nKind(o.m_nKind), m_nWidth(o.m_nWidth), m_nHeight(o.m_nHeight), m_pixels(o.m_pixels),
      m_text(o.m_text), m_bDropShadow(o.m_bDropShadow), m_clrDropShadow(o.m_clrDropShadow),
      m_nDropShadowOpacity(o.m_nDropShadowOpacity), m_nDropShadowExtra(o.m_nDropShadowExtra),
      m_nDropShadowAngle(o.m_nDropShadowAngle), m_nDropShadowDistance(o.m_nDropShadowDistance),
      m_nDropShadowSize(o.m_nDropShadowSize), m_bOuterGlow(o.m_bOuterGlow), m_clrOuterGlow(o.m_clrOuterGlow),
      m_nOuterGlowOpacity(o.m_nOuterGlowOpacity), m_nOuterGlowSize(o.m_nOuterGlowSize),
      m_nOuterGlowSpread(o.m_nOuterGlowSpread), m_bInnerGlow(o.m_bInnerGlow), m_clrInnerGlow(o.m_clrInnerGlow),
      m_nInnerGlowOpacity(o.m_nInnerGlowOpacity), m_nInnerGlowSize(o.m_nInnerGlowSize),
      m_nInnerGlowSpread(o.m_nInnerGlowSpread) {
    // m_dib is left out of the copy, which therefore starts without a bitmap; DrawInto builds one
    // when it first needs it.
    std::copy(std::begin(o.m_rcBounds), std::end(o.m_rcBounds), m_rcBounds);
}

void CImageLayer::Reset() {
    m_strName.clear();
    m_nMode = 0;
    m_nOpacity = 100;
    m_bVisible = true;
    m_bLinked = 0;
    m_nKind = 0;
    m_nWidth = m_nHeight = 0;
    m_pixels.reset();
    m_text.reset();
    std::fill(std::begin(m_rcBounds), std::end(m_rcBounds), 0);
    m_bDropShadow = false;
    m_clrDropShadow = 0;
    m_nDropShadowOpacity = 75;
    m_nDropShadowExtra = 0;
    m_nDropShadowAngle = 135;
    m_nDropShadowDistance = 5;
    m_nDropShadowSize = 5;
    m_bOuterGlow = false;
    m_clrOuterGlow = 0;
    m_nOuterGlowOpacity = 75;
    m_nOuterGlowSize = 10;
    m_nOuterGlowSpread = 10;
    m_bInnerGlow = false;
    m_clrInnerGlow = 0;
    m_nInnerGlowOpacity = 75;
    m_nInnerGlowSize = 5;
    m_nInnerGlowSpread = 5;
    // The bitmap has to go with the content, since DrawInto builds a new one only when there is
    // none.
    m_dib.Reset();
}

// Drops the old content first, so after a failure the layer has neither pixels nor text, while its
// size and bounds stay as they were. The bitmap is not rebuilt here: the caller must run
// BuildBitmap, as AddLayer does, or DrawInto goes on using the previous one.
bool CImageLayer::SetPixelsFromDib(const PackedDib& dib) {
    m_nKind = 0;
    m_pixels.reset();
    m_text.reset();
    std::vector<uint8_t> block;
    int width = 0, height = 0;
    if (!dib || !DibToRgbaBlock(dib, block, width, height) || width > kImageObjectMaxSide ||
        height > kImageObjectMaxSide)
        return false;
    TakePixels(std::move(block), width, height);
    return true;
}

// Zero bytes make transparent pixels, for which IsEmpty is true. A size outside the limits, 8 to
// 1024 for the width, is refused and leaves the layer unchanged.
bool CImageLayer::CreateBlank(int width, int height) {
    if (width < 8 || width > 1024 || height < 1 || height > kImageObjectMaxSide) return false;
    m_nKind = 0;
    m_text.reset();
    TakePixels(std::vector<uint8_t>(size_t(width) * height * 4, 0), width, height);
    return true;
}

// Sets pixels, size and bounds together, because drawing and ReadLayer's checks count on their
// agreement. The block must hold width * height * 4 bytes. The bounds are inclusive and start at
// the origin, so callers position the layer afterwards.
void CImageLayer::TakePixels(std::vector<uint8_t> block, int width, int height) {
    m_pixels = std::move(block);
    m_nWidth = static_cast<uint32_t>(width);
    m_nHeight = static_cast<uint32_t>(height);
    m_rcBounds[0] = m_rcBounds[1] = 0;
    m_rcBounds[2] = width - 1;
    m_rcBounds[3] = height - 1;
}

// A layer 32 wide in an image 100 wide gets the bounds 34 to 65. A larger layer gets a negative
// start, and ComposeDib32 cuts off what lies outside.
void CImageLayer::CenterIn(int width, int height) {
    m_rcBounds[0] = (width - static_cast<int>(m_nWidth)) / 2;
    m_rcBounds[1] = (height - static_cast<int>(m_nHeight)) / 2;
    m_rcBounds[2] = m_rcBounds[0] + static_cast<int>(m_nWidth) - 1;
    m_rcBounds[3] = m_rcBounds[1] + static_cast<int>(m_nHeight) - 1;
}

bool CImageLayer::IsEmpty() const {
    // Colour bytes count too: a pixel with alpha 0 but some colour left makes the layer not empty.
    // A layer without a pixel block is not reported as empty.
    return m_nKind == 0 && m_pixels && std::all_of(m_pixels->begin(), m_pixels->end(), [](uint8_t b) { return b == 0; });
}

// Tells how far the drop shadow and the outer glow reach beyond the bounds on each side. With both
// on, the larger reach counts, not the sum. Starting from 0 keeps a margin from going negative
// when the shadow lies wholly to one side.
void CImageLayer::GetEffectMargins(int& left, int& right, int& top, int& bottom) const {
    left = right = top = bottom = 0;
    if (m_bDropShadow) {
        // With the defaults, angle 135, distance 5 and size 5, the offsets are dx = 3 and dy = -3.
        // The margins are then left 2, right 8, top 8 and bottom 2.
        const double a = (static_cast<double>(m_nDropShadowAngle) - 180) * 3.1415926535 / 180;
        const int dx = static_cast<int>(std::cos(a) * m_nDropShadowDistance);
        const int dy = static_cast<int>(std::sin(a) * m_nDropShadowDistance);
        const int s = static_cast<int>(m_nDropShadowSize);
        left = std::max(left, s - dx);
        right = std::max(right, dx + s);
        top = std::max(top, s - dy);
        bottom = std::max(bottom, dy + s);
    }
    if (m_bOuterGlow) {
        // The default size 10 and spread 10 give 15 on each side.
        const int g = static_cast<int>(m_nOuterGlowSize / 2 + m_nOuterGlowSpread);
        left = std::max(left, g);
        right = std::max(right, g);
        top = std::max(top, g);
        bottom = std::max(bottom, g);
    }
}

void CImageLayer::GetBitmapSize(int& width, int& height) const {
    int left = 0, right = 0, top = 0, bottom = 0;
    GetEffectMargins(left, right, top, bottom);
    const int64_t w = int64_t(m_rcBounds[2]) - m_rcBounds[0] + 1 + left + right;
    const int64_t h = int64_t(m_rcBounds[3]) - m_rcBounds[1] + 1 + top + bottom;
    // Clamping to one step beyond either end lets the 64-bit sum fit an int while callers can
    // still tell that it is out of range.
    width = static_cast<int>(std::clamp<int64_t>(w, -1, kImageObjectMaxSide + 1));
    height = static_cast<int>(std::clamp<int64_t>(h, -1, kImageObjectMaxSide + 1));
}

// Reuses the present bitmap when its size still fits and replaces it otherwise. If the size is out
// of range or a new bitmap cannot be created, the old one stays. It must run again after a change
// to pixels, opacity or effects.
void CImageLayer::BuildBitmap() {
    int width = 0, height = 0;
    GetBitmapSize(width, height);
    int bw = 0, bh = 0;
    if (PixelsOf(m_dib, bw, bh) && bw == width && bh == height) {
        FillDib32(m_dib, 0, 0);
    } else {
        if (width <= 0 || height <= 0 || width > kImageObjectMaxSide || height > kImageObjectMaxSide) return;
        PackedDib fresh = CreateDib(width, height, 32);
        if (!fresh) return;
        m_dib = std::move(fresh);
    }
    int left = 0, right = 0, top = 0, bottom = 0;
    GetEffectMargins(left, right, top, bottom);
    // The pixels are drawn at (left, top), which leaves the margins around them free.
    if (m_nKind == 0 && m_pixels)
        DrawRgbaBlock(m_dib, m_pixels->data(), static_cast<int>(m_nWidth), static_cast<int>(m_nHeight), left, top,
                      m_rcBounds[2] - m_rcBounds[0] + 1, m_rcBounds[3] - m_rcBounds[1] + 1,
                      static_cast<int>(m_nOpacity));
    // The content of kinds 1 and 2 and the three styles have no drawing: their room is kept.
}

void CImageLayer::DrawInto(PackedDib& composite) {
    if (!m_dib) BuildBitmap();
    if (!m_dib) return;
    int left = 0, right = 0, top = 0, bottom = 0;
    GetEffectMargins(left, right, top, bottom);
    // The bounds place the content, and the bitmap begins one margin earlier: a left bound of 34
    // with a margin of 2 draws at x = 32.
    ComposeDib32(composite, m_dib, m_rcBounds[0] - left, m_rcBounds[1] - top);
}

// ---------------------------------------------------------------------------------------------
// Images

CImageLayer* CLayeredImage::GetLayer(int index) const {
    // The image keeps ownership, so the pointer is good until the layer is deleted.
    return index >= 0 && index < static_cast<int>(m_layers.size()) ? m_layers[size_t(index)].get() : nullptr;
}

// The first layer sets the image's size: that of `dib`, or the given width and height for a blank
// layer. Later layers leave it alone; a picture is centred in it and a blank layer takes it over.
// The index is clamped, so -1 inserts at the bottom and a large one on top.
bool CLayeredImage::AddLayer(int index, const PackedDib* dib, int width, int height) {
    auto layer = std::make_unique<CImageLayer>();
    if (dib) {
        layer->SetPixelsFromDib(*dib);
        if (m_layers.empty()) {
            m_nWidth = static_cast<int32_t>(layer->m_nWidth);
            m_nHeight = static_cast<int32_t>(layer->m_nHeight);
        }
        layer->CenterIn(m_nWidth, m_nHeight);
    } else {
        if (m_layers.empty()) {
            m_nWidth = width;
            m_nHeight = height;
        }
        layer->CreateBlank(m_nWidth, m_nHeight);
    }
    layer->m_strName = MakeUniqueLayerName();
    layer->BuildBitmap();
    index = std::clamp(index, 0, static_cast<int>(m_layers.size()));
    m_layers.insert(m_layers.begin() + index, std::move(layer));
    Recompose();
    return true;
}

// The image keeps its size even when its last layer goes; the composite is then just cleared.
bool CLayeredImage::DeleteLayer(int index) {
    if (!GetLayer(index)) return false;
    m_layers.erase(m_layers.begin() + index);
    Recompose();
    return true;
}

std::string CLayeredImage::MakeUniqueLayerName() const {
    const std::string format = orv::LoadString(kLayerNameId);
    const std::string first = orv::FormatText(format, {1});
    if (m_layers.empty()) return first;
    // Cutting the final "1" off "Layer 1" leaves the prefix "Layer ", which works as long as the
    // format ends with the number. Beside "Layer 2", "Layer 7" and "Sky" the new name is "Layer
    // 8"; gaps are not filled, and a prefix followed by no number counts as 0.
    const std::string prefix = first.substr(0, first.size() - 1);
    int largest = 0;
    for (const auto& layer : m_layers)
        if (layer->m_strName.compare(0, prefix.size(), prefix) == 0)
            largest = std::max(largest, std::atoi(layer->m_strName.c_str() + prefix.size()));
    return orv::FormatText(format, {largest + 1});
}

// Layer 0 is drawn first and so lies at the bottom. The composite is cleared beforehand because
// drawing blends into what is there. If no bitmap of the image's size can be made, the previous
// composite remains.
void CLayeredImage::Recompose() {
    int w = 0, h = 0;
    if (PixelsOf(m_dibComposite, w, h) && w == m_nWidth && h == m_nHeight) {
        FillDib32(m_dibComposite, 0, 0);
    } else {
        if (m_nWidth <= 0 || m_nHeight <= 0) return;
        PackedDib fresh = CreateDib(m_nWidth, m_nHeight, 32);
        if (!fresh) return;
        m_dibComposite = std::move(fresh);
    }
    for (const auto& layer : m_layers)
        if (layer->m_bVisible) layer->DrawInto(m_dibComposite);
}

// ---------------------------------------------------------------------------------------------
// Files

bool ReadImageObject(std::span<const uint8_t> bytes, ImageObjectFile& file) {
    VioReader r(bytes);
    std::span<const uint8_t> magic;
    uint32_t skip = 0, count = 0;
    if (!r.Bytes(4, magic) || std::memcmp(magic.data(), "VTHO", 4) != 0 || !r.U16(file.version) ||
        !r.U32(file.width) || !r.U32(file.height) || !r.U32(skip))
        return false;
    if (file.width > kImageObjectMaxSide || file.height > kImageObjectMaxSide) return false;
    std::span<const uint8_t> skipped;
    if (!r.Bytes(skip, skipped)) return false;
    // Kept as they are, so that WriteImageObject can put them back unchanged.
    file.skipped.assign(skipped.begin(), skipped.end());
    // The packed form is kept beside the properties read from it. WriteImageObject writes this
    // block and not the properties, so a changed property reaches the file only if the block is
    // renewed as well.
    if (!r.RawBlock(file.metadataBlock)) return false;
    std::string text;
    if (!file.metadataBlock.empty()) {
        std::optional<std::vector<uint8_t>> unpacked =
            orv::UncompressVtzbBody(file.metadataBlock.data(), file.metadataBlock.size());
        if (!unpacked) return false;
        // The text ends at the first zero byte or, without one, at the end of the block.
        text.assign(unpacked->begin(), std::find(unpacked->begin(), unpacked->end(), uint8_t{0}));
    }
    ImageObjectProperties& p = file.properties;
    p.title = GetTagText(text, "Title", "");
    p.type = GetTagInt(text, "Type", 0);
    p.description = GetTagText(text, "Description", "");
    p.author = GetTagText(text, "Author", "");
    p.authorUrl = GetTagText(text, "AuthorURL", "");
    p.keywords = GetTagText(text, "Keywords", "");
    p.licenseType = GetTagInt(text, "LicenseType", 0);
    p.accessType = GetTagInt(text, "AccessType", 0);
    p.licenseText = GetTagText(text, "LicenseText", "");
    p.purchaseUrl = GetTagText(text, "PurchaseURL", "");
    p.fileInfoPassword = GetTagText(text, "FileInfoPassword", "");
    p.mainPassword = GetTagText(text, "MainPassword", "");
    if (!r.U32(count)) return false;
    file.images.clear();
    for (uint32_t i = 0; i < count; ++i) {
        auto image = std::make_unique<CLayeredImage>();
        if (!ReadImage(r, *image)) return false;
        file.images.push_back(std::move(image));
    }
    return true;
}

// Composites and layer bitmaps are not stored, as they can be drawn again from the pixels. There
// is no result if one layer's block cannot be packed.
std::optional<std::vector<uint8_t>> WriteImageObject(const ImageObjectFile& file) {
    VioWriter w;
    w.Bytes("VTHO", 4);
    w.U16(file.version);
    w.U32(file.width);
    w.U32(file.height);
    w.U32(static_cast<uint32_t>(file.skipped.size()));
    w.Bytes(file.skipped.data(), file.skipped.size());
    w.RawBlock(file.metadataBlock);
    w.U32(static_cast<uint32_t>(file.images.size()));
    for (const auto& image : file.images) {
        w.SizedString(image->m_strName);
        w.SizedString(image->m_strName2);
        w.U32(static_cast<uint32_t>(image->m_nWidth));
        w.U32(static_cast<uint32_t>(image->m_nHeight));
        w.U32(static_cast<uint32_t>(image->m_layers.size()));
        for (const auto& layer : image->m_layers)
            if (!WriteLayer(w, *layer)) return std::nullopt;
    }
    // `out` is a member of the writer, not a local variable, so without the move the whole buffer
    // would be copied.
    return std::move(w.out);
}
