#pragma once
// The "/delpatch:" switch deletes a file that an update left behind. Only a file (or a link,
// itself) inside one of the program's own folders is deleted, with a bounded number of retries
// while something else still holds it.

#include <QString>
#include <QStringList>

enum class DelPatchResult { deleted, missing, refused, failed };

// `allowedFolders`: the folders whose files may go (the program's temporary folder tree).
DelPatchResult DeletePatchFile(const QString& path, const QStringList& allowedFolders, int maxTries = 10,
                               int delayMs = 50);
