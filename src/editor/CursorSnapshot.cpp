/*
 * Paints one picture that shows the formats of a static cursor, or the frames of an animated one,
 * side by side with an optional title and captions. TakenPictures picks the items, TextsOf and
 * CaptionWidths prepare their texts, LayoutCursorSnapshot turns both into cells, and the two
 * render functions draw from that layout. Cells, captions and taken pictures run in the same
 * order, and each cell carries the index of its item in the document's list. The same path can
 * also just measure, or draw into a bitmap of the caller. The view's command runs the dialog,
 * checks the choices, renders and hands the result over as a new document.
 */
#include "editor/CursorSnapshot.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/ImageHandover.h"
#include "app/OrvanetApp.h"
#include "editor/CursorSnapshotDialogs.h"
#include "editor/CursorSnapshotSheets.h"
#include "editor/CursorView.h"
#include "platform/CmdUI.h"
#include "ui/WinStyles.h"
#include "image/CropCanvas.h"
#include "image/DepthConversion.h"
#include "image/RotateFlip.h"
#include "image/Cdib.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"
#include "ui/UiFonts.h"
#include "ui/UiResources.h"

namespace {

// A Custom Image background that cannot be drawn, and why when the file opens.
constexpr uint32_t kMsgBackgroundUnread = 64081, kMsgBackgroundNoPicture = 64082;

// Used on both sides of every cell and once more at each end of the row.
constexpr int kSnapshotMargin = 5;
constexpr uint32_t kMsgNoSnapshotFormat = 56952;

// One snapshot's texts: the title and, per cell, the caption.
struct SnapshotTexts {
    QString title;
    std::vector<QString> captions;  // by cell
};

// The strip of four 16 x 16 background tiles, loaded once.
const DeviceBitmap& SnapshotTiles() {
    // The result is kept even when loading fails: a missing or too small strip leaves an empty
    // bitmap for the whole run, and FillSnapshotBackground then paints white.
    static const DeviceBitmap tiles = [] {
        const QImage strip = orv::ui::LoadPngPicture(QStringLiteral("SNAPSHOTBACK"));
        if (strip.width() < 64 || strip.height() < 16) return DeviceBitmap();
        return DibToDdb(orv::ui::QImageToDib(strip.convertToFormat(QImage::Format_RGB32), false));
    }();
    return tiles;
}

QString StaticCaption(const CCursorObject& format) {
    // Each " - " starts a new line, so a short name "A - B" becomes a caption of two lines, which
    // CaptionWidths measures one by one.
    return orv::ToQString(format.m_strShortName).replace(QStringLiteral(" - "), QStringLiteral("\n"));
}

QString AnimatedCaption(const CCursorObject& frame, int number) {
    return AppFormat(55329, {QString::number(number)}) + QLatin1Char('\n') +
           AppFormat(55332, {QString::number(frame.m_iconImage.m_wRate)});
}

// Captions, their lines and the title, drawn into the bitmap through a QImage over its pixels.
void DrawSnapshotTexts(DeviceBitmap& bitmap, const SnapshotLayout& layout, const SnapshotTexts& texts, bool captionsOn,
                       bool titleOn, int topOffset, QColor captionColor, QColor lineColor, QColor titleColor,
                       const QFont& titleFont) {
    // This QImage uses the bitmap's own pixels without copying them, so whatever is painted lands
    // in the bitmap directly. The bitmap must therefore stay alive and keep its buffer until the
    // painter is done.
    QImage surface(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_RGB32);
    QPainter p(&surface);
    if (captionsOn) {
        p.setFont(GetUiFont(UiFont::Small));
        // captions[i] belongs to cells[i], so the texts must come from the same taken list as the
        // layout.
        for (size_t i = 0; i < layout.cells.size(); ++i) {
            const QRect r = SnapshotCaptionRect(layout, layout.cells[i], topOffset);
            p.setPen(captionColor);
            p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, texts.captions[i]);
            // A separator one pixel high, 4 pixels above the caption. That puts it at height - 34,
            // while the pictures end at height - 40.
            p.fillRect(QRect(r.left(), r.top() - 4, r.width(), 1), lineColor);
        }
    }
    if (titleOn) {
        p.setFont(titleFont);
        p.setPen(titleColor);
        p.drawText(SnapshotTitleRect(layout, topOffset), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   texts.title);
    }
}

QFont SnapshotTitleFont(bool target) {
    if (target) return GetUiFont(UiFont::Caption12Bold);
    return GetUiFont(UiFont::Heading);
}

// The taken pictures of a static cursor in drawing order, or every frame of an animated one.
std::vector<std::pair<int, QSize>> TakenPictures(const CursorObjectList& items, bool animated, int order, bool i32,
                                                 bool i24, bool i8, bool i4) {
    std::vector<std::pair<int, QSize>> taken;
    const int n = static_cast<int>(items.size());
    for (int k = 0; k < n; ++k) {
        // Order 1 reverses a static cursor's list, so three formats are visited as 2, 1, 0. Frames
        // keep their playing order whatever is passed.
        const int i = !animated && order == 1 ? n - 1 - k : k;
        const CCursorObject* item = items[static_cast<size_t>(i)].get();
        // Missing entries are skipped, but the others keep their index in the full list, so the
        // indexes returned may have gaps.
        if (!item) continue;
        // The depth choices concern static cursors only; every frame of an animation is taken.
        if (!animated && !SnapshotTakesDepth(item->GetNameDepth(), i32, i24, i8, i4)) continue;
        taken.emplace_back(i, QSize(item->m_nWidth, item->m_nHeight));
    }
    return taken;
}

// The title and the caption of each taken picture, in drawing order (the order of the cells).
SnapshotTexts TextsOf(const CursorObjectList& items, const std::vector<std::pair<int, QSize>>& taken, bool animated,
                      const QString& title) {
    SnapshotTexts texts;
    texts.title = title;
    for (const auto& [index, size] : taken) {
        // The index can be used without a check because TakenPictures leaves out null items; items
        // must be the same list, unchanged since then.
        const CCursorObject& item = *items[static_cast<size_t>(index)];
        // A frame is numbered by its place in the full list, not by its cell.
        texts.captions.push_back(animated ? AnimatedCaption(item, index + 1) : StaticCaption(item));
    }
    return texts;
}

// The widest line of each caption in the caption font, so that a cell holds its caption without
// breaking a line ("Frame 10" and on).
std::vector<int> CaptionWidths(const SnapshotTexts& texts, bool captionsOn) {
    std::vector<int> widths;
    // An empty result is valid: the layout counts a missing width as 0.
    if (!captionsOn) return widths;
    // Measuring against an image of the kind painted on makes the widths match the drawing,
    // whatever the screen's resolution. One pixel is enough, as nothing is drawn on it.
    static const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(GetUiFont(UiFont::Small), &device);
    for (const QString& caption : texts.captions) {
        qreal widest = 0;
        for (const QString& line : caption.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // Rounded up, because a cell even a fraction too narrow would make the word wrap break the
        // line.
        widths.push_back(static_cast<int>(std::ceil(widest)));
    }
    return widths;
}

// Background and text colour cannot be chosen here: the texts are always grey, and everything
// around them becomes transparent.
PackedDib RenderSnapshotAlpha(const CursorObjectList& items, const std::vector<std::pair<int, QSize>>& taken,
                              bool animated, const QString& title, bool titleOn, bool captionsOn) {
    const SnapshotTexts captions = TextsOf(items, taken, animated, title);
    const SnapshotLayout layout =
        LayoutCursorSnapshot(taken, titleOn, captionsOn, false, 0, CaptionWidths(captions, captionsOn));
    if (layout.cells.empty()) return nullptr;
    DeviceBitmap texts = DeviceBitmap::Create(layout.width, layout.height, DeviceBitmap::kDisplayBits);
    if (texts.IsNull()) return nullptr;
    // The fill must be exactly the white that is used as the key colour below, or the background
    // would not turn transparent.
    texts.FillRaw(texts.Bounds(), 0x00FFFFFF);
    DrawSnapshotTexts(texts, layout, captions, captionsOn, titleOn, 0,
                      QColor(64, 64, 64), QColor(128, 128, 128), QColor(64, 64, 64), SnapshotTitleFont(false));
    // White becomes transparent; the pictures are copied in with their own alpha.
    PackedDib keyed = ConvertDibTo32(ConvertDibTo24(DdbToDib(texts)), true, 0xFFFFFF);
    // The pictures are blended in only after white has been keyed out, so white pixels inside a
    // picture are not affected by the keying.
    DeviceBitmap canvas = Dib32ToDibSection(keyed);
    if (canvas.IsNull()) return nullptr;
    for (const SnapshotCell& cell : layout.cells)
        items[static_cast<size_t>(cell.item)]->DrawAlphaBlended(canvas, cell.picture.x(), cell.picture.y());
    return DdbToDibDepth(canvas, 32);
}

// Works in three ways. With sizeOut it only measures, with target it draws into the caller's
// bitmap, and with neither it creates and returns a picture of its own. The first two return null
// even when they succeed.
PackedDib RenderSnapshot(const CursorObjectList& items, const std::vector<std::pair<int, QSize>>& taken, bool animated,
                         const QString& title, bool titleOn, bool captionsOn, int background, QSize* sizeOut,
                         DeviceBitmap* target, int topOffset, COLORREF textColor, const QString& file, int mode) {
    // Measuring and drawing into a target both use the low title band, so a size obtained through
    // sizeOut fits a later call with a target.
    const bool compact = sizeOut || target;
    const SnapshotTexts texts = TextsOf(items, taken, animated, title);
    const SnapshotLayout layout = LayoutCursorSnapshot(taken, titleOn, captionsOn, compact, target ? topOffset : 0,
                                                       CaptionWidths(texts, captionsOn));
    if (sizeOut) {
        *sizeOut = QSize(layout.width, layout.height);
        return nullptr;
    }
    if (layout.cells.empty()) return nullptr;
    // Only a picture of its own can be transparent; a target already has its background. The text
    // colour and the background file have no effect on this path.
    if (background == kSnapshotTransparent && !target)
        return RenderSnapshotAlpha(items, taken, animated, title, titleOn, captionsOn);
    DeviceBitmap own;
    // A target is not filled here, so the caller has to paint its background beforehand.
    if (!target) {
        own = DeviceBitmap::Create(layout.width, layout.height, DeviceBitmap::kDisplayBits);
        if (own.IsNull()) return nullptr;
        FillSnapshotBackground(own, background, file, mode);
    }
    DeviceBitmap& bitmap = target ? *target : own;
    // Pictures are drawn after the background and before the texts.
    for (const SnapshotCell& cell : layout.cells)
        items[static_cast<size_t>(cell.item)]->Draw(bitmap, cell.picture.x(), cell.picture.y());
    const bool custom = textColor != kSnapshotDefaultTextColor;
    // Without a custom colour the captions are dark grey, except on the black background, where
    // light grey keeps them readable. A custom colour applies to captions, lines and title alike.
    const QColor caption = custom ? ColorRefToQColor(textColor) : background == kSnapshotBlack ? QColor(192, 192, 192)
                                                                                     : QColor(64, 64, 64);
    const QColor line = custom ? ColorRefToQColor(textColor) : QColor(128, 128, 128);
    const QColor titleColor = custom ? ColorRefToQColor(textColor) : QColor(128, 128, 128);
    DrawSnapshotTexts(bitmap, layout, texts, captionsOn, titleOn,
                      target ? topOffset : 0, caption, line, titleColor, SnapshotTitleFont(target != nullptr));
    if (target) return nullptr;
    return DdbToDib(own);
}

}  // namespace

void FillSnapshotBackground(DeviceBitmap& bitmap, int background, const QString& file, int mode) {
    if (background == kSnapshotPicture) {
        // White goes down first, so any part the picture does not cover, or all of it when the
        // picture cannot be drawn, is white.
        bitmap.FillRaw(bitmap.Bounds(), 0x00FFFFFF);
        FillBitmapWithPicture(bitmap, file.toStdString(), mode, kPictureCornerColor);
        return;
    }
    const DeviceBitmap& tiles = SnapshotTiles();
    // A background number outside 0 to 3, or a missing strip, ends in plain white.
    if (tiles.IsNull() || background < 0 || background > 3) {
        bitmap.FillRaw(bitmap.Bounds(), 0x00FFFFFF);
        return;
    }
    // Tile n starts at x = n * 16 in the strip. The last column and row are cut to what remains:
    // in a bitmap 100 pixels wide the last column starts at 96 and is 4 wide.
    for (int y = 0; y < bitmap.Height(); y += 16)
        for (int x = 0; x < bitmap.Width(); x += 16)
            BitBlt(bitmap, x, y, std::min(16, bitmap.Width() - x), std::min(16, bitmap.Height() - y), tiles,
                   background * 16, 0, RasterOp::SrcCopy);
}

// Returns an empty string when the picture loads, otherwise the reason in words. The file system
// is asked only after loading has failed, to tell an unreachable file from one that is not a
// picture.
std::string SnapshotBackgroundProblem(const QString& file) {
    const std::string path = orv::ToStdString(file);
    CDIB picture;
    picture.LoadFromFile(path);
    if (!picture.IsEmpty()) return {};
    struct stat st {};
    int error = 0;
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        // A directory needs its own test, since opening one for reading can succeed and would hide
        // the reason.
        error = EISDIR;
    } else if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) {
        // stat can succeed on a file that may not be read; only opening it reveals that.
        error = errno;
    } else {
        ::close(fd);
    }
    // No error by now means that the file can be read but holds no usable picture.
    return error ? orv::FileErrorWords(error) : orv::LoadString(kMsgBackgroundNoPicture);
}

void SaySnapshotBackgroundUnread(const CDialCursorSnapshotBase& dialog) {
    // The file matters only while the picture background is chosen; a name left over from an
    // earlier choice causes no message.
    if (dialog.m_nBackground != dialog.m_nPictureChoice) return;
    const QString& file = dialog.m_strBackgroundFile;
    const std::string problem = SnapshotBackgroundProblem(file);
    if (problem.empty()) return;
    // This only informs. Both callers go on to make the snapshot afterwards.
    AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(kMsgBackgroundUnread), {orv::ToStdString(file), problem})),
                  MB_ICONEXCLAMATION);
}

bool SnapshotTakesDepth(int depth, bool include32, bool include24, bool include8, bool include4) {
    // Depth 1 goes with the choice for 4. A depth outside the five listed here, such as 16, is
    // never taken.
    return (include32 && depth == 32) || (include24 && depth == 24) || (include8 && depth == 8) ||
           (include4 && (depth == 4 || depth == 1));
}

bool SnapshotShowsAnyFormat(const CursorObjectList& formats, bool include32, bool include24, bool include8,
                            bool include4) {
    // Uses the same selection as the drawing, so this answer cannot differ from what a snapshot
    // would contain. The order is irrelevant to it.
    return !TakenPictures(formats, false, 0, include32, include24, include8, include4).empty();
}

size_t SnapshotFormatCount(const CursorObjectList& formats, bool include32, bool include24, bool include8, bool include4) {
    return TakenPictures(formats, false, 0, include32, include24, include8, include4).size();
}

void SayNoSnapshotFormatMatches() { AppMessageBoxId(kMsgNoSnapshotFormat, 0); }

// With a title of normal height, captions without measured widths, and pictures of 32 x 32 and 48
// x 48, both cells are 48 wide. The width is 10 + 58 + 58 = 126 and the height 48 + 10 + 35 + 40 =
// 133. The cells start at x = 10 and 68, and the pictures at (18, 61) and (68, 45).
SnapshotLayout LayoutCursorSnapshot(const std::vector<std::pair<int, QSize>>& pictures, bool titleOn, bool captionsOn,
                                    bool compactTitle, int topOffset, const std::vector<int>& captionWidths) {
    SnapshotLayout layout;
    if (pictures.empty()) return layout;
    const int m = kSnapshotMargin;
    const auto cellWidth = [&](size_t i) {
        // Widths are optional: a picture without an entry falls back to the minimum, 48 with
        // captions and 16 without.
        const int caption = captionsOn && i < captionWidths.size() ? captionWidths[i] : 0;
        return std::max({pictures[i].second.width(), captionsOn ? 48 : 16, caption});
    };
    // This sum must match the steps of x in the second loop: one margin at each end and two for
    // every cell.
    int width = 2 * m;
    for (size_t i = 0; i < pictures.size(); ++i) {
        width += cellWidth(i) + 2 * m;
        layout.tallest = std::max(layout.tallest, pictures[i].second.height());
    }
    const int titleHeight = titleOn ? (compactTitle ? 20 : 40) : 0;
    layout.width = width;
    layout.height = layout.tallest + 2 * m + (captionsOn ? 35 : 5) + titleHeight;
    // With neither title nor captions the pictures move down 3 pixels, which leaves 8 above and 7
    // below the tallest one instead of 5 and 10.
    layout.titleBand = titleOn ? titleHeight : captionsOn ? 0 : 3;
    int x = m;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& [item, size] = pictures[i];
        x += m;
        SnapshotCell cell;
        cell.item = item;
        cell.x = x;
        cell.width = cellWidth(i);
        // Each picture is centred across its cell, and all of them stand on one base line: the
        // shorter a picture, the further down it starts.
        cell.picture = QPoint(x + (cell.width - size.width()) / 2,
                              topOffset + layout.titleBand + m + (layout.tallest - size.height()));
        layout.cells.push_back(cell);
        x += cell.width + m;
    }
    return layout;
}

QRect SnapshotCaptionRect(const SnapshotLayout& layout, const SnapshotCell& cell, int topOffset) {
    // Measured from the bottom edge, so it holds with or without a title. The corners are
    // inclusive, which makes the rectangle 28 pixels high.
    return QRect(QPoint(cell.x, topOffset + layout.height - 30), QPoint(cell.x + cell.width - 1, topOffset + layout.height - 3));
}

QRect SnapshotTitleRect(const SnapshotLayout& layout, int topOffset) {
    return QRect(QPoint(10, topOffset + 5), QPoint(layout.width - 11, topOffset + 34));
}

PackedDib CreateStaticCursorSnapshot(const CursorObjectList& formats, const QString& title, int order, bool include32,
                                     bool include24, bool include8, bool include4, bool titleOn, bool captionsOn,
                                     int background, QSize* sizeOut, DeviceBitmap* target, int topOffset,
                                     COLORREF textColor, const QString& backgroundFile, int backgroundMode) {
    const auto taken = TakenPictures(formats, false, order, include32, include24, include8, include4);
    return RenderSnapshot(formats, taken, false, title, titleOn, captionsOn, background, sizeOut, target, topOffset,
                          textColor, backgroundFile, backgroundMode);
}

PackedDib CreateAnimatedCursorSnapshot(const CursorObjectList& frames, const QString& title, bool titleOn,
                                       bool captionsOn, int background, QSize* sizeOut, DeviceBitmap* target,
                                       int topOffset, COLORREF textColor, const QString& backgroundFile,
                                       int backgroundMode) {
    // The four depth choices are passed as true only to fill the parameters; for an animation they
    // are not looked at.
    const auto taken = TakenPictures(frames, true, 0, true, true, true, true);
    return RenderSnapshot(frames, taken, true, title, titleOn, captionsOn, background, sizeOut, target, topOffset,
                          textColor, backgroundFile, backgroundMode);
}

PackedDib CreateStaticCursorSnapshotAlpha(const CursorObjectList& formats, const QString& title, int order,
                                          bool include32, bool include24, bool include8, bool include4, bool titleOn,
                                          bool captionsOn) {
    return RenderSnapshotAlpha(formats, TakenPictures(formats, false, order, include32, include24, include8, include4),
                               false, title, titleOn, captionsOn);
}

PackedDib CreateAnimatedCursorSnapshotAlpha(const CursorObjectList& frames, const QString& title, bool titleOn,
                                            bool captionsOn) {
    return RenderSnapshotAlpha(frames, TakenPictures(frames, true, 0, true, true, true, true), true, title, titleOn,
                               captionsOn);
}

QString SnapshotBackgroundFolder() {
    const QString stored = GetAppProfile().GetProfileString(QStringLiteral("specs"),
                                                            QStringLiteral("CursorSnapshotBackgroundImageDefDir"), {});
    // A stored folder that has since been removed is passed over in favour of the pictures folder,
    // or the home folder if there is none.
    if (!stored.isEmpty() && QDir(stored).exists()) return stored;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

// ---------------------------------------------------------------------------------------------
// Create Cursor Snapshot (33303)

void CCursorView::OnCreateCursorSnapshot() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    // The title is proposed from the document only while the view has none; later calls offer the
    // last one entered. Only the last extension is cut, so "a.b.cur" gives "a.b".
    if (m_strSnapshotTitle.isEmpty()) {
        const QString title = doc->GetTitle();
        const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
        m_strSnapshotTitle = dot >= 0 ? title.left(dot) : title;
    }
    PackedDib dib;
    QString title;
    if (IsAnimated()) {
        CDialAnimatedCursorSnapshot dialog(this);
        LoadCursorSnapshotSettings(dialog);
        dialog.m_strTitle = m_strSnapshotTitle;
        if (dialog.DoModal() != IDOK) return;
        // Stored before the checks below, so the choices are kept even when the snapshot is then
        // refused.
        StoreCursorSnapshotSettings(dialog);
        title = m_strSnapshotTitle = dialog.m_strTitle;
        // The size is checked before rendering, so a refused snapshot never allocates its bitmap.
        if (SayAnimatedSnapshotTooLarge(doc->m_arrImages, dialog.m_bTitle, dialog.m_bCaptions, dialog.m_nBackground))
            return;
        SaySnapshotBackgroundUnread(dialog);
        dib = CreateAnimatedCursorSnapshot(doc->m_arrImages, title, dialog.m_bTitle, dialog.m_bCaptions,
                                           dialog.m_nBackground, nullptr, nullptr, 0,
                                           dialog.m_bCustomColor ? dialog.m_crTextColor : kSnapshotDefaultTextColor,
                                           dialog.m_strBackgroundFile, dialog.m_nBackgroundMode);
    } else {
        CDialStaticCursorSnapshot dialog(this);
        LoadCursorSnapshotSettings(dialog);
        LoadCursorSnapshotFormats(dialog);
        dialog.m_strTitle = m_strSnapshotTitle;
        if (dialog.DoModal() != IDOK) return;
        StoreCursorSnapshotSettings(dialog);
        StoreCursorSnapshotFormats(dialog);
        title = m_strSnapshotTitle = dialog.m_strTitle;
        // The depth choices can exclude every format, and rendering would then return null. An
        // animation needs no such test, because its frames are not filtered by depth.
        if (!SnapshotShowsAnyFormat(doc->m_arrImages, dialog.m_bInclude32, dialog.m_bInclude24, dialog.m_bInclude8,
                                    dialog.m_bInclude4)) {
            SayNoSnapshotFormatMatches();
            return;
        }
        if (SayStaticSnapshotTooLarge(doc->m_arrImages, dialog)) return;
        SaySnapshotBackgroundUnread(dialog);
        // The two null pointers stand for sizeOut and target, which asks for a complete picture
        // rather than a measurement.
        dib = CreateStaticCursorSnapshot(doc->m_arrImages, title, dialog.m_nOrder, dialog.m_bInclude32,
                                         dialog.m_bInclude24, dialog.m_bInclude8, dialog.m_bInclude4, dialog.m_bTitle,
                                         dialog.m_bCaptions, dialog.m_nBackground, nullptr, nullptr, 0,
                                         dialog.m_bCustomColor ? dialog.m_crTextColor : kSnapshotDefaultTextColor,
                                         dialog.m_strBackgroundFile, dialog.m_nBackgroundMode);
    }
    // Both branches meet here, and ownership of the picture passes to the new document.
    OpenCursorSnapshotDocument(std::move(dib), title);
}

void CCursorView::RegisterSnapshotCommands() {
    addCommand(33303, [this] { OnCreateCursorSnapshot(); });
    // Always enabled; the handler itself returns when the view has no document.
    addUpdate(33303, [](CCmdUI& ui) { ui.Enable(); });
}
