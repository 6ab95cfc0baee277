// The drawing tools on a 1024 x 1024 32-bit format: a 200-point brush stroke at opacity 128
// (every move re-blends the whole stroke, the release renders it smoothed), flood fill and
// gradients, each next to Pillow (ImageDraw, timed inside its Python process) doing comparable
// work in the same run ("vs_pillow": below 1 is faster). The stroke's ratio is its release (the
// finished stroke rendered once) against Pillow's one polyline ("release_vs_pillow"); the angle
// gradient has no like peer, so Pillow's linear gradient is shown as "pillow_ms" without a ratio. ImageMagick's whole convert process for
// the same picture is shown beside them ("convert_process_ms"), not as a ratio: it includes its
// start-up and cannot be compared with an in-memory call. The time per move on a 256 x 256
// format is reported as "ms_per_move" (goal: under 16).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FormatBench.h"
#include "cursor/CursorObject.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/DrawToolView.h"
#include "tools/ToolFill.h"
#include "tools/ToolRaster.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchView : public CDrawToolView {
public:
    BenchView(int side, bool smooth) : m_smooth(smooth) {
        format = std::make_unique<CCursorObject>(32, side, side, 0, true);
        format->CreateEmptyBitmaps();
    }
    CCursorObject* GetCurrentFormat() override { return format.get(); }
    CPoint GetImagePoint() const override { return {-1, -1}; }
    bool IsRightButton() const override { return false; }
    int GetZoom() const override { return 1; }
    int GetFillMode() const override { return fillMode; }
    bool IsReflectedFill() const override { return false; }
    int GetBrushShape() const override { return BRUSH_CIRCLE_XLARGE; }  // nine pixels wide
    bool IsSmoothEdges() const override { return m_smooth; }
    void GetGradientExtent(int& f, int& t, int& f2, int& t2) const override {
        f = f2 = 0, t = t2 = format->m_nWidth - 1;
    }
    int GetPreviousTool() const override { return 0; }
    void SetCurrentTool(int) override {}
    Rect GetPreviewRect() const override { return {}; }
    void SetPreviewRect(const Rect&) override {}
    void PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap&, const Rect*) override {
        benchmark::DoNotOptimize(image.Bits());
    }
    void DrawRubberBand(const Rect&) override {}
    void PreviewShape() override {}
    void RemoveShapePreview() override {}
    void SetToolBounds(const Rect*) override {}
    void ShowSelectionStatus(const Rect*) override {}
    void ApplyFloatingSelection() override {}
    void DropFloatingSelection() override {}
    void RefreshViews() override {}
    void SetModified() override {}
    void InvalidateView() override {}
    void UpdateNow() override {}
    void CaptureMouse(bool) override {}

    std::unique_ptr<CCursorObject> format;
    int fillMode = 0;

private:
    bool m_smooth;
};

struct Tools {
    ColorBarModel model;
    Tools() {
        model.m_swatches.ResetToDefault();
        model.FinishStartup();
        model.SetColor(ColorBarModel::FG, RGB(255, 0, 0), 128);
        model.SetColor(ColorBarModel::BG, RGB(0, 0, 255), 255);
        SetColorBarModel(&model);
        CreateDrawTools();
    }
};
Tools& GetTools() {
    static Tools tools;
    return tools;
}

// 200 points on a loop that crosses itself, scaled to the side.
std::vector<CPoint> StrokePoints(int side) {
    std::vector<CPoint> pts;
    for (int i = 0; i < 200; ++i) {
        const double t = i * 2 * M_PI / 199;
        pts.push_back({static_cast<int>(side / 2 + side * 0.4 * std::sin(2 * t)),
                       static_cast<int>(side / 2 + side * 0.4 * std::sin(3 * t))});
    }
    return pts;
}

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Best of three runs of a shell command, in seconds; 0 when convert is missing or fails.
// Pillow's median seconds for `op` after `setup`, in a Python process of its own; 0 without Pillow.
double PillowSeconds(const std::string& setup, const std::string& op) {
    orvbench::PillowPeer peer(setup, op);
    std::vector<double> runs;
    for (int i = 0; i < 3 && peer.ok(); ++i) runs.push_back(peer.Time());
    return peer.ok() && !runs.empty() ? orvbench::Median(runs) : 0;
}

double ConvertSeconds(const std::string& args) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) return 0;
    const std::string command = "convert " + args + " >/dev/null 2>&1";
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0) return 0;
        best = std::min(best, Since(t0));
    }
    return best;
}

// `like` false: Pillow does other work than ours (no peer draws the same thing), so its time is
// shown beside ours without a ratio.
void Ratios(benchmark::State& state, double ours, double pillow, double convert, bool like = true) {
    state.counters["ours_ms"] = ours * 1000;
    if (pillow > 0 && like) state.counters["vs_pillow"] = ours / pillow;
    if (pillow > 0 && !like) state.counters["pillow_ms"] = pillow * 1000;
    if (convert > 0) state.counters["convert_process_ms"] = convert * 1000;
    if (pillow <= 0) state.SetLabel("Pillow missing: no ratio");
    if (pillow > 0 && !like) state.SetLabel("no like peer: Pillow's time shown without a ratio");
}

void BM_BrushStroke200(benchmark::State& state) {
    Tools& tools = GetTools();
    (void)tools;
    const int side = static_cast<int>(state.range(0));
    const std::vector<CPoint> pts = StrokePoints(side);
    double best = 1e9, perMove = 0, release = 0;
    for (auto _ : state) {
        BenchView view(side, true);
        CDrawTool& brush = *g_pDrawTools[TOOL_BRUSH];
        const auto t0 = Clock::now();
        brush.BeginDrag(&view, pts[0].x, pts[0].y, false);
        for (size_t i = 1; i < pts.size(); ++i) brush.Drag(pts[i].x, pts[i].y);
        const double moves = Since(t0);
        const auto t1 = Clock::now();
        brush.EndDrag();
        const double end = Since(t1);
        const double total = Since(t0);
        state.SetIterationTime(total);
        if (total < best) best = total, perMove = moves / static_cast<double>(pts.size()), release = end;
    }
    state.counters["ms_per_move"] = perMove * 1000;
    state.counters["release_ms"] = release * 1000;
    if (side != 1024) return;
    std::string points, polyline;
    for (const CPoint& p : pts) {
        points += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "),";
        polyline += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    }
    const double pillow = PillowSeconds(
        "from PIL import ImageDraw\nim = Image.new('RGBA', (1024, 1024), (0, 0, 0, 0))\nd = ImageDraw.Draw(im)\npts = [" + points + "]",
        "d.line(pts, fill=(255, 0, 0, 128), width=9)");
    const double convert = ConvertSeconds("-size 1024x1024 xc:none -fill none -stroke 'rgba(255,0,0,0.5)' -strokewidth 9 "
                                          "-draw 'polyline " + polyline + "' null:");
    // Like with like: the release renders the finished stroke once, as Pillow draws the polyline
    // once; the 200 live moves before it have no peer.
    Ratios(state, release, pillow, convert);
    state.counters["ours_ms"] = best * 1000;
    if (const auto ratio = state.counters.find("vs_pillow"); ratio != state.counters.end()) {
        state.counters["release_vs_pillow"] = ratio->second;
        state.counters.erase("vs_pillow");
    }
}
BENCHMARK(BM_BrushStroke200)->Arg(256)->Arg(1024)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Grey with a black square frame; the fill from a corner takes everything outside the frame.
void BM_FloodFill(benchmark::State& state) {
    GetTools();
    const int side = 1024;
    const bool smooth = state.range(0) != 0;
    double best = 1e9;
    for (auto _ : state) {
        BenchView view(side, smooth);
        view.format->m_bmpImage.FillRaw(view.format->m_bmpImage.Bounds(), 0x00646464);
        view.format->m_bmpMask.FillRaw(view.format->m_bmpMask.Bounds(), 0x00FFFFFF);
        for (int k = 0; k < 4; ++k)
            for (const Rect& r : {Rect(256, 254 + k, 768, 255 + k), Rect(256, 766 + k, 768, 767 + k),
                                  Rect(254 + k, 256, 255 + k, 768), Rect(766 + k, 256, 767 + k, 768)})
                view.format->m_bmpImage.FillRaw(r, 0);
        const auto t0 = Clock::now();
        g_pDrawTools[TOOL_FLOOD_FILL]->BeginDrag(&view, 10, 10, false);
        g_pDrawTools[TOOL_FLOOD_FILL]->EndDrag();
        const double t = Since(t0);
        state.SetIterationTime(t);
        best = std::min(best, t);
    }
    const std::string input = (orvbench::ScratchDir() / "fill.bmp").string();
    std::system(("convert -size 1024x1024 xc:'rgb(100,100,100)' -fill none -stroke black -strokewidth 4 "
                 "-draw 'rectangle 256,256 767,767' '" + input + "' >/dev/null 2>&1").c_str());
    const double pillow = PillowSeconds(
        "from PIL import ImageDraw\nbase = Image.new('RGBA', (1024, 1024), (100, 100, 100, 255))\n"
                     "ImageDraw.Draw(base).rectangle((254, 254, 769, 769), outline=(0, 0, 0, 255), width=4)",
        "ImageDraw.floodfill(base.copy(), (10, 10), (0, 255, 0, 255), thresh=29)");
    const double convert =
        ConvertSeconds("'" + input + "' -fuzz 11% -fill green -draw 'color 10,10 floodfill' null:");
    Ratios(state, best, pillow, convert);
}
BENCHMARK(BM_FloodFill)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Gradient(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DeviceBitmap g = BuildGradientBitmap(1023, 1023, RGB(255, 0, 0), RGB(0, 0, 255), mode, nullptr);
        benchmark::DoNotOptimize(g.Bits());
        const double t = Since(t0);
        state.SetIterationTime(t);
        best = std::min(best, t);
    }
    const bool radial = mode == FILL_RADIAL;
    const double pillow = PillowSeconds(
        "",
        radial ? "Image.radial_gradient('L').resize((1024, 1024))" : "Image.linear_gradient('L').resize((1024, 1024))");
    const double convert =
        ConvertSeconds(std::string("-size 1024x1024 ") + (radial ? "radial-gradient:" : "gradient:") + "red-blue null:");
    // Neither peer has an angle (conic) gradient: theirs is shown beside ours without a ratio.
    Ratios(state, best, pillow, convert, mode != FILL_ANGLE);
}
BENCHMARK(BM_Gradient)->Arg(FILL_VERTICAL)->Arg(FILL_RADIAL)->Arg(FILL_ANGLE)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
