#pragma once
// Pictures that come from outside as Qt images (the clipboard, drops): read within the program's
// own limits, and a picture beyond them told with its size.

#include <QImage>
#include <QSize>

class QMimeData;

namespace orv::ui {

// Whether a picture of `size` at `bitCount` bits per pixel stays within the program's limits
// (a side of at most kMaxDibSide pixels, at most kMaxDibBytes of pixels).
bool PictureFits(QSize size, int bitCount);

// The first picture the data holds that can be read: its image, else an image/* format read as
// the type it names (so that noise is not taken for a format without a signature). When a picture
// is there but beyond the limits, `tooLarge` (may be null) receives its size; else it is emptied.
QImage ImageFromMimeData(const QMimeData* data, QSize* tooLarge = nullptr);

// Whether the clipboard holds such a picture, or one beyond the limits (which a paste then tells).
// The answer is kept until the clipboard changes: the menus ask at every update.
bool ClipboardOffersPicture();

// "The picture would be W x H pixels, which is too large...", as a warning.
void WarnPictureTooLarge(QSize size);

}  // namespace orv::ui
