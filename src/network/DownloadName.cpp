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

QString SafeSuggestedFileName(const QString& name) {
    QString bare = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    bare.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    bare = bare.trimmed();
    while (bare.startsWith(QLatin1Char('.'))) bare.remove(0, 1);
    bare = bare.trimmed();
    if (bare.isEmpty() || bare.toUtf8().size() > 200) return QStringLiteral("download");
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
