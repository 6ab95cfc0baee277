// The colour-bar model: modes, saved values, queries, settings and the start-up swatch file.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "ToolFixtures.h"
#include "common/TestSupport.h"
#include "platform/FilesAsNobody.h"

using namespace toolstest;

namespace {

// Keeps the settings in two maps in memory. A test fills the maps before ReadSettings and looks
// into them after WriteSettings, so neither needs a real settings file.
class MapStore : public ColorBarSettingsStore {
public:
    int GetInt(const char* name, int def) const override {
        // Looked up with find, as operator[] would add the missing key and cannot be used in a
        // const method. A missing number gives the caller's default, a missing text an empty
        // string.
        auto it = ints.find(name);
        return it == ints.end() ? def : it->second;
    }
    std::string GetString(const char* name) const override {
        auto it = strings.find(name);
        return it == strings.end() ? std::string() : it->second;
    }
    void WriteInt(const char* name, int v) override { ints[name] = v; }
    void WriteString(const char* name, const std::string& v) override { strings[name] = v; }
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
};

// Entry i is the grey (i, i, i), so a colour read back tells at once which index it came from.
Palette GreyPalette() {
    Palette p;
    for (int i = 0; i < 256; ++i) p.entries.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return p;
}

// Startup runs in a fixed order: the swatch file, then the settings, then FinishStartup, which
// makes the selection that the checks below look at.
TEST(ColorBarModel, FreshStartWritesDefaultsAndStartsBlackOnTransparent) {
    orvtest::TempDir dir;
    ColorBarModel model;
    // A file with this other name lies in the folder beforehand. Loading has to remove it and
    // write the default set under the current name.
    orvtest::WriteText(dir / "Color Swatches" / "Actual Swatches", "x");
    model.LoadSwatchesAtStartup(dir / "Color Swatches");
    EXPECT_FALSE(std::filesystem::exists(dir / "Color Swatches" / "Actual Swatches"));
    ASSERT_TRUE(std::filesystem::exists(dir / "Color Swatches" / "SillaretSwatches"));
    // An empty store, so each setting takes its default.
    model.ReadSettings(MapStore());
    model.FinishStartup();
    EXPECT_EQ(model.GetMode(), 32);
    EXPECT_EQ(model.Index(ColorBarModel::FG), 0);
    EXPECT_EQ(model.Code(ColorBarModel::FG), 0u);
    EXPECT_EQ(model.Opacity(ColorBarModel::FG), 255);
    EXPECT_EQ(model.Index(ColorBarModel::BG), kIndexTransparent);
    EXPECT_EQ(model.Code(ColorBarModel::BG), CLRCODE_TRANSPARENT);
    EXPECT_EQ(model.Opacity(ColorBarModel::BG), 255);
    // Read back through the ordinary loader, which shows that the file just written is complete
    // and can be used at the next start.
    CSwatches written;
    ASSERT_TRUE(written.LoadFile((dir / "Color Swatches" / "SillaretSwatches").string()));
    EXPECT_EQ(written.GetSize(), 256);
}

// A file that can be opened but not understood is renamed with .bad at its end, so the user's
// bytes survive. The panel then shows the defaults.
TEST(ColorBarModel, UnreadableSwatchFileIsMovedAsideNotOverwritten) {
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "SillaretSwatches", {0, 9, 0, 1});
    ColorBarModel model;
    std::string logged;
    model.LoadSwatchesAtStartup(dir.path(), [&](const std::string& m) { logged = m; });
    EXPECT_NE(logged.find("SillaretSwatches.bad"), std::string::npos);
    EXPECT_EQ(orvtest::ReadAll(dir / "SillaretSwatches.bad"), (std::vector<uint8_t>{0, 9, 0, 1}));
    model.FinishStartup();
    // The whole default set, as without a file; unchanged, it takes nobody's name.
    CSwatches defaults;
    // Both lists are compared in their file form, which covers the order and all that the file
    // stores about a swatch in one comparison.
    defaults.ResetToDefault();
    std::vector<uint8_t> shown, expected;
    ASSERT_TRUE(model.m_swatches.ToSwatchFileBytes(shown));
    ASSERT_TRUE(defaults.ToSwatchFileBytes(expected));
    EXPECT_EQ(shown, expected);
    // Success here means there was nothing to save: the list is still the default set, so no file
    // is made and the .bad copy stays untouched.
    EXPECT_TRUE(model.SaveSwatchFile());
    EXPECT_EQ(orvtest::ReadAll(dir / "SillaretSwatches.bad"), (std::vector<uint8_t>{0, 9, 0, 1}));
    EXPECT_FALSE(std::filesystem::exists(dir / "SillaretSwatches")) << "the stand-in took the file's name";

    // A second bad file while the first is still kept aside: left alone and never written.
    orvtest::WriteAll(dir / "SillaretSwatches", {0, 9});
    // The name with .bad is still taken, so this file cannot be moved aside without losing the
    // first one. Saving therefore has to report failure and leave both files alone.
    ColorBarModel again;
    again.LoadSwatchesAtStartup(dir.path(), [](const std::string&) {});
    EXPECT_FALSE(again.SaveSwatchFile());
    EXPECT_EQ(orvtest::ReadAll(dir / "SillaretSwatches"), (std::vector<uint8_t>{0, 9}));
}

// A swatch file an ordinary user may not read, or a pipe in its place: the message says why, the
// thing is left as it is and never written over, the panel shows the defaults; once the user gives
// the file its mode back, the next start reads the user's list.
TEST(ColorBarModel, ASwatchFileThatCannotBeOpenedIsToldAndLeftAsItIs) {
    // One obstacle per case: make puts it in place, cause is the reason expected in the message,
    // and kept checks afterwards that it was not touched. The label what is shown when a check
    // fails.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* cause;
        std::function<bool(const std::filesystem::path&)> kept;
    } const cases[] = {
        {"mode 000",
         [](const std::filesystem::path& p) {
             // A swatch file of 14 bytes that could be read if its mode allowed it, so the refusal
             // comes from the permissions and not from the contents.
             orvtest::WriteAll(p, {0, 1, 0, 1, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0});
             std::filesystem::permissions(p, std::filesystem::perms::none);
         },
         "(Permission denied)",
         [](const std::filesystem::path& p) {
             // Mode and size can be asked for without opening the file, so the check does not need
             // to change the permissions it is checking.
             return std::filesystem::status(p).permissions() == std::filesystem::perms::none &&
                    std::filesystem::file_size(p) == 14;
         }},
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "(it is a pipe, not a file)", [](const std::filesystem::path& p) { return std::filesystem::is_fifo(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir dir;
        // The folder itself is open to everyone, so nothing but the file's own mode or kind stands
        // in the way. Renaming or replacing the file would be possible, which makes the check that
        // it stays put count.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        const std::filesystem::path path = dir / "SillaretSwatches";
        c.make(path);
        ColorBarModel model;
        std::string logged;
        {
            // Loading and both saves run while this object exists. The checks after the closing
            // brace run once it is gone.
            FilesAsNobody nobody;
            model.LoadSwatchesAtStartup(dir.path(), [&](const std::string& m) { logged = m; });
            model.FinishStartup();
            // Unlike after a file was moved aside, saving reports failure here, because the file's
            // name is still taken by something that was not read.
            EXPECT_FALSE(model.SaveSwatchFile());
            // Not even a swatch the user adds goes over it.
            model.m_swatches.InsertSwatch(std::make_unique<CColorSwatch>(1, 2, 3), -1);
            EXPECT_FALSE(model.SaveSwatchFile());
        }
        EXPECT_EQ(logged, "The swatch file " + path.string() + " could not be read " + c.cause + " and is left as it is.");
        EXPECT_TRUE(c.kept(path));
        // symlink_status does not follow links, so even a dangling link with the .bad name would
        // be noticed.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "SillaretSwatches.bad")));
        EXPECT_GT(model.m_swatches.GetSize(), 2) << "the default set, not one black swatch";
    }
    // The mode given back: the user's one swatch reads again.
    orvtest::TempDir dir;
    // The same 14 bytes as in the first case. They hold one swatch, which cannot be mistaken for
    // the 256 defaults.
    orvtest::WriteAll(dir / "SillaretSwatches", {0, 1, 0, 1, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0});
    std::filesystem::permissions(dir / "SillaretSwatches", std::filesystem::perms::none);
    {
        FilesAsNobody nobody;
        // A whole start and exit without access to the file. Had it changed the file, the next
        // start could not find the user's swatch.
        ColorBarModel refused;
        refused.LoadSwatchesAtStartup(dir.path(), [](const std::string&) {});
        refused.FinishStartup();
        (void)refused.SaveSwatchFile();
    }
    // Reading is also given to others, because the next load again runs under FilesAsNobody and
    // not as the owner.
    std::filesystem::permissions(dir / "SillaretSwatches", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                                std::filesystem::perms::others_read);
    ColorBarModel again;
    std::string logged;
    {
        FilesAsNobody nobody;
        again.LoadSwatchesAtStartup(dir.path(), [&](const std::string& m) { logged = m; });
    }
    // No message at all: the earlier refusal leaves no trace once the file can be read.
    EXPECT_EQ(logged, "");
    EXPECT_EQ(again.m_swatches.GetSize(), 1);
}

// Values out of range are brought to the nearest valid one when read: 300 becomes index 255, -4
// becomes 0 and the opacity 999 becomes 255.
TEST(ColorBarModel, SettingsRoundTripAndSanitisedIndexes) {
    MapStore store;
    store.ints["8bppSavedBkIndex"] = 300;
    store.ints["1bppSavedFgIndex"] = -4;
    store.ints["FgOpacity"] = 999;
    // Colours are stored as decimal text. 255 is 0x0000FF, pure red.
    store.strings["SavedFgRGBColor"] = "255";
    ColorBarModel model;
    model.m_swatches.ResetToDefault();
    model.ReadSettings(store);
    model.FinishStartup();
    // GetForegroundColor and its relatives take no model and ask the one registered here. It is a
    // local variable, so it has to be unregistered before the test ends, or they would be left
    // with a dangling pointer.
    SetColorBarModel(&model);
    // The index 255 in the form of a palette code, 0x01000000 + 255.
    EXPECT_EQ(GetBackgroundColor(8), 0x010000FFu);
    EXPECT_EQ(GetForegroundColor(), 255u);
    EXPECT_EQ(GetForegroundOpacity(), 255);
    EXPECT_EQ(model.m_nMonoSavedIndex[0], 0);
    SetColorBarModel(nullptr);
    // With no model registered the query answers 0.
    EXPECT_EQ(GetForegroundColor(), 0u);

    MapStore out;
    model.WriteSettings(out);
    // Codes are written as signed 32-bit numbers: 4294967296 - 251658240 is 0xF1000000, the
    // transparent code. ParseSavedColor has to accept the minus sign to get it back.
    EXPECT_EQ(out.strings["SavedBkRGBColor"], "-251658240");
    EXPECT_EQ(ParseSavedColor("-251658240", 0), CLRCODE_TRANSPARENT);
    // Text that is no number gives the fallback passed as the second argument.
    EXPECT_EQ(ParseSavedColor("junk", 7), 7u);
    // The corrected index is written, so the bad 300 does not return at the next start.
    EXPECT_EQ(out.ints["8bppSavedBkIndex"], 255);
}

// True colour and palette modes each remember their own selection. A switch has to store the
// values of the mode being left before it loads those of the new one.
TEST(ColorBarModel, TrueColourAndPaletteValuesSurviveModeSwitches) {
    ColorBarModel model;
    model.m_swatches.ResetToDefault();
    model.FinishStartup();
    model.SetColor(ColorBarModel::FG, RGB(255, 0, 0), 200);
    model.SetColor(ColorBarModel::BG, RGB(0, 0, 255), 50);
    const Palette grey = GreyPalette();
    model.SwitchModes(8, &grey);
    EXPECT_TRUE(model.IsPaletteMode());
    // Index 3 belongs to the palette mode. The red set before is kept aside and comes back with
    // the switch to 32.
    ASSERT_TRUE(model.SelectIndex(ColorBarModel::FG, 3));
    ASSERT_TRUE(model.SelectIndex(ColorBarModel::BG, 7));
    EXPECT_EQ(model.Code(ColorBarModel::FG), 0x01000003u);
    EXPECT_EQ(model.Rgb(ColorBarModel::BG), RGB(7, 7, 7));
    model.SwitchModes(32, nullptr);
    EXPECT_EQ(model.Code(ColorBarModel::FG), RGB(255, 0, 0));
    EXPECT_EQ(model.Code(ColorBarModel::BG), RGB(0, 0, 255));
    model.SwitchModes(8, &grey);
    EXPECT_EQ(model.Index(ColorBarModel::FG), 3);
    EXPECT_EQ(model.Index(ColorBarModel::BG), 7);
    // 1-bit: grey levels.
    model.SwitchModes(1, nullptr);
    ASSERT_TRUE(model.SelectIndex(ColorBarModel::FG, 128));
    // In 1-bit mode the index is itself the grey level, so 128 gives (128, 128, 128). Above 255
    // there is no level, hence the refusal of 300.
    EXPECT_EQ(model.Code(ColorBarModel::FG), RGB(128, 128, 128));
    EXPECT_FALSE(model.SelectIndex(ColorBarModel::FG, 300));
}

TEST(ColorBarModel, PaletteModeSettersPickNearestAndPseudoIndexes) {
    ColorBarModel model;
    model.FinishStartup();
    Palette p = GreyPalette();
    // Entry 10 of the grey ramp is (10, 10, 10) as well, so entries 4, 9 and 10 are equally near
    // to (11, 10, 10), one step away in red. Entry 11 is off by one in both green and blue. The
    // lowest index has to win.
    p.entries[4] = {10, 10, 10, 0};
    p.entries[9] = {10, 10, 10, 0};
    model.SwitchModes(8, &p);
    model.SetColor(ColorBarModel::FG, RGB(11, 10, 10), -1);
    EXPECT_EQ(model.Index(ColorBarModel::FG), 4);  // the lower of two equal entries
    model.SetColor(ColorBarModel::FG, RGB(200, 200, 200), -1);
    // Taken while the grey 200 is selected. An inverse colour has no components to show, so
    // choosing it must leave these values standing.
    const auto sliders = model.m_nSliderValues;
    model.SetColor(ColorBarModel::FG, CLRCODE_INVERSE, -1);
    EXPECT_EQ(model.Index(ColorBarModel::FG), kIndexInverse);
    EXPECT_EQ(model.Code(ColorBarModel::FG), CLRCODE_INVERSE);
    EXPECT_EQ(model.m_nSliderValues, sliders);
}

TEST(ColorBarModel, FollowsTheViewsFormatAndReloadsAChangedPalette) {
    ColorBarModel model;
    model.FinishStartup();
    // Both views have 8 bits per pixel, so moving from one to the other does not change the mode.
    // The model still has to notice that the palettes differ.
    FakeView a(8, 8, 8), b(8, 8, 8);
    b.format->m_palette.Get();
    Palette changed = b.format->m_palette.Get();
    changed.entries[5] = {1, 2, 3, 0};
    // Attach puts the changed copy into the second view's image. The first view keeps its own
    // palette.
    b.format->m_palette.Attach(changed);
    model.SetActiveView(&a);
    EXPECT_EQ(model.GetMode(), 8);
    ASSERT_TRUE(model.SelectIndex(ColorBarModel::FG, 5));
    model.SaveCurrentValues();
    model.SetActiveView(&b);
    EXPECT_EQ(model.m_palette[5].peBlue, 3);
    // The foreground stays on index 5, but its colour now comes from the second view's entry.
    EXPECT_EQ(model.Rgb(ColorBarModel::FG), RGB(1, 2, 3));
    FakeView noImage(24, 4, 4);
    // A view without an image format has no depth to follow, so the model goes back to 32 and does
    // not stay in the 8-bit mode of the view before.
    noImage.format.reset();
    model.SetActiveView(&noImage);
    EXPECT_EQ(model.GetMode(), 32);
    FakeView four(4, 4, 4);
    model.SetActiveView(&four);
    EXPECT_EQ(model.GetMode(), 4);
    // Forgetting the active view clears the model's pointer to it, so a view that is closed does
    // not leave a dangling one behind.
    model.ForgetView(&four);
    EXPECT_EQ(model.GetActiveView(), nullptr);
}

// The default background depends on the mode: in true colour it is white with opacity 0, in 4-bit
// mode the transparent code.
TEST(ColorBarModel, DefaultColoursPerMode) {
    ColorBarModel model;
    model.m_swatches.ResetToDefault();
    model.FinishStartup();
    model.SetDefaultColors();
    EXPECT_EQ(model.Code(ColorBarModel::BG), 0xFFFFFFu);
    EXPECT_EQ(model.Opacity(ColorBarModel::BG), 0);
    EXPECT_EQ(model.Index(ColorBarModel::BG), 1);
    model.SwitchModes(4, nullptr);
    model.SetDefaultColors();
    EXPECT_EQ(model.Code(ColorBarModel::BG), CLRCODE_TRANSPARENT);
}

}  // namespace

// The exit's save leaves a swatch file that holds the list already as it is, and writes a list
// that changed.
TEST(ColorBarModel, TheSwatchFileIsWrittenOnlyWhenTheListChanged) {
    orvtest::TempDir dir;
    ColorBarModel model;
    model.LoadSwatchesAtStartup(dir.path(), [](const std::string&) {});
    model.FinishStartup();
    const std::filesystem::path path = dir / "SillaretSwatches";
    // Saving a changed list replaces the file, which then gets a new inode. An unchanged inode is
    // therefore the sign that no save took place. 0 stands for a file that cannot be found.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t first = inode();
    // Loading has already written the defaults, so there is a file to compare with. Without this
    // check, two failed lookups would both give 0 and look like an untouched file.
    ASSERT_NE(first, ino_t{0});
    EXPECT_TRUE(model.SaveSwatchFile());
    EXPECT_EQ(inode(), first);

    // One swatch less makes the list differ from the file, so this save has to write. The file
    // then holds 255 swatches.
    model.m_swatches.RemoveAt(0);
    EXPECT_TRUE(model.SaveSwatchFile());
    EXPECT_NE(inode(), first);
    CSwatches written;
    ASSERT_TRUE(written.LoadFile(path.string()));
    EXPECT_EQ(written.GetSize(), 255);
}

// A swatch file cut short: the message and the panel agree on what was read.
TEST(ColorBarModel, ASwatchFileCutShortSaysHowManySwatchesAreShown) {
    orvtest::TempDir dir;
    CSwatches full;
    full.ResetToDefault();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(full.ToSwatchFileBytes(bytes));
    // 100 bytes end somewhere inside the list, so some of the default swatches can still be read
    // in full.
    bytes.resize(100);
    orvtest::WriteAll(dir / "SillaretSwatches", bytes);
    ColorBarModel model;
    std::string logged;
    model.LoadSwatchesAtStartup(dir.path(), [&](const std::string& m) { logged = m; });
    model.FinishStartup();
    const int shown = model.m_swatches.GetSize();
    ASSERT_GT(shown, 1);
    EXPECT_NE(logged.find("could not be read (it is cut short after " + std::to_string(shown) +
                          " swatches, which are shown); it was renamed"),
              std::string::npos)
        << logged;
}
