/*
 * Turns Macintosh icon families into icon images laid out like the resources of icon files.
 * ReadMacIconFamilies drives the work: it loads the file, takes or searches for the family starts,
 * has ParseIcnsFamily cut a family into elements, then pairs image elements with their masks and
 * decodes them. The row number in IcnsElementTable ties the steps together, since it selects how
 * an element is read, which mask it takes and which decoder runs. A family is parsed whole before
 * anything is decoded, because a mask may follow its image. The decoders call SetFormat before
 * they write, as it sizes and zeroes the block.
 */
#include "formats/IcnsFile.h"

#include <algorithm>
#include <cstring>

#include "formats/DecodeBudget.h"
#include "formats/Jpeg2000File.h"
#include "formats/PngFile.h"
#include "image/ColorCodes.h"
#include "image/CropCanvas.h"
#include "image/DibRows.h"
#include "image/PackedDib.h"
#include "platform/core/Progress.h"
#include "util/FileUtils.h"
#include "util/PayloadResources.h"

// Row order is fixed: the enum below names the rows by number, and IsStreamType relies on the
// whole-file types filling the tail from row 24 on. Rows with both an image and a mask depth are
// the "#" types, which hold two bitmaps in one element.
const IcnsElementInfo IcnsElementTable[kIcnsElementTypes] = {
    {"icl4", 32, 32, 4, 0},   {"icl8", 32, 32, 8, 0},   {"il32", 32, 32, 24, 0},    {"ics4", 16, 16, 4, 0},
    {"ics8", 16, 16, 8, 0},   {"is32", 16, 16, 24, 0},  {"ICN#", 32, 32, 1, 1},     {"l8mk", 32, 32, 0, 8},
    {"ics#", 16, 16, 1, 1},   {"s8mk", 16, 16, 0, 8},   {"ICNm", 32, 32, 0, 1},     {"icsm", 16, 16, 0, 1},
    {"icm#", 16, 12, 1, 1},   {"icm4", 16, 12, 4, 0},   {"icm8", 16, 12, 8, 0},     {"ich#", 48, 48, 1, 1},
    {"ich4", 48, 48, 4, 0},   {"ich8", 48, 48, 8, 0},   {"ih32", 48, 48, 24, 0},    {"h8mk", 48, 48, 0, 8},
    {"it32", 128, 128, 24, 0}, {"t8mk", 128, 128, 0, 8}, {"icmm", 16, 12, 0, 1},    {"ichm", 48, 48, 0, 1},
    {"ic08", 256, 256, 24, 0},  {"ic07", 128, 128, 24, 0}, {"ic09", 512, 512, 24, 0},   {"ic10", 1024, 1024, 24, 0},
    {"ic11", 32, 32, 24, 0},    {"ic12", 64, 64, 24, 0},   {"ic13", 256, 256, 24, 0},   {"ic14", 512, 512, 24, 0},
};

// A 4-bit pixel indexes this table directly, so the order is part of the format. Entry 15 is
// black, which DecodeIndexed relies on when it fills transparent pixels with 15.
const uint8_t MacPalette16[16][3] = {
    {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0x66, 0x00}, {0xDD, 0x00, 0x00}, {0xFF, 0x00, 0x99}, {0x33, 0x00, 0x99},
    {0x00, 0x00, 0xDD}, {0x00, 0x99, 0xFF}, {0x00, 0xBB, 0x00}, {0x00, 0x66, 0x00}, {0x66, 0x33, 0x00}, {0x99, 0x66, 0x33},
    {0xCC, 0xCC, 0xCC}, {0x88, 0x88, 0x88}, {0x44, 0x44, 0x44}, {0x00, 0x00, 0x00},
};

namespace {

// These values must equal the row numbers of IcnsElementTable; moving a row without its constant
// would send elements to the wrong mask or decoder.
enum : int {
    kIcl4 = 0, kIcl8 = 1, kIl32 = 2, kIcs4 = 3, kIcs8 = 4, kIs32 = 5, kIcnSharp = 6, kL8mk = 7, kIcsSharp = 8,
    kS8mk = 9, kIcnm = 10, kIcsm = 11, kIcmSharp = 12, kIcm4 = 13, kIcm8 = 14, kIchSharp = 15, kIch4 = 16,
    kIch8 = 17, kIh32 = 18, kH8mk = 19, kIt32 = 20, kT8mk = 21, kIcmm = 22, kIchm = 23, kIc08 = 24,
};

// "ic07" to "ic14" hold a whole PNG or JPEG 2000 file.
bool IsStreamType(int index) { return index >= kIc08; }

// The "#" types store a 1-bit image followed by a 1-bit mask of the same size, so each part is
// half of the data.
bool IsSharpType(int index) {
    return index == kIcnSharp || index == kIcsSharp || index == kIcmSharp || index == kIchSharp;
}
// The run-length packed types. Their data length does not follow from the picture size, so
// ReadElement tests no length for them.
bool IsRgbType(int index) { return index == kIl32 || index == kIs32 || index == kIh32 || index == kIt32; }

// Size of an unpacked image or mask part: rows are rounded up to whole bytes but not padded to 4
// as DIB rows are. At 48 x 48 and 1 bit a row takes 6 bytes and the part 288.
size_t PartBytes(int width, int height, int bits) {
    return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8 * static_cast<size_t>(height);
}

// Reads one element of the table row at the cursor (data of length - 8 bytes). False: passed over.
bool ReadElement(orv::ByteCursor data, int index, IcnsElement& e) {
    const IcnsElementInfo& row = IcnsElementTable[index];
    e.typeIndex = index;
    e.width = row.width;
    e.height = row.height;
    e.colorBits = row.colorBits;
    e.maskBits = row.maskBits;
    const size_t length = data.Size();
    // For "ICN#" 256 bytes of data give 128 for each part, which is what PartBytes returns for 32
    // x 32 at 1 bit.
    const size_t expected = IsSharpType(index) ? length / 2 : length;
    if (row.colorBits != 0) {
        if (IsStreamType(index)) {
            e.image.assign(data.Data(), data.Data() + length);
        } else if (IsRgbType(index)) {
            // "it32" data has 4 bytes ahead of the first packet; unpacking them as packets would
            // shift all three planes.
            if (index == kIt32 && !data.Skip(4)) return false;
            e.image = UnpackIcnsRgb(data.Here(), data.Remaining(), row.width, row.height);
        } else {
            const size_t part = PartBytes(row.width, row.height, row.colorBits);
            if (expected != part) return false;
            e.image.resize(part);
            if (!data.Bytes(e.image.data(), part)) return false;
        }
    }
    // For a "#" type the cursor already stands behind the image part, so this reads the second
    // half. For a mask-only type it reads from the start.
    if (row.maskBits != 0) {
        const size_t part = PartBytes(row.width, row.height, row.maskBits);
        if (expected != part) return false;
        e.mask.resize(part);
        if (!data.Bytes(e.mask.data(), part)) return false;
    }
    return true;
}

// The resource form's header and colour table; rows zero.
void SetFormat(IcnsIconImage& out, int width, int height, int colors, bool alpha) {
    // Zero colours means 32 bits without a colour table. ColorRow and MaskRow repeat this mapping
    // to find their offsets, so the three must change together.
    const int bits = colors == 2 ? 1 : colors == 16 ? 4 : colors == 256 ? 8 : 32;
    const size_t colorRow = DibRowBytes(width, bits), maskRow = DibRowBytes(width, 1);
    out.width = width;
    out.height = height;
    out.colors = colors;
    out.alpha = alpha;
    // The zero fill matters: the decoders only OR bits into 1-bit and 4-bit rows, and 32-bit
    // images leave their AND rows untouched. A 32 x 32 image of 16 colours takes 40 + 64 + 32 *
    // (16 + 4) = 744 bytes.
    out.resource.assign(40 + 4 * static_cast<size_t>(colors) + static_cast<size_t>(height) * (colorRow + maskRow), 0);
    BITMAPINFOHEADER h;
    h.biWidth = width;
    // The doubled height counts the colour rows and the AND rows together, while biSizeImage below
    // covers the colour rows alone.
    h.biHeight = height * 2;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biSizeImage = static_cast<uint32_t>(colorRow * static_cast<size_t>(height));
    h.biClrUsed = h.biClrImportant = static_cast<uint32_t>(colors);
    WriteDibInfoHeader(out.resource.data(), h);
}

// Here y counts from the top while the block is stored bottom-up, so y = 0 gives the last colour
// row. SetFormat must have run on `out`, since the offset comes from its size and colours.
uint8_t* ColorRow(IcnsIconImage& out, int y) {
    const int bits = out.colors == 2 ? 1 : out.colors == 16 ? 4 : out.colors == 256 ? 8 : 32;
    return out.resource.data() + 40 + 4 * static_cast<size_t>(out.colors) +
           DibRowBytes(out.width, bits) * static_cast<size_t>(out.height - 1 - y);
}
// The AND rows start behind all colour rows and are bottom-up too, with their own row width of 1
// bit per pixel.
uint8_t* MaskRow(IcnsIconImage& out, int y) {
    const int bits = out.colors == 2 ? 1 : out.colors == 16 ? 4 : out.colors == 256 ? 8 : 32;
    return out.resource.data() + 40 + 4 * static_cast<size_t>(out.colors) +
           DibRowBytes(out.width, bits) * static_cast<size_t>(out.height) +
           DibRowBytes(out.width, 1) * static_cast<size_t>(out.height - 1 - y);
}
// Swaps red, green, blue into the blue, green, red, zero order of an RGBQUAD.
void SetTableEntry(IcnsIconImage& out, int i, const uint8_t rgb[3]) {
    uint8_t* q = out.resource.data() + 40 + 4 * static_cast<size_t>(i);
    q[0] = rgb[2], q[1] = rgb[1], q[2] = rgb[0], q[3] = 0;
}

// The 1-bit mask of an element (1 = opaque): the mask element's own mask part.
bool MaskBit(const IcnsElement& mask, int x, int y) {
    // Mask rows are byte-aligned and the leftmost pixel is the top bit: x = 10 is bit 5 of the
    // row's second byte. Nothing is range-checked here, so MaskFits has to pass first.
    const size_t row = (static_cast<size_t>(mask.width) + 7) / 8;
    return (mask.mask[row * static_cast<size_t>(y) + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
}

// A mask element that fits the image: the same size, a mask part of the expected bits.
bool MaskFits(const IcnsElement& image, const IcnsElement& mask, int bits) {
    return mask.width == image.width && mask.height == image.height && mask.maskBits == bits &&
           mask.mask.size() == PartBytes(mask.width, mask.height, bits);
}

// The palette images: the AND rows are the inverted mask; transparent pixels take `clear`.
bool DecodeIndexed(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out, int bits) {
    // Both sizes are checked up front because the loops below index the image and the mask without
    // further tests.
    if (!MaskFits(element, mask, 1) || element.image.size() != PartBytes(element.width, element.height, bits))
        return false;
    // The shift gives 2, 16 or 256, the only nonzero counts that SetFormat maps to a palette
    // depth.
    const int colors = 1 << bits;
    SetFormat(out, element.width, element.height, colors, false);
    if (bits == 1) {
        static const uint8_t kBlack[3] = {0, 0, 0}, kWhite[3] = {255, 255, 255};
        SetTableEntry(out, 0, kBlack);
        SetTableEntry(out, 1, kWhite);
    } else {
        for (int i = 0; i < colors; ++i) SetTableEntry(out, i, bits == 4 ? MacPalette16[i] : MacPaletteTable[i]);
    }
    const size_t srcRow = (static_cast<size_t>(element.width) * static_cast<size_t>(bits) + 7) / 8;
    for (int y = 0; y < element.height; ++y) {
        const uint8_t* src = element.image.data() + srcRow * static_cast<size_t>(y);
        uint8_t* dst = ColorRow(out, y);
        uint8_t* andRow = MaskRow(out, y);
        for (int x = 0; x < element.width; ++x) {
            const bool opaque = MaskBit(mask, x, y);
            // The AND mask has the opposite sense of the Mac mask: a set bit means transparent.
            if (!opaque) andRow[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            if (bits == 1) {
                // A set source bit is black, but the table above puts black at 0 and white at 1,
                // so the bit is inverted. Transparent pixels stay 0, black.
                const bool black = (src[x / 8] >> (7 - x % 8)) & 1;
                if (opaque && !black) dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (bits == 4) {
                // Even columns sit in the high nibble: x = 4 reads the upper half of byte 2, x = 5
                // the lower half.
                const int v = opaque ? (x & 1 ? src[x / 2] & 0x0F : src[x / 2] >> 4) : 15;
                dst[x / 2] |= static_cast<uint8_t>(x & 1 ? v : v << 4);
            } else {
                // Transparent pixels take the last palette index, as 15 does in the 4-bit case.
                dst[x] = opaque ? src[x] : 255;
            }
        }
    }
    return true;
}

}  // namespace

uint32_t ReadU32BE(orv::ByteCursor& file) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        // The result can be ignored because b is reset to 0 each time round: with only 12 34 (hex)
        // left the value is 0x12340000.
        file.U8(b);
        v = (v << 8) | b;
    }
    return v;
}

bool FindIcnsTag(orv::ByteCursor& file) {
    const uint8_t* data = file.Data();
    const size_t size = file.Size();
    if (size >= 4 && std::memcmp(data, "icns", 4) == 0) return file.Seek(0);
    // The size test guards data[0] in an empty file. When the first byte is 0, a tag before offset
    // 128 is not considered, and a file too short for the starting offset skips the loop.
    const size_t from = size > 0 && data[0] == 0 ? 128 : 4;
    for (size_t pos = from; pos + 4 <= size; ++pos)
        if (data[pos] == 'i' && std::memcmp(data + pos, "icns", 4) == 0) return file.Seek(pos);
    file.Seek(0);
    return false;
}

bool ParseIcnsFamily(orv::ByteCursor& file, std::vector<IcnsElement>& elements) {
    uint8_t tag[4];
    if (!file.Bytes(tag, 4) || (std::memcmp(tag, "icns", 4) != 0 && std::memcmp(tag, "odrp", 4) != 0)) return false;
    // The family and its elements are held in memory: no length may exceed the bytes present.
    const size_t start = file.Pos() - 4;
    uint32_t total = 0;
    // The total counts from the tag itself, including the 8 bytes of tag and length, hence the
    // comparison with the bytes from `start`.
    if (!file.BeU32(total) || total == 0 || total > file.Size() - start) return false;
    // p is the offset inside the family and begins behind its 8-byte header. It has 64 bits so
    // that adding a 32-bit length cannot wrap and keep the loop alive.
    for (uint64_t p = 8; p < total;) {
        const size_t at = file.Pos();
        uint8_t type[4];
        uint32_t length = 0;
        if (!file.Bytes(type, 4) || !file.BeU32(length)) return false;
        // A length of 0 would leave p where it is and the loop would never end.
        if (length == 0 || length > total) return false;
        // An element's length includes its own 8 header bytes, already consumed here. The min
        // keeps the subtraction from wrapping for lengths below 8.
        if (!file.Has(uint64_t{length} - std::min<uint32_t>(length, 8))) return false;  // the file ends first
        for (int i = 0; i < kIcnsElementTypes; ++i) {
            if (std::memcmp(type, IcnsElementTable[i].type, 4) != 0) continue;
            IcnsElement element;
            // The element gets a cursor over its own data only, so reading it cannot run into the
            // next element. A length under 8 has no data and is passed over.
            if (length >= 8 && ReadElement(orv::ByteCursor(file.Here(), length - 8), i, element))
                elements.push_back(std::move(element));
            break;
        }
        p += length;
        // Seeks from the element's start instead of trusting where reading stopped, so unknown and
        // refused elements are stepped over in the same way.
        if (!file.Seek(uint64_t{at} + length)) return false;
    }
    return true;
}

// With duplicates the earliest one wins. The pointer refers into the vector and is good only while
// that is not changed.
const IcnsElement* FindIcnsElement(const std::vector<IcnsElement>& elements, int typeIndex) {
    for (const IcnsElement& e : elements)
        if (e.typeIndex == typeIndex) return &e;
    return nullptr;
}

// Palette images prefer the mask-only element and fall back on the mask half of the "#" element;
// an "ICN#" without "ICNm" can thus serve as its own mask. RGB images accept only the 8-bit mask
// of their size.
const IcnsElement* FindIcnsMaskElement(const std::vector<IcnsElement>& elements, const IcnsElement& image) {
    auto either = [&](int first, int second) {
        const IcnsElement* m = FindIcnsElement(elements, first);
        return m ? m : FindIcnsElement(elements, second);
    };
    switch (image.typeIndex) {
        case kIcl4: case kIcl8: case kIcnSharp: return either(kIcnm, kIcnSharp);
        case kIcs4: case kIcs8: case kIcsSharp: return either(kIcsm, kIcsSharp);
        case kIcmSharp: case kIcm4: case kIcm8: return either(kIcmm, kIcmSharp);
        case kIchSharp: case kIch4: case kIch8: return either(kIchm, kIchSharp);
        case kIl32: return FindIcnsElement(elements, kL8mk);
        case kIs32: return FindIcnsElement(elements, kS8mk);
        case kIh32: return FindIcnsElement(elements, kH8mk);
        case kIt32: return FindIcnsElement(elements, kT8mk);
        default: return nullptr;
    }
}

// Each packet starts with a header byte. Below 0x80 it announces h + 1 literal bytes, so 0x02
// copies 3; otherwise the next byte is repeated h - 0x80 + 3 times, so 0x85 repeats it 8 times.
// The planes follow one another in the same packet stream, which is why `in` is not reset between
// them.
std::vector<uint8_t> UnpackIcnsRgb(const uint8_t* data, size_t size, int width, int height) {
    const size_t planeBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> planes(3 * planeBytes, 0);
    size_t in = 0;
    for (int c = 0; c < 3; ++c) {
        uint8_t* plane = planes.data() + planeBytes * static_cast<size_t>(c);
        size_t done = 0;
        while (done < planeBytes && in < size) {
            const uint8_t h = data[in++];
            if (h < 0x80) {
                const size_t count = size_t{h} + 1;
                if (done + count > planeBytes) break;
                // Data that ends inside a literal packet gives the bytes it has; the rest of the
                // packet keeps the zeros of the plane.
                const size_t take = std::min(count, size - in);
                std::memcpy(plane + done, data + in, take);
                in += take;
                done += count;
            } else {
                const size_t count = size_t{h} - 0x80 + 3;
                if (done + count > planeBytes || in >= size) break;
                std::memset(plane + done, data[in++], count);
                done += count;
            }
        }
    }
    std::vector<uint8_t> pixels(3 * planeBytes);
    for (size_t i = 0; i < planeBytes; ++i) {
        // The third plane is blue and goes first, matching the byte order of 32-bit DIB pixels.
        pixels[3 * i + 0] = planes[2 * planeBytes + i];
        pixels[3 * i + 1] = planes[planeBytes + i];
        pixels[3 * i + 2] = planes[i];
    }
    return pixels;
}

bool DecodeIcnsMono(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out) {
    return DecodeIndexed(element, mask, out, 1);
}
bool DecodeIcns4Bit(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out) {
    return DecodeIndexed(element, mask, out, 4);
}
bool DecodeIcns8Bit(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out) {
    return DecodeIndexed(element, mask, out, 8);
}

// Transparency comes from the 8-bit mask, copied unchanged as the fourth byte of the pixel; the
// AND rows stay zero.
bool DecodeIcnsRgb(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out) {
    if (!MaskFits(element, mask, 8) || element.image.size() != 3 * static_cast<size_t>(element.width) * element.height)
        return false;
    SetFormat(out, element.width, element.height, 0, true);
    for (int y = 0; y < element.height; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(element.width);
        uint8_t* dst = ColorRow(out, y);
        for (int x = 0; x < element.width; ++x) {
            std::memcpy(dst + 4 * x, element.image.data() + 3 * (at + static_cast<size_t>(x)), 3);
            dst[4 * x + 3] = mask.mask[at + static_cast<size_t>(x)];
        }
    }
    return true;
}

// The readers take a path, so the embedded file goes through a temporary one. Anything without the
// 8-byte PNG signature is tried as JPEG 2000.
bool DecodeIcnsJpeg2000(const IcnsElement& element, IcnsIconImage& out) {
    const std::vector<uint8_t>& data = element.image;
    const bool png = data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    const std::string path = CopyBufferToTempFile(data.data(), data.size(), png ? "png" : "jp2");
    if (path.empty()) return false;
    PackedDib dib;
    {
        orv::QuietProgress quiet;
        dib = png ? ReadPngFile(path) : ReadJpeg2000File(path);
    }
    // Deleted before the result is examined, so a failed read leaves no temporary file behind
    // either.
    DeleteFileForce(path);
    // Only a picture of the element's size is used, in 32 bits.
    const int side = element.width;
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows) || rows.width != side || rows.height != element.height) return false;
    if (rows.bitCount != 32) {
        dib = ConvertDibTo32(dib, false, 0);
        // The conversion replaced the bitmap, so the row view has to be opened again before use.
        if (!orv::OpenDibRows(dib, rows) || rows.bitCount != 32) return false;
    }
    SetFormat(out, side, element.height, 0, true);
    // ColorRow turns y into the stored row height - 1 - y, the same number that is passed to Row.
    for (int y = 0; y < element.height; ++y)
        std::memcpy(ColorRow(out, y), rows.Row(element.height - 1 - y), static_cast<size_t>(side) * 4);
    return true;
}

// The null test comes before each dereference, so an image without its mask yields false.
// Mask-only types reach the default branch, where IsStreamType turns them away.
bool MakeIconImageFromElement(const IcnsElement& element, const IcnsElement* mask, IcnsIconImage& out) {
    switch (element.typeIndex) {
        case kIcnSharp: case kIcsSharp: case kIcmSharp: case kIchSharp:
            return mask && DecodeIcnsMono(element, *mask, out);
        case kIcl4: case kIcs4: case kIcm4: case kIch4:
            return mask && DecodeIcns4Bit(element, *mask, out);
        case kIcl8: case kIcs8: case kIcm8: case kIch8:
            return mask && DecodeIcns8Bit(element, *mask, out);
        case kIl32: case kIs32: case kIh32: case kIt32:
            return mask && DecodeIcnsRgb(element, *mask, out);
        default:
            return IsStreamType(element.typeIndex) && DecodeIcnsJpeg2000(element, out);
    }
}

void ReadMacIconFamilies(const std::string& path, const std::vector<uint32_t>* offsets,
                         std::vector<std::vector<IcnsIconImage>>& families) {
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(path, bytes)) return;
    orv::ByteCursor file(bytes);
    std::vector<uint64_t> starts;
    // An empty offset list counts as none and leads to the search.
    if (offsets && !offsets->empty()) {
        starts.assign(offsets->begin(), offsets->end());
    } else if (FindIcnsTag(file)) {
        starts.push_back(file.Pos());
    }
    // The decoded images of one file share one memory budget.
    uint64_t budget = orv::DecodedFramesBudget(bytes.size());
    for (uint64_t start : starts) {
        std::vector<IcnsElement> elements;
        // A rejected family is dropped whole, including the elements parsed before the error; the
        // other starts are still tried.
        if (!file.Seek(start) || !ParseIcnsFamily(file, elements)) continue;
        std::vector<IcnsIconImage> images;
        for (const IcnsElement& e : elements) {
            IcnsIconImage image;
            if (!MakeIconImageFromElement(e, FindIcnsMaskElement(elements, e), image)) continue;
            // Ends this family only: images already made are kept, and later families go on with
            // what remains of the budget. A 128 x 128 image with alpha costs 40 + 128 * (512 + 16)
            // = 67624 bytes.
            if (image.resource.size() > budget) break;
            budget -= image.resource.size();
            images.push_back(std::move(image));
        }
        // Families without an image add no list, so positions in `families` need not match those
        // in `offsets`. Lists are appended to what the caller already holds.
        if (!images.empty()) families.push_back(std::move(images));
    }
}

// A file that cannot be opened or ends before offset 106 gives false, as the read must deliver all
// 4 bytes.
bool IsMacBinaryFile(const std::string& path) {
    orv::InputFile file;
    uint8_t tag[4];
    return file.Open(path) && file.ReadExactAt(102, tag, 4) && std::memcmp(tag, "mBIN", 4) == 0;
}
