// The Draw toolbar's tools in the image view: the view lends them a 32-bit cursor image made
// from the working image (the seam the cursor editor uses); each stroke is one undo step and is
// written back to the working image and its layer when it ends.

#include <QMouseEvent>
#include <QPainter>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "cursor/CursorObject.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "platform/CmdUI.h"
#include "tools/DrawTool.h"
#include "ui/AppCursors.h"
#include "ui/DrawUtil.h"

namespace {

CDrawTool* PaintToolAt(int index) {
    return index > TOOL_SELECTION && index < kDrawToolCount ? g_pDrawTools[index] : nullptr;
}

unsigned PaintModifiers(Qt::KeyboardModifiers mods) {
    unsigned bits = 0;
    if (mods & Qt::ShiftModifier) bits |= kToolModShift;
    if (mods & Qt::ControlModifier) bits |= kToolModCtrl;
    if (mods & Qt::AltModifier) bits |= kToolModAlt;
    return bits;
}

}  // namespace

void CDibView::AddPaintCommands() {
    for (int tool = 0; tool < kDrawToolCount; ++tool) {
        const DrawToolInfo* info = GetDrawToolInfo(tool);
        if (!info) continue;
        addCommand(info->command, [this, tool] { SetCurrentTool(tool); });
        addUpdate(info->command, [this, tool](CCmdUI& ui) {
            ui.Enable(GetDoc() && GetDoc()->HasImage());
            // The selection tool is the view's own selection mode.
            ui.SetCheck((tool == TOOL_SELECTION ? m_nTool < 0 && m_nMouseMode == 0 : m_nTool == tool) ? 1 : 0);
        });
    }
}

bool CDibView::PreparePaintObject() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return false;
    // The tools paint on a 32-bit copy; the picture itself becomes 32 bits when a stroke is
    // written back.
    CDIB deep(doc->m_dib);
    if (doc->m_bGifFile || doc->m_nBitCount < 32) {
        // The colour picker only reads the copy: the picture keeps its transparency.
        if (m_nTool != TOOL_COLOR_PICKER && !AskGifTransparencyLoss()) return false;
        deep.ConvertTo32(false, 0);
        if (deep.GetBitCount() != 32) return false;
    }
    auto object = std::make_unique<CCursorObject>(32, doc->m_nWidth, doc->m_nHeight, 0, true);
    if (!object->SetFromDib(deep.m_hDIB, false)) return false;
    m_pPaintObject = std::move(object);
    return true;
}

void CDibView::SetCurrentTool(int tool) {
    if (tool == TOOL_SELECTION || tool < 0 || tool >= kDrawToolCount) {
        LeavePaintTools();
        m_nMouseMode = 0;
        unsetCursor();
        return;
    }
    if (m_nTool != tool) m_nPreviousTool = m_nTool;
    // Choosing a tool changes nothing: the picture is prepared by the first stroke.
    m_pPaintObject.reset();
    m_nTool = tool;
    if (const DrawToolInfo* info = GetDrawToolInfo(tool)) {
        const QCursor cursor = LoadAppCursor(info->cursorId);
        setCursor(cursor.shape() == Qt::BitmapCursor ? QCursor(cursor.pixmap(), info->hotX, info->hotY) : QCursor(Qt::CrossCursor));
    }
}

void CDibView::LeavePaintTools() {
    if (m_nTool < 0) return;
    if (CDrawTool* tool = PaintToolAt(m_nTool); tool && tool->IsDragging()) tool->EndDrag(0);
    ForgetDrawToolView(this);
    m_nTool = -1;
    m_bStroke = false;
    m_livePicture = QImage();
    m_pPaintObject.reset();
}

bool CDibView::PaintMousePress(QMouseEvent* event) {
    CDrawTool* tool = PaintToolAt(m_nTool);
    if (!tool || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) return false;
    bool inside = false;
    const QPoint pixel = Geometry().ClientToImage(event->position().toPoint(), &inside);
    if (!inside) return true;
    // Made anew for each stroke: the working image may have changed (undo, another layer).
    if (!PreparePaintObject()) return true;
    m_ptImage = pixel;
    // The colour picker changes nothing: no step of its own.
    if (m_nTool != TOOL_COLOR_PICKER) PushUndo();
    m_bStroke = true;
    m_bStrokeRight = event->button() == Qt::RightButton;
    tool->BeginDrag(this, pixel.x(), pixel.y(), m_bStrokeRight, PaintModifiers(event->modifiers()));
    return true;
}

bool CDibView::PaintMouseMove(QMouseEvent* event) {
    if (!m_bStroke) return m_nTool > 0;
    m_ptImage = Geometry().ClientToImage(event->position().toPoint());
    if (CDrawTool* tool = PaintToolAt(m_nTool)) tool->Drag(m_ptImage.x(), m_ptImage.y(), PaintModifiers(event->modifiers()));
    return true;
}

bool CDibView::PaintMouseRelease(QMouseEvent* event) {
    if (!m_bStroke) return m_nTool > 0;
    m_bStroke = false;
    const int toolIndex = m_nTool;
    if (CDrawTool* tool = PaintToolAt(toolIndex)) tool->EndDrag(PaintModifiers(event->modifiers()));
    m_livePicture = QImage();
    // The colour picker hands the view back to the tool before it and changes nothing.
    if (toolIndex != TOOL_COLOR_PICKER) WritePaintObjectBack();
    update();
    return true;
}

void CDibView::WritePaintObjectBack() {
    CDibDoc* doc = GetDoc();
    if (!doc || !m_pPaintObject) return;
    CDIB out;
    m_pPaintObject->GetDibWithAlpha(out, true);
    if (out.IsEmpty()) return;
    doc->SetDib(out);
    doc->m_bGifFile = false;
    FinishEdit(false);
}

void CDibView::PaintLivePicture(QPainter& p, const QRect& imageRect) const {
    p.fillRect(imageRect, ColorRefToQColor(g_settings.TransparentColor1));
    p.drawImage(imageRect, m_livePicture);
    if (m_rcRubberBand.left >= 0) {
        const QRect band = Geometry().ImageToClient(
            QRect(QPoint(m_rcRubberBand.left, m_rcRubberBand.top), QPoint(m_rcRubberBand.right, m_rcRubberBand.bottom)));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------------------------------------
// CDrawToolView

CCursorObject* CDibView::GetCurrentFormat() { return m_pPaintObject.get(); }
CPoint CDibView::GetImagePoint() const { return {m_ptImage.x(), m_ptImage.y()}; }
bool CDibView::IsRightButton() const { return m_bStrokeRight; }
int CDibView::GetZoom() const { return std::max(1, m_nZoom / 100); }
int CDibView::GetFillMode() const { return 0; }
bool CDibView::IsReflectedFill() const { return false; }
int CDibView::GetBrushShape() const { return 0; }
bool CDibView::IsSmoothEdges() const { return true; }

void CDibView::GetGradientExtent(int& from, int& to, int& from2, int& to2) const {
    CDibDoc* doc = GetDoc();
    from = from2 = 0;
    to = doc ? doc->m_nHeight - 1 : 0;
    to2 = doc ? doc->m_nWidth - 1 : 0;
}

int CDibView::GetPreviousTool() const { return m_nPreviousTool; }
Rect CDibView::GetPreviewRect() const { return m_rcPreview; }
void CDibView::SetPreviewRect(const Rect& rect) { m_rcPreview = rect; }

void CDibView::PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap& mask, const Rect*) {
    if (image.IsNull() || image.IsMonochrome()) return;
    m_livePicture = QImage(image.Bits(), image.Width(), image.Height(), image.BytesPerLine(), QImage::Format_ARGB32).copy();
    // The alpha of a 32-bit cursor image is its mask's grey (white opaque).
    if (!mask.IsNull() && !mask.IsMonochrome() && mask.Width() == image.Width() && mask.Height() == image.Height())
        for (int y = 0; y < image.Height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_livePicture.scanLine(y));
            const uint8_t* m = mask.ScanLine(y);
            for (int x = 0; x < image.Width(); ++x) line[x] = (line[x] & 0xFFFFFFu) | (uint32_t{m[4 * x + 2]} << 24);
        }
    repaint();
}

void CDibView::DrawRubberBand(const Rect& inclusive) {
    // Drawn twice it goes away, as the XOR band did.
    m_rcRubberBand = m_rcRubberBand == inclusive ? Rect(-1, -1, -1, -1) : inclusive;
    update();
}

void CDibView::PreviewShape() {}
void CDibView::RemoveShapePreview() {}
void CDibView::SetToolBounds(const Rect*) {}

void CDibView::ShowSelectionStatus(const Rect* inclusive) {
    if (!inclusive || !g_pMainFrame || g_pMainFrame->StatusPaneCount() < 8) return;
    const int w = std::abs(inclusive->right - inclusive->left) + 1, h = std::abs(inclusive->bottom - inclusive->top) + 1;
    g_pMainFrame->SetStatusPaneText(5, QStringLiteral("@1  %1x%2").arg(w).arg(h));
}

void CDibView::ApplyFloatingSelection() {}
void CDibView::DropFloatingSelection() {}

void CDibView::RefreshViews() {
    // A tool that changed the image outside a stroke (the colour replacer's click).
    if (!m_bStroke) WritePaintObjectBack();
}

void CDibView::SetModified() { SetModified(true); }
void CDibView::InvalidateView() { update(); }
void CDibView::UpdateNow() { repaint(); }
void CDibView::CaptureMouse(bool) {}
