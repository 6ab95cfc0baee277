#pragma once
// The application's shared fonts. Every window draws with them; the dialog text markup picks
// one by a prefix character. A widget that was given one of them carries its role as the
// dynamic property "uiFont", so that the colour rules of the dialogs can ask which it is.

#include <QFont>

class QWidget;

enum class UiFont {
    None = 0,
    Dialog,         // g_fontDialog: regular 9 pt, dialog and control texts
    DialogBold,     // g_fontDialogBold: bold 9 pt ("@")
    Small,          // g_fontSmall: regular 8 pt ("*", "\u00A3")
    Heading,        // g_fontHeading: weight 500, 14 pt
    HeadingVista,   // g_fontHeadingVista: regular 14 pt, dialog headings
    Title,          // g_fontTitle: weight 500, 13 pt ("}")
    SectionBold,    // g_fontSectionBold: bold 9 pt ("$")
    Caption12Bold,  // g_fontCaption12Bold: bold Arial 12 pt ("!")
    Caption14Bold,  // g_fontCaption14Bold: bold Arial 14 pt ("#")
    ToolbarText,    // g_fontToolbarText: 11 pixels
    Tiny,           // g_fontTiny: Arial 9 pixels
    Menu,           // g_fontMenu: regular 9 pt
    MenuBold,       // g_fontMenuBold: bold 9 pt
};

// The font of that role for the current screen resolution (g_nScreenDpiY).
QFont GetUiFont(UiFont role);

// Gives the widget the font and records the role in its "uiFont" property.
void SetWidgetUiFont(QWidget* widget, UiFont role);

// The role recorded on the widget, UiFont::None when it was given no shared font.
UiFont GetWidgetUiFont(const QWidget* widget);

// Points to pixels at the vertical resolution, rounded as MulDiv rounds.
int PointsToPixelsY(int points);
