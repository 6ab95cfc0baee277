#pragma once
// The image hand-over values: a source image for the next cursor project and a bitmap for the
// next image document. Set by a caller just before a template creates the document, cleared
// right after (see AppGlobals.h for the other hand-over values).

#include <QString>

#include "image/Cdib.h"
#include "image/PackedDib.h"

extern CDIB g_dibNewProjectSource;      // empty when there is none
extern CDIB g_dibNewProjectSourceCopy;  // kept by the animated-from-image dialogs
extern PackedDib g_hNewImageDib;        // the next image document takes it
// A title for the next new image document instead of the numbered one.
extern bool g_bNewImageTitle;
extern QString g_strNewImageTitle;

// The clipboard's picture: the program's own 32-bit block first (its alpha kept), else the
// desktop's image, 32 bits with its alpha when it has an alpha channel, else 24 bits (always 32
// with `keepAlpha`); null when there is none, or when the picture is beyond the limits or does
// not read whole, which is then told with its size and why.
PackedDib ClipboardDib(bool keepAlpha);
// Whether the clipboard holds a picture, from its formats alone (nothing decoded).
bool ClipboardHoldsPicture();
