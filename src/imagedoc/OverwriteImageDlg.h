#pragma once
// "Overwrite this Image file?" (dialog 1220): Yes 6, No 7, closed 2.

#include <QString>

#include "ui/FileQuestionDialog.h"

class COverwriteImageDlg : public CFileQuestionDialog {
    Q_OBJECT
public:
    explicit COverwriteImageDlg(QWidget* parent = nullptr);
    static int Ask(const QString& path, const QString& sizeLine, const QString& dateLine);
};

// "Overwrite this Image file?" for the file at `path`, with its size and date, after a beep; the
// image documents' hooks answer it when set.
int AskOverwriteImageFile(const QString& path);

// What stood at `path` and refused the write (a folder, a file made read-only meanwhile), said as
// it is, not with the advice about the drive; false when nothing there refused it.
bool SayWhatRefusedTheWrite(const QString& path);

// A picture not written to `path`: what stood at the name and refused the write (a folder, a file
// made read-only meanwhile) is said as it is; any other failure with the advice about the drive,
// the system's cause added.
void SayPictureNotWritten(const QString& path);
