/*
 * Finds picture resources by type and name, decodes them with QImageReader, and keeps the shared
 * sheets in file-level images. Every lookup goes through FindResourceData, which asks
 * LoadResourceBytes first and then tries the compiled-in files. The two shared getters differ:
 * GetUiGraphics loads its sheet on demand, while GetDialogGraphics only returns what an earlier
 * LoadDialogGraphics call has left, so that call must come first.
 */
#include "ui/UiResources.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

// The toolkit's compiled resources live in a static library: register them once by hand.
static void InitToolkitResources() {
    // The initializer of a function-local static runs once, so repeated lookups cost only a check.
    static const bool done = [] {
        // Q_INIT_RESOURCE declares an outside function and must not be expanded inside a
        // namespace, which is why this function stands at file scope.
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    (void)done;
}

namespace {
QImage g_dialogsVista;
QImage g_dialogsXp;
bool g_dialogsXpTried = false;
QImage g_uiGraphics;
}  // namespace

namespace orv::ui {

namespace {

QImage Decode(const QByteArray& data, const char* format) {
    if (data.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Palette, grey and RGB pictures all leave here in one pixel format, so callers need not ask
    // how the file stored them.
    return image.convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

QByteArray FindResourceData(const ResId& type, const ResId& name) {
    if (!name.IsInt() && name.Name().empty()) return {};
    InitToolkitResources();
    if (auto bytes = LoadResourceBytes(type, name))
        return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    // No program source installed: the compiled-in files themselves. Names are tried as written
    // and in either case, as the platform finds resource names without regard to case.
    const QString typeSegment = QString::fromStdString(type.PathSegment(true));
    const QString nameSegment = QString::fromStdString(name.PathSegment(false));
    for (const QString& candidate : {nameSegment, nameSegment.toUpper(), nameSegment.toLower()}) {
        // Qt resource paths are case-sensitive: "UiGraphics" is tried as such, then as
        // "UIGRAPHICS", then as "uigraphics".
        QFile file(QStringLiteral(":/res/%1/%2").arg(typeSegment, candidate));
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    return {};
}

QImage LoadPngPicture(const QString& name) { return Decode(FindResourceData("PNG", name.toStdString()), "png"); }

QSize PngPictureSize(const QString& name) {
    const QByteArray data = FindResourceData("PNG", name.toStdString());
    if (data.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

QImage LoadJpegPicture(const QString& name) { return Decode(FindResourceData("JPEG", name.toStdString()), "jpeg"); }

bool PngResourceHasAlpha(const QString& name) {
    const QByteArray data = FindResourceData("PNG", name.toStdString());
    if (data.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
    // The stored format has to be asked of the reader, because Decode converts everything to
    // ARGB32 and the difference would be lost.
    const QImage::Format format = reader.imageFormat();
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGBA8888 ||
           format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGBA64;
}

}  // namespace orv::ui

bool LoadDialogGraphics() {
    if (g_dialogsVista.isNull()) {
        g_dialogsVista = orv::ui::LoadPngPicture(QStringLiteral("DIALOGSVISTA"));
        if (g_dialogsVista.isNull()) return false;
    }
    if (!g_dialogsXpTried) {
        // Set before the load, so a missing picture is looked up only once.
        g_dialogsXpTried = true;
        g_dialogsXp = orv::ui::LoadPngPicture(QStringLiteral("DIALOGSXP"));
        if (g_dialogsXp.isNull()) return false;
    }
    return true;
}

const QImage& GetDialogGraphics() { return g_dialogsVista; }

bool LoadUiGraphics() {
    // The image itself is the flag: a failed load leaves it null, and the next call tries again.
    if (!g_uiGraphics.isNull()) return true;
    g_uiGraphics = orv::ui::LoadPngPicture(QStringLiteral("UIGRAPHICS"));
    return !g_uiGraphics.isNull();
}

const QImage& GetUiGraphics() {
    LoadUiGraphics();
    return g_uiGraphics;
}
