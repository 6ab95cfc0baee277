/*
 * Checks which paths DeletePatchFile deletes and what it returns for the rest. The first test sets
 * an allowed folder beside a foreign one and runs a table of paths against them, some leading out
 * through dot-dot or symbolic links. The second places a file where it cannot be removed and
 * expects failed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include "AppTestSupport.h"
#include "network/DelPatch.h"

namespace {
// Makes an empty file. A failed ASSERT leaves only this helper, so the calling test runs on with
// the failure recorded.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(DelPatchTest, OnlyFilesOfTheProgramsOwnFolders) {
    orvtest::TempDir dir;
    const QString own = apptest::Q(dir / "own");
    const QString other = apptest::Q(dir / "other");
    QDir().mkpath(own + "/patch");
    QDir().mkpath(other);
    Touch(own + "/patch/update.bin");
    Touch(own + "/vtov0001.tmp");
    Touch(other + "/precious.txt");
    QFile::link(other, own + "/escape");  // a link out of the folder
    QFile::link(other + "/precious.txt", own + "/link.txt");

    const QStringList allowed{own};
    struct Case {
        QString path;
        DelPatchResult result;
    };
    // The escape path starts with the allowed folder as text yet names a file in the other one, so
    // comparing prefixes alone would not refuse it.
    const Case cases[] = {
        {own + "/patch/update.bin", DelPatchResult::deleted},
        {own + "/vtov0001.tmp", DelPatchResult::deleted},
        {own + "/patch/missing.bin", DelPatchResult::missing},
        {other + "/precious.txt", DelPatchResult::refused},
        {own + "/../other/precious.txt", DelPatchResult::refused},
        {own + "/escape/precious.txt", DelPatchResult::refused},
        {own + "/patch", DelPatchResult::refused},
        {"relative.bin", DelPatchResult::refused},
        {own + "/link.txt", DelPatchResult::deleted},  // the link goes, never its target
    };
    for (const Case& c : cases) EXPECT_EQ(DeletePatchFile(c.path, allowed, 2, 0), c.result) << c.path.toStdString();
    // Four cases lead here: the plain path, dot-dot, the folder link and the file link.
    EXPECT_TRUE(QFile::exists(other + "/precious.txt"));
    EXPECT_FALSE(QFile::exists(own + "/patch/update.bin"));
}

TEST(DelPatchTest, GivesUpAfterItsRetries) {
    orvtest::TempDir dir;
    const QString own = apptest::Q(dir / "own");
    QDir().mkpath(own + "/locked");
    Touch(own + "/locked/file.bin");
    orvtest::ReadOnlyFolder locked(dir / "own" / "locked");  // entries cannot go, even for root
    ASSERT_TRUE(locked.ok()) << "the folder could not be made read-only: " << std::strerror(errno);
    EXPECT_EQ(DeletePatchFile(own + "/locked/file.bin", {own}, 3, 1), DelPatchResult::failed);
}
