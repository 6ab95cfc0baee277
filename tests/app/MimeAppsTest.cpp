// The desktop's default programs per file type ("mimeapps.list") and the command lines written
// into desktop entries.
#include <gtest/gtest.h>

#include "common/EventWait.h"
#include "desktop/MimeApps.h"
#include "common/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <fstream>

namespace {

namespace fs = std::filesystem;

}  // namespace

// Each test feeds text through the code and compares the result with exact expected text. The list
// tests run parse, change and serialize in memory, then take the same change through a real file
// that the gio tool reads back, in a temporary folder that stands in for the user's own settings.
// The last test checks the quoting that the written desktop entry relies on for its Exec line.
TEST(MimeApps, DefaultsChangeOnlyTheirLine) {
    // image/png stands in two groups and has blanks around its "=" in the second, so a change that
    // hits the wrong group or misses the loose spelling shows up.
    const std::string file =
        "# kept comment\n"
        "[Added Associations]\n"
        "image/png=painter.desktop;\n"
        "\n"
        "[Default Applications]\n"
        "image/png = viewer.desktop;other.desktop;\n"
        "image/gif=viewer.desktop;\n"
        "\n"
        "[Removed Associations]\n"
        "image/x-win-bitmap=old.desktop;\n";
    struct Case {
        const char* mime;
        const char* id;
        const char* changedLine;  // the expected line of the type after the change (empty: none)
    };
    // The chosen id goes to the front and the others keep their order: other.desktop, already
    // second, moves up and is not listed twice. An empty id drops the whole line. The bitmap type
    // gets a new line although its removed association stays.
    const Case cases[] = {
        {"image/png", "orv.desktop", "image/png=orv.desktop;viewer.desktop;other.desktop;"},
        {"image/png", "other.desktop", "image/png=other.desktop;viewer.desktop;"},
        {"image/png", "", ""},
        {"image/x-win-bitmap", "orv.desktop", "image/x-win-bitmap=orv.desktop;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mime) + " " + c.id);
        // Parsed afresh for each case, so no change carries over into the next.
        CMimeAppsList list = CMimeAppsList::Parse(file);
        EXPECT_EQ(list.GetDefault("image/png"), "viewer.desktop");
        EXPECT_EQ(list.GetDefault("image/x-win-bitmap"), "") << "a removed association is no default";
        list.SetDefault(c.mime, c.id);
        EXPECT_EQ(list.GetDefault(c.mime), c.id);
        const std::string out = list.Serialize();
        // Everything else stays, in place.
        for (const char* kept : {"# kept comment\n", "[Added Associations]\nimage/png=painter.desktop;\n",
                                 "image/gif=viewer.desktop;\n", "[Removed Associations]\nimage/x-win-bitmap=old.desktop;\n"})
            EXPECT_NE(out.find(kept), std::string::npos) << kept << "\n" << out;
        if (*c.changedLine) {
            // The newline in the search makes the match run to the line's end, so leftover ids
            // after the expected ones fail.
            const size_t at = out.find(std::string(c.changedLine) + "\n");
            ASSERT_NE(at, std::string::npos) << out;
            EXPECT_LT(at, out.find("[Removed Associations]")) << "inside [Default Applications]";
            EXPECT_GT(at, out.find("[Default Applications]"));
        } else {
            // Searches for the spelling with blanks, since image/png=painter.desktop; in the added
            // group must remain.
            EXPECT_EQ(out.find("image/png = viewer"), std::string::npos);
        }
        EXPECT_EQ(CMimeAppsList::Parse(out).Serialize(), out) << "stable when read again";
    }
    // A missing group is made; a duplicate line of the type goes.
    CMimeAppsList empty = CMimeAppsList::Parse("[Added Associations]\nimage/png=a.desktop;\n");
    empty.SetDefault("image/png", "b.desktop");
    EXPECT_EQ(empty.Serialize(), "[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\nimage/png=b.desktop;\n");
    CMimeAppsList twice = CMimeAppsList::Parse("[Default Applications]\nimage/png=a.desktop;\nimage/png=c.desktop;\n");
    // Both lines have to go: with only the first removed, c.desktop would become the default.
    twice.SetDefault("image/png", "");
    EXPECT_EQ(twice.GetDefault("image/png"), "");
}

TEST(MimeApps, TheDesktopSeesTheDefaultWritten) {
    orvtest::TempDir dir;
    const fs::path config = dir / "config", data = dir / "data";
    fs::create_directories(data / "applications");
    // The desktop only takes entries whose program exists: one in a folder with a blank.
    const fs::path program = dir / "My Apps" / "orv";
    fs::create_directories(program.parent_path());
    // The unnamed stream closes at the end of the statement, so the file is complete before its
    // permissions change.
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    std::ofstream(data / "applications" / "orv-test.desktop")
        << "[Desktop Entry]\nType=Application\nName=Orvanet test\nExec=" << FormatExecValue({program.string(), "%f"})
        << "\nMimeType=image/png;\n";
    CMimeAppsList list;
    ASSERT_TRUE(LoadMimeAppsList(config / "mimeapps.list", list)) << "a missing file is an empty list";
    list.SetDefault("image/png", "orv-test.desktop");
    // Only the data folder was created above, so saving has to cope with a config folder that does
    // not exist yet.
    ASSERT_TRUE(SaveMimeAppsList(config / "mimeapps.list", list));

    QProcess gio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
    // Points at a folder that is never made, which keeps the machine's own entries and defaults
    // out of the answer.
    env.insert("XDG_DATA_DIRS", QString::fromStdString((dir / "none").string()));
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString((dir / "none").string()));
    gio.setProcessEnvironment(env);
    gio.start("gio", {"mime", "image/png"});
    if (!gio.waitForStarted(orvtest::kEventWaitMs)) GTEST_SKIP() << "gio is not installed";
    ASSERT_TRUE(gio.waitForFinished(orvtest::kEventWaitMs));
    const QString out = QString::fromUtf8(gio.readAllStandardOutput());
    // Only the first line names the default; the entry also declares image/png itself, so finding
    // it further down would prove nothing.
    EXPECT_TRUE(out.section('\n', 0, 0).contains("orv-test.desktop")) << out.toStdString();
}

TEST(MimeApps, CommandLinesAreArgumentListsNeverShellText) {
    // Quoted arguments are escaped twice, once for the quotes and once for the file's string
    // values: a "$" gets two backslashes before it, and one backslash becomes four. A "%" inside a
    // path is doubled, while a separate %f or %U stays a placeholder. An empty argument needs its
    // quotes or it would vanish.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/usr/bin/orvanet", "%f"}, "/usr/bin/orvanet %f"},
        {{"/opt/My Apps/orv", "%U"}, "\"/opt/My Apps/orv\" %U"},
        {{"/opt/a\"b", "--x=$HOME", "`id`"}, "\"/opt/a\\\\\"b\" \"--x=\\\\$HOME\" \"\\\\`id\\\\`\""},
        {{"/opt/50%/orv", "%f"}, "/opt/50%%/orv %f"},
        {{"C:\\orv;rm -rf ~"}, "\"C:\\\\\\\\orv;rm -rf ~\""},
        {{"/opt/orv", ""}, "/opt/orv \"\""},
    };
    for (const auto& [argv, expected] : cases) EXPECT_EQ(FormatExecValue(argv), expected) << argv.front();
}
