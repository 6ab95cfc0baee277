// Image projects: recomposing an image of 20 layers of 1024 x 1024 with varying alpha, in the
// process (no peer), and as whole processes from the file to a flattened picture beside
// ImageMagick's `convert -flatten` and libvips' `vips composite` (over) on the same 20 layers as
// PNG files: both sides inflate 20 deflate streams, compose and write the result.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FormatBench.h"
#include "ProcessBench.h"
#include "formats/PngFile.h"
#include "image/PackedDib.h"
#include "imagedoc/core/ImageObject.h"
#include "platform/core/AtomicSave.h"
#include "util/FileBytes.h"

namespace {

constexpr int kVioSide = 1024, kVioLayers = 20;

// Layer i: bands of colour whose alpha runs across the layer, shifted from layer to layer, so
// that every layer blends with the ones below.
PackedDib VioBenchLayer(int i) {
    PackedDib dib = CreateDib(kVioSide, kVioSide, 32);
    uint8_t* p = dib.Data() + 40;
    for (int y = 0; y < kVioSide; ++y)
        for (int x = 0; x < kVioSide; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(x * 7 + i * 31);
            p[1] = static_cast<uint8_t>(y * 5 + i * 17);
            p[2] = static_cast<uint8_t>((x ^ y) + i * 11);
            p[3] = static_cast<uint8_t>((x + y + i * 13) & 255);
        }
    return dib;
}

struct VioBenchFiles {
    std::filesystem::path vio;
    std::vector<std::filesystem::path> pngs;
};

// The project file and the same layers as PNG files, made once.
const VioBenchFiles& VioFiles() {
    static const VioBenchFiles files = [] {
        VioBenchFiles f;
        ImageObjectFile project;
        project.width = project.height = kVioSide;
        project.images.push_back(std::make_unique<CLayeredImage>());
        for (int i = 0; i < kVioLayers; ++i) {
            const PackedDib layer = VioBenchLayer(i);
            project.images.front()->AddLayer(i, &layer, 0, 0);
            f.pngs.push_back(orvbench::ScratchDir() / ("vio-layer" + std::to_string(100 + i) + ".png"));
            if (WritePngFile(layer, f.pngs.back().string()) != 0) std::abort();
        }
        f.vio = orvbench::ScratchDir() / "layers.vio";
        const auto bytes = WriteImageObject(project);
        if (!bytes || !orv::WriteFileAtomically(f.vio, *bytes)) std::abort();
        return f;
    }();
    return files;
}

// Composing the read project's image again, as every layer change does.
void BM_ImageDocRecompose20Layers(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    ImageObjectFile file;
    if (!orv::ReadFileBytes(VioFiles().vio, bytes) || !ReadImageObject(bytes, file) || file.images.empty()) {
        state.SkipWithError("the project did not read");
        return;
    }
    CLayeredImage& image = *file.images.front();
    for (auto _ : state) {
        image.Recompose();
        benchmark::DoNotOptimize(image.m_dibComposite.Data());
    }
}
BENCHMARK(BM_ImageDocRecompose20Layers)->Unit(benchmark::kMillisecond);

// File to flattened picture, process against process: 0 convert, 1 vips.
void BM_ImageDocFlatten20LayersVsPeer(benchmark::State& state) {
    const VioBenchFiles& f = VioFiles();
    std::string layers;
    for (const auto& png : f.pngs) layers += (layers.empty() ? "" : " ") + png.string();
    const bool vips = state.range(0) == 1;
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " vio-flatten " + orvbench::Quoted(f.vio) + " " +
             orvbench::Quoted(orvbench::ScratchDir() / "ours.bmp");
    if (!vips && orvbench::HasProgram("convert"))
        p.theirs = "convert " + layers + " -background none -flatten " + orvbench::Quoted(orvbench::ScratchDir() / "im.bmp");
    if (vips && orvbench::HasProgram("vips"))
        // Blend mode 2 is "over", for every layer.
        p.theirs = "vips composite '" + layers + "' " + orvbench::Quoted(orvbench::ScratchDir() / "vips.v") + " 2";
    p.counter = vips ? "vs_vips" : "vs_convert";
    orvbench::RunProcessPair(state, p);
}
BENCHMARK(BM_ImageDocFlatten20LayersVsPeer)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
