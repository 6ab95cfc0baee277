#include "formats/PsdRead.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/FormatBytes.h"
#include "formats/FormatStrings.h"
#include "formats/PsdLayers.h"
#include "formats/PsdPackBits.h"
#include "formats/ReaderProgress.h"
#include "image/Cdib.h"
#include "image/CropCanvas.h"
#include "image/DibRows.h"
#include "util/Cp1252.h"

namespace {

constexpr int kMaxChannels = 16;
constexpr int kChannelMask = -2;
constexpr int kChannelAlpha = -1;

// Memory the layer images of one file may take: documents with many layers each get a
// document-sized canvas, so a small damaged file must not be able to claim gigabytes.
uint64_t LayerBudget(size_t fileBytes) {
    return std::max<uint64_t>(uint64_t{256} << 20, uint64_t{256} * fileBytes);
}

// PackBits into out[0..n) from the cursor, which ends after the bytes consumed. Runs past n are cut
// there. False when the data ends before n bytes are done.
bool UnpackBits(orv::ByteCursor& in, uint8_t* out, size_t n) {
    orv::PackBitsStream stream(in.Here(), in.Remaining());
    const bool complete = stream.Unpack(out, n);
    stream.EndPlane();
    in.Skip(static_cast<size_t>(stream.Pos()));
    return complete;
}

bool ReadRect(orv::ByteCursor& in, Rect& rect) {
    uint32_t v[4];
    for (uint32_t& x : v)
        if (!in.BeU32(x)) return false;
    rect = Rect(static_cast<int32_t>(v[1]), static_cast<int32_t>(v[0]), static_cast<int32_t>(v[3]),
                static_cast<int32_t>(v[2]));
    return true;
}

// One layer record. False when the record ends the reading of the layers (too many channels, a
// wrong blend signature, a record that does not fit in the section).
bool ReadLayerRecord(orv::ByteCursor& in, CPsdLayer& layer) {
    uint16_t channels = 0;
    if (!ReadRect(in, layer.m_rcLayer) || !in.BeU16(channels)) return false;
    if (channels > kPsdMaxLayerChannels) return false;
    layer.m_nChannels = channels;
    for (int i = 0; i < channels; ++i) {
        uint16_t id = 0;
        uint32_t length = 0;
        if (!in.BeU16(id) || !in.BeU32(length)) return false;
        layer.m_anChannelId[i] = static_cast<int16_t>(id);
        layer.m_anChannelLength[i] = length;
    }
    uint8_t blend[12];
    if (!in.Bytes(blend, sizeof blend)) return false;
    if (std::memcmp(blend, "8BIM", 4) != 0) return false;
    std::memcpy(layer.m_szBlendSignature, blend, 4);
    layer.m_strBlendKey.assign(reinterpret_cast<const char*>(blend + 4), 4);
    layer.m_nOpacity = blend[8];
    layer.m_nClipping = blend[9];
    layer.m_nFlags = blend[10];
    uint32_t extraLength = 0;
    if (!in.BeU32(extraLength) || !in.Has(extraLength)) return false;
    const size_t extraEnd = in.Pos() + extraLength;
    if (extraLength != 0) {
        orv::ByteCursor extra(in.Here(), extraLength);
        uint32_t maskLength = 0;
        if (extra.BeU32(maskLength) && extra.Has(maskLength)) {
            const size_t maskEnd = extra.Pos() + maskLength;
            uint8_t flags = 0, defaultColour = 0;
            if (maskLength >= 18 && ReadRect(extra, layer.m_rcMask) && extra.U8(defaultColour) && extra.U8(flags)) {
                layer.m_bMaskRelative = (flags & 1) != 0;
                layer.m_bMaskDisabled = (flags & 2) != 0;
                layer.m_bMaskInvert = (flags & 4) != 0;
            }
            // Longer mask data (a second, real mask) is passed over by its length.
            extra.Seek(maskEnd);
            uint32_t rangesLength = 0;
            uint8_t nameLength = 0;
            if (extra.BeU32(rangesLength) && extra.Skip(rangesLength) && extra.U8(nameLength) && extra.Has(nameLength))
                layer.m_strName = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(extra.Here()), nameLength));
        }
    }
    return in.Seek(extraEnd);
}

// Decodes the channels of one layer from `in` (placed at its first channel) into its image and
// mask. The cursor ends after the layer's last channel.
void ReadLayerChannels(orv::ByteCursor& in, CPsdLayer& layer, uint64_t& budget, size_t base, size_t fileBytes) {
    const size_t first = in.Pos();
    uint64_t total = 0;
    for (int c = 0; c < layer.m_nChannels; ++c) total += layer.m_anChannelLength[c];
    const uint64_t end = std::min<uint64_t>(first + total, in.Size());

    Rect bounds;
    bool hasMask = false;
    for (int c = 0; c < layer.m_nChannels; ++c) {
        const bool mask = layer.m_anChannelId[c] == kChannelMask;
        hasMask |= mask;
        bounds.Union(bounds, mask ? layer.m_rcMask : layer.m_rcLayer);
    }
    const int bw = bounds.Width(), bh = bounds.Height();
    const uint64_t imageBytes = static_cast<uint64_t>(bw) * static_cast<uint64_t>(bh) * 4u * (hasMask ? 2u : 1u);
    if (bounds.IsEmpty() || bw > kMaxDibSide || bh > kMaxDibSide || imageBytes > budget) {
        in.Seek(end);
        return;
    }
    PackedDib image = CreateDib(bw, bh, 32);
    PackedDib maskImage;
    if (hasMask) {
        maskImage = CreateDib(bw, bh, 32);
        if (maskImage) {
            size_t stride = 0;
            uint8_t* m = orv::DibPixelsOf(maskImage, stride);
            for (size_t i = 0; i < stride * static_cast<size_t>(bh); i += 4) m[i + 3] = 0xFF;
        }
    }
    if (!image || (hasMask && !maskImage)) {
        in.Seek(end);
        return;
    }
    budget -= imageBytes;

    size_t stride = 0;
    uint8_t* pixels = orv::DibPixelsOf(image, stride);
    uint8_t* maskPixels = hasMask ? orv::DibPixelsOf(maskImage, stride) : nullptr;
    std::vector<uint8_t> plane;
    bool keepMask = true;
    size_t channelStart = first;
    for (int c = 0; c < layer.m_nChannels; ++c) {
        const uint64_t next = std::min<uint64_t>(channelStart + uint64_t{layer.m_anChannelLength[c]}, in.Size());
        in.Seek(channelStart);
        orv::ByteCursor data(in.Here(), static_cast<size_t>(next - channelStart));
        channelStart = static_cast<size_t>(next);
        uint16_t compression = 0;
        if (!data.BeU16(compression) || compression > 1) {
            // An unknown compression ends the layer; the channels decoded so far stay.
            keepMask = false;
            layer.m_bCutShort = true;
            break;
        }
        const int id = layer.m_anChannelId[c];
        const Rect& rc = id == kChannelMask ? layer.m_rcMask : layer.m_rcLayer;
        const int cw = rc.IsEmpty() ? 0 : rc.Width(), ch = rc.IsEmpty() ? 0 : rc.Height();
        const size_t count = static_cast<size_t>(cw) * static_cast<size_t>(ch);
        int byteIndex = -1;  // byte of the pixel the channel fills: blue 0, green 1, red 2, alpha 3
        if (id == 0) byteIndex = 2;
        if (id == 1) byteIndex = 1;
        if (id == 2) byteIndex = 0;
        if (id == kChannelAlpha) byteIndex = 3;
        if (count == 0 || (byteIndex < 0 && id != kChannelMask)) continue;
        plane.assign(count, 0);
        // Data that ends early leaves the rest of the channel at 0.
        bool whole = false;
        if (compression == 1) {
            const uint64_t rowCounts = uint64_t{2} * static_cast<uint64_t>(ch);
            whole = data.Has(rowCounts);
            data.Skip(std::min<uint64_t>(rowCounts, data.Remaining()));
            whole = UnpackBits(data, plane.data(), count) && whole;
        } else {
            whole = data.Has(count);
            data.Bytes(plane.data(), std::min(count, data.Remaining()));
        }
        if (!whole) layer.m_bCutShort = true;
        for (int y = 0; y < ch; ++y) {
            const uint8_t* src = plane.data() + static_cast<size_t>(y) * static_cast<size_t>(cw);
            if (id == kChannelMask) {
                uint8_t* row = maskPixels + stride * static_cast<size_t>(bh - 1 - y);
                for (int x = 0; x < cw; ++x) {
                    row[4 * x + 0] |= src[x];
                    row[4 * x + 1] |= src[x];
                    row[4 * x + 2] |= src[x];
                }
            } else {
                uint8_t* row = pixels + stride * static_cast<size_t>(bh - 1 - y) + byteIndex;
                for (int x = 0; x < cw; ++x) row[4 * x] |= src[x];
            }
        }
        orv::FormatSetProgress(base + channelStart, fileBytes);
    }
    in.Seek(end);

    if (hasMask && keepMask) {
        layer.m_bHasMask = true;
        layer.m_dibMask.Attach(std::move(maskImage));
    }
    if (layer.m_nChannels == 3) {
        PackedDib opaque = ConvertDibTo24OverColor(image, kNoBackgroundColor);
        if (opaque) image = std::move(opaque);
    }
    layer.m_dibImage.Attach(std::move(image));
}

// The layer and mask information section: records, then the channel images of every layer.
void ReadLayers(orv::ByteCursor section, CPsdLayers& layers, uint64_t& budget, size_t base, size_t fileBytes) {
    uint32_t infoLength = 0;
    uint16_t rawCount = 0;
    if (!section.BeU32(infoLength) || !section.BeU16(rawCount)) return;
    int count = static_cast<int16_t>(rawCount);
    if (count < 0) {
        layers.m_bMergedAlpha = true;
        count = -count;
    }
    const int first = layers.GetSize();
    for (int i = 0; i < count; ++i) {
        auto layer = std::make_unique<CPsdLayer>();
        // A failed record ends the layers; those read so far stay, without images.
        if (!ReadLayerRecord(section, *layer)) return;
        layers.Add(std::move(layer));
    }
    for (int i = first; i < layers.GetSize(); ++i) ReadLayerChannels(section, *layers.GetAt(i), budget, base, fileBytes);
    for (int i = layers.GetSize() - 1; i >= first; --i)
        if (layers.GetAt(i)->m_dibImage.IsEmpty()) layers.RemoveAt(i);
}

inline uint64_t Load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Rows first..first+count of the picture (height rows) from the planes red, green, blue and alpha
// (each row `width` bytes from the planes' starts; null: the channel is missing) into the bitmap.
void InterleaveRows(const uint8_t* const plane[4], int width, int first, int count, int height, int bits,
                    uint8_t* pixels, size_t stride) {
    for (int y = 0; y < count; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* row = pixels + stride * static_cast<size_t>(height - 1 - (first + y));
        const uint8_t* r = plane[0] ? plane[0] + at : nullptr;
        const uint8_t* g = plane[1] ? plane[1] + at : nullptr;
        const uint8_t* b = plane[2] ? plane[2] + at : nullptr;
        const uint8_t* a = plane[3] ? plane[3] + at : nullptr;
        // Eight pixels at a time: one 8-byte load per plane and 8-byte stores of whole pixels,
        // far fewer memory operations than byte by byte (this loop is most of a decode).
        static_assert(std::endian::native == std::endian::little);
        int x = 0;
        if (bits == 24 && r && g && b) {
            for (; x + 8 <= width; x += 8, row += 24) {
                const uint64_t rr = Load8(r + x), gg = Load8(g + x), bb = Load8(b + x);
                uint64_t p[8];
                for (int i = 0; i < 8; ++i) p[i] = (bb >> (8 * i) & 0xFF) | (gg >> (8 * i) & 0xFF) << 8 | (rr >> (8 * i) & 0xFF) << 16;
                Store8(row, p[0] | p[1] << 24 | p[2] << 48);
                Store8(row + 8, p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56);
                Store8(row + 16, p[5] >> 8 | p[6] << 16 | p[7] << 40);
            }
            for (; x < width; ++x, row += 3) row[0] = b[x], row[1] = g[x], row[2] = r[x];
        } else if (r && g && b && a) {
            for (; x + 8 <= width; x += 8, row += 32) {
                const uint64_t rr = Load8(r + x), gg = Load8(g + x), bb = Load8(b + x), aa = Load8(a + x);
                uint64_t p[8];
                for (int i = 0; i < 8; ++i)
                    p[i] = (bb >> (8 * i) & 0xFF) | (gg >> (8 * i) & 0xFF) << 8 | (rr >> (8 * i) & 0xFF) << 16 |
                           (aa >> (8 * i) & 0xFF) << 24;
                for (int i = 0; i < 4; ++i) Store8(row + 8 * i, p[2 * i] | p[2 * i + 1] << 32);
            }
            for (; x < width; ++x, row += 4) row[0] = b[x], row[1] = g[x], row[2] = r[x], row[3] = a[x];
        } else {
            // Missing channels take their defaults: 0 for the colours, 255 for alpha.
            for (; x < width; ++x, row += 4) {
                row[0] = b ? b[x] : 0;
                row[1] = g ? g[x] : 0;
                row[2] = r ? r[x] : 0;
                row[3] = a ? a[x] : 255;
            }
        }
    }
}

// The composite assembled band by band: fill(first, rows, bytes, dest) unpacks `bytes` bytes of
// each plane's rows first..first+rows into dest[s]; the planes never sit in memory whole.
template <typename Fill>
PackedDib InterleaveBands(int width, int height, int channels, Fill fill) {
    const int planes = std::min(channels, 4);
    const int bits = channels == 3 ? 24 : 32;
    PackedDib dib = CreateDibForRows(width, height, static_cast<uint16_t>(bits));
    if (!dib) return nullptr;
    const int band = std::max(1, 65536 / width);
    const size_t bandBytes = static_cast<size_t>(band) * static_cast<size_t>(width);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bandBytes * 4]);
    if (!buffer) return nullptr;
    size_t stride = 0;
    uint8_t* pixels = orv::DibPixelsOf(dib, stride);
    uint8_t* dest[4] = {};
    const uint8_t* plane[4] = {};
    for (int s = 0; s < planes; ++s) plane[s] = dest[s] = buffer.get() + bandBytes * static_cast<size_t>(s);
    for (int first = 0; first < height; first += band) {
        const int rows = std::min(band, height - first);
        if (!fill(first, rows, static_cast<size_t>(rows) * static_cast<size_t>(width), dest)) return nullptr;
        InterleaveRows(plane, width, first, rows, height, bits, pixels, stride);
    }
    return dib;
}

// An uncompressed composite, its planes starting at `at`.
PackedDib ReadRawComposite(const orv::InputFile& file, uint64_t at, int width, int height, int channels) {
    const size_t planeBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    const int planes = std::min(channels, 4);
    if (at + uint64_t{planeBytes} * static_cast<uint64_t>(planes) > file.Size()) return nullptr;
    return InterleaveBands(width, height, channels, [&](int first, int rows, size_t bytes, uint8_t* const dest[4]) {
        for (int s = 0; s < planes; ++s) {
            const uint64_t offset = at + uint64_t{planeBytes} * static_cast<uint64_t>(s) +
                                    static_cast<uint64_t>(first) * static_cast<uint64_t>(width);
            if (!file.ReadExactAt(offset, dest[s], bytes)) return false;
        }
        orv::FormatSetProgress(at + uint64_t{planeBytes} * static_cast<uint64_t>(planes) * (first + rows) / height,
                               file.Size());
        return true;
    });
}

// A PackBits composite, its row-length table starting at `at`. The planes follow one another, so
// each plane's start is found by passing over the ones before it; then all planes are unpacked
// together, band by band, as the raw path reads them.
PackedDib ReadRleComposite(const orv::InputFile& file, uint64_t at, int width, int height, int channels) {
    const size_t planeBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    const int planes = std::min(channels, 4);
    const uint64_t dataAt = at + uint64_t{2} * static_cast<uint64_t>(height) * static_cast<uint64_t>(channels);
    // At least one header-and-byte pair per 128 bytes of each plane must be there.
    if (dataAt > file.Size() || uint64_t{planeBytes} * planes / 64 > file.Size() - dataAt) return nullptr;

    std::vector<orv::PackBitsStream> streams;
    streams.reserve(static_cast<size_t>(planes));
    uint64_t start = dataAt;
    for (int s = 0; s < planes; ++s) {
        if (s > 0) {
            orv::PackBitsStream finder(file, start, file.Size());
            if (!finder.Unpack(nullptr, planeBytes)) return nullptr;
            finder.EndPlane();
            start = finder.Pos();
        }
        streams.emplace_back(file, start, file.Size());
    }
    return InterleaveBands(width, height, channels, [&](int, int, size_t bytes, uint8_t* const dest[4]) {
        for (int s = 0; s < planes; ++s)
            if (!streams[static_cast<size_t>(s)].Unpack(dest[s], bytes)) return false;
        orv::FormatSetProgress(streams.empty() ? dataAt : streams.back().Pos(), file.Size());
        return true;
    });
}

// Places each 32-bit layer image (and its mask) on a document-sized canvas.
void PlaceLayers(CPsdLayers& layers, int first, int width, int height, bool applyMasks, uint64_t& budget) {
    const uint64_t canvasBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    for (int i = first; i < layers.GetSize(); ++i) {
        CPsdLayer& layer = *layers.GetAt(i);
        if (layer.m_dibImage.GetBitCount() != 32) continue;
        const uint64_t need = canvasBytes * (layer.m_bHasMask ? 2u : 1u);
        if (need > budget) {
            // Beyond what the file can justify: the layer keeps no image rather than a wrong one.
            layer.m_dibImage.Clear();
            layer.m_dibMask.Clear();
            layer.m_bHasMask = false;
            continue;
        }
        budget -= need;
        const Rect& rc = layer.m_rcLayer;
        layer.m_dibImage.ResizeCanvas(width, height, rc.left, rc.top, rc.right, rc.bottom, 0);
        if (layer.m_bHasMask) {
            const Rect& mk = layer.m_rcMask;
            layer.m_dibMask.ResizeCanvas(width, height, mk.left, mk.top, mk.right, mk.bottom, 0xFF000000u);
            if (applyMasks) layer.m_dibImage.MultiplyAlphaByMask(layer.m_dibMask);
        }
    }
}

}  // namespace

PackedDib ReadPsdFile(const std::string& path, CPsdLayers* layers, bool applyMasks) {
    orv::InputFile file;
    if (!file.Open(path)) return nullptr;
    orv::FormatBeginProgressId(orv::IDS_READING);
    struct ProgressEnd {
        ~ProgressEnd() { orv::FormatEndProgress(); }
    } progressEnd;

    std::vector<uint8_t> bytes;
    if (!file.ReadAt(0, 30, bytes) || bytes.size() < 26) return nullptr;
    const uint8_t* h = bytes.data();
    const uint32_t height = (uint32_t{h[14]} << 24) | (uint32_t{h[15]} << 16) | (uint32_t{h[16]} << 8) | h[17];
    const uint32_t width = (uint32_t{h[18]} << 24) | (uint32_t{h[19]} << 16) | (uint32_t{h[20]} << 8) | h[21];
    const int channels = h[12] << 8 | h[13];
    // An RGB picture (the one mode read) needs its three colour channels.
    constexpr int kRgbChannels = 3;
    if (std::memcmp(h, "8BPS", 4) != 0 || (h[4] << 8 | h[5]) != 1 || channels < kRgbChannels ||
        channels > kMaxChannels || (h[22] << 8 | h[23]) != 8 || (h[24] << 8 | h[25]) != 3)
        return nullptr;
    if (width == 0 || height == 0 || width > kMaxDibSide || height > kMaxDibSide) return nullptr;
    const int w = static_cast<int>(width), hgt = static_cast<int>(height);
    const size_t fileBytes = static_cast<size_t>(file.Size());

    // The lengths of the colour mode data, the image resources and the layer section.
    auto lengthAt = [&](uint64_t offset, uint64_t& length) {
        std::vector<uint8_t> field;
        uint32_t value = 0;
        if (!file.ReadAt(offset, 4, field) || !orv::ByteCursor(field).BeU32(value)) return false;
        length = value;
        return true;
    };
    uint64_t modeLength = 0, resourceLength = 0, sectionLength = 0;
    const uint64_t resourceAt = 30 + (lengthAt(26, modeLength) ? modeLength : file.Size());
    const uint64_t sectionAt = resourceAt + 4 + (lengthAt(resourceAt, resourceLength) ? resourceLength : file.Size());
    const bool haveSection = lengthAt(sectionAt, sectionLength);
    const uint64_t sectionStart = sectionAt + 4;

    uint64_t budget = LayerBudget(fileBytes);
    const int firstLayer = layers ? layers->GetSize() : 0;
    if (haveSection && layers && file.ReadAt(sectionStart, sectionLength, bytes))
        ReadLayers(orv::ByteCursor(bytes), *layers, budget, static_cast<size_t>(sectionStart), fileBytes);
    PackedDib composite;
    const uint64_t compositeAt = sectionStart + sectionLength;
    uint8_t compression[2] = {};
    if (haveSection && file.ReadExactAt(compositeAt, compression, 2)) {
        if (compression[0] == 0 && compression[1] == 0)
            composite = ReadRawComposite(file, compositeAt + 2, w, hgt, channels);
        else if (compression[0] == 0 && compression[1] == 1)
            composite = ReadRleComposite(file, compositeAt + 2, w, hgt, channels);
    }
    if (!layers) return composite;
    if (!composite) {
        // A file whose picture cannot be read is refused whole: its layers must not stand in
        // for it anywhere.
        for (int i = layers->GetSize() - 1; i >= firstLayer; --i) layers->RemoveAt(i);
        return nullptr;
    }
    PlaceLayers(*layers, firstLayer, w, hgt, applyMasks, budget);
    return composite;
}
