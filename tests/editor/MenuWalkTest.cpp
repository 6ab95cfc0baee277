// Every menu of the document windows, and the pop-ups those windows show, walked with the window
// active: each command in them reaches a handler there, unless it is listed below as disabled
// on purpose in that window, with the reason. The library and program-file windows are walked in
// the library windows' tests, the browser window in the web tests (this program links neither).

#include <gtest/gtest.h>

#include <QImage>

#include "EditorTestSupport.h"
#include "MenuWalkSupport.h"
#include "browse/FileSearch.h"
#include "browse/ui/SearchView.h"
#include "imagedoc/ImageObjectDoc.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

const std::vector<apptest::DeliberatelyDisabled> kDeliberatelyDisabled = {
    // The image project shows a composite that every recompose rebuilds: commands that would
    // edit it alone would be lost, so they are off until they work on layers.
    {115, 57643, "Undo: the project keeps no undo history"},
    {115, 57644, "Redo: the project keeps no undo history"},
    {115, 57635, "Cut: would edit the composite alone"},
    {115, 32863, "Crop: would edit the composite alone"},
    {115, 32864, "Resize: would edit the composite alone"},
    {115, 32860, "Convert to 32 bits: would edit the composite alone"},
    {115, 32859, "Convert to 24 bits: would edit the composite alone"},
    {115, 32861, "Convert to 8 bits: would edit the composite alone"},
    {115, 32858, "Load Palette: would edit the composite alone"},
    // The layer commands the project does not have yet: the Layer menu shows them grey.
    {115, 33348, "New Layer: not built"},
    {115, 33349, "Duplicate Layer: not built"},
    {115, 33351, "Layer Properties: not built"},
    {115, 33352, "Copy Layer Style: not built"},
    {115, 33353, "Paste Layer Style: not built"},
    {115, 33354, "Clear Layer Style: not built"},
    {115, 33355, "Merge Down: not built"},
    {115, 33356, "Merge Visible: not built"},
    {115, 33357, "Merge Linked: not built"},
    {115, 33358, "Flatten Image: not built"},
};

class MenuWalkTest : public editortest::EditorTest {
protected:
    void Activate(CDocument* doc) { apptest::MenuWalker::Activate(doc); }
    void Walk(int window, const std::vector<int>& popups) {
        apptest::MenuWalker(box.Frame(), kDeliberatelyDisabled).Walk(window, popups);
    }
};

}  // namespace

TEST_F(MenuWalkTest, EveryCommandOfEveryDocumentWindowHasAHandler) {
    Walk(1, {});

    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    CCursorView* cursor = Open(WriteCur("walk.cur", images));
    ASSERT_NE(cursor, nullptr);
    Activate(cursor->GetDocument());
    Walk(102, {30, 31, 33, 34, 35, 5});

    CDocument* animated = box.app->OpenDocumentFile(box.CursorFile("walk.ani"));
    Activate(animated);
    Walk(103, {30, 38, 33, 34, 35, 5});

    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 255));
    const QString png = apptest::Q(box.dir / "walk.png");
    ASSERT_TRUE(picture.save(png));
    Activate(box.app->OpenDocumentFile(png));
    Walk(110, {1, 32, 35, 5});

    // New Image Project's dialog answered with its defaults.
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    ASSERT_TRUE(box.Frame().RouteCommand(33346));
    SetModalDialogHook({});
    const auto projects = box.DocsAt(kTplImageProject);
    ASSERT_FALSE(projects.empty());
    Activate(projects.back());
    Walk(115, {1, 32, 5});

    ASSERT_TRUE(box.Frame().RouteCommand(32908));
    QCoreApplication::processEvents();
    Walk(111, {0, 13, 17, 18, 19, 5});

    // The results of a search of the computer: the list's pop-up and the view's.
    CSearchState state;
    ComputerSearchCriteria criteria;
    criteria.folder = box.dir.path().string();
    RunComputerSearch(criteria, state);
    g_astrFoundFiles = state.TakeFound();
    Activate(box.app->OpenComputerSearchResults());
    Walk(112, {22, 18, 5});
    // The results of a search of the librarian: its list's own pop-up.
    Activate(box.app->OpenLibrarianSearchResults());
    Walk(112, {12, 18, 5});
}
