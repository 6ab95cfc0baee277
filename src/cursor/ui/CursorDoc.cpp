// CCursorDoc: creation (new project, source image, container cursor), opening, saving, saving
// under a new name and the question before closing. Formats, file contents and copy writers are
// in CursorDocFormats.cpp.

#include "cursor/ui/CursorDoc.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>

#include "cursor/CursorFileIo.h"
#include "cursor/CursorFormatFiles.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/CursorStrings.h"
#include "cursor/NewCursorRequest.h"
#include "cursor/ui/CursorDocHooks.h"
#include "cursor/ui/CursorUiStrings.h"
#include "platform/CommandIds.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/View.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

CContainerHandOver ContainerHandOver;
bool CursorSaveAsActive = false;

namespace {

QString Text(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

QString TextWith(uint32_t id, const QString& arg) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), {orv::ToStdString(arg)}));
}

QString FolderOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QString();
}

void Beep() {
    if (GetCursorDocHooks().beep) GetCursorDocHooks().beep();
}

struct BusyScope {
    BusyScope() { BeginBusyCursor(false); }
    ~BusyScope() { EndBusyCursor(); }
};

// Formats made from a large picture take seconds: they are made beside the window, which keeps
// painting with their progress; Esc, a close or a signal stops them. False: stopped.
bool MakeBesideTheWindow(QWidget* owner, const std::function<void(const std::atomic<bool>&)>& work) {
    std::atomic<bool> stop{false};
    CLoopJob job;
    job.owner = owner;
    job.stop = &stop;
    job.statusProgress = true;
    RunWhileTheLoopRuns(job, [&] { work(stop); });
    return !stop;
}

}  // namespace

CDocument* CreateCursorDocument(bool animated) { return new CCursorDoc(animated); }

CCursorDoc::CCursorDoc(bool animated) : m_bAnimated(animated) {
    if (ContainerHandOver.m_bLinked && ContainerHandOver.m_pContainerWnd) {
        m_strItemName = ContainerHandOver.m_strItemName;
        m_nItem = ContainerHandOver.m_nItem;
        m_pContainerWnd = ContainerHandOver.m_pContainerWnd;
    }
}

CCursorDoc::~CCursorDoc() = default;

bool CCursorDoc::onCommand(int id) {
    switch (id) {
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_TOOLBAR:
            OnFileSave();
            return true;
        case ID_FILE_SAVE_AS:
            OnFileSaveAs();
            return true;
        default:
            return CDocument::onCommand(id);
    }
}

// The frame's toolbar Save is enabled only when a handler claims its command.
bool CCursorDoc::hasCommandHandler(int id) const {
    return id == ID_FILE_SAVE || id == ID_FILE_SAVE_TOOLBAR || id == ID_FILE_SAVE_AS || CDocument::hasCommandHandler(id);
}

void CCursorDoc::DeleteContents() { m_arrImages.clear(); }

void CCursorDoc::ClearPathName() { CDocument::SetPathName(QString(), false); }

void CCursorDoc::SetPathName(const QString& path, bool) {
    m_bInLibrarian = false;
    const QString root = GetCursorDocHooks().librarianRoot ? GetCursorDocHooks().librarianRoot() : QString();
    if (!path.isEmpty() && !root.isEmpty() && path.startsWith(root, Qt::CaseInsensitive)) {
        m_bInLibrarian = true;
        const QString folder = FolderOf(path);
        m_strLibrarianFolder = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    }
    const QString title = GetTitle();
    CDocument::SetPathName(path, false);
    if (path.isEmpty()) SetTitle(title);
}

QString CCursorDoc::GetSourceTitle() const {
    if (!m_pContainerWnd) return QString();
    const QString title = m_pContainerWnd->GetContainerTitle();
    if (m_pContainerWnd->GetContainerKind() == CCursorContainer::Librarian) return title;
    return title.isEmpty() ? Text(IDS_CURSOR_UNTITLED) : title;
}

void CCursorDoc::FollowContainerName() {
    if (!m_pContainerWnd) return;
    const QString name = m_pContainerWnd->GetItemName(m_nItem);
    if (name.isEmpty() || name == GetTitle()) return;
    // A program's cursors have no names of their own: the window shows what the list calls it.
    if (m_pContainerWnd->GetContainerKind() != CCursorContainer::ProgramFile) m_strName = name;
    SetTitle(name);
}

// ---------------------------------------------------------------------------------------------
// Creation

void CCursorDoc::FillFromContainer(CCursorContainer* container, int item, QString* name) {
    if (container) container->CopyItemImages(item, m_arrImages, name);
}

bool CCursorDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    CNewCursorRequest& req = NewCursorRequest;
    if (req.m_bUseRequest) {
        SetTitle(orv::ToQString(req.m_strName));
        if (!req.m_strPath.empty()) SetPathName(orv::ToQString(req.m_strPath), false);
        m_bAnimated = req.m_bAnimated;
    }
    DeleteContents();
    const bool dither = CursorModelSettings().ApplyDitheringToCreateCursorFromImage != 0;

    auto finish = [this](bool ok) {
        ContainerHandOver.m_strItemName.clear();
        ContainerHandOver.m_nItem = 0;
        ContainerHandOver.m_pContainerWnd = nullptr;
        // A project without a single format would be an empty cursor: it does not open.
        return ok && !m_arrImages.empty();
    };

    if (m_pContainerWnd) {
        QString name;
        FillFromContainer(m_pContainerWnd, m_nItem, &name);
        const bool program = m_pContainerWnd->GetContainerKind() == CCursorContainer::ProgramFile;
        m_strName = program ? QString() : name;
        SetTitle(program ? m_pContainerWnd->GetItemName(m_nItem) : m_strName);
        SortFormats();
        m_bAnimated = req.m_bAnimated;
        return finish(true);
    }
    if (ContainerHandOver.m_pContainerWnd && ContainerHandOver.m_nItem != 0) {
        QString name = ContainerHandOver.m_strItemName;
        FillFromContainer(ContainerHandOver.m_pContainerWnd, ContainerHandOver.m_nItem, &name);
        m_strName = name.isEmpty() ? Text(IDS_CURSOR_UNTITLED) : name;
        SetTitle(m_strName);
        SortFormats();
        SetModifiedFlag(true);
        m_bAnimated = req.m_bAnimated;
        return finish(true);
    }

    if (m_bAnimated) {
        const int frames = std::max(0, req.m_nFrames);
        const bool alpha = req.m_nAniBitCount == 32;
        for (int i = 0; i < frames; ++i) {
            auto frame = std::make_unique<CCursorObject>(req.m_nAniBitCount, req.m_nAniWidth, req.m_nAniHeight,
                                                         req.m_bAniIndexed, alpha);
            if (frame->m_bmpImage.IsNull()) return finish(false);
            frame->m_iconImage.m_wRate = static_cast<uint16_t>(std::clamp(req.m_nJiffies, 0, 0xFFFF));
            m_arrImages.push_back(std::move(frame));
        }
        if (req.m_pSourceImage && !m_arrImages.empty()) {
            CResizeFilterScope filter;
            BusyScope busy;
            const bool grid = req.m_nColumns > 1 || req.m_nRows > 1;
            const bool made = MakeBesideTheWindow(GetFirstView(), [&](const std::atomic<bool>& stop) {
                const bool progress = g_bShowProgress;
                if (progress) BeginProgress(orv::LoadString(IDS_CREATING_IMAGES));
                for (int i = 0; i < frames && !stop; ++i) {
                    if (progress) SetProgress(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(frames));
                    CCursorObject& frame = *m_arrImages[static_cast<size_t>(i)];
                    if (grid)
                        frame.SetFromFilmstripCell(req.m_pSourceImage, req.m_nColumns, req.m_nRows, i, dither);
                    else
                        frame.SetFromDib(req.m_pSourceImage, dither);
                }
                if (progress) EndProgress();
            });
            // Stopped: no project is made.
            if (!made) return finish(false);
            SetModifiedFlag(true);
        }
        if (!m_arrImages.empty()) {
            m_nAniWidth = m_arrImages[0]->m_nWidth;
            m_nAniHeight = m_arrImages[0]->m_nHeight;
            m_nAniHotSpotX = 0;
            m_nAniHotSpotY = 0;
        }
        return finish(true);
    }

    auto addFormat = [this](int bits, int w, int h) -> CCursorObject* {
        auto format = std::make_unique<CCursorObject>(bits, w, h, bits == 8, bits == 32);
        if (format->m_bmpImage.IsNull()) return nullptr;
        m_arrImages.push_back(std::move(format));
        return m_arrImages.back().get();
    };
    if (req.m_pSourceImage) {
        CResizeFilterScope filter;
        BusyScope busy;
        if (req.m_bCustomFormat) {
            req.m_bCustomFormat = false;
            CCursorObject* format = addFormat(req.m_nBitCount, req.m_nWidth, req.m_nHeight);
            if (!format) return finish(false);
            format->SetFromDib(req.m_pSourceImage, dither);
            SetModifiedFlag(true);
        } else {
            bool any = false;
            const bool made = MakeBesideTheWindow(GetFirstView(), [&](const std::atomic<bool>& stop) {
                const bool progress = g_bShowProgress;
                if (progress) BeginProgress(orv::LoadString(IDS_CREATING_IMAGES));
                for (size_t i = 0; i < StandardFromImageFormats.size() && !stop; ++i) {
                    if (progress) SetProgress(static_cast<uint32_t>(i + 1), 16);
                    if (!req.m_bCreateFormat[i]) continue;
                    const StandardFromImageFormat& row = StandardFromImageFormats[i];
                    CCursorObject* format = addFormat(row.bitCount, row.width, row.height);
                    if (!format) continue;
                    format->SetFromDib(req.m_pSourceImage, dither);
                    any = true;
                }
                if (progress) EndProgress();
            });
            // Stopped: no project is made.
            if (!made) return finish(false);
            if (any) SetModifiedFlag(true);
            SortFormats();
        }
        return finish(true);
    }
    if (!addFormat(req.m_nBitCount, req.m_nWidth, req.m_nHeight)) return finish(false);
    return finish(true);
}

// ---------------------------------------------------------------------------------------------
bool CCursorDoc::IsAniPath(const QString& path) { return GetFileKind(orv::ToStdString(path)) == FILEKIND_ANI; }

bool CCursorDoc::StoresAnimated(const QString& path) const {
    if (!path.isEmpty() && !GetPathName().isEmpty() && QFileInfo(path) == QFileInfo(GetPathName())) return m_bAnimated;
    return IsAniPath(path);
}

// Opening

bool CCursorDoc::OnOpenDocument(const QString& path) {
    if (path.isEmpty()) return true;
    m_strLoadPath = m_strStorePath = path;
    BusyScope busy;
    m_bLoadError = m_bOpenStopped = false;
    m_nLoadRefusedBytes = 0;
    if (!CDocument::OnOpenDocument(path)) return false;
    // Stopped by the user, it opens no window and says nothing, as a stopped new project.
    if (m_bOpenStopped) {
        DeleteContents();
        return false;
    }
    if (m_bLoadError) {
        DeleteContents();
        // A file refused for what its images would take is no damaged file: said as it is.
        if (m_nLoadRefusedBytes != 0)
            ShowMessage(QStringLiteral("\"%1\" is too large to open: its images take %2 of memory or more. A cursor may "
                                       "take at most %3.")
                            .arg(path, orv::ToQString(FormatFileSizeShort(m_nLoadRefusedBytes)),
                                 orv::ToQString(FormatFileSizeShort(orv::kMaxDecodedCursorBytes))),
                        0);
        else
            ShowMessageId(IDS_CURSOR_LOAD_ERROR, 0);
        return false;
    }
    const QString file = QFileInfo(path).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    m_strName = file.startsWith(QLatin1Char('.')) || dot < 0 ? file : file.left(dot);
    SetModifiedFlag(false);
    NoteSavedContent();
    return true;
}

void CCursorDoc::ReportSaveLoadFailure(const QString& path, bool saving) {
    const orv::FileErrorNote& refused = orv::LastFileError();
    // What stood at the name refused the write: said as it is, not as a failed save.
    if (const QString refusal = saving ? SaveRefusalText(path) : QString(); !refusal.isEmpty()) {
        orv::ClearFileError();
        AppMessageBox(refusal, MB_ICONEXCLAMATION);
    } else if (saving)
        AppMessageBox(TextWith(IDS_UNABLE_TO_SAVE_DOCUMENT, path), MB_ICONEXCLAMATION);
    else if (const std::string notAFile = orv::UnreadableFileWords(orv::QStringToPath(path), UINT64_MAX); !notAFile.empty()) {
        // A pipe or a device is said as what it is, not by the error of its refused open.
        orv::ClearFileError();
        ShowMessage(Text(59944).arg(path) + QStringLiteral("\n\n") + orv::ToQString(notAFile) + QLatin1Char('.'), 0);
    } else if (refused.error != 0 && !refused.writing && refused.path == orv::QStringToPath(path).string())
        // A file that could not be read is not a bad cursor file: the message says why instead.
        ShowMessage(Text(59944).arg(path), 0);
    else
        ShowMessageId(IDS_CURSOR_LOAD_ERROR, 0);
}

// ---------------------------------------------------------------------------------------------
// Saving

void CCursorDoc::OnFileSave() {
    if (m_pContainerWnd && !CursorSaveAsActive) {
        DoFileSave();
    } else if (GetPathName().isEmpty()) {
        OnFileSaveAs();
    } else {
        DoFileSave();
    }
}

void CCursorDoc::OnFileSaveAs() {
    CursorSaveAsActive = true;
    DoSave(QString(), true);
    CursorSaveAsActive = false;
}

bool CCursorDoc::EnsureFolder(const QString& path) {
    const QString folder = FolderOf(path);
    if (folder.isEmpty() || DirectoryExists(orv::ToStdString(folder))) return true;
    if (AppMessageBox(TextWith(IDS_CREATE_FOLDER_QUESTION, folder), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        AppMessageBox(TextWith(IDS_UNABLE_TO_SAVE_DOCUMENT, path), MB_ICONEXCLAMATION);
        return false;
    }
    errno = 0;
    if (!CreateFolderPath(orv::ToStdString(folder))) {
        // The message says why: a folder the user may not write to, or a file in the way.
        orv::NoteFileError(errno != 0 ? errno : ENOTDIR, orv::QStringToPath(folder), true);
        AppMessageBox(TextWith(IDS_UNABLE_TO_CREATE_FOLDER, folder), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CCursorDoc::DoFileSave() {
    const QString path = GetPathName();
    // Asked of the name's own bytes: the toolkit's file information reads a name that is not
    // UTF-8 as another name.
    const std::string native = orv::ToStdString(path);
    struct stat st {};
    if (!path.isEmpty() && ::stat(native.c_str(), &st) != 0) {
        if (!EnsureFolder(path)) return false;
        return DoSave(path, true);
    }
    if (path.isEmpty() || orv::IsReadOnlyFile(native)) return DoSave(QString(), true);
    return DoSave(path, true);
}

bool CCursorDoc::ConfirmInverseOnTables(PicturesBefore& before) {
    before.clear();
    std::vector<CCursorObject*> lost;
    QStringList names;
    for (size_t i = 0; i < m_arrImages.size(); ++i) {
        CCursorObject* f = m_arrImages[i].get();
        if (f->m_bAlpha || f->m_nColors == 0) continue;
        DeviceBitmap image, mask;
        if (!f->GetMergedPair(image, mask) ||
            CIconImage::TableHasRoomForInverse(image, mask, f->m_nBitCount, f->WrittenPalette()))
            continue;
        lost.push_back(f);
        // Every frame of an animation has the same format name: the frame is named by its number.
        names << (m_bAnimated ? TextWith(IDS_FRAME_NUMBER, QString::number(i + 1)) : orv::ToQString(f->m_strName));
    }
    if (lost.empty()) return true;
    if (AppMessageBox(TextWith(IDS_INVERSE_WITHOUT_WHITE, names.join(QStringLiteral(", "))), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return false;
    // The window shows what the file will hold.
    CommitFloatingSelections();
    for (CCursorObject* f : lost) {
        before.emplace_back(f, f->m_bmpImage);
        CIconImage::PutInverseOnTable(f->m_bmpImage, f->m_bmpMask, f->m_nBitCount, f->WrittenPalette());
    }
    UpdateAllViews(nullptr);
    return true;
}

bool CCursorDoc::ConfirmStaticFromAnimation(const QString& path) {
    if (!m_bAnimated || StoresAnimated(path)) return true;
    std::vector<const CIconImage*> frames;
    for (const auto& frame : m_arrImages) frames.push_back(&frame->m_iconImage);
    IconImageList kept;
    size_t total = 0;
    std::vector<size_t> keptFrames;
    // An image that does not read is the write's to report.
    if (!StaticImagesOfAnimation(frames, ShownFrame(), kept, total, &keptFrames) || kept.size() == total) return true;
    // "Frame 3: 16x16 - RGB/A, 32x32 - RGB/A; Frame 1: 48x48 - ...", the shown frame first.
    QStringList groups;
    for (size_t i = 0; i < kept.size(); ++i) {
        const QString name = orv::ToQString(CCursorObject(*kept[i]).m_strShortName);
        if (i > 0 && keptFrames[i] == keptFrames[i - 1]) {
            groups.back() += QStringLiteral(", ") + name;
        } else {
            groups << TextWith(IDS_FRAME_NUMBER, QString::number(keptFrames[i] + 1)) + QStringLiteral(": ") + name;
        }
    }
    const QString text = orv::ToQString(orv::FormatText(
        orv::LoadString(IDS_STATIC_FROM_ANIMATION),
        {orv::ToStdString(QFileInfo(path).fileName()), orv::ToStdString(groups.join(QStringLiteral("; "))),
         static_cast<int64_t>(total - kept.size())}));
    return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int AskOverwriteCursorFile(const QString& path) {
    std::string size, date;
    GetFileSizeAndDate(orv::QStringToPath(path), size, date);
    const QString sizeLine = Text(IDS_SIZE_LABEL) + QLatin1Char(' ') + orv::ToQString(size);
    const QString dateLine = Text(IDS_DATE_MODIFIED_LABEL) + QLatin1Char(' ') + orv::ToQString(date);
    Beep();
    const CursorDocHooks& hooks = GetCursorDocHooks();
    return hooks.overwriteCursor ? hooks.overwriteCursor(path, sizeLine, dateLine)
                                 : DefaultOverwriteCursor(path, sizeLine, dateLine);
}

void CCursorDoc::RestorePictures(PicturesBefore& before) {
    if (before.empty()) return;
    for (auto& [format, image] : before) format->m_bmpImage = std::move(image);
    before.clear();
    UpdateAllViews(nullptr);
}

bool CCursorDoc::DoSave(const QString& path, bool replace) {
    PicturesBefore before;
    if (m_pContainerWnd && !CursorSaveAsActive) {
        if (!ConfirmInverseOnTables(before)) return false;
        if (OnSaveDocument(m_strName)) return true;
        RestorePictures(before);
        return false;
    }

    QString name = path;
    const bool fromDialog = name.isEmpty();
    std::function<void()> keepFolders;
    if (fromDialog && GetCursorDocHooks().keepSaveFolders) keepFolders = GetCursorDocHooks().keepSaveFolders();
    if (fromDialog) {
        name = GetPathName();
        // A downloaded cursor's title is its file name, extension and all.
        if (name.isEmpty() && replace)
            name = orv::ToQString(StripKnownExtension(orv::ToStdString(GetTitle()))) + QLatin1Char('.') +
                   (m_bAnimated ? QStringLiteral("ani") : QStringLiteral("cur"));
    }
    const OverwriteQuestion ask = AskOverwriteCursorFile;
    for (;;) {
        // The name as the question showed it: what another program does there while the questions
        // below are open is asked about again right before the write.
        COverwriteTarget target(name);
        if (fromDialog && !ChooseOverwriteTarget(target, name, [this](QString& chosen) {
                const QString ext = m_bAnimated ? QStringLiteral("ani") : QStringLiteral("cur");
                const uint32_t caption = CursorSaveAsActive ? IDS_SAVE_CURSOR_AS : IDS_SAVE_CURSOR;
                const uint32_t filter = m_bAnimated ? IDS_ANIMATED_CURSOR_FILTER : IDS_STATIC_CURSOR_FILTER;
                const CursorDocHooks& hooks = GetCursorDocHooks();
                return hooks.saveAsDialog ? hooks.saveAsDialog(chosen, caption, filter, ext)
                                          : DefaultCursorSaveAsDialog(chosen, caption, filter, ext);
            }, ask))
            return false;
        if (!ConfirmStaticFromAnimation(name)) return false;
        if (!ConfirmInverseOnTables(before)) return false;
        // Its own file, changed by another program since it was read or saved here, is written
        // over only on Yes.
        const TargetAnswer answer = fromDialog ? target.Confirm(ask)
                                   : ConfirmOverwriteChangedFile(name) ? TargetAnswer::write : TargetAnswer::stop;
        if (answer == TargetAnswer::write) break;
        RestorePictures(before);
        if (answer == TargetAnswer::stop) return false;
    }
    const bool wasAnimated = m_bAnimated;
    {
        BusyScope busy;
        // The save goes through a temporary file: a failure leaves an existing file as it was, so
        // there is nothing to delete, and the document keeps its kind, name and pictures.
        if (!OnSaveDocument(name)) {
            RestorePictures(before);
            return false;
        }
    }
    if (keepFolders) keepFolders();
    if (fromDialog) {
        const CursorDocHooks& hooks = GetCursorDocHooks();
        if (hooks.addRecentFile) hooks.addRecentFile(name);
        m_bInLibrarian = false;
        if (hooks.cursorFileSaved) hooks.cursorFileSaved(name);
    }
    if (replace) SetPathName(name);
    if (replace && m_bAnimated != wasAnimated)
        if (const CursorDocHooks& hooks = GetCursorDocHooks(); hooks.kindChanged) hooks.kindChanged(*this);
    return true;
}

bool CCursorDoc::OnSaveDocument(const QString& path) {
    // The history goes only with a write that succeeded: after a failed one Undo still works.
    CommitFloatingSelections();
    if (m_pContainerWnd && !CursorSaveAsActive) {
        for (auto& format : m_arrImages) {
            if (!format->UpdateIconImage()) {
                ReportSaveLoadFailure(m_strName, true);
                return false;
            }
        }
        // A container that could not take the cursor has said why; the edit and its history stay.
        if (!m_pContainerWnd->ReplaceCursor(m_nItem, this)) return false;
        DropUndoSnapshots();
        SetModifiedFlag(false);
        NoteSavedContent();
        FollowContainerName();
        return true;
    }
    // The kind follows the file only once it is written: a failed save changes nothing.
    const QString storePath = m_strStorePath;
    m_strStorePath = path;
    const bool animated = StoresAnimated(path);
    const bool ok = CDocument::OnSaveDocument(path);
    if (!ok) {
        m_strStorePath = storePath;
        return false;
    }
    DropUndoSnapshots();
    if (m_bAnimated && !animated && !m_staticFromAnimation.empty()) {
        // The window shows the static cursor the file now holds.
        m_arrImages = std::move(m_staticFromAnimation);
        SortFormats();
        m_strCursorTitle.clear();
        m_strAuthor.clear();
    }
    m_staticFromAnimation.clear();
    m_bAnimated = animated;
    NoteSavedContent();
    if (m_pContainerWnd) {
        m_strItemName.clear();
        m_nItem = 0;
        m_pContainerWnd = nullptr;
    }
    return ok;
}

bool CCursorDoc::SaveModified() {
    QString name = GetPathName();
    if (name.isEmpty()) name = GetTitle();
    if (name.isEmpty()) name = Text(IDS_CURSOR_UNTITLED);
    if (GetViews().isEmpty() || !IsModified()) return true;
    Beep();
    const CursorDocHooks& hooks = GetCursorDocHooks();
    const int answer = hooks.saveChanges ? hooks.saveChanges(name) : DefaultSaveChanges(name);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    if (!GetPathName().isEmpty() && !EnsureFolder(GetPathName())) return false;
    m_strStorePath = GetPathName();
    if (!DoFileSave()) return false;
    SetModifiedFlag(false);
    return true;
}
