#pragma once
// The warnings the library and program-file windows share: save the cursor windows of a library
// (1228), overwrite a library file (1222), overwrite a program file (1221), change a program file
// in place (1506). Each shows the path, the size line and the date line; Yes ends it with 6, No
// with 7, closing it with 2.

#include <QString>

#include "ui/FileQuestionDialog.h"

class CDialLibraryWarning : public CFileQuestionDialog {
    Q_OBJECT
protected:
    CDialLibraryWarning(int templateId, QWidget* parent);
};

class CDialSaveLibraryDocs : public CDialLibraryWarning {
public:
    explicit CDialSaveLibraryDocs(QWidget* parent = nullptr) : CDialLibraryWarning(1228, parent) {}
};

class CDialOverwriteLibrary : public CDialLibraryWarning {
public:
    explicit CDialOverwriteLibrary(QWidget* parent = nullptr) : CDialLibraryWarning(1222, parent) {}
};

class CDialOverwriteProgram : public CDialLibraryWarning {
public:
    explicit CDialOverwriteProgram(QWidget* parent = nullptr) : CDialLibraryWarning(1221, parent) {}
};

// 1506, before a program file is changed in place: Yes 6, No 7; `m_bDoNotPrompt` is the check
// box "Do not prompt in the future." as it was at either answer.
class CDialModifyProgram : public CFileQuestionDialog {
    Q_OBJECT
public:
    explicit CDialModifyProgram(QWidget* parent = nullptr);
    int m_bDoNotPrompt = 0;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Size: ..." and "Date Modified: ..." of an existing file; both empty when there is none.
void FileSizeAndDateLines(const QString& path, QString& sizeLine, QString& dateLine);
