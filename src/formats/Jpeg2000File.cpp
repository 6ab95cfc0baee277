/*
 * Reads JPEG 2000 files into bitmaps and writes bitmaps as JPEG 2000 through OpenJPEG. A read
 * weighs the declared sizes against the file's length before the library sees the file and again
 * after its header, then decodes and reduces the components to bytes. A write expands the accepted
 * depths to three or four 8-bit components, encodes them and commits the output only after the
 * stream has been flushed. The library reaches files through the C callbacks here; the read
 * callback and the row loop ask ReadStopped, so an unwanted read ends early with null.
 */
#include "formats/Jpeg2000File.h"

#include <openjpeg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "formats/DecodeBudget.h"
#include "formats/FormatStrings.h"
#include "image/CropCanvas.h"
#include "formats/ReaderProgress.h"
#include "formats/ResourceImage.h"
#include "image/ErrorDiffusion.h"
#include "formats/SafeSave.h"
#include "image/DibRows.h"
#include "platform/core/RegularFile.h"

namespace {

void Quiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

void SilenceCodec(opj_codec_t* codec) {
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
}

// One component's samples reduced to bytes: the top 8 bits rounded to nearest, signed samples
// moved into the unsigned range first; components of up to 8 bits are taken as they are.
struct ComponentReader {
    // Borrowed from the opj_image_t, which must outlive the reader.
    const OPJ_INT32* data = nullptr;
    uint32_t w = 0, h = 0;
    int shift = 0;
    // Half the range for signed samples: 128 at 8 bits, which moves -128..127 to 0..255.
    int64_t offset = 0;

    // x and y count in the first component's grid, fullW by fullH. In a component half as wide, x
    // = 31 reads sample 15.
    uint8_t At(uint32_t x, uint32_t y, uint32_t fullW, uint32_t fullH) const {
        // Nearest sample of a component that may have a lower resolution than the first.
        const uint32_t cx = w == fullW ? x : static_cast<uint32_t>(static_cast<uint64_t>(x) * w / fullW);
        const uint32_t cy = h == fullH ? y : static_cast<uint32_t>(static_cast<uint64_t>(y) * h / fullH);
        int64_t v = static_cast<int64_t>(data[static_cast<size_t>(cy) * w + cx]) + offset;
        // Adds the highest dropped bit to round: the 12-bit sample 2056 gives 128 + 1 = 129. The
        // sample 4095 rounds up to 256, which is why the clamp follows.
        if (shift > 0) v = (v >> shift) + ((v >> (shift - 1)) & 1);
        return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }
};

// The file as the decoder reads it: a read fails once the read is no longer wanted, so that
// the decoder gives up between the pieces of the file it reads (and between tiles).
OPJ_SIZE_T ReadUnlessStopped(void* buffer, OPJ_SIZE_T bytes, void* file) {
    // -1 is OpenJPEG's signal that no more data will come, so a stop looks like the end of the
    // file to the decoder.
    if (orv::ReadStopped()) return static_cast<OPJ_SIZE_T>(-1);
    const size_t got = std::fread(buffer, 1, bytes, static_cast<std::FILE*>(file));
    return got == 0 ? static_cast<OPJ_SIZE_T>(-1) : got;
}

OPJ_OFF_T SkipInFile(OPJ_OFF_T bytes, void* user) {
    return fseeko(static_cast<std::FILE*>(user), bytes, SEEK_CUR) == 0 ? bytes : -1;
}
OPJ_BOOL SeekInFile(OPJ_OFF_T offset, void* user) {
    return fseeko(static_cast<std::FILE*>(user), offset, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

// Runs when the library destroys the stream that was given the file.
void CloseStreamFile(void* file) { std::fclose(static_cast<std::FILE*>(file)); }

bool IsCodestreamStart(const uint8_t* p, size_t n) {
    return n >= 4 && p[0] == 0xFF && p[1] == 0x4F && p[2] == 0xFF && p[3] == 0x51;
}

uint32_t Be32At(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The image and tile sizes of the codestream (bare, or in the top-level "jp2c" box found in the
// first bytes), checked before the decoder sees them: the decoder sets up every tile while it
// reads the header. False only for sizes the file cannot fill; a codestream not found in the
// first bytes is left to the decoder.
bool PlausibleSizes(const std::string& path, uint64_t fileBytes, bool& codestream) {
    std::vector<uint8_t> head(65536);
    std::FILE* f = orv::OpenRegularFileStream(path);
    if (!f) return false;
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    codestream = IsCodestreamStart(head.data(), head.size());
    size_t at = 0;
    if (!codestream) {
        for (size_t pos = 0; pos + 8 <= head.size();) {
            // A box starts with a 4-byte length and a 4-byte type. Length 1 means that a 64-bit
            // length follows, which makes the header 16 bytes.
            uint64_t length = Be32At(head.data() + pos);
            size_t header = 8;
            if (length == 1) {
                if (pos + 16 > head.size()) return true;
                length = (uint64_t{Be32At(head.data() + pos + 8)} << 32) | Be32At(head.data() + pos + 12);
                header = 16;
            }
            // Tested before the length, because the codestream box may reach past the bytes read
            // or give its length as 0, meaning up to the end of the file.
            if (std::memcmp(head.data() + pos + 4, "jp2c", 4) == 0) {
                at = pos + header;
                break;
            }
            // Stopping at lengths shorter than the header also guarantees that pos moves on, so
            // the walk ends.
            if (length < header || length > head.size() - pos) return true;
            pos += static_cast<size_t>(length);
        }
        if (at == 0) return true;
    }
    // SOC, SIZ marker and length, capabilities, then eight 32-bit sizes.
    if (at + 40 > head.size() || !IsCodestreamStart(head.data() + at, head.size() - at)) return true;
    const uint8_t* siz = head.data() + at + 8;
    const uint32_t xsiz = Be32At(siz), ysiz = Be32At(siz + 4), x0 = Be32At(siz + 8), y0 = Be32At(siz + 12);
    const uint32_t tw = Be32At(siz + 16), th = Be32At(siz + 20), tx0 = Be32At(siz + 24), ty0 = Be32At(siz + 28);
    // These conditions also keep the unsigned subtractions below from wrapping and the divisions
    // from dividing by 0.
    if (xsiz <= x0 || ysiz <= y0 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0) return false;
    if (!orv::PlausibleDecodedSize(xsiz - x0, ysiz - y0, fileBytes, orv::kPixelsPerByteDeflate)) return false;
    // Every tile has at least one tile-part of a dozen bytes.
    const uint64_t tiles = (uint64_t{xsiz - tx0} + tw - 1) / tw * ((uint64_t{ysiz - ty0} + th - 1) / th);
    // Counts are rounded up: 1000 by 1000 in tiles of 256 makes 4 * 4 = 16 tiles, which needs a
    // file of at least 180 bytes.
    return tiles <= fileBytes / 12 + 1;
}

}  // namespace

PackedDib ReadJpeg2000File(const std::string& path) {
    std::error_code error;
    const uintmax_t fileBytes = std::filesystem::file_size(path, error);
    bool codestream = false;
    if (error || !PlausibleSizes(path, fileBytes, codestream)) return nullptr;
    std::FILE* file = orv::OpenRegularFileStream(path);
    if (!file) return nullptr;
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    // The stream does not own the file yet, so it is closed by hand.
    if (!stream) {
        std::fclose(file);
        return nullptr;
    }
    // From here the file belongs to the stream and is closed with it, on every return below.
    opj_stream_set_user_data(stream.get(), file, CloseStreamFile);
    opj_stream_set_user_data_length(stream.get(), fileBytes);
    opj_stream_set_read_function(stream.get(), ReadUnlessStopped);
    opj_stream_set_skip_function(stream.get(), SkipInFile);
    opj_stream_set_seek_function(stream.get(), SeekInFile);
    // The markers at the start of the file choose the decoder, not its name; a file without them
    // goes to the box decoder.
    CodecPtr codec(opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec) return nullptr;
    SilenceCodec(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return nullptr;

    opj_image_t* raw = nullptr;
    // raw has no owner yet, so it is released by hand; opj_image_destroy accepts null.
    if (!opj_read_header(stream.get(), codec.get(), &raw)) {
        opj_image_destroy(raw);
        return nullptr;
    }
    ImagePtr image(raw);
    if (image->numcomps == 0 || image->numcomps > 4 || !image->comps) return nullptr;
    // Refuse sizes the file cannot fill before the decoder allocates for them.
    if (image->x1 <= image->x0 || image->y1 <= image->y0 ||
        !orv::PlausibleDecodedSize(image->x1 - image->x0, image->y1 - image->y0, fileBytes, orv::kPixelsPerByteDeflate))
        return nullptr;

    orv::FormatBeginProgressId(orv::IDS_READING);
    struct EndProgress {
        ~EndProgress() { orv::FormatEndProgress(); }
    } endProgress;
    // ReadStopped is asked again after decoding because a stopped read looks like a short file,
    // which the decoder may accept; a half-filled picture is dropped here.
    if (orv::ReadStopped() || !opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get()) || orv::ReadStopped())
        return nullptr;

    // A palette box turns one index component into several colour components while decoding:
    // the counts and sizes are those of the decoded image.
    const uint32_t n = image->numcomps;
    if (n == 0 || n > 4 || !image->comps) return nullptr;
    // The first component sets the bitmap's size. Others may be smaller, and ComponentReader::At
    // stretches them to it, but the loop below refuses larger ones.
    const uint32_t width = image->comps[0].w, height = image->comps[0].h;
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxDibSide) ||
        height > static_cast<uint32_t>(kMaxDibSide))
        return nullptr;
    ComponentReader comps[4];
    for (uint32_t c = 0; c < n; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.w > width || comp.h > height || comp.prec == 0 ||
            comp.prec > 31)
            return nullptr;
        comps[c].data = comp.data;
        comps[c].w = comp.w;
        comps[c].h = comp.h;
        comps[c].shift = comp.prec > 8 ? static_cast<int>(comp.prec) - 8 : 0;
        comps[c].offset = comp.sgnd ? (int64_t{1} << (comp.prec - 1)) : 0;
    }

    // Two components are taken as grey with alpha and need 32 bits, like four.
    const int depth = n == 1 ? 8 : n == 3 ? 24 : 32;
    PackedDib dib = CreateDib(static_cast<int>(width), static_cast<int>(height), static_cast<uint16_t>(depth));
    if (!dib) return nullptr;
    uint8_t* block = dib.Data();
    if (n == 1) {
        // A grey ramp, where entry i is the level i, so that samples serve as indices unchanged.
        uint8_t* table = block + kDibInfoHeaderSize;
        for (int i = 0; i < 256; ++i) {
            table[4 * i + 0] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
            table[4 * i + 3] = 0;
        }
    }
    uint8_t* bits = GetDibBits(block);
    const size_t stride = DibRowBytes(static_cast<int>(width), depth);
    for (uint32_t r = 0; r < height; ++r) {
        if (orv::ReadStopped()) return nullptr;
        orv::FormatSetProgress(r, height);
        const uint32_t y = height - 1 - r;
        uint8_t* dst = bits + stride * r;
        for (uint32_t x = 0; x < width; ++x) {
            if (n == 1) {
                dst[x] = comps[0].At(x, y, width, height);
            } else if (n == 2) {
                const uint8_t grey = comps[0].At(x, y, width, height);
                dst[4 * x + 0] = dst[4 * x + 1] = dst[4 * x + 2] = grey;
                dst[4 * x + 3] = comps[1].At(x, y, width, height);
            } else {
                // Components come as red, green, blue; the bitmap stores blue first.
                uint8_t* p = dst + static_cast<size_t>(depth / 8) * x;
                p[0] = comps[2].At(x, y, width, height);
                p[1] = comps[1].At(x, y, width, height);
                p[2] = comps[0].At(x, y, width, height);
                if (n == 4) p[3] = comps[3].At(x, y, width, height);
            }
        }
    }
    return dib;
}

namespace {

// A short write, as on a full disk, is reported as failure instead of a smaller count.
OPJ_SIZE_T WriteToFile(void* buffer, OPJ_SIZE_T bytes, void* user) {
    const size_t written = std::fwrite(buffer, 1, bytes, static_cast<std::FILE*>(user));
    return written == bytes ? written : static_cast<OPJ_SIZE_T>(-1);
}

// Expects ext in lower case without the dot. A dot before the last slash belongs to a folder:
// "a.j2k/picture" has no extension.
bool HasExtension(const std::string& path, const char* ext) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string e = path.substr(dot + 1);
    for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return e == ext;
}

enum class EncodeResult { Ok, NoOutput, NoImage, EncoderFailed };

// Writes the bitmap (already checked: 1, 4, 8, 24 or 32 bits) as three or four 8-bit components.
EncodeResult EncodeJpeg2000(const orv::DibRows& rows, const std::string& path, bool lossless, double ratio) {
    const uint32_t n = rows.bitCount == 32 ? 4 : 3;
    const auto width = static_cast<uint32_t>(rows.width), height = static_cast<uint32_t>(rows.height);
    opj_image_cmptparm_t params[4];
    std::memset(params, 0, sizeof params);
    for (uint32_t c = 0; c < n; ++c) {
        params[c].dx = params[c].dy = 1;
        params[c].w = width;
        params[c].h = height;
        params[c].prec = 8;
        params[c].sgnd = 0;
    }
    ImagePtr image(opj_image_create(n, params, OPJ_CLRSPC_SRGB));
    if (!image) return EncodeResult::NoImage;
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    if (n == 4) image->comps[3].alpha = 1;  // the library writes the channel definition box from this

    // Image row y comes from stored row height - 1 - y; fully transparent pixels are black.
    std::vector<uint8_t> line(static_cast<size_t>(width) * 4);
    for (uint32_t y = 0; y < height; ++y) {
        orv::DecodeRowBgra(rows, static_cast<int>(height - 1 - y), 0, static_cast<int>(width), line.data());
        const size_t base = static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = line.data() + 4 * x;
            const bool clear = n == 4 && p[3] == 0;
            image->comps[0].data[base + x] = clear ? 0 : p[2];
            image->comps[1].data[base + x] = clear ? 0 : p[1];
            image->comps[2].data[base + x] = clear ? 0 : p[0];
            if (n == 4) image->comps[3].data[base + x] = p[3];
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    // With allocation by rate, tcp_rates holds the compression ratio, and 0 asks for all the data.
    // The reversible transform must go with it for a lossless file.
    parameters.tcp_rates[0] = lossless ? 0.0f : static_cast<float>(ratio);
    parameters.irreversible = lossless ? 0 : 1;
    // The colour transform works on the first three components, so alpha is left out of it.
    parameters.tcp_mct = 1;
    // Small pictures cannot carry the default six resolution levels.
    while (parameters.numresolution > 1 && (std::min(width, height) >> (parameters.numresolution - 1)) == 0)
        --parameters.numresolution;
    char comment[] = "Vantrel";
    parameters.cp_comment = comment;
    // A lossless file gets the JP2 boxes whatever its extension. cod_format and the codec created
    // below must agree.
    const bool codestream = !lossless && (HasExtension(path, "j2k") || HasExtension(path, "j2c") || HasExtension(path, "jpc"));
    parameters.cod_format = codestream ? 0 : 1;

    CodecPtr codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec) return EncodeResult::EncoderFailed;
    SilenceCodec(codec.get());
    if (!opj_setup_encoder(codec.get(), &parameters, image.get())) return EncodeResult::EncoderFailed;

    // Opened only once the encoder has accepted its settings, so a refused setup does not touch
    // the output.
    orv::SafeFileWriter out(path);
    if (!out.ok()) return EncodeResult::NoOutput;
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream) return EncodeResult::EncoderFailed;
    // No release callback here: the file belongs to the writer, which is still used after the
    // stream is gone.
    opj_stream_set_user_data(stream.get(), out.file(), nullptr);
    opj_stream_set_write_function(stream.get(), WriteToFile);
    opj_stream_set_skip_function(stream.get(), SkipInFile);
    opj_stream_set_seek_function(stream.get(), SeekInFile);
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return EncodeResult::EncoderFailed;
    stream.reset();  // flushes what the stream still buffers
    // Must follow the reset, or the last buffered bytes would be missing. The failure returns
    // above leave the writer uncommitted.
    return out.Commit() ? EncodeResult::Ok : EncodeResult::NoOutput;
}

// Leaves rows open for EncodeJpeg2000, which does not check the depth itself.
bool CheckWritable(const PackedDib& dib, orv::DibRows& rows) {
    if (!orv::OpenDibRows(dib, rows)) return false;
    return rows.bitCount == 1 || rows.bitCount == 4 || rows.bitCount == 8 || rows.bitCount == 24 || rows.bitCount == 32;
}

}  // namespace

// Each read and write creates its own codec, so there is nothing shared to set up or release.
void InitJpeg2000Codec() {}
void CleanupJpeg2000Codec() {}

// A rate of 0 means lossless. Any other value, negative or NaN included, goes to the lossy writer,
// which answers 6 for those it cannot use. The lossless path reports 3 for an unusable bitmap and
// 1 for every other failure.
int WriteJpeg2000File(const PackedDib& dib, const std::string& path, double rate) {
    if (rate != 0) return WriteJpeg2000Lossy(dib, path, rate);
    auto rows = std::make_unique<orv::DibRows>();
    if (!CheckWritable(dib, *rows)) return 3;
    return EncodeJpeg2000(*rows, path, true, 0) == EncodeResult::Ok ? 0 : 1;
}

// rate is the fraction of the uncompressed size to keep: 0.25 becomes a ratio of 4. The result 3
// means an unusable bitmap, 6 a bad rate or an encoder failure.
int WriteJpeg2000Lossy(const PackedDib& dib, const std::string& path, double rate) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!CheckWritable(dib, *rows)) return 3;
    if (!(rate > 0) || !std::isfinite(rate)) return 6;
    InitJpeg2000Codec();
    // OpenJPEG takes a compression ratio; a rate of 1 or more keeps everything the 9/7
    // transform keeps.
    const double ratio = rate >= 1 ? 1.0 : 1.0 / rate;
    orv::FormatBeginProgressId(orv::IDS_WRITING_JPEG);
    const EncodeResult result = EncodeJpeg2000(*rows, path, false, ratio);
    orv::FormatEndProgress();
    switch (result) {
        case EncodeResult::Ok: return 0;
        case EncodeResult::NoOutput: return 1;
        case EncodeResult::NoImage: return 2;
        case EncodeResult::EncoderFailed: return 6;
    }
    return 6;
}

PackedDib LoadJpeg2000Resource(const std::string& name) {
    return orv::ReadImageResource("JP2", name, "jp2", ReadJpeg2000File);
}

// Null only when the picture cannot be loaded or brought to 24 bits. When the reduction to the
// palette yields nothing, the 24-bit picture is returned, so a caller must look at the depth of
// the result.
PackedDib LoadJpeg2000ResourceForPalette(const std::string& name, const Palette& palette, uint32_t background) {
    PackedDib dib = LoadJpeg2000Resource(name);
    if (!dib) return nullptr;
    // The diffusion starts from 24 bits; grey and 32-bit pictures are converted first, over
    // background.
    if (GetDibBitCount(dib.Data()) != 24) {
        dib = ConvertDibTo24OverColor(dib, background);
        if (!dib) return nullptr;
    }
    PackedDib reduced = DiffuseDibToPalette(dib, palette, 256, true);
    return reduced ? std::move(reduced) : std::move(dib);
}
