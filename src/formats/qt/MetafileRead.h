#pragma once
// Reading metafiles (.wmf, .emf) as 32-bit bitmaps: the picture is played twice, on white and
// on black, and every pixel that came out the same on both is opaque, every other one
// transparent white. Outside thumbnail mode the picture fills the box of the settings
// "DefaultWmfCX" x "DefaultWmfCY" (section "prefs", 512 each) on one side, keeping its shape;
// thumbnail loads keep the picture's own size.

#include <QSize>

#include <filesystem>

#include "formats/Metafile.h"
#include "image/PackedDib.h"

// The metafile as a 32-bit bitmap with straight alpha; null when it cannot be read, or when its
// frame has no width or height.
PackedDib ReadMetafile(const std::filesystem::path& path);

// Makes ReadMetafile the reader of the file kind WMF for CDIB::LoadFromFile, and `box` the source
// of the settings "DefaultWmfCX" x "DefaultWmfCY" as they stand when a file is read (without
// one, 512 x 512). Called once at start, beside RegisterImageFormatReaders.
void RegisterMetafileReader(std::function<QSize()> box = {});

namespace orv {

// Largest picture made in thumbnail mode, where the metafile's own size is otherwise kept.
constexpr int kMaxMetafileThumbnailSide = 2048;

// The size of the bitmap for a picture of width x height pixels: fitted into the box, or in
// thumbnail mode its own size (within kMaxMetafileThumbnailSide). Empty for a picture of no
// width or height; never less than one pixel on a side otherwise.
QSize MetafileBitmapSize(int width, int height, bool thumbnail, int boxWidth, int boxHeight);

// The metafile played into a bitmap of the given size, with alpha from the two renderings.
PackedDib RenderMetafile(const EnhMetafile& emf, QSize size);

// ReadMetafile with the box given instead of taken from the settings; a thumbnail ignores the box
// (MetafileBitmapSize).
PackedDib ReadMetafileInBox(const std::filesystem::path& path, int boxWidth, int boxHeight, bool thumbnail = false);

}  // namespace orv
