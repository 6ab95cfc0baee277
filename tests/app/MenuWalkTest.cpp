// Every command of the main window's menu bar (no document window active) and of the pop-ups the
// main window opens reaches a handler on the frame's route, and each key the commands are known
// by is on the menu item and its action.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QKeySequence>

#include <algorithm>
#include <map>
#include <set>

#include "AppTestSupport.h"
#include "MenuWalkSupport.h"
#include "bars/CommandActions.h"
#include "bars/MenuResource.h"
#include "bars/MruFileManager.h"
#include "app/OwnerDrawMenu.h"
#include "desktop/ExternalEditors.h"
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
    {32917, "Ctrl+Shift+S"}, {57667, "F1"},           {33046, "F2"},           {33261, "F9"},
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

namespace {

using apptest::DrawnKey;
using apptest::ShownText;

// The key that reaches a command while a window with menu resource `own` is active: its own
// menus' keys first, then the main menu's keys it leaves alone. The librarian's keys reach its
// commands whenever its panes have the focus, whatever the window gives the key.
QKeySequence WorkingKey(int id, const std::vector<MenuEntry>& own, const std::vector<MenuEntry>& main) {
    const auto ownKeys = MenuShortcuts(own);
    for (const auto& [key, command] : ownKeys)
        if (command == id) return QKeySequence(key);
    for (const auto& [key, command] : MenuShortcuts(main)) {
        if (command != id) continue;
        const bool taken = std::any_of(ownKeys.begin(), ownKeys.end(), [&key = key](const auto& k) {
            return QKeySequence(k.first) == QKeySequence(key);
        });
        if (!taken || kLibrarianBar.count(id)) return QKeySequence(key);
    }
    return {};
}

// What stands for a menu entry in the order checks: its command, or its pop-up's text.
QString EntryKey(const MenuEntry& e) { return e.IsPopup() ? ShownText(e.text) : QString::number(e.id); }
QString ActionKey(const QAction* a) {
    if (a->menu()) return ShownText(a->menu()->title());
    bool ok = false;
    const int id = a->property(CCommandRouter::kCommandIdProperty).toInt(&ok);
    return ok ? QString::number(id) : QString();
}

// A drop-down shows its resource's items in their order, and neighbours there (no separator
// between) as neighbours: what the main menu adds goes around them.
void ExpectResourceOrder(const QMenu* menu, const std::vector<MenuEntry>& own, int resource) {
    QStringList shown;
    for (const QAction* a : menu->actions())
        if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : ActionKey(a));
    qsizetype previous = -1;
    bool neighbours = false;
    for (const MenuEntry& e : own) {
        if (e.separator) {
            neighbours = false;
            continue;
        }
        const qsizetype at = shown.indexOf(EntryKey(e));
        if (at < 0) {
            neighbours = false;
            continue;
        }
        const std::string where = "menu " + std::to_string(resource) + ", " + ShownText(menu->title()).toStdString() +
                                  ": " + ShownText(e.text).toStdString();
        EXPECT_GT(at, previous) << where << " out of its menu's order";
        if (neighbours) EXPECT_EQ(at, previous + 1) << where << " parted from the item before it";
        previous = at;
        neighbours = true;
    }
    for (const MenuEntry& e : own) {
        if (!e.IsPopup()) continue;
        for (const QAction* a : menu->actions())
            if (a->menu() && ShownText(a->menu()->title()) == ShownText(e.text)) ExpectResourceOrder(a->menu(), e.children, resource);
    }
}

}  // namespace

// The menu bar of every kind of window, as it opens: no menu shows two items of the same text,
// each item shows the key that reaches its command there (a view's letter drawn, not bound), and
// the window's own menus keep the order of their resource.
TEST_F(MenuWalk, EveryWindowKindsMenusShowEachItemOnceWithTheKeyThatWorks) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = apptest::Q(box.dir / "pic.png");
    ASSERT_TRUE(image.save(png));
    QDir().mkpath(apptest::Q(box.dir / "folder"));
    const QString kinds[] = {QString(), box.CursorFile("a.cur"), box.CursorFile("b.ani"), box.File("lib.cul"),
                             apptest::Q(box.dir / "folder"), box.File("page.htm", "<html></html>"), box.File("prog.exe"), png};
    const std::vector<MenuEntry> main = LoadMenuResource(1);
    for (const QString& path : kinds) {
        SCOPED_TRACE(path.toStdString());
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
        CDocument* doc = path.isEmpty() ? nullptr : box.app->OpenDocumentFile(path);
        if (!path.isEmpty()) ASSERT_NE(doc, nullptr);
        QCoreApplication::processEvents();
        const int resource = doc ? doc->GetDocTemplate()->GetResourceId() : 1;
        const std::vector<MenuEntry> own = LoadMenuResource(resource);
        std::vector<QMenu*> menus;
        for (QAction* top : box.Frame().MenuBar()->actions())
            if (top->menu()) menus.push_back(top->menu());
        for (QMenu* menu : menus) {
            emit menu->aboutToShow();
            for (const MenuEntry& e : own.empty() ? main : own)
                if (e.IsPopup() && ShownText(e.text) == ShownText(menu->title())) ExpectResourceOrder(menu, e.children, resource);
        }
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            emit menu->aboutToShow();
            std::set<QString> texts;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                const QString shown = ShownText(a->text());
                EXPECT_TRUE(texts.insert(shown).second)
                    << "menu " << resource << ": \"" << shown.toStdString() << "\" twice in " << ShownText(menu->title()).toStdString();
                if (a->menu()) {
                    menus.push_back(a->menu());
                    continue;
                }
                bool ok = false;
                const int id = a->property(CCommandRouter::kCommandIdProperty).toInt(&ok);
                if (!ok || id >= 33900) continue;  // the lists filled at run time
                // A command the window's menus show in several places draws the key each place
                // gives (the image window's cursors from the selection: I and M in Image only).
                std::vector<MenuEntry> places;
                ForEachMenuItem(own.empty() ? main : own, [&](const MenuEntry& e) {
                    if (e.id == id) places.push_back(e);
                });
                // A key the view takes itself is drawn as the menu writes it, and only drawn.
                const QString drawnText = a->text().section(QLatin1Char('\t'), 1).trimmed();
                if (std::any_of(places.begin(), places.end(), [&](const MenuEntry& e) {
                        return ShownText(e.text) == shown && !e.viewKey.isEmpty() && e.viewKey == drawnText;
                    })) {
                    EXPECT_TRUE(a->shortcut().isEmpty()) << shown.toStdString();
                    continue;
                }
                const QKeySequence working = WorkingKey(id, own.empty() ? main : own, main);
                const bool keylessPlace = places.size() > 1 && std::any_of(places.begin(), places.end(), [&](const MenuEntry& e) {
                    return ShownText(e.text) == shown && e.shortcut.isEmpty();
                });
                EXPECT_TRUE(DrawnKey(a) == working || (keylessPlace && DrawnKey(a).isEmpty()))
                    << "menu " << resource << ": " << shown.toStdString() << " (" << id << ") draws \""
                    << DrawnKey(a).toString().toStdString() << "\", not \"" << working.toString().toStdString() << '"';
                // A view's own letter is drawn only: as a shortcut it would fire from the menu.
                if (IsViewKey(DrawnKey(a).toString())) EXPECT_TRUE(a->shortcut().isEmpty()) << shown.toStdString();
            }
        }
    }
}

// With no image editor found, the Open With lists show "(empty)" greyed, in the main window's
// Librarian menu as in the File Browser's own menu, and the heartbeat's updates leave it grey
// even while the window could open a selected file with an editor.
TEST_F(MenuWalk, EmptyOpenWithListsStayGrey) {
    g_astrEditorNames.clear();
    apptest::CommandSpy anyCommandEnabled;
    apptest::SpyOnRoute(box.Frame(), *box.app, &anyCommandEnabled);
    QDir().mkpath(apptest::Q(box.dir / "folder"));
    for (const QString& path : {QString(), apptest::Q(box.dir / "folder")}) {
        SCOPED_TRACE(path.toStdString());
        if (!path.isEmpty()) ASSERT_NE(box.app->OpenDocumentFile(path), nullptr);
        QCoreApplication::processEvents();
        const int first = path.isEmpty() ? kFirstOpenItemWithCommand : kFirstOpenWithCommand;
        QMenu* list = apptest::MenuHolding(box.Frame(), first);
        ASSERT_NE(list, nullptr);
        for (int tick = 0; tick < 10; ++tick) box.Frame().OnTimer();
        ASSERT_EQ(list->actions().size(), 1);
        EXPECT_EQ(list->actions().first()->text(), QStringLiteral("(empty)"));
        EXPECT_FALSE(list->actions().first()->isEnabled());
    }
}

namespace {

// Items shown without the key that reaches their command there, with the reason.
struct KeyNotReaching {
    int window;
    int id;
    const char* reason;
};
const KeyNotReaching kKeysNotReaching[] = {
    {1, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {102, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {103, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {110, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {111, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {112, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {113, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {115, 32913, "Ctrl+P prints only in the library and program-file windows"},
    {1, 33111, "without a window, Alt+Enter is the librarian panes' own key for their items"},
    {111, 33149, "Ctrl+A in the File Browser selects every item, folders too"},
    {115, 32864, "the image project's view takes no S"},
};

}  // namespace

// A key that one window's menu bar draws for a command is drawn wherever another window's menu
// bar shows that command and nothing else takes the key there (a view's own key drawn like the
// others), unless the list above says why the key does not reach the command in that window.
TEST_F(MenuWalk, EveryWindowDrawsTheKeysThatReachItsCommands) {
    const int bars[] = {1, 102, 103, 104, 106, 110, 111, 112, 113, 115};
    // The key an item draws, normalised where it is a key sequence ("Num +" is not).
    const auto keyOf = [](const MenuEntry& e) {
        const QString text = e.shortcut.isEmpty() ? e.viewKey : e.shortcut;
        const QKeySequence key(text);
        return key.isEmpty() ? text : key.toString();
    };
    std::map<int, std::vector<MenuEntry>> menus;
    std::map<int, std::set<QString>> keysOf;  // command: the keys any menu bar draws for it
    for (const int bar : bars) {
        menus[bar] = LoadMenuResource(bar);
        ForEachMenuItem(menus[bar], [&](const MenuEntry& e) {
            if (!keyOf(e).isEmpty()) keysOf[e.id].insert(keyOf(e));
        });
    }
    ASSERT_FALSE(menus[112].empty());
    std::map<int, std::set<QString>> mainKeys;  // command: the keys the main menu bar draws for it
    ForEachMenuItem(menus[1], [&](const MenuEntry& e) {
        if (!keyOf(e).isEmpty()) mainKeys[e.id].insert(keyOf(e));
    });
    for (const auto& menu : menus) {
        const int bar = menu.first;
        const std::vector<MenuEntry>& entries = menu.second;
        std::map<QString, std::set<int>> drawn;  // key: the commands this bar draws it for
        ForEachMenuItem(entries, [&](const MenuEntry& e) {
            if (!keyOf(e).isEmpty()) drawn[keyOf(e)].insert(e.id);
        });
        ForEachMenuItem(entries, [&](const MenuEntry& e) {
            if (e.id <= 0 || !keyOf(e).isEmpty() || !keysOf.count(e.id)) return;
            const bool listed = std::any_of(std::begin(kKeysNotReaching), std::end(kKeysNotReaching),
                                            [&](const KeyNotReaching& k) { return k.window == bar && k.id == e.id; });
            for (const QString& key : keysOf[e.id]) {
                // The key is drawn on this command elsewhere in the bar, or another command has it;
                // a window's bar draws the main menu's keys it leaves alone.
                if (drawn.count(key) || listed || mainKeys[e.id].count(key)) continue;
                ADD_FAILURE() << "menu " << bar << ": " << ShownText(e.text).toStdString() << " (" << e.id << ") draws no "
                              << key.toStdString();
            }
        });
    }
}
