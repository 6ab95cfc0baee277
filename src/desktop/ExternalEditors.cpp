/*
 * Searches for image editors and starts a chosen one on a file. FindExternalEditors() adds path
 * and name in pairs, so one index serves both lists; StartExternalEditor() takes that index into
 * g_astrEditorPaths, which must be filled before it can start anything.
 */
#include "desktop/ExternalEditors.h"

#include "settings/AppTexts.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QStringList g_astrEditorPaths;
QStringList g_astrEditorNames;

QString FindPhotoshopPath() { return {}; }
QString FindExpressionDesignPath() { return {}; }
QString FindPaintShopProPath() { return {}; }
QString FindSiblingEditorPath() { return {}; }
QString GetPhotoshopPluginFolder() { return {}; }
QString GetIllustratorPluginFolder() { return {}; }

QString FindGimpPath() {
    // The unversioned name comes first, so it wins over a versioned one when both are on PATH.
    for (const char* name : {"gimp", "gimp-3.0", "gimp-2.10", "gimp-2.8"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty() && QFileInfo(path).isFile()) return path;
    }
    return {};
}

void FindExternalEditors(QStringList& paths, QStringList& names) {
    // Photoshop's name shares its number with an editor message; it is never found here.
    const std::pair<QString, QString> editors[] = {
        {FindPhotoshopPath(), QStringLiteral("Adobe Photoshop\u00AE")},
        {FindExpressionDesignPath(), AppText(55992)},
        {FindPaintShopProPath(), AppText(55993)},
        {FindGimpPath(), AppText(55991)},
    };
    for (const auto& [path, name] : editors) {
        if (path.isEmpty()) continue;
        paths << path;
        names << name;
    }
}

bool StartExternalEditor(int index, const QString& file) {
    if (index < 0 || index >= g_astrEditorPaths.size() || file.isEmpty()) return false;
    // The file is passed as one argument of its own, so blanks or quotes in its name need no
    // escaping.
    return QProcess::startDetached(g_astrEditorPaths[index], {file});
}
