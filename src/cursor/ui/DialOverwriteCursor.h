#pragma once
// "Overwrite this Cursor file?": the question before a cursor file is replaced, with the file's
// path, size and date. Yes ends it with 6, No with 7, closing it with 2. The exporters and the
// librarian hand-over ask the same question.

#include "ui/FileQuestionDialog.h"

class CDialOverwriteCursor : public CFileQuestionDialog {
    Q_OBJECT
public:
    explicit CDialOverwriteCursor(QWidget* parent = nullptr);
};
