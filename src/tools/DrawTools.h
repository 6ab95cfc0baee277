#pragma once
// The twelve tool classes behind g_pDrawTools.

#include <cstdint>
#include <vector>

#include "tools/DrawTool.h"

// Rectangle with inclusive corners spanned by two points (normalised).
Rect SpannedRect(const CPoint& a, const CPoint& b);
// The square constraint of the shape tools: `end` moved so that start and end span a square
// inside a format of width x height, on the mouse's side of the start.
CPoint ConstrainToSquare(const CPoint& start, CPoint end, int width, int height);

class CSelectionTool : public CDrawTool {
public:
    CSelectionTool();
    int GetCursor(CDrawToolView* view) override;
    void DrawFootprint(DeviceBitmap&, int, int, Rect& out, int) override { out = Rect(); }
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int x, int y, unsigned modifiers) override;
    void OnButtonUp(unsigned modifiers) override;

    bool m_bMoving = false;
    Rect m_rectRubber{-1, -1, -1, -1};
    Rect m_rectStartSel{-1, -1, -1, -1};
};

class CColorPickerTool : public CDrawTool {
public:
    CColorPickerTool();
    void DrawFootprint(DeviceBitmap&, int, int, Rect& out, int) override { out = Rect(); }
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int, int, unsigned) override {}
    void OnButtonUp(unsigned modifiers) override;
};

class CColorReplacerTool : public CDrawTool {
public:
    CColorReplacerTool();
    void DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) override;
    void Commit() override;
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int x, int y, unsigned modifiers) override;
    void OnButtonUp(unsigned modifiers) override;
    void OnHover(CDrawToolView* view) override;
};

// Replaces colours under the black pixels of a monochrome shape, inside `rect`: on 32-bit pairs
// by hue (fg's hue moved to bg's, saturation and lightness shifted alike; greys by distance),
// on the others the pixels equal to `sought` become `replacement` (pseudo-colours included).
void ReplaceColorsUnderShape(DeviceBitmap& image, DeviceBitmap& mask, const DeviceBitmap& shape, const Rect& rect,
                             bool alpha, COLORREF fg, COLORREF bg, ColorCode sought, ColorCode replacement);

class CPencilTool : public CDrawTool {
public:
    CPencilTool();
    void DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) override;
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int x, int y, unsigned modifiers) override;
    void OnButtonUp(unsigned modifiers) override;

    DeviceBitmap m_bmpStroke;

protected:
    // The stroke of 32-bit formats, blended once over the whole accumulated mask.
    virtual void AddSegmentToStrokes(Rect& out);
    virtual void RenderFinalStroke();
    bool m_bAlphaStroke = false;
    int m_nSmooth = 1;
};

class CBrushTool : public CPencilTool {
public:
    CBrushTool();
    void DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) override;
    void DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) override;
    void OnButtonDown(int x, int y, unsigned modifiers) override;

    DeviceBitmap m_bmpStrokeSmooth;

protected:
    void AddSegmentToStrokes(Rect& out) override;
    void RenderFinalStroke() override;
};

class CFloodFillTool : public CDrawTool {
public:
    CFloodFillTool();
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int, int, unsigned) override {}
    void OnButtonUp(unsigned) override {}
};

// The flood fill's steps, apart for tests and the benchmark.
// 32-bit pixels (B, G, R, A) matching the seed: seed alpha >= 32 and every channel within 29 of
// it, or seed alpha < 32 and the pixel's alpha < 80.
std::vector<uint8_t> BuildToleranceMask(const DeviceBitmap& pixels, int seedX, int seedY);
// The 4-connected region of set cells containing the seed (iterative; any size).
std::vector<uint8_t> FloodRegion(const std::vector<uint8_t>& match, int width, int height, int seedX, int seedY);

class CLineTool : public CDrawTool {
public:
    CLineTool();
    void DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) override;
    void DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) override;
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int x, int y, unsigned modifiers) override;
    void OnButtonUp(unsigned modifiers) override;
};

class CRectangleTool : public CDrawTool {
public:
    CRectangleTool(bool filled);
    void DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) override;
    void DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) override;
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int x, int y, unsigned modifiers) override;
    void OnButtonUp(unsigned modifiers) override;

    bool m_bFilled;

protected:
    CRectangleTool(int toolType, bool filled);
};

class CEllipseTool : public CRectangleTool {
public:
    CEllipseTool(bool filled);
    void DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) override;
};

class C3DFrameTool : public CDrawTool {
public:
    C3DFrameTool();
    void UpdatePreview() override;
    void Commit() override;
    void OnButtonDown(int x, int y, unsigned modifiers) override;
    void OnMouseMove(int x, int y, unsigned modifiers) override;
    void OnButtonUp(unsigned modifiers) override;
    void DrawFrame(DeviceBitmap& image, DeviceBitmap& mask, Rect& out, int brushShape, int ignored);
};
