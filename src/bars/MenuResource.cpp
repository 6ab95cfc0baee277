#include "bars/MenuResource.h"

#include <QHash>
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>
#include <QStringList>

#include <algorithm>

#include "platform/ResourceStoreQt.h"

std::vector<MenuEntry> ParseMenuText(const QString& text) {
    std::vector<MenuEntry> root;
    // The open pop-ups by depth: stack[d] is the list entries of depth d go into.
    std::vector<std::vector<MenuEntry>*> stack{&root};
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString body = line.trimmed();
        if (body.isEmpty() || body.startsWith(QLatin1Char('#'))) continue;
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
        const size_t depth = static_cast<size_t>(indent / 2);
        if (depth >= stack.size()) continue;  // deeper than any open pop-up
        stack.resize(depth + 1);
        std::vector<MenuEntry>& into = *stack[depth];
        MenuEntry e;
        if (body == QLatin1String("-")) {
            e.separator = true;
            into.push_back(std::move(e));
            continue;
        }
        const QStringList fields = body.split(QLatin1Char('\t'));
        bool isNumber = false;
        const int id = fields[0].toInt(&isNumber);
        if (isNumber) {
            if (id <= 0 || fields.size() < 2) continue;
            e.id = id;
            e.text = fields[1];
            if (fields.size() > 2) e.shortcut = fields[2].trimmed();
            into.push_back(std::move(e));
        } else {
            e.text = body;
            into.push_back(std::move(e));
            stack.push_back(&into.back().children);
        }
    }
    return root;
}

std::vector<MenuEntry> LoadMenuResource(int id) {
    const auto data = orv::LoadResourceData(RT_MENU, static_cast<uint32_t>(id));
    if (!data) return {};
    return ParseMenuText(QString::fromUtf8(*data));
}

namespace {

QString PlainText(const QString& text) { return QString(text).remove(QLatin1Char('&')).trimmed(); }

void CollectIds(const std::vector<MenuEntry>& entries, std::vector<int>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.IsPopup()) CollectIds(e.children, ids);
        else if (!e.separator) ids.push_back(e.id);
    }
}

// Merges `main` into `own` (one level, recursing into pop-ups of the same text); `present`
// holds every id of the window's own menus, wherever they are.
// An entry brought in from the main menu shows no key that the window's own menus bind.
void DropKeys(MenuEntry& e, const QStringList& ownKeys) {
    if (ownKeys.contains(e.shortcut)) e.shortcut.clear();
    for (MenuEntry& child : e.children) DropKeys(child, ownKeys);
}

bool SameEntry(const MenuEntry& a, const MenuEntry& b);

// An entry brought in just before one of the window's own that the main menu does not have next
// to it is a group of its own: a separator parts them.
void PartGroups(const std::vector<MenuEntry>& main, std::vector<MenuEntry>& level) {
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        const MenuEntry& brought = level[i];
        const MenuEntry& next = level[i + 1];
        if (!brought.merged || brought.separator || next.merged || next.separator) continue;
        const auto at = std::find_if(main.begin(), main.end(), [&](const MenuEntry& m) { return SameEntry(m, brought); });
        if (at != main.end() && at + 1 != main.end() && SameEntry(*(at + 1), next)) continue;
        MenuEntry separator;
        separator.separator = true;
        separator.merged = true;
        level.insert(level.begin() + static_cast<ptrdiff_t>(++i), separator);
    }
}

void MergeLevel(const std::vector<MenuEntry>& main, std::vector<MenuEntry>& own, const std::vector<int>& present,
                const QStringList& ownKeys, bool topLevel) {
    ptrdiff_t anchor = -1;  // the own entry the next missing one goes after
    bool separatorBefore = false;
    const auto insert = [&](const MenuEntry& e) {
        // The window's own items next to an own anchor stay together, as their menu has them: the
        // main menu's item goes after the anchor's group. After an item brought in, the next one
        // follows it, so that a group of the main menu stays whole.
        if (!topLevel && anchor >= 0 && !own[static_cast<size_t>(anchor)].merged)
            while (static_cast<size_t>(anchor) + 1 < own.size() && !own[static_cast<size_t>(anchor) + 1].separator)
                ++anchor;
        if (separatorBefore && !topLevel && anchor >= 0 && !own[static_cast<size_t>(anchor)].separator) {
            MenuEntry separator;
            separator.separator = true;
            separator.merged = true;
            own.insert(own.begin() + ++anchor, separator);
        }
        MenuEntry copy = e;
        DropKeys(copy, ownKeys);
        copy.merged = true;
        own.insert(own.begin() + ++anchor, std::move(copy));
    };
    for (const MenuEntry& m : main) {
        if (m.separator) {
            separatorBefore = true;
            continue;
        }
        if (m.IsPopup()) {
            const auto it = std::find_if(own.begin(), own.end(), [&](const MenuEntry& e) {
                return e.IsPopup() && PlainText(e.text).compare(PlainText(m.text), Qt::CaseInsensitive) == 0;
            });
            if (it != own.end()) {
                MergeLevel(m.children, it->children, present, ownKeys, false);
                anchor = it - own.begin();
            } else {
                MenuEntry copy = m;
                // Items the window has elsewhere stay where the window put them.
                copy.children.clear();
                MergeLevel(m.children, copy.children, present, ownKeys, false);
                if (!copy.children.empty()) insert(copy);
            }
        } else {
            const auto it = std::find_if(own.begin(), own.end(), [&](const MenuEntry& e) { return !e.separator && e.id == m.id; });
            // An item the window's menu already shows under the same text (its own command of
            // that name) is not brought in a second time; it stands where the main menu's would.
            const auto sameText = std::find_if(own.begin(), own.end(), [&](const MenuEntry& e) {
                return !e.separator && PlainText(e.text).compare(PlainText(m.text), Qt::CaseInsensitive) == 0;
            });
            if (it != own.end()) anchor = it - own.begin();
            else if (sameText != own.end()) anchor = sameText - own.begin();
            else if (std::find(present.begin(), present.end(), m.id) == present.end()) insert(m);
        }
        separatorBefore = false;
    }
    if (!topLevel) PartGroups(main, own);
}

bool SameEntry(const MenuEntry& a, const MenuEntry& b) {
    if (a.separator || b.separator) return false;
    if (a.IsPopup() || b.IsPopup())
        return a.IsPopup() && b.IsPopup() && PlainText(a.text).compare(PlainText(b.text), Qt::CaseInsensitive) == 0;
    return a.id == b.id;
}

void CollectShortcuts(const std::vector<MenuEntry>& entries, std::vector<std::pair<QString, int>>& keys) {
    for (const MenuEntry& e : entries) {
        if (e.IsPopup()) CollectShortcuts(e.children, keys);
        else if (!e.separator && !e.shortcut.isEmpty()) keys.emplace_back(e.shortcut, e.id);
    }
}

// The text with its underlined letter moved to the first letter or digit not in `taken`
// (none when every one is); the letter chosen joins `taken`.
QString WithFreeMnemonic(QString text, QString& taken) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        text.remove(i, 1);
        break;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            ++i;  // "&&" is a plain '&'
            continue;
        }
        if (text[i] == QLatin1Char('\t')) break;
        const QChar c = text[i].toUpper();
        if (!c.isLetterOrNumber() || taken.contains(c)) continue;
        taken += c;
        return text.left(i) + QLatin1Char('&') + text.mid(i);
    }
    return text;
}

// One letter reaches one entry of a menu: an entry brought in from the main menu whose letter one
// of the window's own entries there uses takes a free one. Clashes among the window's own
// entries, or among the main menu's, stay as their menus have them.
void YieldMnemonics(std::vector<MenuEntry>& level) {
    QString own, taken;
    for (const MenuEntry& e : level) {
        if (e.separator) continue;
        const QChar c = MenuMnemonic(e.text);
        if (c.isNull()) continue;
        taken += c;
        if (!e.merged) own += c;
    }
    for (MenuEntry& e : level) {
        if (e.separator) continue;
        if (e.merged && own.contains(MenuMnemonic(e.text))) e.text = WithFreeMnemonic(e.text, taken);
        YieldMnemonics(e.children);
    }
}

}  // namespace

std::vector<MenuEntry> MergeMenuEntries(const std::vector<MenuEntry>& main, std::vector<MenuEntry> own) {
    std::vector<int> present;
    CollectIds(own, present);
    QStringList ownKeys;
    for (const auto& key : MenuShortcuts(own)) ownKeys << key.first;
    MergeLevel(main, own, present, ownKeys, true);
    YieldMnemonics(own);
    return own;
}

QChar MenuMnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

QKeySequence MenuKeySequence(const QString& text) {
    // Qt's parser is slow (it looks up the modifier names' translations).
    thread_local QHash<QString, QKeySequence> parsed;
    auto it = parsed.constFind(text);
    if (it == parsed.cend()) it = parsed.insert(text, QKeySequence(text));
    return *it;
}

bool IsViewKey(const QString& shortcut) {
    const QKeySequence sequence = MenuKeySequence(shortcut);
    if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier) return false;
    // Keys that type a character; Qt numbers the others from Escape on.
    return sequence[0].key() < Qt::Key_Escape;
}

std::vector<std::pair<QString, int>> MenuShortcuts(const std::vector<MenuEntry>& entries) {
    std::vector<std::pair<QString, int>> keys;
    CollectShortcuts(entries, keys);
    return keys;
}

namespace {

int FirstItemId(const MenuEntry& popup) {
    for (const MenuEntry& e : popup.children)
        if (!e.separator && e.id != 0) return e.id;
    return 0;
}

}  // namespace

void BuildMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const ActionForId& actionFor,
               const PopupCreated& onPopup) {
    for (const MenuEntry& e : entries) {
        if (e.separator) {
            menu->addSeparator();
        } else if (e.IsPopup()) {
            QMenu* sub = menu->addMenu(e.text);
            BuildMenu(sub, e.children, actionFor, onPopup);
            if (onPopup) onPopup(sub, FirstItemId(e));
        } else if (QAction* a = actionFor(e.id, e.text, e.shortcut)) {
            menu->addAction(a);
        }
    }
}

void BuildMenuBar(QMenuBar* bar, const std::vector<MenuEntry>& entries, const ActionForId& actionFor,
                  const PopupCreated& onPopup) {
    for (const MenuEntry& e : entries) {
        if (!e.IsPopup()) continue;  // a menu bar holds pop-ups only
        QMenu* sub = bar->addMenu(e.text);
        BuildMenu(sub, e.children, actionFor, onPopup);
        if (onPopup) onPopup(sub, FirstItemId(e));
    }
}

void ForEachMenuItem(const std::vector<MenuEntry>& entries, const std::function<void(const MenuEntry&)>& item) {
    for (const MenuEntry& e : entries) {
        if (e.IsPopup()) ForEachMenuItem(e.children, item);
        else if (!e.separator) item(e);
    }
}

QString MenuItemName(QString name) {
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (name.contains(QLatin1Char('|'))) name += QLatin1Char('|');
    return name;
}
