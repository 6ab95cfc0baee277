#include "imagedoc/DibDoc.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/AppPrompts.h"
#include "app/FileDialogs.h"
#include "app/OrvanetApp.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/ImageHandover.h"
#include "cursor/IconFileReaders.h"
#include "formats/DecodeBudget.h"
#include "formats/FliReader.h"
#include "formats/FormatHooks.h"
#include "formats/GifRead.h"
#include "formats/GifWrite.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "formats/PsdWrite.h"
#include "formats/WriterDepths.h"
#include "image/BmpFile.h"
#include "image/ErrorDiffusion.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageViewMath.h"
#include "imagedoc/dialogs/GifOptionsDlg.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "platform/DocTemplate.h"
#include "platform/ProfileStore.h"
#include "platform/RunningJob.h"
#include "platform/QtConvert.h"
#include "platform/View.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/AppDialogs.h"
#include "platform/core/RegularFile.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "image/CropCanvas.h"
#include "image/DibRows.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/Texts.h"

namespace {

constexpr int kKindBmp = 3, kKindFlc = 5, kKindFli = 6, kKindGif = 7, kKindIco = 8, kKindJpeg = 10, kKindPng = 15,
              kKindPsd = 19, kKindJp2 = 36;

QString StrN(uint32_t id, int n) { return orv::ToQString(orv::FormatText(orv::LoadString(id), {n})); }
QString StrS(uint32_t id, const QString& s) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), {orv::ToStdString(s)}));
}

int KindOf(const QString& path) { return GetFileKind(orv::ToStdString(path)); }

// The bit depth of a PNG's header (8 when it cannot be read: nothing is then said about it).
int PngChannelBits(const QString& path) {
    uint8_t header[25] = {};
    const int fd = orv::OpenRegularFileForRead(orv::QStringToPath(path));
    if (fd < 0) return 8;
    const bool read = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    ::close(fd);  // read only: a failed close loses nothing
    return read && std::memcmp(header + 12, "IHDR", 4) == 0 ? header[24] : 8;
}

// Files are tested by the bytes of their names: Qt's own file classes cannot name a file whose
// name is not UTF-8.
bool PathExists(const QString& path) {
    std::error_code ec;
    return !path.isEmpty() && std::filesystem::exists(orv::QStringToPath(path), ec);
}

// A GIF frame as the document holds it: its palette kept beside it, a transparent colour made
// alpha.
void TreatGifFrame(CDIB& frame) {
    frame.BuildRgbTable(frame.m_nColorBits);
    frame.ApplyTransparentIndex();
}

// A 32-bit picture put back on a GIF palette of 1 << bits RGB triples, every pixel on the entry
// of its exact colour (the palette and its transparent index unchanged): an opaque pixel (alpha
// 128 or more) needs an entry of its colour other than the transparent one, a transparent pixel
// takes the transparent entry. Null when the picture no longer fits the palette.
PackedDib PutBackOnGifTable(const PackedDib& dib32, int bits, const uint8_t* rgb, int transparent) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!orv::OpenDibRows(dib32, *rows) || rows->bitCount != 32 || bits < 1 || bits > 8 || !rgb) return nullptr;
    const int n = 1 << bits;
    std::vector<std::pair<uint32_t, uint8_t>> entries;  // colour, index
    for (int i = 0; i < n; ++i)
        if (i != transparent)
            entries.emplace_back(uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2],
                                 static_cast<uint8_t>(i));
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    PackedDib out = CreateDib(rows->width, rows->height, 8);
    if (!out) return nullptr;
    RGBQUAD* table = orv::DibTableOf(out);
    for (int i = 0; i < n; ++i) table[i] = RGBQUAD{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
    size_t stride = 0;
    uint8_t* pixels = orv::DibPixelsOf(out, stride);
    const bool hasTransparent = transparent >= 0 && transparent < n;
    for (int y = 0; y < rows->height; ++y) {
        const uint8_t* s = rows->Row(y);
        uint8_t* d = pixels + stride * static_cast<size_t>(y);
        for (int x = 0; x < rows->width; ++x, s += 4) {
            if (s[3] < 128) {
                if (!hasTransparent) return nullptr;
                d[x] = static_cast<uint8_t>(transparent);
                continue;
            }
            const uint32_t colour = uint32_t{s[2]} << 16 | uint32_t{s[1]} << 8 | s[0];
            const auto it = std::lower_bound(entries.begin(), entries.end(), colour,
                                             [](const auto& e, uint32_t c) { return e.first < c; });
            if (it == entries.end() || it->first != colour) return nullptr;
            d[x] = it->second;
        }
    }
    return out;
}

bool DefaultSaveAsDialog(QString& path, int& filterRow, const QString& caption, const QString& filter) {
    // The program's save dialog; the overwrite question is the document's own.
    if (filterRow < 1) filterRow = 1;
    return COrvanetApp::DoSaveAsDialog(path, caption, kSaveAsPathMustExist | kSaveAsCallerConfirmsOverwrite, filter,
                                       QString(), &filterRow);
}

}  // namespace

uint32_t ImageFileSize(const QString& path) {
    return static_cast<uint32_t>(std::max<int64_t>(0, GetFileSizeOfPath(orv::ToStdString(path))));
}

bool AskImageSaveName(QString& name, int& row, const QString& caption, const QString& filter, COverwriteTarget& target,
                      const std::function<void(int row)>& rowChosen) {
    const ImageDocHooks& hooks = GetImageDocHooks();
    return ChooseOverwriteTarget(
        target, name,
        [&](QString& chosen) {
            const bool ok = hooks.saveAsDialog ? hooks.saveAsDialog(chosen, row, caption, filter)
                                               : DefaultSaveAsDialog(chosen, row, caption, filter);
            if (ok && rowChosen) rowChosen(row);
            return ok;
        },
        AskOverwriteImageFile);
}

bool AskImageWriteOptions(const CDibDoc& doc, int kind, QWidget* parent) {
    ImageDocGlobals& g = ImageGlobals();
    if (kind == kKindGif) {
        GifSaveOptions options;
        if (!AskGifSaveOptions(doc.m_dib, options, parent)) return false;
        g.gifOptionsChosen = true;
    } else if (kind == kKindJp2) {
        Jp2SaveOptions options;
        if (!AskJp2SaveOptions(doc.m_dib, options, parent)) return false;
        g.jp2OptionsChosen = true;
    }
    return true;
}

int AskRevert(const QString& path) {
    const ImageDocHooks& hooks = GetImageDocHooks();
    std::string size, date;
    if (!GetFileSizeAndDate(orv::QStringToPath(path), size, date)) {
        // Nothing to go back to: said before any question, and the document stays as it is.
        AppMessageBox(AppFormat(62614, {path}), MB_ICONEXCLAMATION);
        return IDCANCEL;
    }
    const QString sizeLine = AppText(55981) + ' ' + orv::ToQString(size);
    const QString dateLine = AppText(55982) + ' ' + orv::ToQString(date);
    if (hooks.beep) hooks.beep();
    if (hooks.revert) return hooks.revert(path, sizeLine, dateLine);
    CDialRevert dialog(QApplication::activeWindow());
    dialog.m_strPath = path;
    dialog.m_strSize = sizeLine;
    dialog.m_strDate = dateLine;
    return dialog.DoModal();
}

void SetImageDocHooks(ImageDocHooks hooks) { GetImageDocHooks() = std::move(hooks); }

ImageDocHooks& GetImageDocHooks() {
    static ImageDocHooks hooks;
    return hooks;
}

ImageDocGlobals& ImageGlobals() {
    static ImageDocGlobals globals;
    return globals;
}

CDibDoc::CDibDoc() = default;

// The document's own Save and Save As come before the plain ones of CDocument.
bool CDibDoc::onCommand(int id) {
    switch (id) {
        case 57603:
        case 32901: OnFileSave(); return true;
        case 57604: OnFileSaveAs(); return true;
        default: return CDocument::onCommand(id);
    }
}

bool CDibDoc::hasCommandHandler(int id) const {
    return id == 57603 || id == 32901 || id == 57604 || CDocument::hasCommandHandler(id);
}
CDibDoc::~CDibDoc() = default;

bool CDibDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    if (g_hNewImageDib) {
        CDIB dib;
        dib.Attach(std::move(g_hNewImageDib));
        const int bits = dib.GetBitCount();
        if (bits == 15 || bits == 16) dib.ConvertTo24(kNoBackgroundColor);
        if (dib.IsEmpty()) return false;
        SetDib(dib);
        if (g_bNewImageTitle)
            SetTitle(g_strNewImageTitle);
        else
            SetTitle(StrN(55595, ++ImageGlobals().imageCounter));
        // A handed-over picture exists nowhere else (a transfer file is already deleted): closing
        // it must ask.
        SetModifiedFlag(true);
    }
    return true;
}

bool CDibDoc::OnOpenDocument(const QString& openPath) {
    QString path = openPath;
    const bool loaded = LoadWithRetry(path, [this](const QString& p) {
        DeleteContents();
        m_layers.RemoveAll();
        m_dib.Clear();
        m_dibFlat.Clear();
        m_bGifFile = m_bMultiFrame = m_bPsd = false;
        m_nLayerInFile = -1;
        m_nFileChannelBits = 8;
        m_nFileXRes = m_nFileYRes = 0;
        m_strReadInPart.clear();
        return LoadFile(p);
    });
    if (!loaded) return false;
    m_nFileSize = ImageFileSize(path);
    RefreshImageInfo();
    QApplication::restoreOverrideCursor();
    if (!m_strReadInPart.isEmpty()) AfxMessageBox(m_strReadInPart, MB_ICONASTERISK);
    SetModifiedFlag(false);
    // Retry in the Load Error prompt read another file: Save, Revert and the title follow it.
    if (path != openPath) SetPathName(path, false);
    return loaded;
}

bool AskLoadErrorRetry(QString& path) {
    const auto& ask = GetImageDocHooks().loadError;
    return ask ? ask(path) : AskForFileLocation(path) == 1;
}

bool CDibDoc::LoadWithRetry(QString& path, const std::function<bool(const QString& path)>& load) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (;;) {
        if (PathExists(path) && load(path)) return true;
        QApplication::restoreOverrideCursor();
        // A file that is there but could not be read, or a picture larger than the program
        // opens, is no missing file nor a bad format: the user reads the cause instead.
        if (SayWhyNotLoaded(path)) return false;
        if (!AskLoadErrorRetry(path)) return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

bool CDibDoc::SayWhyNotLoaded(const QString& path) {
    if (!PathExists(path)) return false;
    errno = 0;
    const int fd = orv::OpenRegularFileForRead(orv::QStringToPath(path));
    if (fd < 0) {
        const int error = errno != 0 ? errno : EIO;
        QString text = AppText(59944).arg(path);
        // A pipe or a device is said as what it is, not by the error of its refused open.
        if (const std::string notAFile = orv::UnreadableFileWords(orv::QStringToPath(path), UINT64_MAX); !notAFile.empty()) {
            orv::ClearFileError();
            text += QStringLiteral("\n\n") + orv::ToQString(notAFile) + QLatin1Char('.');
        } else {
            orv::NoteFileError(error, orv::QStringToPath(path), false);
        }
        AfxMessageBox(text, MB_ICONHAND);
        return true;
    }
    ::close(fd);  // read only: a failed close loses nothing
    // The sides its header declares, against the budget the readers keep.
    const QSize size = QImageReader(path).size();
    const uint32_t perByte = KindOf(path) == kKindJpeg  ? orv::kPixelsPerByteJpeg
                             : KindOf(path) == kKindGif ? orv::kPixelsPerByteLzw
                                                        : orv::kPixelsPerByteDeflate;
    const auto fileBytes = static_cast<uint64_t>(std::max<int64_t>(0, GetFileSizeOfPath(orv::ToStdString(path))));
    if (!size.isValid() || orv::PlausibleDecodedSize(size.width(), size.height(), fileBytes, perByte)) return false;
    const uint64_t bytes = uint64_t{4} * static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height());
    AfxMessageBox(orv::ToQString(orv::FormatText(
                      orv::LoadString(62896),
                      {orv::ToStdString(path), int64_t{size.width()}, int64_t{size.height()}, FormatFileSizeShort(bytes),
                       int64_t{kMaxDibSide}, FormatFileSizeShort(kMaxDibBytes)})),
                  MB_ICONHAND);
    return true;
}

QString CDibDoc::ProposedSaveName(bool replace) const {
    QString name = QFileInfo(GetPathName()).fileName();
    if (GetPathName().isEmpty() && replace) name = GetTitle();
    return name;
}

bool CDibDoc::LoadFile(const QString& path) {
    m_strFilePath = path;
    const std::string p = orv::ToStdString(path);
    const int kind = KindOf(path);
    if (kind == kKindPsd) {
        m_dibFlat.LoadFromFile(p, {}, &m_layers);
        m_dib = m_dibFlat;
        m_bPsd = true;
    } else if (kind == kKindGif || kind == kKindFli || kind == kKindFlc) {
        std::vector<std::unique_ptr<CDIB>> frames;
        int held = 0;
        if (kind == kKindGif) {
            m_bGifFile = true;
            held = ReadGifFrames(p, frames);
        } else {
            held = ReadFliFrames(p, frames);
        }
        if (frames.empty()) return false;
        if (held > static_cast<int>(frames.size()))
            m_strReadInPart = orv::ToQString(orv::FramesReadInPartText(p, static_cast<int>(frames.size()), held));
        m_dib = *frames.front();
        TreatGifFrame(m_dib);
        if (frames.size() > 1) {
            m_bMultiFrame = true;
            for (size_t i = 0; i < frames.size(); ++i) {
                auto layer = std::make_unique<CPsdLayer>();
                layer->m_dibImage = *frames[i];
                TreatGifFrame(layer->m_dibImage);
                layer->m_strName = orv::ToStdString(StrN(55329, static_cast<int>(i) + 1));
                m_layers.Add(std::move(layer));
            }
        }
    } else if (kind == kKindIco) {
        IcoCurObjectList images;
        if (!ReadIconFileImages(orv::QStringToPath(path), &images) || images.empty()) return false;
        m_dib = images.front()->m_dib;
        if (images.size() > 1) {
            for (size_t i = 0; i < images.size(); ++i) {
                auto layer = std::make_unique<CPsdLayer>();
                layer->m_dibImage = images[i]->m_dib;
                layer->m_strName = orv::ToStdString(StrN(55477, static_cast<int>(i) + 1));
                m_layers.Add(std::move(layer));
            }
        }
    } else {
        m_dib.LoadFromFile(p);
        if (kind == kKindPng) m_nFileChannelBits = PngChannelBits(path);
    }
    if (m_dib.m_hDIB && m_dib.m_hDIB.Size() >= kDibInfoHeaderSize) {
        const BITMAPINFOHEADER h = ReadDibInfoHeader(m_dib.m_hDIB.Data());
        m_nFileXRes = h.biXPelsPerMeter;
        m_nFileYRes = h.biYPelsPerMeter;
    }
    return !m_dib.IsEmpty();
}

void CDibDoc::SetPathName(const QString& path, bool) {
    m_bInLibrarian = false;
    m_strLibrarianFolder.clear();
    const auto& root = GetImageDocHooks().librarianRoot;
    const QString location = root ? root() : QString();
    if (!path.isEmpty() && !location.isEmpty()) {
        // Compared by path components, so that "/lib" does not hold "/library/a.png".
        const QString rel = QDir(location).relativeFilePath(path);
        if (!rel.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(rel)) {
            m_bInLibrarian = true;
            m_strLibrarianFolder = QFileInfo(QFileInfo(path).absolutePath()).fileName();
        }
    }
    // The program's own recent list is updated by DoSave.
    CDocument::SetPathName(path, false);
}

bool CDibDoc::SetDib(const CDIB& dib) {
    if (&dib != &m_dib) m_dib = dib;
    RefreshImageInfo();
    return !m_dib.IsEmpty();
}

void CDibDoc::RefreshImageInfo() {
    m_nBitCount = m_dib.GetBitCount();
    m_nWidth = m_dib.GetWidth();
    m_nHeight = m_dib.GetHeight();
}

CPsdLayer* CDibDoc::GetLayer(int index) const {
    const int n = m_layers.GetSize();
    if (n == 0 || index < 0 || index >= n) return nullptr;
    return m_layers.GetAt(m_bPsd ? n - 1 - index : index);
}

void CDibDoc::ClearPathName() {
    CDocument::SetPathName(QString(), false);
}

bool CDibDoc::GetImageTitleInfo(int& width, int& height, int& bitCount) const {
    if (m_dib.IsEmpty()) return false;
    width = m_nWidth;
    height = m_nHeight;
    // The same depth as the status bar's.
    bitCount = ShownBitCount();
    return true;
}

int CDibDoc::ShownBitCount() const { return m_bGifFile && m_dib.m_nColorBits ? m_dib.m_nColorBits : m_nBitCount; }

void CDibDoc::OnFileSave() { DoFileSave(); }

bool CDibDoc::DoFileSave() {
    const QString path = GetPathName();
    if (path.isEmpty()) return SaveUnderNewName();
    const int kind = KindOf(path);
    if (kind == kKindPsd && LayerCount() > 0) {
        AfxMessageBox(AppText(55204), MB_OK);
        return SaveUnderNewName();
    }
    if (kind == kKindGif && LayerCount() > 0) {
        AfxMessageBox(AppText(55217), MB_OK);
        ImageGlobals().saveFilterKind = kKindGif;
        return SaveUnderNewName();
    }
    if (kind == kKindGif && !m_bGifFile) {
        ImageGlobals().saveFilterKind = kKindGif;
        if (!AskImageWriteOptions(*this, kKindGif, QApplication::activeWindow())) return false;
    }
    return SaveOverFile();
}

int CDibDoc::ShownLayer() const {
    if (LayerCount() == 0) return -1;
    for (CView* view : GetViews())
        if (auto* dibView = dynamic_cast<CDibView*>(view)) return dibView->CurrentLayer();
    return -1;
}

int CDibDoc::AskBeforeWritingOverFile() {
    const QString path = GetPathName();
    if (path.isEmpty() || !PathExists(path) || !CanWritePath(path)) return IDYES;
    const QString name = QFileInfo(path).fileName();
    const int shown = ShownLayer();
    if (m_nLayerInFile >= 0 && shown != m_nLayerInFile) {
        const CPsdLayer* inFile = GetLayer(m_nLayerInFile);
        const CPsdLayer* onScreen = GetLayer(shown);
        if (inFile && onScreen) {
            const std::string shownName = onScreen->m_strName;
            return AfxMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(62883),
                                                               {orv::ToStdString(name), inFile->m_strName,
                                                                shownName, shownName})),
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
        }
    }
    if (m_nFileChannelBits == 16 && path == m_strFilePath && KindOf(path) == kKindPng)
        return AfxMessageBox(StrS(62884, name), MB_YESNOCANCEL | MB_ICONQUESTION);
    return IDYES;
}

bool CDibDoc::SaveOverFile() {
    const int answer = AskBeforeWritingOverFile();
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return SaveUnderNewName();
    return WriteOverFile();
}

void CDibDoc::OnFileSaveAs() { SaveUnderNewName(); }

bool CDibDoc::SaveUnderNewName() {
    ImageGlobals().saveAsActive = true;
    const bool saved = DoSave(QString(), true);
    ImageGlobals().saveAsActive = false;
    return saved;
}

bool CDibDoc::CheckFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (DirectoryExists(orv::ToStdString(folder))) return true;
    if (AfxMessageBox(StrS(55135, folder), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (CreateFolderPath(orv::ToStdString(folder))) return true;
        AfxMessageBox(StrS(55912, folder), MB_ICONEXCLAMATION);
        return false;
    }
    AfxMessageBox(StrS(55911, path), MB_ICONEXCLAMATION);
    return false;
}

bool CDibDoc::CanWritePath(const QString& path) const {
    return HasWriter(imagedoc::SaveKindOfPath(path, ImageGlobals().defaultSaveKind));
}

bool CDibDoc::WriteOverFile() {
    const QString path = GetPathName();
    // A picture read from a format without a writer (icons, TIFF, PCX...) is saved under a new name.
    if (!path.isEmpty() && !CanWritePath(path)) return DoSave(QString(), true);
    if (!path.isEmpty() && !PathExists(path)) {
        if (!CheckFolderOf(path)) return false;
        return DoSave(path, true);
    }
    const bool readOnly = !PathExists(path) || orv::IsReadOnlyFile(orv::ToStdString(path));
    return DoSave(readOnly ? QString() : path, true);
}

bool CDibDoc::DoSave(const QString& pathName, bool replace) {
    ImageDocGlobals& g = ImageGlobals();
    const ImageDocHooks& hooks = GetImageDocHooks();
    QString newName = pathName;
    const bool chosen = newName.isEmpty();
    SaveFolderScope folders;
    int row = 0;
    if (chosen) {
        newName = ProposedSaveName(replace);
        const int nameKind = KindOf(newName);
        if (g.saveAsActive && nameKind != 0 && imagedoc::SaveFilterKindOfRow(imagedoc::SaveFilterRowOfKind(nameKind)) == nameKind)
            g.saveFilterKind = nameKind;
        row = imagedoc::SaveFilterRowOfKind(g.saveFilterKind);
        // The folder the document now has (after a Save As, the one it was saved in): the save
        // dialog starts there unless "Remember folder during Save As" names another.
        if (!GetPathName().isEmpty() && !newName.isEmpty() && QFileInfo(newName).isRelative())
            newName = QFileInfo(GetPathName()).absoluteDir().filePath(newName);
    }
    for (;;) {
        // The name as the question showed it: what another program does there while the questions
        // below are open is asked about again right before the write.
        COverwriteTarget target(newName);
        if (chosen && !AskImageSaveName(newName, row, AppText(g.saveAsActive ? 55778 : 55777),
                                        imagedoc::SaveFilterList(m_nBitCount == 32), target, [&](int chosenRow) {
                                            g.saveFilterKind = g.defaultSaveKind = imagedoc::SaveFilterKindOfRow(chosenRow);
                                        }))
            return false;
        const int kind = imagedoc::SaveKindOfPath(newName, g.defaultSaveKind);
        if ((kind == kKindGif && g.saveAsActive) || kind == kKindJp2)
            if (!AskImageWriteOptions(*this, kind, QApplication::activeWindow())) return false;
        if (!AskBeforeDroppingAlpha(kind)) return false;
        const TargetAnswer answer = ConfirmSaveTarget(chosen, target, newName);
        if (answer == TargetAnswer::write) break;
        if (answer == TargetAnswer::stop) return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(newName);
    QApplication::restoreOverrideCursor();
    if (!saved) return false;
    folders.Written();
    if (chosen) {
        if (hooks.addRecentFile) hooks.addRecentFile(newName);
        m_bInLibrarian = false;
    }
    if (hooks.imageFileSaved) hooks.imageFileSaved(newName);
    if (replace) {
        SetPathName(newName, true);
        m_nLayerInFile = ShownLayer();
        m_nFileChannelBits = 8;
    }
    return true;
}

TargetAnswer CDibDoc::ConfirmSaveTarget(bool chosen, COverwriteTarget& target, const QString& path) {
    if (chosen) return target.Confirm(AskOverwriteImageFile);
    return ConfirmOverwriteChangedFile(path) ? TargetAnswer::write : TargetAnswer::stop;
}

struct CDibDoc::WriteSettings {
    bool gifAsRead = false;  // a GIF written again on the colours it was read with
    uint32_t background = 0xFFFFFF;
    int jpegQuality = 0;
    Jp2SaveOptions jp2;
    GifSaveOptions gif;
};

int CDibDoc::WriteImage(const QString& path, int kind, bool* reduced, CDIB* written) {
    if (!HasWriter(kind)) return -1;
    // The settings are read here, once: the writing itself runs on a worker thread.
    WriteSettings settings;
    settings.gifAsRead = kind == kKindGif && !ImageGlobals().gifOptionsChosen && m_bGifFile && m_dib.m_pRgbTable &&
                         m_dib.m_nColorBits >= 1;
    settings.background = ConvertFrom32Background();
    settings.jpegQuality = g_settings.JpegQuality;
    // JPEG 2000 is lossless unless options were chosen for this write.
    if (kind == kKindJp2 && std::exchange(ImageGlobals().jp2OptionsChosen, false)) settings.jp2 = LoadJp2SaveOptions();
    if (kind == kKindGif && !settings.gifAsRead) {
        ImageGlobals().gifOptionsChosen = false;
        settings.gif = LoadGifSaveOptions();
    }
    const std::string p = orv::ToStdString(path);
    int result = -1;
    CDIB ready;
    QWidget* owner = GetViews().isEmpty() ? QApplication::activeWindow() : GetViews().front();
    for (;;) {
        // Stopped only when the writing gave up: a file put in place is saved, an Esc after it
        // comes too late to undo it.
        if (!RunStoppableWork(owner, [&] { result = WritePicture(p, kind, settings, reduced, ready); }) && result != 0)
            return kWriteStopped;
        if (result != kJpegCannotCreate) break;
        // The JPEG writer's question is asked here, on the window's thread, and Retry writes
        // again from the start. Abort and Ignore end the save: the question told the failure.
        const int error = orv::LastFileError().error;
        orv::ClearFileError();
        if (orv::FormatAskAbortRetryIgnore(JpegCreateFailedText(p, error)) != orv::RetryAnswer::Retry) return kWriteStopped;
    }
    if (result == 0 && kind == kKindGif && !settings.gifAsRead) m_bGifFile = true;
    if (result == 0 && written && !ready.IsEmpty()) *written = std::move(ready);
    return result;
}

int CDibDoc::WritePicture(const std::string& p, int kind, const WriteSettings& settings, bool* reduced, CDIB& ready) {
    const orv::GuardAgainstChangesMeanwhile guard;
    if (settings.gifAsRead) return WriteGifAsRead(p, reduced);
    // Each writer gets a depth it takes; the document's own picture stays as it is.
    PackedDib converted;
    if (!PrepareDibForWriter(m_dib.m_hDIB, kind, settings.background, converted)) return 1;
    if (converted) ready.Attach(std::move(converted));
    const CDIB& converted32 = ready.IsEmpty() ? m_dib : ready;
    // An edit that made a new picture (another depth) left its header without the resolution:
    // the file read keeps its own.
    CDIB resolved;
    if (m_nFileXRes > 0 && m_nFileYRes > 0 && converted32.m_hDIB && converted32.m_hDIB.Size() >= kDibInfoHeaderSize) {
        BITMAPINFOHEADER h = ReadDibInfoHeader(converted32.m_hDIB.Data());
        if (h.biSize == kDibInfoHeaderSize && h.biXPelsPerMeter == 0 && h.biYPelsPerMeter == 0) {
            resolved = converted32;
            h.biXPelsPerMeter = m_nFileXRes;
            h.biYPelsPerMeter = m_nFileYRes;
            if (resolved.m_hDIB) WriteDibInfoHeader(resolved.m_hDIB.Data(), h);
        }
    }
    const CDIB& picture = resolved.IsEmpty() ? converted32 : resolved;
    switch (kind) {
        case kKindBmp: return WriteBmpFile(picture.m_hDIB, std::filesystem::path(p));
        case kKindJpeg: return WriteJpegFileUnasked(picture.m_hDIB, p, settings.jpegQuality);
        case kKindPng: return WritePngFile(picture.m_hDIB, p);
        case kKindJp2: return WriteJpeg2000WithOptions(picture, p, settings.jp2);
        case kKindGif: *reduced = true; return WriteGifWithOptions(picture, p, settings.gif);
        case kKindPsd: return WritePsdFile(picture.m_hDIB, p);
        default: return -1;
    }
}

int CDibDoc::WriteGifAsRead(const std::string& path, bool* reduced) {
    const int bits = m_dib.m_nColorBits;
    const int index = m_dib.m_nTransparentIndex;
    const int transparent = index >= 0 && index < (1 << bits) ? index : -1;
    const bool hasAlpha = m_dib.GetBitCount() == 32;
    CDIB pixels(m_dib);
    if (!hasAlpha) pixels.ConvertTo32(false, 0);
    if (const PackedDib onTable = PutBackOnGifTable(pixels.m_hDIB, bits, m_dib.m_pRgbTable.get(), transparent))
        return WriteGifOnOwnColours(onTable, path, 1 << bits, transparent);
    // Edited beyond its palette: reduced again to as many colours, its transparency kept.
    *reduced = true;
    return WriteGifFile(pixels.m_hDIB, path, std::max(8, 1 << bits), nullptr, 0xFFFFFF, 128, !hasAlpha, true, 0, -1);
}

void CDibDoc::ReloadWrittenGif(const QString& path) {
    std::vector<std::unique_ptr<CDIB>> frames;
    ReadGifFrames(orv::ToStdString(path), frames);
    if (frames.empty()) return;
    CDIB written = *frames.front();
    TreatGifFrame(written);
    if (written.IsEmpty()) return;
    m_bGifFile = true;
    ShowWrittenPicture(written);
}

void CDibDoc::ShowWrittenPicture(const CDIB& written) {
    RecordShownPicture();
    SetDib(written);
    for (CView* view : GetViews())
        if (auto* dibView = dynamic_cast<CDibView*>(view)) dibView->ShowPictureWritten();
    UpdateFrameTitles();
}

void CDibDoc::RecordShownPicture() {
    for (CView* view : GetViews())
        if (auto* dibView = dynamic_cast<CDibView*>(view)) dibView->PushUndo();
}

bool CDibDoc::AskBeforeDroppingAlpha(int kind) {
    if (m_nBitCount != 32 || !HasWriter(kind) || WriterTakesDepth(kind, 32)) return true;
    return AskConvertFrom32Background(QApplication::activeWindow());
}

bool CDibDoc::OnSaveDocument(const QString& path) {
    const int kind = imagedoc::SaveKindOfPath(path, ImageGlobals().defaultSaveKind);
    bool reduced = false;
    CDIB written;
    const int result = WriteImage(path, kind, &reduced, &written);
    // Nothing claims success: the path, the modified flag and the recent lists stay.
    if (!WrittenOrSaid(path, result)) return false;
    m_nFileSize = ImageFileSize(path);
    if (path == GetPathName()) RememberDiskFile();
    ShowWhatWasWritten(path, reduced, written);
    return true;
}

bool CDibDoc::WrittenOrSaid(const QString& path, int result, const std::function<void()>& sayFailed) {
    if (result == 0) return true;
    // A file another program changed during the write is asked about now; the new picture waits
    // beside it until then.
    const ChangedDuringSave changed = SettleChangedDuringSave(path, result != kWriteStopped);
    if (changed == ChangedDuringSave::written) return true;
    // A save the user stopped or declined needs no message.
    if (result == kWriteStopped || changed == ChangedDuringSave::declined) return false;
    if (sayFailed) sayFailed();
    else SayNotSaved(path);
    return false;
}

void CDibDoc::SayNotSaved(const QString& path) {
    // Any other failure gets the advice about the drive, with the system's cause.
    if (!SayWhatRefusedTheWrite(path)) AfxMessageBox(AppText(55237), MB_ICONHAND);
}

void CDibDoc::ShowWhatWasWritten(const QString& path, bool reduced, const CDIB& written) {
    // The window shows what the file holds: a GIF the colours it was reduced to, a picture
    // written at another depth (alpha composed over its background) that depth. A lossy
    // compression alone leaves the document's own pixels, for later saves start from them.
    if (reduced) ReloadWrittenGif(path);
    else if (!written.IsEmpty()) ShowWrittenPicture(written);
    // One layer, frame or image of several was written: the others are in no file yet.
    const bool partial = LayerCount() > 0;
    if (partial)
        for (CView* view : GetViews())
            if (auto* dibView = dynamic_cast<CDibView*>(view)) dibView->ForgetSavedStep();
    SetModifiedFlag(partial);
}

bool CDibDoc::SaveModified() {
    if (GetViews().isEmpty() || !IsModified()) return true;
    QString name = GetPathName();
    if (name.isEmpty()) name = GetTitle();
    if (name.isEmpty()) name = AppText(55916);
    const ImageDocHooks& hooks = GetImageDocHooks();
    if (hooks.beep) hooks.beep();
    const int answer = hooks.saveChanges ? hooks.saveChanges(name) : IDCANCEL;
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    if (!DoFileSave()) return false;
    // One frame, layer or image of several was written: the others go only when the user says so.
    return !IsModified() || AfxMessageBox(StrS(62659, name), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
