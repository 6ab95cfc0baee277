#include "app/ImageHandover.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "settings/AppGlobals.h"
#include "image/ClipboardBlocks.h"
#include "ui/DibImage.h"
#include "ui/PictureImport.h"

CDIB g_dibNewProjectSource;
CDIB g_dibNewProjectSourceCopy;
PackedDib g_hNewImageDib;
bool g_bNewImageTitle = false;
QString g_strNewImageTitle;

PackedDib ClipboardDib(bool keepAlpha) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    PackedDib dib;
    if (data->hasFormat(g_cfDib32)) {
        const QByteArray block = data->data(g_cfDib32);
        dib = DecodeDib32Block(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()));
    }
    if (!dib) {
        QSize tooLarge;
        const QImage image = orv::ui::ImageFromMimeData(data, &tooLarge);
        if (!image.isNull())
            dib = keepAlpha ? orv::ui::QImageToDib(image, true)
                            : orv::ui::QImageToDib(image.convertToFormat(QImage::Format_RGB32), false);
        else if (tooLarge.isValid())
            orv::ui::WarnPictureTooLarge(tooLarge);
    }
    return dib;
}

bool ClipboardHoldsPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasFormat(g_cfDib32) || orv::ui::ClipboardOffersPicture());
}
