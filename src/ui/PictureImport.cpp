#include "ui/PictureImport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include "image/PackedDib.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace orv::ui {
namespace {

// Qt refuses to read an image over 128 MB by default; the program takes pictures up to its own
// limit, which a picture of 16 bits a channel reaches at twice the bytes.
constexpr int kQtImageLimitMb = int(2 * kMaxDibBytes / (1024 * 1024));

void AllowPicturesUpToTheProgramsLimit() {
    if (QImageReader::allocationLimit() < kQtImageLimitMb) QImageReader::setAllocationLimit(kQtImageLimitMb);
}

// Reads one named image format; an image beyond the limits is not decoded, only its size kept.
QImage ReadFormat(const QByteArray& bytes, const QByteArray& kind, QSize& tooLarge) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind);
    const QSize size = reader.size();
    if (size.isValid() && !PictureFits(size, 32)) {
        tooLarge = size;
        return {};
    }
    return reader.read();
}

}  // namespace

bool PictureFits(QSize size, int bitCount) {
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxDibSide || size.height() > kMaxDibSide) return false;
    const uint64_t row = (static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(bitCount) + 31) / 32 * 4;
    return kDibInfoHeaderSize + row * static_cast<uint64_t>(size.height()) <= kMaxDibBytes;
}

QImage ImageFromMimeData(const QMimeData* data, QSize* tooLarge) {
    QSize refused;
    if (tooLarge) *tooLarge = QSize();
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
            refused = image.size();
        }
    }
    if (tooLarge) *tooLarge = refused;
    return {};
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
        QSize tooLarge;
        offers = !ImageFromMimeData(clipboard->mimeData(), &tooLarge).isNull() || tooLarge.isValid();
        known = true;
    }
    return offers;
}

void WarnPictureTooLarge(QSize size) {
    AfxMessageBox(QString::asprintf(orv::LoadString(62621).c_str(), size.width(), size.height(), kMaxDibSide),
                  MB_ICONEXCLAMATION);
}

}  // namespace orv::ui
