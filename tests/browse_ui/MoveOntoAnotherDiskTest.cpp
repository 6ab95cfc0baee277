// A File Browser move (Ctrl+X, then Ctrl+V in another File Browser) onto another disk, of files
// whose originals cannot be removed there: the copy is made, the removal fails, and the user is
// told which files could not be moved and why, as a refused move within one disk is; each file
// is then in one place only.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "app/DocTemplates.h"
#include "browse/BrowseFixtures.h"
#include "common/SmallDisk.h"

namespace fs = std::filesystem;

TEST(MoveOntoAnotherDisk, AnOriginalThatCannotBeRemovedIsToldAndTheFileIsInOnePlace) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    // The originals lie on a disk of their own that takes no change (root included).
    const fs::path far = box.dir / "far";
    testdisk::SmallDisk disk(far, 256);
    if (!disk.mounted) GTEST_SKIP() << "no disk of its own can be mounted here";
    browsetest::WriteCursorFile(far / "a.cur", 2);
    browsetest::WriteCursorFile(far / "b.cur", 1);
    if (::mount(nullptr, far.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "the disk cannot be made read-only here";
    const fs::path work = box.dir / "work";
    fs::create_directories(work);

    CExplorerView* from = browsetest::OpenBrowserWithAllSelected(box, far, 2);
    ASSERT_NE(from, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    CExplorerView* to = browsetest::OpenBrowserWithAllSelected(box, work, 0);
    ASSERT_NE(to, nullptr);
    browsetest::ModalAnswers answers;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);

    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(" | ").toStdString();
    const QString& told = answers.texts.front();
    EXPECT_TRUE(told.startsWith(QStringLiteral("These items could not be moved:"))) << told.toStdString();
    for (const char* name : {"a.cur", "b.cur"}) {
        EXPECT_TRUE(told.contains(apptest::Q(far / name) + QStringLiteral(": Read-only file system")))
            << told.toStdString();
        EXPECT_TRUE(fs::exists(far / name)) << name;
        EXPECT_FALSE(fs::exists(work / name)) << name << ": a second copy";
    }
    EXPECT_TRUE(fs::is_empty(work)) << "a temporary file is left";
}
