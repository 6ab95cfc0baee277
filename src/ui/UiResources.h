#pragma once
// The toolkit's pictures and the shared interface graphics. Pictures are resources of the
// program looked up by type and name ("PNG", "JPEG"): through the resource store (an interface-
// language pack first, then the program), and in the compiled-in resource files when no program
// source is installed (tests, tools).

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/core/ResourceStore.h"

namespace orv::ui {

// The bytes of a resource, or an empty array when there is none.
QByteArray FindResourceData(const ResId& type, const ResId& name);

// A picture resource decoded to 32 bits per pixel with alpha; null when missing or undecodable.
QImage LoadPngPicture(const QString& name);
// The size of a picture resource, read from its header (nothing decoded); empty when missing.
QSize PngPictureSize(const QString& name);
// A JPEG resource decoded to 32 bits per pixel; null when missing.
QImage LoadJpegPicture(const QString& name);
// True when the PNG resource is stored with an alpha channel (a 32-bit picture).
bool PngResourceHasAlpha(const QString& name);

}  // namespace orv::ui

// Loads the dialog graphics ("DIALOGSVISTA", "DIALOGSXP") once; false when the first is missing.
bool LoadDialogGraphics();
// The check-box and radio-button cells in use (the Vista set); null before loading.
const QImage& GetDialogGraphics();

// Loads the interface graphics sheet "UIGRAPHICS" once; false when it cannot be loaded.
bool LoadUiGraphics();
// The sheet, loaded on first use (null when it cannot be loaded).
const QImage& GetUiGraphics();
