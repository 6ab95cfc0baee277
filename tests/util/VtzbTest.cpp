/*
 * Checks the VTZB block format and the functions that pack and unpack it in memory, in files,
 * through an open CFile and from program resources. A block is the four letters "VTZB", the
 * unpacked size as four bytes with the lowest first, and then a zlib stream. The tests pack
 * generated data, damage or relabel the block where needed, and compare the outcome byte for byte.
 * Python's zlib serves as an independent reader and writer, so an error made alike in packing and
 * unpacking would still show.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "AllocationProbe.h"
#include "common/TestSupport.h"
#include "platform/core/ResourceStore.h"
#include "util/CFile.h"
#include "util/Vtzb.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Bitmap-like rows: runs of a few colours with some noise.
Bytes ImageLikeBytes(size_t n) {
    std::mt19937 rng(3);
    Bytes b(n);
    // Runs of 64 bytes cycle through 0, 40, 80, 120 and 160, and about one byte in eight gets 0 to
    // 3 added. Byte 130 lies in run 2, so it starts from 80. The largest value is 163, so the cast
    // loses nothing.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i / 64 % 5) * 40 + (rng() % 8 == 0 ? rng() % 4 : 0));
    return b;
}

// Overwrites only the size field, low byte first, and leaves the stream alone: 19999 is 0x4E1F and
// is stored as 1F 4E 00 00. The block must have at least 8 bytes.
void SetDeclaredSize(Bytes& block, uint32_t size) {
    for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

Bytes PackBlock(const Bytes& data) {
    auto block = CompressToVtzb(data.data(), data.size());
    // ASSERT macros return without a value and cannot be used in this function. A failure is
    // recorded here and an empty block is returned, which callers then have to cope with.
    EXPECT_TRUE(block.has_value());
    return block.value_or(Bytes{});
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Vtzb, RoundTripsAnyData) {
    const Bytes inputs[] = {{},
                            {0x42},
                            RandomBytes(100, 1),  // incompressible: still fits, as the capacity is zlib's bound
                            RandomBytes(1 << 20, 2),
                            ImageLikeBytes(3 << 20),
                            Bytes(70000, 0)};
    for (const auto& in : inputs) {
        Bytes block = PackBlock(in);
        ASSERT_GE(block.size(), 8u);
        EXPECT_EQ(std::memcmp(block.data(), "VTZB", 4), 0);
        // The top byte is widened to unsigned before the shift, since a value of 128 or more
        // shifted by 24 would not fit a signed int.
        uint32_t declared = block[4] | block[5] << 8 | block[6] << 16 | static_cast<uint32_t>(block[7]) << 24;
        EXPECT_EQ(declared, in.size());
        auto out = UncompressVtzb(block.data(), block.size());
        ASSERT_TRUE(out.has_value()) << in.size();
        EXPECT_EQ(*out, in);
    }
}

TEST(Vtzb, EmptyDataMakesASixteenByteBlock) {
    Bytes block = PackBlock({});
    // The header takes 8 bytes. An empty zlib stream takes another 8: two of header, two of
    // deflate data and four of checksum.
    ASSERT_EQ(block.size(), 16u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), (Bytes{'V', 'T', 'Z', 'B', 0, 0, 0, 0}));
    auto out = UncompressVtzb(block.data(), block.size());
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->empty());
}

TEST(Vtzb, PythonZlibReadsOurBlocks) {
    orvtest::TempDir dir;
    Bytes data = ImageLikeBytes(300000);
    Bytes block = PackBlock(data);
    orvtest::WriteAll(dir / "b.vtzb", block);
    // A failed assert in the script ends Python with a non-zero exit code, so the command result
    // covers the magic, the stream and the declared size.
    std::string cmd = "/usr/bin/python3 -c \"import sys,zlib,struct; d=open(sys.argv[1],'rb').read(); "
                      "assert d[:4]==b'VTZB'; u=zlib.decompress(d[8:]); "
                      "assert len(u)==struct.unpack('<I',d[4:8])[0]; open(sys.argv[2],'wb').write(u)\" " +
                      (dir / "b.vtzb").string() + " " + (dir / "out.bin").string();
    ASSERT_EQ(orvtest::RunCommand(cmd), 0);
    EXPECT_EQ(orvtest::ReadAll(dir / "out.bin"), data);
}

TEST(Vtzb, WeReadPythonsBlocks) {
    orvtest::TempDir dir;
    std::string cmd = "/usr/bin/python3 -c \"import sys,zlib,struct; u=bytes(range(256))*999; "
                      "open(sys.argv[1],'wb').write(b'VTZB'+struct.pack('<I',len(u))+zlib.compress(u,9))\" " +
                      (dir / "p.vtzb").string();
    ASSERT_EQ(orvtest::RunCommand(cmd), 0);
    auto block = LoadFileToBuffer(dir / "p.vtzb");
    ASSERT_TRUE(block.has_value());
    auto out = UncompressVtzb(block->data(), block->size());
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->size(), 256u * 999u);
    // The source repeats 0 to 255, so each byte must equal its index modulo 256. ASSERT stops at
    // the first mismatch instead of reporting thousands.
    for (size_t i = 0; i < out->size(); ++i) ASSERT_EQ((*out)[i], static_cast<uint8_t>(i % 256));
}

TEST(Vtzb, BadBlocksFail) {
    const Bytes good = PackBlock(ImageLikeBytes(20000));
    // Each entry damages a valid block in one way. Offset 8 is the first byte of the zlib stream
    // and the last byte belongs to its checksum. The data is 20000 bytes long, so a declared 19999
    // is one too few.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"lower-case magic", [](Bytes& b) { std::memcpy(b.data(), "vtzb", 4); }},
        {"other magic", [](Bytes& b) { b[3] = 'C'; }},
        {"shorter than the header", [](Bytes& b) { b.resize(7); }},
        {"header only", [](Bytes& b) { b.resize(8); }},
        {"stream cut short", [](Bytes& b) { b.erase(b.end() - 10, b.end()); }},
        {"stream byte flipped", [](Bytes& b) { b[b.size() / 2] ^= 0x20; }},
        {"checksum broken", [](Bytes& b) { b.back() ^= 0xFF; }},
        {"not a zlib stream", [](Bytes& b) { b[8] = 0x12; }},
        {"declared size smaller than the data", [](Bytes& b) { SetDeclaredSize(b, 19999); }},
        {"declared size zero", [](Bytes& b) { SetDeclaredSize(b, 0); }},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so damage does not add up.
        Bytes b = good;
        c.damage(b);
        EXPECT_FALSE(UncompressVtzb(b.data(), b.size()).has_value()) << c.name;
    }
    EXPECT_FALSE(UncompressVtzb(nullptr, 100).has_value());
}

TEST(Vtzb, LargerDeclaredSizeGivesTheRealLength) {
    Bytes data = ImageLikeBytes(20000);
    Bytes block = PackBlock(data);
    // The declared size acts as an upper limit: with 25000 declared and 20000 bytes in the stream,
    // the result must be cut to 20000.
    SetDeclaredSize(block, 25000);
    auto out = UncompressVtzb(block.data(), block.size());
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, data);
}

TEST(Vtzb, ImplausibleDeclaredSizesAreRefusedBeforeAllocating) {
    // A tiny stream that claims far more than deflate can expand to.
    Bytes small = PackBlock(Bytes(100, 'a'));
    SetDeclaredSize(small, 0xFFFFFFFF);
    {
        // The probe starts after the block is built, so the 1 MiB limit covers just the refused
        // call, not the test's own buffers.
        orvtest::AllocationProbe probe;
        EXPECT_FALSE(UncompressVtzb(small.data(), small.size()).has_value());
        EXPECT_ALLOCATED_LESS_THAN(probe, 1u << 20);
    }
    // One byte more than the ratio allows for this stream, not counting the 8-byte header. The
    // stream itself is intact and a larger declared size is otherwise accepted, so only the ratio
    // check can refuse it.
    SetDeclaredSize(small, static_cast<uint32_t>((small.size() - 8) * kVtzbMaxRatio + 1));
    EXPECT_FALSE(UncompressVtzb(small.data(), small.size()).has_value());

    // A stream long enough for the ratio, but past the absolute cap.
    Bytes big = PackBlock(RandomBytes(600 * 1024, 9));
    SetDeclaredSize(big, static_cast<uint32_t>(kVtzbMaxUnpackedSize + 1));
    {
        orvtest::AllocationProbe probe;
        EXPECT_FALSE(UncompressVtzb(big.data(), big.size()).has_value());
        EXPECT_ALLOCATED_LESS_THAN(probe, 1u << 20);
    }
}

TEST(Vtzb, LoadFileToBuffer) {
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "empty", {});
    // An empty file gives no value, just like a missing one, so callers cannot tell the two apart
    // by the result.
    EXPECT_FALSE(LoadFileToBuffer(dir / "empty").has_value());
    EXPECT_FALSE(LoadFileToBuffer(dir / "missing").has_value());
    Bytes data = RandomBytes(12345, 4);
    orvtest::WriteAll(dir / "data", data);
    auto loaded = LoadFileToBuffer(dir / "data");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, data);
}

TEST(Vtzb, FileFormsReplaceTheTargetOnlyWhenComplete) {
    orvtest::TempDir dir;
    Bytes data = ImageLikeBytes(50000);
    ASSERT_TRUE(CompressToVtzbFile(data.data(), data.size(), dir / "p.vtzb"));
    auto block = LoadFileToBuffer(dir / "p.vtzb");
    ASSERT_TRUE(block.has_value());

    // Known content in the target shows whether a failed call has touched it.
    orvtest::WriteAll(dir / "out.bin", {1, 2, 3});
    Bytes wrongMagic = *block;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(UncompressVtzbToFile(wrongMagic.data(), wrongMagic.size(), dir / "out.bin"));
    // The wrong magic can be seen before unpacking starts, but a flipped byte in the middle only
    // shows once the stream is being read. Output written straight to the target would already
    // have destroyed the old file.
    Bytes corrupt = *block;
    corrupt[corrupt.size() / 2] ^= 0x40;
    EXPECT_FALSE(UncompressVtzbToFile(corrupt.data(), corrupt.size(), dir / "out.bin"));
    EXPECT_FALSE(UncompressVtzbToFile(corrupt.data(), corrupt.size(), dir / "new.bin"));
    EXPECT_EQ(orvtest::ReadAll(dir / "out.bin"), (Bytes{1, 2, 3}));

    ASSERT_TRUE(UncompressVtzbToFile(block->data(), block->size(), dir / "out.bin"));
    EXPECT_EQ(orvtest::ReadAll(dir / "out.bin"), data);
    // The exact list also proves that the failed call did not leave a "new.bin" behind.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"out.bin", "p.vtzb"}));  // no temporary left

    EXPECT_FALSE(CompressToVtzbFile(data.data(), data.size(), dir / "no" / "such" / "folder.vtzb"));
}

TEST(Vtzb, BlocksThroughAnOpenFile) {
    orvtest::TempDir dir;
    Bytes data = ImageLikeBytes(40000);
    {
        CFile f;
        ASSERT_TRUE(f.Open(dir / "c.bin", CFile::modeCreate | CFile::modeReadWrite));
        // Moves the position to 4, so the block has to be written at the current position and not
        // at the start of the file.
        ASSERT_TRUE(f.Write("head", 4));
        ASSERT_TRUE(WriteVtzbToCFile(data.data(), data.size(), f));
        EXPECT_EQ(f.GetPosition(), f.GetLength());
    }
    Bytes file = orvtest::ReadAll(dir / "c.bin");
    ASSERT_GT(file.size(), 12u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "headVTZB");
    Bytes block(file.begin() + 4, file.end());

    EXPECT_FALSE(UncompressVtzbToCFile(block.data(), block.size(), nullptr));
    CFile out;
    ASSERT_TRUE(out.Open(dir / "u.bin", CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("ab", 2));
    ASSERT_TRUE(UncompressVtzbToCFile(block.data(), block.size(), &out));
    // Spoils the magic after a successful write. The refused call must add nothing, so the file
    // still holds "ab" followed by one copy of the data.
    block[0] = 'v';
    EXPECT_FALSE(UncompressVtzbToCFile(block.data(), block.size(), &out));
    out.Close();
    Bytes expected = {'a', 'b'};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(orvtest::ReadAll(dir / "u.bin"), expected);
}

TEST(Vtzb, PayloadResources) {
    // The two lengths, 30000 and 1000, show which source an unpacked resource came from.
    const Bytes installer = ImageLikeBytes(30000), translated = ImageLikeBytes(1000);
    const Bytes programBlock = PackBlock(installer), packBlock = PackBlock(translated);
    Bytes broken = programBlock;
    broken[0] = 'X';
    // The lambdas hold references to the local blocks, so they must be removed before those blocks
    // are destroyed.
    orv::SetProgramResources([&](const ResId& type, const ResId& name) -> std::optional<Bytes> {
        if (type.IsInt() || type.Name() != "VTZB") return std::nullopt;
        if (name == ResId("INSTALLER") || name == ResId("PLUGIN")) return programBlock;
        if (name == ResId("BROKEN")) return broken;
        return std::nullopt;
    });
    orv::SetLanguagePackResources([&](const ResId& type, const ResId& name) -> std::optional<Bytes> {
        if (!type.IsInt() && type.Name() == "VTZB" && name == ResId("PLUGIN")) return packBlock;
        return std::nullopt;
    });
    // Declared after the blocks and therefore destroyed before them. It also clears the providers
    // when an ASSERT leaves the test early, so later tests do not call into dead locals.
    struct Reset {
        ~Reset() {
            orv::SetProgramResources({});
            orv::SetLanguagePackResources({});
        }
    } reset;

    // The size reported is that of the packed block, header included, not of the unpacked data. A
    // missing resource gives 0.
    EXPECT_EQ(GetVtzbResourceSize("INSTALLER"), programBlock.size());
    EXPECT_EQ(GetVtzbResourceSize("PLUGIN"), packBlock.size());  // the language pack comes first
    EXPECT_EQ(GetVtzbResourceSize("MISSING"), 0u);

    orvtest::TempDir dir;
    CFile out;
    ASSERT_TRUE(out.Open(dir / "r.bin", CFile::modeCreate | CFile::modeWrite));
    // An arbitrary start value: the three failing calls must leave it as it is.
    size_t size = 7;
    EXPECT_FALSE(UncompressVtzbResourceToCFile("INSTALLER", nullptr, &size));
    EXPECT_FALSE(UncompressVtzbResourceToCFile("MISSING", &out, &size));
    EXPECT_FALSE(UncompressVtzbResourceToCFile("BROKEN", &out, &size));
    EXPECT_EQ(size, 7u);
    ASSERT_TRUE(UncompressVtzbResourceToCFile("INSTALLER", &out, &size));
    EXPECT_EQ(size, installer.size());
    ASSERT_TRUE(UncompressVtzbResourceToCFile("PLUGIN", &out));
    EXPECT_FALSE(CopyVtzbResourceToCFile("MISSING", &out));
    EXPECT_FALSE(CopyVtzbResourceToCFile("PLUGIN", nullptr));
    // Copying writes the block still packed, unlike the call above that unpacks the same resource.
    ASSERT_TRUE(CopyVtzbResourceToCFile("PLUGIN", &out));
    out.Close();

    // The file must hold the unpacked installer, the unpacked translation and the packed
    // translation, in that order. Anything written by one of the failed calls would break the
    // comparison.
    Bytes expected = installer;
    expected.insert(expected.end(), translated.begin(), translated.end());
    expected.insert(expected.end(), packBlock.begin(), packBlock.end());
    EXPECT_EQ(orvtest::ReadAll(dir / "r.bin"), expected);
}

}  // namespace
