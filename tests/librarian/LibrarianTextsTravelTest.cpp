// An item of the librarian and its texts (its ".ii" file) move together or not at all, also onto
// another file system that has room for the item alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "browse/ExplorerElement.h"
#include "common/SmallDisk.h"
#include "common/TestSupport.h"
#include "librarian/ItemListFixture.h"

namespace {

using TextsTravel = libtest::ItemListFixture;

std::string DescriptionAt(const QString& item) {
    CExplorerElement e;
    SetElementPath(e, orv::ToStdString(item));
    return e.ReadInfoFile() ? e.m_strDescription : std::string("(no texts)");
}

// Fills the disk at `folder` but for `free` bytes (whole pages).
bool FillBut(const QString& folder, qint64 free) {
    QFile pad(folder + "/pad.bin");
    if (!pad.open(QIODevice::WriteOnly) || pad.write(QByteArray(static_cast<int>(free), 'p')) != free) return false;
    pad.close();
    QFile filler(folder + "/filler.bin");
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    return QFile::remove(folder + "/pad.bin");
}

}  // namespace

// Cut of a cursor that has a description, pasted into a folder on another file system with room
// for the cursor but not for its texts: nothing moves, both stay where they were, and the message
// names both with the cause. With room for both, both move and the texts read there.
TEST_F(TextsTravel, ACutItemAndItsTextsMoveTogetherOrNotAtAll) {
    const QString far = g_strLibrarianRoot + "T";
    testdisk::SmallDisk disk(orv::QStringToPath(far), 512);
    if (!disk.mounted) GTEST_SKIP() << "a small disk of its own needs root";
    constexpr qint64 kItemBytes = 25 * 4096;
    const QString near = g_strLibrarianRoot + "C";
    ASSERT_TRUE(QDir().mkpath(near));
    const QByteArray item(static_cast<int>(kItemBytes), 'c');
    {
        QFile file(near + "/mv.cur");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(item), kItemBytes);
    }
    CExplorerElement texts;
    SetElementPath(texts, orv::ToStdString(near + "/mv.cur"));
    texts.m_strDescription = "moves with it";
    ASSERT_TRUE(texts.WriteInfoFile());

    for (const bool room : {false, true}) {
        SCOPED_TRACE(room ? "room for both" : "room for the item alone");
        box.prompts.messages.clear();
        ASSERT_TRUE(FillBut(far, room ? kItemBytes + 8 * 4096 : kItemBytes));
        ShowFolder("C", {});
        ASSERT_GE(bar->FileList()->FindRowByName("mv.cur"), 0);
        Select({"mv.cur"});
        Type(Qt::Key_X, Qt::ControlModifier);
        Show(far);
        Items()->setFocus();
        Type(Qt::Key_V, Qt::ControlModifier);
        const QString there = room ? far : near;
        const QString elsewhere = room ? near : far;
        EXPECT_EQ(testdisk::StampOf(there + "/mv.cur").bytes, item);
        EXPECT_EQ(DescriptionAt(there + "/mv.cur"), "moves with it");
        EXPECT_FALSE(QFileInfo::exists(elsewhere + "/mv.cur"));
        EXPECT_FALSE(QFileInfo::exists(elsewhere + "/mv_cur.ii"));
        if (room) {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << Told().toStdString();
        } else {
            ASSERT_EQ(box.prompts.messages.size(), 1) << Told().toStdString();
            for (const char* word : {"'mv.cur'", "'mv_cur.ii'", "No space left on device", "Both stay in"})
                EXPECT_TRUE(Told().contains(word)) << word << ": " << Told().toStdString();
        }
        ASSERT_TRUE(QFile::remove(far + "/filler.bin"));
    }
}

// Copy and paste into the item's own folder names the copy itself: never with a name whose texts
// another item left behind (a stray "Arrow04 (3)_cur.ii"), which the copy would take over, but
// with the next name free of both.
TEST_F(TextsTravel, APasteThatNamesTheCopyItselfPassesOverStrayTexts) {
    ShowFolder("P", {"Arrow04.cur", "Arrow04 (2).cur"});
    const QString stray = folder + "/Arrow04 (3)_cur.ii";
    const QByteArray strayBytes("STRAY-texts of an item removed outside the program");
    {
        QFile file(stray);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(strayBytes) == strayBytes.size());
    }
    Select({"Arrow04.cur"});
    Type(Qt::Key_C, Qt::ControlModifier);
    Items()->setFocus();
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << Told().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/Arrow04 (3).cur")) << "named where another item's texts are";
    EXPECT_TRUE(QFileInfo::exists(folder + "/Arrow04 (4).cur"));
    EXPECT_EQ(testdisk::StampOf(stray).bytes, strayBytes) << "the stray texts are left as they are";
}
