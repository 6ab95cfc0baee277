/*
 * Exercises CBufFile against files in a temporary directory: buffered ReadByte, unbuffered Read,
 * Seek and GetLength. The tests watch where one block ends and the next begins by altering the
 * file on disk after the first byte has been read. They also pin what happens past the end of the
 * file and when no file could be opened.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "image/BufFile.h"

namespace {

std::vector<uint8_t> Numbered(size_t n) {
    std::vector<uint8_t> bytes(n);
    // The i / 251 term shifts the pattern slowly so that it does not repeat every 256 bytes: byte
    // 256 is 1792 + 1, stored as 1, while byte 0 is 0.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

void Poke(const std::filesystem::path& file, off_t at, uint8_t value) {
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &value, 1, at), 1);
    ::close(fd);
}

TEST(BufFile, ReadsAheadInBlocksOf32767) {
    orvtest::TempDir dir;
    const auto file = dir / "data";
    const std::vector<uint8_t> bytes = Numbered(70000);
    orvtest::WriteAll(file, bytes);
    CBufFile f;
    ASSERT_TRUE(f.Open(file));
    EXPECT_EQ(f.GetLength(), 70000u);
    EXPECT_EQ(f.ReadByte(), bytes[0]);
    // Changes inside the first block are not seen (it is already buffered); changes in the
    // second block are, once the 32768th byte is read.
    Poke(file, 100, static_cast<uint8_t>(bytes[100] + 1));
    // Index 32767 is the first byte of the second block, since the first block holds indexes 0 to
    // 32766.
    Poke(file, 32767, static_cast<uint8_t>(bytes[32767] + 1));
    for (size_t i = 1; i < 32767; ++i) ASSERT_EQ(f.ReadByte(), bytes[i]) << i;
    EXPECT_EQ(f.ReadByte(), static_cast<uint8_t>(bytes[32767] + 1));
    for (size_t i = 32768; i < 70000; ++i) ASSERT_EQ(f.ReadByte(), bytes[i]) << i;
    EXPECT_EQ(f.ReadByte(), 0);
}

TEST(BufFile, PastTheEndGivesZerosAndSeekStartsOver) {
    orvtest::TempDir dir;
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5, 4, 3, 2, 1, 10};
    orvtest::WriteAll(dir / "ten", bytes);
    CBufFile f;
    ASSERT_TRUE(f.Open(dir / "ten"));
    for (uint8_t b : bytes) EXPECT_EQ(f.ReadByte(), b);
    for (int i = 0; i < 40000; ++i) ASSERT_EQ(f.ReadByte(), 0) << i;  // also across a refill
    EXPECT_EQ(f.Seek(0, CBufFile::begin), 0);
    EXPECT_EQ(f.ReadByte(), 9);
    // Seek returns the new absolute position: two back from the end of ten bytes is 8, where the
    // value 1 is stored.
    EXPECT_EQ(f.Seek(-2, CBufFile::end), 8);
    EXPECT_EQ(f.ReadByte(), 1);
    EXPECT_EQ(f.ReadByte(), 10);
    EXPECT_EQ(f.ReadByte(), 0);

    // A header read unbuffered, then a seek, then bytes.
    EXPECT_EQ(f.Seek(0, CBufFile::begin), 0);
    uint8_t head[3];
    EXPECT_EQ(f.Read(head, 3), 3u);
    EXPECT_EQ(head[2], 7);
    EXPECT_EQ(f.Seek(3, CBufFile::begin), 3);
    EXPECT_EQ(f.ReadByte(), 6);
}

TEST(BufFile, WithoutAFile) {
    CBufFile f;
    EXPECT_FALSE(f.Open("/nonexistent/x"));
    EXPECT_EQ(f.ReadByte(), 0);
    // With no open file, a seek reports -1, while reads and the length fall back to 0.
    EXPECT_EQ(f.Seek(0, CBufFile::begin), -1);
    EXPECT_EQ(f.GetLength(), 0u);
}

}  // namespace
