#include "ui/UiResources.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

// The toolkit's compiled resources live in a static library: register them once by hand.
static void InitToolkitResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    (void)done;
}

namespace {
orv::ui::ResourceLookup g_lookup;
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
    return image.convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

void SetResourceLookup(ResourceLookup lookup) { g_lookup = std::move(lookup); }

QByteArray FindResourceData(const QString& type, const QString& name) {
    if (name.isEmpty()) return {};
    if (g_lookup) {
        QByteArray data = g_lookup(type, name);
        if (!data.isEmpty()) return data;
    }
    InitToolkitResources();
    // Resource names are found without regard to case, as the platform's resources are.
    for (const QString& candidate : {name, name.toUpper(), name.toLower()}) {
        QFile file(QStringLiteral(":/orv/ui/%1/%2").arg(type.toUpper(), candidate));
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    return {};
}

QImage LoadPngPicture(const QString& name) { return Decode(FindResourceData(QStringLiteral("PNG"), name), "png"); }

QImage LoadJpegPicture(const QString& name) {
    return Decode(FindResourceData(QStringLiteral("JPEG"), name), "jpeg");
}

bool PngResourceHasAlpha(const QString& name) {
    const QByteArray data = FindResourceData(QStringLiteral("PNG"), name);
    if (data.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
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
        g_dialogsXpTried = true;
        g_dialogsXp = orv::ui::LoadPngPicture(QStringLiteral("DIALOGSXP"));
        if (g_dialogsXp.isNull()) return false;
    }
    return true;
}

const QImage& GetDialogGraphics() { return g_dialogsVista; }

bool LoadUiGraphics() {
    if (!g_uiGraphics.isNull()) return true;
    g_uiGraphics = orv::ui::LoadPngPicture(QStringLiteral("UIGRAPHICS"));
    return !g_uiGraphics.isNull();
}

const QImage& GetUiGraphics() { return g_uiGraphics; }
