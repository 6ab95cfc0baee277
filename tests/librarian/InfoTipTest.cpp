// The item list's information tips as the list answers them: the description line, the Deleted
// Items texts, and the setting that turns them off, read when the librarian starts.
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "browse/ExplorerElement.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/QtConvert.h"

TEST(LibrarianInfoTips, TrashTextsAndTheDescriptionLine) {
    CExplorerElement e;
    SetElementPath(e, "/lib/Deleted Items/file00000001.del");
    e.m_strFormerName = "Arrow.cur";
    e.m_strFromFolder = "/lib/Cursors/Arrows";
    e.m_strType = "Cursor";
    e.m_dwSize = 2048;
    // The date is packed the DOS way: years since 1980 from bit 9, the month from bit 5, the day
    // in the low five bits, so 46 stands for 2026.
    e.m_nDelDosDate = (46 << 9) | (3 << 5) | 7;  // 7 March 2026
    // Hours start at bit 11 of a DOS time; this is noon, with minutes and seconds zero.
    e.m_nDelDosTime = 12 << 11;
    const std::string tip = LibrarianInfoTip(e, true, "/lib/");
    EXPECT_EQ(tip.rfind("Arrow.cur\nCursor\nDeleted ", 0), 0u) << tip;
    // The library root passed as the last argument is cut off the front: "/lib/Cursors/Arrows" is
    // shown as "Cursors/Arrows".
    EXPECT_NE(tip.find("\nFrom folder \"Cursors/Arrows\"\n"), std::string::npos) << tip;

    e.m_nSrcWidth = e.m_nSrcHeight = 32;
    e.m_nSrcBitCount = 32;
    e.m_strDescription = "A plain arrow";
    const std::string sized = LibrarianInfoTip(e, true, "/lib/");
    EXPECT_NE(sized.find("\n32 x 32 - "), std::string::npos) << sized;
    // 14 is the line break plus the 13 characters of the description, so the description must be
    // the very last line.
    EXPECT_EQ(sized.substr(sized.size() - 14), "\nA plain arrow");

    CExplorerElement item;
    SetElementPath(item, "/lib/Cursors/Hand.cur");
    item.m_strType = "Cursor";
    item.m_strDescription = "A hand";
    const std::string normal = LibrarianInfoTip(item, false, "/lib/");
    EXPECT_EQ(normal.rfind("Hand.cur\nCursor\n", 0), 0u) << normal;
    EXPECT_EQ(normal.substr(normal.size() - 7), "\nA hand");
}

TEST(LibrarianInfoTips, TheListShowsThemOnlyWhenTheSettingSaysSo) {
    for (const int on : {1, 0}) {
        libtest::BarSandbox box;
        ASSERT_FALSE(box.CursorFile("Tips/a.cur").isEmpty());
        // Set before Open, and with a new sandbox for each value, because a librarian already
        // started would keep the earlier setting.
        g_settings.LibrarianShowToolTips = on;
        CLibraryBar& bar = box.Open();
        box.Show("Tips");
        const int row = bar.FileList()->FindRowByName("a.cur");
        ASSERT_GE(row, 0);
        const QVariant tip = bar.FileList()->Model()->index(row, 0).data(Qt::ToolTipRole);
        EXPECT_EQ(tip.toString().startsWith(QStringLiteral("a.cur\n")), on == 1) << on;
    }
    // The settings are global and the last pass leaves 0 behind.
    g_settings.LibrarianShowToolTips = 1;
}
