/*
 * Picks a theme icon from a file name by way of its MIME type, and falls back to the program's
 * document icon when a step finds nothing.
 */
#include "ui/FileIcons.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {
QIcon ProgramDocumentIcon() { return QIcon(QStringLiteral(":/res/GROUP_ICON/100")); }
}  // namespace

QIcon GetDefaultIconOfExtension(const QString& fileName) {
    // Only the extension counts: the file itself is never opened or looked at.
    const QString name = QFileInfo(fileName).fileName();
    if (!name.contains(QLatin1Char('.'))) return ProgramDocumentIcon();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, which says nothing about the file.
    if (!type.isValid() || type.isDefault()) return ProgramDocumentIcon();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    return icon.isNull() ? ProgramDocumentIcon() : icon;
}
