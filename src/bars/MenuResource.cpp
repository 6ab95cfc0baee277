#include "bars/MenuResource.h"

#include <QMenu>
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

void MergeLevel(const std::vector<MenuEntry>& main, std::vector<MenuEntry>& own, const std::vector<int>& present,
                const QStringList& ownKeys, bool topLevel) {
    ptrdiff_t anchor = -1;  // the own entry the next missing one goes after
    bool separatorBefore = false;
    const auto insert = [&](const MenuEntry& e) {
        // The window's own items next to the anchor stay together, as their menu has them: the
        // main menu's item goes after the anchor's group.
        if (!topLevel && anchor >= 0)
            while (static_cast<size_t>(anchor) + 1 < own.size() && !own[static_cast<size_t>(anchor) + 1].separator)
                ++anchor;
        if (separatorBefore && !topLevel && anchor >= 0 && !own[static_cast<size_t>(anchor)].separator) {
            MenuEntry separator;
            separator.separator = true;
            own.insert(own.begin() + ++anchor, separator);
        }
        MenuEntry copy = e;
        DropKeys(copy, ownKeys);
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
            // that name) is not brought in a second time.
            const bool sameText = std::any_of(own.begin(), own.end(), [&](const MenuEntry& e) {
                return !e.separator && PlainText(e.text).compare(PlainText(m.text), Qt::CaseInsensitive) == 0;
            });
            if (it != own.end()) anchor = it - own.begin();
            else if (!sameText && std::find(present.begin(), present.end(), m.id) == present.end()) insert(m);
        }
        separatorBefore = false;
    }
}

void CollectShortcuts(const std::vector<MenuEntry>& entries, std::vector<std::pair<QString, int>>& keys) {
    for (const MenuEntry& e : entries) {
        if (e.IsPopup()) CollectShortcuts(e.children, keys);
        else if (!e.separator && !e.shortcut.isEmpty()) keys.emplace_back(e.shortcut, e.id);
    }
}

}  // namespace

std::vector<MenuEntry> MergeMenuEntries(const std::vector<MenuEntry>& main, std::vector<MenuEntry> own) {
    std::vector<int> present;
    CollectIds(own, present);
    QStringList ownKeys;
    for (const auto& key : MenuShortcuts(own)) ownKeys << key.first;
    MergeLevel(main, own, present, ownKeys, true);
    return own;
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
