#include "bars/Favorites.h"

#include <QAction>
#include <QMenu>

#include "settings/AppGlobals.h"
#include "bars/MenuResource.h"

void SplitAtLastBar(const QString& text, QString& name, QString& path) {
    name.clear();
    path.clear();
    // A path of this system starts with '/': the last "|/" starts it, so a name may hold any
    // text and a path any but "|/" (FavoriteEntryFits); otherwise the path follows the last bar.
    qsizetype bar = text.lastIndexOf(QStringLiteral("|/"));
    if (bar < 0) bar = text.lastIndexOf(QLatin1Char('|'));
    if (bar < 0) return;
    name = text.left(bar);
    path = text.mid(bar + 1);
}

bool FavoriteEntryFits(const QString& name, const QString& path) {
    QString readName, readPath;
    SplitAtLastBar(name + QLatin1Char('|') + path, readName, readPath);
    return readName == name && readPath == path;
}

QString FavoriteName(const QString& entry) {
    QString name, path;
    SplitAtLastBar(entry, name, path);
    return name;
}

QString FavoritePath(const QString& entry) {
    QString name, path;
    SplitAtLastBar(entry, name, path);
    return path;
}

// Names and paths compare exactly: "/a/B" and "/a/b" are two different files here.
bool FavoriteNameExists(const QString& name) { return FindFavoriteByName(name) >= 0; }

bool FavoritePathExists(const QString& path) {
    for (const QString& entry : g_astrFavorites)
        if (FavoritePath(entry) == path) return true;
    return false;
}

int FindFavoriteByName(const QString& name) {
    for (qsizetype i = 0; i < g_astrFavorites.size(); ++i)
        if (FavoriteName(g_astrFavorites[i]) == name) return static_cast<int>(i);
    return -1;
}

QString GetFavoriteNameByPath(const QString& path) {
    for (const QString& entry : g_astrFavorites)
        if (FavoritePath(entry) == path) return FavoriteName(entry);
    return {};
}

void SortFavorites(QStringList& list) {
    // Stable, by the names' UTF-16 units: "B" before "a", equal names keep their order.
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return QString::compare(FavoriteName(a), FavoriteName(b), Qt::CaseSensitive) < 0;
    });
}

void SortFavorites() { SortFavorites(g_astrFavorites); }

AddFavoriteResult AddFavorite(const QString& name, const QString& path) {
    if (!FavoriteEntryFits(name, path)) return AddFavoriteResult::cannotStore;
    if (FavoriteNameExists(name)) return AddFavoriteResult::nameExists;
    // Only so many outlive a restart: a further one is refused rather than lost later.
    if (g_astrFavorites.size() >= kMaxFavorites) return AddFavoriteResult::full;
    g_astrFavorites << name + QLatin1Char('|') + path;
    SortFavorites();
    return AddFavoriteResult::added;
}

void FillFavoritesMenu(QMenu* menu, const ActionForId& actionFor) {
    if (!menu || !actionFor) return;
    menu->clear();
    menu->addAction(actionFor(32892, QStringLiteral("&Add to Favorites..."), QStringLiteral("Shift+Ctrl+K")));
    menu->addAction(actionFor(32893, QStringLiteral("&Modify Favorites..."), QString()));
    if (g_astrFavorites.isEmpty()) return;
    menu->addSeparator();
    const qsizetype count = std::min<qsizetype>(g_astrFavorites.size(), kFavoriteLastId - kFavoriteFirstId + 1);
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = MenuItemName(FavoriteName(g_astrFavorites[i]));
        if (QAction* action = actionFor(kFavoriteFirstId + static_cast<int>(i), text, QString())) {
            action->setText(text);
            menu->addAction(action);
        }
    }
}
