#include "formats/PcxFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/ReaderProgress.h"
#include "image/DibRows.h"

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr size_t kPaletteBytes = 768;

// The plane layouts read: one plane of 1, 4 or 8 bits, four planes of 1 bit, three of 8 bits.
bool SupportedLayout(int planes, int bits) {
    return (planes == 1 && (bits == 1 || bits == 4 || bits == 8)) || (planes == 4 && bits == 1) ||
           (planes == 3 && bits == 8);
}

}  // namespace

bool DecodePcxRun(orv::ByteCursor& in, uint8_t* line, size_t lineBytes, size_t bufferSize) {
    std::memset(line, 0, bufferSize);
    lineBytes = std::min(lineBytes, bufferSize);
    const uint8_t* p = in.Here();
    const uint8_t* const end = p + in.Remaining();
    size_t done = 0;
    while (done < lineBytes && p < end) {
        const uint8_t b = *p++;
        if (b < 0xC0) {
            line[done++] = b;
            continue;
        }
        if (p == end) break;
        const size_t count = std::min<size_t>(b & 0x3F, lineBytes - done);
        std::memset(line + done, *p++, count);
        done += count;
    }
    in.Skip(static_cast<size_t>(p - in.Here()));
    return done == lineBytes;
}

void ConvertPcxPlanes(const uint8_t* line, uint8_t* row, size_t rowBytes, size_t planeBytes, int depth, int planes,
                      int width) {
    if (depth == 24) {
        const uint8_t* red = line;
        const uint8_t* green = line + planeBytes;
        const uint8_t* blue = line + 2 * planeBytes;
        // A plane line shorter than the width leaves the rest of the row black.
        const int covered = static_cast<int>(std::min<size_t>(static_cast<size_t>(width), planeBytes));
        for (int x = 0; x < covered; ++x) {
            row[3 * x + 0] = blue[x];
            row[3 * x + 1] = green[x];
            row[3 * x + 2] = red[x];
        }
        return;
    }
    if (depth == 4 && planes == 4) {
        // Each byte column of the four planes gives eight pixels, two per output byte.
        for (size_t c = 0; c < planeBytes; ++c) {
            const uint8_t p0 = line[c], p1 = line[planeBytes + c], p2 = line[2 * planeBytes + c],
                          p3 = line[3 * planeBytes + c];
            for (int pair = 0; pair < 4; ++pair) {
                const size_t out = c * 4 + static_cast<size_t>(pair);
                if (out >= rowBytes) return;
                uint8_t value = 0;
                for (int half = 0; half < 2; ++half) {
                    const int bit = 7 - (pair * 2 + half);
                    const int pixel = ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) | (((p2 >> bit) & 1) << 2) |
                                      (((p3 >> bit) & 1) << 3);
                    value = static_cast<uint8_t>(value | (pixel << (half ? 0 : 4)));
                }
                row[out] = value;
            }
        }
        return;
    }
    std::memcpy(row, line, std::min(rowBytes, planeBytes));
}

PackedDib ReadPcxFile(const std::string& path) {
    std::vector<uint8_t> file;
    if (!orv::ReadFileBytes(path, file) || file.size() < kHeaderBytes) return nullptr;
    const uint8_t* h = file.data();
    const int bits = h[3];
    const int planes = h[65];
    const int depth = bits * planes;
    const int xmin = orv::ReadLe16(h + 4), ymin = orv::ReadLe16(h + 6);
    const int xmax = orv::ReadLe16(h + 8), ymax = orv::ReadLe16(h + 10);
    const size_t planeBytes = orv::ReadLe16(h + 66);
    if (h[1] != 5 || !SupportedLayout(planes, bits)) return nullptr;
    if (xmax < xmin || ymax < ymin) return nullptr;
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    // Plane lines shorter than the width are read as they are; the pixels past them stay 0.
    const size_t lineBytes = planeBytes * static_cast<size_t>(planes);
    const size_t rowBytes = DibRowBytes(width, depth);
    // An 8-bit picture ends with its palette, so its scan lines must end before it: a file cut
    // anywhere then runs out of line data.
    const bool trailingPalette = depth == 8;
    if (trailingPalette && file.size() < kHeaderBytes + kPaletteBytes) return nullptr;
    // A run of two bytes gives at most 63: data far shorter than that cannot be this picture.
    // The marker byte before the palette, when there is one, is not line data either.
    const size_t paletteBlock =
        !trailingPalette ? 0 : kPaletteBytes + (file.size() > kHeaderBytes + kPaletteBytes && file[file.size() - kPaletteBytes - 1] == 0x0C ? 1 : 0);
    const size_t dataBytes = file.size() - kHeaderBytes - paletteBlock;
    if (static_cast<uint64_t>(std::max(lineBytes, rowBytes)) * static_cast<uint64_t>(height) / 63 > dataBytes)
        return nullptr;

    PackedDib dib = CreateDib(width, height, static_cast<uint16_t>(depth));
    if (!dib) return nullptr;
    uint8_t* p = dib.Data();
    BITMAPINFOHEADER header = ReadDibInfoHeader(p);
    header.biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<size_t>(height));
    header.biClrUsed = depth == 8 ? 256 : depth == 4 ? 16 : 0;
    header.biClrImportant = 0;
    WriteDibInfoHeader(p, header);

    orv::FormatBeginProgress("");
    if (depth <= 8) {
        auto* table = reinterpret_cast<RGBQUAD*>(p + kDibInfoHeaderSize);
        const int entries = 1 << depth;
        std::fill(table, table + entries, RGBQUAD{});
        const uint8_t* colours = nullptr;
        if (depth <= 4)
            colours = h + 16;
        else
            colours = file.data() + file.size() - kPaletteBytes;
        for (int i = 0; colours && i < entries; ++i)
            table[i] = RGBQUAD{colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0};
    }

    size_t stride = 0;
    uint8_t* pixels = orv::DibPixelsOf(dib, stride);
    const size_t bufferSize = std::max(rowBytes, lineBytes);
    std::vector<uint8_t> line(bufferSize), row(bufferSize);
    orv::ByteCursor in(file.data() + kHeaderBytes, dataBytes);
    for (int y = 0; y < height; ++y) {
        if (orv::ReadStopped() || !DecodePcxRun(in, line.data(), lineBytes, bufferSize)) {
            orv::FormatEndProgress();
            return nullptr;
        }
        std::memset(row.data(), 0, bufferSize);
        ConvertPcxPlanes(line.data(), row.data(), rowBytes, planeBytes, depth, planes, width);
        std::memcpy(pixels + stride * static_cast<size_t>(height - 1 - y), row.data(), rowBytes);
        orv::FormatSetProgress(static_cast<uint64_t>(y) + 1, static_cast<uint64_t>(height));
    }
    orv::FormatEndProgress();
    return dib;
}
