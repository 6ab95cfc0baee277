#include "formats/GifRead.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "formats/ReaderProgress.h"
#include "image/Cdib.h"

namespace {

int ReadFromFile(GifFileType* gif, GifByteType* buffer, int length) {
    if (length <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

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
    if (block && block[0] == 4) {
        control.present = true;
        control.flags = block[1];
        control.delay = block[2] | (block[3] << 8);
        control.transparent = block[4];
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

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

const ColorMapObject* MapInUse(const GifFileType* gif) {
    return gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
}

}  // namespace

GifDecoder::~GifDecoder() {
    if (gif) DGifCloseFile(gif, nullptr);
    if (file) std::fclose(file);
}

std::unique_ptr<GifDecoder> OpenGifDecoder(const std::string& path) {
    auto decoder = std::make_unique<GifDecoder>();
    decoder->file = std::fopen(path.c_str(), "rb");
    if (!decoder->file) return nullptr;
    if (std::fseek(decoder->file, 0, SEEK_END) != 0) return nullptr;
    decoder->fileSize = std::ftell(decoder->file);
    std::rewind(decoder->file);
    uint8_t head[13] = {};
    const size_t got = std::fread(head, 1, sizeof head, decoder->file);
    if (decoder->fileSize <= 0 || got < 3 || std::memcmp(head, "GIF", 3) != 0) return nullptr;
    if (got < sizeof head) return nullptr;
    decoder->screenBits = (head[10] & 0x07) + 1;
    std::rewind(decoder->file);
    int error = 0;
    decoder->gif = DGifOpen(decoder->file, ReadFromFile, &error);
    if (!decoder->gif) return nullptr;
    if (decoder->gif->SWidth <= 0 || decoder->gif->SHeight <= 0 || decoder->gif->SWidth > kMaxDibSide ||
        decoder->gif->SHeight > kMaxDibSide)
        return nullptr;
    return decoder;
}

PackedDib MakeGifDib(const std::vector<uint8_t>& screen, int width, int height, const ColorMapObject* colorMap,
                     int screenBits) {
    if (screen.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return nullptr;
    PackedDib dib = CreateDib(width, height, 8);
    if (!dib) return nullptr;
    uint8_t* block = dib.Data();
    BITMAPINFOHEADER h = ReadDibInfoHeader(block);
    const size_t stride = DibRowBytes(width, 8);
    h.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(height));
    h.biClrUsed = 256;
    h.biClrImportant = 1u << std::min(std::max(screenBits, 0), 8);
    WriteDibInfoHeader(block, h);
    uint8_t* table = block + kDibInfoHeaderSize;
    std::memset(table, 0, 256 * 4);
    if (colorMap && colorMap->Colors) {
        const int count = std::min(colorMap->ColorCount, 256);
        for (int i = 0; i < count; ++i) {
            table[4 * i + 0] = colorMap->Colors[i].Blue;
            table[4 * i + 1] = colorMap->Colors[i].Green;
            table[4 * i + 2] = colorMap->Colors[i].Red;
        }
    }
    uint8_t* bits = GetDibBits(block);
    for (int r = 0; r < height; ++r)
        std::memcpy(bits + stride * static_cast<size_t>(height - 1 - r), screen.data() + static_cast<size_t>(r) * width,
                    static_cast<size_t>(width));
    return dib;
}

PackedDib ReadGifFile(const std::string& path, int* transparentIndex, int* colorBits) {
    std::unique_ptr<GifDecoder> decoder = OpenGifDecoder(path);
    if (!decoder) return nullptr;
    return DecodeGifImage(std::move(decoder), transparentIndex, colorBits);
}

PackedDib DecodeGifImage(std::unique_ptr<GifDecoder> decoder, int* transparentIndex, int* colorBits) {
    GifFileType* gif = decoder->gif;
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<uint8_t> screen;
    try {
        screen.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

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
            if (control.present && (control.flags & 1) && transparent == -1) transparent = control.transparent;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            done = true;
            if (DGifGetImageDesc(gif) == GIF_ERROR || !FitsScreen(gif)) break;
            const GifImageDesc d = gif->Image;
            int linesRead = 0;
            const bool ok = ForEachImageRow(gif, [&](int row) {
                uint8_t* dst = screen.data() + static_cast<size_t>(d.Top + row) * width + d.Left;
                if (DGifGetLine(gif, dst, d.Width) == GIF_ERROR) return false;
                orv::FormatSetProgress(static_cast<uint64_t>(++linesRead), static_cast<uint64_t>(d.Height));
                return true;
            });
            if (ok) dib = MakeGifDib(screen, width, height, MapInUse(gif), decoder->screenBits);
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

int DecodeGifFrames(std::unique_ptr<GifDecoder> decoder, std::vector<std::unique_ptr<CDIB>>& frames) {
    GifFileType* gif = decoder->gif;
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<uint8_t> screen, line;
    try {
        screen.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        line.assign(static_cast<size_t>(width), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }

    orv::FormatBeginProgress("");
    int delay = 4, transparent = -1, disposal = 0;
    int previousDisposal = 2;
    int images = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            // Every extension resets the pending values, so only a graphic control block right
            // before its image counts.
            delay = 4;
            transparent = -1;
            disposal = 0;
            GraphicControl control;
            if (!ReadExtension(gif, control)) break;
            if (control.present) {
                delay = control.delay;
                if (control.flags & 1) transparent = control.transparent;
                disposal = (control.flags >> 2) & 7;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR || !FitsScreen(gif)) break;
            if (previousDisposal == 2)
                std::fill(screen.begin(), screen.end(), static_cast<uint8_t>(transparent == -1 ? 255 : transparent));
            const GifImageDesc d = gif->Image;
            const bool direct = previousDisposal == 2 || transparent == -1;
            const bool ok = ForEachImageRow(gif, [&](int row) {
                uint8_t* dst = screen.data() + static_cast<size_t>(d.Top + row) * width + d.Left;
                if (direct) return DGifGetLine(gif, dst, d.Width) != GIF_ERROR;
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
                for (int x = 0; x < d.Width; ++x)
                    if (line[static_cast<size_t>(x)] != transparent) dst[x] = line[static_cast<size_t>(x)];
                return true;
            });
            if (!ok) break;
            PackedDib dib = MakeGifDib(screen, width, height, MapInUse(gif), decoder->screenBits);
            if (!dib) break;
            auto frame = std::make_unique<CDIB>();
            frame->Attach(std::move(dib));
            frame->SetFrameDelay(delay * 10);
            if (transparent != -1 && frame->UsesColorIndex(transparent)) frame->SetTransparentIndex(transparent);
            frame->m_nColorBits = decoder->screenBits;
            frames.push_back(std::move(frame));

            previousDisposal = disposal;
            delay = 4;
            transparent = -1;
            disposal = 0;
            ++images;
            orv::FormatSetProgress(static_cast<uint64_t>(std::max(0L, std::ftell(decoder->file))),
                                   static_cast<uint64_t>(decoder->fileSize));
        } else {
            break;
        }
    }
    orv::FormatEndProgress();
    return images;
}
