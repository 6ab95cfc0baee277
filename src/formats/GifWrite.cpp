/*
 * Writes a bitmap as a GIF with one image. WriteGifFile picks the route: an 8-bit picture can keep
 * its own table through WriteGifOnOwnColours, while the rest is brought to 24 bits where needed,
 * mapped onto a limited table by ChooseGifPalette and given a last slot for transparent pixels.
 * Both routes end in EncodeGifFile, which wants indices top row first and a power of two as the
 * table size. Bitmaps are stored bottom-up, so the helpers for indices and masks flip the rows
 * alike, and entry i means the same pixel in both.
 */
#include "formats/GifWrite.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "image/CropCanvas.h"
#include "image/Octree.h"
#include "formats/SafeSave.h"
#include "image/ColorCodes.h"
#include "image/DibRows.h"
#include "image/ErrorDiffusion.h"
#include "image/FixedPalettes.h"

namespace {

// The write callback for giflib; UserData is the stream passed to EGifOpen. giflib compares the
// returned count with the length, so a short write, as on a full disk, becomes an error there.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    if (length <= 0) return 0;
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

// The indices of an 8-bit bitmap, top row first.
std::vector<uint8_t> TopDownIndices(const PackedDib& dib8) {
    DibInfo info;
    std::vector<uint8_t> out;
    // An empty result stands for a bitmap that is not 8-bit or cannot be read; callers test for
    // it.
    if (!GetDibInfo(dib8, info) || info.bitCount != 8) return out;
    out.resize(static_cast<size_t>(info.width) * info.height);
    for (int y = 0; y < info.height; ++y) {
        const uint8_t* row = dib8.Data() + info.bitsOffset + info.rowBytes * static_cast<size_t>(info.height - 1 - y);
        std::copy(row, row + info.width, out.begin() + static_cast<long>(y) * info.width);
    }
    return out;
}

// The `keep` entries of a fixed table that the picture uses most, in table order: a fixed
// palette written with fewer colours than it has keeps its own colours.
std::vector<RGBQUAD> MostUsedEntries(const PackedDib& dib24, const std::vector<RGBQUAD>& table, int keep) {
    const Palette full = MakeGifPalette(table.data(), static_cast<int>(table.size()));
    // A trial mapping onto the whole table without dithering, made only to count how often each
    // entry is the one chosen.
    PackedDib first = DiffuseDibToPalette(dib24, full, static_cast<int>(table.size()), false);
    std::vector<uint64_t> hits(256, 0);
    for (uint8_t i : TopDownIndices(first)) hits[i]++;
    std::vector<int> order(table.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort lets equal counts keep table order. With hits 5, 9, 0, 9 and keep 2 the
    // order is 1, 3, 0, 2, cut to 1, 3; the second sort puts the survivors back in table order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return hits[static_cast<size_t>(a)] > hits[static_cast<size_t>(b)]; });
    order.resize(static_cast<size_t>(std::min<int>(keep, static_cast<int>(order.size()))));
    std::sort(order.begin(), order.end());
    std::vector<RGBQUAD> kept;
    for (int i : order) kept.push_back(table[static_cast<size_t>(i)]);
    return kept;
}

}  // namespace

// The palette has 256 entries whatever the count; those past it stay zero, which is black.
Palette MakeGifPalette(const RGBQUAD* table, int count) {
    Palette p;
    p.entries.resize(256);
    for (int i = 0; i < std::min(count, 256); ++i)
        p.entries[static_cast<size_t>(i)] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return p;
}

// One byte per pixel, top row first: 0xFF where alpha reaches the threshold, else 0. With
// threshold 128, alpha 127 is transparent and 128 opaque. A bitmap that is not 32-bit gives an
// empty mask.
std::vector<uint8_t> MakeGifAlphaMask(const PackedDib& dib32, int threshold) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!orv::OpenDibRows(dib32, *rows) || rows->bitCount != 32) return {};
    std::vector<uint8_t> mask(static_cast<size_t>(rows->width) * rows->height);
    for (int y = 0; y < rows->height; ++y) {
        const uint8_t* row = rows->Row(rows->height - 1 - y);
        for (int x = 0; x < rows->width; ++x)
            mask[static_cast<size_t>(y) * rows->width + x] = row[4 * x + 3] >= threshold ? 0xFF : 0;
    }
    return mask;
}

std::vector<uint8_t> MakeGifMaskFromDib(const PackedDib& maskDib) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!orv::OpenDibRows(maskDib, *rows) || (rows->bitCount != 24 && rows->bitCount != 32)) return {};
    const int step = rows->bitCount / 8;
    std::vector<uint8_t> mask(static_cast<size_t>(rows->width) * rows->height);
    for (int y = 0; y < rows->height; ++y) {
        const uint8_t* row = rows->Row(rows->height - 1 - y);
        // Only the first byte of a pixel, its blue, is tested: a pure red pixel counts as
        // transparent, a white one as opaque.
        for (int x = 0; x < rows->width; ++x) mask[static_cast<size_t>(y) * rows->width + x] = row[step * x] >= 128 ? 0xFF : 0;
    }
    return mask;
}

// `count` goes in as the table size asked for and comes back as the number of colours chosen,
// which may be smaller. With reserveTransparent one entry is held back for the caller: 256 asks
// for 255 colours. Null is returned for a paletteType outside 0 to 3.
PackedDib ChooseGifPalette(const PackedDib& dib24, int& count, bool dither, int paletteType, bool reserveTransparent) {
    count = std::clamp(count, 1, 256);
    const int wanted = reserveTransparent ? std::max(1, count - 1) : count;
    std::vector<RGBQUAD> table;
    switch (paletteType) {
        case 0:
        {
            int found = wanted;
            std::unique_ptr<RGBQUAD[]> optimal = OptimalPaletteForDib(dib24, &found, false);
            if (optimal) table.assign(optimal.get(), optimal.get() + std::clamp(found, 0, 256));
            break;
        }
        case 1:
            table = MakeWebPaletteTable(reserveTransparent);
            break;
        case 2:
            table = MakeWindowsPaletteTable(reserveTransparent);
            break;
        case 3:
            table = MakeMacPaletteTable(reserveTransparent);
            break;
        default:
            return nullptr;
    }
    if (paletteType != 0) {
        table.resize(reserveTransparent ? 255 : 256);  // the reserved slot is not a colour to choose
        // A fixed table is cut to the entries the picture uses most: 16 colours with a reserved
        // slot leave the 15 most used.
        if (wanted < static_cast<int>(table.size())) table = MostUsedEntries(dib24, table, wanted);
    }
    // No palette found still leaves one black entry, which table.front() below relies on.
    if (table.empty()) table.push_back(RGBQUAD{});
    count = static_cast<int>(table.size());

    // A table of two or more distinct colours serves, a black-and-white one too; only a table that
    // holds a single colour (an all-black picture) gives way to the spectrum palette.
    const RGBQUAD& first = table.front();
    const bool oneColour = std::all_of(table.begin(), table.begin() + count, [&](const RGBQUAD& q) {
        return q.rgbRed == first.rgbRed && q.rgbGreen == first.rgbGreen && q.rgbBlue == first.rgbBlue;
    });
    Palette palette;
    if (oneColour) {
        CPalette spectrum;
        CreateSpectrumPalette(spectrum);
        palette = spectrum.Get();
    } else {
        palette = MakeGifPalette(table.data(), count);
    }
    return DiffuseDibToPalette(dib24, palette, count, dither);
}

bool EncodeGifFile(const std::string& path, const std::vector<uint8_t>& indices, const std::vector<RGBQUAD>& map,
                   int colorCount, int width, int height, int transparentIndex) {
    // GIF stores width and height in 16 bits, hence the limit of 65535. The row copies below rely
    // on there being at least width * height indices.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        indices.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    ColorMapObject* colorMap = GifMakeMapObject(colorCount, nullptr);  // null unless a power of two up to 256
    if (!colorMap) return false;
    // Frees the map on every return; giflib keeps its own copy from EGifPutScreenDesc.
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> mapOwner(colorMap, GifFreeMapObject);
    for (int i = 0; i < colorCount; ++i) {
        // Entries past the end of `map` are written black, so the caller may pass fewer than
        // colorCount.
        const RGBQUAD q = i < static_cast<int>(map.size()) ? map[static_cast<size_t>(i)] : RGBQUAD{};
        colorMap->Colors[i] = GifColorType{q.rgbRed, q.rgbGreen, q.rgbBlue};
    }

    orv::SafeFileWriter out(path);
    if (!out.ok()) return false;
    int error = 0;
    GifFileType* gif = EGifOpen(out.file(), WriteToFile, &error);
    if (!gif) return false;
    // Selects GIF89a, the version that knows graphic control blocks. The header is written with
    // the screen descriptor, so this has to come first.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, transparentIndex == -1 ? 255 : transparentIndex, colorMap) == GIF_OK;
    if (ok && transparentIndex != -1) {
        // Flag bit 0 turns the transparent index on, 0x0A 0x00 is a little-endian delay of 10
        // hundredths of a second, and the index comes last. The block applies to the image that
        // follows, so it goes out before the image descriptor.
        const GifByteType control[4] = {0x01, 0x0A, 0x00, static_cast<GifByteType>(transparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        // giflib masks the pixels of the line it is given: hand it a copy.
        std::copy(indices.begin() + static_cast<long>(y) * width, indices.begin() + static_cast<long>(y + 1) * width, line.begin());
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    // The close stands first in the expression so that it also runs after a failed line: it
    // releases the giflib handle. It writes the file's trailer too, so Commit has to wait for it.
    ok = (EGifCloseFile(gif, &error) == GIF_OK) && ok;
    return ok && out.Commit();
}

// Writes the indices unchanged, with the picture's own table filled up with black to `colours`
// entries. Returns 0 on success and 1 on failure, as WriteGifFile does. `colours & (colours - 1)`
// is 0 only for powers of two: 16 & 15 is 0, but 12 & 11 is 8.
int WriteGifOnOwnColours(const PackedDib& dib8, const std::string& path, int colours, int transparentIndex) {
    DibInfo info;
    if (!GetDibInfo(dib8, info) || info.bitCount != 8 || info.compression != BI_RGB || colours < 2 || colours > 256 ||
        (colours & (colours - 1)) != 0)
        return 1;
    const std::vector<uint8_t> indices = TopDownIndices(dib8);
    if (indices.empty()) return 1;
    std::vector<RGBQUAD> map;
    for (int i = 0; i < colours; ++i) map.push_back(i < info.tableColors ? GetDibTableEntry(dib8, info, i) : RGBQUAD{});
    return EncodeGifFile(path, indices, map, colours, info.width, info.height, transparentIndex) ? 0 : 1;
}

int WriteGifFile(const PackedDib& source, const std::string& path, int colours, const PackedDib* mask, uint32_t matte,
                 int threshold, bool noTransparency, bool dither, int paletteType, int transparentIndex) {
    DibInfo info;
    if (!GetDibInfo(source, info) || info.compression != BI_RGB || info.width <= 0 || info.height <= 0) return 1;
    const int b = info.bitCount;
    if (b != 1 && b != 4 && b != 8 && b != 24 && b != 32) return 1;
    // Transparent parts come from a mask or from the alpha of a 32-bit picture, unless the caller
    // switches them off.
    const bool transparency = ((mask && *mask) || b == 32) && !noTransparency;

    bool convert = false, reduce = false;
    int count = colours;
    int colorBits = 0;  // set when the count decides the bits of an own-colours picture
    // Without a given transparent index, an 8-bit picture keeps its own colours when 0 or 256 are
    // asked for; 16 makes it reduce. Other depths are reduced in any case, a 4-bit one to 16
    // colours when `colours` is 0.
    if (transparentIndex == -1) {
        if (colours == 0) {
            count = b == 4 ? 16 : 256;
            reduce = b != 8;
        } else {
            reduce = (b == 8 && (1 << b) != colours) || b >= 24 || b <= 4;
        }
    } else {
        colorBits = colours == 8 ? 3 : colours == 16 ? 4 : colours == 32 ? 5 : colours == 64 ? 6 : colours == 128 ? 7 : 8;
    }
    if (b == 32) convert = true;
    if (transparency && b <= 8) convert = reduce = true;
    if (paletteType != 0) convert = reduce = true;
    // ChooseGifPalette works on a 24-bit picture, so one with a colour table has to be converted
    // first.
    if (reduce && b <= 8) convert = true;
    // Other counts become 256, so `count` is a power of two that EncodeGifFile accepts.
    if (count != 8 && count != 16 && count != 32 && count != 64 && count != 128 && count != 256) count = 256;

    if (!reduce) {
        if (b != 8) return 1;
        return WriteGifOnOwnColours(source, path, colorBits ? (1 << colorBits) : (1 << b), transparentIndex);
    }
    PackedDib dib24 = convert ? ConvertDibTo24OverColor(source, matte) : nullptr;
    const PackedDib& picture = convert ? dib24 : source;
    if (!picture || GetDibBitCount(picture.Data()) != 24) return 1;
    // `count` stays the size of the written table, while `used` comes back as the colours really
    // chosen.
    int used = count;
    PackedDib reduced = ChooseGifPalette(picture, used, dither, paletteType, transparency);
    if (!reduced) return 1;
    DibInfo rinfo;
    if (!GetDibInfo(reduced, rinfo)) return 1;
    std::vector<uint8_t> indices = TopDownIndices(reduced);
    const int slot = count - 1;
    std::vector<RGBQUAD> map;
    for (int i = 0; i < count; ++i) {
        RGBQUAD q{};
        // With 16 entries and transparency the slot is 15, so colours fill at most 0 to 14;
        // entries past `used` stay black.
        if (i < std::min(used, transparency ? slot : count)) q = GetDibTableEntry(reduced, rinfo, i);
        map.push_back(q);
    }
    int writtenTransparent = -1;
    if (transparency) {
        // RGBQUAD starts with blue, so this is pure green. A viewer that honours the transparent
        // index does not show it.
        map[static_cast<size_t>(slot)] = RGBQUAD{0, 255, 0, 0};
        const bool useMask = mask && *mask;
        DibInfo maskInfo;
        if (useMask && (!GetDibInfo(*mask, maskInfo) || maskInfo.width != info.width || maskInfo.height != info.height))
            return 1;
        // A mask bitmap takes precedence over the picture's own alpha.
        const std::vector<uint8_t> opaque = useMask ? MakeGifMaskFromDib(*mask) : MakeGifAlphaMask(source, threshold);
        // The loop reads both arrays with one index, so their sizes must agree; an empty mask from
        // a bitmap of the wrong depth is refused here too.
        if (opaque.size() != indices.size()) return 1;
        for (size_t i = 0; i < indices.size(); ++i)
            if (!opaque[i]) indices[i] = static_cast<uint8_t>(slot);
        writtenTransparent = slot;
    }
    if (indices.empty()) return 1;
    return EncodeGifFile(path, indices, map, count, info.width, info.height, writtenTransparent) ? 0 : 1;
}
