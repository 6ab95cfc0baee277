#pragma once
// CDrawTool: the drawing-tool interface of the cursor editor and the table of the twelve
// application-wide tool objects. The view turns mouse events into BeginDrag / Drag / EndDrag and
// the hover and cursor calls; the tool paints into the view's current format.

#include <functional>
#include <memory>

#include "image/ColorBrush.h"
#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "platform/core/Rect.h"
#include "tools/DrawToolView.h"

class CCursorObject;

// Tool indexes in g_pDrawTools (the view's m_nTool).
enum DrawToolIndex : int {
    TOOL_SELECTION = 0,
    TOOL_COLOR_PICKER = 1,
    TOOL_COLOR_REPLACER = 2,
    TOOL_PENCIL = 3,
    TOOL_BRUSH = 4,
    TOOL_FLOOD_FILL = 5,
    TOOL_RECTANGLE = 6,
    TOOL_FILLED_RECTANGLE = 7,
    TOOL_LINE = 8,
    TOOL_ELLIPSE = 9,
    TOOL_FILLED_ELLIPSE = 10,
    TOOL_3D_FRAME = 11,
};
constexpr int kDrawToolCount = 12;
constexpr int kBrushShapeCount = 12;

// Cursor ids GetCursor answers: the tool's cursor resource (5208-5220) or the system's
// four-headed sizing cursor.
constexpr int kCursorSizeAll = -1;

// Command id, cursor resource and hot spot of a tool index (0..11); null for another index.
struct DrawToolInfo {
    int command;
    int cursorId;
    int hotX;
    int hotY;
};
const DrawToolInfo* GetDrawToolInfo(int tool);

class CDrawTool {
public:
    explicit CDrawTool(int toolType);
    virtual ~CDrawTool();
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;

    // ---- drivers (the view calls these; modifiers are DrawToolModifier bits)
    void BeginDrag(CDrawToolView* view, int x, int y, bool rightButton, unsigned modifiers = 0);
    void Drag(int x, int y, unsigned modifiers = 0);
    void EndDrag(unsigned modifiers = 0);

    // ---- virtual operations
    // Stores the view; returns the cursor id (see kCursorSizeAll).
    virtual int GetCursor(CDrawToolView* view);
    // Footprint at (x, y) into a mask of the format's size: black-on-white (formats without
    // alpha) or white-on-black (32 bits). `out` receives the image rectangle touched.
    virtual void DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape);
    virtual void UpdatePreview();
    virtual void Commit();
    virtual void OnButtonDown(int x, int y, unsigned modifiers);
    virtual void OnMouseMove(int x, int y, unsigned modifiers);
    virtual void OnButtonUp(unsigned modifiers);
    // The tool's shape between m_ptStart and m_ptEnd into a mask (scale 0 black, 1 and more
    // white; scale N >= 2 on a mask N times the format's size).
    virtual void DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale);
    virtual void OnHover(CDrawToolView* view);

    // A view that goes away: every pointer to it is cleared.
    void ForgetView(const CDrawToolView* view);
    bool IsDragging() const { return m_bDragging; }

    // ---- fields
    int m_nToolType;
    int m_nCursorId;
    CDrawToolView* m_pView = nullptr;
    CBrush m_brushImage;
    CBrush m_brushMask;
    CPoint m_ptStart;
    CPoint m_ptEnd;
    Rect m_rectTrack;
    bool m_bFillFollowsShape = false;
    bool m_bShowSize = false;
    bool m_bModifies = true;
    bool m_bHoverPreview = true;
    bool m_bUndoBefore = true;
    bool m_bLeftButton = true;

protected:
    // The current format of m_pView, or null.
    CCursorObject* Format() const;
    // The stroke colours of the drag: primary and secondary colour code and opacity, and the
    // erase rule (32 bits, primary opacity 0 in solid fill).
    struct StrokeColors {
        ColorCode primary = 0;
        int primaryOpacity = 255;
        ColorCode secondary = 0;
        int secondaryOpacity = 255;
        bool erase = false;
    };
    StrokeColors GetStrokeColors() const;
    // Fill mode handed to the builders: the view's mode, plus 10 when reflected.
    int BuilderFillMode() const;
    // Renders a shape mask (display format, N times the format's size, shape non-black) with
    // the stroke colours and composes it onto the pair over the whole format. False when the
    // render failed (nothing composed).
    bool ComposeShape(const DeviceBitmap& shape, int factor, const Rect* gradRect, DeviceBitmap& image,
                      DeviceBitmap& mask);
    // The same at factor 1 for the part of the format under `region` only: the pixels there are
    // those the whole render would give (the rest of the pair is left alone).
    bool ComposeShapeRegion(const DeviceBitmap& shape, const Rect& region, const Rect* gradRect, DeviceBitmap& image,
                            DeviceBitmap& mask);
    // Paints the black pixels of a monochrome shape into the pair with the drag's brushes.
    void PaintShapeIndexed(const DeviceBitmap& shape, DeviceBitmap& image, DeviceBitmap& mask);
    // DrawShape into a fresh mask and onto the pair (32 bits at `factor`, else the fill painter
    // with the tool bounds); `out` gets the shape's rectangle.
    void RenderShapeInto(DeviceBitmap& image, DeviceBitmap& mask, int factor, Rect& out);
    // The preview: `draw` paints onto copies of the format's pair, the union of its rectangle
    // and m_rectTrack is repainted from them, m_rectTrack becomes its rectangle.
    void PreviewOnCopies(const std::function<void(DeviceBitmap&, DeviceBitmap&, Rect&)>& draw);
    // m_ptEnd = (x, y), kept to a square inside the format while Shift is held.
    void TrackEnd(int x, int y, unsigned modifiers);

    bool m_bDragging = false;
    ColorCode m_colorPrimary = 0;
    int m_nOpacityPrimary = 255;
};

// The opacity a code paints with on a format: the transparent pseudo-colour (shown as the
// checkerboard) paints transparent on alpha formats too, whatever the opacity beside it.
int PaintedOpacity(const CCursorObject& format, ColorCode code, int opacity);

// The image and mask brushes of a code for a format (8 bits: its palette, no alpha, opacity
// 255; the others the format's alpha flag and the opacity).
void MakeToolBrushes(const CCursorObject& format, ColorCode code, int opacity, CBrush& maskBrush, CBrush& imageBrush);

// The twelve tool objects, created by CreateDrawTools at start-up and destroyed by
// DeleteDrawTools at exit; null outside that span.
extern CDrawTool* g_pDrawTools[kDrawToolCount];
void CreateDrawTools();
void DeleteDrawTools();
// Clears every tool's (and the colour model's) pointer to a closing view. A tool in a drag for
// that view ends the drag first.
void ForgetDrawToolView(const CDrawToolView* view);
