#pragma once
// The favorites: named shortcuts to documents and folders ("name|path" in g_astrFavorites, the
// name before the last '|'), kept sorted by name, at most kMaxFavorites of them (what the
// settings store), the Favorites menu and the frame's favorites commands.

#include <QString>
#include <QStringList>

#include "bars/MenuResource.h"

class QMenu;

inline constexpr int kMaxFavorites = 50;
inline constexpr int kFavoriteFirstId = 50000;
inline constexpr int kFavoriteLastId = 50500;

// Name and path of an entry; both empty when it holds no '|'. The path starts after the last
// "|/", or without one after the last '|'.
void SplitAtLastBar(const QString& text, QString& name, QString& path);
// Whether "name|path" reads back as that name and path: any name with an absolute path that
// holds no "|/".
bool FavoriteEntryFits(const QString& name, const QString& path);
QString FavoriteName(const QString& entry);
QString FavoritePath(const QString& entry);

bool FavoriteNameExists(const QString& name);
bool FavoritePathExists(const QString& path);
int FindFavoriteByName(const QString& name);
QString GetFavoriteNameByPath(const QString& path);
// Sorts entries by name (case-sensitive, "B" before "a"); equal names keep their order.
void SortFavorites(QStringList& list);
void SortFavorites();

enum class AddFavoriteResult { added, nameExists, full, cannotStore };
// Appends "name|path" and sorts; refused when the entry would not read back, the name exists or
// the list is full.
AddFavoriteResult AddFavorite(const QString& name, const QString& path);

// Refills the Favorites pop-up: Add to Favorites... (32892), Modify Favorites... (32893), and
// after a separator one item per favorite (its name; command kFavoriteFirstId + index, "&" shown
// as typed). `actionFor` gives the frame's shared action of an id with that text.
void FillFavoritesMenu(QMenu* menu, const ActionForId& actionFor);
