#pragma once
// The arithmetic of the cursor view's image exports: which kind a chosen name is written in.

#include <QString>
#include <span>

// File kinds of the save dialogs' lists, in the order shown.
inline constexpr int kExportKindsWithAlpha[] = {3, 19, 15, 7, 36};      // BMP PSD PNG GIF JP2
inline constexpr int kExportKindsWithoutAlpha[] = {3, 19, 15, 10, 7, 36};  // BMP PSD PNG JPEG GIF JP2
inline constexpr int kFilmstripKinds[] = {3, 19, 15, 36};                // BMP PSD PNG JP2

// The extension written for a kind ("bmp", "psd", "png", "jpg", "gif", "jp2"); empty for others.
QString ExportExtensionOfKind(int kind);

// The kind a name chosen with the 1-based filter row is written in: its extension's kind when
// the list holds it; for a name without a known extension the kind of the row shown (the first
// for a row out of range), whose extension is then appended to the name; 0 for an extension of
// a kind the list does not hold (the caller refuses the name).
int ExportKindOfName(QString& name, int row, std::span<const int> kinds);
