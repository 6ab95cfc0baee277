/*
 * Loads PNG, JPEG and JPEG 2000 pictures that are embedded as program resources, with an in-memory
 * table standing in for the program's own. Test pictures are written to disk by the project's
 * writers, put into the table under a type and a name, and fetched again by the resource loaders.
 * Those loaders go through the temporary folder, which the fixture points at a private directory
 * so that leftovers can be counted.
 */
#include <gtest/gtest.h>

#include <map>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "image/DeviceBitmap.h"
#include "platform/core/Progress.h"
#include "platform/core/ResourceStore.h"
#include "util/TempFiles.h"

using namespace fmttest;

namespace {

// Program resources held in memory, and a private temporary folder, for one test.
class Resources {
public:
    Resources() {
        orv::SetTempFolder(m_temp.path().string() + "/");
        // The callback captures this, so the object must stay where it is and outlive any loading.
        // The key joins type and name, as in PNG/LOGO, and each hit returns a copy of the bytes.
        orv::SetProgramResources([this](const ResId& type, const ResId& name) -> std::optional<std::vector<uint8_t>> {
            auto it = m_items.find(type.Name() + "/" + name.Name());
            if (it == m_items.end()) return std::nullopt;
            return it->second;
        });
    }
    ~Resources() {
        // The callback is withdrawn in the destructor's body, before the members it reads are
        // destroyed. Both settings are global and would otherwise leak into the next test.
        orv::SetProgramResources({});
        orv::SetTempFolder("");
    }
    void Add(const std::string& type, const std::string& name, std::vector<uint8_t> bytes) {
        m_items[type + "/" + name] = std::move(bytes);
    }
    // Files left anywhere in the temporary folder.
    size_t LeftOver() const {
        size_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_temp.path()))
            if (e.is_regular_file()) ++n;
        return n;
    }

private:
    orvtest::TempDir m_temp;
    std::map<std::string, std::vector<uint8_t>> m_items;
};

}  // namespace

TEST(ImageResources, LoadQuietlyThroughATemporaryFileThatIsDeleted) {
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(12, 9, true);
    ASSERT_EQ(WritePngFile(MakeDib(pattern, 32), (dir / "a.png").string()), 0);
    ASSERT_EQ(WriteJpeg2000File(MakeDib(pattern, 32), (dir / "a.jp2").string(), 0), 0);
    ASSERT_EQ(WriteJpegFile(MakeDib(pattern, 24), (dir / "a.jpg").string(), 95), 0);

    Resources res;
    res.Add("PNG", "LOGO", orvtest::ReadAll(dir / "a.png"));
    res.Add("JP2", "PIC", orvtest::ReadAll(dir / "a.jp2"));
    res.Add("JPEG", "PHOTO", orvtest::ReadAll(dir / "a.jpg"));
    ProgressRecorder progress;
    // Switched on beforehand so that silence means something: the loaders must start no progress
    // display and must still leave the flag on.
    g_bShowProgress = true;

    PackedDib png = LoadPngResource("LOGO");
    ASSERT_TRUE(png);
    EXPECT_EQ(MaxDiff(DibPixels(png), pattern, true), 0);
    EXPECT_TRUE(LoadJpeg2000Resource("PIC"));
    EXPECT_TRUE(LoadJpegResource("PHOTO"));
    const DeviceBitmap section = LoadPngResourceDibSection("LOGO");
    EXPECT_FALSE(section.IsNull());
    EXPECT_FALSE(LoadPngResource("MISSING"));
    EXPECT_FALSE(LoadPngResource("PHOTO"));  // a JPEG resource is not a PNG resource

    EXPECT_EQ(progress.log.begins, 0);
    EXPECT_TRUE(g_bShowProgress);
    // Counted after the failed loads too, so those must not leave a file either.
    EXPECT_EQ(res.LeftOver(), 0u);
}

TEST(ImageResources, PaletteFormsUseExactlyThePaletteGiven) {
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(16, 16, true);
    ASSERT_EQ(WriteJpeg2000File(MakeDib(pattern, 32), (dir / "a.jp2").string(), 0), 0);
    ASSERT_EQ(WriteJpegFile(MakeDib(pattern, 24), (dir / "a.jpg").string(), 95), 0);
    Resources res;
    res.Add("JP2", "PIC", orvtest::ReadAll(dir / "a.jp2"));
    res.Add("JPEG", "PHOTO", orvtest::ReadAll(dir / "a.jpg"));

    Palette palette;
    // Red equals the index, so no two entries are alike and a reordered table is noticed. Entry
    // 100, for example, is (100, 188, 155), as 700 & 255 = 188.
    for (int i = 0; i < 256; ++i)
        palette.entries.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>((i * 7) & 255), static_cast<uint8_t>(255 - i), 0});
    PackedDib results[2] = {LoadJpegResourceForPalette("PHOTO", palette),
                            LoadJpeg2000ResourceForPalette("PIC", palette, 0xFFFFFF)};
    for (const PackedDib& dib : results) {
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), 8);
        DibInfo info;
        ASSERT_TRUE(GetDibInfo(dib, info));
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD q = GetDibTableEntry(dib, info, i);
            // ASSERT rather than EXPECT, so a wrong table gives one message and not hundreds.
            ASSERT_EQ(q.rgbRed, palette.entries[static_cast<size_t>(i)].peRed) << i;
            ASSERT_EQ(q.rgbGreen, palette.entries[static_cast<size_t>(i)].peGreen) << i;
            ASSERT_EQ(q.rgbBlue, palette.entries[static_cast<size_t>(i)].peBlue) << i;
        }
    }
}
