#pragma once
// The icon choosers of librarian folders and of Deleted Items: "Change Icon..." (1246), a file and
// one of its icons, and "Change Trash Icons" (1247), which icon of the trash to change.

#include <QIcon>
#include <QString>

#include "library/ModuleCursors.h"
#include "ui/VtDialog.h"

// The images of a file in index order: one per group of an icon or cursor file (.ico, .cur, .ani,
// the Macintosh icon files), a module's icons then its cursors (a cursor library's cursors); none
// for a blank or unreadable file.
IconGroupArray ReadIconsOfFile(const QString& file);
// One icon of a file as a picture for the tree; null when there is none.
QIcon IconOfFile(const QString& file, int index);

class CDialChangeIcon : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialChangeIcon(QWidget* parent = nullptr);
    QString m_strIconFile;
    int m_nIconIndex = 0;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void FillIconList();
};

// Ends with 10 (the empty trash's icon), 11 (the full trash's) or Cancel.
class CDialChangeTrashIcons : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialChangeTrashIcons(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;
};
