// The external image editors found at start: only The GIMP exists on this desktop, found on PATH.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "settings/AppTexts.h"
#include "desktop/ExternalEditors.h"

#include <fstream>

// Runs the editor search twice with PATH narrowed to one folder, first one with no editor in it
// and then one holding an executable named gimp, and compares the path and name lists each run
// returns. PATH belongs to the whole process, so it is saved first and put back after the second
// search.
TEST(ExternalEditors, TheGimpOnPathIsTheOnlyOneFound) {
    orvtest::TempDir dir;
    const QByteArray saved = qgetenv("PATH");
    const auto found = [&](const std::filesystem::path& folder) {
        qputenv("PATH", apptest::Q(folder).toLocal8Bit());
        QStringList paths{"kept"}, names{"kept"};
        FindExternalEditors(paths, names);
        return std::pair{paths, names};
    };
    const auto [nonePaths, noneNames] = found(dir / "empty");
    EXPECT_EQ(nonePaths, QStringList{"kept"}) << "appended to what the lists hold";
    EXPECT_EQ(noneNames, QStringList{"kept"});

    const std::filesystem::path gimp = dir / "bin" / "gimp";
    std::filesystem::create_directories(gimp.parent_path());
    // The temporary stream closes at the end of this statement, so the script is complete on disk.
    // It is created without execute permission, which the next line adds because a program looked
    // up on PATH must be executable.
    std::ofstream(gimp) << "#!/bin/sh\n";
    std::filesystem::permissions(gimp, std::filesystem::perms::owner_all);
    const auto [paths, names] = found(dir / "bin");
    qputenv("PATH", saved);
    EXPECT_EQ(paths, QStringList({"kept", apptest::Q(gimp)}));
    EXPECT_EQ(names, QStringList({"kept", AppText(55991)}));
    EXPECT_EQ(AppText(55991), "The GIMP");
    for (const QString& windowsOnly : {FindPhotoshopPath(), FindExpressionDesignPath(), FindPaintShopProPath(),
                                       FindSiblingEditorPath(), GetPhotoshopPluginFolder(), GetIllustratorPluginFolder()})
        EXPECT_TRUE(windowsOnly.isEmpty());
    EXPECT_FALSE(StartExternalEditor(0, "x.png")) << "no editor listed at that index";
}
