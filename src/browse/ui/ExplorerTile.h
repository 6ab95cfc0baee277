#pragma once
// The 77 x 88 thumbnail tile of a list item, and the item's own icon at 16 or 32 pixels.

#include <QImage>
#include <QString>

class CExplorerElement;

constexpr int kExplorerTileWidth = 77;
constexpr int kExplorerTileHeight = 88;

// `name` decides the kind shown (the former name in the trash).
QImage RenderExplorerTile(const CExplorerElement& e, const QString& name);

// The best format of the element's icon group at `size` pixels; null when it has none.
QImage RenderElementIcon(const CExplorerElement& e, int size);
