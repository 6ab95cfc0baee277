// A new library made from files imports them; the librarian's print opens a hidden library
// window that prints the librarian's cursors and closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "LibraryUiTestSupport.h"
#include "settings/AppGlobals.h"
#include "app/DocTemplates.h"
#include "app/LibrarianBarBase.h"
#include "app/OrvanetApp.h"
#include "library/ui/IconListBox.h"

using namespace libuitest;

namespace {

// A librarian that shows a library: its cursor list and its path.
class ShownLibraryBar : public CLibrarianBarBase {
public:
    // The list is made with the librarian as its owner kind and is a child of the bar, so Qt
    // deletes it along with the bar.
    explicit ShownLibraryBar(QWidget* parent) : CLibrarianBarBase(parent), m_list(new CIconListBox(this, CIconListBox::kOwnerLibrarian)) {
        m_list->Create(-1);
    }
    QWidget* CursorList() const override { return m_list; }
    bool IsLibraryShown() const override { return true; }
    // Derived from the shown path: "/tmp/x/shown.cul" gives "/tmp/x/", with the closing slash.
    QString CurrentFolder() const override { return QFileInfo(s_path).path() + '/'; }
    QString ShownLibraryPath() const override { return s_path; }
    // Only records the request, so a test can tell whether a reload was asked for.
    void ReloadIfShowing(const QString& path) override { m_reloads << path; }
    CIconListBox* m_list;
    QStringList m_reloads;
    // Static, so a test can set the path without holding the bar, which a registered factory
    // creates.
    static inline QString s_path;
};

// Takes the last document of the cursor library template; null when there is none or its first
// view is of another type.
CFileCulView* NewestLibraryView(LibrarySandbox& box) {
    const std::vector<CDocument*> docs = box.DocsAt(kTplCursorLibrary);
    return docs.empty() ? nullptr : dynamic_cast<CFileCulView*>(docs.back()->GetFirstView());
}

}  // namespace

TEST(NewLibraryFromFiles, ImportsTheListedFilesAndEmptiesTheList) {
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    g_astrNewLibraryFiles = {box.Library("ARROWS.CUL", Named({"", "", ""})).toStdString(),
                             box.CursorFile("busy.cur").toStdString(), box.File("notes.txt", "text").toStdString()};
    box.app->OnFileNewCursorLibrary();
    CFileCulView* view = NewestLibraryView(box);
    ASSERT_NE(view, nullptr);
    // The library's three unnamed cursors are named after their file and numbered, the single
    // cursor file gives "Busy", and notes.txt adds no item.
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"Arrows 1", "Arrows 2", "Arrows 3", "Busy"}));
    EXPECT_TRUE(g_astrNewLibraryFiles.empty());
    // The new library belongs to none of its source files: it has no path yet and counts as
    // unsaved.
    EXPECT_TRUE(view->GetDocument()->GetPathName().isEmpty());
    EXPECT_TRUE(view->GetDocument()->IsModified());

    // Files without cursors: the window opens empty and says so.
    g_astrNewLibraryFiles = {box.File("a.cur", "no cursor").toStdString()};
    box.app->OnFileNewCursorLibrary();
    CFileCulView* empty = NewestLibraryView(box);
    ASSERT_NE(empty, nullptr);
    // The first window is still open, so without a second one the helper would return it again.
    ASSERT_NE(empty, view);
    EXPECT_EQ(empty->List().GetCount(), 0);
    EXPECT_EQ(box.prompts.messages.value(0), QStringLiteral("The specified file does not contains cursors."));
    EXPECT_TRUE(g_astrNewLibraryFiles.empty());
}

TEST(HiddenLibraryPrint, CopiesTheLibrariansSelectionPrintsWithoutOptionsAndCloses) {
    // Registered before the sandbox starts, so that the frame's librarian bar is this one; the
    // cast below checks it.
    RegisterLibrarianBar([](QWidget* parent) { return new ShownLibraryBar(parent); });
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    ShownLibraryBar::s_path = box.Library("shown.cul", Named({"one", "two", "three"}));
    auto* bar = dynamic_cast<ShownLibraryBar*>(box.Frame().LibrarianBar());
    ASSERT_NE(bar, nullptr);
    // The bar never reads the file at its path, so its list is filled by hand with the same names.
    for (const auto& group : Named({"one", "two", "three"})) bar->m_list->AddIconImageItem(*group, nullptr);
    bar->m_list->DeselectAll();
    bar->m_list->SetSel(0, true);
    // Rows 0 and 2 leave a gap, which tells a copied selection from a copy of the whole list or of
    // its first rows.
    bar->m_list->SetSel(2, true);

    g_bPrintSelection = true;
    CDocument* doc = box.app->OpenHiddenCursorLibraryDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(g_bPrintOnlyFrame);
    // The view is deleted while the test still looks at it; the QPointer then turns null instead
    // of dangling.
    QPointer<CFileCulView> view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsPrintOnly());
    EXPECT_EQ(doc->GetPathName(), ShownLibraryBar::s_path);
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"one", "three"}));
    // These are rows of the hidden window's own list: the librarian's rows 0 and 2 have become 0
    // and 1.
    EXPECT_EQ(view->PrintItems(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(doc->IsModified());

    // The print dialog comes without the options; the window goes whatever its answer.
    for (int i = 0; i < 5 && view; ++i) {
        // Closing takes some turns of the event loop and deferred deletes; the loop ends once the
        // view is gone, after five rounds at most.
        QApplication::processEvents();
        apptest::FlushDeletes();
    }
    EXPECT_TRUE(box.libPrompts.asked.contains("printsetup"));
    // The filter matches part of an entry, so any prompt whose entry contains this text fails the
    // test.
    EXPECT_FALSE(box.libPrompts.asked.filter("printoptions").size());
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(box.DocsAt(kTplCursorLibrary).empty());
    EXPECT_TRUE(bar->m_reloads.isEmpty()) << "a print window leaves the librarian's library alone";
    g_bPrintSelection = false;
    // The sandbox stops while the factory is still registered; clearing it afterwards keeps this
    // bar out of later tests in the same process.
    box.Stop();
    RegisterLibrarianBar({});
}
