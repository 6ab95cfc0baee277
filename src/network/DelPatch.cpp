/*
 * Deletes one file or symbolic link by absolute path, provided that its folder, with links
 * resolved, lies inside a folder the caller allows. The entry itself is not followed: lstat
 * examines it and unlink removes it, so a link goes and its target stays.
 */
#include "network/DelPatch.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder's real path with a final '/', or empty when it does not exist.
QString RealFolder(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    // The final '/' makes the later prefix test stop at a folder boundary: "/tmp/app/" is no
    // prefix of "/tmp/application/".
    return real.isEmpty() ? QString() : (real.endsWith(QLatin1Char('/')) ? real : real + QLatin1Char('/'));
}

}  // namespace

DelPatchResult DeletePatchFile(const QString& path, const QStringList& allowedFolders, int maxTries, int delayMs) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.endsWith(QLatin1Char('/'))) return DelPatchResult::refused;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return DelPatchResult::missing;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return DelPatchResult::refused;

    // The folder that holds the entry, with every link resolved, must lie inside an allowed folder.
    const QFileInfo info(path);
    const QString parent = RealFolder(info.path());
    if (parent.isEmpty()) return DelPatchResult::refused;
    bool inside = false;
    for (const QString& allowed : allowedFolders) {
        const QString root = RealFolder(allowed);
        if (!root.isEmpty() && parent.startsWith(root)) inside = true;
    }
    if (!inside) return DelPatchResult::refused;

    const QByteArray target = QFile::encodeName(parent + info.fileName());
    for (int attempt = 0; attempt < std::max(1, maxTries); ++attempt) {
        // The entry existed at the lstat above, so ENOENT here means that something else removed
        // it meanwhile.
        if (::unlink(target.constData()) == 0 || errno == ENOENT) return DelPatchResult::deleted;
        // No wait follows the last try: 10 tries at 50 ms sleep at most 450 ms.
        if (attempt + 1 < maxTries) QThread::msleep(static_cast<unsigned long>(std::max(0, delayMs)));
    }
    return DelPatchResult::failed;
}
