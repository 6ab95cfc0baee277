// BMP reading and writing of a large picture (4000 x 3000, 24 bits: a 36 MB file) in-process,
// and the same read-and-write as whole processes: our bench command beside ImageMagick's convert
// on the same file (vs_convert below 1 means we are faster). Without convert the comparison row
// reports only our time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "ProcessBench.h"
#include "image/BmpFile.h"
#include "image/PackedDib.h"
#include "platform/core/Progress.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
public:
    BenchFolder() {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("orvbench-bmp-" + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The source file, written once per process.
const fs::path& SourceFile() {
    static BenchFolder folder;
    static const fs::path file = [] {
        PackedDib dib = CreateDib(kWidth, kHeight, 24);
        uint8_t* bits = GetDibBits(dib.Data());
        const size_t n = DibRowBytes(kWidth, 24) * kHeight;
        uint32_t x = 12345;
        for (size_t i = 0; i < n; ++i) {
            x = x * 1103515245 + 12345;
            bits[i] = static_cast<uint8_t>((i / 3 % kWidth) ^ (x >> 24 & 15));
        }
        const fs::path path = folder / "source.bmp";
        if (WriteBmpFile(dib, path) != kBmpWriteOk) std::abort();  // nothing to time
        return path;
    }();
    return file;
}

void BM_BmpRead(benchmark::State& state) {
    g_bShowProgress = false;
    const fs::path& src = SourceFile();
    for (auto _ : state) {
        PackedDib dib = ReadDibFile(src);
        benchmark::DoNotOptimize(dib.Data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(src)));
}
BENCHMARK(BM_BmpRead)->Unit(benchmark::kMillisecond);

void BM_BmpWrite(benchmark::State& state) {
    g_bShowProgress = false;
    BenchFolder out;
    PackedDib dib = ReadDibFile(SourceFile());
    for (auto _ : state) benchmark::DoNotOptimize(WriteBmpFile(dib, out / "out.bmp"));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(dib.Size()));
}
BENCHMARK(BM_BmpWrite)->Unit(benchmark::kMillisecond);

// Read the file and write it again, as whole processes: our bench command against
// `convert in.bmp BMP3:out.bmp`.
void BM_BmpReadWriteVsConvert(benchmark::State& state) {
    const fs::path& src = SourceFile();
    BenchFolder out;
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " bmp-copy " + orvbench::Quoted(src) + " " + orvbench::Quoted(out / "ours.bmp");
    if (orvbench::HasProgram("convert"))
        p.theirs = "convert " + orvbench::Quoted(src) + " BMP3:" + orvbench::Quoted(out / "theirs.bmp");
    p.counter = "vs_convert";
    orvbench::RunProcessPair(state, p);
}
BENCHMARK(BM_BmpReadWriteVsConvert)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
