// Alpha compositing of two 1024 x 1024 32-bit pictures and a quarter turn, each timed beside
// ImageMagick doing the same to the same pictures (read from PNG files) in the same iteration.
// The counter orv_over_convert is our time divided by convert's; convert's time includes its
// start-up and the PNG decoding, and it writes to null: so that no encoding is counted. Without
// convert on the PATH only our side runs and the ratio is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "image/AlphaBlend.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "image/RotateFlip.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 1024;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Pixel (x, y) of the two pictures as 0xAARRGGBB: a gradient disc with soft edges over a
// transparent ground, and bars with alpha ramps, as cursor artwork tends to be.
uint32_t Bottom(int x, int y)
{
    const int dx = x - 512, dy = y - 512, d2 = dx * dx + dy * dy;
    if (d2 > 460 * 460)
        return 0;
    const uint32_t a = d2 < 440 * 440 ? 255u : uint32_t(255 * (460 * 460 - d2) / (460 * 460 - 440 * 440));
    return a << 24 | uint32_t(x / 4) << 16 | uint32_t(y / 4) << 8 | 0x80u;
}

uint32_t Top(int x, int y)
{
    if ((x / 64) % 2 == 0)
        return 0;
    return uint32_t(y / 4) << 24 | 0x20u << 16 | uint32_t(255 - x / 4) << 8 | uint32_t(x ^ y) % 256u;
}

uint32_t GreyOf(uint32_t pixel) { return (pixel >> 24) * 0x010101u; }

DeviceBitmap MakeBitmap(uint32_t (*fn)(int, int), bool alphaAsGrey)
{
    DeviceBitmap b = DeviceBitmap::Create(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            b.SetRaw(x, y, alphaAsGrey ? GreyOf(fn(x, y)) : fn(x, y));
    return b;
}

PackedDib MakeDib(uint32_t (*fn)(int, int))
{
    PackedDib dib = CreateDib(kSide, kSide, 32);
    uint8_t* bits = GetDibBits(dib.Data());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t v = fn(x, y);
            uint8_t* p = bits + (size_t(kSide - 1 - y) * kSide + size_t(x)) * 4;
            p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
        }
    return dib;
}

// The PNG files convert reads: a.png (bottom) and b.png (top), made once per run through PAM.
struct Files {
    std::filesystem::path dir;
    bool ready = false;
    ~Files()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};

void WritePam(const std::filesystem::path& file, uint32_t (*fn)(int, int))
{
    std::ofstream out(file, std::ios::binary);
    out << "P7\nWIDTH " << kSide << "\nHEIGHT " << kSide << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t v = fn(x, y);
            const char px[4] = {char(v >> 16), char(v >> 8), char(v), char(v >> 24)};
            out.write(px, 4);
        }
}

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

const Files& ConvertFiles()
{
    static Files files = [] {
        Files f;
        if (Run("command -v convert") != 0)
            return f;
        std::string templ = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            return f;
        f.dir = templ;
        WritePam(f.dir / "a.pam", Bottom);
        WritePam(f.dir / "b.pam", Top);
        const std::string d = "'" + f.dir.string() + "/";
        f.ready = Run("convert " + d + "a.pam' " + d + "a.png'") == 0 && Run("convert " + d + "b.pam' " + d + "b.png'") == 0;
        return f;
    }();
    return files;
}

// Times one convert run; 0 when convert is not there.
double TimeConvert(const std::string& args)
{
    const Files& f = ConvertFiles();
    if (!f.ready)
        return 0;
    const std::string d = "'" + f.dir.string() + "/";
    const auto t0 = Clock::now();
    const int rc = Run("convert " + d + "a.png' " + args + " null:");
    const auto t1 = Clock::now();
    return rc == 0 ? Seconds(t0, t1) : 0;
}

// `prepare` runs untimed before each of our runs (fresh targets for the in-place operations).
template <class Prepare, class Op>
void Compare(benchmark::State& state, const std::string& convertArgs, Prepare&& prepare, Op&& op)
{
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        prepare();
        const auto t0 = Clock::now();
        if (!op())
            state.SkipWithError("operation failed");
        const auto t1 = Clock::now();
        ours += Seconds(t0, t1);
        theirs += TimeConvert(convertArgs);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["orv_over_convert"] = theirs > 0 ? ours / theirs : 0;
    if (theirs == 0)
        state.SetLabel("convert not available: our side only");
}

// The composite of the floating selections: the top pair over the bottom pair with both alphas.
void BM_CompositeOverVsConvert(benchmark::State& state)
{
    const DeviceBitmap topColor = MakeBitmap(Top, false), topAlpha = MakeBitmap(Top, true);
    const DeviceBitmap bottomColor = MakeBitmap(Bottom, false), bottomAlpha = MakeBitmap(Bottom, true);
    const std::string b = "'" + ConvertFiles().dir.string() + "/b.png'";
    DeviceBitmap color, alpha;
    Compare(state, b + " -composite", [&] { color = bottomColor, alpha = bottomAlpha; }, [&] {
        const bool ok = CompositeImageMaskOnDC(color, alpha, 0, 0, kSide, kSide, topColor, topAlpha, true, false, false);
        benchmark::DoNotOptimize(color.Bits());
        return ok;
    });
}
BENCHMARK(BM_CompositeOverVsConvert)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 32-bit packed picture with its alpha drawn onto an opaque bitmap (views, lists, menus).
void BM_AlphaBlendDibVsConvert(benchmark::State& state)
{
    const PackedDib top = MakeDib(Top);
    const DeviceBitmap ground = MakeBitmap(Bottom, false);
    const std::string b = "'" + ConvertFiles().dir.string() + "/b.png'";
    DeviceBitmap target;
    Compare(state, b + " -composite", [&] { target = ground; }, [&] {
        const bool ok = AlphaBlendDibWithOpacity(target, 0, 0, 0, 0, top, 0, 0, 0, 0, 255);
        benchmark::DoNotOptimize(target.Bits());
        return ok;
    });
}
BENCHMARK(BM_AlphaBlendDibVsConvert)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Rotate90VsConvert(benchmark::State& state)
{
    const DeviceBitmap picture = MakeBitmap(Bottom, false);
    Compare(state, "-rotate 90", [] {}, [&] {
        const DeviceBitmap turned = RotateBitmap270(picture);  // 90 degrees clockwise, as -rotate 90
        benchmark::DoNotOptimize(turned.Bits());
        return !turned.IsNull();
    });
}
BENCHMARK(BM_Rotate90VsConvert)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
