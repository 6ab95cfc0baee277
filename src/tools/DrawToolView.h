#pragma once
// CDrawToolView: what a drawing tool asks of the cursor view it draws in. The cursor view
// implements it; the tools keep no format between calls and read the current one through it
// every time. Image points are pixels of the current format; rectangles passed to
// ShowSelectionStatus and DrawRubberBand are inclusive, all others right/bottom exclusive.

#include "image/DeviceBitmap.h"
#include "platform/core/Rect.h"

class CCursorObject;

struct CPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CPoint&) const = default;
};

// Modifier keys handed to the tools with each mouse call (the view reads them, the tools never
// ask the keyboard).
enum DrawToolModifier : unsigned {
    kToolModShift = 1u,
    kToolModCtrl = 2u,
    kToolModAlt = 4u,
};

class CDrawToolView {
public:
    virtual ~CDrawToolView() = default;

    // ---- reads
    // The image at the view's current format or frame index; null when the document has none
    // there (tools and colour bar then treat the view as absent).
    virtual CCursorObject* GetCurrentFormat() = 0;
    // m_ptImage: pointer pixel, (-1, -1) outside the image.
    virtual CPoint GetImagePoint() const = 0;
    // m_bRightButton: the current drag uses the right button.
    virtual bool IsRightButton() const = 0;
    virtual int GetZoom() const = 0;
    // m_nFillMode 0..4 and m_bReflectedFill.
    virtual int GetFillMode() const = 0;
    virtual bool IsReflectedFill() const = 0;
    // m_nBrushShape 0..11.
    virtual int GetBrushShape() const = 0;
    // m_bSmoothEdges.
    virtual bool IsSmoothEdges() const = 0;
    // m_nGradFrom, m_nGradTo (rows for modes 1 and 3, columns for mode 2) and m_nGradFrom2,
    // m_nGradTo2 (columns of mode 3), inclusive image pixels.
    virtual void GetGradientExtent(int& from, int& to, int& from2, int& to2) const = 0;
    // m_nPreviousTool, and making a tool current (m_nTool = tool, then the view sets that
    // tool's cursor): the Color Picker hands the view back this way.
    virtual int GetPreviousTool() const = 0;
    virtual void SetCurrentTool(int tool) = 0;
    // m_rectPreview: image rectangle of the footprint preview on screen, empty when none.
    virtual Rect GetPreviewRect() const = 0;
    virtual void SetPreviewRect(const Rect& rect) = 0;

    // ---- call-backs
    // Repaints the image rectangle (the whole image for null) at once from the given pair,
    // normally working copies of the current format's bitmaps.
    virtual void PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap& mask, const Rect* imageRect) = 0;
    // XOR rubber band of an inclusive image rectangle; drawing it twice removes it; nothing when
    // left is -1.
    virtual void DrawRubberBand(const Rect& inclusive) = 0;
    // Hover footprint of the current tool at m_ptImage; and its removal.
    virtual void PreviewShape() = 0;
    virtual void RemoveShapePreview() = 0;
    // Gradient extent for the current fill mode from a rectangle with inclusive corners; null
    // means the whole format.
    virtual void SetToolBounds(const Rect* inclusive) = 0;
    // Size text of an inclusive rectangle (normalised by the view); null: the selection's size
    // or nothing.
    virtual void ShowSelectionStatus(const Rect* inclusive) = 0;
    // Floating-selection operations of the view.
    virtual void ApplyFloatingSelection() = 0;
    virtual void DropFloatingSelection() = 0;
    // Lists, preview bar and the document's other views.
    virtual void RefreshViews() = 0;
    // Marks the document modified.
    virtual void SetModified() = 0;
    // Invalidates the editing area (no erase); UpdateNow repaints it at once.
    virtual void InvalidateView() = 0;
    virtual void UpdateNow() = 0;
    // Mouse capture for the selection tool's drag.
    virtual void CaptureMouse(bool capture) = 0;
};
