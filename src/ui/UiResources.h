#pragma once
// The toolkit's pictures and the shared interface graphics. Pictures are looked up by their
// resource type and name ("PNG", "JPEG"): first through the lookup the application installs
// (an interface-language pack may carry its own), then in the toolkit's compiled resources.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace orv::ui {

// Answers the bytes of a named resource of a type, or an empty array when it has none.
using ResourceLookup = std::function<QByteArray(const QString& type, const QString& name)>;
void SetResourceLookup(ResourceLookup lookup);

// The bytes of a resource: the installed lookup first, then the toolkit's own resources.
QByteArray FindResourceData(const QString& type, const QString& name);

// A picture resource decoded to 32 bits per pixel with alpha; null when missing or undecodable.
QImage LoadPngPicture(const QString& name);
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
const QImage& GetUiGraphics();
