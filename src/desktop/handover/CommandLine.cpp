#include "desktop/handover/CommandLine.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cstdlib>

#include "platform/QtConvert.h"

namespace {
const QString kDelPatch = QStringLiteral("/delpatch:");
const QString kLibrarian = QStringLiteral("/librarian:");
}  // namespace

QString RemoveQuotes(QString text) {
    text.remove(QLatin1Char('"'));
    return text;
}

bool IsWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive);
}

bool LooksLikeAddress(const QString& text) {
    return IsWebAddress(text) || text.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive);
}

QString WithImpliedScheme(const QString& text) {
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) return QStringLiteral("http://") + text;
    if (text.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive)) return QStringLiteral("ftp://") + text;
    return text;
}

QStringList CommandLineArguments(int argc, const char* const* argv) {
    QStringList args;
    for (int k = 1; k < argc; ++k)
        if (argv[k]) args << orv::ToQString(argv[k]);
    return args;
}

QString StartFolder() {
    char* folder = ::getcwd(nullptr, 0);
    if (!folder) return QDir::currentPath();  // gone or too deep: the toolkit's best account of it
    const QString out = orv::ToQString(folder);
    std::free(folder);
    return out;
}

StartupCommand ParseStartupCommand(const QStringList& args) {
    StartupCommand cmd;
    if (args.isEmpty()) return cmd;
    for (const QString& a : args) {
        if (a.startsWith(kDelPatch)) {
            cmd.action = StartupCommand::delpatch;
            cmd.delpatchFile = RemoveQuotes(a.mid(kDelPatch.size()));
            return cmd;
        }
    }
    for (const QString& a : args) {
        if (a.startsWith(kLibrarian)) {
            cmd.action = StartupCommand::librarian;
            cmd.librarianFolder = RemoveQuotes(a.mid(kLibrarian.size()));
            return cmd;
        }
    }
    cmd.action = StartupCommand::open;
    cmd.paths = args;
    return cmd;
}

QString ResolveCommandPath(const QString& name, const QString& folder) {
    if (name.isEmpty() || QDir::isAbsolutePath(name) || folder.isEmpty()) return name;
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    // A launcher that quotes its arguments passes "/home/u/pic.png", "../pic.png" or "http://..."
    // quotes and all: a name that does not exist as given is read unquoted.
    if (const QString unquoted = RemoveQuotes(name); unquoted != name && !QFileInfo::exists(path))
        return ResolveCommandPath(unquoted, folder);
    // A name of a file in the folder is that file, even when it reads like an address.
    if (LooksLikeAddress(name) && !QFileInfo::exists(path)) return name;
    return path;
}

InstanceLine ParseInstanceLine(const QString& line, const QString& senderFolder, bool exactName) {
    InstanceLine out;
    const auto name = [exactName](const QString& text) { return exactName ? text : RemoveQuotes(text); };
    QString text = exactName ? line : line.trimmed();
    // The line limit cuts what names nothing; an existing file is never cut off by its length.
    if (line.size() > kInstanceLineMax && !QFileInfo::exists(ResolveCommandPath(name(text), senderFolder))) {
        qsizetype cut = kInstanceLineMax;
        if (line[cut - 1].isHighSurrogate()) --cut;  // never half a character
        text = exactName ? line.left(cut) : line.left(cut).trimmed();
    }
    if (text.isEmpty()) return out;
    if (text.startsWith(kLibrarian)) {
        out.action = InstanceLine::librarian;
        out.text = RemoveQuotes(text.mid(kLibrarian.size()));
        return out;
    }
    out.action = InstanceLine::open;
    out.text = ResolveCommandPath(name(text), senderFolder);
    return out;
}
