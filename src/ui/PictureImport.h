#pragma once
// Pictures that come from outside as Qt images (the clipboard, drops): read within the program's
// own limits, and a picture beyond them told with its size.

#include <QImage>
#include <QSize>
#include <QString>

class CDIB;
class QMimeData;

namespace orv::ui {

// Whether a picture of `size` at `bitCount` bits per pixel stays within the program's limits
// (a side of at most kMaxDibSide pixels, at most kMaxDibBytes of pixels).
bool PictureFits(QSize size, int bitCount);

// Why a picture that is offered was not taken: beyond the program's limits, or its header read
// but its data not (another program's transfer cut short, a damaged file).
struct PictureRefusal {
    QSize tooLarge;
    QSize unreadable;
    QString format;      // the type of an unreadable one whose size could not be read either
    QString reason;      // the reader's words for an unreadable one
    qint64 bytes = 0;    // the bytes that arrived of an unreadable one
    bool IsSet() const { return tooLarge.isValid() || unreadable.isValid() || !format.isEmpty(); }
    // The warning that names the picture's size and the reason.
    void Tell() const;
};

// The first picture the data holds that can be read whole: its image, else an image/* format read
// as the type it names (so that noise is not taken for a format without a signature). A JPEG or BMP
// whose bytes end before its picture does is not taken (the reader would grey what is missing),
// as a file of those bytes is not. When a picture is there but not taken, `refusal` (may be null)
// says why; else it is emptied.
QImage ImageFromMimeData(const QMimeData* data, PictureRefusal* refusal);
// The same, where only a picture beyond the limits is told: `tooLarge` receives its size.
QImage ImageFromMimeData(const QMimeData* data, QSize* tooLarge = nullptr);

// Whether the clipboard offers a picture (an image type or an image object) as far as is known
// without waiting for another program (see ClipboardFormats.h): the menus ask at every update. Its
// bytes are read, and a picture that cannot be taken told, by the paste.
bool ClipboardOffersPicture();

// "The picture would be W x H pixels, which is too large...", as a warning.
void WarnPictureTooLarge(QSize size);

// The largest side of a cursor the program makes (a custom project size).
inline constexpr int kMaxCursorPictureSide = 512;
// A 32-bit picture made square for a cursor: brought down to kMaxCursorPictureSide on its longer
// side first (proportions kept), then padded on transparent black, never stretched. False, the
// user told why and the picture unchanged, when that cannot be done.
bool MakeSquareForCursor(CDIB& picture);

}  // namespace orv::ui
