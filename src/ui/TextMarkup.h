#pragma once
// The small markup that dialog templates carry in their texts: options after the caption
// ("Title/t:Heading/l:LOGO/d:1"), a one-character font prefix on any control text, and the
// text fields of statics ("URL|shown|target", "IMAGE|name|stretch|frames|period|first").

#include "ui/UiFonts.h"

#include <QString>

namespace orv::ui {

// The field of that index (from 0) of a text split at the separator; empty for a negative index
// or one beyond the last field.
QString TextField(const QString& text, int index, QChar separator);

struct CaptionMarkup {
    QString title;     // field 0: the caption shown
    QString logoName;  // "l:" header logo resource
    QString heading;   // "t:" heading text
    int footerMode = 0;  // "d:1" band with the maker's logo, "d:2" band without
};

// Splits a caption at "/"; options are read until the first empty field. `footerMode` is the
// value kept when no "d:" option changes it.
CaptionMarkup ParseCaptionMarkup(const QString& caption, int footerMode = 0);

// The font a text prefix selects, UiFont::None when the character is no prefix.
UiFont FontForPrefix(QChar c);

}  // namespace orv::ui
