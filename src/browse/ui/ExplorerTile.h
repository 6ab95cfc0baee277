#pragma once
// The 77 x 88 thumbnail tile of a list item, and the item's own icon at 16 or 32 pixels.

#include <QIcon>
#include <QImage>
#include <QString>

class CExplorerElement;

constexpr int kExplorerTileWidth = 77;
constexpr int kExplorerTileHeight = 88;

// `name` decides the kind shown (the former name in the trash). `overlayType` marks cursors and
// libraries: 0 no mark, 1 a small one at the corner, 2 a large one (IconOverlayType).
QImage RenderExplorerTile(const CExplorerElement& e, const QString& name, int overlayType = 2);

// The kind mark of a tile: cell 0 static cursor, 1 animated cursor, 2 cursor library; small
// cells are 11 x 11, large ones 23 x 26.
QImage ExplorerKindOverlay(int cell, bool large);

// The best format of the element's icon group at `size` pixels; null when it has none.
QImage RenderElementIcon(const CExplorerElement& e, int size);

// The picture of an item in the icon modes when it has no icon of its own: the parent-folder
// item's own, a folder's, or the kind image of `name` (the former name in the trash).
QIcon ExplorerItemKindIcon(const CExplorerElement& e, const QString& name);
