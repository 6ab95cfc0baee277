#include "formats/PngFile.h"

#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/DecodeBudget.h"
#include "formats/ReaderProgress.h"
#include "formats/ResourceImage.h"
#include "formats/SafeSave.h"
#include "formats/FormatStrings.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Progress.h"
#include "platform/core/RegularFile.h"

namespace {

// Fatal libpng errors return to the reader's or writer's recovery point without printing.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct FileCloser {
    std::FILE* f = nullptr;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PackedDib dib;
    bool progressBegun = false;
    ~PngReadState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void FillGreyTable(uint8_t* table, int count) {
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
        table[4 * i + 0] = v;
        table[4 * i + 1] = v;
        table[4 * i + 2] = v;
        table[4 * i + 3] = 0;
    }
}

// All libpng calls of the reader. Nothing in this frame has a destructor: a fatal error
// longjmps back to the setjmp below.
bool DecodePng(PngReadState& s, std::FILE* file, uint64_t fileBytes) {
    png_structp png = s.png;
    png_infop info = s.info;
    if (setjmp(png_jmpbuf(png))) return false;

    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // The bitmap is allocated before any pixel data: its size must be one the file can fill.
    if (!orv::PlausibleDecodedSize(width, height, fileBytes, orv::kPixelsPerByteDeflate)) return false;

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    // Grey with alpha, or grey with a transparent colour, has no bitmap form of its own:
    // it becomes blue, green, red and alpha.
    const bool greyToRgba = grey && (colorType == PNG_COLOR_TYPE_GRAY_ALPHA || hasTrns);

    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 2) png_set_expand(png);
    if (hasTrns) png_set_expand(png);
    double fileGamma = 0.45;
    if (!png_get_gAMA(png, info, &fileGamma) || fileGamma <= 0) fileGamma = 0.45;
    png_set_gamma(png, 2.2, fileGamma);
    if (bitDepth == 2) png_set_packing(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) != 0 || greyToRgba) png_set_bgr(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (greyToRgba) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }

    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);  // starts the rows; the info now describes the transformed rows
    const int channels = png_get_channels(png, info);
    const int depth = channels * png_get_bit_depth(png, info);
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return false;
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes > DibRowBytes(static_cast<int>(width), depth)) return false;

    s.dib = CreateDib(static_cast<int>(width), static_cast<int>(height), static_cast<uint16_t>(depth));
    if (!s.dib) return false;
    uint8_t* block = s.dib.Data();
    const int tableColors = GetDibTableColors(block);
    uint8_t* table = block + kDibInfoHeaderSize;
    if (depth <= 8) {
        if (grey) {
            FillGreyTable(table, tableColors);
        } else {
            png_colorp palette = nullptr;
            int paletteCount = 0;
            if (!png_get_PLTE(png, info, &palette, &paletteCount)) paletteCount = 0;
            if (paletteCount > tableColors) paletteCount = tableColors;
            // A 4-bit table takes 16 entries: those the file lacks are black.
            const int count = depth == 4 ? 16 : depth == 1 ? 2 : paletteCount;
            for (int i = 0; i < count; ++i) {
                const bool have = i < paletteCount;
                table[4 * i + 0] = have ? palette[i].blue : 0;
                table[4 * i + 1] = have ? palette[i].green : 0;
                table[4 * i + 2] = have ? palette[i].red : 0;
                table[4 * i + 3] = 0;
            }
        }
    }

    uint8_t* bits = GetDibBits(block);
    const size_t stride = DibRowBytes(static_cast<int>(width), depth);
    const uint64_t total = static_cast<uint64_t>(height) * static_cast<uint64_t>(passes);
    uint64_t done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (orv::ReadStopped()) return false;
            png_bytep row = bits + stride * (height - 1 - y);
            png_read_rows(png, &row, nullptr, 1);
            ++done;
            orv::FormatSetProgress(done, total);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

bool CheckedPngDib(const PackedDib& dib, DibInfo& di) {
    if (!GetDibInfo(dib, di) || di.compression != BI_RGB || di.width <= 0 || di.height <= 0) return false;
    return di.bitCount == 1 || di.bitCount == 4 || di.bitCount == 8 || di.bitCount == 24 || di.bitCount == 32;
}

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteState() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// The caller has set where the bytes go (png_init_io or png_set_write_fn).
bool EncodePng(PngWriteState& s, const PackedDib& dib, const DibInfo& di, bool progress) {
    png_structp png = s.png;
    png_infop info = s.info;
    if (setjmp(png_jmpbuf(png))) return false;

    const int bitDepth = di.bitCount >= 24 ? 8 : di.bitCount;
    const int colorType = di.bitCount == 24   ? PNG_COLOR_TYPE_RGB
                          : di.bitCount == 32 ? PNG_COLOR_TYPE_RGB_ALPHA
                                              : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, static_cast<png_uint_32>(di.width), static_cast<png_uint_32>(di.height), bitDepth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (di.bitCount >= 24) png_set_bgr(png);
    if (di.bitCount <= 8) {
        png_color palette[256];
        const int count = 1 << di.bitCount;
        for (int i = 0; i < count; ++i) {
            RGBQUAD q;
            if (i < di.tableColors) q = GetDibTableEntry(dib, di, i);
            palette[i].red = q.rgbRed;
            palette[i].green = q.rgbGreen;
            palette[i].blue = q.rgbBlue;
        }
        png_set_PLTE(png, info, palette, count);
    }
    if (di.bitCount == 24) {
        png_color_8 sig{};
        sig.red = sig.green = sig.blue = 8;
        png_set_sBIT(png, info, &sig);
    }
    png_write_info(png, info);
    const uint8_t* bits = dib.Data() + di.bitsOffset;
    for (int y = 0; y < di.height; ++y) {
        // libpng takes non-const rows but does not change them without a transform that does.
        auto row = const_cast<png_bytep>(bits + di.rowBytes * static_cast<size_t>(di.height - 1 - y));
        png_write_rows(png, &row, 1);
        if (progress) orv::FormatSetProgress(static_cast<uint64_t>(y) + 1, static_cast<uint64_t>(di.height));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

PackedDib ReadPngFile(const std::string& path) {
    FileCloser file{orv::OpenRegularFileStream(path)};
    if (!file.f) return nullptr;
    PngReadState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!s.png) return nullptr;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return nullptr;
    png_set_user_limits(s.png, kMaxDibSide, kMaxDibSide);
    png_set_chunk_malloc_max(s.png, 64u << 20);

    std::error_code error;
    const uintmax_t fileBytes = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    orv::FormatBeginProgressId(orv::IDS_READING);
    const bool ok = DecodePng(s, file.f, fileBytes);
    orv::FormatEndProgress();
    if (!ok) return nullptr;
    return std::move(s.dib);
}

int WritePngFile(const PackedDib& dib, const std::string& path) {
    // The bitmap is checked before anything is created at the path.
    DibInfo di;
    if (!CheckedPngDib(dib, di)) return 1;

    orv::SafeFileWriter out(path);
    if (!out.ok()) return 1;
    PngWriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!s.png) return 1;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return 1;

    png_init_io(s.png, out.file());
    orv::FormatBeginProgressId(orv::IDS_WRITING_PNG);
    bool ok = EncodePng(s, dib, di, true);
    orv::FormatEndProgress();
    if (!ok) return 1;
    return out.Commit() ? 0 : 1;
}

namespace {

void AppendToBytes(png_structp png, png_bytep data, size_t size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}
void FlushNothing(png_structp) {}

bool EncodePngToBytes(const PackedDib& dib, std::vector<uint8_t>& bytes) {
    DibInfo di;
    if (!CheckedPngDib(dib, di)) return false;
    PngWriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    png_set_write_fn(s.png, &bytes, AppendToBytes, FlushNothing);
    return EncodePng(s, dib, di, false);  // on a worker thread: no progress
}

// Runs work(i) for every i below n on a few threads (the calling one among them).
template <class Work>
void ForEachOnThreads(size_t n, size_t threads, const Work& work) {
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next.fetch_add(1)) < n;) work(i);
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < std::min(n, threads); ++t) pool.emplace_back(run);
    } catch (const std::system_error&) {
        // No more threads: those made and this one do the work.
    }
    run();
    for (auto& t : pool) t.join();
}

}  // namespace

size_t WritePngFiles(std::span<const PngFileJob> jobs) {
    // Each file is saved as WritePngFile saves it (a temporary file beside it, renamed over the
    // target), but a batch waits for the disk at most once, and only for files it replaces: one
    // wait per file was almost all of a many-file export's time. The encoding and the writing of
    // the temporary files run on a few threads; the renames follow in order.
    constexpr size_t kBatch = 256;
    size_t written = 0;
    while (written < jobs.size()) {
        if (orv::ReadStopped()) return written;
        const size_t count = std::min(kBatch, jobs.size() - written);
        const std::span<const PngFileJob> batch = jobs.subspan(written, count);
        std::vector<std::unique_ptr<orv::AtomicSaveFile>> saves(count);
        std::vector<orv::FileErrorNote> failures(count);  // the notes are the worker's own
        ForEachOnThreads(count, 4, [&](size_t i) {
            std::vector<uint8_t> encoded;
            if (!batch[i].dib || !EncodePngToBytes(*batch[i].dib, encoded)) return;
            auto save = std::make_unique<orv::AtomicSaveFile>(batch[i].path);
            if (save->IsOpen() && save->Write(encoded.data(), encoded.size()))
                saves[i] = std::move(save);
            else
                failures[i] = orv::LastFileError();
        });
        size_t ready = 0;
        while (ready < count && saves[ready]) ++ready;
        // Only the files that replace one wait for the disk, together; the others need no wait.
        std::vector<orv::AtomicSaveFile*> replacing;
        for (size_t i = 0; i < ready; ++i)
            if (saves[i]->ReplacesAFile()) replacing.push_back(saves[i].get());
        orv::AtomicSaveFile::SyncAll(replacing);
        for (size_t i = 0; i < ready; ++i) {
            if (orv::ReadStopped() || !saves[i]->CommitNew()) return written;
            ++written;
        }
        if (ready < count) {
            if (failures[ready].error) orv::SetFileErrorNote(failures[ready]);
            return written;
        }
    }
    return written;
}

PackedDib LoadPngResource(const std::string& name) { return orv::ReadImageResource("PNG", name, "png", ReadPngFile); }

DeviceBitmap LoadPngResourceBitmap(const std::string& name) {
    PackedDib dib = LoadPngResource(name);
    return dib ? DibToDdb(dib) : DeviceBitmap();
}

DeviceBitmap LoadPngResourceDibSection(const std::string& name) {
    PackedDib dib = LoadPngResource(name);
    return dib ? Dib32ToDibSection(dib) : DeviceBitmap();
}
