#pragma once
// Stowline's resources: its string table and dialog texts in seven languages (compiled in from
// res/installer/), its three fonts, and the picture of its banner and icon.

#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;
class QRect;

// Loads the string table and the dialog texts once (safe to call again).
void InitInstallerResources();

// The text of a string id as it stands in the table; empty when the table lacks it.
QString LoadInstallerString(int id);

// The text of English string `englishId` in the current language (GetLocalizedStringId).
QString LoadLocalizedString(int englishId);

// The text of control `key` ("caption", an id, or s1.. / g1) of the dialog `dialogName`, a name
// already carrying its language suffix; the English dialog's text when that one lacks it.
QString GetDialogText(const QString& dialogName, const QString& key);

struct InstallerFonts {
    QFont small;  // texts under the previews
    QFont bold;   // headings and emphasised texts
    QFont title;  // the library title
};
// "Tahoma" (or the closest face) sized for the screen's vertical resolution.
InstallerFonts CreateInstallerFonts(double dpiY);

// The installer's picture (the banner's top right corner and the program icon).
void DrawInstallerPicture(QPainter& painter, const QRect& rect);
QIcon StowlineIcon();
