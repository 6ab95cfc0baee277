#pragma once
// A fake cursor view for the drawing tools: one format, the view's fields as plain members,
// and a record of the call-backs the tools made. The colour model is installed for each test.

#include <memory>
#include <string>
#include <vector>

#include "cursor/CursorObject.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/DrawToolView.h"

namespace toolstest {

class FakeView : public CDrawToolView {
public:
    // A blank (transparent) format of the depth; 32 means alpha.
    FakeView(int bits, int width, int height);

    CCursorObject* GetCurrentFormat() override { return format.get(); }
    CPoint GetImagePoint() const override { return ptImage; }
    bool IsRightButton() const override { return rightButton; }
    int GetZoom() const override { return 8; }
    int GetFillMode() const override { return fillMode; }
    bool IsReflectedFill() const override { return reflected; }
    int GetBrushShape() const override { return brushShape; }
    bool IsSmoothEdges() const override { return smooth; }
    void GetGradientExtent(int& f, int& t, int& f2, int& t2) const override { f = gradFrom, t = gradTo, f2 = gradFrom2, t2 = gradTo2; }
    int GetPreviousTool() const override { return previousTool; }
    void SetCurrentTool(int t) override { tool = t; }
    Rect GetPreviewRect() const override { return previewRect; }
    void SetPreviewRect(const Rect& r) override { previewRect = r; }
    void PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap&, const Rect* r) override;
    void DrawRubberBand(const Rect& r) override { rubberBands.push_back(r); }
    void PreviewShape() override { ++previews; }
    void RemoveShapePreview() override {}
    void SetToolBounds(const Rect* r) override;
    void ShowSelectionStatus(const Rect* r) override;
    void ApplyFloatingSelection() override { ++applies; }
    void DropFloatingSelection() override;
    void RefreshViews() override { ++refreshes; }
    void SetModified() override { modified = true; }
    void InvalidateView() override {}
    void UpdateNow() override {}
    void CaptureMouse(bool) override {}

    // Drives a tool as the view does: BeginDrag, Drag per point, EndDrag.
    void Stroke(CDrawTool& tool, const std::vector<CPoint>& points, bool right = false, unsigned mods = 0);

    std::unique_ptr<CCursorObject> format;
    CPoint ptImage{-1, -1};
    bool rightButton = false;
    int fillMode = 0;
    bool reflected = false;
    int brushShape = 0;
    bool smooth = false;
    int gradFrom = 0, gradTo = 0, gradFrom2 = 0, gradTo2 = 0;
    int previousTool = 3;
    int tool = 1;
    Rect previewRect;
    std::vector<Rect> rubberBands;
    int previews = 0, applies = 0, refreshes = 0, paints = 0;
    bool modified = false;
    std::string status;  // the size text last shown ("4x1", or "" for none)
    Rect lastPaint;
    DeviceBitmap lastPaintImage;
};

// Installs a fresh colour model for the test (true colour, black on transparent).
class ModelScope {
public:
    ModelScope();
    ~ModelScope();
    ColorBarModel model;
};

// Image pixel as 0x00BBGGRR, alpha of a 32-bit format, and the pair's colour code (32 bits:
// transparent where the alpha is 0, else the colour).
COLORREF Px(const CCursorObject& f, int x, int y);
int Alpha(const CCursorObject& f, int x, int y);
ColorCode Pair(const CCursorObject& f, int x, int y);
// Sets the pixel of a 32-bit format (colour and alpha) or the pair's code.
void SetPx(CCursorObject& f, int x, int y, COLORREF color, int alpha);

}  // namespace toolstest
