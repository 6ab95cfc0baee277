// The probe tool picks the reader of files without a signature by their extension.
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"

using namespace fmttest;

TEST(Orvprobe, TargaFilesThatLookLikeCursorHeadersGoToTheTargaReader) {
    orvtest::TempDir dir;
    // An uncompressed true-colour Targa starts 00 00 02 00: reserved 0 and type 2, as a cursor.
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    tga.insert(tga.end(), {10, 20, 30, 40, 50, 60});
    orvtest::WriteAll(dir / "a.tga", tga);
    std::vector<std::filesystem::path> files = {dir / "a.tga"};
    if (!Pillow().empty() && PillowWrite(Pattern(7, 3, false), "RGB", dir / "pil.tga")) files.push_back(dir / "pil.tga");
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string out;
        ASSERT_EQ(orvtest::RunCommand(std::string(ORVPROBE_PATH) + " " + file.string() + " " + (dir / "out").string() +
                                          " 2>&1",
                                      &out),
                  0)
            << out;
        EXPECT_NE(out.find("kind=tga"), std::string::npos) << out;
    }
}
