// Add Several Image Formats from a 1024 x 1024 32-bit format: the 16 standard formats (48, 32 and
// 16 at 32, 8, 4 and 1 bits; 64, 72, 96 and 128 at 32 bits) resampled with the resize filter and
// reduced to their depths, beside ImageMagick convert making the same sizes and depths from the
// same picture (a PNG) in the same run. Ours is in-process; convert is a whole process, so its
// time of reading the PNG alone (`convert in.png null:`) is taken off before the ratio
// (vs_convert_op_only = ours / (convert making the formats - convert reading the picture)).

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FormatBench.h"
#include "ProcessBench.h"
#include "cursor/NewCursorRequest.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditCommands.h"
#include "formats/PngFile.h"

namespace {

std::string ConvertFormatsCommand(const std::string& png) {
    std::string command = "convert -limit thread 1 " + png;
    for (const StandardFromImageFormat& f : StandardFromImageFormats) {
        const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height) + "!";
        command += " \\( -clone 0 -resize " + size;
        if (f.bitCount == 8) command += " -colors 256";
        if (f.bitCount == 4) command += " -colors 16";
        if (f.bitCount == 1) command += " -monochrome";
        command += " \\)";
    }
    return command + " -delete 0 null:";
}

void BM_AddSeveralFormatsVsConvert(benchmark::State& state) {
    const PackedDib picture = orvbench::TestPicture(32, 1024);
    const std::string png = (orvbench::ScratchDir() / "several.png").string();
    if (WritePngFile(picture, png) != 0) {
        state.SkipWithError("could not write the PNG");
        return;
    }
    std::array<int, 16> all{};
    all.fill(1);
    const bool peer = orvbench::HasProgram("convert");
    std::vector<double> ours, theirs, reading;
    for (auto _ : state) {
        state.PauseTiming();
        CCursorDoc doc(false);
        auto source = std::make_unique<CCursorObject>(32, 1024, 1024, 0, true);
        source->SetFromDib(picture, false);
        doc.m_arrImages.push_back(std::move(source));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int added = editor::AddStandardFormats(doc, 0, all, true);
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (added != 16) state.SkipWithError("not every format was added");
        if (peer) {
            theirs.push_back(orvbench::ProcessSeconds(ConvertFormatsCommand(orvbench::Quoted(png))));
            reading.push_back(orvbench::ProcessSeconds("convert -limit thread 1 " + orvbench::Quoted(png) + " null:"));
        }
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = orvbench::Median(ours) * 1e3;
    if (!peer) {
        state.SetLabel("convert missing: no ratio");
        return;
    }
    const double op = orvbench::Median(theirs) - orvbench::Median(reading);
    state.counters["convert_ms"] = orvbench::Median(theirs) * 1e3;
    state.counters["convert_read_ms"] = orvbench::Median(reading) * 1e3;
    if (op > 0) state.counters["vs_convert_op_only"] = orvbench::Median(ours) / op;
}
BENCHMARK(BM_AddSeveralFormatsVsConvert)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
