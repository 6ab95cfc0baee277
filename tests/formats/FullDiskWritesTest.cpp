// The writers that hand a C stream to a codec library, on a disk that fills up while they write:
// each fails, leaves nothing behind, and the save's cause is the disk's ("No space left on
// device"), not lost where the library only saw a short write.
#include <gtest/gtest.h>


#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>

#include "FormatTestSupport.h"
#include "common/SmallDiskMount.h"
#include "common/TestSupport.h"
#include "formats/GifWrite.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "platform/core/AtomicSave.h"

namespace {

// Noise, which no codec packs small.
fmttest::Pixels Noise(int side) {
    fmttest::Pixels p{side, side, std::vector<fmttest::Rgba>(static_cast<size_t>(side) * side)};
    std::mt19937 random(7);
    for (fmttest::Rgba& px : p.px) {
        const uint32_t v = random();
        px = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
    }
    return p;
}

}  // namespace

TEST(FullDiskWrites, EachStreamWriterSaysTheDiskIsFull) {
    orvtest::TempDir dir;
    const std::filesystem::path disk = dir / "disk";
    testdisk::SmallDisk small(disk, 64);
    ASSERT_TRUE(small.mounted) << "needs root for its small disk";
    const PackedDib picture = fmttest::MakeDib(Noise(512), 24);
    ASSERT_TRUE(picture);

    struct Writer {
        const char* name;
        std::function<int(const std::string&)> write;
    } const writers[] = {
        {"out.png", [&](const std::string& path) { return WritePngFile(picture, path); }},
        {"out.jpg", [&](const std::string& path) { return WriteJpegFile(picture, path, 100); }},
        {"out.gif",
         [&](const std::string& path) { return WriteGifFile(picture, path, 256, nullptr, 0, 128, true, true, 0, -1); }},
        {"out.jp2", [&](const std::string& path) { return WriteJpeg2000File(picture, path, 1.0); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        orv::ClearFileError();
        EXPECT_NE(w.write((disk / w.name).string()), 0);
        EXPECT_EQ(orv::LastFileError().error, ENOSPC) << orv::FileErrorWords(orv::LastFileError().error);
        EXPECT_TRUE(std::filesystem::is_empty(disk)) << "a file was left behind";
    }
}
