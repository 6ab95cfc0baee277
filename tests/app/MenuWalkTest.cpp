// Every command of the main window's menu bar (no document window active) and of the pop-ups the
// main window opens reaches a handler on the frame's route, and each key the commands are known
// by is on the menu item and its action.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>

#include <map>
#include <set>

#include "AppTestSupport.h"
#include "bars/CommandActions.h"
#include "bars/MenuResource.h"
#include "app/MruFileManager.h"
#include "bars/PopupMenus.h"
#include "platform/CommandRouter.h"

namespace {

// Commands left without a handler here on purpose, with the reason.
const std::map<int, const char*> kLeftUnhandled = {
    {33009, "the plain toolbars' Hide: no bar is hidden by it, the menu shows it greyed"},
    {33008, "the document bars' Hide: the document window whose bar was clicked handles it"},
};
// The Librarian menu and View > Librarian: the librarian bar that main() registers handles them
// (the frame routes them to it; the librarian's own tests walk them).
const std::set<int> kLibrarianBar = {33254, 33022, 33023, 33038, 33037, 33345, 33292, 33125,
                                     32842, 32980, 32975, 32889, 33306, 33181, 33183, 50550};

// The keys the commands are known by (menu bar and key tables of the shell).
const std::map<int, const char*> kKeys = {
    {57600, "Ctrl+N"},       {33322, "Ctrl+E"},       {33323, "Ctrl+M"},       {32905, "Ctrl+J"},
    {32904, "Ctrl+Q"},       {33346, "Ctrl+I"},       {32909, "Ctrl+L"},       {32908, "Ctrl+Alt+O"},
    {32907, "Ctrl+B"},       {57601, "Ctrl+O"},       {33390, "Ctrl+D"},       {33371, "Ctrl+Shift+F4"},
    {32917, "Ctrl+Shift+S"}, {57670, "F1"},           {33046, "F2"},           {33261, "F9"},
    {33257, "F8"},           {32938, "Alt+F1"},       {33033, "Ctrl+F8"},      {33127, "Ctrl+Shift+F12"},
    {33126, "Ctrl+F12"},     {33026, "Ctrl+F6"},      {33095, "Ctrl+Shift+F6"}, {33250, "Ctrl+F9"},
};

// The pop-ups the main window itself opens: toolbar Hide menus, its bars' menu, and the main
// toolbar's drop-downs (favorites, windows, web links, search, help, new, news).
const int kFramePopups[] = {5, 6, 7, 8, 9, 10, 20, 21, 24, 37};

struct Item {
    int id;
    QString path, shortcut;
};

void Collect(const std::vector<MenuEntry>& entries, const QString& path, std::vector<Item>& out) {
    for (const MenuEntry& e : entries) {
        const QString here = path + " > " + QString(e.text).remove('&');
        if (e.IsPopup()) Collect(e.children, here, out);
        else if (!e.separator) out.push_back({e.id, here, e.shortcut});
    }
}

class MenuWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
    }
    bool Handled(int id) {
        if (box.app->MruManager().FindList(id)) return true;
        for (CCmdTarget* target : box.Frame().Router().currentRoute())
            if (target && target->hasCommandHandler(id)) return true;
        return false;
    }
    apptest::AppSandbox box;
};

}  // namespace

TEST_F(MenuWalk, EveryCommandOfTheMainWindowsMenusHasAHandlerAndItsKey) {
    std::vector<Item> items;
    Collect(LoadMenuResource(1), "menu 1", items);
    ASSERT_GT(items.size(), 80u);
    std::set<int> seen;
    std::map<QString, int> keys;
    for (const Item& item : items) {
        seen.insert(item.id);
        EXPECT_TRUE(Handled(item.id) || kLeftUnhandled.count(item.id) || kLibrarianBar.count(item.id))
            << item.path.toStdString() << " (" << item.id << ")";
        if (const auto key = kKeys.find(item.id); key != kKeys.end()) {
            EXPECT_EQ(QKeySequence(item.shortcut), QKeySequence(QString::fromLatin1(key->second))) << item.path.toStdString();
        }
        if (!item.shortcut.isEmpty()) {
            // The action the menu item shows carries the key, and no two commands share one.
            EXPECT_EQ(GetCommandActions()->Action(item.id)->shortcut(), QKeySequence(item.shortcut)) << item.path.toStdString();
            const QString normal = QKeySequence(item.shortcut).toString();
            EXPECT_TRUE(keys.emplace(normal, item.id).second || keys[normal] == item.id)
                << normal.toStdString() << " on " << keys[normal] << " and " << item.id;
        }
    }
    // Every command the shell gives a key to is on the menu bar.
    for (const auto& [id, key] : kKeys) EXPECT_TRUE(seen.count(id)) << id << " " << key;
    // The commands that had no menu.
    for (const int id : {57606, 33141, 33142, 33313, 33367}) EXPECT_TRUE(seen.count(id)) << id;

    for (const int popup : kFramePopups) {
        std::vector<Item> popupItems;
        const std::vector<MenuEntry> entries = LoadPopupEntries(popup);
        EXPECT_FALSE(entries.empty()) << "pop-up " << popup;
        Collect(entries, QStringLiteral("pop-up %1").arg(popup), popupItems);
        for (const Item& item : popupItems)
            EXPECT_TRUE(Handled(item.id) || kLeftUnhandled.count(item.id)) << item.path.toStdString() << " (" << item.id << ")";
    }
}
