/*
 * Decodes a TIFF picture through libtiff into a packed bitmap of 1, 8, 24 or 32 bits, bottom row
 * first. The tags are read and checked first, and the decoded size is weighed against the file's
 * size before any picture memory is taken. They then choose the route: common strip layouts are
 * read scanline by scanline, and the rest goes through libtiff's RGBA conversion. On the scanline
 * route, colour samples that are not whole bytes in one plane are first gathered into a buffer for
 * the whole picture, and one final loop turns either source into bitmap rows.
 */
#include "formats/TiffFile.h"

#include <unistd.h>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "formats/DecodeBudget.h"
#include "formats/ReaderProgress.h"
#include "platform/core/RegularFile.h"

namespace {

// A result other than 0 tells libtiff that the message is dealt with, so its global handlers do
// not print it.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens the file with silent handlers and a cap on any single allocation libtiff makes, so damaged
// tags cannot demand more than kMaxDibBytes at once. Once the open succeeds the descriptor belongs
// to the handle and TIFFClose closes it; if the open fails it is still ours and is closed here.
TiffPtr OpenQuietly(const std::string& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxDibBytes));
    const int fd = orv::OpenRegularFileForRead(path);
    TiffPtr tif(fd < 0 ? nullptr : TIFFFdOpenExt(fd, path.c_str(), "r", options));
    if (fd >= 0 && !tif) ::close(fd);
    TIFFOpenOptionsFree(options);
    return tif;
}

// Table entries are stored blue, green, red and a zero byte, the reverse of the argument order.
void SetEntry(uint8_t* table, int i, uint8_t r, uint8_t g, uint8_t b) {
    table[4 * i + 0] = b;
    table[4 * i + 1] = g;
    table[4 * i + 2] = r;
    table[4 * i + 3] = 0;
}

// Straight colour from a colour premultiplied by alpha, as other readers take it back.
uint8_t Unpremultiply(uint32_t c, uint32_t a) {
    // A colour of 64 under alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 is passed through to
    // avoid dividing by zero, and the cap catches colours larger than their alpha, which would not
    // fit a byte.
    return static_cast<uint8_t>(a == 0 || a == 255 ? c : std::min<uint32_t>(255, c * 255 / a));
}

// Any image outside the scanline paths: libtiff decodes it to RGBA, which becomes 32 bits with
// straight alpha when the file has an alpha sample, else 24 bits.
PackedDib ReadThroughRgba(TIFF* tif, uint32_t width, uint32_t height, bool alpha) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) return nullptr;
    const int depth = alpha ? 32 : 24;
    PackedDib dib = CreateDib(static_cast<int>(width), static_cast<int>(height), static_cast<uint16_t>(depth));
    if (!dib) return nullptr;
    std::vector<uint32_t> raster;
    try {
        raster.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Bottom-left origin: raster row r is bitmap row r. Bands of rows, so that a read no longer
    // wanted stops between them: the band of picture rows [top, top + rows) lands, turned, on
    // raster rows [height - top - rows, height - top).
    TIFFRGBAImage image;
    // From here on the image state must be released by TIFFRGBAImageEnd, which is why the loop
    // records failure in `read` instead of returning.
    if (!TIFFRGBAImageBegin(&image, tif, 0, message)) return nullptr;
    image.req_orientation = ORIENTATION_BOTLEFT;
    constexpr uint32_t kBandRows = 64;
    bool read = true;
    // With 100 rows, the first band takes picture rows 0 to 63 into raster rows 36 to 99, and the
    // second takes rows 64 to 99 into raster rows 0 to 35. The stop check comes before each
    // decode, so a cancelled read does not start another band.
    for (uint32_t top = 0; read && top < height; top += kBandRows) {
        const uint32_t rows = std::min(kBandRows, height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        read = !orv::ReadStopped() &&
               TIFFRGBAImageGet(&image, raster.data() + static_cast<size_t>(height - top - rows) * width, width, rows);
    }
    TIFFRGBAImageEnd(&image);
    if (!read) return nullptr;
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(static_cast<int>(width), depth);
    const size_t step = static_cast<size_t>(depth / 8);
    // The raster already has its bottom row first, so rows are copied without turning; only the
    // channel order and the row padding differ. Progress is reported in this pass, not while the
    // bands are decoded.
    for (uint32_t r = 0; r < height; ++r) {
        const uint32_t* src = raster.data() + static_cast<size_t>(r) * width;
        uint8_t* dst = bits + stride * r;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            uint32_t red = TIFFGetR(p), green = TIFFGetG(p), blue = TIFFGetB(p);
            const uint32_t a = TIFFGetA(p);
            // libtiff hands out premultiplied colours (it premultiplies unassociated alpha).
            if (alpha) {
                red = Unpremultiply(red, a);
                green = Unpremultiply(green, a);
                blue = Unpremultiply(blue, a);
            }
            uint8_t* q = dst + step * x;
            q[0] = static_cast<uint8_t>(blue);
            q[1] = static_cast<uint8_t>(green);
            q[2] = static_cast<uint8_t>(red);
            if (alpha) q[3] = static_cast<uint8_t>(a);
        }
        orv::FormatSetProgress(r + 1, height);
    }
    return dib;
}

}  // namespace

// A single entry of 256 or more marks the whole map as 16-bit. Otherwise the entries are taken as
// byte values, which a shift by eight would turn black.
int IsTiffColorMap16(int count, const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
    for (int i = 0; i < count; ++i)
        if (red[i] >= 256 || green[i] >= 256 || blue[i] >= 256) return 16;
    return 8;
}

PackedDib ReadTiffFile(const std::string& path) {
    TiffPtr tif = OpenQuietly(path);
    if (!tif) return nullptr;
    TIFF* t = tif.get();

    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint32_t width = 0, height = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    // This tag has no default, and without it the samples cannot be read as colours, so the file
    // is refused.
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) return nullptr;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // Only the first extra sample decides whether there is alpha, and whether its colours are
    // stored straight or premultiplied.
    const uint16_t firstExtra = extraCount > 0 && extraTypes ? extraTypes[0] : EXTRASAMPLE_UNSPECIFIED;
    const bool unassociatedAlpha = firstExtra == EXTRASAMPLE_UNASSALPHA;
    const bool alpha = unassociatedAlpha || firstExtra == EXTRASAMPLE_ASSOCALPHA;

    if (bits == 0 || bits > 8) return nullptr;
    if (samples != 1 && samples != 3 && samples != 4 && !(samples == 2 && alpha)) return nullptr;
    if (photometric > 6 || photometric == 4) return nullptr;
    // Strips of one bit per pixel can code a blank row in a single bit.
    const uint32_t pixelsPerByte = bits == 1 && samples == 1
                                       ? std::max<uint32_t>(orv::kPixelsPerByteDeflate, 8 * std::min<uint32_t>(width, kMaxDibSide))
                                       : orv::kPixelsPerByteDeflate;
    std::error_code sizeError;
    // The error code overload reports failure without throwing, so a file that cannot be measured
    // is refused like an implausible one.
    const uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    if (sizeError || !orv::PlausibleDecodedSize(width, height, fileBytes, pixelsPerByte))
        return nullptr;

    // The scanline paths: one sample of 1 to 8 bits, or RGB / CMYK samples of 1 to 8 bits, in
    // strips. 8-bit samples in one plane are converted row by row; other colour layouts are
    // gathered plane by plane first.
    const bool usualBits = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    const bool oneSample = samples == 1 && (photometric <= 1 || photometric == 3) && usualBits;
    const bool colour = samples >= 3 && usualBits && (photometric == 2 || photometric == 5);
    // Alpha samples give 32 bits, taken as stored; other layouts with alpha go through libtiff.
    const bool rgbaRows = alpha && usualBits && ((photometric == 2 && samples == 4) || (photometric == 1 && samples == 2));
    // These rows can be converted straight from the scanline buffer, without gathering the whole
    // picture first.
    const bool direct = (colour || rgbaRows) && bits == 8 && planar == PLANARCONFIG_CONTIG;
    // Tiled files, YCbCr, odd sample depths such as 3 bits, and alpha outside the two layouts
    // above go through libtiff's converter. RGB with a fourth sample that is not alpha stays on
    // the scanline route and loses that sample.
    if (TIFFIsTiled(t) || (!rgbaRows && ((!oneSample && !colour) || alpha))) {
        if (samples == 1 && photometric != 3 && photometric > 1) return nullptr;
        orv::FormatBeginProgress("");
        PackedDib dib = ReadThroughRgba(t, width, height, alpha);
        orv::FormatEndProgress();
        return dib;
    }

    // One-bit pictures stay packed at one bit; samples of 2, 4 or 8 bits become one index byte per
    // pixel.
    const int depth = oneSample ? (bits == 1 ? 1 : 8) : rgbaRows ? 32 : 24;
    PackedDib dib = CreateDib(static_cast<int>(width), static_cast<int>(height), static_cast<uint16_t>(depth));
    if (!dib) return nullptr;
    const int n = 1 << bits;

    const tmsize_t lineSize = TIFFScanlineSize(t);
    // With separate planes, a scanline holds the samples of one plane only.
    const size_t samplesPerLine = (oneSample || planar == PLANARCONFIG_SEPARATE) ? 1 : samples;
    // The loops below index the line by width, so libtiff's own line size must cover it. Ten RGB
    // pixels of 4 bits are 120 bits, which makes 15 bytes.
    const size_t needed = (static_cast<size_t>(width) * samplesPerLine * bits + 7) / 8;
    if (lineSize <= 0 || static_cast<size_t>(lineSize) < needed) return nullptr;
    std::vector<uint8_t> line;
    try {
        line.resize(static_cast<size_t>(lineSize));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    orv::FormatBeginProgress("");
    struct EndProgress {
        ~EndProgress() { orv::FormatEndProgress(); }
    } endProgress;

    uint8_t* table = dib.Data() + kDibInfoHeaderSize;
    if (oneSample) {
        if (photometric == 3) {
            uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            if (!TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return nullptr;
            // The map has 1 << bits entries per channel, and the width test must see all of them
            // before the first is converted.
            const bool wide = IsTiffColorMap16(n, red, green, blue) == 16;
            for (int i = 0; i < n; ++i) {
                // The high byte: maps written as v * 256 and as v * 257 both give v back.
                if (wide)
                    SetEntry(table, i, static_cast<uint8_t>(red[i] >> 8), static_cast<uint8_t>(green[i] >> 8),
                             static_cast<uint8_t>(blue[i] >> 8));
                else
                    SetEntry(table, i, static_cast<uint8_t>(red[i]), static_cast<uint8_t>(green[i]), static_cast<uint8_t>(blue[i]));
            }
        } else if (n == 2) {
            // Photometric 0 means that sample 0 is white, so the table is turned round and the
            // pixel bits can be copied as they are.
            const uint8_t first = photometric == 0 ? 255 : 0;
            SetEntry(table, 0, first, first, first);
            SetEntry(table, 1, 255 - first, 255 - first, 255 - first);
        } else {
            // Four-bit sample 5 becomes 5 * 255 / 15 = 85, or 170 when 0 means white.
            for (int i = 0; i < n; ++i) {
                // The stored extremes are black and white; 8-bit samples keep their values.
                const auto v = static_cast<uint8_t>(photometric == 0 ? 255 - i * 255 / (n - 1) : i * 255 / (n - 1));
                SetEntry(table, i, v, v, v);
            }
        }
    }

    // Colour samples that are not 8-bit bytes in one plane: every sample scaled to a byte,
    // pixel-interleaved, for the whole picture.
    std::vector<uint8_t> gathered;
    if ((colour || rgbaRows) && !direct) {
        try {
            gathered.resize(static_cast<size_t>(width) * height * samples);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        // Separate planes are read one after the other, each from its first row to its last, so no
        // pixel is complete until the last plane is in. Interleaved samples need a single pass.
        const int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        const unsigned maxValue = (1u << bits) - 1;
        for (int p = 0; p < planes; ++p) {
            for (uint32_t y = 0; y < height; ++y) {
                if (orv::ReadStopped() || TIFFReadScanline(t, line.data(), y, static_cast<uint16_t>(p)) < 0)
                    return nullptr;
                uint8_t* dst = gathered.data() + static_cast<size_t>(y) * width * samples;
                const size_t count = static_cast<size_t>(width) * samplesPerLine;
                for (size_t i = 0; i < count; ++i) {
                    // Samples are packed from the top bit down. Four-bit sample 3 starts at bit
                    // 12, so it is the low half of byte 1 and the shift is 0. Only depths that
                    // divide 8 get here, so no sample crosses a byte boundary.
                    const size_t bit = i * bits;
                    const unsigned v = (line[bit / 8] >> (8 - bits - bit % 8)) & maxValue;
                    // A plane's sample goes to its own slot in each pixel: with three planes,
                    // pixel 5 of plane 1 is byte 16 of the row.
                    const size_t target = planes > 1 ? i * samples + static_cast<size_t>(p) : i;
                    dst[target] = static_cast<uint8_t>(v * 255 / maxValue);
                }
            }
            // The extra step in the total keeps the bar short of full until the rows are
            // converted: three planes end at 3 of 4.
            orv::FormatSetProgress(static_cast<uint64_t>(p) + 1, static_cast<uint64_t>(planes) + 1);
        }
    }

    uint8_t* dibBits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(static_cast<int>(width), depth);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = line.data();
        if (gathered.empty()) {
            if (orv::ReadStopped() || TIFFReadScanline(t, line.data(), y, 0) < 0) return nullptr;
        } else {
            src = gathered.data() + static_cast<size_t>(y) * width * samples;
        }
        // TIFF rows are taken from the top and the bitmap starts at the bottom, so with 100 rows,
        // row 0 goes to row 99.
        uint8_t* dst = dibBits + stride * (height - 1 - y);
        if (oneSample) {
            // Bitmap pixels index the table built above, so samples are only unpacked here, not
            // scaled. For 2 bits, pixel 5 sits in byte 1 under a shift of 4.
            switch (bits) {
                case 1:
                    std::memcpy(dst, src, (width + 7) / 8);
                    break;
                case 2:
                    for (uint32_t x = 0; x < width; ++x) dst[x] = (src[x / 4] >> (6 - 2 * (x % 4))) & 3;
                    break;
                case 4:
                    for (uint32_t x = 0; x < width; ++x) dst[x] = (x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
                    break;
                default:
                    std::memcpy(dst, src, width);
                    break;
            }
        } else if (photometric == 5 && samples == 4) {
            // Each ink is inverted and then dimmed by the inverted black: cyan 55 with black 55
            // gives red 200 * 200 / 256 = 156. Yellow governs blue, magenta green and cyan red,
            // hence the reversed order.
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = src + 4 * x;
                const int k = 255 - p[3];
                dst[3 * x + 0] = static_cast<uint8_t>(k * (255 - p[2]) / 256);
                dst[3 * x + 1] = static_cast<uint8_t>(k * (255 - p[1]) / 256);
                dst[3 * x + 2] = static_cast<uint8_t>(k * (255 - p[0]) / 256);
            }
        } else if (rgbaRows) {
            // Alpha is the last sample of the pixel. With two samples the single grey value fills
            // all three colour bytes; with four, the index 2 - c turns red, green, blue into the
            // bitmap's order. Premultiplied colours are divided back because the bitmap holds
            // straight alpha.
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = src + static_cast<size_t>(samples) * x;
                const uint8_t a = p[samples - 1];
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = p[samples == 2 ? 0 : 2 - c];
                    dst[4 * x + static_cast<size_t>(c)] = unassociatedAlpha ? v : Unpremultiply(v, a);
                }
                dst[4 * x + 3] = a;
            }
        } else {
            for (uint32_t x = 0; x < width; ++x) {
                // The step is the file's own sample count, so an unused fourth sample is passed
                // over.
                const uint8_t* p = src + static_cast<size_t>(samples) * x;
                dst[3 * x + 0] = p[2];
                dst[3 * x + 1] = p[1];
                dst[3 * x + 2] = p[0];
            }
        }
        // Gathered pictures have already reported their progress plane by plane, and row counts
        // here would make the bar jump back.
        if (gathered.empty()) orv::FormatSetProgress(y + 1, height);
    }
    return dib;
}
