#include "bars/MenuResource.h"

#include <QMenu>
#include <QMenuBar>
#include <QStringList>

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
