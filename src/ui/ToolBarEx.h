#pragma once
// The extended toolbar: the command image strip "SMALL_TOOLBAR" (10 columns by 23 rows of 19 x 18
// cells) and its faded copy for disabled buttons, the table that gives each command its image,
// and the toolbars that paint the bar's textured background: `CToolBarEx`, `CSkinnedToolBar`
// (the document frames' bars) and `CEmbeddedToolBar` (bars inside other bars).

#include <QIcon>
#include <QImage>
#include <QToolBar>

#include <cstdint>
#include <functional>

inline constexpr int kToolbarCellWidth = 19;
inline constexpr int kToolbarCellHeight = 18;

// The strips; both empty until loaded, and on screens of 8 bits per pixel or less.
extern QImage g_dibToolbarImages;
extern QImage g_dibToolbarImagesFaded;

// Loads the strip (the language pack's first) and fades a copy in the button face's hue with
// half the alpha. Unforced, returns at once when the strip is already there.
void LoadToolbarImages(bool force);

// The image index of the command, -1 when no image stands for it.
int GetCommandImageIndex(uint32_t command);

// One cell of the strip or of its faded copy; null for an index outside the strip.
QImage GetToolbarImage(int index, bool faded);

// The command's picture for a button or menu item: the image, and the faded one for the
// disabled state. A null icon when the command has no image.
QIcon CommandImageIcon(uint32_t command);

// The bar colours the toolbars paint with (COLORREF 0x00BBGGRR); the application sets them from
// its settings.
struct ToolbarColors {
    uint32_t face = 0xD8E9EC;
    uint32_t highlight = 0xFFFFFF;
    uint32_t shadow = 0x99A8AC;
    uint32_t frameBorder = 0xD8E9EC;
};
void SetToolbarColors(const ToolbarColors& colors);
const ToolbarColors& GetToolbarColors();

// Opens pop-up N of the numbered collection at a global point (the application installs it);
// `rightAligned`: the menu's right edge at the point.
using ToolbarPopupHandler = std::function<void(int popup, const QPoint& global, bool rightAligned, QWidget* bar)>;
void SetToolbarPopupHandler(ToolbarPopupHandler handler);

class CToolBarEx : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBarEx(QWidget* parent = nullptr);

    bool m_bRowSeparators = false;
    bool m_bPlainBackground = false;
    bool m_bPlainFrameColour = false;
    uint32_t m_clrFace;
    uint32_t m_clrHighlight;
    uint32_t m_clrShadow;
    uint32_t m_clrChecked;

    // Adds the command's action, giving it the command's picture when it has none.
    QAction* AddCommand(QAction* action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    // A right click: the bar's "Hide" pop-up.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Pop-up 6 (Hide, 33009); the document frames' bars use 5 (Hide, 33008).
    virtual int ContextPopup() const { return 6; }
    // Opened right-aligned in the right half of the screen; the document bars never are.
    virtual bool AlignsContextMenuRight() const { return true; }
    // The background: the bar tile of the interface graphics, or a plain colour.
    virtual void EraseBackground(QPainter& p, const QRect& area);
};

// The frame of a toolbar button from the interface graphics: the pressed or checked frame, the
// hot frame of an enabled button under the mouse, else nothing (the bar's texture shows). A cell
// of 24 x 23, or 23 x 22 for a button exactly 23 pixels wide; other sizes take it stretched.
// False when nothing was drawn (no graphics, or neither pressed nor hot).
bool DrawToolbarButtonFrame(QPainter& p, const QRect& button, bool pressed, bool hot);

// A document frame's local bar: 5 pixels above the buttons, 3 below.
class CSkinnedToolBar : public CToolBarEx {
    Q_OBJECT
public:
    explicit CSkinnedToolBar(QWidget* parent = nullptr);

protected:
    int ContextPopup() const override { return 5; }
    bool AlignsContextMenuRight() const override { return false; }
    // The texture, then the skinned border: strips of the border tile (5 on top, 7 left and
    // right, 3 at the bottom) and a dark line along the top, left and right edges (none on a
    // plain background).
    void paintEvent(QPaintEvent* event) override;
};

// A bar inside another bar: 2 pixels above, none elsewhere.
class CEmbeddedToolBar : public CToolBarEx {
    Q_OBJECT
public:
    explicit CEmbeddedToolBar(QWidget* parent = nullptr);
};
