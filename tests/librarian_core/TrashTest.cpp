/*
 * Runs the delete, restore and empty cycle of the trash on a real temporary tree. A deleted item
 * becomes a numbered .del entry, and a record beside it, ending in _del.ii, keeps its origin
 * folder and former name. A restore reads that record, checks the target against the root, settles
 * a clash through a callback and moves the item back. Entries take the smallest free number, so
 * the order of deletes in a test fixes which Entry(n) an item gets. The replace question keeps its
 * answer in globals that carry over from call to call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "browse/BrowseSettings.h"
#include "browse/ExplorerElement.h"
#include "common/TestSupport.h"
#include "librarian/core/ReplaceAnswer.h"
#include "librarian/core/Trash.h"

namespace fs = std::filesystem;

namespace {

// A library root inside a temporary folder, with the trash as a subfolder of that root. Tests put
// things beside the root, in dir / "outside", to show that no restore or delete reaches them.
// Members are initialised in the order they are declared, so dir has to stay first.
struct TrashFixture {
    orvtest::TempDir dir;
    // Ends with a slash while trash does not, which is why Lib() adds none and Entry() brings its
    // own.
    std::string root = (dir / "lib").string() + "/";
    std::string trash = (dir / "lib" / "Deleted Items").string();
    TrashFixture() { fs::create_directories(trash); }
    std::string Lib(const std::string& rel) const { return root + rel; }
    std::string Entry(int n) const {
        char name[32];
        // Eight upper-case hex digits, so 26 gives file0000001A.del; TrashNumberOfName accepts no
        // lower-case digits.
        std::snprintf(name, sizeof name, "/file%08X.del", n);
        return trash + name;
    }
};

// The element as a list shows what is at the path: a folder (or a link to one), else a file.
CExplorerElement ElementAt(const std::string& path) {
    CExplorerElement e;
    SetElementPath(e, path);
    struct stat st {};
    // A path that does not exist counts as a file, so tests can also make an element for something
    // missing.
    e.m_nKind = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EXPLORER_KIND_FOLDER : EXPLORER_KIND_FILE;
    return e;
}

bool Delete(const std::string& path, const std::string& trash) {
    CExplorerElement e = ElementAt(path);
    return MoveToDeletedItems(e, trash);
}

// Drops the target and the check result, so a caller sees only the outcome. The default confirm is
// empty and is meant for restores that meet no clash.
RestoreResult Restore(const TrashFixture& f, const std::string& entry, const RestoreConfirm& confirm = {}) {
    CExplorerElement e = ElementAt(entry);
    std::string target;
    RestoreTargetCheck check{};
    return RestoreFromDeletedItems(e, f.root, f.trash, confirm, target, check);
}

}  // namespace

TEST(Trash, NamesAreTheSmallestFreeNumberAndAreReused) {
    TrashFixture f;
    EXPECT_EQ(GetFreeTrashName(f.trash), "file00000001");
    // A folder entry and a lone record both hold their number.
    fs::create_directory(f.Entry(1));
    orvtest::WriteText(f.trash + "/file00000002_del.ii", "x");
    orvtest::WriteText(f.trash + "/file0000000a.del", "lower case is not ours");
    EXPECT_EQ(GetFreeTrashName(f.trash), "file00000003");
    CTrashNamer namer(f.trash);
    // The namer remembers what it handed out: it goes on to 4 although no file 3 was made.
    // GetFreeTrashName looks at the folder afresh on each call and would give 3 again.
    EXPECT_EQ(namer.Next(), "file00000003");
    EXPECT_EQ(namer.Next(), "file00000004");
    fs::remove(f.Entry(1));
    EXPECT_EQ(GetFreeTrashName(f.trash), "file00000001");

    // An entry and its record yield the same number; 0 means that the name does not belong to the
    // trash.
    const std::pair<const char*, uint32_t> names[] = {
        {"file0000001A.del", 0x1A}, {"file0000001A_del.ii", 0x1A}, {"file0000001a.del", 0},
        {"file0000001A.de", 0},     {"xfile000001A.del", 0},        {"file0000001A_del.i", 0},
    };
    for (const auto& [name, number] : names) EXPECT_EQ(TrashNumberOfName(name), number) << name;
}

TEST(Trash, DeleteThenRestoreKeepsTextsAndOrigin) {
    TrashFixture f;
    fs::create_directories(f.Lib("Arrows"));
    orvtest::WriteText(f.Lib("Arrows/big.cur"), "cursor");
    CExplorerElement texts = ElementAt(f.Lib("Arrows/big.cur"));
    texts.m_strAuthor = "Ann";
    texts.m_strKeywords = "arrow, big";
    texts.m_strDescription = "A big arrow";
    // Writes the texts to big_cur.ii beside the cursor, so the delete has an info file to take
    // along.
    ASSERT_TRUE(texts.WriteInfoFile());

    ASSERT_TRUE(Delete(f.Lib("Arrows/big.cur"), f.trash));
    EXPECT_FALSE(fs::exists(f.Lib("Arrows/big.cur")));
    EXPECT_FALSE(fs::exists(f.Lib("Arrows/big_cur.ii")));
    EXPECT_TRUE(fs::exists(f.trash + "/file00000001.del"));
    // One entry is enough to make this true, so it tells that there is something in the trash and
    // not that a limit is reached.
    EXPECT_TRUE(IsTrashFull(f.trash));

    // The record as the explorer's reader sees it.
    CExplorerElement record = ElementAt(f.Entry(1));
    ASSERT_TRUE(record.ReadInfoFile());
    EXPECT_EQ(record.m_strFromFolder, f.Lib("Arrows"));
    EXPECT_EQ(record.m_strFormerName, "big.cur");
    EXPECT_NE(record.m_nDelDosDate, 0u);
    // The texts moved from the old info file into the trash record, next to the origin.
    EXPECT_EQ(record.m_strAuthor, "Ann");

    // The origin folder is gone: the restore makes it again.
    fs::remove_all(f.Lib("Arrows"));
    EXPECT_EQ(Restore(f, f.Entry(1)), RestoreResult::Restored);
    EXPECT_EQ(orvtest::ReadAll(f.Lib("Arrows/big.cur")).size(), 6u);
    CExplorerElement back = ElementAt(f.Lib("Arrows/big.cur"));
    ASSERT_TRUE(back.ReadInfoFile());
    EXPECT_EQ(back.m_strKeywords, "arrow, big");
    EXPECT_EQ(back.m_strDescription, "A big arrow");
    // The restored info file still carries the former name.
    EXPECT_EQ(back.m_strFormerName, "big.cur");
    EXPECT_FALSE(IsTrashFull(f.trash));
}

TEST(Trash, FoldersKeepTheirContentAndName) {
    TrashFixture f;
    // The entry's own name is only a number, so "a.b" must come back whole from the record, dot
    // included.
    fs::create_directories(f.Lib("a.b/inner"));
    orvtest::WriteText(f.Lib("a.b/inner/x.ani"), "ani");
    ASSERT_TRUE(Delete(f.Lib("a.b"), f.trash));
    EXPECT_TRUE(fs::exists(f.Entry(1) + "/inner/x.ani"));
    EXPECT_EQ(Restore(f, f.Entry(1)), RestoreResult::Restored);
    EXPECT_TRUE(fs::exists(f.Lib("a.b/inner/x.ani")));
    EXPECT_FALSE(fs::exists(f.trash + "/file00000001_del.ii"));
    // The trash, its entries and the root are never moved into the trash.
    fs::create_directory(f.Entry(7));
    EXPECT_FALSE(Delete(f.trash, f.trash));
    EXPECT_FALSE(Delete(f.Entry(7), f.trash));
    EXPECT_FALSE(Delete(f.root, f.trash));
    // A missing item changes nothing.
    EXPECT_FALSE(Delete(f.Lib("missing"), f.trash));
    // The restore above freed number 1, so a failed delete that wrote its record first would have
    // left it here.
    EXPECT_FALSE(fs::exists(f.trash + "/file00000001_del.ii"));
}

TEST(Trash, RestoreRefusesBadRecords) {
    TrashFixture f;
    orvtest::WriteText(f.Entry(1), "x");
    EXPECT_EQ(Restore(f, f.Entry(1)), RestoreResult::Refused);  // no record
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \x05 escape.
    orvtest::WriteText(f.trash + "/file00000001_del.ii", std::string("\x05" "ab", 3));
    EXPECT_EQ(Restore(f, f.Entry(1)), RestoreResult::Refused);  // damaged record
    EXPECT_TRUE(fs::exists(f.Entry(1)));

    fs::create_directories(f.dir / "outside");
    // By its text a path through this link lies below the root, though it leads outside; the two
    // link cases below depend on it.
    fs::create_directory_symlink(f.dir / "outside", f.Lib("link"));
    const std::string rootFolder = f.root.substr(0, f.root.size() - 1);
    struct Case {
        std::string folder, name;
        RestoreTargetCheck want;
    };
    // The name must be one plain component. The folder must be absolute, without ".." and without
    // a closing slash, and need not exist yet. Then the real place counts: links are followed,
    // also for "link/made" which does not exist, a sibling sharing the root's name as prefix is
    // outside, and neither the trash nor anything in it can be a target.
    const Case cases[] = {
        {rootFolder, "ok.cur", RestoreTargetCheck::Ok},
        {f.Lib("new/deeper"), "ok.cur", RestoreTargetCheck::Ok},
        {rootFolder, "../x", RestoreTargetCheck::BadName},
        {rootFolder, "..", RestoreTargetCheck::BadName},
        {rootFolder, "", RestoreTargetCheck::BadName},
        {"lib/sub", "x.cur", RestoreTargetCheck::BadFolder},
        {f.Lib("sub/../../outside"), "x.cur", RestoreTargetCheck::BadFolder},
        {f.Lib("sub/"), "x.cur", RestoreTargetCheck::BadFolder},
        {(f.dir / "outside").string(), "x.cur", RestoreTargetCheck::OutsideRoot},
        {rootFolder + "x", "x.cur", RestoreTargetCheck::OutsideRoot},
        {f.Lib("link"), "x.cur", RestoreTargetCheck::OutsideRoot},
        {f.Lib("link/made"), "x.cur", RestoreTargetCheck::OutsideRoot},
        {f.trash, "x.cur", RestoreTargetCheck::OutsideRoot},
        {rootFolder, "Deleted Items", RestoreTargetCheck::OutsideRoot},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckOrigin(c.folder, c.name, f.root, f.trash), c.want) << c.folder << " | " << c.name;

    // A record that points outside the root moves nothing.
    CExplorerElement bad = ElementAt(f.Entry(2));
    orvtest::WriteText(f.Entry(2), "x");
    bad.m_strFromFolder = (f.dir / "outside").string();
    bad.m_strFormerName = "x.cur";
    ASSERT_TRUE(WriteInfoRecord(bad, f.trash + "/file00000002_del.ii"));
    EXPECT_EQ(Restore(f, f.Entry(2)), RestoreResult::Refused);
    EXPECT_FALSE(fs::exists(f.dir / "outside" / "x.cur"));
}

TEST(Trash, ClashesAskAndReplacedItemsStayInTheTrash) {
    TrashFixture f;
    // a.cur becomes entry 1 and b.cur entry 2. The old content has 3 bytes and the new one 9, so
    // the sizes checked later tell the two apart.
    for (const char* name : {"a.cur", "b.cur"}) {
        orvtest::WriteText(f.Lib(name), "old");
        ASSERT_TRUE(Delete(f.Lib(name), f.trash));
        orvtest::WriteText(f.Lib(name), "newer one");
    }
    // No to all: every clash of the same restore is skipped without asking again.
    g_nReplaceAnswer = 0;
    int asked = 0;
    // The callback goes through AnswerReplaceQuestion, which stores the answer in
    // g_nReplaceAnswer; the second restore is settled from there and leaves asked at 1.
    const RestoreConfirm noToAll = [&](const std::string& in, const std::string& ex, bool) {
        return AnswerReplaceQuestion(in, ex, [&] { ++asked; return int{kReplaceNoToAll}; });
    };
    EXPECT_EQ(Restore(f, f.Entry(1), noToAll), RestoreResult::Skipped);
    EXPECT_EQ(Restore(f, f.Entry(2), noToAll), RestoreResult::Skipped);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::exists(f.Entry(1)));

    // Yes: the existing file goes into the trash, the deleted one comes back.
    g_nReplaceAnswer = 0;
    EXPECT_EQ(Restore(f, f.Entry(1), [](const std::string&, const std::string&, bool) { return true; }),
              RestoreResult::Restored);
    EXPECT_EQ(orvtest::ReadAll(f.Lib("a.cur")).size(), 3u);
    // Entries 1 and 2 were still in use when the existing file moved out, so it took number 3.
    EXPECT_EQ(orvtest::ReadAll(f.Entry(3)).size(), 9u);  // the replaced file, with its own record
    EXPECT_TRUE(fs::exists(f.trash + "/file00000003_del.ii"));

    // A folder onto an existing folder, answered Yes: the old one is replaced (kept in the trash).
    fs::create_directories(f.Lib("dir"));
    orvtest::WriteText(f.Lib("dir/one"), "1");
    ASSERT_TRUE(Delete(f.Lib("dir"), f.trash));
    fs::create_directories(f.Lib("dir"));
    orvtest::WriteText(f.Lib("dir/two"), "2");
    // The folder took the freed number 1; the replaced one gets 4.
    EXPECT_EQ(Restore(f, f.Entry(1), [](const std::string&, const std::string&, bool folder) { return folder; }),
              RestoreResult::Restored);
    EXPECT_TRUE(fs::exists(f.Lib("dir/one")));
    // The folders are not merged: what was only in the replaced one is gone from the library.
    EXPECT_FALSE(fs::exists(f.Lib("dir/two")));
    // Number 2 still holds b.cur, 3 the replaced a.cur, and 1 is in use until the folder has moved
    // back, hence 4.
    EXPECT_TRUE(fs::exists(f.Entry(4) + "/two"));
}

TEST(Trash, DeletingForGoodStaysInsideTheTrash) {
    TrashFixture f;
    fs::create_directories(f.dir / "outside");
    orvtest::WriteText(f.dir / "outside" / "keep", "k");
    fs::create_directory(f.Entry(1));
    // Entry 1 is a real folder with a link to the outside in it, and entry 2 is such a link
    // itself. Following either one would delete "keep".
    fs::create_directory_symlink(f.dir / "outside", f.Entry(1) + "/link");
    orvtest::WriteText(f.trash + "/file00000001_del.ii", "r");
    fs::create_directory_symlink(f.dir / "outside", f.Entry(2));

    CExplorerElement elsewhere = ElementAt((f.dir / "outside" / "keep").string());
    // LookAtEntry notes what stands at the path when the user is asked, and DeleteFromTrash holds
    // the entry against it. This element lies outside the trash and is refused whatever was noted.
    EXPECT_FALSE(DeleteFromTrash(elsewhere, f.trash, LookAtEntry(elsewhere.m_strPath)));
    CExplorerElement dotted = ElementAt(f.trash + "/../x");
    // The path begins with the trash folder, but ".." leads out of it again, so a comparison of
    // prefixes is not enough.
    EXPECT_FALSE(DeleteFromTrash(dotted, f.trash, LookAtEntry(dotted.m_strPath)));
    CExplorerElement first = ElementAt(f.Entry(1));
    EXPECT_TRUE(DeleteFromTrash(first, f.trash, LookAtEntry(first.m_strPath)));
    EXPECT_FALSE(fs::exists(f.trash + "/file00000001_del.ii"));
    CExplorerElement link = ElementAt(f.Entry(2));
    EXPECT_TRUE(DeleteFromTrash(link, f.trash, LookAtEntry(link.m_strPath)));  // the link itself, not what it points to
    EXPECT_TRUE(fs::exists(f.dir / "outside" / "keep"));

    // An entry listed as a file whose place a folder took is not deleted as a tree: it is gone.
    orvtest::WriteText(f.Entry(5), "file");
    orvtest::WriteText(f.trash + "/file00000005_del.ii", "r");
    CExplorerElement listedFile = ElementAt(f.Entry(5));
    // Taken before the swap below, so both the element and the note describe the file and not the
    // folder that follows.
    const ShownEntry fileAsked = LookAtEntry(f.Entry(5));
    fs::remove(f.Entry(5));
    fs::create_directory(f.Entry(5));
    orvtest::WriteText(f.Entry(5) + "/inside", "keep");
    int error = 0;
    EXPECT_FALSE(DeleteFromTrash(listedFile, f.trash, fileAsked, &error));
    // The listed file is reported as no longer there, and its record is left alone as well.
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(fs::exists(f.Entry(5) + "/inside"));
    EXPECT_TRUE(fs::exists(f.trash + "/file00000005_del.ii"));
    // And a folder entry replaced by a file is not deleted either.
    fs::create_directory(f.Entry(6));
    CExplorerElement listedFolder = ElementAt(f.Entry(6));
    const ShownEntry folderAsked = LookAtEntry(f.Entry(6));
    fs::remove(f.Entry(6));
    orvtest::WriteText(f.Entry(6), "file");
    EXPECT_FALSE(DeleteFromTrash(listedFolder, f.trash, folderAsked, &error));
    EXPECT_TRUE(fs::exists(f.Entry(6)));

    fs::create_directory_symlink(f.dir / "outside", f.Entry(3));
    orvtest::WriteText(f.Entry(4), "x");
    // The trash now holds a link, two files, a folder with content and a record left over from
    // entry 5. An empty refused list means that all of it could be removed.
    EXPECT_TRUE(EmptyTrash(ReadTrashContent(f.trash)).refused.empty());
    EXPECT_TRUE(fs::is_empty(f.trash));
    EXPECT_TRUE(fs::exists(f.dir / "outside" / "keep"));
    // A trash folder that is a link is not emptied.
    const std::string linked = (f.dir / "linked").string();
    fs::create_directory_symlink(f.dir / "outside", linked);
    // Here the refusal shows in the list, and the content behind the link stays.
    EXPECT_FALSE(EmptyTrash(ReadTrashContent(linked)).refused.empty());
    EXPECT_TRUE(fs::exists(f.dir / "outside" / "keep"));
}

TEST(ReplaceAnswer, AnswersAndRememberedAnswers) {
    orvtest::TempDir dir;
    const std::string older = (dir / "older").string(), newer = (dir / "newer").string();
    orvtest::WriteText(older, "o");
    orvtest::WriteText(newer, "n");
    // Fixed times 100 seconds apart make the order independent of how fast the files were written.
    utimbuf t{1600000000, 1600000000};
    utime(older.c_str(), &t);
    utimbuf later{1600000100, 1600000100};
    utime(newer.c_str(), &later);

    struct Case {
        int remembered, pressed;
        std::string incoming, existing;
        bool result, cancelled, asked;
        int after;
    };
    // Only the "to all" answers settle later questions: with Yes to all remembered, a pressed No
    // is never asked for. A remembered "yes if newer" asks again, and for equal times it means no.
    // Cancel and a closed window both give false and set the cancel flag.
    const Case cases[] = {
        {0, kReplaceYes, newer, older, true, false, true, kReplaceYes},
        {0, kReplaceNo, newer, older, false, false, true, kReplaceNo},
        {0, kReplaceYesIfNewer, newer, older, true, false, true, kReplaceYesIfNewer},
        {0, kReplaceYesIfNewer, older, newer, false, false, true, kReplaceYesIfNewer},
        {0, kReplaceYesIfNewer, older, older, false, false, true, kReplaceYesIfNewer},  // equal times
        {kReplaceYesIfNewer, kReplaceNo, newer, older, false, false, true, kReplaceNo},  // holds once
        {0, kReplaceYesToAll, older, newer, true, false, true, kReplaceYesToAll},
        {kReplaceYesToAll, kReplaceNo, older, newer, true, false, false, kReplaceYesToAll},
        {kReplaceNoToAll, kReplaceYes, newer, older, false, false, false, kReplaceNoToAll},
        {0, kReplaceCancel, newer, older, false, true, true, kReplaceCancel},
        {0, 0, newer, older, false, true, true, 0},  // the window closed
    };
    for (const Case& c : cases) {
        g_nReplaceAnswer = c.remembered;
        // Starts as true so that each answer other than a cancel has to clear it.
        g_bReplaceCancelled = true;
        bool asked = false;
        const bool result = AnswerReplaceQuestion(c.incoming, c.existing, [&] {
            asked = true;
            return c.pressed;
        });
        EXPECT_EQ(result, c.result) << c.remembered << "/" << c.pressed;
        EXPECT_EQ(g_bReplaceCancelled, c.cancelled) << c.remembered << "/" << c.pressed;
        EXPECT_EQ(asked, c.asked) << c.remembered << "/" << c.pressed;
        EXPECT_EQ(g_nReplaceAnswer, c.after) << c.remembered << "/" << c.pressed;
    }
    // Both globals outlive the test, so they are put back for whatever runs next in the same
    // process.
    g_nReplaceAnswer = 0;
    g_bReplaceCancelled = false;
}
