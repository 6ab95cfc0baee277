// Reading and writing cursor files beside icotool and Pillow on the same files in the same run:
// a 256-format icon (every side from 1 to 256, depths in turn) and a 200-frame animated cursor.
// Ratios below 1 mean we are faster. icotool runs as a whole process (its start included); the
// animated cursor, which neither tool reads, is compared with icotool on a cursor file holding
// the same 200 images. Without a tool its ratio is left out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "FormatBench.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"

namespace {

namespace fs = std::filesystem;

// An image of side s in the writers' form with a plain pattern.
std::unique_ptr<CIconImage> PatternImage(int w, int h, int bits, uint32_t seed) {
    auto image = std::make_unique<CIconImage>();
    const int colors = bits <= 8 ? 1 << bits : 0;
    image->SetFormat(w, h, colors, bits == 32);
    uint8_t* p = image->m_hResource.Data();
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = 2 * h;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biClrUsed = static_cast<uint32_t>(colors);
    WriteDibInfoHeader(p, hdr);
    for (int i = 0; i < colors; ++i) p[40 + 4 * i] = static_cast<uint8_t>(i * 37), p[41 + 4 * i] = static_cast<uint8_t>(i);
    const size_t rest = image->m_hResource.Size() - 40 - 4 * static_cast<size_t>(colors);
    uint8_t* bits0 = p + 40 + 4 * colors;
    for (size_t i = 0; i < rest; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bits0[i] = static_cast<uint8_t>(seed >> 24);
    }
    if (bits == 32) {  // keep the writers' rule: alpha 0 pixels are four zero bytes
        for (size_t i = 0; i + 3 < static_cast<size_t>(w) * h * 4; i += 4)
            if (bits0[i + 3] == 0) bits0[i] = bits0[i + 1] = bits0[i + 2] = 0;
    }
    return image;
}

const IconImageList& IconFormats() {
    static const IconImageList images = [] {
        IconImageList list;
        const int depths[] = {32, 24, 8, 4, 1};
        for (int s = 1; s <= 256; ++s) list.push_back(PatternImage(s, s, depths[s % 5], static_cast<uint32_t>(s)));
        return list;
    }();
    return images;
}

const IconImageList& AniFrames() {
    static const IconImageList images = [] {
        IconImageList list;
        for (int i = 0; i < 200; ++i) {
            list.push_back(PatternImage(48, 48, 32, static_cast<uint32_t>(i + 1)));
            list.back()->m_wRate = static_cast<uint16_t>(1 + i % 9);
        }
        return list;
    }();
    return images;
}

// The icon as .cur (ours) and as .ico (the same bytes with type 1, for Pillow's icon reader).
struct IconFiles {
    fs::path cur, ico, ani, aniAsCur, pngDir;
};
const IconFiles& Files() {
    static const IconFiles files = [] {
        IconFiles f;
        const fs::path dir = orvbench::ScratchDir();
        f.cur = dir / "formats256.cur";
        f.ico = dir / "formats256.ico";
        f.ani = dir / "frames200.ani";
        f.aniAsCur = dir / "frames200.cur";
        f.pngDir = dir / "png256";
        SaveCurFile(f.cur, ImagePointers(IconFormats()));
        std::vector<uint8_t> bytes;
        orv::ReadCursorFileBytes(f.cur, bytes);
        bytes[2] = 1;
        orv::SaveCursorFileBytes(f.ico, bytes);
        SaveAniFile(f.ani, ImagePointers(AniFrames()), "Bench", "Orvanet");
        SaveCurFile(f.aniAsCur, ImagePointers(AniFrames()));
        return f;
    }();
    return files;
}

bool HasIcotool() {
    static const bool has = std::system("icotool --version >/dev/null 2>&1") == 0;
    return has;
}

// Seconds of one run of a shell command (best of 3), kept per key; 0 when it fails.
double ProcessSeconds(const std::string& key, const std::string& command) {
    static std::map<std::string, double> cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
            best = 0;
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || s < best) best = s;
    }
    cache[key] = best;
    return best;
}

// Runs the work and adds the ratios to the tools' times that are known.
template <typename Work>
void RunBeside(benchmark::State& state, const std::map<std::string, double>& tools, Work work) {
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    std::string missing;
    for (const auto& [name, seconds] : tools) {
        if (seconds > 0 && runs > 0)
            state.counters[name] = (total / static_cast<double>(runs)) / seconds;
        else
            missing += (missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty()) state.SetLabel("no ratio: " + missing);
}

std::string Q(const fs::path& p) {
    std::string quoted(1, '\'');
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

// Reading decodes every image to 32 bits with alpha, as a reader that shows them must.
void Read256FormatIcon(benchmark::State& state) {
    const IconFiles& f = Files();
    std::map<std::string, double> tools;
    const fs::path out = orvbench::ScratchDir() / "icotool-x";
    fs::create_directories(out);
    tools["vs_icotool"] = HasIcotool() ? ProcessSeconds("ico-x", "icotool -x -o " + Q(out) + " " + Q(f.ico)) : 0;
    tools["vs_pillow"] = orvbench::PillowSeconds(
        "ico-read", "f = r'''" + f.ico.string() + "'''",
        "[Image.open(f).ico.getimage(s) for s in Image.open(f).ico.sizes()]");
    RunBeside(state, tools, [&] {
        IconImageList images;
        ReadCurIcoFile(f.ico, images);
        for (const auto& image : images) benchmark::DoNotOptimize(image->RenderDib32());
    });
}

void Write256FormatIcon(benchmark::State& state) {
    const IconFiles& f = Files();
    std::map<std::string, double> tools;
    if (HasIcotool() && !fs::exists(f.pngDir)) {
        fs::create_directories(f.pngDir);
        std::system(("icotool -x -o " + Q(f.pngDir) + " " + Q(f.ico) + " >/dev/null 2>&1").c_str());
    }
    tools["vs_icotool"] = HasIcotool() ? ProcessSeconds("ico-c", "icotool -c -o " + Q(orvbench::ScratchDir() / "c.ico") +
                                                                     " " + Q(f.pngDir) + "/*.png")
                                       : 0;
    tools["vs_pillow"] = orvbench::PillowSeconds(
        "ico-write", "im = Image.open(r'''" + f.ico.string() + "''')\nim.size = (256, 256)\nim.load()",
        "im.save(r'''" + (orvbench::ScratchDir() / "pil.ico").string() +
            "''', sizes=[(s, s) for s in range(1, 257)], bitmap_format='bmp')");
    const auto pointers = ImagePointers(IconFormats());
    const fs::path out = orvbench::ScratchDir() / "ours.cur";
    RunBeside(state, tools, [&] { benchmark::DoNotOptimize(SaveCurFile(out, pointers)); });
}

void Read200FrameAni(benchmark::State& state) {
    const IconFiles& f = Files();
    std::map<std::string, double> tools;
    const fs::path out = orvbench::ScratchDir() / "icotool-ani";
    fs::create_directories(out);
    tools["vs_icotool_same_images"] =
        HasIcotool() ? ProcessSeconds("ani-x", "icotool -x -o " + Q(out) + " " + Q(f.aniAsCur)) : 0;
    RunBeside(state, tools, [&] {
        IconImageList steps;
        ReadAniFileImages(f.ani, &steps, false, nullptr, nullptr);
        for (const auto& step : steps) benchmark::DoNotOptimize(step->RenderDib32());
    });
}

void Write200FrameAni(benchmark::State& state) {
    const auto pointers = ImagePointers(AniFrames());
    const fs::path out = orvbench::ScratchDir() / "ours.ani";
    std::map<std::string, double> tools;
    const fs::path pngs = orvbench::ScratchDir() / "icotool-ani";
    tools["vs_icotool_same_images"] =
        HasIcotool() && fs::exists(pngs)
            ? ProcessSeconds("ani-c", "icotool -c -o " + Q(orvbench::ScratchDir() / "c200.cur") + " " + Q(pngs) + "/*.png")
            : 0;
    RunBeside(state, tools, [&] { benchmark::DoNotOptimize(SaveAniFile(out, pointers, "Bench", "Orvanet")); });
}

}  // namespace

BENCHMARK(Read256FormatIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(Write256FormatIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(Read200FrameAni)->Unit(benchmark::kMillisecond);
BENCHMARK(Write200FrameAni)->Unit(benchmark::kMillisecond);
