/*
 * Runs a layered image project as a document. The layers in m_file are the real content; m_dib,
 * the flat bitmap shared with CDibDoc, is a copy of the first image's composite. Creating and
 * opening both fill m_file, recompose the image and then sync the copy, in that order. DoFileSave
 * and OnFileSaveAs set shared flags around DoSave, which settles name, format and overwriting;
 * OnSaveDocument then writes the project from m_file or a flat picture from the composite. After
 * an export the document keeps its own name.
 */
#include "imagedoc/ImageObjectDoc.h"

#include "app/FileDialogs.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/RegularFileQt.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/ImageHandover.h"
#include "imagedoc/ImageViewMath.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/Texts.h"

namespace {

constexpr int kObjKindGif = 7, kObjKindJp2 = 36, kObjKindBmp = 3;

// Values of the project documents, apart from those of the plain image documents.
struct ImageObjectGlobals {
    int newCount = 0;
    // Save As starts on the project row; it remembers the last row chosen there.
    int saveFilterKind = FILEKIND_VIO;
    // Changes only when a flat row is chosen, so picking the project row in between does not lose
    // the last picture format.
    int defaultSaveKind = kObjKindBmp;
    bool saveAsActive = false;
    // Save of a project without a project file of its own: Save As, but on the project row.
    bool plainSave = false;
};
// One set for all project documents, made on the first call, so the counter and the last chosen
// row carry over from one document to the next.
ImageObjectGlobals& ObjectGlobals() {
    static ImageObjectGlobals globals;
    return globals;
}

int ObjectKindOf(const QString& path) { return GetFileKind(orv::ToStdString(path)); }

// The save dialog's rows: the project first, then the flat pictures of the 32-bit image list.
int ProjectRowOfKind(int kind) {
    // The project takes row 1 and pushes the flat rows down by one: flat row 1 is shown as row 2,
    // and ProjectKindOfRow(2) asks for flat row 1 again. The two functions must keep the same
    // shift.
    return kind == FILEKIND_VIO ? 1 : imagedoc::SaveFilterRowOfKind(kind) + 1;
}
int ProjectKindOfRow(int row) { return row <= 1 ? FILEKIND_VIO : imagedoc::SaveFilterKindOfRow(row - 1); }

}  // namespace

void CImageObjectDoc::DeleteContents() {
    m_file = ImageObjectFile();
    m_dib.Clear();
    // Runs after the bitmap is cleared, so that the image information is refreshed from the
    // emptied document.
    RefreshImageInfo();
}

// The pointer is borrowed: m_file keeps ownership, and it dangles once the image is removed or
// m_file is replaced. An index out of range gives null, which the layer methods below rely on.
CLayeredImage* CImageObjectDoc::GetImage(int image) const {
    if (image < 0 || image >= static_cast<int>(m_file.images.size())) return nullptr;
    return m_file.images[static_cast<size_t>(image)].get();
}

CImageLayer* CImageObjectDoc::GetLayer(int image, int layer) const {
    const CLayeredImage* img = GetImage(image);
    return img ? img->GetLayer(layer) : nullptr;
}

int CImageObjectDoc::GetLayerCount(int image) const {
    const CLayeredImage* img = GetImage(image);
    return img ? static_cast<int>(img->m_layers.size()) : 0;
}

bool CImageObjectDoc::AddImage(int image, const PackedDib& dib) {
    // An index equal to the count appends: with two images 2 is accepted and 3 is refused.
    if (image < 0 || image > static_cast<int>(m_file.images.size())) return false;
    m_file.images.insert(m_file.images.begin() + image, std::make_unique<CLayeredImage>());
    return AddLayer(image, 0, &dib, 0, 0);
}

bool CImageObjectDoc::AddLayer(int image, int layer, const PackedDib* dib, int width, int height) {
    CLayeredImage* img = GetImage(image);
    return img && img->AddLayer(layer, dib, width, height);
}

bool CImageObjectDoc::DeleteLayer(int image, int layer) {
    CLayeredImage* img = GetImage(image);
    return img && img->DeleteLayer(layer);
}

bool CImageObjectDoc::ReadImageObjectFile(const QString& path) {
    QFile f(path);
    if (!orv::OpenRegularFileForRead(f)) return false;
    const QByteArray bytes = f.readAll();
    // Parsed into a local first, so data that does not parse leaves m_file as it was.
    ImageObjectFile file;
    if (!ReadImageObject(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())),
                         file))
        return false;
    m_file = std::move(file);
    return true;
}

CDIB CImageObjectDoc::GetFlattenedImage(int image) const {
    CDIB copy;
    // A negative index means the first image. The result is a duplicate the caller may change
    // freely, and it is empty when there is no composite yet.
    const CLayeredImage* img = GetImage(image < 0 ? 0 : image);
    if (img && img->m_dibComposite) copy.Attach(DuplicateDib(img->m_dibComposite));
    return copy;
}

// Copies the composite as it stands and does not rebuild it, so after a change to the layers
// Recompose has to run first.
void CImageObjectDoc::SyncComposite() { SetDib(GetFlattenedImage(-1)); }

bool CImageObjectDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    SetModifiedFlag(false);
    DeleteContents();
    PackedDib dib;
    if (g_hNewImageDib) {
        // A picture handed over by another part of the program is moved out of the global, and the
        // document starts as modified; a blank picture starts unmodified.
        dib = std::move(g_hNewImageDib);
        SetModifiedFlag(true);
    } else {
        dib = CreateDib(g_settings.NewPicWidth, g_settings.NewPicHeight, 32);
        if (dib && !g_settings.NewPicTransparentBackground) FillDib32(dib, g_settings.NewPicBackgroundColor, 100);
    }
    if (!dib || !AddImage(0, dib) || !GetLayer(0, 0)) return false;
    const bool transparent = g_settings.NewPicTransparentBackground != 0;
    GetLayer(0, 0)->m_strName =
        transparent ? orv::FormatText(orv::LoadString(55541), {1}) : orv::LoadString(55516);
    CLayeredImage* img = GetImage(0);
    m_file.width = static_cast<uint32_t>(img->m_nWidth);
    m_file.height = static_cast<uint32_t>(img->m_nHeight);
    img->Recompose();
    SyncComposite();
    // The counter advances only when no title was handed over, so the first untitled project gets
    // number 1.
    if (g_bNewImageTitle)
        SetTitle(g_strNewImageTitle);
    else
        SetTitle(orv::ToQString(orv::FormatText(orv::LoadString(55595), {++ObjectGlobals().newCount})));
    return true;
}

bool CImageObjectDoc::OnOpenDocument(const QString& openPath) {
    QString path = openPath;
    // Each attempt empties the document first. The path is passed by name and may come back
    // different from the one asked for, so the code below uses path, not openPath.
    if (!LoadWithRetry(path, [this](const QString& p) {
            DeleteContents();
            return ReadImageObjectFile(p);
        }))
        return false;
    // A file can parse and still hold no image. This exit restores the cursor just as the normal
    // one does.
    CLayeredImage* img = GetImage(0);
    if (!img) {
        QApplication::restoreOverrideCursor();
        return false;
    }
    img->Recompose();
    SyncComposite();
    m_strFilePath = path;
    m_nFileSize = ImageFileSize(path);
    QApplication::restoreOverrideCursor();
    SetModifiedFlag(false);
    // The file read may not be the one first asked for; the document then takes the name of the
    // one it really holds.
    if (path != openPath) SetPathName(path, false);
    return true;
}

bool CImageObjectDoc::onCommand(int id) {
    switch (id) {
        case 57603:
        case 32901: OnFileSave(); return true;
        case 57604: OnFileSaveAs(); return true;
        default: return CDibDoc::onCommand(id);
    }
}

void CImageObjectDoc::OnFileSave() { DoFileSave(); }

bool CImageObjectDoc::DoFileSave() {
    // A project never overwrites a picture of another kind with its own format: it asks.
    if (GetPathName().isEmpty() || ObjectKindOf(GetPathName()) != FILEKIND_VIO) {
        ImageObjectGlobals& g = ObjectGlobals();
        // Both flags matter to DoSave: saveAsActive picks the dialog text and the GIF options,
        // while plainSave keeps the starting row on the project. They are reset here, after the
        // call, so the early returns inside DoSave cannot leave them set.
        g.plainSave = true;
        g.saveAsActive = true;
        const bool saved = DoSave(QString(), true);
        g.saveAsActive = false;
        g.plainSave = false;
        return saved;
    }
    return CDibDoc::DoFileSave();
}

void CImageObjectDoc::OnFileSaveAs() {
    ObjectGlobals().saveAsActive = true;
    DoSave(QString(), true);
    ObjectGlobals().saveAsActive = false;
}

// An empty pathName means the user is asked for one. With replace, the document takes the new
// name, but only after a project was written.
bool CImageObjectDoc::DoSave(const QString& pathName, bool replace) {
    ImageObjectGlobals& g = ObjectGlobals();
    const ImageDocHooks& hooks = GetImageDocHooks();
    QString newName = pathName;
    const bool chosen = newName.isEmpty();
    SaveFolderScope folders;
    int row = 0;
    if (chosen) {
        // Without a folder the proposal would not point anywhere in particular, so a document that
        // has a path proposes its own folder.
        newName = ProposedSaveName(replace);
        if (!GetPathName().isEmpty() && !newName.isEmpty())
            newName = QFileInfo(GetPathName()).absoluteDir().filePath(newName);
        // A plain save always offers the project; only Save As starts on the last export row.
        row = ProjectRowOfKind(g.saveAsActive && !g.plainSave ? g.saveFilterKind : FILEKIND_VIO);
    }
    int kind = 0;
    for (;;) {
        // The name as the question showed it, checked again right before the write.
        COverwriteTarget target(newName);
        const QString filter = AppText(62720) + imagedoc::SaveFilterList(true);
        if (chosen && !AskImageSaveName(newName, row, AppText(g.saveAsActive ? 55778 : 55777), filter, target, [&](int chosenRow) {
                g.saveFilterKind = ProjectKindOfRow(chosenRow);
                if (g.saveFilterKind != FILEKIND_VIO) g.defaultSaveKind = g.saveFilterKind;
                // The name asked about is the one written.
                if (QFileInfo(newName).suffix().isEmpty()) newName += QStringLiteral(".vio");
            }))
            return false;
        // The final name decides the format, not the row: "plan" has become "plan.vio" and is a
        // project, while "plan.bmp" is an export even if the project row was selected.
        const bool project = ObjectKindOf(newName) == FILEKIND_VIO;
        kind = project ? FILEKIND_VIO : imagedoc::SaveKindOfPath(newName, g.defaultSaveKind);
        if ((kind == kObjKindGif && g.saveAsActive) || kind == kObjKindJp2) {
            // The options are asked about the flat picture, so it is brought up to date first.
            // Cancelling here ends the save before anything is written.
            SyncComposite();
            if (!AskImageWriteOptions(*this, kind, QApplication::activeWindow())) return false;
        }
        // An answer other than write or stop goes round the loop again, with a new target made
        // from the current name.
        const TargetAnswer answer = ConfirmSaveTarget(chosen, target, newName);
        if (answer == TargetAnswer::write) break;
        if (answer == TargetAnswer::stop) return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(newName);
    QApplication::restoreOverrideCursor();
    if (!saved) return false;
    // Reached only after a successful write, so a cancelled or failed save does not report its
    // folder as written.
    folders.Written();
    if (hooks.imageFileSaved) hooks.imageFileSaved(newName);
    // An export leaves the project's name and modified state as they were.
    if (kind != FILEKIND_VIO) return true;
    if (chosen) {
        if (hooks.addRecentFile) hooks.addRecentFile(newName);
        m_bInLibrarian = false;
    }
    if (replace) SetPathName(newName, true);
    return true;
}

bool CImageObjectDoc::CanWritePath(const QString& path) const {
    return ObjectKindOf(path) == FILEKIND_VIO || CDibDoc::CanWritePath(path);
}

bool CImageObjectDoc::SaveImageObjectFile(const QString& path) {
    // The whole project is built in memory before the disk is touched; if that fails, an existing
    // file stays as it is.
    const std::optional<std::vector<uint8_t>> bytes = WriteImageObject(m_file);
    return bytes && orv::WriteFileAtomically(orv::QStringToPath(path), *bytes);
}

bool CImageObjectDoc::OnSaveDocument(const QString& path) {
    if (ObjectKindOf(path) == FILEKIND_VIO) {
        const DocumentWrite written = WriteDocumentFile(path, [&] { return SaveImageObjectFile(path); });
        // Only a failed write is reported here. Another outcome that is not written returns false
        // without a message, and the modified flag stays as it was.
        if (written == DocumentWrite::failed) SayNotSaved(path);
        if (written != DocumentWrite::written) return false;
        m_nFileSize = ImageFileSize(path);
        if (path == GetPathName()) RememberDiskFile();
        SetModifiedFlag(false);
        return true;
    }
    // Exports write m_dib, so it is taken afresh from the composite; if it comes out empty, the
    // user is told and no file is written.
    SyncComposite();
    if (m_dib.IsEmpty()) {
        AfxMessageBox(AppText(55237), MB_ICONHAND);
        return false;
    }
    bool gifWithOptions = false;
    // Uses the same fallback kind as DoSave, so the format whose options were asked about is the
    // one written.
    const int result = WriteImage(path, imagedoc::SaveKindOfPath(path, ObjectGlobals().defaultSaveKind), &gifWithOptions);
    return WrittenOrSaid(path, result);
}
