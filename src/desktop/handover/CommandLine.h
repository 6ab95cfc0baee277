#pragma once
// The program's command line: switches read at start, and the lines a second start hands to
// the running instance (each argument on its own, acted on as one forwarded line).

#include <QString>
#include <QStringList>

struct StartupCommand {
    enum Action { none, delpatch, librarian, open };
    Action action = none;
    QString delpatchFile;     // "/delpatch:<file>"
    QString librarianFolder;  // "/librarian:<folder>", double quotes removed
    QStringList paths;        // what to open (action open)
};

// The arguments a start was given (argv without the program), each name's bytes kept: a byte
// that is no UTF-8 becomes the text the program's paths hold for it (orv::ToQString), so the
// file opened and the file saved are the one named, not one of a look-alike name.
QStringList CommandLineArguments(int argc, const char* const* argv);
// The folder the program was started in, its bytes kept alike (empty when it cannot be read).
QString StartFolder();

// An argument beginning with "/delpatch:" wins over one beginning with "/librarian:"; without
// either every argument is a path to open; no arguments at all is action none.
StartupCommand ParseStartupCommand(const QStringList& args);

// What one forwarded line asks for. The line is cut to 511 characters unless it names an existing
// file or folder whole, blanks are trimmed at both ends; a line starting with exactly
// "/librarian:" names a librarian folder; any other non-empty line is opened as a document
// (ResolveCommandPath against the sender's folder). `exactName`: the line is an argument as a
// start was given it, and names what it names as a first start takes it: nothing is trimmed and
// double quotes stay part of the name (only a librarian folder loses them, as at a first start).
struct InstanceLine {
    enum Action { nothing, librarian, open };
    Action action = nothing;
    QString text;  // the folder (quotes removed) or the path
};
inline constexpr int kInstanceLineMax = 511;
InstanceLine ParseInstanceLine(const QString& line, const QString& senderFolder, bool exactName = false);

// What a name of a command line opens: a relative name is taken in `folder`, unless it reads
// like a web address (LooksLikeAddress) and names no file there.
QString ResolveCommandPath(const QString& name, const QString& folder);

// Removes every double quote.
QString RemoveQuotes(QString text);

// True for the addresses the program treats as web addresses (http:, https: and ftp:, any case).
bool IsWebAddress(const QString& text);
// Also an address written without its scheme ("www." or "ftp.", any case).
bool LooksLikeAddress(const QString& text);
// The address with the scheme its "www." or "ftp." start implies; any other text as it is.
QString WithImpliedScheme(const QString& text);
