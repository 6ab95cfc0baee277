#include "ui/PictureImport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "image/Cdib.h"
#include "image/PackedDib.h"
#include "platform/core/StringTable.h"
#include "ui/ClipboardFormats.h"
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

uint32_t LittleEndian(const QByteArray& b, qsizetype at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(b[at + i]);
    return value;
}

// A JPEG ends with its end marker after its first scan; one cut short has none there.
bool JpegCutShort(const QByteArray& b) {
    const auto at = [&b](qsizetype i) { return static_cast<uint8_t>(b[i]); };
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;  // not one to judge
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (at(i) != 0xFF) return false;  // damaged otherwise: the reader's to refuse
        const uint8_t marker = at(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9) return false;
        if (marker == 0xDA) return b.indexOf("\xFF\xD9", i + 2) < 0;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        i += 2 + (qsizetype(at(i + 2)) << 8 | at(i + 3));
    }
    return true;  // the bytes end before the first scan
}

// A BMP's rows (or its compressed block) need the bytes its header names.
bool BmpCutShort(const QByteArray& b) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
    const uint64_t offset = LittleEndian(b, 10, 4), header = LittleEndian(b, 14, 4);
    uint64_t width = 0, height = 0, bits = 0, compression = 0, sizeImage = 0;
    if (header == 12) {
        width = LittleEndian(b, 18, 2);
        height = LittleEndian(b, 20, 2);
        bits = LittleEndian(b, 24, 2);
    } else if (header >= 40 && b.size() >= 38) {
        width = static_cast<uint64_t>(std::abs(static_cast<int32_t>(LittleEndian(b, 18, 4))));
        height = static_cast<uint64_t>(std::abs(static_cast<int32_t>(LittleEndian(b, 22, 4))));
        bits = LittleEndian(b, 28, 2);
        compression = LittleEndian(b, 30, 4);
        sizeImage = LittleEndian(b, 34, 4);
    } else {
        return false;
    }
    uint64_t needed = 0;
    if (compression == 0 || compression == 3 || compression == 6) needed = (width * bits + 31) / 32 * 4 * height;
    else needed = sizeImage;  // compressed: the block's size, when the header names it
    return offset + needed > static_cast<uint64_t>(b.size());
}

// Reads one named image format; an image beyond the limits is not decoded, only its size kept,
// and one whose header reads but whose data does not (or ends before the picture does) is told
// with the reason; one whose header does not read either, with its type.
QImage ReadFormat(const QByteArray& bytes, const QByteArray& kind, const QString& format, PictureRefusal& refusal) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind);
    const QSize size = reader.size();
    if (size.isValid() && !PictureFits(size, 32)) {
        refusal.tooLarge = size;
        return {};
    }
    const bool cutShort = (kind == "jpeg" || kind == "jpg") ? JpegCutShort(bytes) : kind == "bmp" && BmpCutShort(bytes);
    QImage image = cutShort ? QImage() : reader.read();
    if (!image.isNull() || refusal.unreadable.isValid()) return image;
    const QString reason = cutShort ? QStringLiteral("the data ends before the picture does")
                           : bytes.isEmpty() ? QStringLiteral("no data came from the program that offers it")
                                             : reader.errorString();
    if (size.isValid()) {
        refusal.unreadable = size;
        refusal.format.clear();
    } else if (refusal.format.isEmpty()) {
        refusal.format = format;
    } else {
        return image;
    }
    refusal.reason = reason;
    refusal.bytes = bytes.size();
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
    bool bytesOffered = false;
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        bytesOffered = true;
        const QByteArray bytes = data->data(format);
        const QList<QByteArray> kinds = QImageReader::imageFormatsForMimeType(format.toLatin1());
        QImage image;
        if (kinds.isEmpty()) image = ReadFormat(bytes, {}, format, refused);
        for (const QByteArray& kind : kinds)
            if (image.isNull()) image = ReadFormat(bytes, kind, format, refused);
        if (!image.isNull()) return image;
    }
    // A picture handed over as an image object (no image/* bytes): taken as it is. Where bytes
    // were offered the toolkit's image object is made of those same bytes, read without a word
    // about a part that is missing: it is not taken for them.
    if (!bytesOffered && data->hasImage()) {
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
    for (const QString& format : KnownClipboardFormats())
        if (format.startsWith(QLatin1String("image/")) || format == QLatin1String("application/x-qt-image")) return true;
    return false;
}

void PictureRefusal::Tell() const {
    if (tooLarge.isValid()) return WarnPictureTooLarge(tooLarge);
    const QString arrived = QString::fromStdString(FormatFileSizeShort(static_cast<uint64_t>(std::max<qint64>(0, bytes))));
    if (!unreadable.isValid()) {
        if (!format.isEmpty())
            AfxMessageBox(QString::asprintf(orv::LoadString(63742).c_str(), format.toUtf8().constData(),
                                            arrived.toUtf8().constData(), reason.toUtf8().constData()),
                          MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(QString::asprintf(orv::LoadString(62651).c_str(), unreadable.width(), unreadable.height(),
                                    arrived.toUtf8().constData(), reason.toUtf8().constData()),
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
