#pragma once
// Template 1511: the title and author of an animated cursor.

#include "ui/VtDialog.h"

// .ani readers keep this many characters of each.
constexpr int kAniInfoMaxChars = 80;

class CDialTitleAuthor : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialTitleAuthor(QWidget* parent = nullptr);
    QString m_strTitle;
    QString m_strAuthor;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
