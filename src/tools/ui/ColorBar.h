#pragma once
// CColorBar: the docked "Colors" bar (id 1003, 154 x 309): the swatch, palette or grey grid, the
// opacity and RGB/HSB sliders, the two colour boxes with swap and reset, the info panel, the HTML
// text with its copy and paste buttons, and a holder with the bar's six toolbar buttons. Drawn
// into a back buffer; every hit rectangle is the model's or listed here. The bar never takes the
// focus on a click. Its commands (swatches, palette, HTML, sliders) reach it from the main frame.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "platform/CmdTarget.h"

class ColorBarModel;
class CSwatches;
class QAction;
class QMenu;
class QToolBar;

// The holder of the bar's toolbar (child id 103): the interface graphics tiled behind it, a dark
// frame around; commands of its buttons go to the main frame, the colour menu to the bar.
class CColorToolWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorToolWnd(QWidget* parent = nullptr);
    QToolBar* ToolBar() const { return m_pToolBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolBar* m_pToolBar;
};

class CColorBar : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    using ActionFor = std::function<QAction*(int id)>;
    // Sub-menu 28 or 29 of menu 1031 (null when it cannot be loaded); the bar shows and deletes it.
    using MenuFactory = std::function<QMenu*(int subMenu, QWidget* parent)>;
    // Stands in for the file dialogs (tests): answers the chosen path or an empty text.
    using FileDialogHook =
        std::function<QString(bool save, const QString& folder, const QString& filter, const QString& title)>;
    static void SetFileDialogHook(FileDialogHook hook);

    static constexpr int kWidth = 154, kHeight = 309;
    // The buttons of the two sets, in toolbar order.
    static const int kNormalButtons[6];
    static const int kPaletteButtons[6];

    CColorBar(ColorBarModel* model, ActionFor actionFor, MenuFactory menuFactory, QWidget* parent = nullptr);
    ~CColorBar() override;

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    // The bar may be cut off below when the frame is made smaller than its dock column.
    QSize minimumSizeHint() const override { return {kWidth, 60}; }
    ColorBarModel* Model() const { return m_pModel; }
    // The per-user data folder: the file dialogs' default folders lie in it.
    void SetDataFolder(const QString& folder) { m_strDataFolder = folder; }
    CColorToolWnd* ToolHolder() const { return m_pHolder; }

    // The command the main frame hands the bar: in palette mode four swatch commands become
    // their palette forms.
    static int CommandFor(int id, bool paletteMode);
    bool IsPaletteMode() const;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CCmdUI& ui) override;
    bool hasCommandHandler(int id) const override;

    // Save Swatches: the file dialog, then the write. True when the swatches were written.
    bool OnSaveSwatches();

    // The colour menu at a global point: left edge at the point, or right edge when asked.
    void ShowColorMenu(const QPoint& global, bool rightAligned);
    // The bar as drawn (the back buffer after a paint).
    QImage Picture();

    // Slider rows at y 184 + 17 k (row 0, opacity, only in true colour); -1 elsewhere.
    int SliderRowAt(const QPoint& p) const;
    static QRect ThumbRect(int row, int value, int maximum);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum Area { None, ArrowUp, ArrowDown, Reset, Swap, HtmlText, CopyButton, PasteButton, FgBox, BgBox };
    Area AreaAt(const QPoint& p) const;
    // Handles a press on an area; false when the point is none.
    bool ClickArea(const QPoint& p, bool doubleClick);
    bool PressSlider(const QPoint& p, Qt::KeyboardModifiers mods);
    void EditColorBox(int which);
    void EditGridEntry(int which, int index, Qt::KeyboardModifiers mods);
    void ScrollStep();
    void TrackStep();
    void ModelChanged();
    void SyncButtons();
    QString ToolTipAt(const QPoint& p) const;

    void Draw(QImage& buffer);
    void DrawGrid(QPainter& p);
    void DrawSliders(QPainter& p);
    void DrawColorBoxes(QPainter& p);
    void DrawInfo(QPainter& p);
    void DrawHtml(QPainter& p);

    // Commands.
    void OnNewSwatch();
    void OnModifySwatch();
    void OnRenameSwatch(int index);
    void OnDeleteSwatch();
    void OnSwatchGradient();
    void OnLoadSwatches();
    void OnResetSwatches();
    void OnCopyHtml();
    void OnPasteHtml();
    void OnSpecifyHtml();
    void OnModifyPaletteEntry();
    void OnPaletteGradient();
    void OnLoadPalette();
    void OnSavePalette();
    // The file dialog in the "folders" value `key` (default: data folder + fallback); the
    // folder the dialog ended in is written back whatever the answer, and a name typed without
    // an extension gets `extension`. Empty when cancelled.
    QString AskFile(bool save, const char* key, const char* fallback, const char* extension, uint32_t filterId,
                    uint32_t titleId);
    // Reads a colour file into `out`; false (message 55231 shown) on failure or no colours.
    bool LoadColorFile(const QString& path, CSwatches& out);
    // Replace (IDYES), append (IDNO) or cancel the swatches, asked with that text.
    int AskReplace(const QString& text);
    void Finish();

    ColorBarModel* m_pModel;
    ActionFor m_actionFor;
    MenuFactory m_menuFactory;
    CColorToolWnd* m_pHolder;
    int m_nButtonMode = -1;
    // The height at which the bar last asked its dock column to make it whole, and how many
    // times in a row it asked at that height.
    int m_nAskedAt = 0;
    int m_nUnanswered = 0;
    bool m_bAskQueued = false;
    void TakeWholeHeight();
    QImage m_buffer;
    QString m_strDataFolder;

    // Mouse state.
    Area m_pressedArrow = None;
    QTimer m_scrollTimer;
    int m_nDragRow = -1;
    int m_nDragStartX = 0, m_nDragStartValue = 0;
    int m_nTrackRow = -1, m_nTrackDelta = 0;
    QTimer m_trackTimer;
    bool m_bHover = true;
    // Hover read-out: kind, colour, alpha, index of the entry under the mouse.
    struct Info {
        int kind, color, alpha, index;
    };
    std::optional<Info> m_hover;

    // Values the dialogs keep for the run.
    int m_nNewLocation = 1;
    uint32_t m_crNewColor = 0;
    QString m_strNewName;
    int m_nGradientSteps = 16;
    int m_nGradientLocation = 0;
};

// The dock "Colors" with the bar, on the left or right side only.
class QDockWidget;
class QMainWindow;
QDockWidget* CreateColorBarDock(QMainWindow* frame, const QString& caption, ColorBarModel* model,
                                const QString& dataFolder, CColorBar::ActionFor actionFor,
                                CColorBar::MenuFactory menuFactory);
