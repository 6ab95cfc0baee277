// The image project window's Layer menu as the menu bar shows it.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "AppTestSupport.h"
#include "MenuWalkSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// The items of a menu as drawn (text without the underline mark, "-" for a separator), sub-menus
// with their items after " > "; each item with whether it is enabled.
void DrawnItems(QMenu* menu, const QString& prefix, QStringList& out) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator()) out << prefix + '-';
        else if (a->menu()) DrawnItems(a->menu(), prefix + apptest::ShownText(a->text()) + " > ", out);
        else out << prefix + apptest::ShownText(a->text()) + (a->isEnabled() ? "" : " (grey)");
    }
}

}  // namespace

// A new project's Layer menu lists every layer command; with the one background layer all are
// grey, Delete Layer too, which a second layer enables.
TEST(ImageProjectMenus, TheLayerMenuListsEveryLayerCommandTheOthersGrey) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33346));  // File > New > Image Project
    SetModalDialogHook({});
    ASSERT_EQ(box.DocsAt(kTplImageProject).size(), 1u);
    QMenu* layer = nullptr;
    for (QAction* top : box.Frame().MenuBar()->actions())
        if (top->menu() && apptest::ShownText(top->text()) == "Layer") layer = top->menu();
    ASSERT_TRUE(layer);
    QStringList items;
    DrawnItems(layer, {}, items);
    EXPECT_EQ(items, (QStringList{"New Layer... (grey)", "Duplicate Layer (grey)", "Delete Layer (grey)", "-",
                                  "Layer Properties... (grey)", "Layer Style > Copy Layer Style (grey)",
                                  "Layer Style > Paste Layer Style (grey)", "Layer Style > Clear Layer Style (grey)", "-",
                                  "Merge Down (grey)", "Merge Visible (grey)", "Merge Linked (grey)",
                                  "Flatten Image (grey)"}));
}
