#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/FliReader.h"
#include "image/Cdib.h"

using namespace fmttest;

namespace {

using Bytes = std::vector<uint8_t>;

void Le16(Bytes& f, int v) {
    f.push_back(static_cast<uint8_t>(v));
    f.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(Bytes& f, uint32_t v) {
    for (int s = 0; s < 32; s += 8) f.push_back(static_cast<uint8_t>(v >> s));
}

// A chunk whose size field is 6 + the data (or `size` when given).
Bytes Chunk(int type, const Bytes& data, int64_t size = -1) {
    Bytes c;
    Le32(c, static_cast<uint32_t>(size >= 0 ? size : static_cast<int64_t>(6 + data.size())));
    Le16(c, type);
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

Bytes Record(const std::vector<Bytes>& chunks, int type = 0xF1FA) {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes r;
    Le32(r, static_cast<uint32_t>(16 + body.size()));
    Le16(r, type);
    Le16(r, static_cast<int>(chunks.size()));
    r.resize(r.size() + 8, 0);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

Bytes MakeFli(int width, int height, int frames, const std::vector<Bytes>& records, int magic = 0xAF12) {
    Bytes f;
    Le32(f, 0);
    Le16(f, magic);
    Le16(f, frames);
    Le16(f, width);
    Le16(f, height);
    Le16(f, 8);
    Le16(f, 0);
    Le32(f, 70);
    f.resize(128, 0);
    for (const Bytes& r : records) f.insert(f.end(), r.begin(), r.end());
    return f;
}

// A 256-level palette chunk of one packet: `count` colours from index `first` (count 0: 256).
Bytes PaletteChunk(int first, int count, const Bytes& rgb, int type = 4) {
    Bytes d;
    Le16(d, 1);
    d.push_back(static_cast<uint8_t>(first));
    d.push_back(static_cast<uint8_t>(count));
    d.insert(d.end(), rgb.begin(), rgb.end());
    return Chunk(type, d);
}

// A byte-run chunk: each line is one run of its value.
Bytes ByteRunLines(int width, const Bytes& lineValues) {
    Bytes d;
    for (uint8_t v : lineValues) d.insert(d.end(), {1, static_cast<uint8_t>(width), v});
    return Chunk(15, d);
}

struct Files {
    orvtest::TempDir dir;
    std::string Write(const Bytes& bytes, const char* name = "t.flc") {
        orvtest::WriteAll(dir / name, bytes);
        return (dir / name).string();
    }
};

int Index(const PackedDib& dib, int x, int y) { return DibIndex(dib, x, y); }

}  // namespace

TEST(Fli, FirstFrameAndFramesAgreeWithPillow) {
    Files files;
    Bytes colours;
    for (int i = 0; i < 256; ++i) colours.insert(colours.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 9});
    // Frame 1: palette and byte runs; frame 2: a word delta; frame 3: a byte delta (FLI type);
    // frame 4: the ring frame back to frame 1 (a fresh byte run).
    Bytes ss2;
    Le16(ss2, 1);       // one line with packets
    Le16(ss2, 0xFFFF);  // skip one line
    Le16(ss2, 1);       // one packet
    ss2.insert(ss2.end(), {2, 0x01, 77, 78});
    Bytes lc;
    Le16(lc, 3);  // first line 3
    Le16(lc, 1);  // one line
    lc.insert(lc.end(), {1, 1, 0xFE, 99});  // skip 1, two of 99
    const std::vector<Bytes> records = {
        Record({PaletteChunk(0, 0, colours), ByteRunLines(6, {10, 20, 30, 40})}),
        Record({Chunk(7, ss2)}),
        Record({Chunk(12, lc)}),
        Record({ByteRunLines(6, {10, 20, 30, 40})}),
    };
    const std::string path = files.Write(MakeFli(6, 4, 3, records));
    PackedDib first = ReadFliFile(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetDibBitCount(first.Data()), 8);
    EXPECT_EQ(Index(first, 5, 2), 30);
    EXPECT_EQ(DibPixels(first).at(0, 3), (Rgba{40, 215, 9, 255}));

    std::vector<std::unique_ptr<CDIB>> frames;
    ASSERT_EQ(ReadFliFrames(path, frames), 3);
    EXPECT_EQ(MaxDiff(DibPixels(frames[0]->m_hDIB), DibPixels(first)), 0) << "the first frame first";
    EXPECT_EQ(Index(frames[1]->m_hDIB, 2, 1), 77);
    EXPECT_EQ(Index(frames[1]->m_hDIB, 3, 1), 78);
    EXPECT_EQ(Index(frames[1]->m_hDIB, 2, 0), 10);
    EXPECT_EQ(Index(frames[2]->m_hDIB, 1, 3), 99);
    EXPECT_EQ(Index(frames[2]->m_hDIB, 2, 3), 99);
    EXPECT_EQ(Index(frames[2]->m_hDIB, 2, 1), 77) << "changes carry over";

    if (Pillow().empty()) return;
    for (int n = 0; n < 3; ++n) {
        const auto png = files.dir / ("f" + std::to_string(n) + ".png");
        ASSERT_TRUE(RunPython("from PIL import Image\nim = Image.open(r'''" + path + "''')\nim.seek(" +
                              std::to_string(n) + ")\nim.convert('RGB').save(r'''" + png.string() + "''')\n"));
        const Pixels ours = DibPixels(frames[static_cast<size_t>(n)]->m_hDIB);
        EXPECT_EQ(MaxDiff(ours, PillowRead(png)), 0) << "frame " << n;
    }
}

TEST(Fli, RecordsAndChunkPositions) {
    Files files;
    // Stray bytes and a prefix record before the first frame; a palette of one colour (7 data
    // bytes: one pad byte follows); an unknown chunk of odd size (one pad byte); an uncompressed
    // chunk whose size field is wrong but which consumes width x height bytes; a black chunk.
    Bytes prefix = Record({Chunk(99, {1, 2, 3, 4})}, 0xF100);
    Bytes palette = PaletteChunk(3, 1, {63, 0, 32}, 11);
    palette.push_back(0);
    Bytes unknown = Chunk(42, {5, 5, 5});
    unknown.push_back(0);
    Bytes copy = Chunk(16, {1, 2, 3, 4, 5, 6}, 1000);
    Bytes first = Record({palette, unknown, copy});
    Bytes stray = {0xF1, 0xFA, 0xF1, 0x12};
    Bytes noChunks = Record({});
    Bytes black = Record({Chunk(13, {})});
    Bytes file = MakeFli(3, 2, 3, {});
    for (const Bytes* part : {&stray, &prefix, &first, &noChunks, &black}) file.insert(file.end(), part->begin(), part->end());
    const std::string path = files.Write(file);
    PackedDib dib = ReadFliFile(path);
    ASSERT_TRUE(dib);
    EXPECT_EQ(Index(dib, 0, 0), 1);
    EXPECT_EQ(Index(dib, 2, 1), 6);
    const RGBQUAD entry = reinterpret_cast<const RGBQUAD*>(dib.Data() + 40)[3];
    EXPECT_EQ(entry, (RGBQUAD{128, 0, 252, 0})) << "64 levels: 63 becomes 252";

    std::vector<std::unique_ptr<CDIB>> frames;
    ASSERT_EQ(ReadFliFrames(path, frames), 3);
    EXPECT_EQ(Index(frames[0]->m_hDIB, 2, 1), 6);
    EXPECT_EQ(Index(frames[1]->m_hDIB, 2, 1), 6) << "a record with no chunks changes nothing";
    EXPECT_EQ(Index(frames[2]->m_hDIB, 2, 1), 0) << "black";
}

TEST(Fli, FrameCountIsNotTrusted) {
    Files files;
    const Bytes one = Record({ByteRunLines(2, {5, 6})});
    const Bytes two = Record({ByteRunLines(2, {7, 8})});
    std::vector<std::unique_ptr<CDIB>> frames;
    // The header claims 60000 frames; the file holds two records: two images.
    ASSERT_EQ(ReadFliFrames(files.Write(MakeFli(2, 2, 60000, {one, two})), frames), 2);
    EXPECT_EQ(Index(frames[0]->m_hDIB, 0, 1), 6);
    EXPECT_EQ(Index(frames[1]->m_hDIB, 0, 1), 8);
    // A single frame gives that frame.
    frames.clear();
    ASSERT_EQ(ReadFliFrames(files.Write(MakeFli(2, 2, 1, {one})), frames), 1);
    EXPECT_EQ(Index(frames[0]->m_hDIB, 0, 0), 5);
}

// A 2000 x 2000 animation of 70 records that change nothing: the frames stop at the file's
// memory budget, and the count returned is the header's, above the frames read.
TEST(Fli, FramesPastTheBudgetAreCountedNotRead) {
    Files files;
    const std::vector<Bytes> records(70, Record({}));
    std::vector<std::unique_ptr<CDIB>> frames;
    EXPECT_EQ(ReadFliFrames(files.Write(MakeFli(2000, 2000, 70, records)), frames), 70);
    EXPECT_GT(frames.size(), 1u);
    EXPECT_LT(frames.size(), 70u);
}

TEST(Fli, RefusedFiles) {
    Files files;
    const Bytes frame = Record({ByteRunLines(2, {5, 6})});
    EXPECT_FALSE(ReadFliFile(files.Write(MakeFli(2, 2, 1, {frame}, 0xAF13))));
    EXPECT_FALSE(ReadFliFile(files.Write(MakeFli(0, 2, 1, {frame}))));
    EXPECT_FALSE(ReadFliFile(files.Write(Bytes(10, 0))));
    // Cut short: no frame after the header, a frame whose chunk ends early, a file shorter than
    // its header says.
    EXPECT_FALSE(ReadFliFile(files.Write(MakeFli(2, 2, 1, {}))));
    const Bytes whole = MakeFli(2, 2, 1, {frame});
    EXPECT_FALSE(ReadFliFile(files.Write(Bytes(whole.begin(), whole.end() - 2))));
    Bytes sized = whole;
    sized[0] = static_cast<uint8_t>(whole.size() + 1);
    EXPECT_FALSE(ReadFliFile(files.Write(sized)));
    sized[0] = static_cast<uint8_t>(whole.size());
    EXPECT_TRUE(ReadFliFile(files.Write(sized)));
    const Bytes two = MakeFli(2, 2, 2, {frame, Record({ByteRunLines(2, {7, 8})})});
    EXPECT_TRUE(ReadFliFile(files.Write(two)));
    EXPECT_FALSE(ReadFliFile(files.Write(Bytes(two.begin(), two.end() - 3)))) << "the second frame cut";
    std::vector<std::unique_ptr<CDIB>> none;
    EXPECT_EQ(ReadFliFrames(files.Write(Bytes(two.begin(), two.end() - 3)), none), 0);
    EXPECT_FALSE(ReadFliFile((files.dir / "missing.fli").string()));
    std::vector<std::unique_ptr<CDIB>> frames;
    EXPECT_EQ(ReadFliFrames(files.Write(MakeFli(2, 2, 1, {frame}, 0x1234)), frames), 0);
    EXPECT_TRUE(frames.empty());
}

// Data that runs past lines, rows, the image or the chunk is cut off inside the image.
TEST(Fli, DecodersStayInsideTheImage) {
    Files files;
    Bytes lc;
    Le16(lc, 2);    // first line 2 ...
    Le16(lc, 500);  // ... and far more lines than the image has
    lc.insert(lc.end(), {2, 2, 0x80, 7, 250, 3, 1, 2, 3});  // a run of 128 from x = 2; a copy from x = 252
    Bytes ss2;
    Le16(ss2, 3);
    Le16(ss2, 0x8000 | 42);  // last pixel 42
    Le16(ss2, 1);
    ss2.insert(ss2.end(), {3, 0x7F});  // 127 pairs copied from x = 3: cut at the line's end
    ss2.insert(ss2.end(), 254, 5);
    Le16(ss2, 0xC000);                 // skip 16384 lines
    Le16(ss2, 0);
    Bytes brun;
    brun.insert(brun.end(), {0, 0x7F, 1, 0x80});  // a run of 127, then a copy of 128 with 1 byte left
    const std::vector<Bytes> records = {
        Record({PaletteChunk(250, 20, Bytes(60, 1))}),  // indices past 255 are dropped
        Record({Chunk(12, lc)}),
        Record({Chunk(7, ss2)}),
        Record({Chunk(15, brun)}),
        Record({Chunk(7, ss2, 3)}),  // chunk size smaller than its header
    };
    const std::string path = files.Write(MakeFli(5, 3, 5, records));
    std::vector<std::unique_ptr<CDIB>> frames;
    ASSERT_EQ(ReadFliFrames(path, frames), 5);
    EXPECT_EQ(Index(frames[1]->m_hDIB, 4, 2), 7);
    EXPECT_EQ(Index(frames[1]->m_hDIB, 1, 2), 0);
    EXPECT_EQ(Index(frames[2]->m_hDIB, 4, 0), 42) << "last pixel of the line";
    EXPECT_EQ(Index(frames[3]->m_hDIB, 4, 0), 1);
}

// Five frames, each a whole picture of its own, written with and without the closing ring frame
// that players use to loop: both read as the five frames in their order, as Pillow reads them.
TEST(Fli, FiveFramesWithOrWithoutTheRingFrameReadInOrder) {
    Files files;
    Bytes grey;
    for (int i = 0; i < 256; ++i) grey.insert(grey.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    std::vector<Bytes> records;
    for (uint8_t k = 0; k < 5; ++k) {
        const uint8_t v = static_cast<uint8_t>(40 * (k + 1));
        std::vector<Bytes> chunks;
        if (k == 0) chunks.push_back(PaletteChunk(0, 0, grey));
        chunks.push_back(ByteRunLines(4, {v, v, static_cast<uint8_t>(v + 1)}));
        records.push_back(Record(chunks));
    }
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "with the ring frame" : "without the ring frame");
        std::vector<Bytes> written = records;
        if (ring) written.push_back(Record({ByteRunLines(4, {40, 40, 41})}));
        const std::string path = files.Write(MakeFli(4, 3, 5, written), ring ? "ring.fli" : "plain.fli");
        std::vector<std::unique_ptr<CDIB>> frames;
        ASSERT_EQ(ReadFliFrames(path, frames), 5);
        for (size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(Index(frames[k]->m_hDIB, 0, 0), static_cast<int>(40 * (k + 1))) << k;
            EXPECT_EQ(Index(frames[k]->m_hDIB, 3, 2), static_cast<int>(40 * (k + 1) + 1)) << k;
        }
        if (Pillow().empty()) continue;
        for (size_t k = 0; k < frames.size(); ++k) {
            const auto png = files.dir / ("p" + std::to_string(k) + ".png");
            ASSERT_TRUE(RunPython("from PIL import Image\nim = Image.open(r'''" + path + "''')\nim.seek(" +
                                  std::to_string(k) + ")\nim.convert('RGB').save(r'''" + png.string() + "''')\n"));
            EXPECT_EQ(MaxDiff(DibPixels(frames[k]->m_hDIB), PillowRead(png)), 0) << "frame " << k;
        }
    }
}
