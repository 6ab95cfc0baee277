// The numbered pop-up collection as a whole: every number has its place, and a pop-up's items
// are its own (its texts never rename the shared command actions) while routing as they do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <memory>

#include "bars/CommandActions.h"
#include "bars/MenuResource.h"
#include "bars/PopupMenus.h"
#include "browse/ui/ExplorerView.h"
#include "platform/CmdTarget.h"
#include "platform/CommandRouter.h"
#include "platform/ResourceStoreQt.h"

namespace {

int FirstCommand(const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries)
        if (!e.separator && e.id) return e.id;
    return 0;
}

bool HoldsCommand(const std::vector<MenuEntry>& entries, int id) {
    for (const MenuEntry& e : entries)
        if (e.id == id || HoldsCommand(e.children, id)) return true;
    return false;
}

class CRecordingTarget : public CCmdTarget {
public:
    CRecordingTarget() {
        addCommand(33038, [this] { ++opened; });
        addUpdate(33200, [](CCmdUI& ui) { ui.Enable(false); });
    }
    int opened = 0;
};

}  // namespace

TEST(PopupCollection, EveryNumberHasItsPlaceAndItsItems) {
    orv::InstallProgramResources();
    RegisterExplorerKind();  // menu 1029 travels with the File Browser
    for (int n = 0; n <= 38; ++n) {
        const std::vector<MenuEntry> bar = LoadMenuResource(1026 + n / 5);
        ASSERT_GT(bar.size(), static_cast<size_t>(n % 5)) << "pop-up " << n;
        EXPECT_EQ(bar[static_cast<size_t>(n % 5)].text, QStringLiteral("_popup%1_").arg(n));
        EXPECT_NE(FirstCommand(LoadPopupEntries(n)), 0) << "pop-up " << n << " holds no command";
    }
    const std::pair<int, int> firsts[] = {{2, 32770},  {3, 33010},  {4, 32970},  {15, 33265}, {16, 33148},
                                          {17, 33264}, {18, 33146}, {19, 33021}, {25, 33010}, {26, 33038},
                                          {27, 33164}, {32, 32952}};
    for (const auto& [n, id] : firsts) EXPECT_EQ(FirstCommand(LoadPopupEntries(n)), id) << "pop-up " << n;
    // What tells the lists apart: a program's cursors can be replaced, a library's added to, and
    // the librarian's compiled into a package.
    EXPECT_TRUE(HoldsCommand(LoadPopupEntries(3), 33385));
    EXPECT_FALSE(HoldsCommand(LoadPopupEntries(25), 33385));
    EXPECT_TRUE(HoldsCommand(LoadPopupEntries(25), 32973));
    EXPECT_TRUE(HoldsCommand(LoadPopupEntries(26), 32825));
    EXPECT_TRUE(HoldsCommand(LoadPopupEntries(26), 33177)) << "the Display icons sub-menu";
}

TEST(PopupCollection, ItemsRouteWithoutRenamingTheSharedActions) {
    orv::InstallProgramResources();
    CCommandRouter router;
    CRecordingTarget target;
    router.setRoute([&target] { return std::vector<CCmdTarget*>{&target}; });
    CCommandActions actions(router);
    SetCommandActions(&actions);
    QAction* shared = actions.Action(33038, QStringLiteral("&Open Item"));

    std::unique_ptr<QMenu> menu(LoadPopupMenu(26));
    ASSERT_TRUE(menu);
    QAction* open = menu->actions().front();
    EXPECT_EQ(open->property(CCommandRouter::kCommandIdProperty).toInt(), 33038);
    EXPECT_EQ(open->text(), QStringLiteral("&Open cursor"));
    EXPECT_NE(open, shared);
    EXPECT_EQ(shared->text(), QStringLiteral("&Open Item")) << "the menu bar keeps its text";
    open->trigger();
    EXPECT_EQ(target.opened, 1);

    // States come from the update handlers when the menu opens.
    QAction* sort = nullptr;
    for (QAction* a : menu->actions())
        if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 33200) sort = a;
    ASSERT_NE(sort, nullptr);
    QTimer::singleShot(0, menu.get(), [&menu] { menu->close(); });
    menu->exec(QPoint(10, 10));
    EXPECT_FALSE(sort->isEnabled());
    SetCommandActions(nullptr);
}
