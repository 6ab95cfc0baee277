/*
 * Tidies typed names by trimming them and dropping the last extension, and tests or joins names
 * for use as files in a folder.
 */
#include "editor/HandOverNames.h"

namespace handover {

namespace {
QString WithoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot does not count as an extension: ".cur" stays whole, while "a.b.cur" becomes
    // "a.b".
    return dot > 0 ? name.left(dot) : name;
}
}  // namespace

// The second trim removes blanks that stood before the extension, so "arrow .cur" gives "arrow".
QString TidyObjectName(const QString& typed) { return WithoutExtension(typed.trimmed()).trimmed(); }

QString TidyCursorName(const QString& typed) {
    QString name = TidyObjectName(typed);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

bool IsAcceptableFileName(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString JoinFolder(const QString& folder, const QString& fileName) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

}  // namespace handover
