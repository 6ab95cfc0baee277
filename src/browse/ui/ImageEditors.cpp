/*
 * Finds the installed applications that can open images and starts one of them with a file.
 * FindImageEditors reads desktop entries folder by folder and keeps an entry only if
 * EditorCommandLine can turn its Exec line into a command, so a listed editor has already passed
 * the parsing that StartImageEditor repeats with the real file. GetImageEditors keeps the result
 * in static variables without a lock, so its calls belong on one thread.
 */
#include "browse/ui/ImageEditors.h"

#include "desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <set>

namespace {

constexpr size_t kMaxEditors = 50;

// The list ends with a semicolon in many entries, and skipping empty parts drops the piece after
// it. One exact match is enough; an entry that names only other image types is left out.
bool OpensImages(const QString& mimeTypes) {
    for (const QString& type : mimeTypes.split(';', Qt::SkipEmptyParts))
        if (type == QLatin1String("image/png") || type == QLatin1String("image/jpeg") || type == QLatin1String("image/bmp"))
            return true;
    return false;
}

}  // namespace

// Unescaping comes before splitting because a desktop entry escapes the value as a whole and
// quotes the arguments inside it. With the file /a/b.png, "paint --new %F" gives paint, --new,
// /a/b.png, and plain "paint" gives paint, /a/b.png.
QStringList EditorCommandLine(const QString& exec, const QString& file) {
    std::vector<std::string> argv;
    if (!SplitExecArguments(UnescapeDesktopValue(exec.toStdString()), argv)) return {};
    QStringList tokens;
    for (const std::string& a : argv) tokens << QString::fromStdString(a);
    QStringList out;
    bool named = false;
    for (const QString& token : tokens) {
        if (token == QLatin1String("%f") || token == QLatin1String("%F") || token == QLatin1String("%u") ||
            token == QLatin1String("%U")) {
            // Only the first file code becomes the file; a second one is dropped, so the file is
            // not passed twice.
            if (!named) out.push_back(file);
            named = true;
            continue;
        }
        if (token == QLatin1String("%i") || token == QLatin1String("%c") || token == QLatin1String("%k")) continue;
        QString t = token;
        t.replace(QLatin1String("%%"), QLatin1String("%"));
        out.push_back(t);
    }
    // Checked before the file is appended: a line holding nothing but dropped codes would
    // otherwise make the file itself the program to run.
    if (out.isEmpty() || out.front().isEmpty()) return {};
    if (!named) out.push_back(file);
    return out;
}

std::vector<ImageEditor> FindImageEditors(const QStringList& applicationFolders) {
    std::vector<ImageEditor> editors;
    std::set<QString> seenFiles, seenNames;
    for (const QString& folder : applicationFolders) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& fileName : files) {
            if (!seenFiles.insert(fileName).second) continue;  // a user's entry hides the system's
            QFile file(QDir(folder).filePath(fileName));
            // The file name is already marked as seen here, so an entry that is skipped or hidden
            // still shuts out one of the same file name in a later folder.
            if (file.size() > 256 * 1024 || !file.open(QIODevice::ReadOnly)) continue;
            QTextStream in(&file);
            bool inEntry = false, hidden = false, application = false;
            QString name, exec, mime;
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (line.startsWith('[')) {
                    // Other groups, such as an application's extra actions, have Name and Exec
                    // keys too, which would overwrite the main ones.
                    inEntry = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inEntry) continue;
                const int eq = line.indexOf('=');
                if (eq <= 0) continue;
                const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
                // Keys match exactly, so a translated "Name[de]" is passed over and the plain name
                // is used.
                if (key == QLatin1String("Name")) name = value;
                else if (key == QLatin1String("Exec")) exec = value;
                else if (key == QLatin1String("MimeType")) mime = value;
                else if (key == QLatin1String("Type")) application = value == QLatin1String("Application");
                else if ((key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden")) && value == QLatin1String("true"))
                    hidden = true;
            }
            if (!application || hidden || name.isEmpty() || exec.isEmpty() || !OpensImages(mime)) continue;
            // The file "x" is a dummy, as only an empty result matters. The command is tested
            // first so that an unusable entry does not take the name from a later usable one.
            if (EditorCommandLine(exec, QStringLiteral("x")).isEmpty() || !seenNames.insert(name).second) continue;
            editors.push_back({name, exec});
        }
    }
    std::sort(editors.begin(), editors.end(), [](const ImageEditor& a, const ImageEditor& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Cut after sorting, so the names last in the alphabet are the ones dropped.
    if (editors.size() > kMaxEditors) editors.resize(kMaxEditors);
    return editors;
}

// Only the list of folder paths is compared, not what the folders hold. A new reading replaces the
// vector's contents, so callers should not keep references to its elements.
const std::vector<ImageEditor>& GetImageEditors() {
    static QStringList readFolders;
    static std::vector<ImageEditor> editors;
    static bool read = false;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    if (!read || folders != readFolders) {
        editors = FindImageEditors(folders);
        readFolders = folders;
        read = true;
    }
    return editors;
}

bool StartImageEditor(const ImageEditor& editor, const QString& file) {
    QStringList command = EditorCommandLine(editor.exec, file);
    if (command.isEmpty()) return false;
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}
