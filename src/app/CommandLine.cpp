/*
 * Turns start arguments, and a text line that comes with a sender's folder, into an action with
 * its text or paths. Both parsers test the same case-sensitive prefix for the librarian and treat
 * what carries no known prefix as something to open. The functions keep no state and do not check
 * whether a file or folder exists.
 */
#include "app/CommandLine.h"

#include <QDir>

namespace {
const QString kDelPatch = QStringLiteral("/delpatch:");
const QString kLibrarian = QStringLiteral("/librarian:");
}  // namespace

// Removes every quote, also those inside the text, not just an enclosing pair.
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

StartupCommand ParseStartupCommand(const QStringList& args) {
    StartupCommand cmd;
    if (args.isEmpty()) return cmd;
    // A separate first pass, so this switch wins wherever it stands: with "/librarian:A" before
    // "/delpatch:B" the result is delpatch with B.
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
    // Without a known switch all arguments are passed on unchanged, quotes included.
    cmd.paths = args;
    return cmd;
}

InstanceLine ParseInstanceLine(const QString& line, const QString& senderFolder) {
    InstanceLine out;
    qsizetype cut = std::min<qsizetype>(line.size(), kInstanceLineMax);
    if (cut > 0 && cut < line.size() && line[cut - 1].isHighSurrogate()) --cut;  // never half a character
    const QString text = line.left(cut).trimmed();
    if (text.isEmpty()) return out;
    if (text.startsWith(kLibrarian)) {
        out.action = InstanceLine::librarian;
        out.text = RemoveQuotes(text.mid(kLibrarian.size()));
        return out;
    }
    out.action = InstanceLine::open;
    QString path = RemoveQuotes(text);
    const bool address = LooksLikeAddress(path);
    // A relative path counts from the sender's folder, as this process may have another working
    // directory: "pics/a.cur" sent from /home/u becomes /home/u/pics/a.cur. Addresses must stay as
    // they are.
    if (!address && !QDir::isAbsolutePath(path) && !senderFolder.isEmpty())
        path = QDir::cleanPath(QDir(senderFolder).absoluteFilePath(path));
    out.text = path;
    return out;
}
