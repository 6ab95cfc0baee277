#include "formats/JpegFile.h"

#include <cstddef>
// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <vector>

#include "formats/DecodeBudget.h"
#include "formats/FormatHooks.h"
#include "formats/FormatStrings.h"
#include "formats/ReaderProgress.h"
#include "formats/ResourceImage.h"
#include "image/DibRows.h"
#include "formats/SafeSave.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "platform/core/RegularFile.h"


namespace {

// Progressive files with thousands of scans cost time without adding anything.
constexpr int kMaxScans = 1000;
constexpr long kMaxLibraryMemory = 1L << 30;
constexpr size_t kFileBuffer = 64 * 1024;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void JpegOutputMessage(j_common_ptr) {}

// The library answers a stream that ends early with a warning and grey rows; a file cut short is
// no picture, so running out of data ends the read like any fatal error. Other warnings (stray
// bytes between markers, a damaged segment inside a whole file) are read through, as before.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) cinfo->err->error_exit(cinfo);
    if (level < 0) ++cinfo->err->num_warnings;
}

void JpegScanLimit(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->is_decompressor && d->input_scan_number > kMaxScans) {
        cinfo->err->msg_code = JERR_NOT_COMPILED;  // any fatal code will do
        cinfo->err->error_exit(cinfo);
    }
}

struct FileCloser {
    std::FILE* f = nullptr;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

// A decoded CMYK sample to RGB. Adobe files store the inks inverted.
inline void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, bool inverted) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Here each value is 255 minus the ink: the light that passes.
    bgr[0] = static_cast<uint8_t>(y * k / 255);
    bgr[1] = static_cast<uint8_t>(m * k / 255);
    bgr[2] = static_cast<uint8_t>(c * k / 255);
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress;
    PackedDib dib;
};

// Every libjpeg call of the reader; nothing here has a destructor, so the error exit may
// jump back to the setjmp.
bool Cancelled(const JpegReadOptions& options) {
    return (options.cancel && options.cancel->load(std::memory_order_relaxed)) || orv::ReadStopped();
}

bool DecodeJpeg(DecodeState& s, std::FILE* file, uint64_t fileBytes, const bool eightBitWanted,
                const JpegReadOptions& options, int* storedWidth, int* storedHeight) {
    j_decompress_ptr cinfo = &s.cinfo;
    if (setjmp(s.err.jump)) return false;

    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    if (storedWidth) *storedWidth = static_cast<int>(cinfo->image_width);
    if (storedHeight) *storedHeight = static_cast<int>(cinfo->image_height);
    // Sides the file's bytes cannot fill are refused before anything is allocated: a truncated
    // header of a huge picture would otherwise cost a gigabyte of mostly grey rows.
    if (!orv::PlausibleDecodedSize(cinfo->image_width, cinfo->image_height, fileBytes, orv::kPixelsPerByteJpeg))
        return false;

    const bool cmyk = cinfo->num_components == 4 &&
                      (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK);
    if (!cmyk && cinfo->num_components != 1 && cinfo->num_components != 3) return false;
    // The library's quantiser works on RGB only; CMYK files are converted here, to 24 bits.
    const bool eightBit = eightBitWanted && !cmyk;

    if (cmyk) cinfo->out_color_space = JCS_CMYK;  // the library turns YCCK into CMYK
    if (eightBit) {
        s.dib = CreateDibForRows(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height), 8);
        if (!s.dib) return false;
        cinfo->quantize_colors = TRUE;
        if (options.palette) {
            cinfo->out_color_space = JCS_RGB;
            cinfo->two_pass_quantize = TRUE;
            JSAMPARRAY map = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, 256, 3);
            const std::vector<PALETTEENTRY>& entries = options.palette->entries;
            for (size_t i = 0; i < 256; ++i) {
                const PALETTEENTRY e = i < entries.size() ? entries[i] : PALETTEENTRY{};
                map[0][i] = e.peRed;
                map[1][i] = e.peGreen;
                map[2][i] = e.peBlue;
            }
            cinfo->colormap = map;
            cinfo->actual_number_of_colors = 256;
        } else {
            cinfo->desired_number_of_colors = 256;
        }
        cinfo->dither_mode = JDITHER_FS;
        jpeg_start_decompress(cinfo);
        if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height)
            return false;
    } else {
        if (options.thumbnail) {
            const JDIMENSION w = cinfo->image_width, h = cinfo->image_height;
            cinfo->scale_num = 1;
            cinfo->scale_denom = (w < 100 || h < 100) ? 1 : (w < 200 || h < 200) ? 2 : (w < 300 || h < 300) ? 4 : 8;
        }
        cinfo->quantize_colors = FALSE;
        if (!cmyk) cinfo->out_color_space = JCS_EXT_BGR;  // grey and colour come out as blue, green, red
        jpeg_start_decompress(cinfo);
        s.dib = CreateDibForRows(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height), 24);
        if (!s.dib) return false;
    }

    const JDIMENSION width = cinfo->output_width, height = cinfo->output_height;
    uint8_t* block = s.dib.Data();
    uint8_t* bits = GetDibBits(block);
    const size_t stride = DibRowBytes(static_cast<int>(width), eightBit ? 8 : 24);
    if (cmyk) {
        const auto lineBytes = static_cast<JDIMENSION>(width * static_cast<JDIMENSION>(cinfo->output_components));
        JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, lineBytes, 1);
        const bool inverted = cinfo->saw_Adobe_marker != 0;
        while (cinfo->output_scanline < height) {
            const JDIMENSION y = cinfo->output_scanline;
            uint8_t* row = bits + stride * (height - 1 - y);
            if (Cancelled(options) || jpeg_read_scanlines(cinfo, line, 1) != 1) return false;
            for (JDIMENSION x = 0; x < width; ++x) CmykToBgr(line[0] + 4 * x, row + 3 * x, inverted);
            orv::FormatSetProgress(static_cast<uint64_t>(y) + 1, height);
        }
    } else {
        // The library writes blue, green, red (or indices) straight into the bottom-up rows,
        // several at a time: no line buffer, no copy.
        constexpr JDIMENSION kRowsPerCall = 16;
        JSAMPROW rows[kRowsPerCall];
        while (cinfo->output_scanline < height) {
            const JDIMENSION y = cinfo->output_scanline;
            const JDIMENSION count = std::min(kRowsPerCall, height - y);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = bits + stride * (height - 1 - (y + i));
            if (Cancelled(options) || jpeg_read_scanlines(cinfo, rows, count) == 0) return false;
            orv::FormatSetProgress(static_cast<uint64_t>(cinfo->output_scanline), height);
        }
    }

    if (eightBit) {
        uint8_t* table = block + kDibInfoHeaderSize;
        const int colors = cinfo->actual_number_of_colors < 256 ? cinfo->actual_number_of_colors : 256;
        const bool grey = cinfo->out_color_components < 3;
        for (int i = 0; i < colors; ++i) {
            table[4 * i + 2] = cinfo->colormap[0][i];
            table[4 * i + 1] = cinfo->colormap[grey ? 0 : 1][i];
            table[4 * i + 0] = cinfo->colormap[grey ? 0 : 2][i];
            table[4 * i + 3] = 0;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

void PrepareErrors(jpeg_error_mgr& mgr) {
    jpeg_std_error(&mgr);
    mgr.error_exit = JpegErrorExit;
    mgr.output_message = JpegOutputMessage;
    mgr.emit_message = JpegEmitMessage;
}

}  // namespace

PackedDib ReadJpegFile(const std::string& path) { return ReadJpegFileWith(path, {}); }

PackedDib ReadJpegFileWith(const std::string& path, const JpegReadOptions& options, int* storedWidth,
                           int* storedHeight) {
    const bool eightBit = options.palette || options.screenBits == 8;
    orv::ShowProgressGuard quiet(options.thumbnail);
    FileCloser file{orv::OpenRegularFileStream(path)};
    if (!file.f) return nullptr;
    // The library asks for 4 KiB at a time; one system call per 64 KiB instead.
    std::setvbuf(file.f, nullptr, _IOFBF, kFileBuffer);
    uint64_t fileBytes = 0;
    if (std::fseek(file.f, 0, SEEK_END) == 0) {
        const long end = std::ftell(file.f);
        fileBytes = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    if (std::fseek(file.f, 0, SEEK_SET) != 0) return nullptr;

    orv::FormatBeginProgressId(orv::IDS_READING_JPEG);
    DecodeState s;
    PrepareErrors(s.err.mgr);
    s.cinfo.err = &s.err.mgr;
    jpeg_create_decompress(&s.cinfo);
    s.cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    s.progress.progress_monitor = JpegScanLimit;
    s.cinfo.progress = &s.progress;
    const bool ok = DecodeJpeg(s, file.f, fileBytes, eightBit, options, storedWidth, storedHeight);
    jpeg_destroy_decompress(&s.cinfo);
    orv::FormatEndProgress();
    if (!ok) return nullptr;
    return std::move(s.dib);
}

namespace {

struct EncodeState {
    jpeg_compress_struct cinfo;
    JpegError err;
};

bool EncodeJpeg(EncodeState& s, std::FILE* file, const orv::DibRows& rows, int quality, uint8_t* line, uint8_t* band) {
    j_compress_ptr cinfo = &s.cinfo;
    if (setjmp(s.err.jump)) return false;
    jpeg_stdio_dest(cinfo, file);
    cinfo->image_width = static_cast<JDIMENSION>(rows.width);
    cinfo->image_height = static_cast<JDIMENSION>(rows.height);
    // 24-bit rows go to the library as they are stored (blue, green, red); other depths are
    // widened row by row to blue, green, red, alpha.
    const bool direct = rows.bitCount == 24;
    cinfo->input_components = direct ? 3 : 4;
    cinfo->in_color_space = direct ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    if (direct) {
        // Several rows per call. The stored rows run bottom-up; copied into a band in picture
        // order first, the library reads memory forwards, which is measurably faster than
        // handing it the stored rows from the top down.
        constexpr int kRowsPerCall = 16;
        const size_t rowBytes = static_cast<size_t>(rows.width) * 3;
        JSAMPROW batch[kRowsPerCall];
        for (int y = 0; y < rows.height;) {
            const int count = std::min(kRowsPerCall, rows.height - y);
            for (int i = 0; i < count; ++i) {
                batch[i] = band + rowBytes * static_cast<size_t>(i);
                std::memcpy(batch[i], rows.Row(rows.height - 1 - (y + i)), rowBytes);
            }
            const JDIMENSION written = jpeg_write_scanlines(cinfo, batch, static_cast<JDIMENSION>(count));
            if (written == 0) return false;
            y += static_cast<int>(written);
            orv::FormatSetProgress(static_cast<uint64_t>(y), static_cast<uint64_t>(rows.height));
        }
    } else {
        for (int y = 0; y < rows.height; ++y) {
            orv::DecodeRowBgra(rows, rows.height - 1 - y, 0, rows.width, line);
            JSAMPROW row = line;
            jpeg_write_scanlines(cinfo, &row, 1);
            orv::FormatSetProgress(static_cast<uint64_t>(y) + 1, static_cast<uint64_t>(rows.height));
        }
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

std::string JpegCreateFailedText(const std::string& path, int error) {
    std::string text = orv::LoadString(orv::IDS_JPEG_CREATE_FAILED) + "\n" + path;
    if (error != 0) text += "\n\n" + orv::FileErrorWords(error) + ".";
    return text;
}

int WriteJpegFile(const PackedDib& dib, const std::string& path, int quality) {
    for (;;) {
        orv::ClearFileError();
        const int result = WriteJpegFileUnasked(dib, path, quality);
        if (result != kJpegCannotCreate) return result;
        const int error = orv::LastFileError().error;
        // Told with the question: not a second time by a message after it.
        orv::ClearFileError();
        const orv::RetryAnswer answer = orv::FormatAskAbortRetryIgnore(JpegCreateFailedText(path, error));
        if (answer == orv::RetryAnswer::Ignore) return 1;
        if (answer == orv::RetryAnswer::Abort) return 2;
    }
}

int WriteJpegFileUnasked(const PackedDib& dib, const std::string& path, int quality) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!orv::OpenDibRows(dib, *rows)) return 3;
    if (rows->bitCount != 1 && rows->bitCount != 4 && rows->bitCount != 8 && rows->bitCount != 24) return 3;

    auto out = std::make_unique<orv::SafeFileWriter>(path);
    if (!out->ok()) return kJpegCannotCreate;

    std::setvbuf(out->file(), nullptr, _IOFBF, kFileBuffer);
    std::vector<uint8_t> line(rows->bitCount == 24 ? 0 : static_cast<size_t>(rows->width) * 4);
    std::vector<uint8_t> band(rows->bitCount == 24 ? static_cast<size_t>(rows->width) * 3 * 16 : 0);

    orv::FormatBeginProgressId(orv::IDS_WRITING_JPEG);
    EncodeState s;
    PrepareErrors(s.err.mgr);
    s.cinfo.err = &s.err.mgr;
    jpeg_create_compress(&s.cinfo);
    const bool ok = EncodeJpeg(s, out->file(), *rows, quality, line.data(), band.data());
    jpeg_destroy_compress(&s.cinfo);
    orv::FormatEndProgress();
    if (!ok) return 4;
    return out->Commit() ? 0 : 4;
}

PackedDib LoadJpegResource(const std::string& name) { return orv::ReadImageResource("JPEG", name, "jpg", ReadJpegFile); }

PackedDib LoadJpegResourceForPalette(const std::string& name, const Palette& palette) {
    const JpegReadOptions options{false, &palette};
    return orv::ReadImageResource("JPEG", name, "jpg",
                                  [&options](const std::string& path) { return ReadJpegFileWith(path, options); });
}
