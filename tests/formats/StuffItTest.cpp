#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "formats/StuffItArchive.h"

namespace {

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

std::vector<uint8_t> Bytes(size_t n, int seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + static_cast<size_t>(seed));
    return b;
}

}  // namespace

TEST(StuffIt, CrcAndBigEndianFields) {
    const std::string digits = "123456789";
    EXPECT_EQ(StuffItCrc16(0, reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xBB3D);
    // The CRC runs on across pieces.
    const uint16_t first = StuffItCrc16(0, reinterpret_cast<const uint8_t*>(digits.data()), 4);
    EXPECT_EQ(StuffItCrc16(first, reinterpret_cast<const uint8_t*>(digits.data()) + 4, 5), 0xBB3D);
    uint8_t b[4];
    WriteU32BE(0x12345678, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
    WriteU16BE(0xABCD, b);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(b[1], 0xCD);
}

TEST(StuffIt, ArchiveLayout) {
    orvtest::TempDir dir;
    const auto one = Bytes(1000, 1), two = Bytes(2000, 2), rsrc = Bytes(77, 3);
    orvtest::WriteAll(dir / "one.ico", one);
    orvtest::WriteAll(dir / "two.icns", two);
    orvtest::WriteAll(dir / "icon.rsrc", rsrc);
    orvtest::WriteAll(dir / "empty.bin", {});
    const std::string longName(80, 'n');
    orvtest::WriteAll(dir / longName, one);
    const std::string d = dir.path().string() + "/";
    // An old archive of that path is replaced, never appended to.
    orvtest::WriteAll(dir / "a.sit", std::vector<uint8_t>(9000, 0xEE));

    ASSERT_EQ(WriteStuffItArchive(d + "a.sit", {d + "one.ico", d + "two.icns"}), 1);
    std::vector<uint8_t> a = orvtest::ReadAll(dir / "a.sit");
    ASSERT_EQ(a.size(), 3246u);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "SIT!");
    EXPECT_EQ(Be16(a, 4), 2);
    EXPECT_EQ(Be32(a, 6), 3246u);
    EXPECT_EQ(std::string(a.begin() + 10, a.begin() + 14), "rLau");
    EXPECT_EQ(a[14], 1);
    // The first entry: name, type, creator, flags, dates, lengths, CRCs, header CRC, data.
    const size_t e = 22;
    EXPECT_EQ(a[e + 2], 7);
    EXPECT_EQ(std::string(a.begin() + e + 3, a.begin() + e + 10), "one.ico");
    EXPECT_EQ(std::string(a.begin() + e + 66, a.begin() + e + 74), "iconVTSL");
    EXPECT_EQ(Be16(a, e + 74), 0x4000);
    EXPECT_EQ(Be32(a, e + 76), 0xB256493Au);
    EXPECT_EQ(Be32(a, e + 84), 0u);
    EXPECT_EQ(Be32(a, e + 88), 1000u);
    EXPECT_EQ(Be32(a, e + 96), 1000u);
    EXPECT_EQ(Be16(a, e + 102), StuffItCrc16(0, one.data(), one.size()));
    EXPECT_EQ(Be16(a, e + 110), StuffItCrc16(0, a.data() + e, 110));
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + e + 112, a.begin() + e + 1112), one);

    // "path|" has a data fork only; "|path" a resource fork only, named after it; an entry whose
    // files are both missing is left out, an empty file gives an entry without forks; long names
    // are cut.
    ASSERT_EQ(WriteStuffItArchive(d + "b.sit", {d + "two.icns|", "|" + d + "icon.rsrc", d + "missing.ico",
                                                d + "empty.bin|" + d + "nothing", d + longName}),
              1);
    const std::vector<uint8_t> b = orvtest::ReadAll(dir / "b.sit");
    EXPECT_EQ(Be16(b, 4), 4);
    ASSERT_EQ(b.size(), 22u + 112 + 2000 + 112 + 77 + 112 + 112 + 1000);
    const size_t r = 22 + 112 + 2000;
    EXPECT_EQ(std::string(b.begin() + r + 3, b.begin() + r + 3 + b[r + 2]), "icon.rsrc");
    EXPECT_EQ(Be32(b, r + 84), 77u);
    EXPECT_EQ(Be32(b, r + 88), 0u);
    EXPECT_EQ(Be16(b, r + 100), StuffItCrc16(0, rsrc.data(), rsrc.size()));
    EXPECT_EQ(Be16(b, r + 102), 0);
    const size_t empty = r + 112 + 77;
    EXPECT_EQ(std::string(b.begin() + empty + 3, b.begin() + empty + 12), "empty.bin");
    EXPECT_EQ(Be32(b, empty + 84) + Be32(b, empty + 88), 0u);
    const size_t l = empty + 112;
    EXPECT_EQ(b[l + 2], 63);
    EXPECT_EQ(std::string(b.begin() + l + 3, b.begin() + l + 66), longName.substr(0, 63));

    // Nothing to pack still gives an archive; a folder that does not exist gives none.
    ASSERT_EQ(WriteStuffItArchive(d + "c.sit", {d + "missing"}), 1);
    EXPECT_EQ(orvtest::ReadAll(dir / "c.sit").size(), 22u);
    EXPECT_EQ(WriteStuffItArchive(d + "no/such/c.sit", {d + "one.ico"}), 0);
}

// A fork of 4 GiB cannot be stored: its entry is left out whole and named with the reason (the
// file is sparse, nothing is read); the header counts what is stored.
TEST(StuffIt, ForksOfFourGigabytesAreRefused) {
    orvtest::TempDir dir;
    const auto big = dir / "big.bin";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 32), 0);
    ::close(fd);
    orvtest::WriteAll(dir / "small.rsrc", Bytes(10, 4));
    orvtest::WriteAll(dir / "kept.ico", Bytes(10, 4));
    std::vector<StuffItLeftOut> leftOut;
    ASSERT_EQ(WriteStuffItArchive((dir / "a.sit").string(),
                                  {big.string() + "|" + (dir / "small.rsrc").string(), (dir / "kept.ico").string()},
                                  &leftOut),
              1);
    const std::vector<uint8_t> a = orvtest::ReadAll(dir / "a.sit");
    ASSERT_EQ(a.size(), 22u + 112 + 10);
    EXPECT_EQ(Be16(a, 4), 1);
    EXPECT_EQ(Be32(a, 6), 22u + 112 + 10);
    EXPECT_EQ(std::string(a.begin() + 22 + 3, a.begin() + 22 + 11), "kept.ico");
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].path, big.string());
    EXPECT_FALSE(leftOut[0].gone);
    EXPECT_NE(leftOut[0].why.find("4 GB"), std::string::npos) << leftOut[0].why;
}

// The Unarchiver lists and unpacks what was written.
TEST(StuffIt, UnarchiverUnpacksTheForks) {
    if (!orvtest::HasProgram("unar") || !orvtest::HasProgram("lsar")) GTEST_SKIP() << "unar is not installed";
    orvtest::TempDir dir;
    const auto data = Bytes(5000, 5), rsrc = Bytes(300, 6);
    orvtest::WriteAll(dir / "pic.icns", data);
    orvtest::WriteAll(dir / "pic.rsrc", rsrc);
    orvtest::WriteAll(dir / "other.ico", Bytes(17, 7));
    const std::string d = dir.path().string() + "/";
    ASSERT_EQ(WriteStuffItArchive(d + "a.sit", {d + "pic.icns|" + d + "pic.rsrc", d + "other.ico"}), 1);
    std::string listing;
    ASSERT_EQ(orvtest::RunCommand("lsar -t '" + d + "a.sit' 2>&1", &listing), 0) << listing;
    EXPECT_NE(listing.find("0 failed"), std::string::npos) << listing;
    ASSERT_EQ(orvtest::RunCommand("unar -q -k visible -o '" + d + "out' '" + d + "a.sit' 2>&1", &listing), 0) << listing;
    EXPECT_EQ(orvtest::ReadAll(dir / "out" / "a" / "pic.icns"), data);
    // The resource fork comes as an AppleDouble file that ends with the fork's bytes.
    const std::vector<uint8_t> appleDouble = orvtest::ReadAll(dir / "out" / "a" / "pic.icns.rsrc");
    ASSERT_GE(appleDouble.size(), rsrc.size());
    EXPECT_EQ(std::vector<uint8_t>(appleDouble.end() - static_cast<std::ptrdiff_t>(rsrc.size()), appleDouble.end()), rsrc);
    EXPECT_EQ(orvtest::ReadAll(dir / "out" / "a" / "other.ico"), Bytes(17, 7));
}
