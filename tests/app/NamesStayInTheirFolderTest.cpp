// Names typed by the user or sent by a server never lead out of the folder they are meant for:
// one table over every place that turns such a name into a path. The windows' own tests walk each
// place through its dialog; this table holds the rule for every name at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browse/ExplorerFileOps.h"
#include "library/PackageCompiler.h"
#include "network/DownloadName.h"

namespace {

namespace fs = std::filesystem;

// Names users typed and servers sent that would have left their folder, and their kin.
const char* const kClimbingNames[] = {
    "../esc", "../../../../tmp/x", "../../out", "../Esc2", "a/b", "/tmp/evil_abs.png",
    "../../../evil.png", ".config/autostart/evil.desktop", "..", ".", "dir/",
};

bool InFolder(const fs::path& path, const fs::path& folder) {
    return !path.empty() && path.lexically_normal().parent_path() == folder;
}

TEST(NamesStayInTheirFolder, EveryPlaceThatMakesAPathOfAName) {
    const fs::path folder = "/home/u/pk2";
    for (const char* name : kClimbingNames) {
        SCOPED_TRACE(name);
        // Rename, Rename Several Files (File Browser and librarian) and New Folder: refused.
        EXPECT_FALSE(IsValidEntryName(name));
        if (std::string(name).find('/') != std::string::npos) EXPECT_FALSE(RefusedNameText(name).empty());
        // A link download's Save As: a bare name, never hidden, in the download folder.
        const QString offered = SafeSuggestedFileName(QString::fromUtf8(name));
        EXPECT_FALSE(offered.contains(QLatin1Char('/'))) << offered.toStdString();
        EXPECT_FALSE(offered.startsWith(QLatin1Char('.'))) << offered.toStdString();
        EXPECT_TRUE(InFolder(folder / offered.toStdString(), folder)) << offered.toStdString();
        // The compile wizard's package file: no path, or one in the chosen location.
        const std::string package = MakePackagePath(folder.string(), name);
        EXPECT_TRUE(package.empty() || InFolder(package, folder)) << package;
    }
}

}  // namespace
