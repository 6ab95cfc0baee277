// Editable formats: a picture converted into a format of each depth (as when a cursor is made
// from an image), a floating selection dropped with Preserve Transparency (the pixel-by-pixel
// path), and undo snapshots of a large format.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cursor/CursorObject.h"

namespace {

PackedDib Picture(int w, int h) {
    PackedDib dib = CreateDib(w, h, 32);
    uint8_t* p = GetDibBits(dib.Data());
    for (int i = 0; i < w * h; ++i) {
        const uint32_t v = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        std::memcpy(p + 4 * i, &v, 4);
    }
    return dib;
}

void BM_SetFromDib(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const PackedDib source = Picture(256, 256);
    CCursorObject format(bits, 48, 48, 0, bits == 32);
    for (auto _ : state) benchmark::DoNotOptimize(format.SetFromDib(source, true));
}
BENCHMARK(BM_SetFromDib)->Arg(1)->Arg(4)->Arg(8)->Arg(24)->Arg(32);

void BM_DropWithPreserveTransparency(benchmark::State& state) {
    CCursorObject format(24, 96, 96, 0, false);
    const PackedDib floating = Picture(96, 96);
    for (auto _ : state) {
        format.PasteAlphaDib(PASTE_EDITOR_1TO1, floating, PASTE_PALETTE_KEEP);
        format.DropFloatingSelection();
    }
}
BENCHMARK(BM_DropWithPreserveTransparency);

void BM_UndoSnapshots(benchmark::State& state) {
    CCursorObject format(32, 256, 256, 0, true);
    for (auto _ : state) format.PushUndo();
}
BENCHMARK(BM_UndoSnapshots);

}  // namespace
