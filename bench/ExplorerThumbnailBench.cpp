// Thumbnails of a generated folder of 2,000 pictures (PNG, JPEG and BMP) as
// the File Browser builds them: cold (empty cache) and again from the thumbnail cache, with
// "cached_speedup" the ratio of the two. When vipsthumbnail or ImageMagick's mogrify are on the
// PATH, their time for the same pictures is measured in the same run ("vs_vips", "vs_mogrify":
// our cold time over theirs).
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "FormatBench.h"
#include "browse/BrowseSettings.h"
#include "browse/ExplorerFill.h"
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

// The folder, made once per process; pictures in `pictures`, everything in `all`.
const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path d = ScratchDir() / "explorer";
        fs::create_directories(d);
        for (int i = 0; i < kFiles; ++i) {
            const std::string base = (d / ("item" + std::to_string(i))).string();
            const PackedDib dib = Picture(i, 320 + i % 7, 240 + i % 5);
            switch (i % 3) {
                case 0: WritePngFile(dib, base + ".png"); break;
                case 1: WriteJpegFile(dib, base + ".jpg", 85); break;
                default: WriteBmpFile(dib, base + ".bmp"); break;
            }
        }
        // Old enough that no file counts as being written.
        const std::string cmd = "touch -d '1 hour ago' '" + d.string() + "'/*";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return d;
    }();
    return dir;
}

double BuildAll(bool cached) {
    ExplorerElementList items = ReadFolderElements(Folder().string(), false, {});
    const auto start = Clock::now();
    for (auto& e : items) {
        if (cached) {
            if (!e->ReadThumbnailCache()) std::abort();
        } else {
            e->LoadThumbnail(false);
        }
    }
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
    double cold = 0, warm = 0;
    for (auto _ : state) {
        fs::remove_all(cache);
        fs::create_directories(cache);
        g_browseSettings.strPreviewTempDir = cache.string();
        cold += BuildAll(false);
        warm += BuildAll(true);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cold_s"] = cold / n;
    state.counters["cached_s"] = warm / n;
    state.counters["cached_speedup"] = warm > 0 ? cold / warm : 0;
    const fs::path out = ScratchDir() / "explorer-tools";
    fs::create_directories(out);
    const std::string files = "'" + Folder().string() + "'/*.png '" + Folder().string() + "'/*.jpg '" +
                              Folder().string() + "'/*.bmp";
    if (std::system("command -v vipsthumbnail >/dev/null 2>&1") == 0) {
        const double vips = ToolSeconds("vipsthumbnail --size 63x52 -o '" + out.string() + "/%s.png' " + files + " >/dev/null 2>&1");
        if (vips > 0) state.counters["vs_vips"] = (cold / n) / vips;
    }
    if (std::system("command -v mogrify >/dev/null 2>&1") == 0) {
        const double mogrify = ToolSeconds("mogrify -path '" + out.string() + "' -thumbnail 63x52 " + files + " >/dev/null 2>&1");
        if (mogrify > 0) state.counters["vs_mogrify"] = (cold / n) / mogrify;
    }
}

}  // namespace

BENCHMARK(ExplorerThumbnailsColdAndCached)->Unit(benchmark::kSecond)->Iterations(1);
