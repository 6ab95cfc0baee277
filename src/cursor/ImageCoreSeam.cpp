#include "cursor/ImageCoreSeam.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/DibRows.h"

namespace orv::seam {
namespace {

// Rows of a block in resource form: header 40 bytes, no table (32 bits), colour rows, mask rows.
struct ResourceRows32 {
    int width = 0;
    int height = 0;
    const uint8_t* colour = nullptr;
};

bool OpenResource32(const PackedDib& block, bool fullHeight, ResourceRows32& r) {
    if (block.Size() < kDibInfoHeaderSize) return false;
    const BITMAPINFOHEADER h = ReadDibInfoHeader(block.Data());
    if (h.biSize != kDibInfoHeaderSize || h.biBitCount != 32 || h.biWidth <= 0 || h.biHeight <= 0) return false;
    r.width = h.biWidth;
    r.height = fullHeight ? h.biHeight : h.biHeight / 2;
    if (r.height <= 0 || r.width > kMaxDibSide || r.height > kMaxDibSide) return false;
    const uint64_t need = kDibInfoHeaderSize + uint64_t{4} * static_cast<uint64_t>(r.width) * static_cast<uint64_t>(r.height);
    if (need > block.Size()) return false;
    r.colour = block.Data() + kDibInfoHeaderSize;
    return true;
}

inline uint8_t AlphaOf(const DeviceBitmap& grey, int x, int y) {
    return static_cast<uint8_t>(grey.GetRaw(x, y) & 0xFF);
}

// The display colour of a mask pixel is white (transparent) when its raw value says so.
inline bool MaskIsWhite(const DeviceBitmap& mask, int x, int y) {
    const uint32_t raw = mask.GetRaw(x, y);
    return mask.IsMonochrome() ? raw != 0 : (raw & 0x00FFFFFFu) == 0x00FFFFFFu;
}

bool Is32BitDib(PackedDib& dib, int w, int h, uint8_t*& bits, size_t& stride) {
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.bitCount != 32 || info.width != w || info.height != h) return false;
    bits = dib.Data() + info.bitsOffset;
    stride = info.rowBytes;
    return true;
}

// ---- octree ----------------------------------------------------------------------------------

constexpr int kOctreeDepth = 6;

struct OctNode {
    uint64_t count = 0, red = 0, green = 0, blue = 0;
    int32_t child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool leaf = false;
};

struct Octree {
    std::vector<OctNode> nodes{1};
    std::vector<int32_t> reducible[kOctreeDepth];
    int leaves = 0;

    void Add(uint8_t r, uint8_t g, uint8_t b, uint64_t n) {
        int32_t node = 0;
        for (int level = 0; level < kOctreeDepth; ++level) {
            if (nodes[node].leaf) break;
            const int shift = 7 - level;
            const int i = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            int32_t next = nodes[node].child[i];
            if (next < 0) {
                next = static_cast<int32_t>(nodes.size());
                nodes.emplace_back();
                nodes[node].child[i] = next;
                if (level + 1 == kOctreeDepth) {
                    nodes[next].leaf = true;
                    ++leaves;
                } else {
                    reducible[level + 1].push_back(next);
                }
            }
            node = next;
        }
        OctNode& leaf = nodes[node];
        leaf.count += n;
        leaf.red += uint64_t{r} * n;
        leaf.green += uint64_t{g} * n;
        leaf.blue += uint64_t{b} * n;
    }

    // Merges the children of the most recently made node of the deepest level that has any.
    bool ReduceOnce() {
        for (int level = kOctreeDepth - 1; level >= 0; --level) {
            if (level == 0) {
                if (nodes[0].leaf) return false;
            } else if (reducible[level].empty()) {
                continue;
            }
            const int32_t id = level == 0 ? 0 : reducible[level].back();
            if (level != 0) reducible[level].pop_back();
            OctNode& node = nodes[id];
            int merged = 0;
            for (int32_t& c : node.child) {
                if (c < 0) continue;
                node.count += nodes[c].count;
                node.red += nodes[c].red;
                node.green += nodes[c].green;
                node.blue += nodes[c].blue;
                c = -1;
                ++merged;
            }
            node.leaf = true;
            leaves = leaves - merged + 1;
            return true;
        }
        return false;
    }

    void Collect(int32_t id, RGBQUAD* table, int& n) const {
        const OctNode& node = nodes[id];
        if (node.leaf) {
            if (node.count == 0) return;
            table[n].rgbRed = static_cast<uint8_t>(node.red / node.count);
            table[n].rgbGreen = static_cast<uint8_t>(node.green / node.count);
            table[n].rgbBlue = static_cast<uint8_t>(node.blue / node.count);
            table[n].rgbReserved = 0;
            ++n;
            return;
        }
        for (int32_t c : node.child)
            if (c >= 0) Collect(c, table, n);
    }
};

}  // namespace

bool Dib32ToImageAndAlpha(const PackedDib& block, DeviceBitmap& image, DeviceBitmap& alpha, bool fullHeight) {
    ResourceRows32 r;
    if (!OpenResource32(block, fullHeight, r)) return false;
    DeviceBitmap img = DeviceBitmap::Create(r.width, r.height, 32);
    DeviceBitmap grey = DeviceBitmap::Create(r.width, r.height, 32);
    if (!img || !grey) return false;
    const size_t stride = size_t{4} * static_cast<size_t>(r.width);
    for (int y = 0; y < r.height; ++y) {
        const uint8_t* s = r.colour + stride * static_cast<size_t>(r.height - 1 - y);
        uint8_t* d = img.ScanLine(y);
        uint8_t* a = grey.ScanLine(y);
        for (int x = 0; x < r.width; ++x, s += 4, d += 4, a += 4) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0;
            a[0] = a[1] = a[2] = s[3];
            a[3] = 0;
        }
    }
    image = std::move(img);
    alpha = std::move(grey);
    return true;
}

bool ImageAndAlphaToDib32WithMask(const DeviceBitmap& image, const DeviceBitmap& alpha, PackedDib& block) {
    if (!image || !alpha || image.Width() != alpha.Width() || image.Height() != alpha.Height()) return false;
    const int w = image.Width(), h = image.Height();
    const size_t xorRow = size_t{4} * static_cast<size_t>(w);
    const size_t andRow = DibRowBytes(w, 1);
    const size_t xorBytes = xorRow * static_cast<size_t>(h), andBytes = andRow * static_cast<size_t>(h);
    if (block.Size() < kDibInfoHeaderSize + xorBytes + andBytes) return false;
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = 2 * h;
    hdr.biBitCount = 32;
    hdr.biSizeImage = static_cast<uint32_t>(xorBytes + andBytes);
    WriteDibInfoHeader(block.Data(), hdr);
    uint8_t* colour = block.Data() + kDibInfoHeaderSize;
    uint8_t* mask = colour + xorBytes;
    std::memset(colour, 0, xorBytes + andBytes);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = colour + xorRow * static_cast<size_t>(h - 1 - y);
        uint8_t* m = mask + andRow * static_cast<size_t>(h - 1 - y);
        const uint8_t* s = image.ScanLine(y);
        for (int x = 0; x < w; ++x, s += 4, d += 4) {
            const uint8_t a = AlphaOf(alpha, x, y);
            if (a == 0) {
                m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                continue;
            }
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = a;
        }
    }
    return true;
}

bool ImageAndAlphaToDib32(const DeviceBitmap& image, const DeviceBitmap& alpha, PackedDib& dib32) {
    const int w = image.Width(), h = image.Height();
    uint8_t* bits = nullptr;
    size_t stride = 0;
    if (!image || !alpha || alpha.Width() != w || alpha.Height() != h || !Is32BitDib(dib32, w, h, bits, stride))
        return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = bits + stride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, d += 4) {
            const uint32_t c = image.GetRaw(x, y);
            d[0] = static_cast<uint8_t>(c), d[1] = static_cast<uint8_t>(c >> 8), d[2] = static_cast<uint8_t>(c >> 16);
            d[3] = AlphaOf(alpha, x, y);
        }
    }
    return true;
}

bool ImageAndMaskToDib32(const DeviceBitmap& image, const DeviceBitmap& mask, PackedDib& dib32) {
    const int w = image.Width(), h = image.Height();
    uint8_t* bits = nullptr;
    size_t stride = 0;
    if (!image || !mask || mask.Width() != w || mask.Height() != h || !Is32BitDib(dib32, w, h, bits, stride))
        return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = bits + stride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, d += 4) {
            if (MaskIsWhite(mask, x, y)) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            const uint32_t c = image.GetRaw(x, y);
            d[0] = static_cast<uint8_t>(c), d[1] = static_cast<uint8_t>(c >> 8), d[2] = static_cast<uint8_t>(c >> 16);
            d[3] = 255;
        }
    }
    return true;
}

bool OptimalPaletteForDib(const PackedDib& dib, RGBQUAD* table, int& count, bool addBlackAndWhite) {
    auto rows = std::make_unique<DibRows>();
    if (!table || count < 1 || !OpenDibRows(dib, *rows) || (rows->bitCount != 24 && rows->bitCount != 32))
        return false;
    Octree tree;
    if (addBlackAndWhite) {
        tree.Add(0, 0, 0, 100);
        tree.Add(255, 255, 255, 100);
    }
    std::vector<uint8_t> bgra(static_cast<size_t>(rows->width) * 4);
    for (int y = 0; y < rows->height; ++y) {
        DecodeRowBgra(*rows, y, 0, rows->width, bgra.data());
        for (int x = 0; x < rows->width; ++x) {
            tree.Add(bgra[4 * x + 2], bgra[4 * x + 1], bgra[4 * x], 1);
            while (tree.leaves > count && tree.ReduceOnce()) {
            }
        }
    }
    int n = 0;
    tree.Collect(0, table, n);
    count = n;
    return n > 0;
}

PackedDib ResampleDib(const PackedDib& dib, int width, int height) {
    auto rows = std::make_unique<DibRows>();
    if (width <= 0 || height <= 0 || !OpenDibRows(dib, *rows) || (rows->bitCount != 24 && rows->bitCount != 32))
        return nullptr;
    const int W = rows->width, H = rows->height, bpp = rows->bitCount / 8;
    PackedDib out = CreateDib(width, height, static_cast<uint16_t>(rows->bitCount));
    if (!out) return out;
    size_t outStride = 0;
    uint8_t* outBits = DibPixelsOf(out, outStride);

    // The source, top row first, as blue, green, red, alpha bytes.
    std::vector<uint8_t> src(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y) DecodeRowBgra(*rows, H - 1 - y, 0, W, src.data() + static_cast<size_t>(y) * W * 4);

    // Weights of source cells for target cell t along an axis of n source and m target cells.
    auto span = [](int t, int n, int m, double& from, double& to) {
        from = static_cast<double>(t) * n / m;
        to = static_cast<double>(t + 1) * n / m;
    };
    for (int ty = 0; ty < height; ++ty) {
        double y0, y1;
        span(ty, H, height, y0, y1);
        uint8_t* d = outBits + outStride * static_cast<size_t>(height - 1 - ty);
        for (int tx = 0; tx < width; ++tx) {
            double x0, x1;
            span(tx, W, width, x0, x1);
            double acc[4] = {0, 0, 0, 0}, total = 0;
            for (int sy = static_cast<int>(y0); sy < H && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                if (wy <= 0) continue;
                for (int sx = static_cast<int>(x0); sx < W && sx < x1; ++sx) {
                    const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    if (wx <= 0) continue;
                    const uint8_t* p = src.data() + (static_cast<size_t>(sy) * W + sx) * 4;
                    for (int c = 0; c < 4; ++c) acc[c] += p[c] * wx * wy;
                    total += wx * wy;
                }
            }
            for (int c = 0; c < bpp; ++c)
                d[static_cast<size_t>(tx) * bpp + c] =
                    static_cast<uint8_t>(total > 0 ? std::clamp(acc[c] / total + 0.5, 0.0, 255.0) : 0);
        }
    }
    return out;
}

void AlphaBlendImageWithMask(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& image,
                             const DeviceBitmap& alpha, int sx, int sy, int sw, int sh) {
    if (!target || !image || !alpha || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || target.IsMonochrome()) return;
    for (int j = 0; j < h; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= target.Height()) continue;
        const int srcY = sy + static_cast<int>(static_cast<int64_t>(j) * sh / h);
        if (srcY < 0 || srcY >= image.Height() || srcY >= alpha.Height()) continue;
        uint8_t* d = target.ScanLine(ty);
        for (int i = 0; i < w; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= target.Width()) continue;
            const int srcX = sx + static_cast<int>(static_cast<int64_t>(i) * sw / w);
            if (srcX < 0 || srcX >= image.Width() || srcX >= alpha.Width()) continue;
            const uint32_t c = image.GetRaw(srcX, srcY);
            const int a = AlphaOf(alpha, srcX, srcY);
            uint8_t* p = d + 4 * static_cast<size_t>(tx);
            for (int k = 0; k < 3; ++k) {
                const int s = static_cast<int>((c >> (8 * k)) & 0xFF);
                p[k] = static_cast<uint8_t>((s * a + p[k] * (255 - a) + 127) / 255);
            }
            p[3] = static_cast<uint8_t>(a + (p[3] * (255 - a) + 127) / 255);
        }
    }
}

void AlphaBlendDibWithOpacity(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx,
                              int sy, int sw, int sh, int opacity) {
    DeviceBitmap colour, alpha;
    auto rows = std::make_unique<DibRows>();
    if (!OpenDibRows(dib, *rows) || rows->bitCount != 32) return;
    colour = DeviceBitmap::Create(rows->width, rows->height, 32);
    alpha = DeviceBitmap::Create(rows->width, rows->height, 32);
    if (!colour || !alpha) return;
    const int op = std::clamp(opacity, 0, 255);
    for (int row = 0; row < rows->height; ++row) {
        uint8_t* c = colour.ScanLine(row);
        DecodeRowBgra(*rows, rows->height - 1 - row, 0, rows->width, c);
        uint8_t* a = alpha.ScanLine(row);
        for (int i = 0; i < rows->width; ++i) {
            const auto v = static_cast<uint8_t>((c[4 * i + 3] * op + 127) / 255);
            a[4 * i] = a[4 * i + 1] = a[4 * i + 2] = v;
            c[4 * i + 3] = 0;
        }
    }
    AlphaBlendImageWithMask(target, x, y, w, h, colour, alpha, sx, sy, sw, sh);
}

}  // namespace orv::seam
