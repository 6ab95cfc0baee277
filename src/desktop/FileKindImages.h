#pragma once
// The program's file-kind images, 16 x 16 and 32 x 32 (the Recently Used box and the File
// Browser's lists show them): image n stands for the icon 100 + n of the file-kind table, image 16 for a
// folder, 21 repeats image 0.

#include <QIcon>
#include <QList>
#include <QString>

inline constexpr int kFileKindImageCount = 22;
inline constexpr int kFileKindFolderImage = 16;
inline constexpr int kFileKindWebImage = 13;

// The 22 images, drawn once.
const QList<QIcon>& AppFileKindImages();
QIcon FileKindImage(int index);

// The image index of a path by its file name's extension (16 for an existing folder, 1 for a
// name without an extension); `typeText` receives the kind's type text when the index comes from
// the extension, and is emptied otherwise (may be null).
int GetFileTypeInfo(const QString& path, QString* typeText = nullptr);
// The image index of a path or a bare extension with its dot (".cur"): 16 for an existing
// folder (typeText untouched), else 0..15 with the kind's type text.
int GetProgramFileKind(const QString& path, QString* typeText);
