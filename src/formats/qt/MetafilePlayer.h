#pragma once
// Plays the records of an enhanced metafile onto a QPainter, as a device context would: the
// mapping mode with window and viewport, the world transform, an object table of pens, brushes
// and fonts, text and background colours and modes, raster operations, paths, clipping and
// saved states. The picture's frame is mapped onto the target rectangle.
//
// Drawing is aliased, as on a device context; glyphs come from Qt's fonts, so text is close to
// the original but not pixel for pixel the same.

#include <QRectF>

#include "formats/Metafile.h"

class QPainter;

// Plays the metafile into `target` (device pixels of the painter). Does nothing for a null
// metafile or a frame of no width or height.
void PlayEnhMetaFile(QPainter& painter, const orv::EnhMetafile& emf, const QRectF& target);
