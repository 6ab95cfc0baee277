/*
 * Draws cursors onto picture sheets and opens the result as a new image document. The public Run
 * functions take files or icon groups. One cursor goes through the single snapshot, while several
 * are first asked for a kind, then loaded and passed to the quick sheet (a grid of thumbnails) or
 * the detailed sheet (a row per cursor). Each of these paths fills a dialog from the stored
 * profile settings, writes them back once the dialog is accepted, checks the size, renders a
 * packed DIB and hands it to OpenCursorSnapshotDocument. The renderers themselves take plain
 * option structures and show no messages; a sheet that is too large is reported back through
 * SnapshotTooLarge for the caller to tell.
 */
#include "editor/CursorSnapshotSheets.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/ImageHandover.h"
#include "app/OrvanetApp.h"
#include "browse/ListedEntries.h"
#include "cursor/IconGroup.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorSnapshot.h"
#include "editor/CursorSnapshotDialogs.h"
#include "image/DepthConversion.h"
#include "library/AnyFileCursors.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"
#include "ui/UiFonts.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

namespace {

constexpr uint32_t kMsgStaticSnapshotTooLarge = 64034, kMsgSnapshotNoMemory = 64035;
// Indexed by the stored size index, from largest to smallest. The clamps to 0..8 in this code rely
// on there being nine entries, and the layout picks its name band and font by position, so
// inserting a size shifts those thresholds and the meaning of stored settings.
constexpr int kQuickImageSizes[] = {256, 128, 96, 72, 64, 48, 32, 24, 16};

int SheetSetting(const char* name, int defaultValue) {
    return GetAppProfile().GetProfileInt(QStringLiteral("specs"), QString::fromLatin1(name), defaultValue);
}

void StoreSheetSetting(const char* name, int value) {
    GetAppProfile().WriteProfileInt(QStringLiteral("specs"), QString::fromLatin1(name), value);
}

// The colour is kept as decimal text. Text that is not a number converts to 0, which is black, and
// the mask drops everything above the 24 colour bits.
uint32_t SheetColor(const char* name) {
    return GetAppProfile()
               .GetProfileString(QStringLiteral("colors"), QString::fromLatin1(name), QStringLiteral("0"))
               .toUInt() &
           0xFFFFFF;
}

void StoreSheetColor(const char* name, uint32_t color) {
    GetAppProfile().WriteProfileString(QStringLiteral("colors"), QString::fromLatin1(name), QString::number(color));
}

QString SheetPictureFile() {
    return GetAppProfile().GetProfileString(QStringLiteral("specs"), QStringLiteral("CursorSnapshotBackgroundFilename"),
                                            {});
}

void StoreSheetPictureFile(const QString& file) {
    GetAppProfile().WriteProfileString(QStringLiteral("specs"), QStringLiteral("CursorSnapshotBackgroundFilename"),
                                       file);
}

// The background and text colour values of a dialog, under the names that start with the
// prefix; the picture file is shared by every snapshot.
void LoadSheetLook(CDialCursorSnapshotBase& dialog, const std::string& prefix, int lastBackground) {
    // The stored value may have been written by hand or be out of range, so it is clamped to what
    // the dialog offers: callers pass 5 as the last background, or 4 for the quick sheet, which
    // has one choice fewer.
    dialog.m_nBackground = std::clamp(SheetSetting((prefix + "Background").c_str(), 0), 0, lastBackground);
    dialog.m_strBackgroundFile = SheetPictureFile();
    dialog.m_nBackgroundMode = std::clamp(SheetSetting((prefix + "BackgroundMode").c_str(), 0), 0, 2);
    dialog.m_bCustomColor = SheetSetting((prefix + "TextCustomColor").c_str(), 0);
    dialog.m_crTextColor = SheetColor((prefix + "TextColor").c_str());
}

// Writes the same five values that LoadSheetLook reads, so a key changed here must change there
// too. The values go out as the dialog holds them; the background and mode ranges are enforced on
// reading.
void StoreSheetLook(const CDialCursorSnapshotBase& dialog, const std::string& prefix) {
    StoreSheetSetting((prefix + "Background").c_str(), dialog.m_nBackground);
    StoreSheetPictureFile(dialog.m_strBackgroundFile);
    StoreSheetSetting((prefix + "BackgroundMode").c_str(), dialog.m_nBackgroundMode);
    StoreSheetSetting((prefix + "TextCustomColor").c_str(), dialog.m_bCustomColor);
    StoreSheetColor((prefix + "TextColor").c_str(), dialog.m_crTextColor);
}

// Copies the look out of the dialog so that the renderers need no dialog. The background keeps the
// dialog's own numbering, in which the custom picture is 4 on the quick sheet and 5 elsewhere.
SnapshotLook LookOf(const CDialCursorSnapshotBase& dialog) {
    SnapshotLook look;
    look.customColor = dialog.m_bCustomColor != 0;
    look.textColor = dialog.m_crTextColor;
    look.background = dialog.m_nBackground;
    look.pictureFile = dialog.m_strBackgroundFile;
    look.pictureMode = dialog.m_nBackgroundMode;
    return look;
}

// The fallback lets the caller choose a colour that stands out on its background; it counts only
// while no custom colour is switched on.
QColor TextColorOf(const SnapshotLook& look, QColor fallback) {
    return look.customColor ? ColorRefToQColor(look.textColor) : fallback;
}

// Progress and busy cursor for the length of a scope.
class SheetBusy {
public:
    // The destructor undoes the two steps in reverse order, so early returns from the renderers
    // also end the progress and restore the cursor. Copying is disabled because a copy would end
    // them twice.
    explicit SheetBusy(uint32_t textId) {
        BeginBusyCursor(false);
        BeginProgress(orv::LoadString(textId));
    }
    ~SheetBusy() {
        EndProgress();
        EndBusyCursor();
    }
    SheetBusy(const SheetBusy&) = delete;
    SheetBusy& operator=(const SheetBusy&) = delete;
};

// The detailed sheet drawn on one background: main title, then one row per cursor that shows a
// format. `rowBackground` is what the row renderer is told (it picks its default text colours
// from it).
void ComposeDetailedSheet(DeviceBitmap& bitmap, const SnapshotCursorList& cursors, const std::vector<int>& heights,
                          const DetailedSnapshotOptions& o, int rowBackground, const QString& title) {
    // The title occupies y 5 to 34 and the rows start at 35, the same 35 that
    // RenderDetailedCursorSnapshot adds to the sheet's height. The QImage wraps the bitmap's own
    // memory without copying it, so text painted on it lands in the bitmap, and both painter and
    // image are gone before the rows are drawn.
    if (o.mainTitle) {
        QImage surface(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_RGB32);
        QPainter p(&surface);
        p.setFont(GetUiFont(UiFont::Heading));
        p.setPen(TextColorOf(o.look, QColor(0x80, 0x80, 0x80)));
        p.drawText(QRect(10, 5, bitmap.Width() - 20, 30), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                   title);
    }
    const COLORREF rowColor = o.look.customColor ? o.look.textColor : kSnapshotDefaultTextColor;
    int y = o.mainTitle ? 35 : 0;
    for (size_t i = 0; i < cursors.size(); ++i) {
        // heights runs parallel to cursors and comes from the measuring pass. A height of 0 marks
        // a cursor with nothing to show, which must be skipped here because it was given no room.
        if (heights[i] <= 0) continue;
        SetProgress(static_cast<uint32_t>(i), static_cast<uint32_t>(cursors.size()));
        const SnapshotCursor& c = cursors[i];
        // Given a target bitmap and a y, the row is drawn into the sheet and the returned picture
        // is not used. No size is asked for, since the heights are already known.
        if (c.animated)
            CreateAnimatedCursorSnapshot(c.formats, c.name, o.names, o.captions, rowBackground, nullptr, &bitmap, y,
                                         rowColor);
        else
            CreateStaticCursorSnapshot(c.formats, c.name, o.order, o.include32, o.include24, o.include8, o.include4,
                                       o.names, o.captions, rowBackground, nullptr, &bitmap, y, rowColor);
        y += heights[i];
    }
}

// The same picture drawn on white and on black gives each pixel's coverage and colour.
PackedDib AlphaFromTwoBackgrounds(const DeviceBitmap& onWhite, const DeviceBitmap& onBlack) {
    // With coverage a, a pixel reads a*c + (255 - a) on white and a*c on black, so the difference
    // is 255 - a. Both bitmaps must have the same size and four bytes per pixel, as the loops walk
    // them in step. A failed allocation gives null.
    DeviceBitmap out = DeviceBitmap::Create(onWhite.Width(), onWhite.Height(), DeviceBitmap::kDisplayBits);
    if (out.IsNull()) return nullptr;
    for (int y = 0; y < out.Height(); ++y) {
        const auto* w = reinterpret_cast<const uint8_t*>(onWhite.Bits()) + static_cast<size_t>(y) * onWhite.BytesPerLine();
        const auto* k = reinterpret_cast<const uint8_t*>(onBlack.Bits()) + static_cast<size_t>(y) * onBlack.BytesPerLine();
        auto* d = reinterpret_cast<uint8_t*>(out.Bits()) + static_cast<size_t>(y) * out.BytesPerLine();
        for (int x = 0; x < out.Width(); ++x, w += 4, k += 4, d += 4) {
            int spread = 0;
            // The channel with the widest difference decides, and starting at 0 keeps a negative
            // difference from raising alpha above 255. Untouched background gives 255 - 0, so
            // alpha 0; an opaque pixel is equal on both, so alpha 255.
            for (int c = 0; c < 3; ++c) spread = std::max(spread, w[c] - k[c]);
            const int alpha = std::clamp(255 - spread, 0, 255);
            // The black version holds colour times coverage, so dividing by alpha restores the
            // full colour. For example 191 on white and 64 on black give a spread of 127, alpha
            // 128 and colour 64 * 255 / 128 = 127. The minimum catches values just above 255 from
            // rounding, and alpha 0 is kept away from the division.
            for (int c = 0; c < 3; ++c) d[c] = alpha ? static_cast<uint8_t>(std::min(255, k[c] * 255 / alpha)) : 0;
            d[3] = static_cast<uint8_t>(alpha);
        }
    }
    // Depth 32 is asked for because the fourth byte carries the alpha; this result must not go
    // through To24.
    return DdbToDibDepth(out, 32);
}

// Null passes straight through, so callers can wrap a conversion that may have failed. If the
// reduction to 24 bits fails, the picture is returned at its original depth rather than lost.
PackedDib To24(PackedDib dib) {
    if (!dib || GetDibBitCount(dib.Data()) == 24) return dib;
    PackedDib converted = ConvertDibTo24(dib);
    return converted ? std::move(converted) : std::move(dib);
}

}  // namespace

int QuickSnapshotImageSize(int sizeIndex) { return kQuickImageSizes[std::clamp(sizeIndex, 0, 8)]; }

// Computes the whole grid without drawing, so that the size check, the drawing and the names
// agree. For example width 640, size index 5 (48 pixels), names, main title and 25 cursors give
// cells of 64 by 84, (640 - 60) / 64 = 9 columns, 3 rows, x0 = 32, y0 = 55 and a height of 30 + 40
// + 3 * 84 = 322.
QuickSnapshotLayout LayoutQuickCursorSnapshot(int width, int sizeIndex, bool names, bool mainTitle, int count) {
    constexpr int p = 8, m = 15, s = 30;
    QuickSnapshotLayout l;
    sizeIndex = std::clamp(sizeIndex, 0, 8);
    l.count = std::max(count, 0);
    l.imageSize = QuickSnapshotImageSize(sizeIndex);
    l.nameBand = names ? (sizeIndex >= 5 ? 20 : 25) : 0;
    l.titleBand = mainTitle ? 40 : 0;
    l.cellWidth = l.imageSize + 2 * p;
    l.cellHeight = l.cellWidth + l.nameBand;
    // A sheet narrower than one cell and its margins grows to hold one column.
    l.width = std::max(std::clamp(width, 100, 8192), l.cellWidth + 2 * s);
    // The width above already leaves room for one cell, so this is at least 1, and the later
    // divisions by columns depend on that. With 256-pixel pictures a requested width of 100
    // becomes 272 + 60 = 332, which gives exactly one column.
    l.columns = std::max(1, (l.width - 2 * s) / l.cellWidth);
    l.x0 = (l.width - l.columns * l.cellWidth) / 2;
    l.y0 = m + l.titleBand;
    // Rounds up, so a partly filled last row counts as a row: (25 + 8) / 9 = 3. No cursors give 0
    // rows.
    l.rows = (l.count + l.columns - 1) / l.columns;
    l.height = 2 * m + l.titleBand + l.rows * l.cellHeight;
    return l;
}

// Gives the top left corner of cell k, counted from 0 along the rows. The layout must come from
// LayoutQuickCursorSnapshot, since a column count of 0 would divide by zero here.
QPoint QuickSnapshotCellOrigin(const QuickSnapshotLayout& l, int k) {
    int left = l.x0;
    const int rest = l.count % l.columns;
    // A last row that is not full is centred on its own. With 25 cursors in 9 columns of 64
    // pixels, 7 remain, so that row starts at (640 - 448) / 2 = 96 instead of 32; cell 20 is its
    // third and lies at x = 2 * 64 + 96 = 224.
    if (rest != 0 && k / l.columns + 1 == l.rows) left = (l.width - rest * l.cellWidth) / 2;
    return QPoint((k % l.columns) * l.cellWidth + left, (k / l.columns) * l.cellHeight + l.y0);
}

bool SnapshotSheetFits(int width, int height) {
    // Both the sides and the byte count at four bytes per pixel are limited. The product is formed
    // in 64 bits because two permitted sides can multiply beyond an int; the side tests come first
    // and rule out zero and negative sizes.
    return width > 0 && height > 0 && width <= kMaxDibSide && height <= kMaxDibSide &&
           int64_t{width} * height * 4 <= static_cast<int64_t>(kMaxDibBytes);
}

// Returns true once the user has been told that the picture is too large, which means the caller
// must stop. False lets the caller go on, also when the size is empty and there is nothing to
// judge.
bool SayAnimatedSnapshotTooLarge(const CursorObjectList& frames, bool titleOn, bool captionsOn, int background) {
    QSize size;
    // This call is made for the size it writes; the picture it returns is dropped. The title text
    // can be empty because only the flag for it is passed on.
    CreateAnimatedCursorSnapshot(frames, QString(), titleOn, captionsOn, background, &size);
    if (size.isEmpty() || SnapshotSheetFits(size.width(), size.height() + 20)) return false;
    AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(63453), {std::to_string(frames.size()),
                                                                         std::to_string(size.width()),
                                                                         std::to_string(size.height())})),
                  MB_ICONEXCLAMATION);
    return true;
}

// The static counterpart of SayAnimatedSnapshotTooLarge, with the same meaning of the result. It
// takes the dialog after it was accepted, since the order and the chosen depths are part of the
// measurement.
bool SayStaticSnapshotTooLarge(const CursorObjectList& formats, const CDialStaticCursorSnapshot& dialog) {
    QSize size;
    CreateStaticCursorSnapshot(formats, QString(), dialog.m_nOrder, dialog.m_bInclude32, dialog.m_bInclude24,
                               dialog.m_bInclude8, dialog.m_bInclude4, dialog.m_bTitle, dialog.m_bCaptions,
                               dialog.m_nBackground, &size);
    // The size is taken with the compact title band; the picture's is 20 pixels taller.
    if (size.isEmpty() || SnapshotSheetFits(size.width(), size.height() + 20)) return false;
    // The message counts the formats that the chosen depths let through, not everything in the
    // cursor, so it agrees with the size shown beside it.
    const size_t count = SnapshotFormatCount(formats, dialog.m_bInclude32, dialog.m_bInclude24, dialog.m_bInclude8,
                                             dialog.m_bInclude4);
    AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(kMsgStaticSnapshotTooLarge),
                                                 {std::to_string(count), std::to_string(size.width()),
                                                  std::to_string(size.height() + 20)})),
                  MB_ICONEXCLAMATION);
    return true;
}

// Returns null for an empty list, for a sheet that is too large and for a failed allocation. Only
// the size case fills tooLarge, so a caller can tell it from the others by its flag.
PackedDib RenderQuickCursorSnapshot(const SnapshotCursorList& cursors, const QuickSnapshotOptions& o,
                                    const QString& title, SnapshotTooLarge* tooLarge) {
    if (cursors.empty()) return nullptr;
    const int n = static_cast<int>(cursors.size());
    const QuickSnapshotLayout l = LayoutQuickCursorSnapshot(o.width, o.sizeIndex, o.names, o.mainTitle, n);
    if (!SnapshotSheetFits(l.width, l.height)) {
        if (tooLarge) {
            // Works out how many cursors would fit at this width: the tallest allowed sheet, less
            // margins and title band, divided by the cell height. If the limit were 1000 pixels
            // with cells of 84 and a fixed part of 70, that would be 930 / 84 = 11 rows, or 99
            // cursors in 9 columns. The result is capped at the number there are.
            const int64_t tallest = std::min<int64_t>(kMaxDibSide, static_cast<int64_t>(kMaxDibBytes) / (4 * l.width));
            const int64_t rows = std::max<int64_t>(0, (tallest - (l.height - l.rows * l.cellHeight)) / l.cellHeight);
            *tooLarge = {true, l.width, l.height, static_cast<int>(std::min<int64_t>(rows * l.columns, n))};
        }
        return nullptr;
    }
    SheetBusy busy(55946);
    DeviceBitmap bitmap = DeviceBitmap::Create(l.width, l.height, DeviceBitmap::kDisplayBits);
    if (bitmap.IsNull()) return nullptr;
    // The quick sheet's dialog numbers its custom picture 4, so it is translated to the shared
    // constant here; the other choices have the same numbers in both and are limited to 0..3.
    FillSnapshotBackground(bitmap, o.look.background == 4 ? kSnapshotPicture : std::clamp(o.look.background, 0, 3),
                           o.look.pictureFile, o.look.pictureMode);
    constexpr int p = 8;
    const int simg = l.imageSize;
    for (int k = 0; k < n; ++k) {
        SetProgress(static_cast<uint32_t>(k), static_cast<uint32_t>(n));
        // The format nearest to the cell's picture size is used. A negative index means none was
        // found: the cell stays without a picture, but it keeps its place and its name is still
        // written below.
        const int index = FindNearestSizeFormat(cursors[static_cast<size_t>(k)].formats, simg);
        if (index < 0) continue;
        const CCursorObject& f = *cursors[static_cast<size_t>(k)].formats[static_cast<size_t>(index)];
        const QPoint at = QuickSnapshotCellOrigin(l, k);
        // A format wider than the cell's picture area is scaled down to fill it. Smaller ones are
        // never enlarged: they are centred across and stand on the lower edge, so a 32 by 32
        // cursor in a 48-pixel area moves 8 right and 16 down.
        if (f.m_nWidth > simg)
            f.DrawStretched(bitmap, at.x() + p, at.y() + p, simg, simg);
        else
            f.Draw(bitmap, at.x() + p + (simg - f.m_nWidth) / 2, at.y() + p + simg - f.m_nHeight);
    }
    // Text is painted after all the pictures, straight into the bitmap's memory through a QImage
    // that does not own it. The bitmap must therefore outlive surface and painter, which end with
    // this block before the conversion below.
    if (o.mainTitle || o.names) {
        QImage surface(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_RGB32);
        QPainter painter(&surface);
        const bool black = o.look.background == 3;
        if (o.mainTitle) {
            painter.setFont(GetUiFont(UiFont::Heading));
            painter.setPen(TextColorOf(o.look, black ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x40, 0x40, 0x40)));
            painter.drawText(QRect(10, 15 + 5, l.width - 20, 30), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                             title);
        }
        if (o.names) {
            painter.setFont(GetUiFont(o.sizeIndex >= 4 ? UiFont::Small : UiFont::Dialog));
            painter.setPen(TextColorOf(o.look, black ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black)));
            for (int k = 0; k < n; ++k) {
                const QPoint at = QuickSnapshotCellOrigin(l, k);
                // The name may spread 5 pixels past the picture on both sides and starts 3 pixels
                // above its band. QRect built from two points includes both corners, hence the -1.
                // In a 64 by 84 cell with 48-pixel pictures it covers x 3 to 60 and y 61 to 83,
                // leaving 6 pixels between neighbouring names.
                const QRect r(QPoint(at.x() + p - 5, at.y() + l.cellHeight - l.nameBand - 3),
                              QPoint(at.x() + p + simg + 5 - 1, at.y() + l.cellHeight - 1));
                painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, cursors[static_cast<size_t>(k)].name);
            }
        }
    }
    return To24(DdbToDib(bitmap));
}

// Works in two passes: it measures each row first and then draws the rows at the measured heights.
// The options in both passes must match, or rows would overlap or leave gaps. Null means nothing
// to show, too large or out of memory, and tooLarge is filled only for the second.
PackedDib RenderDetailedCursorSnapshot(const SnapshotCursorList& cursors, const DetailedSnapshotOptions& o,
                                       const QString& title, SnapshotTooLarge* tooLarge) {
    SheetBusy busy(55946);
    int height = o.mainTitle ? 35 : 0, width = 0;
    std::vector<int> heights, widths;
    for (const SnapshotCursor& c : cursors) {
        QSize size;
        if (c.animated)
            CreateAnimatedCursorSnapshot(c.formats, c.name, o.names, o.captions, o.look.background, &size);
        else
            CreateStaticCursorSnapshot(c.formats, c.name, o.order, o.include32, o.include24, o.include8, o.include4,
                                       o.names, o.captions, o.look.background, &size);
        heights.push_back(size.height());
        widths.push_back(size.width());
        height += size.height();
        width = std::max(width, size.width());
    }
    // Tested before the title widens the sheet, so a main title alone never produces a picture.
    if (width <= 0) return nullptr;
    // A narrow sheet still shows its whole main title.
    const int titleWidth = o.mainTitle ? QFontMetrics(GetUiFont(UiFont::Heading)).horizontalAdvance(title) + 20 : 0;
    width = std::max(width, titleWidth);
    if (!SnapshotSheetFits(width, height)) {
        if (tooLarge) {
            // The rows that fit, from the first; a row that shows nothing takes no room.
            int fitting = 0, w = titleWidth, h = o.mainTitle ? 35 : 0;
            // The loop step also runs after continue, so a cursor that shows nothing counts as
            // fitting. With heights 100, 0 and 200, where the last no longer fits, the loop stops
            // with fitting at 2. The width is tracked along with the height because a wide later
            // row can also break the limit.
            for (size_t i = 0; i < cursors.size(); ++i, ++fitting) {
                if (heights[i] <= 0) continue;
                if (!SnapshotSheetFits(std::max(w, widths[i]), h + heights[i])) break;
                w = std::max(w, widths[i]);
                h += heights[i];
            }
            *tooLarge = {true, width, height, fitting};
        }
        return nullptr;
    }
    // The rows cannot leave the background open by themselves, so the sheet is drawn twice, on
    // white and on black, and the transparency is computed from the difference. This path returns
    // early to keep its 32 bits.
    if (o.look.background == kSnapshotTransparent) {
        DeviceBitmap onWhite = DeviceBitmap::Create(width, height, DeviceBitmap::kDisplayBits);
        DeviceBitmap onBlack = DeviceBitmap::Create(width, height, DeviceBitmap::kDisplayBits);
        if (onWhite.IsNull() || onBlack.IsNull()) return nullptr;
        onWhite.FillRaw(onWhite.Bounds(), 0x00FFFFFF);
        onBlack.FillRaw(onBlack.Bounds(), 0x00000000);
        // The two calls must differ in nothing but the bitmap. A different text colour or position
        // in one of them would be read as partial transparency.
        ComposeDetailedSheet(onWhite, cursors, heights, o, kSnapshotTransparent, title);
        ComposeDetailedSheet(onBlack, cursors, heights, o, kSnapshotTransparent, title);
        return AlphaFromTwoBackgrounds(onWhite, onBlack);
    }
    DeviceBitmap bitmap = DeviceBitmap::Create(width, height, DeviceBitmap::kDisplayBits);
    if (bitmap.IsNull()) return nullptr;
    // The background is laid once over the whole sheet, so a picture or pattern runs on behind all
    // rows instead of starting again in each.
    FillSnapshotBackground(bitmap, o.look.background, o.look.pictureFile, o.look.pictureMode);
    ComposeDetailedSheet(bitmap, cursors, heights, o, o.look.background, title);
    return To24(DdbToDib(bitmap));
}

// Takes ownership of the picture. A null picture is reported as not made, so callers may pass a
// failed result directly; without an application object nothing happens at all.
void OpenCursorSnapshotDocument(PackedDib dib, const QString& title) {
    if (!g_pApp) return;
    if (!dib) {
        AppMessageBoxId(kMsgSnapshotNoMemory, MB_ICONHAND);
        return;
    }
    // The title reaches the new document through these two globals, not as an argument. They must
    // be set before the call, and the flag is lowered right after it so that a later new image
    // does not pick up this title.
    g_strNewImageTitle = AppFormat(55941, {title});
    g_bNewImageTitle = true;
    g_pApp->NewImageDocumentFromDib(std::move(dib));
    g_bNewImageTitle = false;
}

void LoadCursorSnapshotSettings(CDialCursorSnapshotBase& dialog) {
    dialog.m_bTitle = SheetSetting("CursorSnapshotTextTitle", 1);
    dialog.m_bCaptions = SheetSetting("CursorSnapshotTextFormats", 1);
    LoadSheetLook(dialog, "CursorSnapshot", 5);
}

// For the single snapshot. The detailed sheet must not use this, because there m_bTitle is the
// main title and has a key of its own.
void StoreCursorSnapshotSettings(const CDialCursorSnapshotBase& dialog) {
    StoreSheetSetting("CursorSnapshotTextTitle", dialog.m_bTitle);
    StoreSheetSetting("CursorSnapshotTextFormats", dialog.m_bCaptions);
    StoreSheetLook(dialog, "CursorSnapshot");
}

void LoadCursorSnapshotFormats(CDialStaticCursorSnapshot& dialog) {
    // Anything other than 1 reads as 0, so a damaged setting still selects a valid order.
    dialog.m_nOrder = SheetSetting("CursorSnapshotOrder", 0) == 1 ? 1 : 0;
    dialog.m_bInclude32 = SheetSetting("CursorSnapshotFormat32bpp", 1);
    dialog.m_bInclude24 = SheetSetting("CursorSnapshotFormat24bpp", 0);
    dialog.m_bInclude8 = SheetSetting("CursorSnapshotFormat8bpp", 1);
    dialog.m_bInclude4 = SheetSetting("CursorSnapshotFormat4bpp", 0);
}

void StoreCursorSnapshotFormats(const CDialStaticCursorSnapshot& dialog) {
    StoreSheetSetting("CursorSnapshotOrder", dialog.m_nOrder);
    StoreSheetSetting("CursorSnapshotFormat32bpp", dialog.m_bInclude32);
    StoreSheetSetting("CursorSnapshotFormat24bpp", dialog.m_bInclude24);
    StoreSheetSetting("CursorSnapshotFormat8bpp", dialog.m_bInclude8);
    StoreSheetSetting("CursorSnapshotFormat4bpp", dialog.m_bInclude4);
}

// Returns 0 for quick, 1 for detailed and -1 when the user cancels or no kind is chosen. The last
// answer is offered again, and it is stored only when the dialog is accepted.
int AskCursorSnapshotKind(QWidget* parent) {
    CDialCursorSnapshot dialog(parent);
    dialog.m_nKind = SheetSetting("IconsSnapshotOptions", 0) == 1 ? 1 : 0;
    if (dialog.DoModal() != IDOK || dialog.m_nKind < 0) return -1;
    StoreSheetSetting("IconsSnapshotOptions", dialog.m_nKind);
    return dialog.m_nKind;
}

// Shows the dialog, checks the choice, renders and opens the document; true only when it got as
// far as opening one. The title is a proposal that the user can edit in the dialog, so the code
// after it uses dialog.m_strTitle.
bool MakeCursorSnapshot(const CursorObjectList& images, const QString& title, bool animated, QWidget* parent) {
    CDialStaticCursorSnapshot dialog(parent);
    LoadCursorSnapshotSettings(dialog);
    LoadCursorSnapshotFormats(dialog);
    dialog.m_strTitle = title;
    if (dialog.DoModal() != IDOK) return false;
    // Stored before the checks below, so the choices are remembered even when the snapshot is then
    // refused and the user tries again.
    StoreCursorSnapshotSettings(dialog);
    StoreCursorSnapshotFormats(dialog);
    // The depth options apply to static cursors only; an animated one shows its frames whatever is
    // ticked, so it skips this test.
    if (!animated && !SnapshotShowsAnyFormat(images, dialog.m_bInclude32, dialog.m_bInclude24, dialog.m_bInclude8,
                                             dialog.m_bInclude4)) {
        SayNoSnapshotFormatMatches();
        return false;
    }
    if (animated && SayAnimatedSnapshotTooLarge(images, dialog.m_bTitle, dialog.m_bCaptions, dialog.m_nBackground))
        return false;
    if (!animated && SayStaticSnapshotTooLarge(images, dialog)) return false;
    const COLORREF color = dialog.m_bCustomColor ? dialog.m_crTextColor : kSnapshotDefaultTextColor;
    // No size pointer and no target bitmap are passed, which makes these calls return a finished
    // picture with its own background, unlike the measuring and row calls elsewhere.
    PackedDib dib =
        animated ? CreateAnimatedCursorSnapshot(images, dialog.m_strTitle, dialog.m_bTitle, dialog.m_bCaptions,
                                                dialog.m_nBackground, nullptr, nullptr, 0, color,
                                                dialog.m_strBackgroundFile, dialog.m_nBackgroundMode)
                 : CreateStaticCursorSnapshot(images, dialog.m_strTitle, dialog.m_nOrder, dialog.m_bInclude32,
                                              dialog.m_bInclude24, dialog.m_bInclude8, dialog.m_bInclude4,
                                              dialog.m_bTitle, dialog.m_bCaptions, dialog.m_nBackground, nullptr,
                                              nullptr, 0, color, dialog.m_strBackgroundFile, dialog.m_nBackgroundMode);
    if (!dib) {
        OpenCursorSnapshotDocument(nullptr, dialog.m_strTitle);  // says that it could not be made
        return false;
    }
    SaySnapshotBackgroundUnread(dialog);
    OpenCursorSnapshotDocument(std::move(dib), dialog.m_strTitle);
    return true;
}

namespace {

// A sheet larger than a picture may be is not made without a word: its size and how many of the
// cursors fit.
void SayTooLarge(const SnapshotTooLarge& tooLarge, size_t count) {
    // A render can also return null for lack of memory or of content. The flag is then still unset
    // and nothing is said here.
    if (!tooLarge.tooLarge) return;
    AppMessageBox(orv::ToQString(orv::FormatText(
                      orv::LoadString(63452), {std::to_string(count), std::to_string(tooLarge.width),
                                               std::to_string(tooLarge.height), std::to_string(tooLarge.fitting)})),
                  MB_ICONEXCLAMATION);
}

// The title goes in as a proposal and comes back as the user left it, but stays unchanged if the
// dialog is cancelled. Settings are kept under names of their own, apart from the shared
// background picture file.
bool MakeQuickSheet(const SnapshotCursorList& cursors, QString& title, QWidget* parent) {
    CDialQuickCursorSnapshot dialog(parent);
    dialog.m_nWidth = std::clamp(SheetSetting("IconsQuickSnapshotWidth", 640), 100, 8192);
    dialog.m_nSizeIndex = std::clamp(SheetSetting("IconsQuickSnapshotIconSize", 5), 0, 8);
    dialog.m_bTitle = SheetSetting("IconsQuickSnapshotTextMainTitle", 1);
    // The key ending in TextTitle holds the switch for the cursors' names, while TextMainTitle
    // holds the one for the sheet's title.
    dialog.m_bNames = SheetSetting("IconsQuickSnapshotTextTitle", 1);
    LoadSheetLook(dialog, "IconsQuickSnapshot", 4);
    dialog.m_strTitle = title;
    if (dialog.DoModal() != IDOK) return false;
    StoreSheetSetting("IconsQuickSnapshotWidth", dialog.m_nWidth);
    StoreSheetSetting("IconsQuickSnapshotIconSize", dialog.m_nSizeIndex);
    StoreSheetSetting("IconsQuickSnapshotTextMainTitle", dialog.m_bTitle);
    StoreSheetSetting("IconsQuickSnapshotTextTitle", dialog.m_bNames);
    StoreSheetLook(dialog, "IconsQuickSnapshot");
    title = dialog.m_strTitle;
    QuickSnapshotOptions o;
    o.width = dialog.m_nWidth;
    o.sizeIndex = dialog.m_nSizeIndex;
    o.names = dialog.m_bNames != 0;
    o.mainTitle = dialog.m_bTitle != 0;
    o.look = LookOf(dialog);
    SnapshotTooLarge tooLarge;
    PackedDib dib = RenderQuickCursorSnapshot(cursors, o, title, &tooLarge);
    // The comma expression tells the user the reason, if it was the size, and then returns false.
    if (!dib) return SayTooLarge(tooLarge, cursors.size()), false;
    SaySnapshotBackgroundUnread(dialog);
    OpenCursorSnapshotDocument(std::move(dib), title);
    return true;
}

bool MakeDetailedSheet(const SnapshotCursorList& cursors, QString& title, QWidget* parent) {
    CDialDetailedCursorSnapshot dialog(parent);
    LoadCursorSnapshotSettings(dialog);
    LoadCursorSnapshotFormats(dialog);
    // In this dialog 5829 is the main title and 5832 the cursors' names.
    dialog.m_bTitle = SheetSetting("CursorSnapshotTextMainTitle", 1);
    // The names share the key that the single snapshot uses for its title.
    // LoadCursorSnapshotSettings has just read it into m_bTitle, which is why m_bTitle is set
    // again after that call; the order of these loads matters.
    dialog.m_bNames = SheetSetting("CursorSnapshotTextTitle", 1);
    dialog.m_strTitle = title;
    if (dialog.DoModal() != IDOK) return false;
    // The keys are written one by one because StoreCursorSnapshotSettings would save the main
    // title's switch under the key that holds the names' switch.
    StoreCursorSnapshotFormats(dialog);
    StoreSheetSetting("CursorSnapshotTextMainTitle", dialog.m_bTitle);
    StoreSheetSetting("CursorSnapshotTextTitle", dialog.m_bNames);
    StoreSheetSetting("CursorSnapshotTextFormats", dialog.m_bCaptions);
    StoreSheetLook(dialog, "CursorSnapshot");
    title = dialog.m_strTitle;
    DetailedSnapshotOptions o;
    o.order = dialog.m_nOrder == 1 ? 1 : 0;
    o.include32 = dialog.m_bInclude32 != 0;
    o.include24 = dialog.m_bInclude24 != 0;
    o.include8 = dialog.m_bInclude8 != 0;
    o.include4 = dialog.m_bInclude4 != 0;
    o.names = dialog.m_bNames != 0;
    o.mainTitle = dialog.m_bTitle != 0;
    o.captions = dialog.m_bCaptions != 0;
    o.look = LookOf(dialog);
    // One visible cursor is enough for a sheet, and an animated one counts whatever depths are
    // chosen. Without this test the renderer would return null and the user would not learn why.
    const bool showsAFormat = std::any_of(cursors.begin(), cursors.end(), [&](const SnapshotCursor& c) {
        return c.animated || SnapshotShowsAnyFormat(c.formats, o.include32, o.include24, o.include8, o.include4);
    });
    if (!showsAFormat) {
        SayNoSnapshotFormatMatches();
        return false;
    }
    SnapshotTooLarge tooLarge;
    PackedDib dib = RenderDetailedCursorSnapshot(cursors, o, title, &tooLarge);
    if (!dib) return SayTooLarge(tooLarge, cursors.size()), false;
    SaySnapshotBackgroundUnread(dialog);
    OpenCursorSnapshotDocument(std::move(dib), title);
    return true;
}

// Takes the first image of each group, as the loaders here deliver a format or frame per group.
// Null and empty groups are passed over, so the result can be shorter than the input, or empty.
CursorObjectList ObjectsFromGroups(const IconGroupArray& groups) {
    CursorObjectList formats;
    for (const auto& group : groups)
        if (group && group->GetImageCount() > 0) formats.push_back(std::make_unique<CCursorObject>(*group->GetImage(0)));
    return formats;
}

}  // namespace

// A kind other than detailed makes the quick sheet, so a cancelled question (-1) must be caught
// before this call, as RunListSnapshot does.
bool MakeCursorListSnapshot(int kind, const SnapshotCursorList& cursors, QString& title, QWidget* parent) {
    if (cursors.empty()) return false;
    return kind == kDetailedSnapshot ? MakeDetailedSheet(cursors, title, parent) : MakeQuickSheet(cursors, title, parent);
}

// A kind below 0 stands for a single snapshot and selects a different loader for static cursors
// than the two sheets use. Files that are not of kind 4 are read as animated. Nothing is returned
// when no image could be read; otherwise the name is the file name without folder and extension.
std::optional<SnapshotCursor> LoadSnapshotCursor(const std::string& path, int kind) {
    const bool isCur = GetFileKind(path) == 4;
    IconGroupArray groups;
    if (isCur)
        kind < 0 ? LoadCursorFileFormats(groups, path) : LoadIconFileFormats(groups, path);
    else
        LoadAniFileFrames(groups, path);
    SnapshotCursor cursor;
    cursor.formats = ObjectsFromGroups(groups);
    if (cursor.formats.empty()) return std::nullopt;
    cursor.name = orv::ToQString(GetPathWithoutExtension(GetFileNameFromPath(path)));
    cursor.animated = !isCur;
    // The detailed sheet shows an animated cursor's frames in playing order.
    if (isCur || kind != kDetailedSnapshot) SortIconGroupFormats(cursor.formats);
    return cursor;
}

namespace {

using PrepareSnapshotCursor = std::function<std::optional<SnapshotCursor>(size_t index, int kind)>;

// Several cursors: the kind, each prepared under the progress (those giving nothing left out,
// and named by `sayLeftOut`, which tells whether it said anything), the main title, the sheet.
// `noneMessage` (0: none) when none could be prepared and nothing was said of them.
void RunListSnapshot(size_t count, const PrepareSnapshotCursor& prepare, QString& title,
                     const std::function<void(int kind, QString& title)>& proposeTitle, QWidget* parent,
                     uint32_t noneMessage, const std::function<bool()>& sayLeftOut = {}) {
    // The kind is asked first because prepare needs it, and cancelling here costs no loading.
    const int kind = AskCursorSnapshotKind(parent);
    if (kind < 0) return;
    SnapshotCursorList list;
    {
        // The inner block ends the progress and busy cursor before the messages and the next
        // dialog appear; the renderers start their own later.
        SheetBusy busy(55945);
        for (size_t i = 0; i < count; ++i) {
            SetProgress(static_cast<uint32_t>(i), static_cast<uint32_t>(count));
            if (std::optional<SnapshotCursor> c = prepare(i, kind)) list.push_back(std::move(*c));
        }
    }
    // Called once after the loop, when the list of what was left out is complete. Its answer keeps
    // the user from getting a second message saying that there was nothing to show.
    const bool said = sayLeftOut && sayLeftOut();
    if (list.empty()) {
        if (noneMessage && !said) AppMessageBoxId(noneMessage, 0);
        return;
    }
    // Only now are the kind and a non-empty list certain, so the title can be suited to the kind.
    // It is changed in place and then offered in the sheet's dialog.
    if (proposeTitle) proposeTitle(kind, title);
    MakeCursorListSnapshot(kind, list, title, parent);
}

}  // namespace

// Filters the paths down to cursors, drops those that have gone from the disk, and then chooses
// between the single and the list snapshot by what is left. Two chosen files of which one has gone
// therefore lead to the single snapshot.
void RunFileCursorSnapshot(const std::vector<std::string>& paths, QString& title,
                           const std::function<void(int kind, QString& title)>& proposeTitle, QWidget* parent) {
    std::vector<std::string> cursors;
    for (const std::string& path : paths)
        if (GetFileCategory(path) == 3) cursors.push_back(path);
    if (cursors.empty()) {
        AppMessageBoxId(55942, 0);
        return;
    }
    // The files were chosen in a list that may be behind the disk: a file gone, or a folder now in
    // its place, is named and left out.
    std::vector<std::string> gone;
    // The test also collects what it removes, so the message can name those files. remove_if
    // applies it once to each element, so no file is named twice.
    cursors.erase(std::remove_if(cursors.begin(), cursors.end(),
                                 [&](const std::string& path) {
                                     if (!IsListedEntryGone({path, false})) return false;
                                     gone.push_back(path);
                                     return true;
                                 }),
                  cursors.end());
    if (!gone.empty()) AppMessageBox(orv::ToQString(EntriesGoneText(gone)), MB_ICONEXCLAMATION);
    // Nothing needs to be said here: the list was not empty before, so the message above has
    // already named the files.
    if (cursors.empty()) return;
    // The single snapshot proposes the cursor's own name, so title and proposeTitle are not used
    // and title stays as the caller gave it.
    if (cursors.size() == 1) {
        std::optional<SnapshotCursor> one = LoadSnapshotCursor(cursors.front(), -1);
        if (!one) {
            AppMessageBoxId(55943, 0);
            return;
        }
        MakeCursorSnapshot(one->formats, one->name, one->animated, parent);
        return;
    }
    // Read after the kind is chosen: what changed while that question was open is named.
    std::vector<std::string> goneMeanwhile, unreadable;
    // Both lambdas capture local lists by reference, which works because RunListSnapshot calls
    // them before it returns. Disappearance is tested before loading, so a missing file is named
    // as gone and not as unreadable.
    const auto prepare = [&](size_t i, int kind) -> std::optional<SnapshotCursor> {
        if (IsListedEntryGone({cursors[i], false})) {
            goneMeanwhile.push_back(cursors[i]);
            return std::nullopt;
        }
        std::optional<SnapshotCursor> cursor = LoadSnapshotCursor(cursors[i], kind);
        if (!cursor) unreadable.push_back(cursors[i]);
        return cursor;
    };
    // Puts both kinds of left-out files into one message, separated by a blank line, and returns
    // whether there was anything to say.
    const auto sayLeftOut = [&] {
        QStringList blocks;
        if (!goneMeanwhile.empty()) blocks << orv::ToQString(EntriesGoneText(goneMeanwhile));
        if (!unreadable.empty()) {
            QStringList names;
            for (const std::string& path : unreadable) names << orv::ToQString(path);
            blocks << AppFormat(63741, {names.join(QLatin1Char('\n'))});
        }
        if (blocks.isEmpty()) return false;
        AppMessageBox(blocks.join(QStringLiteral("\n\n")), MB_ICONEXCLAMATION);
        return true;
    };
    RunListSnapshot(cursors.size(), prepare, title, proposeTitle, parent, 55942, sayLeftOut);
}

// Builds the cursor from a group already in memory, skipping images that are null. The formats may
// come out empty, which callers must check before making a snapshot.
SnapshotCursor SnapshotCursorFromGroup(const CIconGroup& group) {
    SnapshotCursor cursor;
    for (int i = 0; i < group.GetImageCount(); ++i)
        if (const CIconImage* image = group.GetImage(i)) cursor.formats.push_back(std::make_unique<CCursorObject>(*image));
    SortIconGroupFormats(cursor.formats);
    cursor.name = orv::ToQString(group.GetName());
    cursor.animated = group.m_bAnimated;
    return cursor;
}

// The group counterpart of RunFileCursorSnapshot. The pointers are used without a null test and
// must stay valid until the call returns, dialogs included. A single group without images ends
// without a message.
void RunGroupCursorSnapshot(const std::vector<const CIconGroup*>& groups, QString& title,
                            const std::function<void(int kind, QString& title)>& proposeTitle, QWidget* parent) {
    if (groups.empty()) return;
    if (groups.size() == 1) {
        const SnapshotCursor one = SnapshotCursorFromGroup(*groups.front());
        if (!one.formats.empty()) MakeCursorSnapshot(one.formats, one.name, one.animated, parent);
        return;
    }
    // The kind is ignored when preparing, since a group is converted the same way for both sheets.
    // The final 0 means that nothing is said if all groups turn out to be empty.
    RunListSnapshot(
        groups.size(),
        [&](size_t i, int) -> std::optional<SnapshotCursor> {
            SnapshotCursor c = SnapshotCursorFromGroup(*groups[i]);
            if (c.formats.empty()) return std::nullopt;
            return c;
        },
        title, proposeTitle, parent, 0);
}
