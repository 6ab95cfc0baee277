#pragma once
// The main frame's owner-drawn menus: each item is painted from pieces of the interface graphics
// ("UIGRAPHICS"): the check column, the highlight, the command's toolbar image before the text, a
// right-aligned accelerator and second text (after the last '|'), a "NEW" badge ("[NEW]" at the
// start of the text) and a bold face ("*" at the start, or the menu's default item). Items are
// 22 pixels high below 120 dpi and 26 from there. A text starting with '@' is left to the style.
// Also the lists rebuilt each time their menu opens (favorites, Open With, Open Item With) and the
// menu manager a frame may hook to draw its menus with toolbar images.

#include <QObject>
#include <QProxyStyle>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QWidget;

inline constexpr int kFirstOpenWithCommand = 50500;
inline constexpr int kFirstOpenItemWithCommand = 50550;


struct OwnerDrawText {
    bool badge = false;  // "[NEW]"
    bool bold = false;   // "*"
    bool painted = true; // false for '@' texts
    QString text;        // what is drawn on the left
    QString accelerator; // behind the last tab
    QString second;      // behind the last '|', drawn right-aligned
};
OwnerDrawText ParseOwnerDrawText(const QString& itemText);

// The size of an item: separators 50 x dpi / 96 by 8; others (text width + 48, 200 without text,
// limited to 100..500) x dpi / 96 by 22 (below 120 dpi) or 26.
QSize MeasureOwnerDrawItem(bool separator, int textWidth, int dpi);

class COwnerDrawMenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// The frame's style for its menus (made on first use, lives as long as the application).
COwnerDrawMenuStyle* OwnerDrawMenuStyle();
// Turns the frame's menus owner-drawn from now on (the frame calls it once).
void InstallOwnerDrawMenus(QWidget* frame);
bool OwnerDrawMenusInstalled();
// Gives a menu and its sub-menus the owner-drawn style (nothing before InstallOwnerDrawMenus).
void ConvertMenuToOwnerDraw(QMenu* menu);
// The lists of a menu that opens, by its first item: favorites (32892: FillFavoritesMenu),
// Open With (50500 + i) and Open Item With (50550 + i)
// from the editor names, "(empty)" grayed when there is none.
void RebuildDynamicMenu(QMenu* menu);
// Replaces a menu's items by an Open With list of the external editors (g_astrEditorNames, whose
// paths StartExternalEditor starts): the name and "...", the first with Ctrl+Enter, ids first + i,
// each item made by make; one grayed "(empty)" when there is none.
void FillEditorMenu(QMenu* menu, int first, const std::function<QAction*(int id, const QString& text)>& make);

// The radio mark of checked radio items: a filled dot, black on white, in a w x h picture
// (13 x 13 gives the dot (4, 4) to (9, 9)).
QImage RadioMarkImage(int w, int h);

// A frame's menu manager: once hooked, every menu of the frame that opens is drawn owner-drawn
// with the images of the toolbars added (the first toolbar giving a command its image wins) and
// its shortcuts taken from the frame's actions. The main frame keeps one, unhooked.
class CCoolMenuManager : public QObject {
public:
    explicit CCoolMenuManager(QObject* parent = nullptr);
    ~CCoolMenuManager() override;
    bool HookFrame(QWidget* frame);
    void Unhook();
    bool IsHooked() const { return m_pFrame != nullptr; }
    // The commands of a toolbar, in order (0 for separators), with the first image index n.
    bool AddToolbar(const std::vector<int>& commands, int firstImage);
    // Image index of a command, -1 for none.
    int ImageOf(int command) const;
    void Destroy();

    bool m_bOwnerDraw = true;
    int m_nShortcutTextMode = 2;
    bool m_bDisabledByState = false;
    bool m_bColoredEmboss = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pFrame = nullptr;
    std::map<int, int> m_commandImages;
    int m_nImages = 0;
};
