/*
 * Decodes GIF files with giflib into bitmaps. OpenGifDecoder checks the header and the size, then
 * hands over a GifDecoder that owns both the stream and the giflib handle; the decode functions
 * take that ownership, so both are closed when they return. They walk the file record by record,
 * and a record's contents must be read to the end before the next type is asked for.
 * DecodeGifImage stops after the first image and writes rows straight into the bitmap;
 * DecodeGifFrames draws images onto one GifScreen and takes a frame from it before disposal
 * changes it.
 */
#include "formats/GifRead.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "formats/DecodeBudget.h"
#include "formats/ReaderProgress.h"
#include "image/Cdib.h"
#include "platform/core/RegularFile.h"

namespace {

// The read callback for giflib; UserData is the stream passed to DGifOpen. A short count at the
// end of the file is returned as it is, and giflib takes fewer bytes than it asked for as a read
// error.
int ReadFromFile(GifFileType* gif, GifByteType* buffer, int length) {
    if (length <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

// The raw fields of one graphic control block. `present` stays false for other extensions, so a
// block full of zeros can be told from no block. The delay counts hundredths of a second.
struct GraphicControl {
    bool present = false;
    int flags = 0;
    int delay = 0;
    int transparent = 0;
};

// Reads an extension record to its end; a first block of exactly 4 bytes is a graphic control
// block, whatever the function code says.
bool ReadExtension(GifFileType* gif, GraphicControl& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    // giflib puts the length byte in front of the data, so the four data bytes are block[1] to
    // block[4]. The delay is little-endian: bytes 0x2C 0x01 give 0x012C, which is 300.
    if (block && block[0] == 4) {
        control.present = true;
        control.flags = block[1];
        control.delay = block[2] | (block[3] << 8);
        control.transparent = block[4];
    }
    // The remaining sub-blocks have to be read up to the null that ends them, or the next record
    // type would be read from inside this extension.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Checks that the image rectangle is not empty and lies within the logical screen. Both decoders
// compute pixel positions from it without further checks, so this has to pass before a row is
// read. On a screen 100 wide, Left 60 with Width 40 passes and Width 41 does not.
bool FitsScreen(const GifFileType* gif) {
    const GifImageDesc& d = gif->Image;
    return d.Width > 0 && d.Height > 0 && d.Left >= 0 && d.Top >= 0 &&
           static_cast<long>(d.Left) + d.Width <= gif->SWidth && static_cast<long>(d.Top) + d.Height <= gif->SHeight;
}

// Calls `line(row)` for each row of the current image in file order (interlaced or not).
template <typename LineFn>
bool ForEachImageRow(const GifFileType* gif, LineFn line) {
    const int height = gif->Image.Height;
    if (gif->Image.Interlace) {
        // Interlaced rows come in four passes. With height 10 the order is 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9, so each row is visited once.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < height; row += kStep[pass])
                if (!line(row)) return false;
    } else {
        for (int row = 0; row < height; ++row)
            if (!line(row)) return false;
    }
    return true;
}

// Passes over the coded data of the image whose descriptor was just read.
bool SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    // The first call gives the first block of compressed data and DGifGetCodeNext the following
    // ones, null after the last. No pixel is decoded, yet the stream ends up at the next record,
    // as it does after the rows are read.
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block) {
        if (orv::ReadStopped() || DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// An image's own colour table takes the place of the screen's. The result is null when the file
// has neither, and the map stays owned by giflib.
const ColorMapObject* MapInUse(const GifFileType* gif) {
    return gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
}

}  // namespace

GifDecoder::~GifDecoder() {
    // The giflib handle reads through the stream, so it goes first. DGifCloseFile does not close a
    // stream that it reaches only through a callback, so fclose is needed as well.
    if (gif) DGifCloseFile(gif, nullptr);
    if (file) std::fclose(file);
}

std::unique_ptr<GifDecoder> OpenGifDecoder(const std::string& path) {
    auto decoder = std::make_unique<GifDecoder>();
    decoder->file = orv::OpenRegularFileStream(path);
    if (!decoder->file) return nullptr;
    if (std::fseek(decoder->file, 0, SEEK_END) != 0) return nullptr;
    decoder->fileSize = std::ftell(decoder->file);
    std::rewind(decoder->file);
    // Six bytes of signature and version, then the seven of the logical screen descriptor. The low
    // three bits of head[10] hold the size field: 0xF7 gives 7 + 1 = 8 bits.
    uint8_t head[13] = {};
    const size_t got = std::fread(head, 1, sizeof head, decoder->file);
    if (decoder->fileSize <= 0 || got < 3 || std::memcmp(head, "GIF", 3) != 0) return nullptr;
    if (got < sizeof head) return nullptr;
    decoder->screenBits = (head[10] & 0x07) + 1;
    // DGifOpen reads the header itself, so the stream has to stand at byte 0 again.
    std::rewind(decoder->file);
    int error = 0;
    decoder->gif = DGifOpen(decoder->file, ReadFromFile, &error);
    if (!decoder->gif) return nullptr;
    // The screen is allocated before any image is seen: its size must be one the file's bytes
    // can fill.
    if (!orv::PlausibleDecodedSize(decoder->gif->SWidth, decoder->gif->SHeight,
                                   static_cast<uint64_t>(decoder->fileSize), orv::kPixelsPerByteLzw))
        return nullptr;
    return decoder;
}

namespace {

// An 8-bit bitmap of the screen's size with the map's colours (entries past it black); its pixels
// are zeros, or left for the caller to write every one of them when `allRowsWritten`.
PackedDib NewGifDib(int width, int height, const ColorMapObject* colorMap, int screenBits, bool allRowsWritten) {
    PackedDib dib = allRowsWritten ? CreateDibForRows(width, height, 8) : CreateDib(width, height, 8);
    if (!dib) return nullptr;
    uint8_t* block = dib.Data();
    BITMAPINFOHEADER h = ReadDibInfoHeader(block);
    h.biSizeImage = static_cast<uint32_t>(DibRowBytes(width, 8) * static_cast<size_t>(height));
    h.biClrUsed = 256;
    // Two to the power of screenBits: 4 bits give 16 colours, 8 give 256. The clamp keeps the
    // result within the table's 256 entries.
    h.biClrImportant = 1u << std::min(std::max(screenBits, 0), 8);
    WriteDibInfoHeader(block, h);
    uint8_t* table = block + kDibInfoHeaderSize;
    std::memset(table, 0, 256 * 4);
    if (colorMap && colorMap->Colors) {
        const int count = std::min(colorMap->ColorCount, 256);
        for (int i = 0; i < count; ++i) {
            // Bitmap colour tables hold blue, green, red and a fourth byte, which stays 0 from the
            // memset.
            table[4 * i + 0] = colorMap->Colors[i].Blue;
            table[4 * i + 1] = colorMap->Colors[i].Green;
            table[4 * i + 2] = colorMap->Colors[i].Red;
        }
    }
    return dib;
}

}  // namespace

PackedDib MakeGifDib(const std::vector<uint8_t>& screen, int width, int height, const ColorMapObject* colorMap,
                     int screenBits) {
    // The copy below reads width * height indices, so a shorter vector is refused.
    if (screen.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return nullptr;
    PackedDib dib = NewGifDib(width, height, colorMap, screenBits, true);
    if (!dib) return nullptr;
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(width, 8);
    // Bitmap rows are stored bottom-up: with height 10, screen row 0 goes to stored row 9. The
    // loop fills each row, as the `true` given to NewGifDib promised.
    for (int r = 0; r < height; ++r)
        std::memcpy(bits + stride * static_cast<size_t>(height - 1 - r), screen.data() + static_cast<size_t>(r) * width,
                    static_cast<size_t>(width));
    return dib;
}

// When the file does not open as a GIF the two outputs are left untouched, unlike a failure inside
// DecodeGifImage.
PackedDib ReadGifFile(const std::string& path, int* transparentIndex, int* colorBits) {
    std::unique_ptr<GifDecoder> decoder = OpenGifDecoder(path);
    if (!decoder) return nullptr;
    return DecodeGifImage(std::move(decoder), transparentIndex, colorBits);
}

// The decoder must not be null. Each way out of the loop passes through FormatEndProgress and the
// output writes below, so the outputs are set even when the returned bitmap is null.
PackedDib DecodeGifImage(std::unique_ptr<GifDecoder> decoder, int* transparentIndex, int* colorBits) {
    GifFileType* gif = decoder->gif;
    const int width = gif->SWidth, height = gif->SHeight;

    orv::FormatBeginProgress("");
    int transparent = -1;
    PackedDib dib;
    for (bool done = false; !done;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            GraphicControl control;
            if (!ReadExtension(gif, control)) break;
            // The first control block with its transparency bit set wins; a later one in front of
            // the image does not replace its index.
            if (control.present && (control.flags & 1) && transparent == -1) transparent = control.transparent;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            // Set before the checks, so a damaged first image ends the search instead of giving
            // way to the second.
            done = true;
            if (DGifGetImageDesc(gif) == GIF_ERROR || !FitsScreen(gif)) break;
            const GifImageDesc d = gif->Image;
            // The rows go straight into the bitmap (bottom-up); the screen around a smaller image
            // is colour 0.
            const bool whole = d.Left == 0 && d.Top == 0 && d.Width == width && d.Height == height;
            PackedDib image = NewGifDib(width, height, MapInUse(gif), decoder->screenBits, whole);
            if (!image) break;
            uint8_t* bits = GetDibBits(image.Data());
            const size_t stride = DibRowBytes(width, 8);
            int linesRead = 0;
            const bool ok = ForEachImageRow(gif, [&](int row) {
                // With a screen height of 10 and Top 2, image row 0 lands in stored row 7.
                // FitsScreen has made sure that Left + Width stays inside the row.
                uint8_t* dst = bits + stride * static_cast<size_t>(height - 1 - (d.Top + row)) + d.Left;
                if (orv::ReadStopped() || DGifGetLine(gif, dst, d.Width) == GIF_ERROR) return false;
                orv::FormatSetProgress(static_cast<uint64_t>(++linesRead), static_cast<uint64_t>(d.Height));
                return true;
            });
            // An image whose rows were not all read is dropped, not returned in part.
            if (ok) dib = std::move(image);
        } else {
            break;
        }
    }
    orv::FormatEndProgress();
    if (transparentIndex) *transparentIndex = transparent;
    if (colorBits) *colorBits = decoder->screenBits;
    return dib;
}

int ReadGifFrames(const std::string& path, std::vector<std::unique_ptr<CDIB>>& frames) {
    std::unique_ptr<GifDecoder> decoder = OpenGifDecoder(path);
    if (!decoder) return 0;
    return DecodeGifFrames(std::move(decoder), frames);
}

namespace {

// One colour table as the screen shows it: entries past the table are black.
struct GifTable {
    std::vector<uint32_t> colors;  // 0xAARRGGBB, alpha 255
    // The colours are copied because giflib frees an image's own map when it reads the next
    // descriptor, while tables are compared across images. Without a map the table is empty and At
    // answers black for every index.
    explicit GifTable(const ColorMapObject* map) {
        if (!map || !map->Colors) return;
        colors.resize(static_cast<size_t>(std::clamp(map->ColorCount, 0, 256)));
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = 0xFF000000u | (uint32_t{map->Colors[i].Red} << 16) | (uint32_t{map->Colors[i].Green} << 8) |
                        map->Colors[i].Blue;
    }
    uint32_t At(uint8_t index) const { return index < colors.size() ? colors[index] : 0xFF000000u; }
};

// The composed screen of an animation as GIF89a has it: every pixel keeps the colour it was
// drawn in (0: nothing drawn, transparent), and the palette index it was drawn with while every
// image so far used the same colour table.
struct GifScreen {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> index;
    std::vector<uint32_t> savedArgb;  // the rectangle under an image to be restored (disposal 3)
    std::vector<uint8_t> savedIndex;
    // The first image's table, which later ones are compared with. Once oneTable is false it stays
    // so: pixels drawn under different tables can share the screen, and one index may then stand
    // for two colours.
    std::vector<uint32_t> firstTable;
    bool oneTable = true;
    // The index last given to undrawn pixels, for images that name no transparent index
    // themselves.
    int lastTransparent = -1;

    bool Allocate(int w, int h) {
        width = w;
        height = h;
        try {
            const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
            argb.assign(n, 0);
            index.assign(n, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    template <typename Fn>
    void ForRect(const GifImageDesc& d, Fn fn) {
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) fn(static_cast<size_t>(d.Top + y) * width + static_cast<size_t>(d.Left + x));
    }
    // Has to run before the image is drawn, and Restore must get the same rectangle: both walk it
    // in the same order, so the i-th saved value returns to the i-th pixel.
    void Save(const GifImageDesc& d) {
        savedArgb.clear();
        savedIndex.clear();
        ForRect(d, [&](size_t at) {
            savedArgb.push_back(argb[at]);
            savedIndex.push_back(index[at]);
        });
    }
    void Restore(const GifImageDesc& d) {
        size_t i = 0;
        ForRect(d, [&](size_t at) {
            argb[at] = savedArgb[i];
            index[at] = savedIndex[i++];
        });
    }
    void Clear(const GifImageDesc& d) {
        // Zeroing argb is enough to mark a pixel undrawn; Frame overwrites the stale index when it
        // writes an 8-bit frame.
        ForRect(d, [&](size_t at) { argb[at] = 0; });
    }

    // The frame: 8 bits with the image's table while one table serves every image and the
    // transparent pixels can take an index no visible pixel uses; 32 bits with alpha otherwise.
    PackedDib Frame(const ColorMapObject* map, int screenBits, int pending, int& transparentIndex) {
        transparentIndex = -1;
        if (oneTable) {
            // The image's own transparent index comes first, then the one used before. If the
            // first image left gaps under index 7 and the second names none, 7 is tried again.
            int clear = pending != -1 ? pending : lastTransparent;
            bool anyClear = false, clearUsed = false;
            for (size_t i = 0; i < argb.size(); ++i) {
                if (argb[i] == 0) anyClear = true;
                else if (index[i] == clear) clearUsed = true;
            }
            // An index that a visible pixel uses cannot also mean transparent: that pixel would
            // vanish. With -1 here, a frame that has undrawn pixels falls through to 32 bits,
            // while one without any still takes the 8-bit path.
            if (clearUsed) clear = -1;
            if (!anyClear || clear != -1) {
                if (anyClear) {
                    for (size_t i = 0; i < argb.size(); ++i)
                        if (argb[i] == 0) index[i] = static_cast<uint8_t>(clear);
                    transparentIndex = clear;
                    lastTransparent = clear;
                }
                return MakeGifDib(index, width, height, map, screenBits);
            }
        }
        PackedDib dib = CreateDib(width, height, 32);
        if (!dib) return dib;
        uint8_t* bits = GetDibBits(dib.Data());
        const size_t stride = DibRowBytes(width, 32);
        for (int r = 0; r < height; ++r) {
            uint8_t* row = bits + stride * static_cast<size_t>(height - 1 - r);
            for (int x = 0; x < width; ++x) {
                const uint32_t c = argb[static_cast<size_t>(r) * width + static_cast<size_t>(x)];
                // Stored as blue, green, red, alpha. An undrawn pixel is 0 and so gets alpha 0; a
                // drawn one has alpha 255 from GifTable, which keeps drawn black apart from
                // undrawn.
                row[4 * x + 0] = static_cast<uint8_t>(c);
                row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[4 * x + 2] = static_cast<uint8_t>(c >> 16);
                row[4 * x + 3] = static_cast<uint8_t>(c >> 24);
            }
        }
        return dib;
    }
};

}  // namespace

// The decoder must not be null. A damaged record or a stopped read ends the loop, but the frames
// appended by then stay in `frames` and are counted in the result.
int DecodeGifFrames(std::unique_ptr<GifDecoder> decoder, std::vector<std::unique_ptr<CDIB>>& frames) {
    GifFileType* gif = decoder->gif;
    GifScreen screen;
    std::vector<uint8_t> line;
    try {
        // The screen's width is enough for any image line, because FitsScreen keeps d.Width within
        // it.
        line.assign(static_cast<size_t>(gif->SWidth), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!screen.Allocate(gif->SWidth, gif->SHeight)) return 0;
    // The frames of one file share one memory budget: a tiny file may hold many images.
    uint64_t budget = orv::DecodedFramesBudget(static_cast<uint64_t>(decoder->fileSize));

    orv::FormatBeginProgress("");
    int delay = 4, transparent = -1, disposal = 0;
    int images = 0;
    // Images past the budget are counted, not decoded, so that the caller can say how many of
    // the file's frames it holds.
    int skipped = 0;
    bool full = false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            // A control block applies to the next image whatever other extensions (a looping
            // block, a comment) stand between them.
            GraphicControl control;
            if (!ReadExtension(gif, control)) break;
            if (control.present) {
                delay = control.delay;
                // Bit 0 of the flags says whether the transparent index counts, and bits 2 to 4
                // hold the disposal: 0x09 means a transparent index and disposal 2.
                transparent = (control.flags & 1) ? control.transparent : -1;
                disposal = (control.flags >> 2) & 7;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR || !FitsScreen(gif)) break;
            if (full) {
                // The descriptor has been read, so the image data must be passed over to reach the
                // next record and go on counting.
                if (!SkipImageData(gif)) break;
                ++skipped;
                continue;
            }
            const GifImageDesc d = gif->Image;
            const GifTable table(MapInUse(gif));
            if (images == 0) screen.firstTable = table.colors;
            else if (table.colors != screen.firstTable) screen.oneTable = false;
            // Disposal 3 needs the pixels as they were before this image covers them.
            if (disposal == 3) screen.Save(d);
            // Rows go through `line` and not straight to the screen, because transparent pixels
            // must leave what lies below them unchanged.
            const bool ok = ForEachImageRow(gif, [&](int row) {
                if (orv::ReadStopped() || DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
                const size_t at = static_cast<size_t>(d.Top + row) * screen.width + static_cast<size_t>(d.Left);
                for (int x = 0; x < d.Width; ++x) {
                    const uint8_t v = line[static_cast<size_t>(x)];
                    // `transparent` is -1 when the image has none, and no byte equals that, so
                    // every pixel is drawn.
                    if (v == transparent) continue;
                    screen.argb[at + static_cast<size_t>(x)] = table.At(v);
                    screen.index[at + static_cast<size_t>(x)] = v;
                }
                return true;
            });
            if (!ok) break;
            int frameTransparent = -1;
            PackedDib dib = screen.Frame(MapInUse(gif), decoder->screenBits, transparent, frameTransparent);
            if (!dib) break;
            // The image that first exceeds the budget was decoded, but it is dropped and counted
            // as skipped. With five images and room for two frames, two are appended and 5 is
            // returned. `full` stays set even if a later frame would be smaller.
            if (dib.Size() > budget) {
                full = true;
                ++skipped;
                continue;
            }
            budget -= dib.Size();
            auto frame = std::make_unique<CDIB>();
            frame->Attach(std::move(dib));
            // From hundredths of a second to milliseconds: the default of 4 becomes 40.
            frame->SetFrameDelay(delay * 10);
            if (frameTransparent != -1) frame->SetTransparentIndex(frameTransparent);
            frame->m_nColorBits = decoder->screenBits;
            frames.push_back(std::move(frame));

            // What the image leaves for the next one.
            if (disposal == 2) screen.Clear(d);
            else if (disposal == 3) screen.Restore(d);
            // A control block serves one image only, so the next starts from the defaults unless
            // it brings its own.
            delay = 4;
            transparent = -1;
            disposal = 0;
            ++images;
            // ftell answers -1 on failure, which would turn into a huge unsigned position without
            // the max.
            orv::FormatSetProgress(static_cast<uint64_t>(std::max(0L, std::ftell(decoder->file))),
                                   static_cast<uint64_t>(decoder->fileSize));
        } else {
            break;
        }
    }
    orv::FormatEndProgress();
    return images + skipped;
}
