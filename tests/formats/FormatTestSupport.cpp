/*
 * Brings bitmaps, test patterns and the readings of Pillow and ImageMagick into one form, RGBA
 * pixels with the top row first, so that the same two difference functions can compare them.
 * Pixels pass to and from the outside programs as headerless RGBA bytes in a temporary directory
 * that lasts for one call. Python scripts go through one runner, which fails at once when no
 * interpreter with Pillow was found. Apart from the pixels, a recorder installs a global progress
 * sink for as long as it lives and copies what arrives into its log.
 */
#include "FormatTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/TestSupport.h"
#include "platform/core/Progress.h"

namespace fmttest {

// A bitmap that GetDibInfo refuses gives an empty picture of width 0, which a caller can test for.
Pixels DibPixels(const PackedDib& dib) {
    Pixels p;
    DibInfo info;
    if (!GetDibInfo(dib, info)) return p;
    p.width = info.width;
    p.height = info.height;
    p.px.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        // Bitmap rows are stored bottom row first: with height 3, picture row 0 is stored row 2.
        const uint8_t* row = dib.Data() + info.bitsOffset + info.rowBytes * static_cast<size_t>(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            Rgba c;
            if (info.bitCount == 24 || info.bitCount == 32) {
                const uint8_t* q = row + (info.bitCount / 8) * x;
                c = {q[2], q[1], q[0], static_cast<uint8_t>(info.bitCount == 32 ? q[3] : 255)};
            } else {
                int index = 0;
                // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of byte
                // 1; at 4 bits, x = 3 is the low half of byte 1.
                if (info.bitCount == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
                else if (info.bitCount == 4) index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
                else index = row[x];
                // An index past the colour table reads as opaque black instead of reading beyond
                // the table.
                RGBQUAD q = index < info.tableColors ? GetDibTableEntry(dib, info, index) : RGBQUAD{};
                c = {q.rgbRed, q.rgbGreen, q.rgbBlue, 255};
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

// Returns -1, which no stored byte can equal, for an unreadable bitmap or another depth. x and y
// are not checked, so they must lie inside the picture.
int DibIndex(const PackedDib& dib, int x, int y) {
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.bitCount != 8) return -1;
    return dib.Data()[info.bitsOffset + info.rowBytes * static_cast<size_t>(info.height - 1 - y) + x];
}

PackedDib MakeDib(const Pixels& pixels, int bitCount) {
    PackedDib dib = CreateDib(pixels.width, pixels.height, static_cast<uint16_t>(bitCount));
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(pixels.width, bitCount);
    for (int y = 0; y < pixels.height; ++y) {
        uint8_t* row = bits + stride * static_cast<size_t>(pixels.height - 1 - y);
        for (int x = 0; x < pixels.width; ++x) {
            const Rgba c = pixels.at(x, y);
            uint8_t* q = row + (bitCount / 8) * x;
            q[0] = c.b;
            q[1] = c.g;
            q[2] = c.r;
            if (bitCount == 32) q[3] = c.a;
        }
    }
    return dib;
}

Pixels Pattern(int width, int height, bool alpha) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.px.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c;
            // The divisor width - 1 makes the last column exactly 255, and max keeps a picture one
            // pixel wide from dividing by zero. At width 19, x = 9 gives 127.
            c.r = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            c.g = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            // The hard edge is a diagonal: at 19 x 7 the sum 26 / 2 is 13, so pixels with x + y
            // below 13 get 40 and the others 200.
            c.b = static_cast<uint8_t>((x + y) < (width + height) / 2 ? 40 : 200);
            // Alpha wraps, which adds jumps: in row 0, x = 36 gives 252 and x = 37 gives 3.
            c.a = alpha ? static_cast<uint8_t>((x * 7 + y * 3) % 256) : 255;
            p.at(x, y) = c;
        }
    return p;
}

// 1000 lies above the largest possible difference, 255, so a size mismatch fails any sensible
// tolerance. Two empty pictures compare as 0, so check first that a reading succeeded.
int MaxDiff(const Pixels& a, const Pixels& b, bool withAlpha) {
    if (a.width != b.width || a.height != b.height) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
        worst = std::max({worst, std::abs(a.px[i].r - b.px[i].r), std::abs(a.px[i].g - b.px[i].g),
                          std::abs(a.px[i].b - b.px[i].b)});
        if (withAlpha) worst = std::max(worst, std::abs(a.px[i].a - b.px[i].a));
    }
    return worst;
}

// Empty pictures also give 1000, which avoids dividing by zero. A single pixel that differs by 3
// in red alone gives 1.0.
double MeanDiff(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height || a.px.empty()) return 1000;
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); ++i)
        sum += std::abs(a.px[i].r - b.px[i].r) + std::abs(a.px[i].g - b.px[i].g) + std::abs(a.px[i].b - b.px[i].b);
    return sum / (3.0 * static_cast<double>(a.px.size()));
}

// The static local makes the search for the interpreter run once per process.
const std::string& Pillow() {
    static const std::string python = orvtest::PythonWithPillow();
    return python;
}

// The script runs from a file, so its quotes and line breaks never pass through the shell. Error
// output is merged into `out`, where a Python traceback can be read.
bool RunPython(const std::string& script, std::string* out) {
    if (Pillow().empty()) return false;
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "script.py", script);
    return orvtest::RunCommand(Pillow() + " " + (dir / "script.py").string() + " 2>&1", out) == 0;
}

Pixels PillowRead(const std::filesystem::path& file) {
    Pixels p;
    orvtest::TempDir dir;
    const auto raw = dir / "pixels.raw";
    std::string out;
    if (!RunPython("from PIL import Image\n"
                   "im = Image.open(r'''" + file.string() + "''').convert('RGBA')\n"
                   "open(r'''" + raw.string() + "''', 'wb').write(im.tobytes())\n"
                   "print(im.size[0], im.size[1])\n",
                   &out))
        return p;
    // The size must be the first thing the script prints, because the scan starts at the beginning
    // of the output.
    if (std::sscanf(out.c_str(), "%d %d", &p.width, &p.height) != 2) return p;
    const std::vector<uint8_t> bytes = orvtest::ReadAll(raw);
    if (bytes.size() != static_cast<size_t>(p.width) * p.height * 4) return Pixels{};
    p.px.resize(static_cast<size_t>(p.width) * p.height);
    // Relies on Rgba being four bytes in the order r, g, b, a; the size check above keeps the copy
    // within px.
    std::memcpy(p.px.data(), bytes.data(), bytes.size());
    return p;
}

Pixels MagickRead(const std::filesystem::path& file) {
    Pixels p;
    orvtest::TempDir dir;
    const auto raw = dir / "pixels.rgba";
    std::string out;
    // The size is asked for separately because the raw output of convert carries none. A failure
    // at any step returns a fresh empty picture, dropping a size already parsed.
    if (orvtest::RunCommand("/usr/bin/identify -format '%w %h' '" + file.string() + "[0]' 2>/dev/null", &out) != 0 ||
        std::sscanf(out.c_str(), "%d %d", &p.width, &p.height) != 2 ||
        orvtest::RunCommand("/usr/bin/convert '" + file.string() + "[0]' -depth 8 rgba:" + raw.string() + " 2>/dev/null") != 0)
        return Pixels{};
    const std::vector<uint8_t> bytes = orvtest::ReadAll(raw);
    if (bytes.size() != static_cast<size_t>(p.width) * p.height * 4) return Pixels{};
    p.px.resize(static_cast<size_t>(p.width) * p.height);
    std::memcpy(p.px.data(), bytes.data(), bytes.size());
    return p;
}

// `saveArgs` is pasted after the file name; when empty, the comma left behind is valid Python.
// Pillow picks the format from the file's extension unless the arguments name one.
bool PillowWrite(const Pixels& pixels, const std::string& mode, const std::filesystem::path& file,
                 const std::string& saveArgs) {
    orvtest::TempDir dir;
    const auto raw = dir / "pixels.raw";
    std::vector<uint8_t> bytes(pixels.px.size() * 4);
    std::memcpy(bytes.data(), pixels.px.data(), bytes.size());
    orvtest::WriteAll(raw, bytes);
    return RunPython("from PIL import Image\n"
                     "im = Image.frombytes('RGBA', (" + std::to_string(pixels.width) + ", " +
                     std::to_string(pixels.height) + "), open(r'''" + raw.string() + "''', 'rb').read())\n"
                     "im.convert('" + mode + "').save(r'''" + file.string() + "''', " +
                     (saveArgs.empty() ? std::string() : saveArgs) + ")\n");
}

namespace {
// Writes straight into the recorder's log through a reference, so the log must outlive the sink.
class RecordingSink : public orv::ProgressSink {
public:
    explicit RecordingSink(ProgressLog& log) : m_log(log) {}
    void Begin(const std::string& text) override {
        ++m_log.begins;
        m_log.texts.push_back(text);
    }
    void Set(uint32_t done, uint32_t total) override {
        ++m_log.sets;
        m_log.lastDone = done;
        m_log.lastTotal = total;
    }
    void End() override { ++m_log.ends; }

private:
    ProgressLog& m_log;
};
// One pointer serves the whole process, so only one ProgressRecorder may be alive at a time.
RecordingSink* g_recorder = nullptr;
}  // namespace

ProgressRecorder::ProgressRecorder() {
    g_recorder = new RecordingSink(log);
    orv::SetProgressSink(g_recorder);
}

ProgressRecorder::~ProgressRecorder() {
    // The sink is detached before it is deleted, so later progress cannot reach a dead object.
    // Afterwards no sink is installed, whatever was set before the recorder.
    orv::SetProgressSink(nullptr);
    delete g_recorder;
    g_recorder = nullptr;
}

}  // namespace fmttest
