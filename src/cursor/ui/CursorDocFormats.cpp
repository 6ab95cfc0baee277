// CCursorDoc: the formats (queries, sort, the format to derive a new one from), the forwarders to
// a format, reading and writing the cursor files, and the copy writers.

#include <QFileInfo>
#include <utility>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "cursor/CursorFormatFiles.h"
#include "cursor/CursorHooks.h"
#include "cursor/ui/CursorDoc.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/View.h"
#include "platform/core/Archive.h"
#include "util/FileTypes.h"
#include "util/TempFiles.h"

namespace {

// The position in this table is the size index that callers pass, and the sizeIndex values in
// kStandardFormats rely on the same order: index 0 is 32, index 1 is 16.
constexpr int kSizes[6] = {32, 16, 48, 64, 72, 96};
// Indexed by depth index. 24 bits sits at index 1, although no row of kStandardFormats uses it.
constexpr int kDepths[5] = {32, 24, 8, 4, 1};
// Runs parallel to kDepths and puts the wanted depth on the scale FindBestSourceFormat uses for
// scoring. The steps are close to 64, 48, 32, 16 and 1 rather than raw bit counts, so 24 and 32
// bits are not much nearer to each other than 4 and 8.
constexpr int kDepthWeights[5] = {65, 48, 32, 18, 1};

// The standard formats {width, height, depth, size index, depth index}.
struct StandardFormat {
    int width, height, depth, sizeIndex, depthIndex;
};
// The row order is the order in which missing formats are offered. Each row's indexes must agree
// with its width and depth, because the search goes by the indexes while FindMissingFormat hands
// out the width and depth. Sizes 64, 72 and 96 are listed at 32 bits only.
constexpr StandardFormat kStandardFormats[15] = {
    {32, 32, 32, 0, 0}, {32, 32, 8, 0, 2}, {32, 32, 4, 0, 3}, {32, 32, 1, 0, 4}, {16, 16, 32, 1, 0},
    {16, 16, 8, 1, 2},  {16, 16, 4, 1, 3}, {16, 16, 1, 1, 4}, {48, 48, 32, 2, 0}, {48, 48, 8, 2, 2},
    {48, 48, 4, 2, 3},  {48, 48, 1, 2, 4}, {64, 64, 32, 3, 0}, {72, 72, 32, 4, 0}, {96, 96, 32, 5, 0},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Formats

CCursorObject* CCursorDoc::GetImage(int index) const {
    // The list keeps ownership and the caller gets a borrowed pointer. Null for an index out of
    // range is what lets the forwarders below do nothing for one.
    return index >= 0 && index < GetImageCount() ? m_arrImages[static_cast<size_t>(index)].get() : nullptr;
}

// Hands out the stored resource form as it stands. It is not brought up to date here;
// CollectImages does that when saving.
const CIconImage* CCursorDoc::GetFormatIconImage(int index) const {
    const CCursorObject* format = GetImage(index);
    return format ? &format->m_iconImage : nullptr;
}

std::string CCursorDoc::GetCursorTitle() const { return orv::ToStdString(GetTitle()); }

void CCursorDoc::SortFormats() {
    if (m_arrImages.size() < 2) return;
    // Strict ordering: two formats equal in depth, width and height are in neither order, so the
    // loop below never swaps them and they keep their places.
    auto before = [](const CCursorObject& a, const CCursorObject& b) {
        if (a.m_nBitCount != b.m_nBitCount) return a.m_nBitCount > b.m_nBitCount;
        if (a.m_nWidth != b.m_nWidth) return a.m_nWidth > b.m_nWidth;
        return a.m_nHeight > b.m_nHeight;
    };
    // Swaps neighbours until a pass finds nothing to swap. For example 32x32 8-bit, 48x48 32-bit,
    // 32x32 32-bit becomes 48x48 32-bit, 32x32 32-bit, 32x32 8-bit. Only the owning pointers move,
    // so a CCursorObject pointer stays valid while an index may now name another format.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < m_arrImages.size(); ++i) {
            if (before(*m_arrImages[i + 1], *m_arrImages[i])) {
                std::swap(m_arrImages[i], m_arrImages[i + 1]);
                swapped = true;
            }
        }
    }
}

bool CCursorDoc::AddFormat(int width, int height, int bitCount, bool indexed, int sourceIndex, bool dither) {
    auto format = std::make_unique<CCursorObject>(bitCount, width, height, indexed, bitCount == 32);
    // Without its bitmaps the new format is dropped before the list is touched, so a failure
    // leaves the document as it was.
    if (format->m_bmpImage.IsNull() || format->m_bmpMask.IsNull()) return false;
    // A source index out of range, such as -1, is allowed: the format then stays as its
    // constructor made it. The source has to be read before the sort below, which can change what
    // the index refers to.
    if (const CCursorObject* source = GetImage(sourceIndex)) format->CopyFromFormat(*source, dither);
    m_arrImages.push_back(std::move(format));
    // The new format may land anywhere in the list, and others may shift. Indexes taken before
    // this call have to be looked up again.
    SortFormats();
    return true;
}

int CCursorDoc::FindFormatIndex(int sizeIndex, int depthIndex) const {
    // Size and depth play no part in an animation, so the first frame answers every query, without
    // a look at whether the list holds one.
    if (m_bAnimated) return 0;
    // Indexes beyond the table are pulled to its ends: a size index of 9 searches for 96.
    const int size = kSizes[std::clamp(sizeIndex, 0, 5)];
    const int depth = kDepths[std::clamp(depthIndex, 0, 4)];
    for (int i = 0; i < GetImageCount(); ++i) {
        const CCursorObject& f = *m_arrImages[static_cast<size_t>(i)];
        // Only square formats can match, since one size is compared with both width and height.
        if (f.m_nWidth == size && f.m_nHeight == size && f.m_nBitCount == depth) return i;
    }
    return -1;
}

bool CCursorDoc::FindMissingFormatIndexes(int& sizeIndex, int& depthIndex) const {
    if (m_bAnimated) return false;
    // The first row without a format wins. A document holding only 32x32 at 32 bits gets size
    // index 0 and depth index 2, that is 32x32 at 8 bits. When it returns false the two outputs
    // are left untouched.
    for (const StandardFormat& row : kStandardFormats) {
        if (FindFormatIndex(row.sizeIndex, row.depthIndex) == -1) {
            sizeIndex = row.sizeIndex;
            depthIndex = row.depthIndex;
            return true;
        }
    }
    return false;
}

bool CCursorDoc::FindMissingFormat(int& width, int& depth) const {
    if (m_bAnimated) return false;
    // The same search as FindMissingFormatIndexes, so both name the same row; this one reports
    // pixels and bits instead of table indexes.
    for (const StandardFormat& row : kStandardFormats) {
        if (FindFormatIndex(row.sizeIndex, row.depthIndex) == -1) {
            width = row.width;
            depth = row.depth;
            return true;
        }
    }
    return false;
}

// Looks for the format that loses least when converted, in four passes from strict to loose; the
// first pass with a hit decides. It returns -1 only for an empty list.
int CCursorDoc::FindBestSourceFormat(int sizeIndex, int depthIndex) const {
    if (m_arrImages.empty()) return -1;
    if (m_bAnimated) return 0;
    const int s = std::clamp(sizeIndex, 0, 5), d = std::clamp(depthIndex, 0, 4);
    const int size = kSizes[s], depth = kDepths[d], weight = kDepthWeights[d];
    const int n = GetImageCount();
    auto at = [this](int i) -> const CCursorObject& { return *m_arrImages[static_cast<size_t>(i)]; };

    // First pass: the exact size at a higher depth, the deepest one winning. For 32x32 at 4 bits,
    // with 8-bit and 32-bit versions present, the 32-bit one is taken.
    int best = -1;
    for (int i = 0; i < n; ++i) {
        const CCursorObject& f = at(i);
        if (f.m_nWidth == size && f.m_nHeight == size && f.m_nBitCount > depth &&
            (best < 0 || f.m_nBitCount > at(best).m_nBitCount))
            best = i;
    }
    if (best >= 0) return best;
    // Second pass: the width alone has to match, which admits formats that aren't square. The
    // first hit is taken, and in a sorted list that is the deepest.
    for (int i = 0; i < n; ++i)
        if (at(i).m_nWidth == size && at(i).m_nBitCount > depth) return i;
    // Third pass: the widest 32-bit format, whatever its size. `best` is still -1 here, because a
    // hit in the first pass has already returned.
    for (int i = 0; i < n; ++i)
        if (at(i).m_nBitCount == 32 && (best < 0 || at(i).m_nWidth > at(best).m_nWidth)) best = i;
    if (best >= 0) return best;
    // Last pass: the lowest sum of depth and size distances. For 16x16 at 8 bits (weight 32), a
    // 32x32 4-bit format scores 16+16+16=48 and a 16x16 4-bit one 16+0+0=16, so the latter wins.
    // On equal scores the earlier format stays.
    int bestScore = 0;
    for (int i = 0; i < n; ++i) {
        const CCursorObject& f = at(i);
        // Bit counts without a case below, such as 1, are used as their own weight.
        int w = f.m_nBitCount;
        switch (f.m_nBitCount) {
            case 4:
                w = 16;
                break;
            case 8:
                w = 32;
                break;
            case 24:
                w = 48;
                break;
            case 32:
                w = 64;
                break;
            default:
                break;
        }
        const int score = std::abs(w - weight) + std::abs(size - f.m_nWidth) + std::abs(size - f.m_nHeight);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

int FindNearestSizeFormat(const CursorObjectList& formats, int size) {
    if (formats.empty()) return -1;
    int best = 0;
    for (size_t i = 1; i < formats.size(); ++i) {
        const CCursorObject& f = *formats[i];
        const CCursorObject& b = *formats[static_cast<size_t>(best)];
        // Only widths are compared. For size 40, widths 32 and 48 are both 8 away, so the higher
        // bit count decides; if that is equal too, the earlier format stays.
        const int df = std::abs(f.m_nWidth - size), db = std::abs(b.m_nWidth - size);
        if (df < db || (df == db && f.m_nBitCount > b.m_nBitCount)) best = static_cast<int>(i);
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Forwarders

void CCursorDoc::CommitFloatingSelections() {
    // The views go first, since they may hold selections of their own. Views that don't implement
    // the link are passed over, and the loop after this commits what is still floating in the
    // formats.
    for (CView* view : GetViews())
        if (auto* link = dynamic_cast<CCursorDocViewLink*>(view)) link->DropAllFloatingSelections();
    for (auto& format : m_arrImages) format->DropFloatingSelection();
}

void CCursorDoc::DropUndoSnapshots() {
    // Once this has run there is nothing to undo back to, so the copy writers call it only after
    // WriteCopy has returned true.
    for (auto& format : m_arrImages) format->ClearUndoHistory();
}

void CCursorDoc::ComposeFloating(int l, int t, int r, int b, DeviceBitmap& targetImage, DeviceBitmap& targetMask,
                                 const DeviceBitmap* floatImage, const DeviceBitmap* floatMask, bool preserve,
                                 ColorCode key, bool erase, bool behind, int index) const {
    if (const CCursorObject* f = GetImage(index))
        f->ComposeFloating(l, t, r, b, targetImage, targetMask, floatImage, floatMask, preserve, key, erase, behind);
}

void CCursorDoc::FloatSelection(int l, int t, int r, int b, bool keep, int index) {
    if (CCursorObject* f = GetImage(index)) f->FloatSelection(l, t, r, b, f->m_pFloatImage, f->m_pFloatMask, keep);
}

void CCursorDoc::GetImageDib(CDIB& out, COLORREF background, int index, bool withAlpha, bool floatingOnly) const {
    const CCursorObject* f = GetImage(index);
    if (!f) return;
    // `floatingOnly` counts only with alpha and `background` only without it. For an index out of
    // range `out` is not touched at all.
    if (withAlpha)
        f->GetDibWithAlpha(out, floatingOnly);
    else
        f->GetDibOnBackground(out, background);
}

void CCursorDoc::GetClipboardDibs(CDIB& face, CDIB& mask, int index) const {
    if (const CCursorObject* f = GetImage(index)) f->GetClipboardDibs(face, mask);
}

void CCursorDoc::PasteDib(int pasteMode, const PackedDib& source, int paletteMode, const Rect* rect, int index) {
    if (CCursorObject* f = GetImage(index)) f->PasteDib(pasteMode, source, paletteMode, rect);
}

void CCursorDoc::PasteAlphaDib(int pasteMode, const PackedDib& source, int paletteMode, const Palette* paletteBlock,
                               int index) {
    if (CCursorObject* f = GetImage(index)) f->PasteAlphaDib(pasteMode, source, paletteMode, paletteBlock);
}

void CCursorDoc::SetAlphaFromMaskDib(const PackedDib& source, int index) {
    if (CCursorObject* f = GetImage(index)) f->SetAlphaFromMaskDib(source);
}

PackedDib CCursorDoc::GetAlphaAsMaskDib(int index) const {
    const CCursorObject* f = GetImage(index);
    return f ? f->GetAlphaAsMaskDib() : PackedDib();
}

void CCursorDoc::EraseSelection(int index) {
    if (CCursorObject* f = GetImage(index)) f->EraseSelection();
}

void CCursorDoc::SetImagePalette(const PALETTEENTRY* entries, int index) {
    // The modified flag is set only if the format reports that it took the palette. The other
    // forwarders here leave that flag alone.
    if (CCursorObject* f = GetImage(index))
        if (f->SetPalette(entries)) SetModifiedFlag(true);
}

void CCursorDoc::PushUndo(int index) {
    if (CCursorObject* f = GetImage(index)) f->PushUndo(false);
}

void CCursorDoc::Undo(int index) {
    if (CCursorObject* f = GetImage(index)) f->Undo();
}

void CCursorDoc::Redo(int index) {
    if (CCursorObject* f = GetImage(index)) f->Redo();
}

// ---------------------------------------------------------------------------------------------
// Files

void CCursorDoc::Serialize(CArchive& ar) {
    if (ar.IsLoading()) {
        // A path set in m_strLoadPath takes precedence over the archive's own.
        const QString path = m_strLoadPath.isEmpty() ? orv::PathToQString(ar.GetFilePath()) : m_strLoadPath;
        const auto bytes = ar.PeekRemaining();
        // The bytes are copied before the archive is moved past them, so the reader works on
        // memory of its own.
        const std::vector<uint8_t> data(bytes.begin(), bytes.end());
        ar.Skip(bytes.size());
        // The content chooses the reader; the name only when the content is neither kind.
        const CursorContent content = CursorContentOf(data.data(), data.size());
        LoadCursorFile(data, content == CursorContent::none ? IsAniPath(path) : content == CursorContent::animated);
        return;
    }
    // WriteCopy puts the copy's path in m_strStorePath, so the kind of file is judged by the name
    // being written and not by the document's own.
    const QString path = m_strStorePath.isEmpty() ? orv::PathToQString(ar.GetFilePath()) : m_strStorePath;
    StoreCursorFile(ar, StoresAnimated(path));
}

void CCursorDoc::LoadCursorFile(const std::vector<uint8_t>& bytes, bool animated) {
    // The old content goes before anything is read, so a failed or stopped read leaves no formats
    // from the previous file behind.
    DeleteContents();
    m_bAnimated = animated;
    // Memory that runs out while reading is a load error too: no empty cursor opens.
    CursorFileFormats file;
    bool read = false;
    // Moves a finished read into the document; after a failed read it does nothing. Both branches
    // below use it, the animated one by handing it to RunStoppableWork.
    const auto fill = [&] {
        if (!read) return;
        m_arrImages = std::move(file.formats);
        // Only static formats are sorted. The order of an animation's frames is its playing order
        // and has to stay as read.
        if (!animated) {
            SortFormats();
            return;
        }
        m_strCursorTitle = orv::ToQString(file.title);
        m_strAuthor = orv::ToQString(file.author);
        m_nDefaultRate = file.defaultRate;
        // The animation's size and hot spot are taken from its first frame, so a successful read
        // must deliver at least one.
        const CCursorObject& first = *m_arrImages.front();
        m_nAniWidth = first.m_nWidth;
        m_nAniHeight = first.m_nHeight;
        m_nAniHotSpotX = first.m_iconImage.m_wHotSpotX;
        m_nAniHotSpotY = first.m_iconImage.m_wHotSpotY;
    };
    uint64_t refusedBytes = 0;
    if (!animated) {
        (void)orv::TakeCursorSizeRefusal();
        read = ReadCursorFileFormats(bytes.data(), bytes.size(), animated, file);
        // The call before the read discards a figure left by an earlier one, so the bytes taken
        // here belong to this read.
        refusedBytes = orv::TakeCursorSizeRefusal();
        fill();
    } else {
        // A small file can name hundreds of thousands of steps: they are built beside the window
        // into `file`, and only a whole read fills the document, while input is still held. The
        // reader's warnings wait for the window's thread.
        orv::HeldCursorWarnings warnings;
        const bool whole = RunStoppableWork(
            GetFirstView(),
            [&] {
                const orv::HoldCursorWarnings hold(warnings);
                (void)orv::TakeCursorSizeRefusal();
                read = ReadCursorFileFormats(bytes.data(), bytes.size(), animated, file);
                refusedBytes = orv::TakeCursorSizeRefusal();
            },
            2, fill);
        // Spoken even when the reading was stopped, once the work is over.
        orv::SayHeldCursorWarnings(warnings);
        // Stopping is the user's choice and not a load error, so only m_bOpenStopped is set and
        // m_bLoadError stays as it is.
        if (!whole) {
            m_bOpenStopped = true;
            return;
        }
    }
    if (!read) {
        m_bLoadError = true;
        m_nLoadRefusedBytes = refusedBytes;
    }
}

// `images` only borrows: its pointers lead either into the formats or into `rendered`, so the
// caller must keep both alive while using it. On false the two lists may be partly filled and must
// not be written.
bool CCursorDoc::CollectImages(std::vector<std::unique_ptr<CIconImage>>& rendered,
                               std::vector<const CIconImage*>& images) {
    for (auto& format : m_arrImages) {
        if (!m_bPreviewCopy) {
            if (!format->UpdateIconImage()) return false;
            images.push_back(&format->m_iconImage);
            continue;
        }
        // A rendering is a separate image, so a preview shows the floating selection without
        // committing it or changing the format's own m_iconImage.
        std::unique_ptr<CIconImage> copy = format->RenderIconImage();
        if (!copy) return false;
        images.push_back(copy.get());
        rendered.push_back(std::move(copy));
    }
    return true;
}

void CCursorDoc::StoreCursorFile(CArchive& ar, bool animated) {
    std::vector<std::unique_ptr<CIconImage>> rendered;
    std::vector<const CIconImage*> images;
    std::vector<uint8_t> out;
    // A cursor without a single image could never be read again: it is not written.
    bool ok = !m_arrImages.empty() && CollectImages(rendered, images);
    // Cleared on every store, whatever follows, so formats left from an earlier save can't be
    // taken for the result of this one.
    m_staticFromAnimation.clear();
    if (ok && animated) {
        ok = WriteAniToMemory(out, images, orv::ToStdString(m_strCursorTitle), orv::ToStdString(m_strAuthor));
    } else if (ok && m_bAnimated && !m_bPreviewCopy) {
        // An animation going to a static cursor file: the shown frame guides which images are
        // kept, and the formats for the document are built from those same images, so the two
        // agree. A preview copy skips this and goes to the branch below.
        IconImageList kept;
        size_t total = 0;
        ok = StaticImagesOfAnimation(images, ShownFrame(), kept, total) && WriteCurToMemory(out, ImagePointers(kept));
        orv::CursorImageBudget budget;
        ok = ok && FormatsFromImages(kept, m_staticFromAnimation, budget);
    } else if (ok) {
        // -1 writes every format; only a preview copy can ask for a single one.
        const int index = m_bPreviewCopy ? m_nPreviewFormat : -1;
        ok = WriteCurFormatCopy(out, images, index);
    }
    // The whole file is built in `out` first, so the exception leaves before a byte reaches the
    // archive.
    if (!ok) throw CArchiveException(CArchiveException::genericException, "cursor: an image could not be written");
    ar.Write(out.data(), out.size());
}

// ---------------------------------------------------------------------------------------------
// Copy writers

bool CCursorDoc::WriteCopy(const QString& path) {
    // A copy leaves the name the document saves under as it was.
    const QString storePath = std::exchange(m_strStorePath, path);
    CArchive ar(CArchive::store);
    ar.SetFilePath(orv::QStringToPath(path));
    bool ok = true;
    // Both failures become a false return, which also makes sure that the store path below is put
    // back.
    try {
        Serialize(ar);
    } catch (const CArchiveException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    m_strStorePath = storePath;
    // A copy changes nothing in the document, not even what an animation would become.
    m_staticFromAnimation.clear();
    // The target is written only after serializing has succeeded.
    return ok && ar.SaveToFile(orv::QStringToPath(path));
}

// A write that fails keeps the undo history: nothing was stored that it could be undone to.
bool CCursorDoc::SaveCopyAs(const QString& path) {
    CommitFloatingSelections();
    if (!WriteCopy(path)) return false;
    DropUndoSnapshots();
    return true;
}

bool CCursorDoc::SaveToTempFile(QString& path) {
    // Has to come before the write, so that the file holds the floating pixels as part of the
    // picture.
    CommitFloatingSelections();
    const std::string name = MakeUniqueFileName(m_bAnimated ? "ani" : "cur");
    if (name.empty()) return false;
    path = orv::ToQString(name);
    if (WriteCopy(path)) {
        DropUndoSnapshots();
        return true;
    }
    // Removes what a failed write may have left and empties the path, so the caller isn't handed
    // the name of a file that was not written.
    std::remove(name.c_str());
    path.clear();
    return false;
}

bool CCursorDoc::SaveFormatCopyAs(const QString& path, int index) {
    // These two fields steer CollectImages and StoreCursorFile, and are reset below because a
    // later ordinary save would otherwise write renderings. Unlike the other copy writers, this
    // one neither commits selections nor drops the undo history.
    m_bPreviewCopy = true;
    m_nPreviewFormat = index;
    const bool ok = WriteCopy(path);
    m_bPreviewCopy = false;
    m_nPreviewFormat = -1;
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The content the file holds

namespace {

// FNV-1a over what a save writes.
struct ContentDigest {
    uint64_t value = 14695981039346656037ull;
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    // Flags and integers of any width are widened to eight bytes, so each adds the same amount to
    // the digest.
    void Add(int64_t n) { Add(&n, sizeof n); }
    void Add(const QString& text) {
        // The length goes in first, so that neighbouring texts can't run together: title "ab" with
        // author "c" differs from "a" with "bc".
        Add(text.size());
        Add(text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    void Add(const DeviceBitmap* bitmap) {
        // A missing bitmap still leaves a mark, so it can't pass for one that was simply skipped.
        if (!bitmap || bitmap->IsNull()) return Add(int64_t{-1});
        Add(bitmap->Width()), Add(bitmap->Height()), Add(bitmap->BitsPerPixel());
        Add(bitmap->Bits(), bitmap->ByteCount());
    }
};

}  // namespace

uint64_t CCursorDoc::ContentFingerprint() const {
    ContentDigest d;
    d.Add(m_bAnimated), d.Add(m_strCursorTitle), d.Add(m_strAuthor), d.Add(m_nDefaultRate);
    d.Add(m_nAniWidth), d.Add(m_nAniHeight), d.Add(m_nAniHotSpotX), d.Add(m_nAniHotSpotY);
    d.Add(static_cast<int64_t>(m_arrImages.size()));
    // The formats are added in list order, so changing the order of frames changes the digest as
    // well.
    for (const auto& f : m_arrImages) {
        d.Add(f->m_nWidth), d.Add(f->m_nHeight), d.Add(f->m_nBitCount), d.Add(f->m_bAlpha);
        d.Add(f->m_iconImage.m_wHotSpotX), d.Add(f->m_iconImage.m_wHotSpotY), d.Add(f->m_iconImage.m_wRate);
        // Each colour is packed into one number, red lowest: red 255, green 128, blue 0 gives 255
        // + 32768 = 33023. The entry's flags are left out.
        if (f->m_palette.HasObject())
            for (const PALETTEENTRY& e : f->m_palette.Get().entries) d.Add(e.peRed | e.peGreen << 8 | e.peBlue << 16);
        d.Add(&f->m_bmpImage), d.Add(&f->m_bmpMask);
        // A floating selection is part of what a save writes.
        if (f->HasFloatingSelection()) {
            // The position counts as well as the pixels: moving a floating selection changes what
            // would be written even though its bitmap stays the same.
            d.Add(f->m_pFloatImage.get()), d.Add(f->m_pFloatMask.get());
            d.Add(f->m_rcSelection.left), d.Add(f->m_rcSelection.top);
        }
    }
    return d.value;
}

void CCursorDoc::NoteSavedContent() {
    // Must run while the document matches the file, since whatever it holds now becomes the
    // reference for HoldsSavedContent.
    m_nSavedContent = ContentFingerprint();
    m_bSavedContentKnown = true;
}

// Compares digests, not a kept copy of the pictures. Each call with a known reference goes through
// all pixels again; without one it returns false at once and computes nothing.
bool CCursorDoc::HoldsSavedContent() const { return m_bSavedContentKnown && ContentFingerprint() == m_nSavedContent; }
