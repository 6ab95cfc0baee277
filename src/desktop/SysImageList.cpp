/*
 * Turns a path into an index in one process-wide icon list, keyed by folder look or MIME type, and
 * makes an icon only when its key is first asked for.
 */
#include "desktop/SysImageList.h"

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>

#include <functional>

namespace {

// One list for the whole process, as the desktop has one.
struct SharedSysImages {
    QList<QIcon> icons;
    QHash<QString, int> indexOfKey;
};

SharedSysImages& SysImages() {
    static SharedSysImages shared;
    return shared;
}

int SysImageIndex(const QString& key, const std::function<QIcon()>& make) {
    SharedSysImages& shared = SysImages();
    const auto it = shared.indexOfKey.constFind(key);
    if (it != shared.indexOfKey.cend()) return *it;
    // The size before appending is the new icon's index: with 3 icons listed, the next gets 3.
    // Nothing is removed or reordered, so indexes already given out stay valid.
    const int index = static_cast<int>(shared.icons.size());
    shared.icons << make();
    shared.indexOfKey.insert(key, index);
    return index;
}

}  // namespace

// Only the first object adds an icon here, at index 0; later ones find its key present.
CSysImageList::CSysImageList() {
    // The list starts with the icon of plain text files, as the first type anyone asks for.
    GetIconIndex(QStringLiteral(".txt"), false, true);
}

CSysImageList::~CSysImageList() = default;

const QList<QIcon>& CSysImageList::GetImageList(bool /*small*/) const { return SysImages().icons; }

int CSysImageList::GetIconIndex(const QString& path, bool open, bool /*small*/) const {
    if (path.endsWith(QLatin1Char('/'))) {
        const QString key = open ? QStringLiteral("inode/directory:open") : QStringLiteral("inode/directory");
        return SysImageIndex(key, [open] {
            const QIcon themed = QIcon::fromTheme(open ? QStringLiteral("folder-open") : QStringLiteral("folder"));
            return themed.isNull() ? QFileIconProvider().icon(QFileIconProvider::Folder) : themed;
        });
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Extensions of the same type share one entry. The lambda runs only for a new type and falls
    // back from the theme's specific icon to its generic one, then to the icon provider's.
    return SysImageIndex(type.name(), [type] {
        QIcon icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
        return icon.isNull() ? QFileIconProvider().icon(QFileIconProvider::File) : icon;
    });
}
