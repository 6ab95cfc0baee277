// The export plug-in driven by a host: its selectors, the image (or its selection) handed over in
// strips and read back by the program's own reader, and what stops a transfer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/SmallDiskMount.h"
#include "devices/OvpsFile.h"
#include "image/PackedDib.h"
#include "plugins/ExportHost.h"
#include "plugins/PluginTestEnvironment.h"
#include "plugins/transfer/TransferFile.h"

using namespace plugintest;
namespace fs = std::filesystem;

namespace {

// The three factors differ so that swapped planes or a shifted row or column shows up as wrong
// values. The cast keeps the low byte: x 10, y 20, plane 2 gives 70 + 260 + 122 = 452, stored as
// 196.
uint8_t PlaneValue(int32_t x, int32_t y, int plane) { return static_cast<uint8_t>(x * 7 + y * 13 + plane * 61); }

// The pixel the program should see for the host's pixel: B, G, R, A as its bitmap holds it.
uint32_t Expected(const ExportHost& host, int32_t x, int32_t y) {
    // Takes image coordinates, not positions within a selection. Alpha stays 255 when the image
    // has no plane for it, and grey fills all three colours from plane 0. With PlaneValue, RGB
    // pixel 0,0 has r 0, g 61, b 122 and packs to 0xFF003D7A.
    uint8_t r, g, b, a = 255;
    if (host.mode == kExportModeGrayScale) {
        r = g = b = host.pixel(x, y, 0);
        if (host.planes >= 2) a = host.pixel(x, y, 1);
    } else {
        r = host.pixel(x, y, 0), g = host.pixel(x, y, 1), b = host.pixel(x, y, 2);
        if (host.planes >= 4) a = host.pixel(x, y, 3);
    }
    return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16 | uint32_t{a} << 24;
}

// Each test gets a new host, though the module behind it stays loaded. The loops below call SetUp
// again for every case; it resets only the files, the program and the pixel function, so the loops
// set the image and clear the records themselves.
class ExportPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(Environment::TransferFolder());
        // Started() names the record of the latest installation, so the old one is removed before
        // InstallProgram moves on to a new name.
        fs::remove(Environment::Started());
        InstallProgram();
        host.pixel = PlaneValue;
    }
    void ExpectNothingHandedOver() const {
        EXPECT_FALSE(fs::exists(Environment::TransferFile()));
        EXPECT_FALSE(fs::exists(Environment::TransferFolder() / kTransferPartialName));
        EXPECT_FALSE(fs::exists(Environment::Started()));
    }

    ExportHost host{ORV_EXPORT_MODULE};
};

}  // namespace

TEST_F(ExportPlugin, SelectorsAndResource) {
    ASSERT_NE(host.resource, nullptr);
    EXPECT_STREQ(host.resource->name, "Export to Vantrel Orvanet...");
    EXPECT_STREQ(host.resource->entry, "PluginMain");

    // Prepare lowers the host's buffer to 512 KiB, never raises it.
    for (const auto& [offered, kept] : {std::pair{8 << 20, 524288}, std::pair{100000, 100000}}) {
        host.record.maxData = offered;
        EXPECT_EQ(host.Send(kExportSelectorPrepare), kExportNoErr);
        EXPECT_EQ(host.record.maxData, kept);
    }
    EXPECT_EQ(host.Send(7), kExportBadParameters);
    // The rectangle is filled first so that the zero bottom afterwards proves the module cleared
    // it. No Start comes before this Continue in the test, and the answer must be the cancelled
    // result.
    host.record.theRect = {0, 0, 5, 5};
    EXPECT_EQ(host.Send(kExportSelectorContinue), kExportUserCanceled);
    EXPECT_EQ(host.record.theRect.bottom, 0);
    EXPECT_EQ(host.Send(kExportSelectorFinish), kExportNoErr);
    EXPECT_TRUE(host.descriptorHandedBack);
    EXPECT_EQ(host.Send(kExportSelectorAbout), kExportNoErr);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Vantrel Orvanet Plug-in");
}

// Each image is handed over in strips no larger than the buffer, and the program's reader sees
// the host's pixels: the whole image, or only the selection's.
TEST_F(ExportPlugin, ImagesReachTheProgramPixelForPixel) {
    // ExportRect runs top, left, bottom, right. The first three images are larger than 524288
    // bytes, for example 300 x 1000 x 3 = 900000, so each needs more than one strip, and the odd
    // widths 301 and 257 exercise the padded rows.
    const struct {
        const char* name;
        int16_t mode, planes;
        int32_t width, height;
        ExportRect selection;
        bool running;
    } cases[] = {
        {"rgb", kExportModeRGB, 3, 300, 1000, {}, false},
        {"rgba", kExportModeRGB, 4, 301, 700, {}, false},
        {"grey", kExportModeGrayScale, 1, 257, 2100, {}, false},
        {"grey and alpha", kExportModeGrayScale, 2, 40, 30, {}, false},
        {"rgb selection", kExportModeRGB, 3, 300, 1000, {100, 20, 900, 250}, false},
        {"selection past the edge", kExportModeRGB, 4, 50, 40, {10, 30, 60, 80}, false},
        {"program running", kExportModeRGB, 4, 20, 10, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        host.mode = c.mode, host.planes = c.planes, host.width = c.width, host.height = c.height;
        host.selection = c.selection;
        host.requests.clear(), host.requestedBytes.clear(), host.progress.clear();
        // The socket has to listen before Export runs. The optional lives until the end of the
        // loop body, which closes the socket and removes its path before the next case.
        std::optional<RunningProgram> program;
        if (c.running) ASSERT_TRUE(program.emplace().listening);

        ASSERT_EQ(host.Export(), kExportNoErr);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_TRUE(host.descriptorHandedBack);
        EXPECT_EQ(host.record.theRect.bottom - host.record.theRect.top, 0) << "an empty request at the end";
        ExportRect area{0, 0, c.height, c.width};
        // A zero bottom stands for no selection. Otherwise the selection is cut to the image: {10,
        // 30, 60, 80} on a 50 x 40 image becomes rows 10 to 39 and columns 30 to 49, so 20 x 30
        // pixels.
        if (c.selection.bottom) {
            area = {std::max(0, c.selection.top), std::max(0, c.selection.left), std::min(c.height, c.selection.bottom),
                    std::min(c.width, c.selection.right)};
        }
        const int32_t w = area.right - area.left, h = area.bottom - area.top;
        // Strips cover the area top to bottom within the buffer; a row's progress before it.
        int32_t next = area.top;
        for (size_t i = 0; i < host.requests.size(); ++i) {
            EXPECT_EQ(host.requests[i].top, next);
            EXPECT_EQ(host.requests[i].left, area.left);
            EXPECT_EQ(host.requests[i].right, area.right);
            EXPECT_LE(host.requestedBytes[i], 524288);
            next = host.requests[i].bottom;
        }
        EXPECT_EQ(next, area.bottom);
        ASSERT_FALSE(host.progress.empty());
        // Progress counts rows of the area, not of the image: the selection of rows 100 to 899
        // ends at 800 of 800.
        EXPECT_EQ(host.progress.back(), std::make_pair(h, h));

        const PackedDib dib = ReadOvpsFile(Environment::TransferFile());
        DibInfo info;
        ASSERT_TRUE(GetDibInfo(dib, info));
        ASSERT_EQ(info.width, w);
        ASSERT_EQ(info.height, h);
        int32_t mismatches = 0;
        for (int32_t y = 0; y < h; ++y) {
            // The bitmap stores its bottom row first, so image row y sits at h - 1 - y; with h 30,
            // row 0 is 29 full rows past the start of the bits.
            const uint8_t* row = dib.Data() + info.bitsOffset + info.rowBytes * static_cast<size_t>(h - 1 - y);
            for (int32_t x = 0; x < w && mismatches < 5; ++x) {
                const uint8_t* p = row + x * 4;
                const uint32_t got = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
                // The file counts from the area's corner while the host counts from the image's,
                // hence the offsets: with the selection past the edge, file pixel 0,0 is host
                // pixel 30,10.
                if (got != Expected(host, area.left + x, area.top + y)) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
        // The installed script writes its argument count and first argument, so 1| and the path
        // mean the file was its sole argument. It runs in a process of its own, which is why
        // WaitForStart polls for the record.
        if (c.running) EXPECT_FALSE(fs::exists(Environment::Started())) << "the running program takes the file";
        else EXPECT_EQ(WaitForStart(), "1|" + Environment::TransferFile().string());
    }
}

// What stops a transfer leaves no file and starts nothing; the module's own messages carry its
// caption.
TEST_F(ExportPlugin, StoppedTransfersLeaveNothing) {
    enum Setup { none, noFolder, noFile, noProgram, programWillNotRun, fullDisk };
    // Held in a named string because the table keeps only a pointer to its text.
    const std::string willNotRun = "Unable to start Vantrel Orvanet (" + (Environment::Bin() / "Orvanet").string() +
                                   "): Exec format error.\nTransfer Aborted.";
    // A null message means that no message box may appear. For the abort at row 500, a row takes
    // at least 300 x 4 = 1200 bytes, so at most 436 rows fit in 524288 bytes and row 500 lies
    // beyond the first strip.
    const struct {
        const char* name;
        int16_t mode, planes;
        std::optional<int32_t> abortAtRow;
        int16_t advanceError;
        Setup setup;
        int16_t result;
        const char* message;
        int32_t icon;
    } cases[] = {
        {"bitmap", kExportModeBitmap, 1, {}, 0, none, kExportBadMode, nullptr, 0},
        {"indexed", 2, 1, {}, 0, none, kExportBadMode, nullptr, 0},
        {"abort before the first strip", kExportModeRGB, 3, 0, 0, none, kExportUserCanceled, nullptr, 0},
        {"abort in the second strip", kExportModeRGB, 4, 500, 0, none, kExportUserCanceled, nullptr, 0},
        {"host error", kExportModeRGB, 3, {}, -108, none, -108, nullptr, 0},
        {"folder cannot be made", kExportModeRGB, 3, {}, 0, noFolder, kExportUserCanceled, kTransferFolderMessage,
         kExportIconNone},
        {"file cannot be made", kExportModeRGB, 4, {}, 0, noFile, kExportUserCanceled,
         "Unable to create Temporary File.\nTransfer Aborted.", kExportIconNone},
        {"no program", kExportModeGrayScale, 1, {}, 0, noProgram, kExportUserCanceled,
         "Unable to locate Vantrel Orvanet installation folder.\nPlease launch Vantrel Orvanet and try again.\nIf the "
         "problem persists, try to reinstall the application.\n\nTransfer Aborted.",
         kExportIconError},
        {"program that will not run", kExportModeRGB, 3, {}, 0, programWillNotRun, kExportUserCanceled,
         willNotRun.c_str(), kExportIconError},
        {"disk full mid-file", kExportModeRGB, 3, {}, 0, fullDisk, kExportUserCanceled,
         "Unable to write Temporary File: No space left on device.\nTransfer Aborted.", kExportIconNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        host.mode = c.mode, host.planes = c.planes, host.width = 300, host.height = 1000;
        host.abortAtRow = c.abortAtRow;
        host.advanceError = c.advanceError;
        host.messages.clear(), host.requests.clear(), host.progress.clear();
        if (c.setup == noFolder) orvtest::WriteText(Environment::TransferFolder(), "a file where the folder goes");
        // A directory under the partial file's name makes creating that file fail.
        if (c.setup == noFile) fs::create_directories(Environment::TransferFolder() / kTransferPartialName);
        if (c.setup == noProgram) fs::remove(Environment::Bin() / "Orvanet");
        // Without a #! line or a binary header the system refuses to run it, with the error text
        // expected in willNotRun.
        if (c.setup == programWillNotRun) orvtest::WriteText(Environment::Bin() / "Orvanet", "not a program\n");
        std::optional<testdisk::SmallDisk> disk;
        if (c.setup == fullDisk) {
            disk.emplace(Environment::TransferFolder(), 8);
            if (!disk->mounted) continue;  // a small disk of its own needs the right to mount
            // A mounted disk has a root directory with a mode of its own, so the mode is set after
            // mounting.
            fs::permissions(Environment::TransferFolder(), fs::perms::owner_all, fs::perm_options::replace);
        }

        EXPECT_EQ(host.Export(), c.result);
        EXPECT_EQ(host.record.theRect.bottom - host.record.theRect.top, 0);
        if (c.message) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.message);
            EXPECT_EQ(host.messages[0].caption, "Vantrel Orvanet Plug-in");
            EXPECT_EQ(host.messages[0].icon, c.icon);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        // This tests whether a row was given, so 0 counts too: it stops the export before any
        // progress is reported.
        if (c.abortAtRow) {
            EXPECT_EQ(host.progress.empty(), *c.abortAtRow == 0);
            if (*c.abortAtRow) EXPECT_EQ(host.progress.back().first, *c.abortAtRow);
        }
        // The obstacle itself has to go first, as a directory under the partial name would count
        // as a leftover in the check below.
        if (c.setup == noFolder || c.setup == noFile) {
            EXPECT_FALSE(fs::exists(Environment::Started()));
            fs::remove_all(Environment::TransferFolder());
        }
        ExpectNothingHandedOver();
    }
}
