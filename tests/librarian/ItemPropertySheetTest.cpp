/*
 * Checks the property sheet for librarian items at two levels. The first test drives the real
 * modal sheet over a list filled from a temporary folder, then reads the item text files back from
 * disk to see what OK wrote. The second builds sheets without showing them and calls the
 * text-merging functions on elements held in memory. Both depend on the globals for the page
 * setting and the last page, so they set these before a sheet exists and put the last page back to
 * 0 at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "settings/AppSettings.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "common/TestSupport.h"
#include "librarian/ItemPropertySheet.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

class CSheetTestOwner : public IExplorerListOwner {
public:
    std::string GetListOwnerFolder() const override { return {}; }
    void OnListItemOpened(const CExplorerElement&) override {}
};

// ASSERT_TRUE returns from this helper alone, so after a failed write the calling test is marked
// failed but runs on.
void WriteTexts(const std::string& path, const std::string& author, const std::string& keywords) {
    CExplorerElement e;
    SetElementPath(e, path);
    e.m_strAuthor = author;
    e.m_strKeywords = keywords;
    ASSERT_TRUE(e.WriteInfoFile());
}

// The result of the read is not checked here; the caller's comparisons have to expose texts that
// did not load.
CExplorerElement ReadTexts(const std::string& path) {
    CExplorerElement e;
    SetElementPath(e, path);
    e.ReadInfoFile();
    return e;
}

}  // namespace

// Alt+Enter on three files and a folder: the typed author goes to the three files only, the
// keywords they shared stay, and Ctrl+Enter in the keywords closes the sheet with OK.
TEST(ItemPropertySheet, SeveralFilesGetTheChangedTextsOnly) {
    orvtest::TempDir dir;
    const std::string folder = (dir / "Arrows").string();
    fs::create_directories(folder + "/sub");
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) orvtest::WriteText(folder + "/" + name, name);
    WriteTexts(folder + "/a.cur", "Ann", "arrow");
    WriteTexts(folder + "/b.cur", "Ann", "arrow");
    WriteTexts(folder + "/c.cur", "Bob", "arrow");

    CSheetTestOwner owner;
    CExplorerListCtrl list(&owner);
    list.m_bAutoPreview = 0;
    list.FillFromFolder(folder, false);
    // Three cursors plus "sub" make four rows; the text files written above must not add any.
    ASSERT_EQ(list.Model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        list.Model()->Element(row)->ReadInfoFile();
        list.SelectionModel()->select(list.Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    g_settings.LibrarianItemInformation = 1;
    g_nItemPropLastPage = 0;

    QString shownItems, shownAuthor, shownKeywords;
    // Queued before the sheet opens because ShowItemProperties blocks until it closes; the modal
    // event loop then runs this lambda.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetPageCount(), 3);
        shownItems = sheet->m_pageSelection.GetDlgItemText(5628);
        sheet->SetActivePage(1);
        QWidget* author = sheet->m_pageIdentite.GetDlgItem(5385);
        shownAuthor = sheet->m_pageIdentite.GetDlgItemText(5385);
        shownKeywords = sheet->m_pageIdentite.GetDlgItemText(5386);
        author->setFocus();
        // Ann, Ann and Bob differ, so the field starts empty and the typed keys alone make up the
        // new author.
        QTest::keyClicks(author, QStringLiteral("Zed"));
        QWidget* keywords = sheet->m_pageIdentite.GetDlgItem(5386);
        keywords->setFocus();
        QTest::keyClick(keywords, Qt::Key_Return, Qt::ControlModifier);
    });
    ASSERT_TRUE(ShowItemProperties(list, dir.path().string() + "/"));
    EXPECT_EQ(shownItems, QStringLiteral("3 Items"));
    EXPECT_EQ(shownAuthor, QString());
    EXPECT_EQ(shownKeywords, QStringLiteral("arrow"));
    // The last page was 0 before the call, so 1 shows that the switch to the author page was
    // remembered.
    EXPECT_EQ(g_nItemPropLastPage, 1);
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) {
        const CExplorerElement e = ReadTexts(folder + "/" + name);
        EXPECT_EQ(e.m_strAuthor, "Zed") << name;
        EXPECT_EQ(e.m_strKeywords, "arrow") << name;
    }
    EXPECT_FALSE(fs::exists(folder + "/sub.ii"));
    g_nItemPropLastPage = 0;
}

TEST(ItemPropertySheet, PagesFollowTheSettingAndTheRememberedPage) {
    g_settings.LibrarianItemInformation = 0;
    // Page 2 does not exist on a one-page sheet, so construction must bring the remembered index
    // back to 0.
    g_nItemPropLastPage = 2;
    {
        CItemPropertySheet sheet(0);
        EXPECT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(g_nItemPropLastPage, 0);
    }
    g_settings.LibrarianItemInformation = 1;
    g_nItemPropLastPage = 2;
    {
        CItemPropertySheet sheet(1);
        EXPECT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(sheet.GetPage(0), &sheet.m_pageSelection);
        EXPECT_EQ(g_nItemPropLastPage, 2);
    }
    g_nItemPropLastPage = 0;

    // Texts of several files: each differing text starts empty; only changed texts are written.
    CExplorerElement a, b, folder;
    a.m_nKind = b.m_nKind = EXPLORER_KIND_FILE;
    folder.m_nKind = EXPLORER_KIND_FOLDER;
    a.m_strAuthor = "Ann";
    b.m_strAuthor = "Bob";
    a.m_strKeywords = b.m_strKeywords = "k";
    const ItemTexts start = CommonItemTexts({&a, &b});
    EXPECT_EQ(start.author, "");
    EXPECT_EQ(start.keywords, "k");
    // The same texts serve as start and result, so nothing counts as changed, and the empty author
    // must not replace Ann or Bob.
    EXPECT_EQ(ApplyItemTexts({&a, &b}, start, start), 0);
}
