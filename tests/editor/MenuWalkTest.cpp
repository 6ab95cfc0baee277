// Every menu of the document windows, and the pop-ups those windows show, walked with the window
// active: each command in them reaches a handler there, unless it is listed below as disabled
// on purpose in that window, with the reason.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMenu>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "EditorTestSupport.h"
#include "app/MenuResource.h"
#include "app/PopupMenus.h"
#include "imagedoc/ImageObjectDoc.h"
#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kRecentFirst = 33900;

// Commands without a handler in a window, on purpose.
struct Deliberate {
    int window;  // menu resource of the window
    int id;
    const char* reason;
};

const Deliberate kDeliberatelyDisabled[] = {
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
};

std::set<int> DeliberateIn(int window) {
    std::set<int> ids;
    for (const Deliberate& d : kDeliberatelyDisabled)
        if (d.window == window || d.window == 0) ids.insert(d.id);
    return ids;
}

void CollectIds(const std::vector<MenuEntry>& entries, std::set<int>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.IsPopup()) CollectIds(e.children, ids);
        else if (e.id > 0 && (e.id < kRecentFirst || e.id >= kRecentFirst + 100)) ids.insert(e.id);
    }
}

class MenuWalkTest : public editortest::EditorTest {
protected:
    // True when a target on the active window's route handles the command (or answers for it:
    // the main frame passes the librarian's commands on to its bar).
    bool Handled(int id) {
        CCmdUI ui(id);
        if (box.Frame().Router().updateCommand(ui, false)) return true;
        for (CCmdTarget* target : box.Frame().Router().currentRoute())
            if (target && target->hasCommandHandler(id)) return true;
        return false;
    }
    bool Enabled(int id) {
        CCmdUI ui(id);
        box.Frame().Router().updateCommand(ui);
        return ui.m_bEnabled;
    }
    void Activate(CDocument* doc) {
        ASSERT_NE(doc, nullptr);
        CView* view = doc->GetFirstView();
        ASSERT_NE(view, nullptr);
        CMDIChildWnd* frame = view->GetParentFrame();
        ASSERT_NE(frame, nullptr);
        frame->mdiArea()->setActiveSubWindow(frame);
        QCoreApplication::processEvents();
    }
    // Walks the window's menu bar and pop-ups; failures name the window and the command.
    void Walk(int window, const std::vector<int>& popups) {
        std::set<int> ids;
        CollectIds(LoadMenuResource(window), ids);
        ASSERT_FALSE(ids.empty()) << "menu " << window;
        // The menu bar shown is the window's own.
        for (const int id : ids) {
            if (!apptest::MenuAction(box.Frame(), id)) ADD_FAILURE() << "menu " << window << ": " << id << " not in the menu bar";
            break;
        }
        for (const int popup : popups) {
            const std::vector<MenuEntry> entries = LoadPopupEntries(popup);
            EXPECT_FALSE(entries.empty()) << "pop-up " << popup;
            CollectIds(entries, ids);
        }
        const std::set<int> deliberate = DeliberateIn(window);
        for (const int id : ids) {
            if (deliberate.count(id)) {
                EXPECT_FALSE(Enabled(id)) << "window " << window << ": " << id << " is listed as disabled";
                continue;
            }
            EXPECT_TRUE(Handled(id)) << "window " << window << ": command " << id << " has no handler";
        }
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
}
