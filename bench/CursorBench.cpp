// Reading and writing cursor files: a 256-format icon (every side from 1 to 256, depths in turn)
// and a 200-frame animated cursor. In-process rows run beside Pillow in-process; the icotool rows
// are whole processes on both sides (our bench command against icotool). Ratios below 1 mean we
// are faster; without a peer its ratio is left out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "FormatBench.h"
#include "BenchCursorImages.h"
#include "ProcessBench.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"

namespace {

namespace fs = std::filesystem;

const IconImageList& IconFormats() {
    static const IconImageList images = [] {
        IconImageList list;
        const int depths[] = {32, 24, 8, 4, 1};
        for (int s = 1; s <= 256; ++s) list.push_back(orvbench::PatternImage(s, s, depths[s % 5], static_cast<uint32_t>(s)));
        return list;
    }();
    return images;
}

const IconImageList& AniFrames() {
    static const IconImageList images = [] {
        IconImageList list;
        for (int i = 0; i < 200; ++i) {
            list.push_back(orvbench::PatternImage(48, 48, 32, static_cast<uint32_t>(i + 1)));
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
        orvbench::Require(SaveCurFile(f.cur, ImagePointers(IconFormats())), "its cursor file");
        std::vector<uint8_t> bytes;
        orv::ReadCursorFileBytes(f.cur, bytes);
        bytes[2] = 1;
        orvbench::Require(orv::SaveCursorFileBytes(f.ico, bytes), "its icon file");
        orvbench::Require(SaveAniFile(f.ani, ImagePointers(AniFrames()), "Bench", "Orvanet"), "its animated cursor");
        orvbench::Require(SaveCurFile(f.aniAsCur, ImagePointers(AniFrames())), "its cursor file");
        return f;
    }();
    return files;
}

// Reading decodes every image to 32 bits with alpha, as a reader that shows them must. Pillow
// reads the same file in its own process, by turns with ours.
void Read256FormatIcon(benchmark::State& state) {
    const IconFiles& f = Files();
    orvbench::RunAgainstPillow(
        state, "f = r'''" + f.ico.string() + "'''",
        "(lambda ico: [ico.getimage(s) for s in ico.sizes()])(Image.open(f).ico)", [&] {
            IconImageList images;
            ReadCurIcoFile(f.ico, images);
            for (const auto& image : images) benchmark::DoNotOptimize(image->RenderDib32());
        });
}

// Pillow gets the same 256 images to write (append_images), so that it resamples nothing.
void Write256FormatIcon(benchmark::State& state) {
    const IconFiles& f = Files();
    const auto pointers = ImagePointers(IconFormats());
    const fs::path out = orvbench::ScratchDir() / "ours.cur";
    orvbench::RunAgainstPillow(
        state,
        "src = Image.open(r'''" + f.ico.string() + "''')\n"
        "frames = [src.ico.getimage(s) for s in sorted(src.ico.sizes())]\n"
        "sizes = [im.size for im in frames]",
        "frames[-1].save(r'''" + (orvbench::ScratchDir() / "pil.ico").string() +
            "''', sizes=sizes, append_images=frames[:-1], bitmap_format='bmp')",
        [&] { benchmark::DoNotOptimize(SaveCurFile(out, pointers)); });
}

void Read200FrameAni(benchmark::State& state) {
    const IconFiles& f = Files();
    for (auto _ : state) {
        IconImageList steps;
        ReadAniFileImages(f.ani, &steps, false, nullptr, nullptr);
        for (const auto& step : steps) benchmark::DoNotOptimize(step->RenderDib32());
    }
}

void Write200FrameAni(benchmark::State& state) {
    const auto pointers = ImagePointers(AniFrames());
    const fs::path out = orvbench::ScratchDir() / "ours.ani";
    for (auto _ : state) benchmark::DoNotOptimize(SaveAniFile(out, pointers, "Bench", "Orvanet"));
}

// Whole processes beside icotool: extracting every image as a PNG file, and making a file from
// PNG files. icotool reads no animated cursor, so for .ani it works on a .cur of the same 200
// images (and writes one).
std::string Icotool() { return orvbench::HasProgram("icotool") ? "icotool" : ""; }

fs::path FreshDir(const std::string& name) {
    const fs::path dir = orvbench::ScratchDir() / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

// PNG files of the images of `file`, made once by our command.
fs::path PngsOf(const fs::path& file, const std::string& name) {
    const fs::path dir = orvbench::ScratchDir() / name;
    if (!fs::exists(dir))
        std::system((orvbench::BenchCommand() + (file.extension() == ".ani" ? " ani-x " : " ico-x ") +
                     orvbench::Quoted(file) + " " + orvbench::Quoted(dir))
                        .c_str());
    return dir;
}

void ExtractPair(benchmark::State& state, const fs::path& ours, const std::string& op, const fs::path& theirs) {
    const std::string icotool = Icotool();
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " " + op + " " + orvbench::Quoted(ours) + " " +
             orvbench::Quoted(orvbench::ScratchDir() / "x-ours");
    if (!icotool.empty())
        p.theirs = icotool + " -x -o " + orvbench::Quoted(orvbench::ScratchDir() / "x-theirs") + " " +
                   orvbench::Quoted(theirs);
    p.counter = "vs_icotool";
    p.before = [] { FreshDir("x-ours"), FreshDir("x-theirs"); };
    orvbench::RunProcessPair(state, p);
}

void MakePair(benchmark::State& state, const std::string& op, const fs::path& pngs, const std::string& ext) {
    const std::string icotool = Icotool();
    const std::string inputs = " " + orvbench::Quoted(pngs) + "/*.png";
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " " + op + " " + orvbench::Quoted(orvbench::ScratchDir() / ("c-ours" + ext)) + inputs;
    if (!icotool.empty()) p.theirs = icotool + " -c -o " + orvbench::Quoted(orvbench::ScratchDir() / "c-theirs.ico") + inputs;
    p.counter = "vs_icotool";
    orvbench::RunProcessPair(state, p);
}

void ExtractIconVsIcotool(benchmark::State& state) { ExtractPair(state, Files().ico, "ico-x", Files().ico); }
void ExtractAniVsIcotool(benchmark::State& state) { ExtractPair(state, Files().ani, "ani-x", Files().aniAsCur); }
void MakeIconVsIcotool(benchmark::State& state) { MakePair(state, "ico-c", PngsOf(Files().ico, "png256"), ".ico"); }
void MakeAniVsIcotool(benchmark::State& state) { MakePair(state, "ani-c", PngsOf(Files().ani, "png200"), ".ani"); }

}  // namespace

BENCHMARK(Read256FormatIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(Write256FormatIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(Read200FrameAni)->Unit(benchmark::kMillisecond);
BENCHMARK(Write200FrameAni)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractIconVsIcotool)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractAniVsIcotool)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeIconVsIcotool)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeAniVsIcotool)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
