#pragma once
// The icon that stands for a file's type.

#include <QIcon>
#include <QString>

// The desktop's icon for the type of the name's extension (its MIME type in the icon theme),
// else the program's document icon (icon resource 100), which a name without a dot always gets.
QIcon GetDefaultIconOfExtension(const QString& fileName);
