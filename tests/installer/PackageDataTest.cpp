// The package data appended to the installer: reading, unpacking and refusing data that overruns.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "installer/CursorFixtures.h"
#include "installer/core/InstallerLanguage.h"
#include "installer/core/PackageData.h"
#include "util/Vtzb.h"

using namespace installertest;
namespace fs = std::filesystem;

namespace {

// Package data is built in memory by the fixtures, parsed back, and then altered to see that bad
// sizes are refused. Parsing is tested first on the bare data, then through the compressed block,
// and last through a whole program file with the block appended. The data starts with the sizes of
// its settings part and cursor part; seven texts and the counted cursors follow. These texts are
// the seven settings, in the order the parser reads them.
const std::vector<std::string> kTexts = {"Neon Set", "(c) 2009 Vantrel", "Ann Author", "http://example.com/",
                                         "Comment",  "",                 ""};

// The cursors differ on purpose: two sizes in one file, an animation of two frames, and a single
// picture. Tests rely on the animated one being at index 1.
std::vector<TestCursor> ThreeCursors() {
    std::vector<Bytes> frames = {MakeCurFile({SolidImage(32, 8, 1)}), MakeCurFile({SolidImage(32, 8, 2)})};
    return {{"Arrow", MakeCurFile({SolidImage(32, 8), SolidImage(48, 32)})},
            {"Busy", MakeAniFile(frames, {}, 2)},
            {"Hand", MakeCurFile({SolidImage(32, 4)})}};
}

}  // namespace

TEST(PackageData, TextsAndCursorsInOrder) {
    const std::vector<TestCursor> cursors = ThreeCursors();
    const Bytes data = MakePackageData(kTexts, cursors);
    auto package = ParsePackageData(data.data(), data.size(), kLangEnglish);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->title, "Neon Set");
    EXPECT_EQ(package->copyright, "(c) 2009 Vantrel");
    EXPECT_EQ(package->author, "Ann Author");
    EXPECT_EQ(package->webAddress, "http://example.com/");
    EXPECT_EQ(package->comment, "Comment");
    ASSERT_EQ(package->cursors.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(package->cursors[i].name, cursors[i].name);
        EXPECT_EQ(package->cursors[i].data, cursors[i].data);
        EXPECT_EQ(package->cursors[i].animated, i == 1);
    }
    // A static cursor yields a picture for each size it holds, an animated one a picture for each
    // step.
    EXPECT_EQ(package->cursors[0].images.size(), 2u);
    EXPECT_EQ(package->cursors[1].images.size(), 2u);
    // What remains after the two four-byte sizes and the settings part. Only the low two bytes of
    // the settings size are read, so the texts must total less than 64 KiB.
    EXPECT_EQ(package->cursorPartSize, data.size() - 8 - (data[0] | data[1] << 8));
}

TEST(PackageData, TitlesNamesAndLanguagePassages) {
    std::vector<std::string> texts = kTexts;
    texts[0] = "";
    // The byte E7 is the Windows-1252 c with cedilla and must come back as UTF-8. The literal is
    // split because the hex escape would otherwise swallow the following "a".
    texts[5] = "All\n#if french\nFran\xE7" "ais\n#endif\nEnd";
    texts[6] = "#ifdefgerman\nDeutsch\n";
    const std::string longName(300, 'n');
    const Bytes data = MakePackageData(texts, {{"Caf\xE9", MakeCurFile({SolidImage(32, 8)})},
                                        {longName, MakeCurFile({SolidImage(32, 8)})},
                                        {"Empty", {}},
                                        {"Broken", Bytes(40, 0)}});
    auto french = ParsePackageData(data.data(), data.size(), kLangFrench);
    ASSERT_TRUE(french);
    // An empty title is replaced by the default one, while an empty licence stays empty.
    EXPECT_EQ(french->title, kDefaultPackageTitle);
    EXPECT_EQ(french->information, "All\nFran\u00e7ais\nEnd");
    EXPECT_EQ(french->licence, "");
    // Undecodable cursors are left out; long names keep their first 263 bytes.
    ASSERT_EQ(french->cursors.size(), 2u);
    EXPECT_EQ(french->cursors[0].name, "Caf\u00e9");
    EXPECT_EQ(french->cursors[1].name, std::string(263, 'n'));

    // The same bytes give a different licence here: passages are chosen when the data is parsed,
    // not when it is packed.
    auto german = ParsePackageData(data.data(), data.size(), kLangGerman);
    EXPECT_EQ(german->information, "All\nEnd");
    EXPECT_EQ(german->licence, "Deutsch\n");
}

TEST(PackageData, OverrunsAreRefused) {
    const Bytes good = MakePackageData(kTexts, ThreeCursors());
    // The settings size locates the cursor part at 8 + s: first the cursor count, then the first
    // name's count, the name and the data size. "Arrow" with its closing zero takes 6 bytes, hence
    // the final + 6 in the last case.
    const uint32_t s = good[0] | good[1] << 8 | good[2] << 16;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"settings size", 0, 0x7FFFFFFF},
        {"cursor size", 4, static_cast<uint32_t>(good.size())},
        {"settings too small for the strings", 0, 10},
        {"string count", 8, 0x10000},
        {"cursor count", 8 + s, 4},
        {"name count", 8 + s + 4, 0xFFFFFFF0},
        {"data size", 8 + s + 4 + 4 + 6, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        // One field is changed at a time in a fresh copy, so each refusal is due to that field
        // alone. The name count 0xFFFFFFF0 would wrap to a small offset if it were added in 32
        // bits.
        PutLe32(bad, c.at, c.value);
        EXPECT_FALSE(ParsePackageData(bad.data(), bad.size(), kLangEnglish)) << c.what;
    }
    // Seven bytes cannot hold the two leading sizes.
    EXPECT_FALSE(ParsePackageData(good.data(), 7, kLangEnglish));
    Bytes cut = good;
    cut.pop_back();
    EXPECT_FALSE(ParsePackageData(cut.data(), cut.size(), kLangEnglish));
    // A cursor part with nothing in it is no error: the list is empty.
    const Bytes none = MakePackageData(kTexts, {});
    auto empty = ParsePackageData(none.data(), none.size(), kLangEnglish);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->cursors.empty());
}

// A few KiB of package that asks for 65,535 pictures of the largest size (16 GiB): refused once the
// budget is spent, after about a thousand pictures, not after all of them.
TEST(PackageData, SmallHostileBlockIsRefusedWithinTheBudget) {
    // One bit per pixel keeps the stored image small, while each decoded picture takes 262,144
    // bytes.
    const CurImage big = {256, 256, 1, MakeDibImage(256, 256, 1, [](int, int) { return 1u; })};
    Bytes manyEntries;
    AppendLe16(manyEntries, 0);
    AppendLe16(manyEntries, 2);
    AppendLe16(manyEntries, 0xFFFF);
    // The image follows the 6-byte header and 65,535 entries of 16 bytes, at 1,048,566. Every
    // entry points to it, so one stored image is asked for 65,535 times.
    const uint32_t imageAt = 6 + 16 * 0xFFFF;
    for (int i = 0; i < 0xFFFF; ++i) {
        // Zero in the width and height bytes of a cursor directory entry means 256.
        for (int k = 0; k < 4; ++k) manyEntries.push_back(0);
        AppendLe32(manyEntries, 0x00040003);
        AppendLe32(manyEntries, static_cast<uint32_t>(big.bytes.size()));
        AppendLe32(manyEntries, imageAt);
    }
    manyEntries.insert(manyEntries.end(), big.bytes.begin(), big.bytes.end());
    const struct {
        const char* what;
        Bytes cursor;
    } cases[] = {
        {"steps of one frame", MakeAniFile({MakeCurFile({big})}, std::vector<uint32_t>(0xFFFF, 0), 0xFFFF)},
        {"directory entries of one image", manyEntries},
    };
    const size_t perImage = 256 * 256 * 4;
    for (const auto& c : cases) {
        // A readable cursor comes first, to show that spending the budget refuses the whole
        // package, whereas an undecodable cursor is merely left out.
        const Bytes data = MakePackageData(kTexts, {{"Arrow", MakeCurFile({SolidImage(32, 8)})}, {"Bomb", c.cursor}});
        auto block = CompressToVtzb(data.data(), data.size());
        ASSERT_TRUE(block);
        EXPECT_LT(block->size(), 4096u) << c.what;
        // The first four bytes of the compressed block are skipped; what follows, U and the zlib
        // stream, has the form stored in a package.
        auto unpacked = UnpackPackageBlock(block->data() + 4, block->size() - 4);
        ASSERT_TRUE(unpacked) << c.what;
        PreviewBudget budget;
        EXPECT_FALSE(ParsePackageData(unpacked->data(), unpacked->size(), kLangEnglish, 0xFFFFFF, &budget)) << c.what;
        EXPECT_TRUE(budget.exceeded) << c.what;
        // The bound leaves room for two pictures beyond the budget, such as the small one in
        // "Arrow".
        EXPECT_LE(budget.imagesBuilt, kMaxPreviewBytes / perImage + 2) << c.what;
        EXPECT_LE(budget.used, kMaxPreviewBytes) << c.what;
    }
    // The same cursor with a handful of steps is a normal package.
    const Bytes fine = MakePackageData(kTexts, {{"Busy", MakeAniFile({MakeCurFile({big})}, {0, 0, 0}, 3)}});
    PreviewBudget budget;
    auto package = ParsePackageData(fine.data(), fine.size(), kLangEnglish, 0xFFFFFF, &budget);
    ASSERT_TRUE(package);
    // The three steps share one frame, yet each is built and charged as its own picture.
    EXPECT_EQ(budget.imagesBuilt, 3u);
    EXPECT_EQ(package->cursors.at(0).images.size(), 3u);
}

TEST(PackageData, ProgramFileWithAppendedBlock) {
    orvtest::TempDir dir;
    const Bytes data = MakePackageData(kTexts, ThreeCursors());
    const Bytes stub = MakeInstallerStub();
    ASSERT_EQ(stub.size(), 2 * kStubAlignment);
    const Bytes file = MakePackageFile(stub, data);
    orvtest::WriteAll(dir / "package", file);
    auto package = LoadPackageData(dir / "package", kLangEnglish);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->cursors.size(), 3u);

    size_t unpacked = 0;
    // Skips the stub and the four bytes of N, so the block begins at U.
    auto bytes = UnpackPackageBlock(file.data() + stub.size() + 4, file.size() - stub.size() - 4, &unpacked);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(unpacked, data.size());

    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"bare installer", stub});
    // Zeros of the stub's length leave the block intact and in place; only the program in front of
    // it is gone.
    cases.push_back({"not a program", MakePackageFile(Bytes(stub.size(), 0), data)});
    cases.push_back({"short count", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(stub.size()) + 3)});
    cases.push_back({"truncated block", Bytes(file.begin(), file.end() - 1)});
    Bytes damaged = file;
    // The byte lies inside the compressed stream, ahead of its four-byte closing checksum.
    damaged[file.size() - 20] ^= 0xFF;
    cases.push_back({"damaged stream", damaged});
    Bytes bigCount = file;
    PutLe32(bigCount, stub.size(), 0xFFFFFFF0);
    cases.push_back({"count beyond the file", bigCount});
    Bytes smallU = file;
    // With U one too small the stream yields more than was announced, which must be refused, not
    // cut short.
    PutLe32(smallU, stub.size() + 4, static_cast<uint32_t>(data.size() - 1));
    cases.push_back({"stream longer than U", smallU});
    for (const Case& c : cases) {
        orvtest::WriteAll(dir / "bad", c.bytes);
        EXPECT_FALSE(LoadPackageData(dir / "bad", kLangEnglish)) << c.what;
    }
    EXPECT_FALSE(LoadPackageData(dir / "missing", kLangEnglish));
}

TEST(PackageData, DefaultDestination) {
    EXPECT_EQ(BuildDefaultDestination("/home/ann/Documents", "My Cursors", "Cursor Library Installation"),
              "/home/ann/Documents/My Cursors/Cursor Library Installation");
    // A trailing slash on the documents folder is not doubled.
    EXPECT_EQ(BuildDefaultDestination("/home/ann/Documents/", "Mes Curseurs", "Set"), "/home/ann/Documents/Mes Curseurs/Set");
    // The title from the package cannot lead out of the folder.
    EXPECT_EQ(BuildDefaultDestination("/d", "My Cursors", "../../etc"), "/d/My Cursors/etc");
}
