// The cursor view's format and frame commands: new, proposed and removed image formats of a
// static cursor; new, removed, reordered frames, their durations and the title and author of an
// animated cursor. Each keeps the document, the lists, the combo box and the view states in step.

#include <QApplication>
#include <QComboBox>

#include <algorithm>

#include "settings/AppSettings.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/NewCursorRequest.h"
#include "editor/CursorEditCommands.h"
#include "editor/CursorView.h"
#include "editor/DialAddFrames.h"
#include "editor/DialAddImageFormat.h"
#include "editor/DialFrameDuration.h"
#include "editor/DialRemoveFrames.h"
#include "platform/MDIChildWnd.h"
#include "editor/DialRemoveImageFormat.h"
#include "editor/DialStaticCursorFromImage.h"
#include "editor/DialTitleAuthor.h"
#include "editor/EditorStrings.h"
#include "editor/FormatListBars.h"
#include "editor/NewProjectControls.h"
#include "editor/NewProjectRequests.h"
#include "platform/CmdUI.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace editor {

// Keeps the choices of the new format dialog from one opening to the next. OnNewImageFormat and
// OnCreateProposedFormat share it, and both let the document replace size and depth with a missing
// format first.
NewFormatValues g_newFormat;
// Holds the last entries of the add frames dialog. OnAddFrames stores them even after a cancel.
AddFramesValues g_addFrames;

// Gives the side of a square format for a size index. The result 0, for example for index 6, means
// that no preset applies, and the callers then take the custom width and height.
int NewFormatSide(int sizeIndex) {
    static const int sides[6] = {32, 16, 48, 64, 96, 128};
    return sizeIndex >= 0 && sizeIndex < 6 ? sides[sizeIndex] : 0;
}

// The same scheme with another table: index 4 is 72 here but 96 in NewFormatSide, so an index has
// to be read with the function meant for it.
int StandardFormatSide(int sizeIndex) {
    static const int sides[6] = {32, 16, 48, 64, 72, 96};
    return sizeIndex >= 0 && sizeIndex < 6 ? sides[sizeIndex] : 0;
}

// Any index outside the table gives 4 bits. Index 2 is the 8-bit entry, which is why callers pass
// depth == 2 as the indexed flag.
int DepthOfIndex(int depthIndex) {
    static const int depths[5] = {32, 24, 8, 4, 1};
    return depthIndex >= 0 && depthIndex < 5 ? depths[depthIndex] : 4;
}

// Position 1 inserts before the anchor, any other value after it, and -1 means append. With 3
// frames and anchor 2, position 1 gives 2, while inserting after gives 3, which is past the end
// and becomes -1.
int AddFramesInsertIndex(int anchor, int position, int frameCount) {
    const int at = position == 1 ? anchor : anchor + 1;
    return at >= frameCount ? -1 : std::max(at, 0);
}

int IncreasedRate(int rate) {
    // Never past what Set Frame Duration and Add New Frames take; a longer rate read from a file
    // stays as it is.
    return rate >= newproject::kMaxJiffies ? rate : rate + 1;
}

// Width, height and depth together identify a format. The index of the first match is returned, or
// -1 if the document has none.
int IndexOfFormat(const CCursorDoc& doc, int width, int height, int bits) {
    for (int i = 0; i < doc.GetImageCount(); ++i) {
        const CCursorObject* f = doc.GetImage(i);
        if (f->m_nWidth == width && f->m_nHeight == height && f->m_nBitCount == bits) return i;
    }
    return -1;
}

// Adds the formats whose flag is set, where the position of a flag is the row in
// StandardFromImageFormats. It returns how many were really added; a missing source gives 0.
int AddStandardFormats(CCursorDoc& doc, int source, const std::array<int, 16>& flags, bool dither) {
    const CCursorObject* from = doc.GetImage(source);
    if (!from) return 0;
    // These values are copied before anything is added, because they are how the loop finds the
    // source again.
    const int width = from->m_nWidth, height = from->m_nHeight, bits = from->m_nBitCount;
    int added = 0;
    for (size_t row = 0; row < flags.size(); ++row) {
        const StandardFromImageFormat& f = StandardFromImageFormats[row];
        // A format that already exists is passed over, so neither the source nor any other image
        // is added twice.
        if (!flags[row] || IndexOfFormat(doc, f.width, f.height, f.bitCount) >= 0) continue;
        // The source moves while the formats are sorted in.
        const int at = IndexOfFormat(doc, width, height, bits);
        CResizeFilterScope filter;
        // A depth of 8 bits also sets the indexed flag. Only additions that succeed are counted.
        if (doc.AddFormat(f.width, f.height, f.bitCount, f.bitCount == 8, at, dither)) ++added;
    }
    return added;
}

}  // namespace editor

// ---------------------------------------------------------------------------------------------
// Formats

void CCursorView::RebuildFormatViewStates() {
    CCursorDoc* doc = GetDoc();
    if (!doc || IsAnimated()) return;
    // Builds one view state for each format, in the document's order. Old states are matched by
    // size and depth and not by index, so a format keeps its state when others are added or
    // removed around it, and the state of a removed format disappears.
    std::vector<FormatViewState> states;
    for (int i = 0; i < doc->GetImageCount(); ++i) {
        const CCursorObject* f = doc->GetImage(i);
        auto same = std::find_if(m_formatViewState.begin(), m_formatViewState.end(), [f](const FormatViewState& s) {
            return s.nWidth == f->m_nWidth && s.nHeight == f->m_nHeight && s.nBitCount == f->m_nBitCount;
        });
        FormatViewState s;
        if (same != m_formatViewState.end()) {
            s = *same;
        } else {
            // A format without an earlier state starts with the defaults of FormatViewState and
            // only gets its identity filled in.
            s.nWidth = f->m_nWidth, s.nHeight = f->m_nHeight, s.nBitCount = f->m_nBitCount;
        }
        states.push_back(s);
    }
    // The old list is replaced at the end, since the loop still searches it.
    m_formatViewState = std::move(states);
}

// Makes a format current and brings the combo box, the list and the view in line with it. It does
// not store the view state of the format being left; callers that want to keep it call
// SaveFormatViewState first.
void CCursorView::SelectFormat(int index) {
    m_nCurrentImage = index;
    RestoreFormatViewState();
    if (QComboBox* combo = GetFormatCombo()) {
        // Blocked signals keep setCurrentIndex from announcing a change, so the update cannot
        // start another selection. The list below is treated in the same way.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }
    if (CIconFormatListBox* list = GetFormatListBox()) {
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
    }
    OnUpdate(nullptr, 0, nullptr);
}

// Adds a format and shows it. The result is true only for a real addition: an existing format is
// selected but gives false. A source of -1 means that the new image is not based on another one.
bool CCursorView::AddFormatAndSelect(int width, int height, int bits, bool indexed, int source, bool dither) {
    CCursorDoc* doc = GetDoc();
    if (!doc) return false;
    // An existing format is never added twice: say so and show it.
    if (const int existing = FindFormat(width, height, bits); existing >= 0) {
        AppMessageBox(editor::Text(55315, {doc->GetImage(existing)->m_strName}), MB_ICONASTERISK);
        if (existing != m_nCurrentImage) {
            SaveFormatViewState();
            SelectFormat(existing);
        }
        RefreshImageLists();
        return false;
    }
    // The state is saved while m_nCurrentImage still points to the old format; adding may shift
    // the indexes.
    SaveFormatViewState();
    if (!doc->AddFormat(width, height, bits, indexed, source, dither)) return false;
    SetModified(true);
    FillImageList();
    // The states have to match the new order before SelectFormat restores one of them. The new
    // format's place is not known beforehand, so it is looked up by size and depth.
    RebuildFormatViewStates();
    SelectFormat(FindFormat(width, height, bits));
    RefreshImageLists();
    return true;
}

void CCursorView::OnNewImageFormat() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc || IsAnimated()) return;
    editor::NewFormatValues& v = editor::g_newFormat;
    // The dialog opens with a format the document lacks; size and depth remembered from the last
    // time are overwritten.
    doc->FindMissingFormatIndexes(v.size, v.depth);
    CDialAddImageFormat dlg(this);
    dlg.m_nSize = v.size;
    dlg.m_nColors = v.depth;
    dlg.m_nCustomWidth = v.customWidth;
    dlg.m_nCustomHeight = v.customHeight;
    dlg.m_bSquare = v.square;
    dlg.m_bBasedOnImage = v.basedOnImage;
    dlg.m_bDithering = g_settings.DitheringWhileCopyNewformatIcon;
    dlg.m_pDoc = doc;
    // The dialog gets plain pointers to images that the document keeps owning.
    for (int i = 0; i < doc->GetImageCount(); ++i) dlg.m_formats.push_back(doc->GetImage(i));
    dlg.m_nSourceFormat = m_nCurrentImage;
    if (dlg.DoModal() != IDOK) return;
    v = {dlg.m_nSize, dlg.m_nColors, dlg.m_nCustomWidth, dlg.m_nCustomHeight, dlg.m_bSquare, dlg.m_bBasedOnImage};
    g_settings.DitheringWhileCopyNewformatIcon = dlg.m_bDithering;
    const int side = editor::NewFormatSide(v.size);
    // Size index 2 gives 48 by 48; an index without a preset gives side 0 and so the custom width
    // and height.
    const int width = side ? side : v.customWidth;
    const int height = side ? side : v.customHeight;
    const int bits = editor::DepthOfIndex(v.depth);
    const int source = v.basedOnImage ? dlg.m_nSourceFormat : -1;
    AddFormatAndSelect(width, height, bits, v.depth == 2, source, dlg.m_bDithering != 0);
}

void CCursorView::OnCreateProposedFormat() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    editor::NewFormatValues& v = editor::g_newFormat;
    doc->FindMissingFormatIndexes(v.size, v.depth);
    if (IsAnimated()) return;
    const int side = editor::StandardFormatSide(v.size);
    // This path shows no dialog, so a side of 0 falls back to the custom size last confirmed in
    // the new format dialog. The current image is used as the source.
    const int width = side ? side : v.customWidth;
    const int height = side ? side : v.customHeight;
    AddFormatAndSelect(width, height, editor::DepthOfIndex(v.depth), v.depth == 2, m_nCurrentImage,
                       g_settings.DitheringWhileCopyNewformatIcon != 0);
}

void CCursorView::OnAddSeveralFormats() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f || IsAnimated()) return;
    CDIB square;
    f->GetDibWithAlpha(square, true);
    square.MakeSquare();
    // Without a usable square picture the command ends before any global state has been touched.
    if (square.IsEmpty()) return;
    // The request receives its own duplicate, so it does not depend on the local bitmap.
    NewCursorRequest.m_pSourceImage = DuplicateDib(square.m_hDIB);
    // The flag and the source picture are global and meant for this one dialog. Both are reset
    // below before the answer is looked at, so a cancel leaves nothing behind.
    AddFormatsFromImageMode = true;
    int answer = IDCANCEL;
    std::array<int, 16> flags{};
    {
        CResizeFilterScope filter;
        CDialStaticCursorFromImage dlg(NewCursorRequest.m_pSourceImage, this);
        answer = RunStaticCursorFromImageDialog(dlg);
        // The choices are copied out because the dialog is destroyed at the end of this block.
        flags = dlg.m_bFormat;
    }
    AddFormatsFromImageMode = false;
    NewCursorRequest.m_pSourceImage.Reset();
    if (answer != IDOK) return;
    // The current format is remembered by its values, since its index can change while new formats
    // are sorted in. It is selected again afterwards.
    const int width = f->m_nWidth, height = f->m_nHeight, bits = f->m_nBitCount;
    SaveFormatViewState();
    editor::AddStandardFormats(*doc, m_nCurrentImage, flags, g_settings.ApplyDitheringToCreateCursorFromImage != 0);
    FillImageList();
    RebuildFormatViewStates();
    SelectFormat(FindFormat(width, height, bits));
    SetModified(true);
    RefreshImageLists();
}

void CCursorView::OnRemoveImageFormat() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    // The last remaining format cannot be removed; the command's updater uses the same limit.
    if (!doc || !f || IsAnimated() || doc->GetImageCount() < 2) return;
    QWidget* focus = QApplication::focusWidget();
    CDialRemoveImageFormat dlg(this);
    dlg.m_strFormatName = orv::ToQString(f->m_strName);
    const int answer = dlg.DoModal();
    if (answer == IDYES) {
        // Erasing destroys the image that f points to, so f must not be used from here on.
        doc->m_arrImages.erase(doc->m_arrImages.begin() + m_nCurrentImage);
        SetModified(true);
        FillImageList();
        RebuildFormatViewStates();
        // The index stays, which selects the format that moved up into the gap. If the last of
        // three was removed, index 2 becomes 1.
        SelectFormat(std::min(m_nCurrentImage, doc->GetImageCount() - 1));
        RefreshImageLists();
    }
    if (focus) focus->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Frames

namespace {

// Makes a new frame with the size, depth, alpha and 8-bit flag of the given one, but without
// copying its pixels.
std::unique_ptr<CCursorObject> EmptyFrameLike(const CCursorObject& like) {
    auto frame = std::make_unique<CCursorObject>(like.m_nBitCount, like.m_nWidth, like.m_nHeight, 0, like.m_bAlpha);
    frame->m_b8Bit = like.m_b8Bit;
    return frame;
}

}  // namespace

// Has to run after every change to the number or order of frames. It refills the list, selects the
// given rows and makes the first of them the current image.
void CCursorView::RefillFrames(const std::vector<int>& selected) {
    CAniFrameListBox* list = GetFrameListBox();
    CCursorDoc* doc = GetDoc();
    if (!list || !doc) return;
    list->Fill(doc->GetImageCount());
    list->SelectRows(selected);
    if (!selected.empty()) m_nCurrentImage = selected.front();
    // The inner max keeps the upper bound at 0 for an empty document; std::clamp requires that it
    // does not lie below the lower one.
    m_nCurrentImage = std::clamp(m_nCurrentImage, 0, std::max(0, doc->GetImageCount() - 1));
    OnUpdate(nullptr, 0, nullptr);
    // The caption names the first frame's size and depth.
    if (CMDIChildWnd* frame = GetParentFrame()) frame->OnUpdateFrameTitle();
}

void CCursorView::OnAddFrames() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CAniFrameListBox* list = GetFrameListBox();
    if (!doc || !IsAnimated() || !list || doc->GetImageCount() == 0) return;
    DropFloatingSelection();
    const std::vector<int> selected = list->SelectedRows();
    // New frames are placed relative to the first selected row, or to the current image if no row
    // is selected.
    const int anchor = selected.empty() ? m_nCurrentImage : selected.front();
    CCursorObject* source = doc->GetImage(anchor);
    if (!source) return;
    editor::AddFramesValues& v = editor::g_addFrames;
    CDialAddFrames dlg(this);
    dlg.m_nFrames = v.frames;
    dlg.m_nLocation = v.position;
    dlg.m_bDuplicate = v.duplicate;
    // For duplicates the dialog starts with the duration of the source frame, otherwise with the
    // one entered last.
    dlg.m_nJiffies = v.duplicate ? source->m_iconImage.m_wRate : v.jiffies;
    for (int i = 0; i < doc->GetImageCount(); ++i) dlg.m_frames.push_back(doc->GetImage(i));
    dlg.m_nCurrentFrame = anchor;
    const int answer = dlg.DoModal();
    v = {dlg.m_nFrames, dlg.m_nLocation, dlg.m_bDuplicate, dlg.m_nJiffies};
    if (answer != IDOK) return;
    int at = editor::AddFramesInsertIndex(anchor, v.position, doc->GetImageCount());
    // Duplicates are built from m_iconImage, so it is brought up to date once before the loop.
    if (v.duplicate) source->UpdateIconImage();
    std::vector<int> added;
    for (int i = 0; i < v.frames; ++i) {
        std::unique_ptr<CCursorObject> frame =
            v.duplicate ? std::make_unique<CCursorObject>(source->m_iconImage) : EmptyFrameLike(*source);
        frame->m_iconImage.m_wRate = static_cast<uint16_t>(v.jiffies);
        // When appending, the count grows with each frame and always names the end. Otherwise the
        // frames follow each other: three frames at 2 take the places 2, 3 and 4.
        const int index = at < 0 ? doc->GetImageCount() : at + i;
        // Inserting moves the owning pointers and not the frames, so source stays valid even if
        // its own place shifts.
        doc->m_arrImages.insert(doc->m_arrImages.begin() + index, std::move(frame));
        added.push_back(index);
    }
    SetModified(true);
    RefillFrames(added);
    UpdateStatusBar();
    list->setFocus();
}

void CCursorView::OnRemoveFrames() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CAniFrameListBox* list = GetFrameListBox();
    if (!doc || !IsAnimated() || !list) return;
    DropFloatingSelection();
    const std::vector<int> selected = list->SelectedRows();
    if (selected.empty()) return;
    CDialRemoveFrames dlg(this);
    for (const int i : selected) dlg.m_frames.push_back(doc->GetImage(i));
    dlg.m_indexes = selected;
    if (dlg.DoModal() == IDYES) {
        // The pattern is taken before anything is erased, because frame 0 may be among the frames
        // removed.
        const std::unique_ptr<CCursorObject> like = EmptyFrameLike(*doc->GetImage(0));
        // Erasing from the last selected row to the first keeps the remaining indexes right: with
        // rows 1 and 3, removing 1 first would move the old row 3 to place 2.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            if (*it >= 0 && *it < doc->GetImageCount()) doc->m_arrImages.erase(doc->m_arrImages.begin() + *it);
        // An animated cursor keeps at least one frame: if all were removed, an empty one of the
        // same kind takes their place.
        if (doc->GetImageCount() == 0) doc->m_arrImages.push_back(EmptyFrameLike(*like));
        RefillFrames({std::min(selected.front(), doc->GetImageCount() - 1)});
        // Only a removal changes the cursor.
        SetModified(true);
    }
    OnImageListSelChange();
    UpdateStatusBar();
    list->viewport()->update();
    list->setFocus();
}

void CCursorView::OnSelectAllFrames() {
    EndHotSpotMode();
    CAniFrameListBox* list = GetFrameListBox();
    if (!IsAnimated() || !list) return;
    // A selection is not a change of the cursor.
    list->SelectAllFrames();
    list->viewport()->update();
    list->setFocus();
}

void CCursorView::OnInverseFrameOrder() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CAniFrameListBox* list = GetFrameListBox();
    if (!doc || !IsAnimated() || !list) return;
    const std::vector<int> selected = list->SelectedRows();
    const size_t n = selected.size();
    if (n < 2) return;
    // Swaps the selected frames from the outside in; frames between them that are not selected
    // keep their places. With rows 1, 3 and 4 selected, 1 and 4 change places and 3 stays. Each
    // duration travels with its frame.
    for (size_t i = 0; i < n / 2; ++i)
        std::swap(doc->m_arrImages[static_cast<size_t>(selected[i])],
                  doc->m_arrImages[static_cast<size_t>(selected[n - 1 - i])]);
    RefillFrames(selected);
    SetModified(true);
    UpdateStatusBar();
    list->setFocus();
}

void CCursorView::OnSetFrameDuration() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CAniFrameListBox* list = GetFrameListBox();
    if (!doc || !IsAnimated() || !list || doc->GetImageCount() == 0) return;
    const std::vector<int> selected = list->SelectedRows();
    if (selected.empty()) return;
    CDialFrameDuration dlg(this);
    for (const int i : selected) dlg.m_frames.push_back(doc->GetImage(i));
    dlg.m_indexes = selected;
    dlg.m_nJiffies = doc->GetImage(0)->m_iconImage.m_wRate;
    if (dlg.DoModal() == IDOK) {
        // Every selected frame gets the same duration, whatever it had before.
        for (const int i : selected) doc->GetImage(i)->m_iconImage.m_wRate = static_cast<uint16_t>(dlg.m_nJiffies);
        list->viewport()->update();
        SetModified(true);
    }
    UpdateStatusBar();
    list->setFocus();
}

void CCursorView::StepFrameDurations(bool increase) {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CAniFrameListBox* list = GetFrameListBox();
    if (!doc || !IsAnimated() || !list) return;
    bool changed = false;
    for (const int i : list->SelectedRows()) {
        // This is a reference into the frame, so the comparison with next must come before the
        // assignment below.
        uint16_t& rate = doc->GetImage(i)->m_iconImage.m_wRate;
        // A duration never drops below 1: decreasing turns 2 into 1 and leaves 1 alone. The upper
        // limit is in IncreasedRate.
        const int next = increase ? editor::IncreasedRate(rate) : std::max(rate - 1, 1);
        changed = changed || next != rate;
        rate = static_cast<uint16_t>(next);
    }
    // If every selected frame was already at its limit, the document is not marked as modified.
    if (changed) {
        list->viewport()->update();
        SetModified(true);
        UpdateStatusBar();
    }
    list->setFocus();
}

void CCursorView::OnSetTitleAuthor() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc || !IsAnimated()) return;
    CDialTitleAuthor dlg(this);
    dlg.m_strTitle = doc->m_strCursorTitle;
    dlg.m_strAuthor = doc->m_strAuthor;
    // The document's texts are replaced only after OK, so a cancel leaves title and author
    // untouched.
    if (dlg.DoModal() != IDOK) return;
    doc->m_strCursorTitle = dlg.m_strTitle;
    doc->m_strAuthor = dlg.m_strAuthor;
    SetModified(true);
}

// Called from RegisterCommands. The format handlers test m_bRestricted themselves as well as in
// their updaters, because a handler can be reached without its updater being asked.
void CCursorView::RegisterFormatCommands() {
    const auto always = [](CCmdUI& ui) { ui.Enable(); };
    // A cursor of a program opened restricted keeps its set of formats.
    addCommand(kCmdNewFormat, [this] { if (!m_bRestricted) OnNewImageFormat(); });
    addUpdate(kCmdNewFormat, [this](CCmdUI& ui) { ui.Enable(!IsAnimated() && !m_bRestricted); });
    addCommand(kCmdCreateMissingFormat, [this] { if (!m_bRestricted) OnCreateProposedFormat(); });
    addUpdate(kCmdCreateMissingFormat, [this](CCmdUI& ui) { ui.Enable(!m_bRestricted); });
    addCommand(kCmdAddSeveralFormats, [this] { if (!m_bRestricted) OnAddSeveralFormats(); });
    addUpdate(kCmdAddSeveralFormats, [this](CCmdUI& ui) { ui.Enable(!IsAnimated() && !m_bRestricted); });
    addCommand(kCmdRemoveFormat, [this] { if (!m_bRestricted) OnRemoveImageFormat(); });
    addUpdate(kCmdRemoveFormat, [this](CCmdUI& ui) {
        CCursorDoc* doc = GetDoc();
        ui.Enable(doc && !IsAnimated() && doc->GetImageCount() > 1 && !m_bRestricted);
    });
    addCommand(kCmdAddFrames, [this] { OnAddFrames(); });
    addCommand(kCmdRemoveFrames, [this] { OnRemoveFrames(); });
    addCommand(kCmdSelectAllFrames, [this] { OnSelectAllFrames(); });
    for (const int id : std::initializer_list<int>{kCmdAddFrames, kCmdRemoveFrames, kCmdSelectAllFrames})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(IsAnimated()); });
    addCommand(kCmdInverseFrameOrder, [this] { OnInverseFrameOrder(); });
    addCommand(kCmdSetFrameDuration, [this] { OnSetFrameDuration(); });
    addCommand(kCmdDecreaseFrameDuration, [this] { StepFrameDurations(false); });
    addCommand(kCmdIncreaseFrameDuration, [this] { StepFrameDurations(true); });
    addCommand(kCmdSetTitleAuthor, [this] { OnSetTitleAuthor(); });
    // These commands stay enabled for a static cursor too; their handlers return on their own when
    // the cursor is not animated.
    for (const int id : std::initializer_list<int>{kCmdInverseFrameOrder, kCmdSetFrameDuration,
                                                   kCmdDecreaseFrameDuration, kCmdIncreaseFrameDuration,
                                                   kCmdSetTitleAuthor})
        addUpdate(id, always);
}
