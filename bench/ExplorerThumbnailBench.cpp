// Thumbnails of a generated folder of 2,000 mixed files (cursors, icons, animated cursors, PNG,
// JPEG and BMP pictures) as the File Browser builds them: cold (empty cache) and again from the
// thumbnail cache, with "cached_speedup" the ratio of the two. When vipsthumbnail or
// ImageMagick's mogrify are on the PATH, their time is measured in the same run: "vs_vips" is
// our cold time for the pictures over vipsthumbnail's for them, "vs_mogrify" our cold time for
// the pictures and icons over mogrify's for the same files. "cold_workers_s" is the cold fill as
// the File Browser runs it, on its thumbnail worker threads ("workers" of them), and
// "workers_speedup" the one-thread cold time over it ("workers_cores_used": processor time over
// wall time while the workers ran).
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FormatBench.h"
#include "browse/BrowseSettings.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/IconImage.h"
#include "browse/ExplorerFill.h"
#include "browse/ThumbnailWorkers.h"
#include "formats/ImageLoading.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "image/BmpFile.h"

namespace {

namespace fs = std::filesystem;
using orvbench::ScratchDir;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 2000;

PackedDib Picture(int seed, int w, int h) {
    PackedDib dib = CreateDib(w, h, 24);
    uint8_t* p = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(w, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p + stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            q[0] = static_cast<uint8_t>(x + seed);
            q[1] = static_cast<uint8_t>(y * 3 + seed);
            q[2] = static_cast<uint8_t>((x / 16 + y / 16) % 2 ? 200 : 40);
        }
    return dib;
}

// A 32 x 32 (or 48) true-colour image with alpha, as an icon resource holds it.
std::unique_ptr<CIconImage> CursorImage(int seed, int side) {
    const size_t xorBytes = static_cast<size_t>(side) * side * 4, andBytes = DibRowBytes(side, 1) * side;
    std::vector<uint8_t> data(40 + xorBytes + andBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(side));
    put32(8, static_cast<uint32_t>(2 * side));
    data[12] = 1;
    data[14] = 32;
    put32(20, static_cast<uint32_t>(xorBytes + andBytes));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* q = data.data() + 40 + (static_cast<size_t>(y) * side + x) * 4;
            const bool inside = x < side - y;  // a triangle, like an arrow
            q[0] = static_cast<uint8_t>(x * 8 + seed);
            q[1] = static_cast<uint8_t>(y * 8);
            q[2] = static_cast<uint8_t>(seed * 3);
            q[3] = inside ? 255 : 0;
        }
    auto image = std::make_unique<CIconImage>();
    if (!image->FromIconResource(data.data(), data.size())) std::abort();
    return image;
}

// Kinds of the folder, by index: the three picture formats, then a cursor, an icon and an
// animated cursor.
enum BenchKind { kPng, kJpeg, kBmp, kCur, kIco, kAni, kKinds };

// The folder, made once per process.
const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path d = ScratchDir() / "explorer-mixed";
        fs::create_directories(d);
        for (int i = 0; i < kFiles; ++i) {
            const std::string base = (d / ("item" + std::to_string(i))).string();
            const int kind = i % kKinds;
            if (kind <= kBmp) {
                const PackedDib dib = Picture(i, 320 + i % 7, 240 + i % 5);
                if (kind == kPng) orvbench::Require(WritePngFile(dib, base + ".png") == 0, "a PNG file");
                else if (kind == kJpeg) orvbench::Require(WriteJpegFile(dib, base + ".jpg", 85) == 0, "a JPEG file");
                else orvbench::Require(WriteBmpFile(dib, base + ".bmp") == kBmpWriteOk, "a BMP file");
                continue;
            }
            std::vector<std::unique_ptr<CIconImage>> images;
            for (int f = 0; f < 3; ++f) images.push_back(CursorImage(i + f * 40, f == 2 ? 48 : 32));
            std::vector<const CIconImage*> list;
            for (const auto& image : images) list.push_back(image.get());
            std::vector<uint8_t> bytes;
            if (kind == kAni) {
                if (!WriteAniToMemory(bytes, list, "bench", "")) std::abort();
            } else {
                if (!WriteCurToMemory(bytes, list)) std::abort();
                if (kind == kIco) {
                    // The icon header: type 1, and planes 1 and 32 bits where cursors keep hot spots.
                    bytes[2] = 1;
                    for (size_t e = 0; e < list.size(); ++e) {
                        bytes[6 + 16 * e + 4] = 1, bytes[6 + 16 * e + 5] = 0;
                        bytes[6 + 16 * e + 6] = 32, bytes[6 + 16 * e + 7] = 0;
                    }
                }
            }
            const std::string ext = kind == kCur ? ".cur" : kind == kIco ? ".ico" : ".ani";
            std::FILE* f = std::fopen((base + ext).c_str(), "wb");
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
        }
        // Old enough that no file counts as being written.
        const std::string cmd = "touch -d '1 hour ago' '" + d.string() + "'/*";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return d;
    }();
    return dir;
}

struct BuildTimes {
    double all = 0, pictures = 0, picturesAndIcons = 0;
};

BenchKind KindOf(const std::string& name) {
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "png") return kPng;
    if (ext == "jpg") return kJpeg;
    if (ext == "bmp") return kBmp;
    if (ext == "cur") return kCur;
    if (ext == "ico") return kIco;
    return kAni;
}

BuildTimes BuildAll(bool cached) {
    ExplorerElementList items = ReadFolderElements(Folder().string(), false, {});
    BuildTimes t;
    for (auto& e : items) {
        const auto start = Clock::now();
        if (cached) {
            if (!e->ReadThumbnailCache()) std::abort();
        } else if (!e->LoadThumbnail(false) || e->m_bLoadError) {
            std::abort();
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        const BenchKind kind = KindOf(e->m_strName);
        t.all += s;
        if (kind <= kBmp) t.pictures += s;
        if (kind <= kBmp || kind == kIco) t.picturesAndIcons += s;
    }
    return t;
}

// Processor seconds of the whole process so far (every thread).
double ProcessCpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every file of the folder handed to the thumbnail workers at once; the time until all are back,
// and in *cpu the processor time all threads spent meanwhile.
double BuildAllWithWorkers(CThumbnailWorkers& workers, double* cpu) {
    ExplorerElementList items = ReadFolderElements(Folder().string(), false, {});
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    uint64_t id = 0;
    for (auto& e : items) workers.Submit(id++, 0, *e, false);
    size_t back = 0;
    while (back < items.size()) {
        std::vector<CThumbnailWorkers::Done> done = workers.TakeDone();
        for (const auto& d : done)
            if (!d.element->m_bLoaded || d.element->m_bLoadError) std::abort();
        back += done.size();
        if (done.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *cpu += ProcessCpuSeconds() - cpuStart;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ToolSeconds(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ExplorerThumbnailsColdAndCached(benchmark::State& state) {
    RegisterImageFormatReaders();
    Folder();
    const fs::path cache = ScratchDir() / "explorer-cache";
    double cold = 0, warm = 0, coldPictures = 0, coldPicturesAndIcons = 0, coldWorkers = 0, workersCpu = 0;
    CThumbnailWorkers workers;
    for (auto _ : state) {
        fs::remove_all(cache);
        fs::create_directories(cache);
        g_browseSettings.strPreviewTempDir = cache.string();
        const BuildTimes c = BuildAll(false);
        cold += c.all;
        coldPictures += c.pictures;
        coldPicturesAndIcons += c.picturesAndIcons;
        warm += BuildAll(true).all;
        fs::remove_all(cache);
        fs::create_directories(cache);
        coldWorkers += BuildAllWithWorkers(workers, &workersCpu);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cold_s"] = cold / n;
    state.counters["cold_workers_s"] = coldWorkers / n;
    state.counters["workers"] = workers.Threads();
    state.counters["workers_speedup"] = coldWorkers > 0 ? cold / coldWorkers : 0;
    // Processor time over wall time of the worker fill: how many cores the workers really had.
    state.counters["workers_cores_used"] = coldWorkers > 0 ? workersCpu / coldWorkers : 0;
    state.counters["cached_s"] = warm / n;
    state.counters["cached_speedup"] = warm > 0 ? cold / warm : 0;
    const fs::path out = ScratchDir() / "explorer-tools";
    fs::create_directories(out);
    const std::string dir = "'" + Folder().string() + "'";
    const std::string pictures = dir + "/*.png " + dir + "/*.jpg " + dir + "/*.bmp";
    state.counters["cold_pictures_s"] = coldPictures / n;
    if (std::system("command -v vipsthumbnail >/dev/null 2>&1") == 0) {
        const double vips = ToolSeconds("vipsthumbnail --size 63x52 -o '" + out.string() + "/%s.png' " + pictures + " >/dev/null 2>&1");
        if (vips > 0) state.counters["vs_vips"] = (coldPictures / n) / vips;
    }
    if (std::system("command -v mogrify >/dev/null 2>&1") == 0) {
        const double mogrify =
            ToolSeconds("mogrify -path '" + out.string() + "' -thumbnail 63x52 " + pictures + " " + dir + "/*.ico >/dev/null 2>&1");
        if (mogrify > 0) state.counters["vs_mogrify"] = (coldPicturesAndIcons / n) / mogrify;
    }
}

}  // namespace

BENCHMARK(ExplorerThumbnailsColdAndCached)->Unit(benchmark::kSecond)->Iterations(1);
