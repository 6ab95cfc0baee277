/*
 * Does the calculations behind an image window: zoom steps, the mapping between window and
 * picture, the save dialog's type rows and the undo ring. Both coordinate mappings go through
 * ImageRect, so mode, zoom and scroll take effect in one place. The three save-filter functions
 * start from the same list of offered kinds, which keeps row numbers and texts in step. The undo
 * ring holds the picture as it was before a step; the first Undo from the newest position also
 * stores the picture on show, so that Redo can return to it.
 */
#include "imagedoc/ImageViewMath.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/WriterDepths.h"
#include "platform/QtConvert.h"
#include "settings/AppTexts.h"
#include "util/FileTypes.h"

namespace imagedoc {

namespace {

int ZoomIndex(int zoom) {
    const auto it = std::find(kZoomTable.begin(), kZoomTable.end(), zoom);
    // Index 4 is the entry 100, so a zoom of 110 steps in to 200 and out to 66.
    return it == kZoomTable.end() ? 4 : static_cast<int>(it - kZoomTable.begin());
}

// Kinds of the file-type table written by the image documents.
constexpr int kKindBmp = 3, kKindGif = 7, kKindJpeg = 10, kKindPng = 15, kKindPsd = 19, kKindJp2 = 36;
// The rows of the save dialog's lists in order: the types of string 55166; 55165 names the same
// types with alpha, less JPEG.
constexpr std::array<int, 6> kSaveRows{kKindBmp, kKindPsd, kKindPng, kKindJpeg, kKindGif, kKindJp2};
// Without JPEG the rows after it move up by one: GIF is row 4 of the plain texts but row 3 here.
constexpr std::array<int, 5> kAlphaTextRows{kKindBmp, kKindPsd, kKindPng, kKindGif, kKindJp2};

// The kinds the save dialog offers: every one with a writer, whatever the picture's depth, since
// each writer is handed a depth it takes.
std::vector<int> OfferedSaveKinds() {
    std::vector<int> kinds;
    for (const int kind : kSaveRows)
        if (HasWriter(kind)) kinds.push_back(kind);
    return kinds;
}

}  // namespace

// A 1000 x 500 image in an 800 x 600 client fits at 80. With `lowest` 25 that is lowered to the
// entry 66; with the default 100 the view opens at 100. An empty client gives an empty fit, so the
// zoom falls back to the lower limit.
int InitialZoom(QSize image, QSize client, int lowest) {
    if (image.width() <= 0 || image.height() <= 0) return 100;
    const QRect fit = BestFitRect(image, client);
    const int64_t fitted = static_cast<int64_t>(fit.width()) * 100 / image.width();
    const int zoom = static_cast<int>(std::clamp<int64_t>(fitted, std::min(lowest, 100), 100000));
    if (zoom > kZoomTable.back()) return kZoomTable.back();
    int best = kZoomTable.front();
    for (const int z : kZoomTable)
        if (z <= zoom) best = z;
    return best;
}

bool CanStepZoom(int zoom, bool in) {
    const int i = ZoomIndex(zoom);
    return in ? i + 1 < static_cast<int>(kZoomTable.size()) : i > 0;
}

int StepZoom(int zoom, bool in) {
    const int i = ZoomIndex(zoom);
    if (!CanStepZoom(zoom, in)) return zoom;
    return kZoomTable[static_cast<size_t>(in ? i + 1 : i - 1)];
}

// QRect built from two corner points includes both, so (5,2) and (3,2) give 3 x 1 pixels and a
// click without movement gives 1 x 1.
QRect PixelSpan(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Tries the full client width first and turns to the full height if the result is too tall. A 100
// x 400 image in a 200 x 200 client would be 800 high, so it becomes 50 x 200 at x = 75. The
// products are taken in 64 bits before dividing.
QRect BestFitRect(QSize image, QSize client) {
    const int64_t w = image.width(), h = image.height(), cw = client.width(), ch = client.height();
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return {};
    int fw = static_cast<int>(cw), fh = static_cast<int>(h * cw / w);
    if (fh > ch) {
        fw = static_cast<int>(w * ch / h);
        fh = static_cast<int>(ch);
    }
    // A very long, thin picture still shows one pixel across.
    fw = std::max(fw, 1);
    fh = std::max(fh, 1);
    return {static_cast<int>((cw - fw) / 2), static_cast<int>((ch - fh) / 2), fw, fh};
}

QSize ViewGeometry::DisplayedSize() const {
    if (image.isEmpty()) return {0, 0};
    return {std::max(1, static_cast<int>(int64_t{image.width()} * zoom / 100)),
            std::max(1, static_cast<int>(int64_t{image.height()} * zoom / 100))};
}

int ViewGeometry::ShownZoom() const {
    if (mode == kNormalDisplay || image.isEmpty()) return zoom;
    const QRect r = ImageRect();
    return r.isEmpty() ? zoom : static_cast<int>(int64_t{r.width()} * 100 / image.width());
}

QRect ViewGeometry::ImageRect() const {
    switch (mode) {
        case kBestFitDisplay: return BestFitRect(image, client);
        case kMaximizedDisplay: return image.isEmpty() ? QRect() : QRect(QPoint(0, 0), client);
        default: {
            const QSize d = DisplayedSize();
            // The centring offset drops to 0 once the image is larger than the client; from there
            // the scroll position alone moves it.
            const int x = std::max(0, (client.width() - d.width()) / 2);
            const int y = std::max(0, (client.height() - d.height()) / 2);
            return {x - scroll.x(), y - scroll.y(), d.width(), d.height()};
        }
    }
}

QPoint ViewGeometry::ClientToImage(QPoint p, bool* inside) const {
    const QRect r = ImageRect();
    // Decided before the clamping below, which would otherwise turn a point beside the picture
    // into one of its edge pixels.
    if (inside) *inside = r.contains(p);
    if (r.isEmpty() || image.isEmpty()) return {0, 0};
    const int64_t x = int64_t{p.x() - r.left()} * image.width() / r.width();
    const int64_t y = int64_t{p.y() - r.top()} * image.height() / r.height();
    return {static_cast<int>(std::clamp<int64_t>(x, 0, image.width() - 1)),
            static_cast<int>(std::clamp<int64_t>(y, 0, image.height() - 1))};
}

QRect ViewGeometry::ImageToClient(const QRect& ir) const {
    const QRect r = ImageRect();
    if (image.isEmpty()) return {};
    auto mx = [&](int64_t x) { return r.left() + static_cast<int>(x * r.width() / image.width()); };
    auto my = [&](int64_t y) { return r.top() + static_cast<int>(y * r.height() / image.height()); };
    const int left = mx(ir.left()), top = my(ir.top());
    // The right and bottom edges are the start of the next pixel less one, so neighbouring
    // rectangles meet without gap or overlap. At 200 percent pixel 3 covers offsets 6 to 7. When
    // the picture is shrunk, a single pixel can come out with width 0.
    return QRect(QPoint(left, top), QPoint(mx(int64_t{ir.right()} + 1) - 1, my(int64_t{ir.bottom()} + 1) - 1));
}

int SaveFilterKindOfRow(int row) {
    const std::vector<int> kinds = OfferedSaveKinds();
    return row >= 1 && row <= static_cast<int>(kinds.size()) ? kinds[static_cast<size_t>(row - 1)] : 0;
}

int SaveFilterRowOfKind(int kind) {
    const std::vector<int> kinds = OfferedSaveKinds();
    const auto it = std::find(kinds.begin(), kinds.end(), kind);
    return it == kinds.end() ? 1 : static_cast<int>(it - kinds.begin()) + 1;
}

// Adds the projections of both sides on each axis and rounds to the nearest pixel: 100 x 50 turned
// by 90 degrees gives 50 x 100.
QSize RotatedSize(QSize size, double angle) {
    const double t = angle * static_cast<double>(3.1415925f) / 180;
    const double cs = std::cos(t), sn = std::sin(t), w = size.width(), h = size.height();
    const double w2 = std::floor(std::fabs(w * cs) + std::fabs(h * sn) + 0.5);
    const double h2 = std::floor(std::fabs(w * sn) + std::fabs(h * cs) + 0.5);
    // Beyond any side a picture may have: told as such, never wrapped.
    return {static_cast<int>(std::min(w2, 1e9)), static_cast<int>(std::min(h2, 1e9))};
}

QString SaveFilterList(bool alpha) {
    const QStringList plain = AppText(55166).split(QLatin1Char('|'));
    const QStringList withAlpha = AppText(55165).split(QLatin1Char('|'));
    QString list;
    for (const int kind : OfferedSaveKinds()) {
        const auto a = std::find(kAlphaTextRows.begin(), kAlphaTextRows.end(), kind);
        const bool fromAlpha = alpha && a != kAlphaTextRows.end();
        const QStringList& texts = fromAlpha ? withAlpha : plain;
        // Each type takes two fields of the text, at 2 * row and 2 * row + 1. With alpha, GIF is
        // read from fields 6 and 7, without it from 8 and 9; JPEG has no alpha row and takes its
        // plain text in both cases.
        const qsizetype row = fromAlpha ? a - kAlphaTextRows.begin()
                                        : std::find(kSaveRows.begin(), kSaveRows.end(), kind) - kSaveRows.begin();
        list += texts.value(2 * row) + QLatin1Char('|') + texts.value(2 * row + 1) + QLatin1Char('|');
    }
    return list + QLatin1Char('|');
}

int SaveKindOfPath(const QString& path, int defaultKind) {
    const int kind = GetFileKind(orv::ToStdString(path));
    if (kind != 0) return kind;
    return defaultKind != 0 ? defaultKind : kKindBmp;
}

DibUndoRing::~DibUndoRing() { Clear(); }

// Gives back the byte count that Push stored with the copy, so holding and releasing match. An
// empty slot is skipped, which lets callers free whole ranges.
void DibUndoRing::FreeSlot(int index) {
    auto& slot = m_slots[static_cast<size_t>(index)];
    if (!slot) return;
    ReleaseBytes(slot->bytes);
    slot.reset();
}

void DibUndoRing::DropOldest() {
    FreeSlot(0);
    // The freed slot 0 goes to the end and the other copies move down by one, so the three
    // positions must follow. A saved position of 0 becomes -1, which no current position equals.
    std::rotate(m_slots.begin(), m_slots.begin() + 1, m_slots.end());
    m_nTop = std::max(0, m_nTop - 1);
    m_nCurrent = std::max(0, m_nCurrent - 1);
    m_nSaved = std::max(-1, m_nSaved - 1);
}

void DibUndoRing::Push(const CDIB& image, bool keepCurrent) {
    // After an Undo and a Redo back to the top, this slot still holds the picture that Undo kept;
    // its bytes must be released before the slot is filled again.
    if (m_nCurrent == m_nTop) FreeSlot(m_nTop);
    if (m_nCurrent != m_nTop) {
        // A new step after undoing cuts off the redo branch, including the kept picture in the top
        // slot. A saved position beyond the cut can no longer be reached and is forgotten.
        for (int i = m_nCurrent; i <= m_nTop; ++i) FreeSlot(i);
        m_nTop = m_nCurrent;
        if (m_nSaved > m_nCurrent) m_nSaved = -1;
    }
    // The last slot is room for the image an undo keeps: only a new step makes room by
    // dropping the oldest, so that a full history still gives 31 undo steps.
    if (m_nTop == kSlots - 1 && !keepCurrent) DropOldest();
    auto copy = std::make_unique<Copy>();
    copy->image = image;
    copy->serial = NextSerial();
    copy->bytes = sizeof(Copy) + copy->image.m_hDIB.Size();
    HoldBytes(copy->bytes);
    m_slots[static_cast<size_t>(m_nTop)] = std::move(copy);
    if (!keepCurrent) {
        ++m_nTop;
        ++m_nCurrent;
    }
    // Comes last because the budget may call DropOldestCopy, which shifts the slots and positions
    // just set.
    ApplyBudget();
}

uint64_t DibUndoRing::OldestDroppableSerial(bool pusher) const {
    // The copy the current position stands on stays, and the step just made possible.
    if (m_nCurrent < (pusher ? 2 : 1) || !m_slots[0]) return UINT64_MAX;
    return m_slots[0]->serial;
}

void DibUndoRing::DropOldestCopy() { DropOldest(); }

void DibUndoRing::Clear() {
    for (int i = 0; i < kSlots; ++i) FreeSlot(i);
    m_nCurrent = m_nTop = 0;
    m_nSaved = -1;
}

// After one Push both positions are 1: Undo stores `shown` in slot 1, moves to 0 and returns slot
// 0, and Redo then returns slot 1. The pointer belongs to the ring and lasts until that slot is
// freed.
const CDIB* DibUndoRing::Undo(const CDIB& shown) {
    if (m_nCurrent == 0) return nullptr;
    if (m_nCurrent == m_nTop) Push(shown, true);
    // Must follow the Push, which compares the two positions and may itself lower them through the
    // budget.
    --m_nCurrent;
    const auto& slot = m_slots[static_cast<size_t>(m_nCurrent)];
    return slot ? &slot->image : nullptr;
}

const CDIB* DibUndoRing::Redo() {
    if (m_nCurrent >= m_nTop) return nullptr;
    ++m_nCurrent;
    const auto& slot = m_slots[static_cast<size_t>(m_nCurrent)];
    return slot ? &slot->image : nullptr;
}

}  // namespace imagedoc
