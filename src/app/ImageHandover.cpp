#include "app/ImageHandover.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "settings/AppGlobals.h"
#include "image/ClipboardBlocks.h"
#include "ui/ClipboardFormats.h"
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
        orv::ui::PictureRefusal refusal;
        const QImage image = orv::ui::ImageFromMimeData(data, &refusal);
        if (!image.isNull())
            // A picture with an alpha channel keeps it, as the program's own copies do.
            dib = orv::ui::QImageToDib(image, keepAlpha || image.hasAlphaChannel());
        else
            refusal.Tell();
    }
    return dib;
}

bool ClipboardHoldsPicture() {
    // Asked at every update: never a wait on the program that offers the clipboard.
    return orv::ui::ClipboardOffersFormat(g_cfDib32) || orv::ui::ClipboardOffersPicture();
}
