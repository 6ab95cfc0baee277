// The image view's commands that change the image through a dialog: resize, the rotating
// filmstrip, the three depth conversions, Load Palette, the image properties and the colour and
// filter drop-down menus.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

#include "settings/AppGlobals.h"
#include "settings/AppTexts.h"
#include "bars/MenuResource.h"
#include "app/OrvanetApp.h"
#include "bars/PopupMenus.h"
#include "image/ConvolutionFilters.h"
#include "image/CropCanvas.h"
#include "image/RowProgress.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageViewDialogs.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "platform/RunningJob.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "tools/Swatches.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"
#include "ui/PictureImport.h"
#include "ui/WinStyles.h"
#include "util/FileUtils.h"
#include "util/Texts.h"

namespace {

constexpr int kCmdResize = 32864, kCmdRotatingFilmstrip = 33401, kCmdConvert32 = 32860, kCmdConvert24 = 32859,
              kCmdConvert8 = 32861, kCmdLoadPalette = 32858, kCmdProperties = 33112, kCmdPropertiesMenu = 33111,
              kCmdColorMenu = 32823, kCmdFilterMenu = 33314;

// The rotating filmstrip's settings, kept for the run of the program.
struct FilmstripSettings {
    // Degrees spread over the whole strip, not the turn of one frame: 360 over 12 frames makes 30
    // degrees a frame.
    int angle = 360;
    // 1 turns the frames to the right; with another value BuildRotatingFilmstrip is told to turn
    // left.
    int direction = 1;
    int frames = 12;
    // Goes to the dialog and comes back from it. BuildRotatingFilmstrip is not given it: the width
    // and height that the dialog returns already decide the frame.
    int keepAspect = 1;
};
// Hands out the one static instance by reference, so what OnRotatingFilmstrip writes through it is
// what the next dialog starts from, in whichever view that opens.
FilmstripSettings& Filmstrip() {
    static FilmstripSettings settings;
    return settings;
}

// Colours in the profile: decimal text of 0x00BBGGRR, `fallback` when empty.
uint32_t ProfileColor(const char* entry, uint32_t fallback) {
    const QString text = GetAppProfile().GetProfileString(QStringLiteral("colors"), QString::fromLatin1(entry));
    bool ok = false;
    // toUInt reads base 10 and clears ok for empty text, a minus sign, letters or a value beyond
    // 32 bits; each of these ends in the fallback.
    const uint32_t value = text.toUInt(&ok);
    return ok ? value : fallback;
}

// Writes the decimal form that ProfileColor reads back: 0xFFFFFF is stored as 16777215.
// Hexadecimal text here would be lost to the fallback on the next read.
void WriteProfileColor(const char* entry, uint32_t color) {
    GetAppProfile().WriteProfileString(QStringLiteral("colors"), QString::fromLatin1(entry), QString::number(color));
}

// `folder` becomes the folder the dialog was showing when it closed.
bool DefaultOpenPaletteDialog(QString& path, QString& folder, const QString& caption, const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), caption, folder, ToQtFileFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("vtct"));
    KeepFileDialogBoxesWhole(&dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Set before the test of the choice, so that a cancelled dialog reports its folder too. The
    // slash at the end is the form OnLoadPalette stores and hands back in.
    folder = dialog.directory().absolutePath() + '/';
    if (!chosen) return false;
    path = dialog.selectedFiles().front();
    return true;
}

}  // namespace

// Pairs each command with the test that enables it. The handlers test the document again
// themselves, so a command that arrives without its update having run finds the same conditions.
void CDibView::AddImageCommands() {
    addCommand(kCmdResize, [this] { OnResize(); });
    addCommand(kCmdRotatingFilmstrip, [this] { OnRotatingFilmstrip(); });
    for (const int id : {kCmdResize, kCmdRotatingFilmstrip})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(HasTrueColors()); });
    addCommand(kCmdConvert32, [this] { OnConvertTo32(); });
    addUpdate(kCmdConvert32, [this](CCmdUI& ui) {
        CDibDoc* doc = GetDoc();
        // A GIF keeps the command enabled even at 32 bits, because converting it also ends its GIF
        // state. OnConvertTo32 makes the same exception.
        ui.Enable(doc && doc->HasImage() && (doc->m_bGifFile || doc->m_nBitCount != 32));
    });
    addCommand(kCmdConvert24, [this] { OnConvertTo24(); });
    addUpdate(kCmdConvert24, [this](CCmdUI& ui) {
        CDibDoc* doc = GetDoc();
        ui.Enable(doc && doc->HasImage() && (doc->m_bGifFile || doc->m_nBitCount != 24));
    });
    addCommand(kCmdConvert8, [this] { OnConvertTo8(); });
    // No exception for GIF here, to match OnConvertTo8, which returns at once for a picture of 8
    // bits.
    addUpdate(kCmdConvert8, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->HasImage() && GetDoc()->m_nBitCount != 8); });
    addCommand(kCmdLoadPalette, [this] { OnLoadPalette(); });
    for (const int id : {kCmdProperties, kCmdPropertiesMenu}) addCommand(id, [this] { OnProperties(); });
    addCommand(kCmdColorMenu, [this] { ShowDropMenu(true); });
    addCommand(kCmdFilterMenu, [this] { ShowDropMenu(false); });
    // Enabled without a look at the document: Load Palette returns by itself when there is no
    // image, and the properties need a document but no image in it.
    for (const int id : {kCmdLoadPalette, kCmdProperties, kCmdPropertiesMenu, kCmdColorMenu, kCmdFilterMenu})
        addUpdate(id, [](CCmdUI& ui) { ui.Enable(true); });
}

// ---------------------------------------------------------------------------------------------
// Helpers of the conversions

bool CDibView::AskGifTransparencyLoss() {
    // Uses the document without a null test: ConvertOpaque and OnLoadPalette get here after a
    // document with an image has been established.
    CDibDoc* doc = GetDoc();
    // An index of -1 means that no colour is transparent. Then, as for a picture that is no GIF,
    // nothing can be lost and no question is asked.
    if (!doc->m_bGifFile || doc->m_dib.m_nTransparentIndex == -1) return true;
    return AppMessageBoxId(55218, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

uint32_t ConvertFrom32Background() { return ProfileColor("ConvertFrom32BppBackground", 0xFFFFFF); }

// Cancel returns false and leaves both the profile and *background as they were. OK stores the
// colour as the next proposal; `background` may be null when the caller wants just that.
bool AskConvertFrom32Background(QWidget* parent, uint32_t* background) {
    CBackgroundColorDlg dialog(parent);
    dialog.m_clrBackground = ConvertFrom32Background();
    if (dialog.DoModal() != IDOK) return false;
    WriteProfileColor("ConvertFrom32BppBackground", dialog.m_clrBackground);
    if (background) *background = dialog.m_clrBackground;
    return true;
}

bool CDibView::AskBackground(uint32_t& background) { return AskConvertFrom32Background(this, &background); }

// Clears the GIF values of the picture the document holds at this moment, so callers that replace
// the picture call it after SetDib. The pixels and m_bGifFile are not touched; callers reset that
// flag themselves.
void CDibView::DropGifTransparency() {
    CDibDoc* doc = GetDoc();
    doc->m_dib.m_nTransparentIndex = -1;
    doc->m_dib.m_nColorBits = 0;
    doc->m_dib.m_pRgbTable.reset();
}

// Callers split an edit in two: `work` fills a local picture and leaves the document alone,
// `apply` puts the result in. Both capture locals by reference, and those are read right after the
// call. On false the callers return without a message; on true they still check whether the
// picture reached the wanted depth or size.
bool CDibView::RunImageWork(const std::function<void()>& work, int passes, const std::function<void()>& apply) {
    return RunStoppableWork(this, work, passes, apply);
}

// Leaves `dib` as it is. A conversion that fails shows in the depth of the returned copy, which
// callers compare with the one they asked for. Any `depth` other than 24 is taken as 32.
CDIB CDibView::DeepenedCopy(const CDIB& dib, int depth) {
    CDIB copy = dib;
    // White is passed as the background without asking the user, unlike in ConvertOpaque, where a
    // 32-bit picture brings up the colour dialog.
    if (depth == 24) copy.ConvertTo24(0xFFFFFF, true);
    else copy.ConvertTo32(false, 0, true);
    return copy;
}

// Changes the document without an undo step and without FinishEdit; it just marks it modified.
// True means that the picture now has the depth, also when there was nothing to do. False means
// that the work did not complete or the conversion failed, with the document unchanged.
bool CDibView::MakeDepth(int depth) {
    CDibDoc* doc = GetDoc();
    if (!doc->m_bGifFile && doc->m_nBitCount == depth) return true;
    CDIB copy;
    bool made = false;
    if (!RunImageWork([&] { copy = DeepenedCopy(doc->m_dib, depth); }, 1,
            [&] {
                made = copy.GetBitCount() == depth;
                if (!made) return;
                doc->SetDib(copy);
                DropGifTransparency();
                doc->m_bGifFile = false;
                // The current layer must show the same picture as the document. Without a layer
                // the document's picture stands alone.
                if (CPsdLayer* layer = doc->GetLayer(m_nCurrentLayer)) layer->m_dibImage = doc->m_dib;
                SetModified(true);
            }))
        return false;
    if (!made) WarnConversionFailed(depth);
    return made;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool CDibView::HasTrueColors() const {
    // The depth the window names: a picture still on its GIF palette counts by that palette.
    const CDibDoc* doc = GetDoc();
    // False without a document or an image, so OnResize and OnRotatingFilmstrip need no null test
    // of their own once this has passed.
    return doc && doc->HasImage() && doc->ShownBitCount() >= 24;
}

void CDibView::OnResize() {
    CDibDoc* doc = GetDoc();
    if (!HasTrueColors()) return;
    CResizeImageDlg dialog(this);
    // The picture as it is: an Undo or Redo since the last Resize may have changed its size, and
    // Constrain keeps the shape the dialog starts from.
    dialog.m_nWidth = doc->m_nWidth;
    dialog.m_nHeight = doc->m_nHeight;
    dialog.m_bConstrain = m_bResizeConstrain ? 1 : 0;
    if (dialog.DoModal() != IDOK) return;
    // Width and height are stored in members and read by the work below, but the next dialog
    // starts from the document's size again. Constrain is the one choice here that it takes over.
    m_nResizeWidth = dialog.m_nWidth;
    m_nResizeHeight = dialog.m_nHeight;
    m_bResizeConstrain = dialog.m_bConstrain != 0;
    // The size the picture already has makes no undo step, though the Constrain choice above is
    // kept.
    if (m_nResizeWidth == doc->m_nWidth && m_nResizeHeight == doc->m_nHeight) return;
    const QSize size(m_nResizeWidth, m_nResizeHeight);
    if (!orv::ui::PictureFits(size, doc->m_nBitCount)) return orv::ui::WarnPictureTooLarge(size);
    CDIB copy;
    bool made = false;
    // A large picture takes seconds: the status bar shows how far it is.
    if (!RunImageWork(
            [&] {
                copy = doc->m_dib;
                copy.Resize(m_nResizeWidth, m_nResizeHeight, true);
            },
            1,
            [&] {
                // A resize that fails leaves no undo step and no change behind.
                made = !copy.IsEmpty() && copy.GetWidth() == m_nResizeWidth && copy.GetHeight() == m_nResizeHeight;
                if (!made) return;
                // Must come before SetDib: the undo step has to hold the picture as it was before
                // the resize.
                PushUndo();
                doc->SetDib(copy);
                DropGifTransparency();
                doc->m_bGifFile = false;
                FinishEdit(true);
            }))
        return;
    if (!made) orv::ui::WarnPictureTooLarge(size);
}

// Runs in two stretches of work with the dialog between them: first a square 32-bit copy of the
// picture, then the strip built from that copy. The document's own picture stays as it is; the
// strip opens as a new document.
void CDibView::OnRotatingFilmstrip() {
    CDibDoc* doc = GetDoc();
    if (!HasTrueColors() || !g_pApp) return;
    CDIB source, square;
    if (!RunImageWork(
            [&] {
                square = doc->m_dib;
                square.ConvertTo32(false, 0, true);
                // A failed conversion skips the squaring and leaves another depth, which the test
                // of `source` after the work reports.
                if (square.GetBitCount() == 32) square.MakeSquare();
            },
            1,
            // Taken while input is still held: keys typed as the work ends never reach the dialog.
            [&] { source.Attach(std::move(square.m_hDIB)); }))
        return;
    if (source.GetBitCount() != 32) return WarnConversionFailed(32);
    FilmstripSettings& s = Filmstrip();
    CRotatingFilmstripDlg dialog(this);
    dialog.m_nAngle = s.angle;
    dialog.m_nDirection = s.direction;
    dialog.m_nFrames = s.frames;
    // The picture's size, within what the fields take: a proposal is never refused.
    dialog.m_nWidth = std::clamp(doc->m_nWidth, CRotatingFilmstripDlg::kMinSide, CRotatingFilmstripDlg::kMaxSide);
    dialog.m_nHeight = std::clamp(doc->m_nHeight, CRotatingFilmstripDlg::kMinSide, CRotatingFilmstripDlg::kMaxSide);
    dialog.m_bKeepAspect = s.keepAspect;
    if (dialog.DoModal() != IDOK) return;
    // Stored before the size test, so that after a strip refused as too large the dialog opens
    // with the same choices.
    s.angle = dialog.m_nAngle;
    s.direction = dialog.m_nDirection;
    s.frames = dialog.m_nFrames;
    s.keepAspect = dialog.m_bKeepAspect;
    // The frames stand side by side: the strip is as wide as all of them.
    const QSize size(static_cast<int>(std::min<int64_t>(int64_t{dialog.m_nWidth} * s.frames, INT_MAX)), dialog.m_nHeight);
    // The width was multiplied in 64 bits and capped at INT_MAX, so a product too large for an int
    // is still judged as huge. Twelve frames of 64 x 64 are tested as 768 x 64.
    // BuildRotatingFilmstrip repeats the product in plain int and relies on this test.
    if (!orv::ui::PictureFits(size, 32)) return orv::ui::WarnPictureTooLarge(size);
    CDIB strip;
    bool built = false;
    // A large picture turned frame by frame takes long: the status bar shows how far it is.
    const bool small = doc->m_nWidth <= 32 || doc->m_nHeight <= 32;
    if (!RunImageWork(
            [&] {
                strip = BuildRotatingFilmstrip(source, small, s.angle, s.direction == 1, s.frames, dialog.m_nWidth,
                                               dialog.m_nHeight, true);
            },
            1,
            // Its window opens while input is still held: keys typed as the work ends reach
            // neither it nor this one.
            [&] {
                built = !strip.IsEmpty();
                // `built` is set first because the move takes the pixels out of `strip`.
                if (built) g_pApp->NewImageDocumentFromDib(std::move(strip.m_hDIB));
            }))
        return;
    if (!built) orv::ui::WarnPictureTooLarge(size);
}

// Has two ways: a GIF with a transparent colour loses its GIF values and nothing else, without a
// dialog; any other picture is converted after the user has chosen whether one colour becomes
// transparent.
void CDibView::OnConvertTo32() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    if (!doc->m_bGifFile && doc->m_nBitCount == 32) return;
    if (doc->m_bGifFile && doc->m_dib.m_nTransparentIndex != -1) {
        // The pixels stay; only the GIF transparency goes.
        PushUndo();
        // Follows PushUndo, so that Undo can bring the transparent index back.
        DropGifTransparency();
    } else {
        CConvertTo32BppDlg dialog(this);
        CProfileStore& profile = GetAppProfile();
        // In the 0x00BBGGRR order the fallback 0xFF0000 is pure blue, not red.
        dialog.m_clrTransparent = ProfileColor("ConvertTo32BppTransparent", 0xFF0000);
        dialog.m_bUseTransparentColor = profile.GetProfileInt(QStringLiteral("colors"), QStringLiteral("ConvertTo32BppUseTransparentColor"), 0);
        if (dialog.DoModal() != IDOK) return;
        // The choices are stored on OK, before the conversion, and so outlast one that is stopped
        // or fails.
        WriteProfileColor("ConvertTo32BppTransparent", dialog.m_clrTransparent);
        profile.WriteProfileInt(QStringLiteral("colors"), QStringLiteral("ConvertTo32BppUseTransparentColor"), dialog.m_bUseTransparentColor);
        CDIB copy;
        bool made = false;
        // A large picture takes long: the status bar shows how far it is.
        if (!RunImageWork(
                [&] {
                    copy = doc->m_dib;
                    copy.ConvertTo32(dialog.m_bUseTransparentColor != 0, dialog.m_clrTransparent, true);
                },
                1,
                [&] {
                    made = copy.GetBitCount() == 32;
                    if (!made) return;
                    PushUndo();
                    doc->SetDib(copy);
                    doc->m_bGifFile = false;
                    // False, because a change of depth leaves width and height alone; Resize
                    // passes true.
                    FinishEdit(false);
                }))
            return;
        if (!made) WarnConversionFailed(32);
        return;
    }
    // Reached by the GIF way alone: the other one has set the flag and finished its edit inside
    // the work.
    doc->m_bGifFile = false;
    FinishEdit(false);
}

// The text 62652 must take three integers in this order: depth, width, height. A translation that
// reorders or drops one would print wrong values. Without a document both sides are given as 0.
void CDibView::WarnConversionFailed(int bits) {
    const CDibDoc* doc = GetDoc();
    AfxMessageBox(QString::asprintf(orv::LoadString(62652).c_str(), bits, doc ? doc->m_nWidth : 0, doc ? doc->m_nHeight : 0),
                  MB_ICONEXCLAMATION);
}

void CDibView::OnConvertTo24() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    // A GIF held at 24 bits goes on, since ApplyPictureMade then ends its GIF state even though no
    // pixel needs converting.
    if (!doc->m_bGifFile && doc->m_nBitCount == 24) return;
    ConvertOpaque(false);
}

void CDibView::OnConvertTo8() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage() || doc->m_nBitCount == 8) return;
    ConvertOpaque(true);
}

// Asks its questions before any work, so that refusing one leaves the document untouched.
// OnConvertTo24 and OnConvertTo8 have made sure of a document with an image.
void CDibView::ConvertOpaque(bool indexed) {
    CDibDoc* doc = GetDoc();
    if (!AskGifTransparencyLoss()) return;
    uint32_t background = 0xFFFFFF;
    // Just a picture of 32 bits brings up the question; for other depths the white set above is
    // passed on.
    if (doc->m_nBitCount == 32 && !AskBackground(background)) return;
    CDIB copy;
    // One bar over the passes: to 24 bits, then the palette and its diffusion.
    const int passes = (doc->m_nBitCount != 24 ? 1 : 0) + (indexed ? 2 : 0);
    const int depth = indexed ? 8 : 24;
    if (!RunImageWork(
            [&] {
                copy = doc->m_dib;
                if (copy.GetBitCount() != 24) copy.ConvertTo24(background, true);
                // The palette step needs 24 bits. From 32 bits to 8 that makes 1 + 2 = 3 passes,
                // from 24 bits just the 2 of this step. If the first conversion fails, this one is
                // skipped and the depth tests afterwards refuse the copy.
                if (indexed && copy.GetBitCount() == 24) copy.ConvertToIndexed8(true);
            },
            passes, [&] { ApplyPictureMade(copy, depth); }))
        return;
    // A conversion that fails leaves no undo step and no change behind, and says so.
    if (copy.GetBitCount() != depth) WarnConversionFailed(depth);
}

void CDibView::ApplyPictureMade(const CDIB& made, int depth, bool sizeChanged) {
    // The test stands before PushUndo, so a failed result leaves no trace. OnRotate passes a depth
    // of -1, which no picture has, to have a failed turn refused here.
    if (made.GetBitCount() != depth) return;
    PushUndo();
    GetDoc()->SetDib(made);
    DropGifTransparency();
    GetDoc()->m_bGifFile = false;
    FinishEdit(sizeChanged);
}

// Everything that can end the command early (the question, the file, its check, the background)
// comes before the work, so the picture changes in ApplyPictureMade and nowhere else.
void CDibView::OnLoadPalette() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    if (!AskGifTransparencyLoss()) return;
    CProfileStore& profile = GetAppProfile();
    QString folder = profile.GetProfileString(QStringLiteral("folders"), QStringLiteral("CurrentOpenColorTablesDirectory"));
    if (folder.isEmpty()) {
        // The program's own colour tables; a dialog given a missing folder would start elsewhere.
        folder = g_szDataFolder + QStringLiteral("Color Tables/");
        QDir().mkpath(folder);
    }
    // The dialog starts in the folder; the process's own folder is never changed.
    QString path;
    const QString caption = AppText(55547), filter = AppText(55082);
    // A hook that is set replaces the dialog and fills path and folder in its place; caption and
    // filter serve just the default dialog.
    const auto& hook = GetImageDocHooks().openPaletteDialog;
    const bool chosen = hook ? hook(path, folder) : DefaultOpenPaletteDialog(path, folder, caption, filter);
    // The folder browsed to is the next start, whether a file was chosen or not.
    if (chosen && !path.isEmpty()) folder = QFileInfo(path).absolutePath() + '/';
    profile.WriteProfileString(QStringLiteral("folders"), QStringLiteral("CurrentOpenColorTablesDirectory"), folder);
    if (!chosen || path.isEmpty()) return;
    CSwatches swatches;
    // An 8-bit pixel can name the entries 0 to 255, so a table of any other size is refused along
    // with a file that cannot be loaded.
    if (!swatches.LoadFile(orv::ToStdString(path)) || swatches.GetSize() != 256) {
        AppMessageBoxId(55231, MB_ICONHAND);
        return;
    }
    uint32_t background = 0xFFFFFF;
    // Asks in one case more than ConvertOpaque: a GIF with a transparent colour needs a background
    // at any depth.
    if ((doc->m_nBitCount == 32 || (doc->m_bGifFile && doc->m_dib.m_nTransparentIndex != -1)) && !AskBackground(background))
        return;
    CDIB copy;
    if (!RunImageWork(
            [&] {
                copy = doc->m_dib;
                if (copy.GetBitCount() != 24) copy.ConvertTo24(background, true);
                // The palette is applied to 24-bit pixels, so even a picture of 8 bits is first
                // brought to 24 and then matched to the new colours: 1 + 1 = 2 passes, against 1
                // for a 24-bit picture.
                if (copy.GetBitCount() == 24) copy.ApplyPalette8(swatches.ToRgbQuads(), true);
            },
            (doc->m_nBitCount != 24 ? 1 : 0) + 1, [&] { ApplyPictureMade(copy, 8); }))
        return;
    if (copy.GetBitCount() != 8) WarnConversionFailed(8);
}

void CDibView::OnProperties() {
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    CDibPropertySheet sheet(this);
    CPropPageDib& page = sheet.m_page;
    const QString path = doc->GetPathName();
    const QString undefined = AppText(55487);
    // A document without a path has no place, type or size on disk; those fields show the text for
    // undefined values.
    if (path.isEmpty()) {
        page.m_strFileName = AppText(55620);
        page.m_strLocation = undefined;
        page.m_strFileType = undefined;
        page.m_strMemoryDisk = undefined;
    } else {
        const QFileInfo info(path);
        page.m_strFileName = info.fileName();
        page.m_strLocation = info.absolutePath() + '/';
        // MatchExtension goes by the file name alone: the file's content is not read for its type.
        page.m_strFileType = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
        // By the name's bytes, which a name that is not UTF-8 needs.
        page.m_strMemoryDisk = orv::ToQString(
            FormatFileSizeShort(static_cast<uint64_t>(std::max<int64_t>(0, GetFileSizeOfPath(orv::ToStdString(path))))));
    }
    page.m_strDimensions = QStringLiteral("%1 x %2").arg(doc->m_nWidth).arg(doc->m_nHeight);
    // A GIF counts by its palette's bits where they are known: with m_nColorBits of 4 it shows 4,
    // whatever depth its pixels are held at. Zero falls back to the depth held.
    const int depth = doc->m_bGifFile && doc->m_dib.m_nColorBits ? doc->m_dib.m_nColorBits : doc->m_nBitCount;
    page.m_strPixelDepth = orv::ToQString(orv::FormatText(orv::LoadString(55062), {depth}));
    page.m_strColors = orv::ToQString(GetColorCountName(depth));
    page.m_strMemoryRam = orv::ToQString(FormatKiloBytes(doc->m_dib.GetImageSize()));
    sheet.DoModal();
}

void CDibView::ShowDropMenu(bool colors) {
    setFocus();
    // The image adjustments (pop-up 32) or the filters (35); their commands go to this view.
    const std::vector<MenuEntry> entries = LoadPopupEntries(colors ? 32 : 35);
    if (entries.empty()) return;
    QMenu menu(this);
    BuildMenu(&menu, entries, [this, &menu](int id, const QString& text, const QString&) {
        auto* action = new QAction(text, &menu);
        // The state is asked once, while the menu is built, and stays as it is while the menu is
        // open.
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] {
            // The view gets the command first; the document is tried when the view does not handle
            // it.
            if (!onCommand(id))
                if (CDibDoc* doc = GetDoc()) doc->onCommand(id);
        });
        return action;
    });
    const QPoint at = QCursor::pos();
    QPoint place(at.x(), at.y() - 1);
    if (colors) {
        const QScreen* screen = QGuiApplication::screenAt(at);
        const bool leftHalf = !screen || at.x() < screen->geometry().center().x();
        // In the left half the menu starts 10 pixels left of the cursor, in the right half it ends
        // 10 pixels right of it. With the cursor at 1500 and a menu 200 wide, it reaches from 1310
        // to 1510. A cursor on no known screen counts as left.
        place.setX(leftHalf ? at.x() - 10 : at.x() + 10 - menu.sizeHint().width());
    } else {
        // The filter menu opens exactly at the cursor, without the one pixel upwards that the
        // colour menu keeps.
        place.setY(at.y());
    }
    menu.exec(place);
}

// ---------------------------------------------------------------------------------------------

CDIB BuildRotatingFilmstrip(const CDIB& source, bool addMargin, int totalAngle, bool right, int frames, int width,
                            int height, bool showProgress) {
    // An empty strip is the one sign of failure: for an empty source, a count or side below 1, no
    // memory for the strip, or a stop on the way.
    CDIB strip;
    if (source.IsEmpty() || frames < 1 || width < 1 || height < 1) return strip;
    strip.Attach(CreateDib(width * frames, height, 32));
    if (strip.IsEmpty()) return strip;
    // The bar appears when source pixels times frames pass the limit: 1000 x 1000 in 12 frames
    // counts as 12 million. It moves on once a frame.
    RowProgress progress(showProgress && int64_t{source.GetWidth()} * source.GetHeight() * frames > kPictureProgressPixels,
                         static_cast<uint32_t>(frames));
    // Dividing by the number of frames leaves the last one a step short of the total: 360 over 12
    // gives 0, 30 and so on to 330. A strip played in a loop thus does not show its first position
    // twice.
    const double step = static_cast<double>(totalAngle) / frames;
    double angle = 0;
    for (int i = 0; i < frames; ++i) {
        // Each frame starts from the untouched source, not from the frame before it, so the losses
        // of turning do not add up along the strip.
        CDIB frame(source);
        // One pixel on each side, so 32 x 32 becomes 34 x 34; the resampling below brings the
        // frame to the wanted size.
        if (addMargin) frame.ExpandCanvas(1, 1, 1, 1);
        if (i == 0) {
            // The first frame stands at angle 0 and is filtered instead of turned. The filter's
            // result is not looked at: the frame goes into the strip either way.
            ApplyFilterToDib(frame.m_hDIB, 1, -1, -1, -1, -1);
        } else {
            frame.Rotate(angle, true);
        }
        // A turn or the margin can change the frame's size. It must match its slot exactly, or it
        // would not line up with its neighbours.
        if (frame.GetWidth() != width || frame.GetHeight() != height) frame.Resample(width, height);
        // Frame i begins at width * i: with frames 64 wide, frame 3 begins at 192. An empty frame
        // is left out, and its slot stays as CreateDib made it.
        if (!frame.IsEmpty()) PasteDibAt(strip.m_hDIB, frame.m_hDIB, width * i, 0);
        // Added after the frame is placed, so the first turn is one whole step: 30, 60, 90 to the
        // right or -30, -60, -90 to the left.
        angle += right ? step : -step;
        // A stop throws the unfinished strip away, so a caller cannot take half a strip for a
        // whole one.
        if (!progress.Add()) return CDIB();
    }
    return strip;
}
