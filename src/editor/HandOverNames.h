#pragma once
// The names the user gives a cursor or an image object added to the librarian: how they are
// tidied and which are refused (they become file names in the librarian's folder).

#include <QString>

namespace handover {

// Trimmed, the extension removed and the first character upper case (cursors); an empty result
// means no name.
QString TidyCursorName(const QString& typed);
// Trimmed and the extension removed (image objects).
QString TidyObjectName(const QString& typed);
// False for a name with a path separator, "..", or a control character: it would leave the
// folder or make an unusable file name.
bool IsAcceptableFileName(const QString& name);
// The folder joined with the file name (one separator between them).
QString JoinFolder(const QString& folder, const QString& fileName);

}  // namespace handover
