// The companions as the main program carries them, written out and run: an installable package
// made from the carried installer installs its cursors; the carried plug-in installer runs.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "common/TestSupport.h"
#include "installer/CursorFixtures.h"
#include "installer/core/PackageData.h"
#include "platform/ResourceStoreQt.h"
#include "util/PayloadResources.h"

using namespace installertest;
namespace fs = std::filesystem;

namespace {

class EmbeddedPayloads : public ::testing::Test {
protected:
    void SetUp() override { orv::InstallProgramResources(); }
    void TearDown() override { orv::SetProgramResources({}); }

    // Writes the carried payload `name` into the test folder as an executable file.
    fs::path WriteOut(const std::string& name, const std::string& file) {
        const fs::path path = m_dir / file;
        EXPECT_TRUE(ExtractVtzbResource(name, path.string())) << name;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        return path;
    }
    static std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

    orvtest::TempDir m_dir;
};

}  // namespace

TEST_F(EmbeddedPayloads, InstallerPackageInstallsItsCursors) {
    const fs::path stub = WriteOut("CULINSTALL", "Stowline");
    const Bytes installer = orvtest::ReadAll(stub);
    ASSERT_EQ(installer.size(), InstallerStubSize(installer.data(), installer.size()));
    ASSERT_EQ(Bytes(installer.begin(), installer.begin() + 4), Bytes({0x7F, 'E', 'L', 'F'}));
    // The stub is sized to the program, not mostly padding.
    const auto end = std::find_if(installer.rbegin(), installer.rend(), [](uint8_t b) { return b != 0; });
    EXPECT_GT(static_cast<size_t>(installer.rend() - end), installer.size() / 2);

    // The bare installer has no data: start-up fails with its message.
    std::string output;
    EXPECT_EQ(orvtest::RunCommand("LANG=C STOWLINE_INSTALL_TO=" + Quote(m_dir / "none") + " " + Quote(stub) + " 2>&1",
                                  &output),
              1);
    EXPECT_NE(output.find("Unable to initialize install."), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(m_dir / "none"));

    std::vector<Bytes> frames = {MakeCurFile({SolidImage(32, 8, 1)}), MakeCurFile({SolidImage(32, 8, 2)})};
    const std::vector<TestCursor> cursors = {{"Arrow", MakeCurFile({SolidImage(32, 8), SolidImage(48, 32)})},
                                             {"Busy", MakeAniFile(frames, {1, 0}, 2)},
                                             {"../../escape", MakeCurFile({SolidImage(32, 4)})}};
    const fs::path package = m_dir / "Neon Set.exe";
    orvtest::WriteAll(package, MakePackageFile(installer, MakePackageData({"Neon Set", "", "", "", "", "", ""}, cursors)));
    fs::permissions(package, fs::perms::owner_all, fs::perm_options::add);
    const fs::path dest = m_dir / "dest/My Cursors";
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(orvtest::RunCommand("STOWLINE_INSTALL_TO=" + Quote(dest) + " " + Quote(package) + " 2>&1", &output), 0)
            << output;
    EXPECT_EQ(orvtest::ReadAll(dest / "Arrow.cur"), cursors[0].data);
    EXPECT_EQ(orvtest::ReadAll(dest / "Busy.ani"), cursors[1].data);
    EXPECT_EQ(orvtest::ReadAll(dest / "escape.cur"), cursors[2].data);
    EXPECT_EQ(orvtest::ReadAll(dest / "Arrow (2).cur"), cursors[0].data);
    EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 6);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "dest"), fs::directory_iterator()), 1);
}

// A package with no cursor to install (none written, or none that can be read) is refused at
// start-up as unreadable data is: nothing is made and no success is reported.
TEST_F(EmbeddedPayloads, PackageWithoutCursorsIsRefused) {
    const Bytes installer = orvtest::ReadAll(WriteOut("CULINSTALL", "Stowline"));
    const Bytes damaged = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N'};
    const std::vector<std::pair<const char*, std::vector<TestCursor>>> cases = {
        {"no cursor", {}},
        {"no cursor that can be read", {{"Broken", damaged}, {"Short", Bytes(6, 0)}}},
    };
    int n = 0;
    for (const auto& [what, cursors] : cases) {
        SCOPED_TRACE(what);
        const fs::path package = m_dir / ("Empty" + std::to_string(++n) + ".exe");
        orvtest::WriteAll(package, MakePackageFile(installer, MakePackageData({"Empty Set", "", "", "", "", "", ""}, cursors)));
        fs::permissions(package, fs::perms::owner_all, fs::perm_options::add);
        const fs::path dest = m_dir / ("dest" + std::to_string(n));
        std::string output;
        EXPECT_EQ(orvtest::RunCommand("LANG=C STOWLINE_INSTALL_TO=" + Quote(dest) + " " + Quote(package) + " 2>&1", &output),
                  1);
        EXPECT_NE(output.find("Unable to initialize install."), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dest));
    }
}

TEST_F(EmbeddedPayloads, PluginInstallerAndPluginsAreCarried) {
    const fs::path hostwire = WriteOut("PLUGIN_INSTALLER", "Hostwire");
    std::string output;
    EXPECT_EQ(orvtest::RunCommand(Quote(hostwire) + " 2>&1", &output), 0);  // no destination: nothing to do
    EXPECT_EQ(output, "");
    for (const char* name : {"OVPLUGIN_AIP_CS4", "OVPLUGIN_AIP", "OVPLUGIN_8BE"}) {
        const Bytes plugin = orvtest::ReadAll(WriteOut(name, name));
        ASSERT_GT(plugin.size(), 4u) << name;
        EXPECT_EQ(Bytes(plugin.begin(), plugin.begin() + 4), Bytes({0x7F, 'E', 'L', 'F'})) << name;
    }
}
