#pragma once
// Menu resources: the menu bars of the program described as text in res/menus/<id>.txt and
// looked up like every resource (language pack first, then the program). One line per entry,
// two blanks of indentation per level:
//   &File                          a pop-up; the entries below it are indented deeper
//     57601<TAB>&Open...<TAB>Ctrl+O   an item: command id, text, optional key
//     -                            a separator
// An item's key is a shortcut of the main window, or a key the window's view handles itself, which
// the menu only draws after the text: a plain key that types a character (I, +), or any key
// written in brackets ([Enter], [Num +]).
// Lines starting with '#' and blank lines are skipped; malformed lines are skipped too.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

struct MenuEntry {
    int id = 0;             // 0 for pop-ups and separators
    QString text;           // with its '&' mnemonic
    QString shortcut;       // Qt key sequence text
    QString viewKey;        // the view's own key, drawn after the text, no shortcut
    bool separator = false;
    bool merged = false;    // brought in from the main menu bar
    std::vector<MenuEntry> children;
    bool IsPopup() const { return !separator && id == 0; }
};

std::vector<MenuEntry> ParseMenuText(const QString& text);

// A name (a document, a file, a program) shown as a menu item's text as it is written: its '&'
// is no mnemonic, and its '|' stays in it (the owner-drawn menus draw what follows an item's last
// '|' on the right, so a name that holds one is closed by a '|'). Text added after it goes into
// the name passed.
QString MenuItemName(QString name);

// The menu resource `id`; empty when there is none.
std::vector<MenuEntry> LoadMenuResource(int id);

// A document window's menu bar: the main menu bar's pop-ups and items with the window's own
// merged in. Pop-ups of one text are one pop-up; an item of the main menu that the window's
// menus lack anywhere is placed after the main menu's entry before it. An entry brought in takes
// an underlined letter that no other entry of its menu uses, its own where that one is free.
std::vector<MenuEntry> MergeMenuEntries(const std::vector<MenuEntry>& main, std::vector<MenuEntry> own);

// The underlined letter of a text (upper case), null for none.
QChar MenuMnemonic(const QString& text);

// The key sequence of a key text as menus write it ("Ctrl+N"), parsed once per text: every menu
// bar built, key table and action parses the same few texts again (interface thread).
QKeySequence MenuKeySequence(const QString& text);

// A plain key that types a character (a letter, a digit, + or -) a menu shows is the view's own:
// it is drawn after the item's text and is no shortcut of the main window.
bool IsViewKey(const QString& shortcut);

// An item's text as its menu draws it: the view's own key after a tab.
QString DrawnItemText(const MenuEntry& e);

// The keys of the entries as (key sequence text, command id), in menu order.
std::vector<std::pair<QString, int>> MenuShortcuts(const std::vector<MenuEntry>& entries);

// Fills a menu bar (or a menu) with the entries; each item is the action `actionFor` gives for
// its id (shared by every menu and toolbar showing the command), with the item's drawn text. `onPopup` is told about every
// pop-up created, with the id of its first item (0 for none).
using ActionForId = std::function<QAction*(int id, const QString& text, const QString& shortcut)>;
using PopupCreated = std::function<void(QMenu* menu, int firstId)>;
void BuildMenuBar(QMenuBar* bar, const std::vector<MenuEntry>& entries, const ActionForId& actionFor,
                  const PopupCreated& onPopup = {});
void BuildMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const ActionForId& actionFor,
               const PopupCreated& onPopup = {});
// Calls `item` for every command item of the entries, pop-ups included, in menu order.
void ForEachMenuItem(const std::vector<MenuEntry>& entries, const std::function<void(const MenuEntry&)>& item);
