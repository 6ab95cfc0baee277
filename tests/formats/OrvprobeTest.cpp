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
    // Width 2, height 1 and 24 bits per pixel need 2 * 1 * 3 = 6 bytes of pixels, which are the
    // six values appended after the 18-byte header.
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    tga.insert(tga.end(), {10, 20, 30, 40, 50, 60});
    orvtest::WriteAll(dir / "a.tga", tga);
    std::vector<std::filesystem::path> files = {dir / "a.tga"};
    // The second file joins only when Pillow is there and its write succeeds; otherwise the loop
    // still runs on the handmade one.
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

// A library cut short is refused, as a cut picture is; the whole library reads.
TEST(Orvprobe, LibrariesCutShortAreRefused) {
    orvtest::TempDir dir;
    const auto corpus = std::filesystem::path(ORV_FUZZ_CORPUS_DIR) / "ModuleCursorsFuzz";
    for (const char* name : {"dll-library.cul", "ne-library.cul"}) {
        const std::vector<uint8_t> whole = orvtest::ReadAll(corpus / name);
        // Above 1024 bytes, half the file is at least 512, so the cuts to three quarters, to half
        // and to 64 bytes are all different and all really shorten it.
        ASSERT_GT(whole.size(), 1024u) << name;
        const struct {
            size_t size;
            int exit;
        } cases[] = {{whole.size(), 0}, {whole.size() * 3 / 4, 1}, {whole.size() / 2, 1}, {64, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(c.size));
            // Each round overwrites the same file, and the name keeps its .cul extension because
            // the probe goes by it.
            orvtest::WriteAll(dir / name, std::vector<uint8_t>(whole.begin(), whole.begin() + c.size));
            std::string out;
            // Both sides are reduced to zero or not zero, so the 1 in the table stands for any
            // failing status.
            EXPECT_EQ(orvtest::RunCommand(std::string(ORVPROBE_PATH) + " " + (dir / name).string() + " " +
                                              (dir / "out").string() + " 2>&1",
                                          &out) != 0,
                      c.exit != 0)
                << out;
        }
    }
}
