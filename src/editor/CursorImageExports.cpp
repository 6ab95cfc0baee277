// The cursor view's image exports: the current format as BMP, PSD, PNG, JPEG, GIF or JPEG 2000,
// and the frames of an animated cursor side by side as a filmstrip.

#include "editor/CursorImageExports.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "app/FileDialogs.h"
#include "settings/AppSettings.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "editor/DialSaveFormatAsBitmap.h"
#include "editor/EditorStrings.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "formats/PsdWrite.h"
#include "image/BmpFile.h"
#include "image/Cdib.h"
#include "image/CropCanvas.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "imagedoc/dialogs/GifOptionsDlg.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/BusyCursor.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"

QString ExportExtensionOfKind(int kind) {
    switch (kind) {
        case FILEKIND_BMP: return QStringLiteral("bmp");
        case FILEKIND_PSD: return QStringLiteral("psd");
        case FILEKIND_PNG: return QStringLiteral("png");
        case FILEKIND_JPEG: return QStringLiteral("jpg");
        case FILEKIND_GIF: return QStringLiteral("gif");
        case FILEKIND_JP2: return QStringLiteral("jp2");
        default: return {};
    }
}

int ExportKindOfName(QString& name, int row, std::span<const int> kinds) {
    if (kinds.empty()) return 0;
    const int kind = GetFileKind(orv::ToStdString(name));
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return kind;
    if (kind != FILEKIND_NONE) return 0;
    const int chosen = row >= 1 && row <= static_cast<int>(kinds.size()) ? kinds[row - 1] : kinds[0];
    name += QLatin1Char('.') + ExportExtensionOfKind(chosen);
    return chosen;
}

namespace {

// The filter rows chosen last in each export's save dialog, for the run.
int g_nExportImageRow = 1, g_nExportPsdRow = 1, g_nExportPngRow = 1, g_nExportGifRow = 1, g_nExportJp2Row = 1,
    g_nFilmstripRow = 1;

// The document's file name in its folder, where the save dialog then opens.
QString DefaultExportName(const CCursorDoc& doc) {
    const QString path = doc.GetPathName();
    return path.isEmpty() ? doc.GetTitle() : QFileInfo(path).absoluteFilePath();
}

// The save dialog (and the overwrite question) until a name is settled. With `kinds` the name
// is settled to a kind of that list; a name of another kind is refused with a message. Returns
// the kind (`singleKind` without a list), or 0 when nothing is to be written; `target` then
// holds the name as it was agreed to (a folder of that name is refused).
int ChooseExportFile(const CCursorDoc& doc, QString& name, int& row, uint32_t titleId, uint32_t filterId,
                     std::span<const int> kinds, int singleKind, COverwriteTarget& target) {
    // Asked again after a No to the overwrite question: the name then stays.
    if (name.isEmpty()) name = DefaultExportName(doc);
    int kind = singleKind;
    QString refused;
    // `target` keeps what the overwrite question showed, for the check before the write.
    const bool chosen = AskImageSaveName(name, row, editor::Text(titleId), editor::Text(filterId), target, [&](int chosenRow) {
        if (kinds.empty()) return;
        refused.clear();
        kind = ExportKindOfName(name, chosenRow, kinds);
        if (kind == 0) refused = name;
    });
    if (!chosen) return 0;
    if (!refused.isEmpty()) {
        AppMessageBox(editor::Text(62708, {orv::ToStdString(QFileInfo(refused).fileName())}), MB_ICONEXCLAMATION);
        return 0;
    }
    return kind;
}

// The name chosen (`choose`: the kind, 0 ends), the options of the kind (`options`: false ends),
// then, right before `write`, the name checked again: a file that appeared or changed there while
// the options were open is asked about again, and No chooses another name.
void ChooseAskAndWrite(const std::function<int(COverwriteTarget&)>& choose, const std::function<bool(int kind)>& options,
                       const std::function<void(int kind)>& write) {
    for (;;) {
        COverwriteTarget target;
        const int kind = choose(target);
        if (kind == 0 || !options(kind)) return;
        const TargetAnswer answer = target.Confirm(AskOverwriteImageFile);
        if (answer == TargetAnswer::other) continue;
        if (answer == TargetAnswer::write) write(kind);
        return;
    }
}

// Writes the picture in the kind under the busy cursor; a failure says so (the writers leave an
// existing file as it was). False when nothing was written.
bool WriteExportFile(int kind, const CDIB& dib, const QString& path, const GifSaveOptions& gif,
                     const Jp2SaveOptions& jp2) {
    const std::string p = orv::ToStdString(path);
    BeginBusyCursor(false);
    int result = -1;
    switch (kind) {
        case FILEKIND_BMP: result = WriteBmpFile(dib.m_hDIB, orv::QStringToPath(path)); break;
        case FILEKIND_PSD: result = WritePsdFile(dib.m_hDIB, p); break;
        case FILEKIND_PNG: result = WritePngFile(dib.m_hDIB, p); break;
        case FILEKIND_JPEG: result = WriteJpegFile(dib.m_hDIB, p, g_settings.JpegQuality); break;
        case FILEKIND_GIF: result = WriteGifWithOptions(dib, p, gif); break;
        case FILEKIND_JP2: result = WriteJpeg2000WithOptions(dib, p, jp2); break;
        default: break;
    }
    EndBusyCursor();
    if (result != 0) SayPictureNotWritten(path);
    return result == 0;
}

}  // namespace

CDIB CCursorView::RenderExportImage(bool withAlpha, uint32_t background) {
    CDIB dib;
    CCursorDoc* doc = GetDoc();
    if (!doc) return dib;
    DropFloatingSelection();
    doc->GetImageDib(dib, background, m_nCurrentImage, withAlpha, true);
    if (!withAlpha && dib.GetBitCount() == 32) dib.ConvertTo24(background);
    return dib;
}

void CCursorView::RegisterExportCommands() {
    addCommand(33300, [this] { OnExportImage(); });
    addCommand(32918, [this] { OnExportImage(); });
    addCommand(33301, [this] { OnExportPsd(); });
    addCommand(33302, [this] { OnExportPng(); });
    addCommand(33319, [this] { OnExportGif(); });
    addCommand(33332, [this] { OnExportJpeg2000(); });
    for (const int id : {33300, 32918, 33301, 33302, 33319, 33332}) addUpdate(id, [](CCmdUI& ui) { ui.Enable(); });
    addCommand(33389, [this] { OnSaveAsFilmstrip(); });
    addUpdate(33389, [this](CCmdUI& ui) { ui.Enable(IsAnimated()); });
}

void CCursorView::OnExportImage() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    CProfileStore& profile = GetAppProfile();
    const QString colourText = profile.GetProfileString("colors", "SaveIcoToBmpTransparent");
    bool ok = false;
    const uint32_t colour = colourText.toUInt(&ok);
    CDialSaveFormatAsBitmap options(this);
    options.m_nMode = profile.GetProfileInt("specs", "SaveIcoToBmpMode", 0) == 1 ? 1 : 0;
    options.m_clrBackground = ok ? colour : 0xFFFFFF;
    if (options.DoModal() != IDOK) return;
    profile.WriteProfileInt("specs", "SaveIcoToBmpMode", options.m_nMode);
    profile.WriteProfileString("colors", "SaveIcoToBmpTransparent", QString::number(options.m_clrBackground));
    const bool keepAlpha = options.m_nMode == 0;
    if (keepAlpha && g_nExportImageRow == 4) g_nExportImageRow = 1;
    const std::span<const int> kinds = keepAlpha ? std::span<const int>(kExportKindsWithAlpha)
                                                 : std::span<const int>(kExportKindsWithoutAlpha);
    QString name;
    SaveFolderScope folders;
    CDIB dib;
    GifSaveOptions gif;
    Jp2SaveOptions jp2;
    ChooseAskAndWrite(
        [&](COverwriteTarget& target) {
            return ChooseExportFile(*doc, name, g_nExportImageRow, 55778, keepAlpha ? 55165 : 55166, kinds, 0, target);
        },
        [&](int kind) {
            dib = RenderExportImage(keepAlpha, options.m_clrBackground);
            return (kind != FILEKIND_GIF || AskGifSaveOptions(dib, gif, this)) &&
                   (kind != FILEKIND_JP2 || AskJp2SaveOptions(dib, jp2, this));
        },
        [&](int kind) {
            if (WriteExportFile(kind, dib, name, gif, jp2)) folders.Written();
        });
}

void CCursorView::ExportWithAlpha(int kind, int& row, uint32_t titleId, uint32_t filterId) {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    QString name;
    SaveFolderScope folders;
    CDIB dib;
    Jp2SaveOptions jp2;
    ChooseAskAndWrite([&](COverwriteTarget& target) { return ChooseExportFile(*doc, name, row, titleId, filterId, {}, kind, target); },
                      [&](int) {
                          dib = RenderExportImage(true, 0xFFFFFF);
                          return kind != FILEKIND_JP2 || AskJp2SaveOptions(dib, jp2, this);
                      },
                      [&](int) {
                          if (WriteExportFile(kind, dib, name, GifSaveOptions{}, jp2)) folders.Written();
                      });
}

void CCursorView::OnExportPsd() { ExportWithAlpha(FILEKIND_PSD, g_nExportPsdRow, 62700, 62703); }
void CCursorView::OnExportPng() { ExportWithAlpha(FILEKIND_PNG, g_nExportPngRow, 62701, 62704); }
void CCursorView::OnExportJpeg2000() { ExportWithAlpha(FILEKIND_JP2, g_nExportJp2Row, 62702, 62705); }

void CCursorView::OnExportGif() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    const CDIB dib = RenderExportImage(true, 0xFFFFFF);
    // The options come first: Cancel there ends the command before any file is chosen.
    GifSaveOptions gif;
    if (!AskGifSaveOptions(dib, gif, this)) return;
    QString name;
    SaveFolderScope folders;
    COverwriteTarget target;
    if (ChooseExportFile(*doc, name, g_nExportGifRow, 62706, 62707, {}, FILEKIND_GIF, target) == 0) return;
    if (WriteExportFile(FILEKIND_GIF, dib, name, gif, Jp2SaveOptions{})) folders.Written();
}

void CCursorView::OnSaveAsFilmstrip() {
    CCursorDoc* doc = GetDoc();
    if (!doc || !IsAnimated() || doc->GetImageCount() == 0) return;
    CDIB strip;
    int cellWidth = 0, cellHeight = 0;
    for (int i = 0; i < doc->GetImageCount(); ++i) {
        CDIB frame;
        doc->GetImageDib(frame, 0xFFFFFF, i, true, true);
        frame.MakeSquare();
        if (frame.IsEmpty()) continue;
        if (i == 0) {
            cellWidth = frame.GetWidth();
            cellHeight = frame.GetHeight();
            strip.Attach(CreateDib(cellWidth * doc->GetImageCount(), cellHeight, 32));
        }
        if (frame.GetWidth() != cellWidth || frame.GetHeight() != cellHeight) frame.Resize(cellWidth, cellHeight);
        PasteDibAt(strip.m_hDIB, frame.m_hDIB, cellWidth * i, 0);
    }
    if (strip.IsEmpty()) return;
    QString name;
    SaveFolderScope folders;
    Jp2SaveOptions jp2;
    ChooseAskAndWrite(
        [&](COverwriteTarget& target) {
            return ChooseExportFile(*doc, name, g_nFilmstripRow, 55799, 55248, kFilmstripKinds, 0, target);
        },
        [&](int kind) { return kind != FILEKIND_JP2 || AskJp2SaveOptions(strip, jp2, this); },
        [&](int kind) {
            if (WriteExportFile(kind, strip, name, GifSaveOptions{}, jp2)) folders.Written();
        });
}
