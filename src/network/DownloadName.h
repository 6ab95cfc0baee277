#pragma once
// The local name of a file downloaded from a web address: one safe file name taken from the
// address's path (query and fragment never count), kept inside the download folder.

#include <QString>

// The last part of the address's path, percent-decoding applied; "download" when that is empty,
// "." or "..", holds a separator or a control character, or is too long for a file name.
QString SafeDownloadName(const QString& url);

// A name a server suggests for a file (Content-Disposition) made one bare file name: its last
// part after any separator, without control characters or leading dots (no hidden file), a stem too
// long for a file name shortened with its extension kept; "download" when nothing is left.
QString SafeSuggestedFileName(const QString& name);

// A path in `folder` for the name that no file takes yet ("x.png", "x (2).png", ...); empty when
// none is free.
QString UniqueDownloadPath(const QString& folder, const QString& name);
