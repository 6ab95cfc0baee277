/*
 * Checks the snapshots used to find out what changed in a folder between two moments. A snapshot
 * holds entries ordered by name, each with a stamp, and a diff of two snapshots gives one line per
 * change: D for a name only in the first, N for one only in the second, M for one in both whose
 * stamp differs. The first tests build snapshots by hand, and the last takes them from a real
 * folder.
 */
#include "util/FolderSnapshot.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

FolderSnapshot Snap(std::initializer_list<std::pair<const char*, int64_t>> entries) {
    FolderSnapshot s;
    // Entries may be listed in any order, because adding puts each in its place. The second stamp
    // value is always 0, so only the time can make two entries differ.
    for (const auto& [name, time] : entries)
        AddFolderSnapshotEntry(s, name, FileStamp{time, 0});
    return s;
}

std::vector<std::string> Diff(const FolderSnapshot& a, const FolderSnapshot& b) {
    std::vector<std::string> lines;
    DiffFolderSnapshots(a, b, lines);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(FolderSnapshot, DiffLines) {
    EXPECT_EQ(Diff(Snap({{"a", 1}, {"b", 1}, {"c", 1}}), Snap({{"a", 1}, {"c", 1}, {"d", 1}})),
              (Lines{"Db", "Nd"}));
    EXPECT_EQ(Diff(Snap({{"a", 1}, {"b", 1}, {"c", 1}}), Snap({{"a", 1}, {"c", 2}, {"d", 1}})),
              (Lines{"Db", "Mc", "Nd"}));
    EXPECT_EQ(Diff(Snap({{"x", 1}}), Snap({{"X", 1}})), (Lines{"Dx", "NX"}));  // two files here
    EXPECT_EQ(Diff(Snap({}), Snap({})), Lines{});
    EXPECT_EQ(Diff(Snap({}), Snap({{"a", 1}, {"b", 1}})), (Lines{"Na", "Nb"}));
    EXPECT_EQ(Diff(Snap({{"a", 1}, {"b", 1}}), Snap({})), (Lines{"Da", "Db"}));
    EXPECT_EQ(Diff(Snap({{"b", 1}}), Snap({{"a", 1}, {"b", 1}})), Lines{"Na"});
    // Lines follow the merged name order and are not grouped by type of change: b falls between a
    // and c, so N stands between the two D lines.
    EXPECT_EQ(Diff(Snap({{"a", 1}, {"c", 1}}), Snap({{"b", 1}})), (Lines{"Da", "Nb", "Dc"}));
    // Upper case sorts before lower case, so B precedes a, and B and b are separate names.
    EXPECT_EQ(Diff(Snap({{"B", 1}, {"a", 1}}), Snap({{"a", 2}, {"b", 1}})), (Lines{"DB", "Ma", "Nb"}));
}

TEST(FolderSnapshot, AddFindRemove) {
    FolderSnapshot s = Snap({{"b", 1}, {"a", 2}});
    AddFolderSnapshotEntry(s, "a", FileStamp{3, 0});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name, "a");
    EXPECT_EQ(s[0].stamp.mtimeNs, 2);
    EXPECT_EQ(s[1].stamp.mtimeNs, 3);  // equal names: after the existing one
    EXPECT_EQ(s[2].name, "b");

    const FolderSnapshotEntry* found = FindSnapshotEntry(s, "b");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "b");
    EXPECT_EQ(FindSnapshotEntry(s, "B"), nullptr);
    EXPECT_EQ(FindSnapshotEntry(s, "c"), nullptr);

    // It has the name of an existing entry but is a different object. Removal goes by address, so
    // it must not remove the real "b".
    const FolderSnapshotEntry stranger{"b", {}};
    EXPECT_FALSE(RemoveSnapshotNode(s, &stranger));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_TRUE(RemoveSnapshotNode(s, found));
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(FindSnapshotEntry(s, "b"), nullptr);
    FreeFolderSnapshot(s);
    EXPECT_TRUE(s.empty());
}

void SetTime(const fs::path& p, time_t sec, long nsec) {
    const timespec times[2] = {{sec, nsec}, {sec, nsec}};
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST(FolderSnapshot, DetectsChangesWithinTheSameTwoSeconds) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "a.cur", "1234");
    orvtest::WriteText(dir / "b.cur", "1234");
    orvtest::WriteText(dir / "notes.txt", "x");  // unknown type: never in a snapshot
    fs::create_directory(dir / "sub.dir");
    const time_t base = 1262304000;  // an even second: one MS-DOS time stamp covers base and base+1
    SetTime(dir / "a.cur", base, 0);
    SetTime(dir / "b.cur", base, 0);

    FolderSnapshot before;
    TakeFolderSnapshot(before, dir.path().string());
    // The two cursors and the folder are counted; a folder is kept whatever its extension.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].name, "a.cur");
    EXPECT_EQ(before[2].name, "sub.dir");

    SetTime(dir / "a.cur", base + 1, 500);     // same DOS stamp, other time
    orvtest::WriteText(dir / "b.cur", "4321!");  // other size...
    // Writing the file set a new time, so the old one has to be restored afterwards. Only the
    // size, 4 bytes against 5, then gives the change away.
    SetTime(dir / "b.cur", base, 0);           // ...same time
    orvtest::WriteText(dir / "notes.txt", "changed");
    fs::remove(dir / "notes.txt");
    orvtest::WriteText(dir / "c.png", "p");

    FolderSnapshot after;
    TakeFolderSnapshot(after, dir.path().string() + "/");
    EXPECT_EQ(Diff(before, after), (Lines{"Ma.cur", "Mb.cur", "Nc.png"}));

    // The snapshot still holds entries from the call before, so an empty path has to clear them,
    // not just return.
    TakeFolderSnapshot(after, "");
    EXPECT_TRUE(after.empty());
    TakeFolderSnapshot(after, (dir / "missing").string());
    EXPECT_TRUE(after.empty());
}

}  // namespace
