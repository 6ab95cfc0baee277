// Reading every icon and cursor of a large module (2000 icons, 200 cursors) through the PE
// resource reader in-process, and as whole processes turning every image into a PNG file: our
// bench command beside wrestool plus icotool (vs_wrestool_icotool below 1 means we are faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ProcessBench.h"
#include "library/BlankDll.h"
#include "util/FileBytes.h"
#include "platform/core/AtomicSave.h"
#include "library/LeBytes.h"
#include "library/PeResources.h"
#include "library/ResourceUpdate.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIcons = 2000;
constexpr int kCursors = 200;
constexpr uint16_t kLanguage = 0x409;

// A 16x16 32-bit image as icon and cursor resources hold it: header, colour bits, mask bits.
std::vector<uint8_t> ImageBlock(int seed) {
    std::vector<uint8_t> b(40 + 16 * 16 * 4 + 16 * 4, 0);
    orv::PutLe32(b, 0, 40);
    orv::PutLe32(b, 4, 16);
    orv::PutLe32(b, 8, 32);  // height doubled: colour and mask
    orv::PutLe16(b, 12, 1);
    orv::PutLe16(b, 14, 32);
    for (size_t i = 40; i < 40 + 16 * 16 * 4; ++i) b[i] = uint8_t(i * 31 + seed);
    return b;
}

// A group directory of one image: reserved, type, count, then the 14-byte entry.
std::vector<uint8_t> GroupBlock(uint16_t type, uint16_t imageId, uint32_t imageSize) {
    std::vector<uint8_t> g(6 + 14, 0);
    orv::PutLe16(g, 2, type);
    orv::PutLe16(g, 4, 1);
    g[6] = 16;
    g[7] = 16;
    orv::PutLe16(g, 10, 1);
    orv::PutLe16(g, 12, 32);
    orv::PutLe32(g, 14, imageSize);
    orv::PutLe16(g, 18, imageId);
    return g;
}

struct BenchModule {
    fs::path folder;
    fs::path file;
    bool ok = false;

    BenchModule() {
        std::random_device seed;
        folder = fs::temp_directory_path() / ("orvbench-pe-" + std::to_string(seed()));
        fs::create_directories(folder);
        file = folder / "icons.dll";
        const std::vector<uint8_t> blank = orv::MakeBlankDll();
        if (!orv::WriteFileAtomically(file, blank)) return;
        orv::ResourceUpdate update;
        if (!update.Begin(file, false)) return;
        for (int i = 0; i < kIcons; ++i) {
            const auto image = ImageBlock(i);
            const auto group = GroupBlock(1, uint16_t(i + 1), uint32_t(image.size()));
            update.Update(3, i + 1, kLanguage, image.data(), image.size());
            update.Update(14, i + 1, kLanguage, group.data(), group.size());
        }
        for (int i = 0; i < kCursors; ++i) {
            auto image = ImageBlock(i);
            image.insert(image.begin(), {8, 0, 8, 0});  // hot spot
            const auto group = GroupBlock(2, uint16_t(i + 1), uint32_t(image.size() - 4));
            update.Update(1, i + 1, kLanguage, image.data(), image.size());
            update.Update(12, i + 1, kLanguage, group.data(), group.size());
        }
        ok = update.End(false);
    }
    ~BenchModule() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const BenchModule& Module() {
    static BenchModule module;
    return module;
}

// Every group, then every image each group names: the work of listing a module's icons and cursors.
uint64_t ReadEverything(const fs::path& file, size_t& groups) {
    orv::PeResources module;
    if (!module.ReadFile(file)) return 0;
    uint64_t sum = 0;
    groups = 0;
    for (auto [groupType, imageType] : {std::pair{14, 3}, std::pair{12, 1}}) {
        for (const orv::ResourceId& name : module.Names(groupType)) {
            const orv::PeResource* group = module.Find(groupType, name, 0);
            if (!group) continue;
            const auto dir = module.Data(*group);
            uint16_t count = 0;
            orv::ReadLe16(dir, 4, count);
            for (uint16_t i = 0; i < count; ++i) {
                uint16_t id = 0;
                if (!orv::ReadLe16(dir, 6 + 14 * uint64_t(i) + 12, id)) break;
                if (const orv::PeResource* image = module.Find(imageType, id, group->m_nLanguage)) {
                    for (uint8_t b : module.Data(*image)) sum += b;
                }
            }
            ++groups;
        }
    }
    return sum;
}

// Every image of every group read in-process (no peer).
void BM_PeResourceReadAllIconsAndCursors(benchmark::State& state) {
    const BenchModule& m = Module();
    if (!m.ok) {
        state.SkipWithError("the module could not be built");
        return;
    }
    size_t groups = 0;
    uint64_t sink = 0;
    for (auto _ : state) sink += ReadEverything(m.file, groups);
    benchmark::DoNotOptimize(sink);
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_PeResourceReadAllIconsAndCursors)->Unit(benchmark::kMillisecond);

// Whole processes: our bench command writes every image of every cursor and icon of the module
// as a PNG file; the peer extracts the groups with wrestool and turns them into PNG files with
// icotool.
void BM_ModuleToPngsVsWrestool(benchmark::State& state) {
    const BenchModule& m = Module();
    if (!m.ok) {
        state.SkipWithError("the module could not be built");
        return;
    }
    const fs::path ours = m.folder / "pngs-ours", groups = m.folder / "groups", theirs = m.folder / "pngs-theirs";
    const std::string q = orvbench::Quoted(m.file);
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " module-x " + q + " " + orvbench::Quoted(ours);
    if (orvbench::HasProgram("wrestool") && orvbench::HasProgram("icotool"))
        p.theirs = "wrestool -x --type=14 -o " + orvbench::Quoted(groups) + " " + q + " && wrestool -x --type=12 -o " +
                   orvbench::Quoted(groups) + " " + q + " && icotool -x -o " + orvbench::Quoted(theirs) + " " +
                   orvbench::Quoted(groups) + "/*";
    p.counter = "vs_wrestool_icotool";
    p.before = [&] {
        std::error_code ec;
        for (const fs::path& dir : {ours, groups, theirs}) {
            fs::remove_all(dir, ec);
            fs::create_directories(dir, ec);
        }
    };
    orvbench::RunProcessPair(state, p);
}
BENCHMARK(BM_ModuleToPngsVsWrestool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
