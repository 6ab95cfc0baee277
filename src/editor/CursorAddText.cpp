// The cursor view's Add Text: a line of text becomes a floating selection at the top-left corner
// of the current format, smoothed through the gradient fill on 32-bit formats.

#include "editor/CursorAddText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "settings/AppSettings.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "editor/DialAddText.h"
#include "platform/CmdUI.h"
#include "platform/core/BusyCursor.h"
#include "tools/ColorQueries.h"
#include "tools/ToolFill.h"
#include "ui/WinStyles.h"

namespace {
// The text of the dialog, for the run only.
QString g_strAddText;
}  // namespace

// The text is painted through a QImage laid over the bitmap's own memory, so nothing is copied
// back. When the bitmap cannot be created the null one is returned, and callers test for that.
DeviceBitmap RenderTextShape(const QString& text, const QFont& font, int extraWidth, int multiple) {
    if (text.isEmpty()) return {};
    const QFontMetrics metrics(font);
    int w = metrics.horizontalAdvance(text) + extraWidth, h = metrics.height();
    if (multiple > 1) {
        // Rounds up to the next multiple: a width of 50 with multiple 3 gives 52 / 3 * 3 = 51, and
        // 51 itself stays 51.
        w = (w + multiple - 1) / multiple * multiple;
        h = (h + multiple - 1) / multiple * multiple;
    }
    DeviceBitmap shape = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    if (!shape) return shape;
    // The QImage does not own these bytes, so the bitmap must live as long as the canvas is
    // painted on.
    QImage canvas(shape.Bits(), w, h, shape.BytesPerLine(), QImage::Format_RGB32);
    QPainter p(&canvas);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    // Painting has to be finished before the loop below reads and rewrites the same pixels.
    p.end();
    // The bitmap keeps its fourth byte 0, as the other display bitmaps.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shape.SetRaw(x, y, shape.GetRaw(x, y) & 0xFFFFFF);
    return shape;
}

// Both outputs are replaced at once, and one can be null when false is returned, so OnAddText
// tests the two bitmaps and not the result.
bool TextMaskToImageAndMask(const DeviceBitmap& text, DeviceBitmap& image, DeviceBitmap& mask, ColorCode colour) {
    const int w = text.Width(), h = text.Height();
    image = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    mask = DeviceBitmap::Create(w, h, 1);
    if (!image || !mask) return false;
    const bool pseudo = ClassifyPseudoColor(colour) != 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Any pixel that is not black counts as ink, so a grey edge pixel such as 0x202020
            // takes the full colour: there are no half tones on this path.
            const bool ink = (text.GetRaw(x, y) & 0xFFFFFF) != 0;
            if (ink && pseudo) {
                SetPixelPair(image, mask, colour, x, y);
                continue;
            }
            image.SetPixel(x, y, ink ? colour & 0xFFFFFF : 0);
            mask.SetPixel(x, y, ink ? 0 : 0xFFFFFF);
        }
    return true;
}

void CCursorView::OnAddText() {
    CAppSettings& s = g_settings;
    CDialAddText dlg(this);
    dlg.m_bBold = s.AddTextBold;
    dlg.m_bItalic = s.AddTextItalic;
    dlg.m_strFaceName = s.AddTextFont;
    dlg.m_nSize = s.AddTextSize;
    dlg.m_strText = g_strAddText;
    if (dlg.DoModal() != IDOK) return;
    // The choices are stored before the check for an empty font or text, so the dialog opens with
    // them again even after the beep.
    s.AddTextBold = dlg.m_bBold;
    s.AddTextItalic = dlg.m_bItalic;
    s.AddTextFont = dlg.m_strFaceName;
    s.AddTextSize = dlg.m_nSize;
    g_strAddText = dlg.m_strText;
    if (dlg.m_strFaceName.isEmpty() || dlg.m_strText.isEmpty()) {
        QApplication::beep();
        return;
    }
    // A selection already floating is dropped first, because its image and mask are replaced at
    // the end.
    DropFloatingSelection();
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f) return;
    doc->PushUndo(m_nCurrentImage);
    DeviceBitmap image, mask;
    if (f->m_bAlpha) {
        // With smooth edges the shape is made at three times the size, and the font, the italic
        // allowance and the rounding all take the same n. Italic text of size 20 gets 20 * 3 / 2 =
        // 30 extra pixels of width at n = 3, and 10 at n = 1.
        const int n = m_bSmoothEdges ? 3 : 1;
        const QFont font = AddTextFont(dlg.m_strFaceName, dlg.m_nSize, dlg.m_bBold, dlg.m_bItalic, n);
        const DeviceBitmap shape =
            RenderTextShape(dlg.m_strText, font, dlg.m_bItalic ? dlg.m_nSize * n / 2 : 0, n);
        BeginBusyCursor(false);
        const int fillMode = m_nFillMode + (m_bReflectedFill ? FILL_REFLECTED : 0);
        // A null shape leaves image and mask null, and the check after both branches then ends the
        // command with no selection made.
        if (shape)
            RenderSmoothShape(shape, n, image, mask, GetForegroundColor(), GetForegroundOpacity(),
                              GetBackgroundColor(32), GetBackgroundOpacity(), fillMode, nullptr);
        EndBusyCursor();
        // The colour image may come out a pixel smaller than the alpha: the pair takes the size
        // both cover.
        if (image && mask && (mask.Width() != image.Width() || mask.Height() != image.Height()))
            mask = CopyBitmapRect(mask, Rect(0, 0, image.Width(), image.Height()));
    } else {
        const QFont font = AddTextFont(dlg.m_strFaceName, dlg.m_nSize, dlg.m_bBold, dlg.m_bItalic);
        const DeviceBitmap shape = RenderTextShape(dlg.m_strText, font, dlg.m_bItalic ? dlg.m_nSize / 2 : 0, 1);
        // Transparent and inverse write the mask and image bits they stand for, not their RGB.
        const ColorCode foreground = GetForegroundColor();
        const ColorCode ink =
            ClassifyPseudoColor(foreground) != 0 ? foreground : orv::ResolveColorCode(GetForegroundRgb());
        if (shape) TextMaskToImageAndMask(shape, image, mask, ink);
    }
    if (!image || !mask) return;
    // The selection's right and bottom are its last pixels: a 40 by 16 image gives 0, 0, 39, 15.
    // The size is read here because the image is moved away two lines on.
    f->m_rcSelection = Rect(0, 0, image.Width() - 1, image.Height() - 1);
    f->m_bSelectionActive = true;
    f->m_pFloatImage = std::make_unique<DeviceBitmap>(std::move(image));
    f->m_pFloatMask = std::make_unique<DeviceBitmap>(std::move(mask));
    f->KeepToWrittenTable();
    SetModified(true);
    InvalidateView();
    RefreshViews();
}
