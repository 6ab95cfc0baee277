#pragma once
// What Copy puts on the clipboard from an image document: the 32-bit bitmap with alpha and the
// palette in the program's own formats, PNG and BMP for every other program, and the file's path
// in the program's file-list format.

#include <QRect>
#include <QString>

class CDIB;
class QMimeData;

// Null for an empty image. `selection` (image pixels, inclusive) crops when not null; `path`
// adds the file list when not empty.
QMimeData* MakeImageMimeData(const CDIB& image, const QRect& selection, const QString& path);
// The alpha of a 32-bit image as an opaque grey picture (BMP and PNG); null otherwise.
QMimeData* MakeAlphaMaskMimeData(const CDIB& image, const QRect& selection);
