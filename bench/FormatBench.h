#pragma once
// Shared by the format benchmarks: a 2000 x 2000 picture, a scratch folder, and Pillow timing the
// same work in the same run, so that each benchmark reports its time as a ratio to Pillow's
// ("vs_pillow", below 1 is faster). Without Pillow the ratio is left out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "image/PackedDib.h"

namespace orvbench {

constexpr int kSide = 2000;

// A photo-like 2000 x 2000 picture of `bits` (24 or 32) bits: gradients, edges and some noise.
inline PackedDib TestPicture(int bits) {
    PackedDib dib = CreateDib(kSide, kSide, static_cast<uint16_t>(bits));
    uint8_t* p = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(kSide, bits);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* q = p + stride * static_cast<size_t>(y) + static_cast<size_t>(bits / 8) * x;
            const int noise = static_cast<int>((seed >> 16) & 7);
            q[0] = static_cast<uint8_t>((x * 255 / kSide + noise) & 255);
            q[1] = static_cast<uint8_t>((y * 255 / kSide + noise) & 255);
            q[2] = static_cast<uint8_t>(((x / 50 + y / 50) % 2) ? 220 : 30);
            if (bits == 32) q[3] = static_cast<uint8_t>((x + y) % 256);
        }
    return dib;
}

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "orvbench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
        return std::filesystem::path(templ);
    }();
    return dir;
}

inline const std::string& Python() {
    static const std::string python = [] {
        for (const char* py : {"/usr/bin/python3", "python3"})
            if (std::system((std::string(py) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0) return std::string(py);
        return std::string();
    }();
    return python;
}

// Seconds per operation of a Python statement `op` after `setup` (best of 3 runs of 3), or 0
// without Pillow. Results are kept per key.
inline double PillowSeconds(const std::string& key, const std::string& setup, const std::string& op) {
    static std::map<std::string, double> cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    double seconds = 0;
    if (!Python().empty()) {
        const auto script = ScratchDir() / "time.py";
        std::ofstream(script) << "import timeit\nfrom PIL import Image\n" << setup << "\n"
                              << "t = min(timeit.repeat(lambda: (" << op << "), number=3, repeat=3)) / 3\nprint(t)\n";
        if (FILE* pipe = ::popen((Python() + " " + script.string()).c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
            ::pclose(pipe);
        }
    }
    cache[key] = seconds;
    return seconds;
}

// Runs `work` in the benchmark loop and adds the ratio to Pillow's time for the same work.
template <typename Work>
void RunAgainstPillow(benchmark::State& state, double pillowSeconds, Work work) {
    using Clock = std::chrono::steady_clock;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++runs;
    }
    if (pillowSeconds > 0 && runs > 0) {
        state.counters["vs_pillow"] = (total / static_cast<double>(runs)) / pillowSeconds;
    } else {
        state.SetLabel("Pillow missing: no ratio");
    }
}

// Writes a 2000 x 2000 file with Pillow (for formats the program does not write).
inline bool PillowSave(const std::filesystem::path& file, const std::string& mode, const std::string& args) {
    if (Python().empty()) return false;
    const auto script = ScratchDir() / "save.py";
    std::ofstream(script) << "from PIL import Image\n"
                          << "im = Image.linear_gradient('L').resize((" << kSide << ", " << kSide << "))\n"
                          << "im = Image.merge('RGB', (im, im.rotate(90), im.transpose(Image.FLIP_LEFT_RIGHT)))\n"
                          << "im.convert('" << mode << "').save(r'''" << file.string() << "''', " << args << ")\n";
    return std::system((Python() + " " + script.string()).c_str()) == 0;
}

}  // namespace orvbench
