#include "imagedoc/ImageClipboard.h"

#include <QMimeData>

#include "settings/AppGlobals.h"
#include "browse/ExplorerFileOps.h"
#include "image/Cdib.h"
#include "image/ClipboardBlocks.h"
#include "image/MaskConversions.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"

namespace {

QByteArray BlockBytes(const PackedDib& dib) {
    return dib ? QByteArray(reinterpret_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size())) : QByteArray();
}

// A BMP file of a packed bitmap: the 14-byte file header in front of the block.
QByteArray BmpFileBytes(const CDIB& dib) {
    const QByteArray block = BlockBytes(dib.m_hDIB);
    if (block.size() < 40) return {};
    const uint32_t headerSize = static_cast<uint8_t>(block[0]) | static_cast<uint8_t>(block[1]) << 8;
    const uint32_t offset = 14 + headerSize + 4 * static_cast<uint32_t>(dib.GetNumColors());
    const uint32_t total = 14 + static_cast<uint32_t>(block.size());
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<char>(total >> (8 * i));
        file[10 + i] = static_cast<char>(offset >> (8 * i));
    }
    return file + block;
}

CDIB CroppedCopy(const CDIB& image, const QRect& selection) {
    CDIB q(image);
    if (!selection.isNull()) q.Crop(selection.left(), selection.top(), selection.right(), selection.bottom());
    return q;
}

}  // namespace

QMimeData* MakeImageMimeData(const CDIB& image, const QRect& selection, const QString& path) {
    if (image.IsEmpty()) return nullptr;
    const CDIB q = CroppedCopy(image, selection);
    auto* data = new QMimeData;
    CDIB deep(q);
    if (deep.GetBitCount() != 32) deep.ConvertTo32(false, 0);
    data->setData(g_cfDib32, BlockBytes(deep.m_hDIB));
    if (q.GetNumColors() > 0) {
        const std::vector<uint8_t> pal = EncodePaletteBlock(q.m_palDIB.Get());
        if (!pal.empty())
            data->setData(g_cfPalette, QByteArray(reinterpret_cast<const char*>(pal.data()), static_cast<qsizetype>(pal.size())));
    }
    data->setData(QStringLiteral("image/bmp"), BmpFileBytes(q));
    // Other programs get the picture with its alpha.
    data->setImageData(orv::ui::DibToQImage(deep));
    // Other programs get no URL or path text of the file: what was copied is the picture as
    // shown (a part, unsaved edits), not the file as saved.
    if (!path.isEmpty())
        data->setData(g_cfFileList, QByteArray::fromStdString(EncodeFileListText({orv::ToStdString(path)}, false)));
    return data;
}

QMimeData* MakeAlphaMaskMimeData(const CDIB& image, const QRect& selection) {
    if (image.GetBitCount() != 32) return nullptr;
    const CDIB q = CroppedCopy(image, selection);
    CDIB mask;
    mask.Attach(AlphaToMaskDib(q.m_hDIB));
    if (mask.IsEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/bmp"), BmpFileBytes(mask));
    data->setImageData(orv::ui::DibToQImage(mask));
    return data;
}
