#pragma once
// The two questions for a file name pattern that adds items to the selection of a list, or
// removes them from it. The openers keep the pattern histories (newest first).

#include <QStringList>

#include "ui/VtDialog.h"

// Template 1368.
class CDialExpandSelection : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialExpandSelection(QWidget* parent = nullptr);
    QString m_strPattern;
    int m_bReplaceSelection = 1;
    QStringList m_astrHistory;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Template 1382.
class CDialShrinkSelection : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialShrinkSelection(QWidget* parent = nullptr);
    QString m_strPattern;
    QStringList m_astrHistory;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The openers' history step: the pattern in lower case; when it differs from the newest entry
// an equal entry goes and the pattern becomes the newest. Returns the lower-cased pattern.
QString RememberPattern(QStringList& history, const QString& pattern);
