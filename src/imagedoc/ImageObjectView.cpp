/*
 * Edits the layers of an image project and keeps three things in step: the image's layer vector,
 * the layers list beside the view, and the composite shown as the picture. Pictures from drops,
 * file lists and the clipboard end in AddDibAsLayer, while moves, copies and deletions work on the
 * vector or through the document. Layers count from the bottom and rows from the top, so with n
 * layers, row r is layer n - 1 - r; m_nLayer holds the current layer. Edits that change the number
 * or order of layers set m_nLayer first and then call LayerChanged, which refills the list,
 * recomposes and marks the document modified. Changes of pixels or visibility need only
 * RefreshImage and SetModified.
 */
#include "imagedoc/ImageObjectView.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QMdiArea>
#include <QMimeData>

#include <algorithm>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "image/ClipboardBlocks.h"
#include "imagedoc/DroppedPicture.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/ImageObjectLayersBar.h"
#include "platform/CmdUI.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "cursor/FilePreview.h"
#include "ui/DibImage.h"
#include "ui/DragRecord.h"
#include "ui/ClipboardFormats.h"
#include "ui/MessageBox.h"
#include "ui/PictureImport.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

namespace {

constexpr int kObjCmdPaste = 33065, kObjCmdPasteAlt = 57637, kObjCmdDeleteLayer = 33350, kObjCmdBarLeft = 32865,
              kObjCmdBarRight = 32866, kObjCmdAddToLibrarian = 32770;

// The image view's commands that keep working on the composite: display, zoom, modes, reading
// commands and printing. Every other command of the image view edits the picture and is disabled.
bool IsCompositeCommand(int id) {
    // This is a list of what is allowed: a command of CDibView missing here is neither run nor
    // enabled in a project window.
    static constexpr int kIds[] = {32971, 32972, 33039, 33040, 33041, 33259, 33008, 32868, 32867, 33149, 57607,
                                   32900, 57609, 32833, 57634, 33364, 32862, 33325, 33112, 32970};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

bool ClipboardHasPicture() {
    // Asked at every update: never a wait on the program that offers the clipboard.
    return orv::ui::ClipboardOffersFormat(g_cfDib32) || orv::ui::ClipboardOffersPicture();
}

// Hidden layers are not drawn by a recompose; their rows still show them.
void BuildRowBitmaps(CLayeredImage& image) {
    // Only missing bitmaps are built. A layer whose pixels change needs its own BuildBitmap call,
    // as in ReplaceLayerPixels.
    for (const auto& layer : image.m_layers)
        if (!layer->m_dib) layer->BuildBitmap();
}

}  // namespace

// Names are compared with those of the image that receives the copy, which may not be the source's
// image. If the loaded word were "copy", a layer "Sky" would give "Sky copy", then "Sky copy 2",
// up to "Sky copy 999". With all of them taken the source's name comes back unchanged, so a name
// is not guaranteed to be unique.
std::string MakeLayerCopyName(const CLayeredImage& image, const std::string& source) {
    const std::string base = source + " " + orv::LoadString(55963);
    auto taken = [&image](const std::string& name) {
        return std::any_of(image.m_layers.begin(), image.m_layers.end(),
                           [&name](const auto& layer) { return layer->m_strName == name; });
    };
    if (!taken(base)) return base;
    for (int attempt = 2; attempt <= 999; ++attempt) {
        const std::string name = base + " " + std::to_string(attempt);
        if (!taken(name)) return name;
    }
    return source;
}

CImageObjectView::CImageObjectView() { setAcceptDrops(true); }

// One local file among the URLs is enough, and its content is not looked at. Null data gives
// false.
bool CImageObjectView::AcceptsPictureFiles(const QMimeData* data) {
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Returns whether at least one file became a layer during the drop itself. Files left to the
// queued call do not count, so the result can be false although layers still follow.
bool CImageObjectView::AddPictureFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data ? data->urls() : QList<QUrl>())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return false;
    // The pictures that read become layers now, so that the drop can answer what it took.
    bool added = false;
    QStringList unread;
    for (const QString& path : files) {
        CDIB dib;
        // AddDibAsLayer stands on the left of || on purpose: with the operands swapped, no file
        // after the first success would be added.
        if (LoadFilePreviewDib(orv::ToStdString(path), dib) && !dib.IsEmpty()) added = AddDibAsLayer(dib) || added;
        else unread << path;
    }
    // The load-error question about the others comes once the drop has ended: it must not hold
    // the other program's drag.
    if (!unread.isEmpty())
        QMetaObject::invokeMethod(this, [this, unread] {
            // This runs later from the event loop. The view is the call's context object, so Qt
            // discards the call if the view is destroyed before then.
            for (QString path : unread) {
                CDIB dib;
                if (LoadDroppedPicture(path, dib)) AddDibAsLayer(dib);
            }
        }, Qt::QueuedConnection);
    return added;
}

void CImageObjectView::dragEnterEvent(QDragEnterEvent* event) { AnswerDrop(event, AcceptsPictureFiles(event->mimeData())); }

void CImageObjectView::dropEvent(QDropEvent* event) { AnswerDrop(event, AddPictureFiles(event->mimeData())); }

uint32_t CImageObjectView::identify(int message) const {
    return message == VTM_IDENTIFYIMAGEVIEW ? DropAnswer::kImageView : 0;
}

// Takes a drag from the program's own file lists. Unlike AddPictureFiles it loads each file with
// its prompts at once, since no other program waits for the answer.
bool CImageObjectView::ReceiveDrop() {
    // Every dragged file becomes a layer, as files dropped from another program do; one that does
    // not read is named by the load-error prompt, and the others are still taken.
    QStringList files;
    for (const QString& file : g_dragRecord.dragFiles)
        if (QFileInfo(file).isFile()) files << file;
    // Falls back to the single recorded path when none of the dragged entries is an existing file.
    if (files.isEmpty()) files << g_dragRecord.strDropFilePath;
    bool added = false;
    for (QString path : files) {
        CDIB dib;
        if (LoadDroppedPicture(path, dib) && AddDibAsLayer(dib)) added = true;
    }
    if (!added) return false;
    if (CImageObjectLayersBar* bar = GetLayersListBox()) bar->List()->setFocus();
    return true;
}

// Leads from a list widget to its bar by going through the windows of this view's MDI area. The
// widget is only compared, so a pointer to some other kind of widget simply finds nothing. The row
// drag uses this to reach another project's list.
CImageObjectLayersBar* CImageObjectView::FindLayersList(const QWidget* list) const {
    CMDIChildWnd* frame = GetParentFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || !list) return nullptr;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* child = dynamic_cast<CMDIChildWnd*>(sub);
        auto* view = child ? dynamic_cast<CImageObjectView*>(child->GetActiveView()) : nullptr;
        CImageObjectLayersBar* bar = view ? view->GetLayersListBox() : nullptr;
        if (bar && bar->List() == list) return bar;
    }
    return nullptr;
}

CImageObjectDoc* CImageObjectView::GetObjectDoc() const { return dynamic_cast<CImageObjectDoc*>(GetDocument()); }

// Null without a project document or when the document has no such image; the editing methods
// check for it before they touch layers.
CLayeredImage* CImageObjectView::CurrentImage() const {
    CImageObjectDoc* doc = GetObjectDoc();
    return doc ? doc->GetImage(m_nImage) : nullptr;
}

// Null while the frame has not yet created its bar, so callers must test it.
CImageObjectLayersBar* CImageObjectView::GetLayersListBox() const {
    auto* frame = dynamic_cast<CImageObjectFrame*>(GetParentFrame());
    return frame ? frame->LayersBar() : nullptr;
}

// Row -1 makes the bottom layer the current one, both in the list and in m_nLayer.
void CImageObjectView::PrepareFirstDisplay() {
    if (!CurrentImage()) return;
    FillLayersList(-1);
    if (CImageObjectLayersBar* bar = GetLayersListBox()) bar->show();
}

bool CImageObjectView::onCommand(int id) {
    // The librarian takes flat pictures: adding one would re-point the project at it and lose
    // its layers, so the command stays disabled here.
    if (id == kObjCmdAddToLibrarian) return true;
    if (id == kObjCmdPaste || id == kObjCmdPasteAlt) {
        OnPaste();
        return true;
    }
    if (id == kObjCmdDeleteLayer) {
        DeleteCurrentLayer(true);
        return true;
    }
    if (id == kObjCmdBarLeft || id == kObjCmdBarRight) {
        const bool left = id == kObjCmdBarLeft;
        // The setting is shared, but only this window's bar moves now; windows opened later read
        // it in OnCreateFrame.
        g_settings.PosDibLayersBar = left ? 0 : 1;
        if (auto* frame = dynamic_cast<CImageObjectFrame*>(GetParentFrame())) frame->PlaceBar(left);
        return true;
    }
    // The check comes first so that an editing command of the image view never reaches CDibView,
    // where it would work on the composite instead of a layer.
    return IsCompositeCommand(id) && CDibView::onCommand(id);
}

// Must agree with onCommand and hasCommandHandler on the ids handled. Returning true means the
// state has been set here; false leaves the command to others.
bool CImageObjectView::onUpdateCommand(int id, CCmdUI& ui) {
    if (id == kObjCmdAddToLibrarian) {
        ui.Enable(false);
        return true;
    }
    if (id == kObjCmdPaste || id == kObjCmdPasteAlt) {
        ui.Enable(ClipboardHasPicture());
        return true;
    }
    if (id == kObjCmdDeleteLayer) {
        CLayeredImage* image = CurrentImage();
        // Matches DeleteCurrentLayer, which refuses to remove the only layer.
        ui.Enable(image && image->m_layers.size() > 1);
        return true;
    }
    if (id == kObjCmdBarLeft || id == kObjCmdBarRight) {
        CImageObjectLayersBar* bar = GetLayersListBox();
        ui.Enable(bar && bar->isVisible());
        // The item is checked when both comparisons agree. With the setting at 0, the left command
        // gives true == true and is checked, and the right one gives true == false and is not.
        // Values other than 0 count as right.
        ui.SetCheck((g_settings.PosDibLayersBar == 0) == (id == kObjCmdBarLeft) ? 1 : 0);
        return true;
    }
    if (IsCompositeCommand(id)) return CDibView::onUpdateCommand(id, ui);
    // The base class is asked by name because this class's own hasCommandHandler already denies
    // the editing commands. Those are disabled below, while ids the image view does not know are
    // passed on.
    if (!CDibView::hasCommandHandler(id)) return false;
    ui.Enable(false);
    return true;
}

bool CImageObjectView::hasCommandHandler(int id) const {
    if (id == kObjCmdPaste || id == kObjCmdPasteAlt || id == kObjCmdDeleteLayer || id == kObjCmdBarLeft ||
        id == kObjCmdBarRight || id == kObjCmdAddToLibrarian)
        return true;
    return IsCompositeCommand(id) && CDibView::hasCommandHandler(id);
}

// A negative row selects the bottom layer and sets m_nLayer to 0. For other rows the caller must
// have set m_nLayer to match, because Fill does not report its selection back. Without layers the
// list is emptied and m_nLayer stays as it is.
void CImageObjectView::FillLayersList(int row) {
    CImageObjectLayersBar* bar = GetLayersListBox();
    CLayeredImage* image = CurrentImage();
    if (!image || image->m_layers.empty()) {
        if (bar) bar->Fill(nullptr, -1);
        return;
    }
    BuildRowBitmaps(*image);
    const int n = static_cast<int>(image->m_layers.size());
    if (row < 0) {
        row = n - 1;
        m_nLayer = 0;
    }
    if (bar) bar->Fill(image, row);
}

// With 4 layers, row 1 gives layer 2. When no row is current, the -1 is clamped to row 0, so the
// top layer becomes the current one.
void CImageObjectView::SyncCurrentLayer() {
    CImageObjectLayersBar* bar = GetLayersListBox();
    if (!bar || bar->RowCount() == 0) return;
    const int n = bar->RowCount();
    const int row = std::clamp(bar->CurrentRow(), 0, n - 1);
    m_nLayer = n - row - 1;
}

// The composite must be rebuilt before SyncComposite hands it to the document, and only then is
// the view refreshed. The list's rows are repainted but not refilled, so the selection stays.
void CImageObjectView::RefreshImage() {
    CImageObjectDoc* doc = GetObjectDoc();
    CLayeredImage* image = CurrentImage();
    if (!doc || !image) return;
    image->Recompose();
    BuildRowBitmaps(*image);
    doc->SyncComposite();
    if (CImageObjectLayersBar* bar = GetLayersListBox()) bar->List()->viewport()->update();
    // The first layer of a project without layers gives it its size.
    RefreshAfterChange();
}

// To be called after the layer vector and m_nLayer have changed. The list is refilled first, so
// that its model is reset to the new rows before the recompose repaints it.
void CImageObjectView::LayerChanged(int row) {
    FillLayersList(row);
    RefreshImage();
    SetModified(true);
}

// The target is a gap between layers, 0 to n, counted while the layer is still in place. Taking
// out a lower layer shifts the gaps above it down by one: with 4 layers, from 1 to gap 3 gives
// index 2, shown in row 1, while from 3 to gap 1 keeps index 1. Gaps 1 and 2 both leave layer 1
// where it is, so they return false.
bool CImageObjectView::MoveLayer(int from, int to) {
    CLayeredImage* image = CurrentImage();
    if (!image || from == to) return false;
    const int n = static_cast<int>(image->m_layers.size());
    const int d = from < to ? to - 1 : to;
    // A layer dropped just above itself stays where it is; nothing is marked changed.
    if (from < 0 || from >= n || to < 0 || to > n || d == from) return false;
    // Moving the pointer out leaves an empty entry, which is erased at once, before the image is
    // used again.
    auto layer = std::move(image->m_layers[static_cast<size_t>(from)]);
    image->m_layers.erase(image->m_layers.begin() + from);
    image->m_layers.insert(image->m_layers.begin() + d, std::move(layer));
    m_nLayer = d;
    LayerChanged(n - d - 1);
    return true;
}

bool CImageObjectView::DuplicateLayer(int layer, int index) {
    CLayeredImage* image = CurrentImage();
    const CImageLayer* source = image ? image->GetLayer(layer) : nullptr;
    return source && DuplicateLayer(*source, index);
}

// The source may belong to another project's image, as in a drag between two windows; the copy
// always goes into this view's image. Index runs from 0 (bottom) to n (top).
bool CImageObjectView::DuplicateLayer(const CImageLayer& source, int index) {
    CLayeredImage* image = CurrentImage();
    const int n = image ? static_cast<int>(image->m_layers.size()) : 0;
    if (!image || index < 0 || index > n) return false;
    auto copy = std::make_unique<CImageLayer>(source);
    // A copy starts visible and unlinked whatever the state of its source.
    copy->m_bVisible = true;
    copy->m_bLinked = 0;
    copy->m_strName = MakeLayerCopyName(*image, source.m_strName);
    image->m_layers.insert(image->m_layers.begin() + index, std::move(copy));
    m_nLayer = index;
    // The vector now holds n + 1 layers, so the row is (n + 1) - 1 - index. For example, index 3
    // above 3 layers gives row 0, the top.
    LayerChanged(n - index);
    return true;
}

// Returns false before anything is redrawn or marked modified when there is no current layer or it
// does not accept the pixels.
bool CImageObjectView::ReplaceLayerPixels(const PackedDib& dib) {
    CLayeredImage* image = CurrentImage();
    CImageLayer* layer = image ? image->GetLayer(m_nLayer) : nullptr;
    if (!layer || !layer->SetPixelsFromDib(dib)) return false;
    layer->BuildBitmap();
    RefreshImage();
    SetModified(true);
    return true;
}

bool CImageObjectView::AddLayerFromDib(const PackedDib& dib) {
    CImageObjectDoc* doc = GetObjectDoc();
    CLayeredImage* image = CurrentImage();
    if (!doc || !image) return false;
    const int n = static_cast<int>(image->m_layers.size());
    // The new layer goes directly above the current one. The clamp covers an image without layers,
    // where 0 + 1 is brought back to 0.
    const int index = std::clamp(m_nLayer + 1, 0, n);
    if (!doc->AddLayer(m_nImage, index, &dib, 0, 0)) return false;
    m_nLayer = index;
    LayerChanged(n - index);
    return true;
}

// Works on a copy, so the caller's picture keeps its depth. The depth is tested again after the
// conversion, and a picture that did not reach 32 bits is refused.
bool CImageObjectView::AddDibAsLayer(const CDIB& dib) {
    if (dib.IsEmpty() || dib.GetBitCount() == 0) return false;
    CDIB deep(dib);
    if (deep.GetBitCount() != 32) deep.ConvertTo32(false, 0);
    if (deep.GetBitCount() != 32) return false;
    CLayeredImage* image = CurrentImage();
    const CImageLayer* current = image ? image->GetLayer(m_nLayer) : nullptr;
    // An empty current layer is filled instead of getting a new layer above it.
    if (current && current->IsEmpty()) return ReplaceLayerPixels(deep.m_hDIB);
    return AddLayerFromDib(deep.m_hDIB);
}

// Tries the program's own format first and the general picture formats only if that gives nothing.
// The wait cursor is taken away before a message appears.
void CImageObjectView::OnPaste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CDIB dib;
    // Any program can put a block under the program's own name: it is taken only when its
    // header matches its bytes, else the picture offered beside it is.
    if (data->hasFormat(g_cfDib32)) {
        const QByteArray bytes = data->data(g_cfDib32);
        dib.Attach(DecodeDib32Block(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    }
    orv::ui::PictureRefusal refusal;
    if (dib.IsEmpty()) dib.Attach(orv::ui::QImageToDib(orv::ui::ImageFromMimeData(data, &refusal), true));
    const bool added = AddDibAsLayer(dib);
    QApplication::restoreOverrideCursor();
    // A picture that was read but could not be added ends without a message, since the texts below
    // are about an unreadable or missing one.
    if (!added && dib.IsEmpty()) {
        // A picture offered but not taken is told with its size and the reason.
        if (refusal.IsSet()) refusal.Tell();
        else AfxMessageBox(QStringLiteral("The clipboard holds no picture that can be pasted."), MB_ICONEXCLAMATION);
    }
}

// Deletes m_nLayer unless it is the only layer. Passing false for ask skips the question.
bool CImageObjectView::DeleteCurrentLayer(bool ask) {
    CImageObjectDoc* doc = GetObjectDoc();
    CLayeredImage* image = CurrentImage();
    const CImageLayer* layer = image ? image->GetLayer(m_nLayer) : nullptr;
    if (!doc || !layer || image->m_layers.size() < 2) return false;
    if (ask && AfxMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(55964), {layer->m_strName})),
                             MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const int n = static_cast<int>(image->m_layers.size());
    const int row = n - m_nLayer - 1;
    if (!doc->DeleteLayer(m_nImage, m_nLayer)) return false;
    // n is still the old count, so n - 2 is both the last row and the top index afterwards. The
    // selection keeps its row where it can: of 3 layers, deleting the top one (row 0) selects row
    // 0, now layer 1; deleting the bottom one (row 2) selects row 1, which is layer 0.
    const int newRow = std::min(row, n - 2);
    m_nLayer = n - 2 - newRow;
    LayerChanged(newRow);
    return true;
}

// Takes a layer index, not a row, and leaves m_nLayer alone. The rows stay the same, so the list
// is only repainted by RefreshImage and keeps its selection and scroll position.
void CImageObjectView::ToggleLayerVisible(int index) {
    CLayeredImage* image = CurrentImage();
    CImageLayer* layer = image ? image->GetLayer(index) : nullptr;
    if (!layer) return;
    layer->m_bVisible = !layer->m_bVisible;
    RefreshImage();
    SetModified(true);
}
