// The transfer plug-ins in both builds, driven by the test host: registration, the options
// dialog, the transfer file and the hand-over, and their failures.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/SmallDiskMount.h"
#include "common/TestSupport.h"
#include "plugins/PluginTestEnvironment.h"
#include "plugins/TestHost.h"
#include "plugins/transfer/TransferFile.h"
#include "plugins/illustrator/TransferPlugin.h"
#include "util/TempFiles.h"

using namespace plugintest;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

// One build of the plug-in, as the parameter of the suite below. The rasterizeOptions value does
// double duty: it is compared with the options given to the rasteriser, and
// RegistersItsFiltersAndMenus takes 1 to mean the CS4 build, so a new row with 1 would be held to
// the CS4 registrations.
struct Build {
    const char* name;
    const char* module;
    const char* dialogName;
    int32_t rasterizeOptions;
};
const Build kBuilds[] = {
    {"FerrovaneCS4", ORV_FERROVANE_CS4, "Vantrel Software", 1},
    {"Ferrovane", ORV_FERROVANE, "Vantrel Plug-in Dialog", 0},
};

// A transfer file taken apart: a 16-byte header of the tag and three little-endian 32-bit numbers,
// then the pixels as R, G, B, A with no gap between rows.
struct Transfer {
    uint32_t width = 0, height = 0, bytesPerPixel = 0;
    Bytes pixels;
};

// The file as the OVPS layout describes it; fails the test when it does not follow it.
Transfer ReadTransfer(const fs::path& path) {
    const Bytes bytes = orvtest::ReadAll(path);
    Transfer t;
    EXPECT_GE(bytes.size(), 16u);
    // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned, so
    // this return keeps the header reads below inside the buffer.
    if (bytes.size() < 16) return t;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OVPS");
    auto le32 = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    t.width = le32(4), t.height = le32(8), t.bytesPerPixel = le32(12);
    t.pixels.assign(bytes.begin() + 16, bytes.end());
    // Starting the product with a 64-bit value keeps a damaged header from wrapping to a small
    // size that happens to match.
    EXPECT_EQ(t.pixels.size(), uint64_t{t.width} * t.height * t.bytesPerPixel);
    return t;
}

// A raster pixel as 0xAARRGGBB that tells its own position: red follows x, green follows y. Since
// 7 and 5 are odd, no two columns or rows below 256 share a value, so a shifted or swapped picture
// shows up. At (9, 9) it gives 0x803F2D33. Alpha is 0x80 throughout, so no raster pixel can pass
// for zero padding.
uint32_t Pattern(int32_t x, int32_t y) {
    return 0x80000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 | 0x33;
}

// R, G, B, A of the raster pixel at (x, y).
Bytes Rgba(uint32_t argb) {
    // The host's raster has alpha first and the file has it last: 0x803F2D33 becomes the bytes 3F
    // 2D 33 80.
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

class TransferPlugins : public ::testing::TestWithParam<Build> {
protected:
    // The folder and the start marker are cleared before the plug-in loads, because the tests read
    // the existence of either as a result. InstallProgram comes each time since some tests delete
    // or overwrite the program file.
    void SetUp() override {
        fs::remove_all(Environment::TransferFolder());
        fs::remove(Environment::Started());
        InstallProgram();
        host = std::make_unique<TestHost>(GetParam().module);
        // Bounds are left, top, right, bottom with y growing upwards. The first object spans the
        // whole 300 x 200 document, which on the 60 x 40 raster makes 5 units per pixel both ways;
        // the crop figures in the tests rest on that scale.
        host->art = {{{0, 200, 300, 0}, 2, false}, {{50, 150, 100, 50}, 2, false}};
        host->rasterWidth = 60;
        host->rasterHeight = 40;
        host->rasterPixel = Pattern;
        ASSERT_EQ(host->Startup(), kNoErr);
    }
    // Shutdown goes first so that the counts are taken after the plug-in's last message, and the
    // host is released last because it holds the counters. This applies the leak check to the
    // failure tests as well.
    void TearDown() override {
        host->Shutdown();
        EXPECT_EQ(host->liveRasters, 0);
        EXPECT_EQ(host->heldSuites, 0);
        host.reset();
    }
    fs::path File() const { return Environment::TransferFolder() / "ovps00001.ovp"; }

    std::unique_ptr<TestHost> host;
};

}  // namespace

// CropToSelection turns document units with y upwards into pixels with y downwards, adds a pixel
// on each side and clamps to the raster. First case, at 5 units per pixel: x 100..200 gives
// 20..40, y 150..50 gives 10..30 from the top, and the margin makes 19, 9, 41, 31. In the corner
// case 58..60 widens to 57..61, and 61 is clamped to 60.
TEST(TransferCrop, SelectionRectangleInPixels) {
    ArtBounds b;
    b.document = {0, 200, 300, 0};
    AISlice s{};
    const struct {
        AIRealRect selection;
        AISlice expected;
    } cases[] = {
        {{100, 150, 200, 50}, {19, 9, 41, 31, 0, 4}},     // the middle, one pixel margin
        {{-50, 250, 350, -50}, {0, 0, 60, 40, 0, 4}},     // beyond the art: clamped
        {{0, 200, 300, 0}, {0, 0, 60, 40, 0, 4}},
        {{290, 10, 300, 0}, {57, 37, 60, 40, 0, 4}},      // bottom right corner
    };
    for (const auto& c : cases) {
        b.selection = c.selection;
        // Fatal on failure, because s is shared by the cases and could still hold the previous
        // rectangle.
        ASSERT_TRUE(CropToSelection(b, 60, 40, s));
        EXPECT_EQ(std::vector<int32_t>({s.left, s.top, s.right, s.bottom}),
                  std::vector<int32_t>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
    // A document offset from the origin counts from its own corner.
    b.document = {1000, 500, 1300, 300};
    // The selection lies 100 units right of and 50 below the document's corner, as in the first
    // case above, so the same rectangle must come out.
    b.selection = {1100, 450, 1200, 350};
    ASSERT_TRUE(CropToSelection(b, 60, 40, s));
    EXPECT_EQ(std::vector<int32_t>({s.left, s.top, s.right, s.bottom}), std::vector<int32_t>({19, 9, 41, 31}));
    // With no height there is no scale from units to pixels, so the answer has to be false and not
    // a rectangle.
    b.document = {0, 0, 300, 0};  // no height
    EXPECT_FALSE(CropToSelection(b, 60, 40, s));
}

TEST(TransferFile, PaddingFramesTheRasterWithZeros) {
    orvtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::replace);
    orv::SetTempFolder(dir.path().string());
    Bytes argb(32 * 32 * 4);
    // Values run from 1 to 251 and never reach zero, so a zero in the output can come from padding
    // alone. The cycle of 251 does not divide the 128-byte row, so neighbouring rows differ.
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<uint8_t>(i % 251 + 1);
    std::string path, message;
    ASSERT_TRUE(WriteTransferFile(argb.data(), 32, 32, 10, path, message));
    EXPECT_EQ(fs::path(path), dir / "ovpstmp/ovps00001.ovp");
    // Padding counts on both sides: 32 + 2 * 10 = 52.
    const Transfer t = ReadTransfer(path);
    EXPECT_EQ(t.width, 52u);
    EXPECT_EQ(t.height, 52u);
    EXPECT_EQ(t.bytesPerPixel, 4u);
    for (uint32_t y = 0; y < 52; ++y)
        for (uint32_t x = 0; x < 52; ++x) {
            // Offsets are in bytes, four to a pixel. The first raster pixel lands at (10, 10),
            // byte (10 * 52 + 10) * 4 = 2120.
            const uint8_t* p = t.pixels.data() + (y * 52 + x) * 4;
            const bool inside = x >= 10 && x < 42 && y >= 10 && y < 42;
            if (!inside) {
                ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
            } else {
                // The padding is taken off again to find the source pixel. Its bytes are A, R, G,
                // B, so the first one, 1 2 3 4, must appear in the file as 2 3 4 1.
                const uint8_t* q = argb.data() + ((y - 10) * 32 + (x - 10)) * 4;
                ASSERT_EQ(Bytes(p, p + 4), Bytes({q[1], q[2], q[3], q[0]})) << x << "," << y;
            }
        }
    struct stat st {};
    // lstat does not follow links, so a link standing in for the folder would be reported as
    // itself and not with its target's mode.
    ASSERT_EQ(::lstat((dir / "ovpstmp").c_str(), &st), 0);
    // The mask drops the file type bits; what remains must give access to the owner and nobody
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The second transfer replaces the first; nothing unfinished stays.
    ASSERT_TRUE(WriteTransferFile(argb.data(), 4, 2, 0, path, message));
    EXPECT_EQ(ReadTransfer(path).width, 4u);
    // One entry in the folder means that the file was replaced in place and that the unfinished
    // name is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "ovpstmp"), fs::directory_iterator()), 1);

    // A link planted under the unfinished name is replaced, never written through.
    orvtest::WriteText(dir / "victim", "keep");
    // The unfinished file has the final name less its last letter. Opening a link for writing
    // would follow it and change the victim, so the four bytes read below show whether that
    // happened.
    fs::create_symlink(dir / "victim", dir / "ovpstmp/ovps00001.ov");
    ASSERT_TRUE(WriteTransferFile(argb.data(), 4, 2, 0, path, message));
    EXPECT_EQ(orvtest::ReadAll(dir / "victim"), Bytes({'k', 'e', 'e', 'p'}));

    // The program takes at most 4096 pixels a side, padding included: larger is refused here.
    const struct {
        uint32_t width, padding;
        // The limit applies after padding: 4090 + 2 * 3 = 4096 is written, while 4090 + 2 * 4 =
        // 4098 is refused.
        bool written;
    } sizes[] = {{4096, 0, true}, {4090, 3, true}, {4097, 0, false}, {4090, 4, false}};
    // One row as wide as the widest case, so that each width in the table reads inside the buffer.
    Bytes row(4097 * 4, 0x80);
    for (const auto& c : sizes) {
        // Without this, the file of an earlier case would make a refused write look like a written
        // one.
        fs::remove(dir / "ovpstmp/ovps00001.ovp");
        EXPECT_EQ(WriteTransferFile(row.data(), c.width, 1, c.padding, path, message), c.written) << c.width;
        EXPECT_EQ(fs::exists(dir / "ovpstmp/ovps00001.ovp"), c.written) << c.width;
        if (!c.written) {
            EXPECT_EQ(message, kTransferTooLargeMessage);
        }
    }
    // The folder setting belongs to the process and not to this test, so it is set back before dir
    // goes away.
    orv::SetTempFolder("");
}

TEST_P(TransferPlugins, RegistersItsFiltersAndMenus) {
    const bool cs4 = GetParam().rasterizeOptions == 1;
    // Fatal because the first name is read next.
    ASSERT_EQ(host->filters.size(), 1u);
    EXPECT_EQ(host->filterNames[0], cs4 ? "Twirl Filter / Vantrel Software / Transfer to Vantrel Orvanet..."
                                        : "Vantrel Filter / Vantrel Filters / Transfer to Vantrel Orvanet...");
    EXPECT_EQ(host->autoUpdate.size(), cs4 ? 2u : 1u);
    for (const auto& [item, condition] : host->autoUpdate) EXPECT_EQ(condition, kIfOpenDocument);
    if (cs4) {
        EXPECT_EQ(host->effectNames, std::vector<std::string>{"Transfer to Vantrel Orvanet... / Transfer to Vantrel "
                                                              "Orvanet... / 1.0 / 7 / 2"});
        EXPECT_EQ(host->menuItems[0], "SDKAboutPluginsGroupName / Transfer To Vantrel Orvanet...");
        EXPECT_EQ(host->notifiers, std::vector<std::string>{"FerrovaneCS4 AI Application Shutdown Notifier / AI "
                                                            "Application Shutdown Notifier"});
        EXPECT_EQ(host->liveBlocks.size(), 1u);  // the one-byte global block
        // In this build the shutdown notifier is what frees the global block. The menu command
        // sent afterwards must still work, so the about dialog may not depend on that block.
        ASSERT_EQ(host->Notify(host->notifierHandles[0]), kNoErr);
        EXPECT_TRUE(host->liveBlocks.empty());
        ASSERT_EQ(host->MenuGo(host->menuHandles[0]), kNoErr);
        ASSERT_EQ(host->dialogs.size(), 1u);
        EXPECT_EQ(host->dialogs[0].id, 16101);
    } else {
        EXPECT_TRUE(host->effects.empty());
        ASSERT_EQ(host->liveBlocks.size(), 1u);
        EXPECT_EQ(host->liveBlocks.begin()->second, "globals");
        ASSERT_EQ(host->Send(kSPInterfaceCaller, kSPInterfaceAboutSelector), kNoErr);
        ASSERT_EQ(host->dialogs.size(), 1u);
        EXPECT_EQ(host->dialogs[0].id, 16050);
    }
    // Unload and reload keep the plug-in's state.
    ASSERT_EQ(host->Send(kSPAccessCaller, kSPAccessUnloadSelector), kNoErr);
    ASSERT_EQ(host->Send(kSPAccessCaller, kSPAccessReloadSelector), kNoErr);
    // Answer 2 cancels the dialog and 1 accepts it. Getting kCanceledErr here shows that the
    // reloaded plug-in still reaches its dialog and reads the answer.
    host->user = [](TestDialog&) { return 2; };
    EXPECT_EQ(host->FilterParameters(), kCanceledErr);
}

TEST_P(TransferPlugins, OptionsDialogWithoutSelectionThenTransfer) {
    // Runs inside FilterParameters, while the dialog is open. Going by what is stored afterwards,
    // item 3 is the resolution, 6 the antialiasing and 9 the padding; 14 and 15 are the choice
    // between all objects and the selected ones. The lambda returns a value, so it can use EXPECT
    // but not ASSERT.
    host->user = [](TestDialog& d) {
        EXPECT_TRUE(d.items[14].boolValue);
        EXPECT_FALSE(d.items[15].boolValue);
        // Nothing is selected in the document, so there is no choice to offer and the group is
        // disabled.
        EXPECT_FALSE(d.items[13].enabled);
        EXPECT_FALSE(d.items[14].enabled);
        EXPECT_FALSE(d.items[15].enabled);
        EXPECT_TRUE(d.items[3].active);
        EXPECT_TRUE(d.items[3].selectedAll);
        EXPECT_EQ(d.items[3].intValue, 96);
        EXPECT_EQ(d.items[3].minValue, 36);
        EXPECT_EQ(d.items[3].maxValue, 600);
        EXPECT_EQ(d.items[6].intValue, 4);
        EXPECT_EQ(d.items[9].maxValue, 128);
        EXPECT_EQ(d.items[9].precision, 0);
        d.items[3].intValue = 150;
        d.items[6].intValue = 8;
        d.items[9].intValue = 2;
        return 1;
    };
    ASSERT_EQ(host->FilterParameters(), kNoErr);
    ASSERT_EQ(host->dialogs.size(), 1u);
    EXPECT_EQ(host->dialogs[0].name, GetParam().dialogName);
    EXPECT_EQ(host->dialogs[0].id, 16100);
    TransferOptions stored;
    // The host keeps the parameters as an untyped block, so they are copied into a TransferOptions
    // before the fields are read.
    std::memcpy(&stored, host->filterParameters, sizeof stored);
    EXPECT_EQ(std::vector<int32_t>({stored.selectionOnly, stored.resolution, stored.antialiasing, stored.padding}),
              std::vector<int32_t>({0, 150, 8, 2}));

    // FilterGo takes its settings from the block stored by FilterParameters; the checks below find
    // 150, 8 and 2 again in the rasteriser's settings and in the size of the file.
    ASSERT_EQ(host->FilterGo(), kNoErr);
    // The message after << is evaluated only when the check fails, and then there is an alert to
    // index.
    EXPECT_TRUE(host->alerts.empty()) << host->alerts[0];
    EXPECT_EQ(host->lastSettings.type, kRasterizeARGB);
    EXPECT_EQ(host->lastSettings.resolution, 150);
    EXPECT_EQ(host->lastSettings.antialiasing, 8);
    EXPECT_EQ(host->lastSettings.options, GetParam().rasterizeOptions);
    EXPECT_EQ(host->lastPaintOrder, kPlaceAboveAll);
    const Transfer t = ReadTransfer(File());
    // 60 + 2 * 2 = 64 wide and 40 + 2 * 2 = 44 high.
    ASSERT_EQ(t.width, 64u);
    ASSERT_EQ(t.height, 44u);
    EXPECT_EQ(Bytes(t.pixels.begin(), t.pixels.begin() + 4), Bytes(4, 0));
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            // Skips the frame of two pixels: raster pixel (0, 0) is at byte (2 * 64 + 2) * 4 =
            // 520.
            const size_t at = ((y + 2) * 64 + (x + 2)) * 4;
            ASSERT_EQ(Bytes(t.pixels.begin() + at, t.pixels.begin() + at + 4), Rgba(Pattern(x, y))) << x << "," << y;
        }
    // Not running: the program starts with the file as its only argument.
    EXPECT_EQ(WaitForStart(), "1|" + File().string());
    EXPECT_TRUE(host->liveBlocks.size() <= 1u);  // only a build's own global block remains
}

TEST_P(TransferPlugins, SelectionOnlyCropsAndCancelKeepsOptions) {
    host->art[1].selected = true;
    host->user = [](TestDialog& d) {
        EXPECT_FALSE(d.items[14].boolValue);  // with a selection, "Only Selected Objects" is on
        EXPECT_TRUE(d.items[15].boolValue);
        EXPECT_TRUE(d.items[15].enabled);
        EXPECT_TRUE(d.items[15].active);
        // Changed and then cancelled: this 300 must not reach the stored options.
        d.items[3].intValue = 300;
        return 2;
    };
    ASSERT_EQ(host->FilterParameters(), kCanceledErr);
    TransferOptions stored;
    // The block exists even after Cancel and holds the defaults, with selectionOnly set because an
    // object is selected. FilterGo below works from these.
    std::memcpy(&stored, host->filterParameters, sizeof stored);
    EXPECT_EQ(stored.resolution, 96);
    EXPECT_EQ(stored.selectionOnly, 1);

    ASSERT_EQ(host->FilterGo(), kNoErr);
    // Selection 50..100 x 50..150 of a 300 x 200 document, on a 60 x 40 raster: x 9..21, y 9..31.
    const Transfer t = ReadTransfer(File());
    // Right and bottom are exclusive, so the size is 21 - 9 = 12 by 31 - 9 = 22. That it matches
    // exactly also shows that the default padding is 0.
    ASSERT_EQ(t.width, 12u);
    ASSERT_EQ(t.height, 22u);
    EXPECT_EQ(Bytes(t.pixels.begin(), t.pixels.begin() + 4), Rgba(Pattern(9, 9)));
    // The last pixel is (20, 30), one short of the exclusive edges.
    const size_t last = t.pixels.size() - 4;
    EXPECT_EQ(Bytes(t.pixels.begin() + last, t.pixels.end()), Rgba(Pattern(20, 30)));
}

TEST_P(TransferPlugins, EmptyDocumentAndMissingProgram) {
    host->art.clear();
    ASSERT_EQ(host->FilterParameters(), kCanceledErr);
    EXPECT_EQ(host->alerts, std::vector<std::string>{"The document is empty. Transfer Aborted."});
    EXPECT_TRUE(host->dialogs.empty());

    host->alerts.clear();
    fs::remove(Environment::Bin() / "Orvanet");
    // Failures in FilterGo are told to the user by an alert, and the host still gets kNoErr. The
    // tests that follow rely on the same rule, so they look at the alerts and not at the result.
    ASSERT_EQ(host->FilterGo(), kNoErr);
    ASSERT_EQ(host->alerts.size(), 1u);
    // A search from the end that may start no later than position 0 can match only at the start,
    // so this tests the beginning of the message and leaves its remainder open.
    EXPECT_EQ(host->alerts[0].rfind("Unable to locate Vantrel Orvanet installation folder.", 0), 0u);
    EXPECT_EQ(host->lastSettings.type, 0);  // nothing was rasterised
    EXPECT_FALSE(fs::exists(File()));
}

TEST_P(TransferPlugins, RunningProgramIsNotStartedAgain) {
    // Has to stay alive until the end of the test, as the plug-in must find the program listening
    // during FilterGo.
    const RunningProgram program;
    ASSERT_TRUE(program.listening);
    // With the program running its file is not needed: the same removal led to an alert in the
    // test before.
    fs::remove(Environment::Bin() / "Orvanet");
    ASSERT_EQ(host->FilterGo(), kNoErr);
    EXPECT_TRUE(host->alerts.empty());
    EXPECT_TRUE(fs::exists(File()));
    EXPECT_FALSE(fs::exists(Environment::Started()));
}

TEST_P(TransferPlugins, RasterFailuresAreShownAndCleanedUp) {
    // One error with a wording of its own and one without. The second is reported as the
    // hexadecimal bytes of its four letters: X, Y, Z, W are 58, 59, 5A, 57.
    const struct {
        ASErr error;
        const char* alert;
    } cases[] = {
        {kTooManyPointsErr,
         "Unable to rasterize the document. If the topmost layer is hidden or locked, move it backward and try again."},
        {HostCode("XYZW"), "sAIRasterize->RasterizeDocument --> Error: 58595A57, raster: 00000000"},
    };
    for (const auto& c : cases) {
        host->alerts.clear();
        host->rasterizeError = c.error;
        ASSERT_EQ(host->FilterGo(), kNoErr);
        EXPECT_EQ(host->alerts, std::vector<std::string>{c.alert});
    }
    // The remaining cases need rasterising to succeed, so that the failure comes from the size of
    // the raster.
    host->rasterizeError = kNoErr;
    host->alerts.clear();
    // Above the limit of 4096 pixels a side. The refusal must leave neither a file nor a started
    // program.
    host->rasterWidth = 5000;
    ASSERT_EQ(host->FilterGo(), kNoErr);
    EXPECT_EQ(host->alerts, std::vector<std::string>{kTransferTooLargeMessage});
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_FALSE(fs::exists(Environment::Started()));

    host->alerts.clear();
    host->rasterWidth = 0;
    ASSERT_EQ(host->FilterGo(), kNoErr);
    EXPECT_EQ(host->alerts, std::vector<std::string>{"sAIRaster->GetRasterInfo -> Error: 43414E54"});
    // The failure comes after the raster was made, so the plug-in has to release it on this path
    // too.
    EXPECT_EQ(host->liveRasters, 0);
    EXPECT_FALSE(fs::exists(File()));
}

// A disk that fills while the picture is written: the write is said to have failed, and why;
// no part of the file is left and the program is not started.
TEST_P(TransferPlugins, FullDiskMidFileSaysTheWrite) {
    testdisk::SmallDisk disk(Environment::TransferFolder(), 8);
    if (!disk.mounted) GTEST_SKIP() << "a small disk of its own needs the right to mount";
    // A mounted disk brings a root folder with a mode of its own, so owner-only access is set
    // after mounting.
    fs::permissions(Environment::TransferFolder(), fs::perms::owner_all, fs::perm_options::replace);
    // 200 * 100 * 4 is 80,000 bytes of pixels, enough to run out of space partway through the
    // file.
    host->rasterWidth = 200;
    host->rasterHeight = 100;
    ASSERT_EQ(host->FilterGo(), kNoErr);
    EXPECT_EQ(host->alerts, std::vector<std::string>{"Unable to write Temporary File: No space left on device.\nTransfer "
                                                     "Aborted."});
    // An empty folder rules out the unfinished file as well as the final one.
    EXPECT_TRUE(fs::is_empty(Environment::TransferFolder()));
    EXPECT_FALSE(fs::exists(Environment::Started()));
}

// A program file that is found but will not run: said with why, and its file does not stay for
// a later start to open.
TEST_P(TransferPlugins, ProgramThatWillNotRunIsSaid) {
    // Text without a #! line is not something the system can execute, so the file is found but
    // starting it fails with the reason quoted in the alert.
    orvtest::WriteText(Environment::Bin() / "Orvanet", "not a program\n");
    ASSERT_EQ(host->FilterGo(), kNoErr);
    EXPECT_EQ(host->alerts, std::vector<std::string>{"Unable to start Vantrel Orvanet (" +
                                                     (Environment::Bin() / "Orvanet").string() +
                                                     "): Exec format error.\nTransfer Aborted."});
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_FALSE(fs::exists(Environment::Started()));
}

// Runs each TEST_P once per row of kBuilds and names it after the build. GoogleTest wants these
// names unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Builds, TransferPlugins, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

// The live effect keeps its options in the host's dictionary and not in a parameter block. There
// is no fixture here, so the test clears the folder, installs the program and sends Startup and
// Shutdown itself.
TEST(FerrovaneCS4, LiveEffectKeepsItsOptionsInTheDictionary) {
    fs::remove_all(Environment::TransferFolder());
    InstallProgram();
    TestHost host(ORV_FERROVANE_CS4);
    host.art = {{{0, 100, 100, 0}, 2, true}};
    host.rasterWidth = 10;
    host.rasterHeight = 10;
    host.rasterPixel = Pattern;
    ASSERT_EQ(host.Startup(), kNoErr);
    host.effectDictionary["resolution"] = 72.9;  // read back truncated
    host.user = [](TestDialog& d) {
        EXPECT_EQ(d.items[3].intValue, 72);
        EXPECT_EQ(d.items[6].intValue, 4);  // missing: the default
        d.items[9].intValue = 3;
        d.items[14].boolValue = true;  // "All Objects in the Document"
        return 1;
    };
    ASSERT_EQ(host.EffectParameters(), kNoErr);
    EXPECT_EQ(host.updatedParameters, 1);
    // std::get also checks the type, as it throws when the other alternative is held. A missing
    // key would be created as the double 0.0, which fails the number checks and throws for the
    // bool.
    EXPECT_EQ(std::get<double>(host.effectDictionary["padding"]), 3.0);
    EXPECT_EQ(std::get<double>(host.effectDictionary["antialiasing"]), 4.0);
    EXPECT_EQ(std::get<bool>(host.effectDictionary["selection_only"]), false);

    ASSERT_EQ(host.EffectGo(), kNoErr);
    // 10 pixels plus the padding of 3 on both sides.
    EXPECT_EQ(ReadTransfer(Environment::TransferFolder() / "ovps00001.ovp").width, 16u);

    host.user = [](TestDialog&) { return 2; };
    ASSERT_EQ(host.EffectParameters(), kCanceledErr);
    // Still 1 from the accepted dialog: Cancel must not report a change to the host.
    EXPECT_EQ(host.updatedParameters, 1);
    host.Shutdown();
}

TEST(Ferrovane, SuitesAndHostErrors) {
    TestHost host(ORV_FERROVANE);
    ASSERT_EQ(host.Startup(), kNoErr);
    host.art = {{{0, 100, 100, 0}, 2, false}};

    // A host error while making the parameter block goes to the error dialog with its message.
    const struct {
        // The third column is how the dialog shows the code: four-letter codes as their letters, a
        // plain number such as -108 in decimal.
        ASErr error;
        const char* message;
        const char* code;
    } cases[] = {
        {kTooManyPointsErr, "The filter cannot complete because a path has too many anchor points.", "NESS"},
        {-108, "The filter cannot complete because there isn't enough memory (RAM) available.", "-108"},
        {HostCode("ABCD"), "The filter cannot complete because of an unknown error.", "ABCD"},
    };
    for (const auto& c : cases) {
        host.dialogs.clear();
        host.newHandleError = c.error;
        // The error is shown and also returned to the host unchanged, unlike the failures inside
        // FilterGo.
        EXPECT_EQ(host.FilterParameters(), c.error);
        ASSERT_EQ(host.dialogs.size(), 1u);
        EXPECT_EQ(host.dialogs[0].id, 16051);
        EXPECT_EQ(host.dialogs[0].name, "Error Dialog");
        EXPECT_EQ(host.dialogs[0].items[2].text, c.message);
        EXPECT_EQ(host.dialogs[0].items[3].text, c.code);
    }
    host.newHandleError = kNoErr;

    // A suite the host lacks: the message fails, without the error dialog.
    host.dialogs.clear();
    host.missingSuites = {"AI Path Style Suite"};
    EXPECT_EQ(host.FilterGo(), kSuiteNotFoundErr);
    EXPECT_EQ(host.alerts, std::vector<std::string>{"Error: " + std::to_string(kSuiteNotFoundErr) +
                                                    ", suite: AI Path Style Suite, version: 5!"});
    EXPECT_TRUE(host.dialogs.empty());
    // Suites acquired before the missing one must have been released again when the message
    // failed.
    EXPECT_EQ(host.heldSuites, 0);
    host.missingSuites.clear();
    host.Shutdown();
    // This build frees its "globals" block on the shutdown message; the CS4 build does it in its
    // notifier.
    EXPECT_TRUE(host.liveBlocks.empty());
}
