#include "bars/MenuResource.h"

#include <QHash>
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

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
            const QString key = fields.size() > 2 ? fields[2].trimmed() : QString();
            if (key.size() > 2 && key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')))
                e.viewKey = key.mid(1, key.size() - 2).trimmed();
            else if (IsViewKey(key))
                e.viewKey = key;
            else
                e.shortcut = key;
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
    // Each activation of a window asks for its menus again: a text is parsed once (another
    // language brings other text).
    thread_local std::map<int, std::pair<QByteArray, std::vector<MenuEntry>>> parsed;
    auto& [text, entries] = parsed[id];
    if (text != *data || entries.empty()) {
        text = *data;
        entries = ParseMenuText(QString::fromUtf8(text));
    }
    return entries;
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

// The letters and digits of a text that could be underlined, in upper case, its underlined one
// first; the key drawn after a tab is no part of it.
QString CandidateLetters(const QString& text) {
    const QChar underlined = MenuMnemonic(text);
    QString letters = underlined.isNull() ? QString() : QString(underlined);
    for (qsizetype i = 0; i < text.size() && text[i] != QLatin1Char('\t'); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) ++i;  // "&&" is a plain '&'
            continue;
        }
        const QChar c = text[i].toUpper();
        if (c.isLetterOrNumber() && !letters.contains(c)) letters += c;
    }
    return letters;
}

// The text with its underline on the first `letter` of it.
QString WithMnemonic(QString text, QChar letter) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        text.remove(i, 1);
        break;
    }
    for (qsizetype i = 0; i < text.size() && text[i] != QLatin1Char('\t'); ++i) {
        if (text[i] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (text[i].toUpper() == letter) return text.left(i) + QLatin1Char('&') + text.mid(i);
    }
    return text;
}

// The column of each row (rows <= columns) whose costs add up to the least (the Hungarian method).
std::vector<size_t> CheapestAssignment(size_t rows, size_t columns, const std::function<int(size_t, size_t)>& cost) {
    constexpr long long kInfinite = std::numeric_limits<long long>::max() / 4;
    std::vector<long long> u(rows + 1, 0), v(columns + 1, 0);
    std::vector<size_t> rowOf(columns + 1, 0), way(columns + 1, 0);
    for (size_t i = 1; i <= rows; ++i) {
        rowOf[0] = i;
        size_t j0 = 0;
        std::vector<long long> least(columns + 1, kInfinite);
        std::vector<bool> used(columns + 1, false);
        do {
            used[j0] = true;
            const size_t i0 = rowOf[j0];
            long long delta = kInfinite;
            size_t j1 = 0;
            for (size_t j = 1; j <= columns; ++j) {
                if (used[j]) continue;
                const long long reduced = cost(i0 - 1, j - 1) - u[i0] - v[j];
                if (reduced < least[j]) {
                    least[j] = reduced;
                    way[j] = j0;
                }
                if (least[j] < delta) {
                    delta = least[j];
                    j1 = j;
                }
            }
            for (size_t j = 0; j <= columns; ++j) {
                if (used[j]) {
                    u[rowOf[j]] += delta;
                    v[j] -= delta;
                } else {
                    least[j] -= delta;
                }
            }
            j0 = j1;
        } while (rowOf[j0] != 0);
        do {
            const size_t j1 = way[j0];
            rowOf[j0] = rowOf[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<size_t> columnOf(rows, 0);
    for (size_t j = 1; j <= columns; ++j)
        if (rowOf[j] != 0) columnOf[rowOf[j] - 1] = j - 1;
    return columnOf;
}

// One letter reaches one entry of a menu. The window's own entries keep the letters their menus
// give them; the entries brought in from the main menu take the letters left: their own where it
// is free, else another of their text, chosen so that as many as can have one.
void YieldMnemonics(std::vector<MenuEntry>& level) {
    QString own;
    std::vector<MenuEntry*> brought;
    for (MenuEntry& e : level) {
        if (e.separator) continue;
        if (e.merged) brought.push_back(&e);
        else if (const QChar c = MenuMnemonic(e.text); !c.isNull()) own += c;
    }
    std::vector<QString> free(brought.size());
    for (size_t i = 0; i < brought.size(); ++i)
        for (const QChar c : CandidateLetters(brought[i]->text))
            if (!own.contains(c)) free[i] += c;
    // The letters to choose from, then one "none" per entry; the choice costs least where the
    // fewest entries are left without a letter of their own and, among those, the fewest move.
    QString letters;
    for (const QString& f : free)
        for (const QChar c : f)
            if (!letters.contains(c)) letters += c;
    const size_t rows = brought.size(), columns = static_cast<size_t>(letters.size()) + rows;
    constexpr int kMoved = 1, kNone = 1000;
    const auto cost = [&](size_t i, size_t j) {
        if (j >= static_cast<size_t>(letters.size())) return kNone;
        const QChar c = letters[static_cast<qsizetype>(j)];
        if (!free[i].contains(c)) return kNone + 1;
        return c == MenuMnemonic(brought[i]->text) ? 0 : kMoved;
    };
    const std::vector<size_t> choice = CheapestAssignment(rows, columns, cost);
    std::map<QChar, size_t> holder;
    std::vector<size_t> left;
    for (size_t i = 0; i < rows; ++i) {
        if (cost(i, choice[i]) >= kNone) left.push_back(i);
        else holder[letters[static_cast<qsizetype>(choice[i])]] = i;
    }
    for (const auto& [letter, i] : holder)
        if (MenuMnemonic(brought[i]->text) != letter) brought[i]->text = WithMnemonic(brought[i]->text, letter);
    // More entries than letters: an entry left shares a letter with another entry brought in (one
    // that shares with none yet where it can), so that the window's own letters still reach their
    // entries at once.
    std::map<QChar, int> sharers;
    for (const size_t i : left) {
        QChar best;
        for (const QChar c : free[i])
            if (holder.count(c) && (best.isNull() || sharers[c] < sharers[best])) best = c;
        if (best.isNull()) continue;
        ++sharers[best];
        brought[i]->text = WithMnemonic(brought[i]->text, best);
    }
    for (MenuEntry& e : level) YieldMnemonics(e.children);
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

QString DrawnItemText(const MenuEntry& e) {
    return e.viewKey.isEmpty() ? e.text : e.text + QLatin1Char('\t') + e.viewKey;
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
        } else if (QAction* a = actionFor(e.id, DrawnItemText(e), e.shortcut)) {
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
