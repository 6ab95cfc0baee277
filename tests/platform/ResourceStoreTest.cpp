/*
 * Checks how resources and strings are found by type and name, with the language pack asked before
 * the program. The early tests feed in-memory sources or the built-in resources, while the fixture
 * compiles real packs with rcc and loads them, so the version check, the string table and the
 * lookup run together. The sources are shared by the whole process, so each test that sets them
 * holds a guard that clears them again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>

#include <map>

#include "common/TestSupport.h"
#include "platform/QtConvert.h"
#include "platform/ResourceStoreQt.h"
#include "platform/core/ResourceStore.h"
#include "platform/core/StringTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns a map into a resource source keyed "TYPE/NAME", so RT_BITMAP with 130 looks up
// "BITMAP/130". An absent key gives nullopt, which lets the lookup tell "not here" from a resource
// with no bytes.
ResourceSource MapSource(std::map<std::string, Bytes> entries) {
    // Captures the map by value because the source is stored and called after this function has
    // returned.
    return [entries](const ResId& type, const ResId& name) -> std::optional<Bytes> {
        auto it = entries.find(type.PathSegment(true) + "/" + name.PathSegment(false));
        if (it == entries.end()) return std::nullopt;
        return it->second;
    };
}

// Clears the shared sources in its destructor, which also runs when an ASSERT leaves the test
// early, so no pack or map leaks into the next test.
struct SourcesGuard {
    ~SourcesGuard() {
        orv::UnloadLanguagePack();
        orv::SetProgramResources({});
        orv::SetLanguagePackResources({});
    }
};

TEST(ResourceStore, LanguagePackFirstThenProgram) {
    SourcesGuard guard;
    orv::SetProgramResources(MapSource({{"BITMAP/130", {1}}, {"PNG/LOGO", {2}}, {"GROUP_ICON/1", {3}}}));
    orv::SetLanguagePackResources(MapSource({{"BITMAP/130", {9}}, {"DIALOG/5000", {8}}}));

    struct Case {
        ResId type, name;
        std::optional<Bytes> bytes;
        orv::ResourceOrigin origin;
    };
    // BITMAP/130 is in both sources with different bytes, so the 9 shows that the pack won; the
    // rows found in one source show the fallback and the reported origin.
    const Case cases[] = {
        {RT_BITMAP, 130, Bytes{9}, orv::ResourceOrigin::languagePack},
        {"PNG", "LOGO", Bytes{2}, orv::ResourceOrigin::program},
        {RT_GROUP_ICON, 1, Bytes{3}, orv::ResourceOrigin::program},
        {RT_DIALOG, 5000, Bytes{8}, orv::ResourceOrigin::languagePack},
        {RT_BITMAP, 131, std::nullopt, orv::ResourceOrigin::none},
        {"PNG", "logo", std::nullopt, orv::ResourceOrigin::none},  // names keep their case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.PathSegment(true) + "/" + c.name.PathSegment(false));
        EXPECT_EQ(LoadResourceBytes(c.type, c.name), c.bytes);
        EXPECT_EQ(orv::FindResourceOrigin(c.type, c.name), c.origin);
    }
    // With the pack's source gone, the program's own bytes for the same key show through again.
    orv::SetLanguagePackResources({});
    EXPECT_EQ(LoadResourceBytes(RT_BITMAP, 130), Bytes{1});
}

TEST(ResourceStore, ModuleVersionCheck) {
    struct Case {
        const char* module;
        const char* program;
        bool accepted;
    };
    // The program's form is a two-digit major number, a dot, then the next two numbers run
    // together: 6.3.3 gives "06.33" and 12.1.0 gives "12.10". A trailing fourth number of 0 is
    // accepted, but fewer than three numbers are not. Major 0, a negative part and 99999 are
    // refused even where the program string is spelled to match.
    const Case cases[] = {
        {"6.3.3", "06.33", true},   {"6.3.3.0", "06.33", true}, {"6.3.4", "06.33", false},
        {"0.3.3", "00.33", false},  {"", "06.33", false},       {"6.3", "06.33", false},
        {"6.3.3x", "06.33", false}, {"12.1.0", "12.10", true},  {"6.-3.3", "06.-33", false},
        {"99999.0.0", "99999.00", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckModuleVersion(c.module, c.program), c.accepted) << c.module;
    EXPECT_EQ(FormatModuleVersion(6, 3, 3), "06.33");
}

TEST(ResourceStore, ProgramResourceFileHoldsTheProgramIcon) {
    SourcesGuard guard;
    orv::InstallProgramResources();
    auto data = orv::LoadResourceData(RT_GROUP_ICON, 1);
    // Must be an ASSERT, since the data is dereferenced below.
    ASSERT_TRUE(data);
    QImage icon;
    ASSERT_TRUE(icon.loadFromData(*data, "PNG"));
    EXPECT_EQ(icon.size(), QSize(48, 48));
    EXPECT_TRUE(icon.hasAlphaChannel());
}

// Builds a language pack with Qt's resource compiler.
class LanguagePackTest : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running, so no test tries to start a compiler
    // that isn't there.
    void SetUp() override {
        m_rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
        if (!QFile::exists(m_rcc)) GTEST_SKIP() << "no rcc";
    }

    // Writes the files into a folder of their own, lists them in a pack.qrc under the root prefix
    // and compiles that to a binary pack beside the folder, whose path is returned. Failures are
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString MakePack(const QString& name, const std::map<QString, QByteArray>& files) {
        const QString dir = orv::PathToQString(m_dir / name.toStdString());
        QDir().mkpath(dir);
        QString qrc = "<RCC><qresource prefix=\"/\">";
        for (const auto& [path, bytes] : files) {
            // Names such as "res/BITMAP/200" need their parent folders made before the file can be
            // opened.
            QDir().mkpath(QFileInfo(dir + "/" + path).path());
            QFile f(dir + "/" + path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            qrc += "<file>" + path + "</file>";
        }
        qrc += "</qresource></RCC>";
        QFile q(dir + "/pack.qrc");
        EXPECT_TRUE(q.open(QIODevice::WriteOnly));
        q.write(qrc.toUtf8());
        // Closing flushes the list to disk before rcc, a separate process, reads it.
        q.close();
        const QString out = dir + ".rcc";
        QProcess rcc;
        // Lets rcc find "pack.qrc" by its relative name.
        rcc.setWorkingDirectory(dir);
        rcc.start(m_rcc, {"-binary", "pack.qrc", "-o", out});
        EXPECT_TRUE(rcc.waitForFinished(30000));
        EXPECT_EQ(rcc.exitCode(), 0) << rcc.readAllStandardError().toStdString();
        return out;
    }

    SourcesGuard m_guard;
    orvtest::TempDir m_dir;
    QString m_rcc;
};

TEST_F(LanguagePackTest, MatchingPackIsAskedFirstAndMismatchIsRefused) {
    orv::InstallProgramResources();
    // The version is stored with a line end, which must not spoil the match with "06.33". In the
    // string text, the "a" after \xA7 is written \x61 because a plain "a" would be read as another
    // hex digit of the escape.
    const std::map<QString, QByteArray> files = {
        {"version.txt", "6.3.3.0\n"},
        {"strings.txt", "# French\n59799\tFran\xC3\xA7\x61is\n55279\tLe fichier \"%s\" existe.\\nRemplacer ?\n"},
        {"res/BITMAP/200", "pack bitmap"},
    };
    const QString pack = MakePack("ResFra", files);

    ASSERT_EQ(orv::LoadLanguagePack(pack, "06.33"), orv::LanguagePackResult::loaded);
    EXPECT_TRUE(orv::IsLanguagePackLoaded());
    EXPECT_EQ(orv::LoadString(59799), "Fran\xC3\xA7" "ais");
    // The file holds a backslash and an "n"; loading turns them into a real line break, while the
    // quotes and %s come through untouched.
    EXPECT_EQ(orv::LoadString(55279), "Le fichier \"%s\" existe.\nRemplacer ?");
    EXPECT_EQ(orv::LoadResourceData(RT_BITMAP, 200), QByteArray("pack bitmap"));
    // The pack has no icon, so the lookup falls through to the program even while a pack is
    // loaded.
    EXPECT_EQ(orv::FindResourceOrigin(RT_GROUP_ICON, 1), orv::ResourceOrigin::program);

    // Another program version: nothing of the pack stays visible.
    EXPECT_EQ(orv::LoadLanguagePack(pack, "06.34"), orv::LanguagePackResult::refused);
    EXPECT_FALSE(orv::IsLanguagePackLoaded());
    EXPECT_EQ(orv::LoadString(59799), "");
    EXPECT_FALSE(orv::LoadResourceData(RT_BITMAP, 200));

    // Loaded again after a refusal: works (the file was released).
    EXPECT_EQ(orv::LoadLanguagePack(pack, "06.33"), orv::LanguagePackResult::loaded);
    orv::UnloadLanguagePack();
    EXPECT_EQ(orv::LoadString(59799), "");
}

TEST_F(LanguagePackTest, MissingBrokenAndUnversionedPacks) {
    // Each way of failing has its own result: no file is missing, a file that is not a resource
    // pack is failed, and a well-formed pack without version.txt is refused, with none of its
    // strings visible.
    EXPECT_EQ(orv::LoadLanguagePack(orv::PathToQString(m_dir / "ResGer.rcc"), "06.33"),
              orv::LanguagePackResult::missing);
    orvtest::WriteText(m_dir / "junk.rcc", "not a resource file at all");
    EXPECT_EQ(orv::LoadLanguagePack(orv::PathToQString(m_dir / "junk.rcc"), "06.33"), orv::LanguagePackResult::failed);
    const QString noVersion = MakePack("ResIta", {{"strings.txt", "59799\tItaliano\n"}});
    EXPECT_EQ(orv::LoadLanguagePack(noVersion, "06.33"), orv::LanguagePackResult::refused);
    EXPECT_EQ(orv::LoadString(59799), "");
}

TEST(StringTableText, ParsesLinesAndSkipsMalformedOnes) {
    // The carriage return after "one" is dropped, and the last line counts without a line end.
    // Lines with a non-numeric or empty id are skipped, as is 99999999999, which exceeds the
    // 32-bit maximum of 4294967295. An empty text is kept as an entry, and the second line for id
    // 2 replaces the first.
    const auto table = orv::ParseStringTableText(
        "# comment\n1\tone\r\n\n2\ttab\\there\\\\\nx\tbad\n\tnoid\n99999999999\ttoo big\n3\t\n2\tlater wins");
    const std::map<uint32_t, std::string> expected = {{1, "one"}, {2, "later wins"}, {3, ""}};
    EXPECT_EQ(table, expected);
    // Known escapes become a tab and a single backslash; the unknown \q keeps its backslash.
    EXPECT_EQ(orv::ParseStringTableText("7\ta\\tb\\\\c\\q")[7], "a\tb\\c\\q");
}

}  // namespace
