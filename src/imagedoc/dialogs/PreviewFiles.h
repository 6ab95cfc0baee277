#pragma once
// The preview files of the save-option dialogs: the centre of the picture written in the
// program's private temporary folder, read back into the right-hand picture, and deleted at once.

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "image/Cdib.h"

class CDibButton;
class CVtDialog;

// The part of a picture the previews encode: its centre, at most 360 x 360 pixels. The boxes show
// a larger picture's middle at 1:1, which this holds, and it is written and read back at once
// however large the picture is.
CDIB PreviewSample(const CDIB& source);

// Deletes the file when it is named and exists, and forgets its name.
void DeletePreviewFile(QString& path);

// Makes a new preview file with the extension and writes it with `write` (0 on success); a
// written file is read back into the picture of `target`, a failed one leaves that picture as it
// was. Shows the source's pixel-data size and the preview file's size (0 when nothing was
// written), then deletes the file.
void RunPreview(CVtDialog& dialog, QString& tempFile, const char* extension,
                const std::function<int(const std::string& path)>& write, CDibButton& target, int sourceSizeId,
                uint32_t sourceSize, int previewSizeId);
