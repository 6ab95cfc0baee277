#pragma once
// A Yes/No question about one file, with its path (5513), size (5329) and date (5331): Revert and
// the "Overwrite this ... file?" questions (cursor 1219, image 1220). Yes ends it with 6, No with 7,
// closing it with 2.

#include <QString>

#include "ui/DialogTemplate.h"
#include "ui/VtDialog.h"

namespace orv::ui {
// The template of one such question; `heading` with its markup, `docImage` an IMAGE| reference.
DialogTemplate MakeOverwriteFileTemplate(int id, const char* heading, const char* docImage);
}  // namespace orv::ui

class CFileQuestionDialog : public CVtDialog {
    Q_OBJECT
public:
    explicit CFileQuestionDialog(const orv::ui::DialogTemplate& tpl, QWidget* parent = nullptr);
    QString m_strPath;
    QString m_strSize;
    QString m_strDate;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
