// The cursor view's clipboard commands: Copy, Cut, Paste, Copy Alpha Channel as Mask and Paste
// Mask as Alpha Channel. The clipboard carries the program's own 32-bit block with straight
// alpha (and the palette block of 256-colour formats), so a copy pastes with alpha and palette
// into another cursor view, plus a PNG for every other program.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "cursor/CursorModelSettings.h"
#include "editor/CursorEditCommands.h"
#include "editor/CursorView.h"
#include "editor/DialPaste.h"
#include "editor/DialPastePalette.h"
#include "editor/EditorStrings.h"
#include "image/ClipboardBlocks.h"
#include "platform/core/BusyCursor.h"
#include "tools/DrawTool.h"
#include "ui/DibImage.h"
#include "ui/ClipboardFormats.h"
#include "ui/MessageBox.h"
#include "ui/PictureImport.h"
#include "platform/CmdUI.h"
#include "platform/RunningJob.h"
#include "ui/WinStyles.h"

namespace editor {

int g_nPasteMode = 0;
int g_nPastePaletteChoice = 0;

int UnaskedPastePaletteChoice() {
    // The question's "Do not prompt in the future (always first option)": its first option.
    return PASTE_PALETTE_RECALCULATE;
}

namespace {

QByteArray BytesOf(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

QByteArray BytesOf(const PackedDib& dib) {
    return dib ? QByteArray(reinterpret_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size())) : QByteArray();
}

QByteArray PngBytes(const PackedDib& dib) {
    const QImage image = orv::ui::DibToQImage(dib, orv::ui::DibAlpha::straight);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

// Whether the data holds a picture that can be read, or one beyond the limits (the paste says so):
// a named image type whose bytes do not decode is no picture, so Paste is not offered for it.
bool OffersImage(const QMimeData* data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && data == clipboard->mimeData()) return orv::ui::ClipboardOffersPicture();
    orv::ui::PictureRefusal refusal;
    return !orv::ui::ImageFromMimeData(data, &refusal).isNull() || refusal.IsSet();
}

PackedDib ImageToDib(const QImage& image) {
    if (image.isNull()) return nullptr;
    return orv::ui::QImageToDib(image, image.hasAlphaChannel());
}

bool AskPastePalette(QWidget* parent, bool indexed, int& choice, int& dontPrompt) {
    CDialPastePalette dlg(parent);
    dlg.m_bIndexedImage = indexed;
    dlg.m_nPaletteChoice = choice;
    if (dlg.DoModal() != IDOK) return false;
    choice = dlg.m_nPaletteChoice;
    dontPrompt = dlg.m_bDontPrompt;
    return true;
}

const QMimeData* ClipboardData() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

bool ReadClipboardPicture(const QMimeData* data, PackedDib& dib, Palette& palette, ClipboardPicture& info) {
    info = ClipboardPicture{};
    palette = Palette{};
    dib.Reset();
    if (!data) return false;
    if (data->hasFormat(g_cfDib32)) {
        const QByteArray block = data->data(g_cfDib32);
        dib = DecodeDib32Block(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()));
        if (dib) {
            info.dib32 = true;
            if (data->hasFormat(g_cfPalette)) {
                const QByteArray pal = data->data(g_cfPalette);
                info.hasPalette = DecodePaletteBlock(reinterpret_cast<const uint8_t*>(pal.constData()),
                                                     static_cast<size_t>(pal.size()), palette);
                info.indexed = info.hasPalette;
            }
            return true;
        }
    }
    const QImage image = orv::ui::ImageFromMimeData(data, &info.refusal);
    dib = ImageToDib(image);
    if (!dib) return false;
    info.indexed = image.format() == QImage::Format_Indexed8 && image.colorCount() == 256;
    return true;
}

PackedDib ReadClipboardImage(const QMimeData* data, orv::ui::PictureRefusal& refusal) {
    return ImageToDib(orv::ui::ImageFromMimeData(data, &refusal));
}

bool ClipboardOffersPaste(const QMimeData* data) {
    // The clipboard is asked at every update: never a wait on the program that offers it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && data == clipboard->mimeData())
        return orv::ui::ClipboardOffersFormat(g_cfDib32) || orv::ui::ClipboardOffersFormat(g_cfEmberletData) ||
               orv::ui::ClipboardOffersPicture();
    return data && (data->hasFormat(g_cfDib32) || data->hasFormat(g_cfEmberletData) || OffersImage(data));
}

}  // namespace editor

// ---------------------------------------------------------------------------------------------

void CCursorView::OnEditCopy() { CopyToClipboard(false); }

void CCursorView::OnEditCut() {
    EndHotSpotMode();
    const CCursorObject* f = GetCurrentObject();
    if (!f || !f->m_bSelectionActive) return;
    CopyToClipboard(true);
    // Then as Erase: one undo step, the floating pixels or the selected rectangle gone.
    OnEditErase();
}

void CCursorView::CopyToClipboard(bool cut) {
    EndHotSpotMode();
    const CCursorObject* f = GetCurrentObject();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!f || !clipboard) return;
    BeginBusyCursor(false);
    CDIB deep;
    f->GetDibWithAlpha(deep, false);
    auto* data = new QMimeData;
    if (!deep.IsEmpty()) {
        data->setData(g_cfDib32, editor::BytesOf(EncodeDib32Block(deep.m_hDIB)));
        if (f->m_nBitCount == 8 && f->m_palette.HasObject())
            data->setData(g_cfPalette, editor::BytesOf(EncodePaletteBlock(f->m_palette.Get())));
    }
    // Other programs: the copied area with its alpha, or a cut at the format's depth on white.
    // Toolbar editors: the image and the mask of a format up to 32 x 32 as two packed DIBs.
    CDIB face, mask;
    f->GetClipboardDibs(face, mask);
    if (!face.IsEmpty() && !mask.IsEmpty()) {
        data->setData(editor::kCfToolbarButtonFace, editor::BytesOf(face.m_hDIB));
        data->setData(editor::kCfToolbarButtonMask, editor::BytesOf(mask.m_hDIB));
    }
    CDIB flat;
    if (cut) f->GetDibOnBackground(flat, 0xFFFFFF);
    const QByteArray png = editor::PngBytes(cut ? flat.m_hDIB : deep.m_hDIB);
    if (!png.isEmpty()) data->setData(QStringLiteral("image/png"), png);
    clipboard->setMimeData(data);
    EndBusyCursor();
}

void CCursorView::OnEditPaste() {
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    EndHotSpotMode();
    if (!doc || !f) return;
    PackedDib dib;
    Palette palette;
    editor::ClipboardPicture info;
    // Nothing usable: no dialog, no merge, no empty undo step.
    if (!editor::ReadClipboardPicture(editor::ClipboardData(), dib, palette, info)) {
        if (info.refusal.IsSet())
            info.refusal.Tell();
        else
            QApplication::beep();
        return;
    }
    const bool selection = f->m_bSelectionActive;
    const bool lowDepth = f->m_nBitCount <= 8;
    int mode = editor::g_nPasteMode;
    if (g_settings.ShowPasteOptions) {
        CDialPaste dlg(this);
        dlg.m_bHasSelection = selection;
        dlg.m_nPasteMode = (!selection && mode > 1) ? 0 : mode;
        dlg.m_bTrueColor = !lowDepth;
        dlg.m_bDithering = lowDepth ? g_settings.DitheringWhileCopyNewformatIcon : 0;
        dlg.m_bDontPrompt = 0;
        const int answer = dlg.DoModal();
        if (answer != IDOK) return;
        mode = editor::g_nPasteMode = std::clamp(dlg.m_nPasteMode, 0, 3);
        if (lowDepth) g_settings.DitheringWhileCopyNewformatIcon = dlg.m_bDithering;
        g_settings.ShowPasteOptions = dlg.m_bDontPrompt ? 0 : 1;
    } else {
        mode = (selection && !(f->m_pFloatImage && f->m_pFloatMask)) ? PASTE_SELECTION_FIT : PASTE_EDITOR_1TO1;
    }
    int paletteChoice = PASTE_PALETTE_KEEP;
    if (f->m_nBitCount == 8 && !IsAnimated()) {
        paletteChoice = editor::UnaskedPastePaletteChoice();
        if (g_settings.ShowPaletteOptions) {
            int choice = editor::g_nPastePaletteChoice;
            if (choice == PASTE_PALETTE_TAKE && !info.indexed) choice = PASTE_PALETTE_RECALCULATE;
            int dontPrompt = 0;
            if (!editor::AskPastePalette(this, info.indexed, choice, dontPrompt)) return;
            editor::g_nPastePaletteChoice = paletteChoice = choice;
            g_settings.ShowPaletteOptions = dontPrompt ? 0 : 1;
        }
    }
    PackedDib fitted;
    DibInfo size;
    bool pasted = false;
    const auto paste = [&] {
        // The colours of an 8-bit picture, which its fitted copy no longer holds.
        const Palette own = fitted && size.bitCount == 8 ? MakeDibPalette(dib) : Palette{};
        if (m_nTool != TOOL_SELECTION) m_nTool = TOOL_SELECTION;
        MergeFloatingSelection(f);
        BeginBusyCursor(false);
        doc->PushUndo(m_nCurrentImage);
        // A failed paste keeps the selection it found and says so.
        const Rect oldRect = f->m_rcSelection;
        const bool oldActive = f->m_bSelectionActive;
        const PackedDib& picture = fitted ? fitted : dib;
        pasted = info.dib32 ? f->PasteAlphaDib(mode, picture, paletteChoice, info.hasPalette ? &palette : nullptr)
                            : f->PasteDib(mode, picture, paletteChoice, nullptr, own.IsNull() ? nullptr : &own);
        if (!pasted) {
            f->m_pFloatImage.reset();
            f->m_pFloatMask.reset();
            f->m_rcSelection = oldRect;
            f->m_bSelectionActive = oldActive;
        }
        SetModified(true);
        InvalidateView();
        RefreshViews();
        EndBusyCursor();
    };
    // A large picture is fitted beside the window (see InsertDib), and pasted with input still
    // held; Esc leaves the cursor as it was.
    if ((mode == PASTE_EDITOR_FIT || mode == PASTE_SELECTION_FIT) && GetDibInfo(dib, size)) {
        const Rect area = f->PasteArea(mode, size.width, size.height);
        if (!RunStoppableWork(
                this, [&] { fitted = FitPictureForPaste(dib, area.right - area.left + 1, area.bottom - area.top + 1); }, 1,
                paste))
            return;
    } else {
        paste();
    }
    if (!pasted) AppMessageBox(editor::Text(55990), MB_ICONEXCLAMATION);
}

void CCursorView::OnCopyAlphaAsMask() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    const CCursorObject* f = GetCurrentObject();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!doc || !f || f->m_nBitCount != 32 || !clipboard) return;
    PackedDib mask = doc->GetAlphaAsMaskDib(m_nCurrentImage);
    if (!mask) return;
    BeginBusyCursor(false);
    // Offered as a picture too, which every reader of pictures takes (Paste as a New Image).
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), editor::PngBytes(mask));
    data->setImageData(orv::ui::DibToQImage(mask, orv::ui::DibAlpha::opaque));
    clipboard->setMimeData(data);
    EndBusyCursor();
}

void CCursorView::OnPasteMaskAsAlpha() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    const CCursorObject* f = GetCurrentObject();
    if (!doc || !f || f->m_nBitCount != 32) return;
    orv::ui::PictureRefusal refusal;
    const PackedDib mask = editor::ReadClipboardImage(editor::ClipboardData(), refusal);
    if (!mask) {
        if (refusal.IsSet())
            refusal.Tell();
        else
            QApplication::beep();
        return;
    }
    BeginBusyCursor(false);
    doc->PushUndo(m_nCurrentImage);
    doc->SetAlphaFromMaskDib(mask, m_nCurrentImage);
    SetModified(true);
    InvalidateView();
    RefreshViews();
    EndBusyCursor();
}

void CCursorView::MergeFloatingSelection(CCursorObject* f) {
    if (f->m_bSelectionActive && f->m_pFloatImage && f->m_pFloatMask) {
        const Rect& s = f->m_rcSelection;
        f->ComposeFloating(s.left, s.top, s.right, s.bottom, f->m_bmpImage, f->m_bmpMask, f->m_pFloatImage.get(),
                           f->m_pFloatMask.get(), g_settings.TransparentCopy != 0, orv::CursorBackgroundColor(), false,
                           f->m_bBehindImage);
    }
    f->m_pFloatImage.reset();
    f->m_pFloatMask.reset();
}

void CCursorView::RegisterClipboardCommands() {
    addCommand(kCmdCopy, [this] { OnEditCopy(); });
    addUpdate(kCmdCopy, [](CCmdUI& ui) { ui.Enable(); });
    addCommand(kCmdCut, [this] { OnEditCut(); });
    addUpdate(kCmdCut, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        ui.Enable(f && f->m_bSelectionActive);
    });
    addCommand(kCmdPaste, [this] { OnEditPaste(); });
    addUpdate(kCmdPaste, [](CCmdUI& ui) { ui.Enable(editor::ClipboardOffersPaste(editor::ClipboardData())); });
    addCommand(kCmdCopyAlphaAsMask, [this] { OnCopyAlphaAsMask(); });
    addUpdate(kCmdCopyAlphaAsMask, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        ui.Enable(f && f->m_nBitCount == 32);
    });
    addCommand(kCmdPasteMaskAsAlpha, [this] { OnPasteMaskAsAlpha(); });
    addUpdate(kCmdPasteMaskAsAlpha, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        const QMimeData* data = editor::ClipboardData();
        ui.Enable(f && f->m_nBitCount == 32 && data && editor::OffersImage(data));
    });
}
