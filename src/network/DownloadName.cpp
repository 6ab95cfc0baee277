#include "network/DownloadName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include "platform/QtConvert.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"

QString SafeDownloadName(const QString& url) {
    const QString fallback = QStringLiteral("download");
    const QUrl address(url);
    QString path = address.isValid() ? address.path(QUrl::FullyDecoded) : url;
    if (!address.isValid()) {
        const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0) path.truncate(cut);
    }
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return fallback;
    if (name.toUtf8().size() > 200) return fallback;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F) return fallback;
    return name;
}

namespace {

// A name too long for a file of the download folder, cut in its stem: the extension stays, so
// that the file still opens as what it is.
QString Shortened(const QString& bare) {
    constexpr qsizetype kMostBytes = 200;
    if (bare.toUtf8().size() <= kMostBytes) return bare;
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    // Only a short tail after the last dot is an extension.
    const QString extension = dot > 0 && bare.size() - dot <= 16 ? bare.mid(dot) : QString();
    const QString stem = bare.left(bare.size() - extension.size());
    const qsizetype room = kMostBytes - extension.toUtf8().size();
    qsizetype kept = 0, bytes = 0;
    while (kept < stem.size()) {
        // A character outside the basic plane is two halves, never parted.
        const qsizetype length = stem[kept].isHighSurrogate() && kept + 1 < stem.size() ? 2 : 1;
        const qsizetype size = QStringView(stem).mid(kept, length).toUtf8().size();
        if (bytes + size > room) break;
        bytes += size;
        kept += length;
    }
    return kept > 0 ? stem.left(kept) + extension : QString();
}

}  // namespace

QString SafeSuggestedFileName(const QString& name) {
    QString bare = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    bare.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    bare = bare.trimmed();
    while (bare.startsWith(QLatin1Char('.'))) bare.remove(0, 1);
    bare = Shortened(bare.trimmed());
    if (bare.isEmpty()) return QStringLiteral("download");
    return bare;
}

QString UniqueDownloadPath(const QString& folder, const QString& name) {
    const std::string n = orv::ToStdString(name);
    const std::string ext = GetFileExtension(n);
    std::string base = n;
    std::string realExt;  // the extension as spelt (GetFileExtension lowers it)
    if (!ext.empty() && n.size() > ext.size() + 1) {
        base = n.substr(0, n.size() - ext.size() - 1);
        realExt = n.substr(n.size() - ext.size());
    }
    return orv::ToQString(MakeNumberedFileName(orv::ToStdString(QDir::cleanPath(folder)), base, realExt));
}
