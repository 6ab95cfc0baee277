#include "ui/PictureImport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>

#include "image/Cdib.h"
#include "image/PackedDib.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

namespace orv::ui {
namespace {

// Qt refuses to read an image over 128 MB by default; the program takes pictures up to its own
// limit, which a picture of 16 bits a channel reaches at twice the bytes.
constexpr int kQtImageLimitMb = int(2 * kMaxDibBytes / (1024 * 1024));

void AllowPicturesUpToTheProgramsLimit() {
    if (QImageReader::allocationLimit() < kQtImageLimitMb) QImageReader::setAllocationLimit(kQtImageLimitMb);
}

// Reads one named image format; an image beyond the limits is not decoded, only its size kept,
// and one whose header reads but whose data does not is told with the reader's reason.
QImage ReadFormat(const QByteArray& bytes, const QByteArray& kind, PictureRefusal& refusal) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind);
    const QSize size = reader.size();
    if (size.isValid() && !PictureFits(size, 32)) {
        refusal.tooLarge = size;
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && size.isValid() && !refusal.unreadable.isValid()) {
        refusal.unreadable = size;
        refusal.reason = reader.errorString();
        refusal.bytes = bytes.size();
    }
    return image;
}

}  // namespace

bool PictureFits(QSize size, int bitCount) {
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxDibSide || size.height() > kMaxDibSide) return false;
    const uint64_t row = (static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(bitCount) + 31) / 32 * 4;
    return kDibInfoHeaderSize + row * static_cast<uint64_t>(size.height()) <= kMaxDibBytes;
}

QImage ImageFromMimeData(const QMimeData* data, PictureRefusal* refusal) {
    PictureRefusal refused;
    if (refusal) *refusal = {};
    if (!data) return {};
    AllowPicturesUpToTheProgramsLimit();
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        const QByteArray bytes = data->data(format);
        const QList<QByteArray> kinds = QImageReader::imageFormatsForMimeType(format.toLatin1());
        QImage image;
        if (kinds.isEmpty()) image = ReadFormat(bytes, {}, refused);
        for (const QByteArray& kind : kinds)
            if (image.isNull()) image = ReadFormat(bytes, kind, refused);
        if (!image.isNull()) return image;
    }
    // A picture handed over as an image object (no image/* bytes): taken as it is.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            if (PictureFits(image.size(), 32)) return image;
            refused.tooLarge = image.size();
        }
    }
    if (refusal) *refusal = refused;
    return {};
}

QImage ImageFromMimeData(const QMimeData* data, QSize* tooLarge) {
    PictureRefusal refusal;
    QImage image = ImageFromMimeData(data, &refusal);
    if (tooLarge) *tooLarge = refusal.tooLarge;
    return image;
}

bool ClipboardOffersPicture() {
    static bool watching = false;
    static bool known = false;
    static bool offers = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    if (!watching) {
        watching = true;
        QObject::connect(clipboard, &QClipboard::dataChanged, [] { known = false; });
    }
    if (!known) {
        PictureRefusal refusal;
        offers = !ImageFromMimeData(clipboard->mimeData(), &refusal).isNull() || refusal.IsSet();
        known = true;
    }
    return offers;
}

void PictureRefusal::Tell() const {
    if (tooLarge.isValid()) return WarnPictureTooLarge(tooLarge);
    if (!unreadable.isValid()) return;
    AfxMessageBox(QString::asprintf(orv::LoadString(62651).c_str(), unreadable.width(), unreadable.height(),
                                    FormatFileSizeShort(static_cast<uint64_t>(std::max<qint64>(0, bytes))).c_str(),
                                    reason.toUtf8().constData()),
                  MB_ICONEXCLAMATION);
}

bool MakeSquareForCursor(CDIB& picture) {
    const int width = picture.GetWidth(), height = picture.GetHeight();
    if (picture.MakeSquareWithin(kMaxCursorPictureSide)) return true;
    AfxMessageBox(QStringLiteral("The picture of %1 x %2 pixels cannot be made into a cursor: there is not enough memory "
                                 "to bring it to a cursor's size.")
                      .arg(width)
                      .arg(height),
                  MB_ICONEXCLAMATION);
    return false;
}

void WarnPictureTooLarge(QSize size) {
    AfxMessageBox(QString::asprintf(orv::LoadString(62621).c_str(), size.width(), size.height(), kMaxDibSide),
                  MB_ICONEXCLAMATION);
}

}  // namespace orv::ui
