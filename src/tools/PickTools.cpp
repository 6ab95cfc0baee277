// Selection, colour picker and colour replacer.

#include <algorithm>
#include <cstdlib>

#include "cursor/CursorObject.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTools.h"
#include "tools/ToolRaster.h"

namespace {

// Right and bottom belong to the rectangle here, and a left of -1 stands for no selection, which
// contains no point.
bool InInclusive(const Rect& r, int x, int y) {
    return r.left != -1 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// A code as the format paints it: pseudo-colours stay, index codes become the format's entry.
ColorCode ResolveForFormat(const CCursorObject& format, ColorCode code) {
    // Keeping just the top byte makes two codes of the same pseudo-colour compare equal whatever
    // their low 24 bits hold.
    if (ClassifyPseudoColor(code) != 0) return code & 0xFF000000u;
    // A top byte of 1 marks a palette index in the low 24 bits. An index past the end of the
    // format's palette goes to the general resolver instead of reading beyond the entries.
    if ((code >> 24) == 0x01) {
        const Palette& p = format.m_palette.Get();
        const uint32_t index = code & 0xFFFFFF;
        if (index < p.entries.size()) return RGB(p.entries[index].peRed, p.entries[index].peGreen, p.entries[index].peBlue);
        return orv::ResolveColorCode(code);
    }
    return code & 0xFFFFFF;
}

// Compares neighbouring channels, so red and blue may lie up to 14 apart: (100, 107, 114) is grey,
// (100, 108, 108) is not.
bool IsGrey(COLORREF c) {
    return std::abs(GetRValue(c) - GetGValue(c)) < 8 && std::abs(GetGValue(c) - GetBValue(c)) < 8;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// selection

CSelectionTool::CSelectionTool() : CDrawTool(TOOL_SELECTION) {
    m_bModifies = false;
    m_bHoverPreview = false;
    m_bShowSize = true;
}

int CSelectionTool::GetCursor(CDrawToolView* view) {
    m_pView = view;
    const CCursorObject* format = Format();
    if (format && view) {
        const CPoint p = view->GetImagePoint();
        if (InInclusive(format->m_rcSelection, p.x, p.y)) return kCursorSizeAll;
    }
    return m_nCursorId;
}

// A press inside the selection starts a move, one outside it starts a new rubber band. The end
// point (-1, -1) records that the pointer has not moved yet; OnMouseMove and OnButtonUp both test
// for it.
void CSelectionTool::OnButtonDown(int x, int y, unsigned modifiers) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    m_bMoving = false;
    m_bFillFollowsShape = false;
    m_ptStart = {x, y};
    m_ptEnd = {-1, -1};
    m_rectStartSel = format->m_rcSelection;
    m_pView->CaptureMouse(true);
    if (InInclusive(format->m_rcSelection, x, y)) {
        m_bMoving = true;
        m_bShowSize = false;
        if (modifiers & kToolModCtrl) m_pView->ApplyFloatingSelection();
    } else if (format->m_bSelectionActive) {
        // The old selection goes and the view is updated at once, before OnMouseMove draws the
        // first band on it.
        m_pView->DropFloatingSelection();
        m_pView->UpdateNow();
    }
    // A left of -1 means that no band is on the screen, so there is nothing to erase.
    m_rectRubber = Rect(-1, -1, -1, -1);
}

void CSelectionTool::OnMouseMove(int x, int y, unsigned modifiers) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    if (m_bMoving) {
        // Runs on the first movement of a drag, so one drag pushes one undo step and a plain click
        // pushes none. Pixels still floating from an earlier drag are moved on rather than lifted
        // again.
        if (m_ptEnd == CPoint{-1, -1}) {
            format->PushUndo();
            if (!format->m_pFloatImage && !format->m_pFloatMask) {
                const Rect& s = format->m_rcSelection;
                format->FloatSelection(s.left, s.top, s.right, s.bottom, format->m_pFloatImage, format->m_pFloatMask,
                                       (modifiers & (kToolModCtrl | kToolModAlt)) != 0);
            }
            m_pView->InvalidateView();
        }
        // The offset is taken from the rectangle at the press, not from the last position, so
        // steps do not add up. With left at 10, a press at x 12 and the pointer now at x 20, left
        // becomes 18.
        Rect moved = m_rectStartSel;
        moved.Offset(x - m_ptStart.x, y - m_ptStart.y);
        format->m_rcSelection = moved;
        m_pView->InvalidateView();
        // Once this is set, the further moves of the drag skip the undo step and the lifting
        // above.
        m_ptEnd = {x, y};
        return;
    }
    TrackEnd(x, y, modifiers);
    const Rect band = SpannedRect(m_ptStart, m_ptEnd);
    // Drawing a band a second time takes it off the screen, so the old one is drawn again before
    // the new one. An unchanged band is left alone, as redrawing it would make it vanish.
    if (band != m_rectRubber) {
        if (m_rectRubber.left != -1) m_pView->DrawRubberBand(m_rectRubber);
        m_pView->DrawRubberBand(band);
        m_rectRubber = band;
    }
}

void CSelectionTool::OnButtonUp(unsigned) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    m_pView->CaptureMouse(false);
    if (m_bMoving) {
        // A click inside the selection without any movement drops the selection.
        if (m_ptEnd == CPoint{-1, -1}) {
            m_pView->DropFloatingSelection();
        } else {
            // The release brings no coordinates, so the final rectangle comes from the last point
            // OnMouseMove stored.
            Rect moved = m_rectStartSel;
            moved.Offset(m_ptEnd.x - m_ptStart.x, m_ptEnd.y - m_ptStart.y);
            format->m_rcSelection = moved;
            m_pView->RefreshViews();
            m_pView->SetModified();
        }
        m_bShowSize = true;
        return;
    }
    // Erases the band still on the screen before its rectangle becomes the selection.
    if (m_rectRubber.left != -1) m_pView->DrawRubberBand(m_rectRubber);
    format->m_rcSelection = m_rectRubber;
    format->m_bSelectionActive = true;
    // A press and release without movement leaves the band at -1, the value InInclusive takes for
    // no selection.
    if (m_rectRubber.left == -1)
        m_pView->DropFloatingSelection();
    else
        m_pView->InvalidateView();
}

// ---------------------------------------------------------------------------------------------
// colour picker

CColorPickerTool::CColorPickerTool() : CDrawTool(TOOL_COLOR_PICKER) {
    m_bModifies = false;
    m_bHoverPreview = false;
}

void CColorPickerTool::OnButtonDown(int x, int y, unsigned modifiers) {
    const CCursorObject* format = Format();
    if (!format) return;
    m_ptStart = {x, y};
    const COLORREF image = format->m_bmpImage.GetPixel(x, y);
    const COLORREF mask = format->m_bmpMask.GetPixel(x, y);
    ColorCode color = image;
    // An opacity of -1 is handed on when none was picked: in formats without alpha, or with Shift
    // or Ctrl held. Otherwise the red channel of the mask pixel is the opacity.
    int opacity = -1;
    if (format->m_bAlpha) {
        if (!(modifiers & (kToolModShift | kToolModCtrl))) opacity = GetRValue(mask);
    } else if (mask == 0xFFFFFF) {
        // Without alpha, a white mask pixel has no colour of its own: over a white image pixel it
        // means inverse, over any other image pixel transparent.
        color = image == 0xFFFFFF ? CLRCODE_INVERSE : CLRCODE_TRANSPARENT;
    }
    if (m_bLeftButton)
        SetForegroundColor(color, opacity);
    else
        SetBackgroundColor(color, opacity);
}

// The picker serves for one click: releasing the button goes back to the tool used before it.
void CColorPickerTool::OnButtonUp(unsigned) {
    if (m_pView) m_pView->SetCurrentTool(m_pView->GetPreviousTool());
}

// ---------------------------------------------------------------------------------------------
// colour replacer

void ReplaceColorsUnderShape(DeviceBitmap& image, DeviceBitmap& mask, const DeviceBitmap& shape, const Rect& rect,
                             bool alpha, COLORREF fg, COLORREF bg, ColorCode sought, ColorCode replacement) {
    // There are two ways to match. With alpha, pixels are compared loosely with fg and recoloured
    // towards bg, and the two codes are ignored. Without alpha, the image and mask pair must equal
    // the sought code exactly, and fg and bg play no part in the result.
    Rect r;
    if (!r.Intersect(rect, image.Bounds())) return;
    const int fgHue = GetColorHue(fg), fgSat = GetColorSaturation(fg), fgLight = GetColorLightness(fg);
    const int bgHue = GetColorHue(bg), bgSat = GetColorSaturation(bg), bgLight = GetColorLightness(bg);
    const bool bgGrey = IsGrey(bg);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!IsMaskPixelSet(shape, x, y, false)) continue;
            if (alpha) {
                const COLORREF p = image.GetPixel(x, y);
                COLORREF result = p;
                if (!IsGrey(p)) {
                    int d = std::abs(GetColorHue(p) - fgHue);
                    // Hue is an angle, so the shorter way round counts: 350 and 5 differ by 345,
                    // which becomes 15 and still matches.
                    if (d > 180) d = 360 - d;
                    if (d >= 16) continue;
                    if (bgGrey) {
                        // A grey has no useful hue to shift to, so the pixel takes the background
                        // colour flat.
                        result = bg;
                    } else {
                        // Keeps the shading: the pixel's distance from fg in saturation and
                        // lightness is carried over to bg. With pixel lightness 60, fg 50 and bg
                        // 30, the result has lightness 40.
                        const int s = std::clamp(GetColorSaturation(p) + bgSat - fgSat, 0, 100);
                        const int l = std::clamp(GetColorLightness(p) + bgLight - fgLight, 0, 100);
                        result = HslToColor(static_cast<uint16_t>(bgHue), static_cast<uint16_t>(s),
                                            static_cast<uint16_t>(l));
                    }
                } else {
                    // Grey pixels have no dependable hue and are matched by the sum of their
                    // channel differences: (100, 100, 100) against (105, 105, 105) gives 15 and
                    // matches.
                    const int dist = std::abs(GetRValue(p) - GetRValue(fg)) + std::abs(GetGValue(p) - GetGValue(fg)) +
                                     std::abs(GetBValue(p) - GetBValue(fg));
                    if (dist >= 16) continue;
                    result = bg;
                }
                // Only the colour changes; the fourth byte and the alpha stay.
                const uint32_t raw = image.GetRaw(x, y);
                // The raw pixel holds red in bits 16 to 23, whereas a COLORREF holds it in the
                // lowest byte, so the channels are placed one by one.
                image.SetRaw(x, y, (raw & 0xFF000000u) | (GetRValue(result) << 16) | (GetGValue(result) << 8) |
                                       GetBValue(result));
            } else if (GetPixelPair(image, mask, x, y) == sought) {
                SetPixelPair(image, mask, replacement, x, y);
            }
        }
}

CColorReplacerTool::CColorReplacerTool() : CDrawTool(TOOL_COLOR_REPLACER) {}

void CColorReplacerTool::DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) {
    out = DrawBrushStamp(mask, x, y, brushShape, 0);
}

// Start and end are the same point on the press, so a click without movement already replaces
// under one brush stamp.
void CColorReplacerTool::OnButtonDown(int x, int y, unsigned modifiers) {
    m_bFillFollowsShape = false;
    m_ptStart = {x, y};
    OnMouseMove(x, y, modifiers);
}

// Each move replaces along the segment from the last point to this one, then makes this point the
// next start, so a fast stroke has no gaps.
void CColorReplacerTool::OnMouseMove(int x, int y, unsigned) {
    m_ptEnd = {x, y};
    Commit();
    m_ptStart = {x, y};
}

void CColorReplacerTool::OnButtonUp(unsigned) { Commit(); }

// Works on the format's own bitmaps. The shape bitmap has the size of the image, so the stroke and
// the pixels share coordinates.
void CColorReplacerTool::Commit() {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    DeviceBitmap shape = DeviceBitmap::Create(format->m_bmpImage.Width(), format->m_bmpImage.Height(), 1);
    if (shape.IsNull()) return;
    FillMaskRect(shape, shape.Bounds(), true);
    const Rect rect =
        StrokeSegment(shape, m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y, m_pView->GetBrushShape(), 0);
    // The codes are first turned into what the format really paints; otherwise an index code would
    // not equal the colour read back from the pixels.
    const ColorCode fg = ResolveForFormat(*format, GetForegroundColor());
    const ColorCode bg = ResolveForFormat(*format, GetBackgroundColor(0));
    ReplaceColorsUnderShape(format->m_bmpImage, format->m_bmpMask, shape, rect, format->m_bAlpha,
                            GetForegroundRgb() & 0xFFFFFF, GetBackgroundRgb() & 0xFFFFFF, m_bLeftButton ? fg : bg,
                            m_bLeftButton ? bg : fg);
    m_pView->PaintEditorNow(format->m_bmpImage, format->m_bmpMask, &rect);
}

// Runs the same replacement on copies for one stamp under the pointer, so hovering leaves the
// format's bitmaps unchanged.
void CColorReplacerTool::OnHover(CDrawToolView* view) {
    if (!view) return;
    m_pView = view;
    CCursorObject* format = Format();
    const CPoint p = view->GetImagePoint();
    if (!format || p.x < 0 || p.y < 0) return;
    DeviceBitmap image = CopyBitmap(format->m_bmpImage), mask = CopyBitmap(format->m_bmpMask);
    DeviceBitmap shape = DeviceBitmap::Create(format->m_bmpImage.Width(), format->m_bmpImage.Height(), 1);
    if (image.IsNull() || mask.IsNull() || shape.IsNull()) return;
    FillMaskRect(shape, shape.Bounds(), true);
    const Rect foot = DrawBrushStamp(shape, p.x, p.y, view->GetBrushShape(), 0);
    ReplaceColorsUnderShape(image, mask, shape, foot, format->m_bAlpha, GetForegroundRgb() & 0xFFFFFF,
                            GetBackgroundRgb() & 0xFFFFFF, ResolveForFormat(*format, GetForegroundColor()),
                            ResolveForFormat(*format, GetBackgroundColor(0)));
    // The repaint covers the previous preview as well as the new one, so the old stamp disappears.
    // The union must be taken before SetPreviewRect overwrites the old rectangle.
    Rect repaint = foot;
    repaint.Union(foot, view->GetPreviewRect());
    view->PaintEditorNow(image, mask, &repaint);
    view->SetPreviewRect(foot);
}
