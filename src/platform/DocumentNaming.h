#pragma once
// The path a document goes by in printed headers and proposed names. A downloaded document keeps
// no path, so that Save asks where to keep it (its file is a temporary one), yet it is named
// after the file it was read from, as a document opened from disk is.

#include <QString>

class CDocument;

// The document's path, or for a downloaded document without one the file it was read from.
QString GetNamingPath(const CDocument& doc);
// Records the file a downloaded document was read from.
void SetDownloadedFile(CDocument& doc, const QString& path);
