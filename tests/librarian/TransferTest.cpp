/*
 * Takes items and cursors through the librarian's ways of moving them: list to clipboard,
 * clipboard to folder, list straight to a folder, and cursor file into a library list. The
 * transfers run on real files in a temporary folder, and the checks look at which files, and which
 * information files beside them, exist afterwards. The clipboard and the message box hook belong
 * to the whole process, so a test fills the clipboard before it pastes and removes its hook when
 * done.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include "settings/AppGlobals.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "cursor/IconGroup.h"
#include "library/CursorLibrary.h"
#include "library/ui/IconListBox.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "librarian/LibrarianTransfer.h"

namespace fs = std::filesystem;

namespace {

// The least the list control needs for an owner: it names no folder and ignores an opened item.
class CTransferTestOwner : public IExplorerListOwner {
public:
    std::string GetListOwnerFolder() const override { return {}; }
    void OnListItemOpened(const CExplorerElement&) override {}
};

// Members are initialised in the order they are declared, and each path is built from the ones
// above it, so dir has to stay first and root before from and to.
struct Library {
    orvtest::TempDir dir;
    std::string root = (dir / "lib").string() + "/";
    std::string from = root + "From", to = root + "To";
    std::string outside = (dir / "outside").string();
    Library() {
        // Also creates the librarian root itself, as the parent of From and To.
        for (const std::string& f : {from, to, outside}) fs::create_directories(f);
        for (const char* name : {"a.cur", "b.png"}) {
            // Each file holds just its own name as text, so the tests depend on names and places
            // and not on image data.
            orvtest::WriteText(from + "/" + name, name);
            CExplorerElement e;
            SetElementPath(e, from + "/" + name);
            e.m_strAuthor = "Ann";
            // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE(e.WriteInfoFile());
        }
    }
};

// Adds row after row to the selection without clearing it first, so rows already selected stay
// selected.
void SelectAll(CExplorerListCtrl& list) {
    for (int row = 0; row < list.Model()->rowCount(); ++row)
        list.SelectionModel()->select(list.Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

TEST(LibrarianTransfer, CopyThenPasteCarriesTheInformationFiles) {
    Library lib;
    CTransferTestOwner owner;
    CExplorerListCtrl list(&owner);
    list.m_bAutoPreview = 0;
    list.FillFromFolder(lib.from, false);
    // From holds four files, but the two information files are not rows of their own.
    ASSERT_EQ(list.Model()->rowCount(), 2);
    SelectAll(list);
    ASSERT_TRUE(CopySelectedItemsToClipboard(list, false));

    // What a file manager reads: the URIs and the copy marker.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Fatal, since the lines below dereference the pointer.
    ASSERT_NE(data, nullptr);
    // Only the two items are offered. Their information files are not on the clipboard, so the
    // paste has to find them beside the items.
    EXPECT_EQ(data->urls().size(), 2);
    EXPECT_TRUE(data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile://"));
    // The librarian's own format: one path on each line, then a last line with the operation, COP
    // for a copy.
    EXPECT_EQ(QString::fromUtf8(data->data(g_cfFileList)),
              QString::fromStdString(lib.from + "/a.cur\n" + lib.from + "/b.png\nCOP\n"));

    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.to, lib.root), 0);
    for (const char* name : {"a.cur", "a_cur.ii", "b.png", "b_png.ii"}) EXPECT_TRUE(fs::exists(lib.to + "/" + name)) << name;
    EXPECT_TRUE(fs::exists(lib.from + "/a.cur"));  // a copy leaves the originals

    // Out of the librarian: no information files go along.
    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.outside, lib.root), 0);
    EXPECT_TRUE(fs::exists(lib.outside + "/a.cur"));
    EXPECT_TRUE(fs::exists(lib.outside + "/a_cur.ii"));  // the source lies in the librarian
    EXPECT_TRUE(TransferSelectedItems(nullptr, list, lib.outside + "/", true, true, lib.root));
    // The items are there already, so this second transfer clashes. A clash must not number the
    // information file by itself; it takes its name from the renamed item, as in "a (2)_cur.ii".
    EXPECT_FALSE(fs::exists(lib.outside + "/a_cur (2).ii"));
}

// A Cut pasted by the librarian moves the files and leaves the clipboard empty; paths from another
// program that are relative or missing are left alone.
TEST(LibrarianTransfer, PastedCutMovesOnlyRealPathsAndEmptiesTheClipboard) {
    Library lib;
    orvtest::WriteText(lib.outside + "/x.cur", "x");
    // The clipboard takes ownership in setMimeData, so the test must not delete this object.
    auto* data = new QMimeData;
    // Four kinds of entry: an item with an information file, a plain file from outside the
    // librarian, a path to nothing, and a relative name without the file scheme.
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(lib.from + "/a.cur")),
                   QUrl::fromLocalFile(QString::fromStdString(lib.outside + "/x.cur")),
                   QUrl::fromLocalFile(QString::fromStdString(lib.outside + "/missing.cur")), QUrl(QStringLiteral("x.cur"))});
    // The marker carries the operation alone, so the paths can only come from the URL list.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "cut\n");
    QApplication::clipboard()->setMimeData(data);

    // The missing file is named; the others are moved.
    QStringList messages;
    // The comma operator stores the text first and then gives IDOK as the answer.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return messages << text, IDOK; });
    // The result is still 0 although one of the files is missing.
    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.to, lib.root), 0);
    // The hook refers to the local message list, so it must be gone before that list is.
    SetMessageBoxHook({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString::fromStdString("'" + lib.outside + "/missing.cur' is no longer there: it was moved or deleted meanwhile."));
    EXPECT_TRUE(fs::exists(lib.to + "/a.cur"));
    EXPECT_TRUE(fs::exists(lib.to + "/a_cur.ii"));
    EXPECT_TRUE(fs::exists(lib.to + "/x.cur"));
    EXPECT_FALSE(fs::exists(lib.from + "/a.cur"));
    EXPECT_FALSE(fs::exists(lib.from + "/a_cur.ii"));
    EXPECT_FALSE(fs::exists(lib.outside + "/x.cur"));
    const QMimeData* after = QApplication::clipboard()->mimeData();
    // An emptied clipboard may give a null pointer or an object without formats; both count as
    // empty.
    EXPECT_TRUE(!after || (!after->hasUrls() && after->formats().isEmpty()));
    // With nothing left to paste the result is -1, as opposed to the 0 of a paste that ran.
    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.to, lib.root), -1);
}

TEST(LibrarianTransfer, ImportedCursorNames) {
    struct Case {
        const char* base;
        const char* path;
        // k is the cursor's place among count, starting at 1.
        int count, k;
        const char* name;
    };
    // The number is added only when count is above 1, and a given base wins over the file name.
    // Only the last extension is cut, so "x.tar.cur" gives "x.tar"; a dot in a folder name does
    // not count, and the leading dot of ".hidden" does not start an extension.
    const Case cases[] = {
        {"", "/c/Arrows.cur", 3, 2, "Arrows 2"}, {"", "/c/Arrows.cur", 1, 1, "Arrows"},
        {"Mine", "/c/Arrows.cur", 2, 1, "Mine 1"}, {"", "/c/a.b/noext", 2, 2, "noext 2"},
        {"", "/c/x.tar.cur", 1, 1, "x.tar"},      {"", "/c/.hidden", 1, 1, ".hidden"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportedCursorName(c.base, c.path, c.count, c.k), c.name) << c.path;

    // A library file with three unnamed cursors gives three cursors named after its title.
    orvtest::TempDir dir;
    std::vector<std::unique_ptr<CIconGroup>> groups;
    std::vector<const CIconGroup*> pointers;
    for (int i = 0; i < 3; ++i) {
        groups.push_back(std::make_unique<CIconGroup>());
        groups.back()->AddImage(*cursortest::MakeImage(16, 16, 4, static_cast<uint32_t>(i + 1)));
        // Borrowed pointers: groups keeps the cursors alive until the library has been written.
        pointers.push_back(groups.back().get());
    }
    const std::string path = (dir / "Arrows.cul").string();
    ASSERT_TRUE(orv::WriteCursorLibrary(path, pointers).ok());
    std::vector<std::string> names;
    // The callback gets each cursor with its name already set. The empty base makes the file's
    // title the stem, so the first of three becomes "Arrows 1".
    EXPECT_EQ(AddCursorsFromFile(path, "", [&](CIconGroup& cursor) { names.push_back(cursor.m_strName); }), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Arrows 1", "Arrows 2", "Arrows 3"}));
    orvtest::WriteText(dir / "notes.txt", "no cursors");
    EXPECT_EQ(AddCursorsFromFile((dir / "notes.txt").string(), "", {}), 0);

    // Import into a shown library: appended and selected; a file without cursors is said once,
    // named with why.
    CIconListBox cursors(nullptr, CIconListBox::kOwnerLibrarian);
    EXPECT_EQ(ImportCursorsIntoLibrary(cursors, {QString::fromStdString(path)}), 3);
    EXPECT_EQ(cursors.GetCount(), 3);
    EXPECT_EQ(cursors.GetGroup(2)->m_strName, "Arrows 3");
    EXPECT_EQ(cursors.GetSelectedIndices().size(), 3u);
    std::vector<QString> messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return messages.push_back(text), IDOK; });
    EXPECT_EQ(ImportCursorsIntoLibrary(cursors, {QString::fromStdString((dir / "notes.txt").string())}), 0);
    SetMessageBoxHook({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("The specified file does not contains cursors.\n\nnotes.txt: it holds no cursor "
                                          "that could be read (it is damaged or not a cursor file)"));
    EXPECT_EQ(cursors.GetCount(), 3);
}

// A copy pasted under a new name ("a (2).cur") takes its texts along under that name, in the
// same folder and in another; a dragged copy onto a clash does the same.
TEST(LibrarianTransfer, ACopyRenamedOnAClashKeepsItsTexts) {
    Library lib;
    CTransferTestOwner owner;
    CExplorerListCtrl list(&owner);
    list.m_bAutoPreview = 0;
    list.FillFromFolder(lib.from, false);
    SelectAll(list);
    // One copy serves the three pastes below, because pasting a copy, unlike a cut, leaves the
    // clipboard filled.
    ASSERT_TRUE(CopySelectedItemsToClipboard(list, false));
    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.from, lib.root), 0);
    // To is still empty, so the first paste keeps "a.cur". The second finds it taken and makes "a
    // (2).cur".
    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.to, lib.root), 0);
    EXPECT_EQ(PasteItemsFromClipboard(nullptr, lib.to, lib.root), 0);
    // The direct transfer meets both earlier copies and so arrives at "a (3).cur".
    EXPECT_TRUE(TransferSelectedItems(nullptr, list, lib.to, true, true, lib.root));
    struct Case {
        std::string folder, file, info;
    } cases[] = {{lib.from, "a (2).cur", "a (2)_cur.ii"}, {lib.from, "b (2).png", "b (2)_png.ii"},
                 {lib.to, "a.cur", "a_cur.ii"},           {lib.to, "a (2).cur", "a (2)_cur.ii"},
                 {lib.to, "a (3).cur", "a (3)_cur.ii"},   {lib.to, "b (3).png", "b (3)_png.ii"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + "/" + c.file);
        EXPECT_TRUE(fs::exists(c.folder + "/" + c.file));
        EXPECT_TRUE(fs::exists(c.folder + "/" + c.info));
        CExplorerElement e;
        SetElementPath(e, c.folder + "/" + c.file);
        // Reading through the new name shows that the texts are found from it, not merely that
        // some information file exists.
        EXPECT_TRUE(e.ReadInfoFile());
        EXPECT_EQ(e.m_strAuthor, "Ann");
    }
    // Names that would result if the information file were numbered on its own instead of after
    // its item.
    for (const std::string& stray : {lib.from + "/a_cur (2).ii", lib.to + "/a_cur (2).ii", lib.to + "/a_cur (3).ii"})
        EXPECT_FALSE(fs::exists(stray)) << stray;
    // The originals keep theirs.
    EXPECT_TRUE(fs::exists(lib.from + "/a_cur.ii"));
}
