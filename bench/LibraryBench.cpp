// Cursor library and program windows, as whole processes beside the outside tools doing the
// nearest work: a library of 500 three-format cursors opened and every 48x48 cell drawn, beside
// wrestool extracting its cursors as .cur files (icotool refuses those files: their directories
// count the hot spot in each image's size, as modules store it); one cursor of a 30 MB program
// (10 MB of it data after the image) replaced and the program written, beside cp.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchCursorImages.h"
#include "ProcessBench.h"
#include "cursor/CurIcoFile.h"
#include "cursor/IconGroup.h"
#include "library/BlankDll.h"
#include "library/CursorLibrary.h"
#include "library/ResourceUpdate.h"
#include "platform/core/AtomicSave.h"

namespace fs = std::filesystem;

namespace {

struct BenchFolder {
    fs::path path;
    BenchFolder() {
        std::random_device seed;
        path = fs::temp_directory_path() / ("orvbench-lib-" + std::to_string(seed()));
        fs::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

// 500 static cursors of 16x16 4-bit, 32x32 8-bit and 48x48 32-bit images.
const fs::path& BenchLibrary() {
    static const fs::path file = [] {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        for (int i = 0; i < 500; ++i) {
            auto group = std::make_unique<CIconGroup>();
            group->AddImage(*orvbench::PatternImage(16, 16, 4, uint32_t(i)));
            group->AddImage(*orvbench::PatternImage(32, 32, 8, uint32_t(i) + 1000));
            group->AddImage(*orvbench::PatternImage(48, 48, 32, uint32_t(i) + 2000));
            group->m_strName = "Cursor " + std::to_string(i + 1);
            groups.push_back(std::move(group));
        }
        std::vector<const CIconGroup*> pointers;
        for (const auto& g : groups) pointers.push_back(g.get());
        const fs::path path = Folder().path / "bench.cul";
        return orv::WriteCursorLibrary(path, pointers).ok() ? path : fs::path();
    }();
    return file;
}

// A PE module with one cursor, a 20 MB resource and 10 MB of data after its image; and a .cur.
struct BenchProgram {
    fs::path file, cursor;
    bool ok = false;
    BenchProgram() {
        file = Folder().path / "program.exe";
        cursor = Folder().path / "new.cur";
        if (!orv::WriteFileAtomically(file, orv::MakeBlankDll())) return;
        const auto image = orvbench::PatternImage(32, 32, 32, 7);
        std::vector<uint8_t> cur;
        const std::vector<const CIconImage*> images = {image.get()};
        if (!WriteCurToMemory(cur, images) || !orv::WriteFileAtomically(cursor, cur)) return;
        orv::ResourceUpdate update;
        std::vector<uint8_t> blob(20u << 20);
        for (size_t i = 0; i < blob.size(); ++i) blob[i] = uint8_t(i * 131 >> 7);
        std::vector<uint8_t> resource = {0, 0, 0, 0};
        resource.insert(resource.end(), cur.begin() + 22, cur.end());
        if (!update.Begin(file, false) || !update.Update(10, 1, 0x409, blob.data(), blob.size()) ||
            !update.Update(1, 1, 0x409, resource.data(), resource.size()) || !update.End(false))
            return;
        std::vector<uint8_t> trailing(10u << 20, 0x5A);
        std::FILE* f = std::fopen(file.c_str(), "ab");
        ok = f && std::fwrite(trailing.data(), 1, trailing.size(), f) == trailing.size();
        if (f) ok = std::fclose(f) == 0 && ok;
    }
};

const BenchProgram& Program() {
    static BenchProgram program;
    return program;
}

void BM_LibraryCellsVsWrestool(benchmark::State& state) {
    const fs::path& library = BenchLibrary();
    if (library.empty()) {
        state.SkipWithError("the library could not be written");
        return;
    }
    const fs::path groups = Folder().path / "groups";
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " cul-cells " + orvbench::Quoted(library);
    if (orvbench::HasProgram("wrestool"))
        p.theirs = "wrestool -x -t 12 -o " + orvbench::Quoted(groups) + " " + orvbench::Quoted(library);
    p.counter = "vs_wrestool";
    p.before = [&] {
        std::error_code ec;
        fs::remove_all(groups, ec);
        fs::create_directories(groups, ec);
    };
    orvbench::RunProcessPair(state, p);
}
BENCHMARK(BM_LibraryCellsVsWrestool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ProgramCursorSaveVsCp(benchmark::State& state) {
    const BenchProgram& program = Program();
    if (!program.ok) {
        state.SkipWithError("the program could not be built");
        return;
    }
    const fs::path out = Folder().path / "saved.exe", copy = Folder().path / "copied.exe";
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " module-cursor " + orvbench::Quoted(program.file) + " " +
             orvbench::Quoted(program.cursor) + " " + orvbench::Quoted(out);
    p.theirs = "cp " + orvbench::Quoted(program.file) + " " + orvbench::Quoted(copy);
    p.counter = "vs_cp";
    p.before = [&] {
        std::error_code ec;
        fs::remove(out, ec);
        fs::remove(copy, ec);
    };
    orvbench::RunProcessPair(state, p);
}
BENCHMARK(BM_ProgramCursorSaveVsCp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
