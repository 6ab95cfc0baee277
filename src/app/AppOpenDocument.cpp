// COrvanetApp::OpenDocumentFile: every file, folder or web address the program is asked to open;
// RevertToSavedVersion: a Revert's reading of the saved file.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "bars/MenuBar.h"
#include "settings/AppSettings.h"
#include "desktop/handover/CommandLine.h"
#include "app/DocTemplates.h"
#include "network/DownloadName.h"
#include "app/ImageHandover.h"
#include "app/MainFrame.h"
#include "notices/Notices.h"
#include "app/OrvanetApp.h"
#include "devices/OvpsFile.h"
#include "app/ShellView.h"
#include "app/VantrelMDI.h"
#include "app/WebBrowserHooks.h"
#include "app/WindowArrangement.h"
#include "cursor/AniFile.h"
#include "platform/DocManager.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StringTable.h"
#include "platform/DocumentNaming.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/Texts.h"
#include "util/TempFiles.h"

namespace {

QString Format(uint32_t id, const QString& arg) {
    return orv::ToQString(orv::FormatText(orv::LoadMessageText(id), {orv::ToStdString(arg)}));
}

bool IsImageKind(int kind) {
    switch (kind) {
        case 3: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 13:
        case 15: case 16: case 17: case 18: case 19: case 33: case 35: case 36: return true;
        default: return false;
    }
}

bool IsCursorEditorActive(CMainFrame* frame) {
    CMDIChildWnd* child = frame ? frame->ActiveChildFrame() : nullptr;
    CShellView* view = child ? ShellViewOf(child->GetActiveView()) : nullptr;
    return view && (view->GetShellViewKind() == ShellViewKind::staticCursor ||
                    view->GetShellViewKind() == ShellViewKind::animatedCursor);
}

// Why the system cannot say what is at `path` (a folder on the way the user may not search, a
// loop of links, a name too long); 0 when it says: an entry is there, or nothing is.
int WhyNotKnownWhatIsThere(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return 0;
    const int error = errno;
    return error == ENOENT || error == ENOTDIR ? 0 : error;
}

}  // namespace

CDocument* COrvanetApp::OpenDocumentFile(const QString& requested) {
    CloseSplash();
    const bool fromLibrarian = g_bOpenFromLibrarian;
    g_bOpenFromLibrarian = false;
    // Quotes around a name are not part of it; a file that bears them in its name is that file.
    QString path = QFileInfo::exists(requested) ? requested : RemoveQuotes(requested);
    m_bSplashClosedByOpening = true;
    if (!m_pDocManager || path.isEmpty()) return nullptr;

    // An address written without its scheme, when nothing local bears that name.
    if (!QFileInfo::exists(path)) path = WithImpliedScheme(path);

    QString sourceUrl;
    bool skipAlreadyOpen = false;
    if (IsWebAddress(path)) {
        const int category = GetFileCategory(orv::ToStdString(QUrl(path).path()));
        if (category == FILECAT_OTHER || category == FILECAT_WEB_PAGE) {
            OpenWebPage(path, false);
            return nullptr;
        }
        sourceUrl = path;
        sourceUrl.replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (CMDIChildWnd* frame : ChildFramesInOrder(m_pMdiArea)) {
            auto* shell = dynamic_cast<CVantrelMDI*>(frame);
            if (shell && frame->GetActiveDocument() && shell->m_strSourceUrl == sourceUrl) {
                ActivateChildFrame(frame);
                g_bDocWindowsChanged = true;
                return frame->GetActiveDocument();
            }
        }
        const QString folder = orv::ToQString(GetTempSubFolder());
        const QString local = folder.isEmpty() ? QString() : UniqueDownloadPath(folder, SafeDownloadName(sourceUrl));
        if (local.isEmpty() || !Prompts().Download(sourceUrl, local)) return nullptr;
        path = local;
        skipAlreadyOpen = true;
    }

    if (!skipAlreadyOpen) {
        for (CMDIChildWnd* frame : ChildFramesInOrder(m_pMdiArea)) {
            CDocument* doc = frame->GetActiveDocument();
            if (doc && IsSamePath(doc->GetPathName(), path)) {
                ActivateChildFrame(frame);
                g_bDocWindowsChanged = true;
                return doc;
            }
        }
    }

    const std::string native = orv::ToStdString(path);
    const int kind = GetFileKind(native);
    CDocument* doc = nullptr;
    if (DirectoryExists(native)) {
        doc = OpenTemplate(kTplExplorer, path, true);
    } else if (kind == FILEKIND_OVP) {
        OpenTransferFile(path);
        return nullptr;
    } else {
        bool createNew = false;
        if (!FileExists(native)) {
            // Only where nothing is there is a new document offered: a file the user may not
            // reach is no missing file, and a blank document must never take its name.
            if (const int error = WhyNotKnownWhatIsThere(native)) {
                Prompts().Message(QStringLiteral("The file \"%1\" cannot be opened: %2.")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                                  MB_ICONEXCLAMATION);
                return nullptr;
            }
            if (kind != FILEKIND_CUR && kind != FILEKIND_ANI && kind != FILEKIND_CUL) {
                Prompts().Message(Format(55297, path), 0x30);
                return nullptr;
            }
            if (Prompts().FileNotFound(path, kind == FILEKIND_CUL) != kIdOk) {
                if (g_astrRecentlyUsed.removeOne(path) && m_pMainFrame) m_pMainFrame->FillRecentlyUsedCombo();
                return nullptr;
            }
            createNew = true;
        } else if (kind == FILEKIND_NONE) {
            Prompts().Message(Format(55296, path), 0x30);
            return nullptr;
        }

        const QString title = QFileInfo(path).completeBaseName();
        BeginBusyCursor(false);
        switch (kind) {
            case FILEKIND_CUR:
            case FILEKIND_ANI: {
                const int position = kind == FILEKIND_CUR ? kTplStaticCursor : kTplAnimatedCursor;
                if (!createNew) {
                    doc = OpenTemplate(position, path);
                    break;
                }
                g_bCreatingNewProject = true;
                g_strNewProjectTitle = title;
                if (!RunNewCursorProjectDialog()) {
                    g_bCreatingNewProject = false;
                    break;
                }
                g_strNewProjectPath = path;
                g_nNewCursorType = kind == FILEKIND_ANI ? 1 : 0;
                doc = OpenTemplate(position);
                g_strNewProjectPath.clear();
                g_bCreatingNewProject = false;
                if (doc) {
                    doc->SetPathName(path, false);
                    doc->SetModifiedFlag(true);
                }
                break;
            }
            case FILEKIND_CUL:
                if (!createNew) {
                    doc = OpenTemplate(kTplCursorLibrary, path);
                    break;
                }
                g_strNewProjectTitle = title;
                doc = OpenTemplate(kTplCursorLibrary);
                if (doc) {
                    doc->SetPathName(path, false);
                    doc->SetModifiedFlag(true);
                }
                break;
            case FILEKIND_EXE:
            case FILEKIND_DLL:
            case FILEKIND_DRV:
            case FILEKIND_CPL:
            case FILEKIND_SCR: doc = OpenTemplate(kTplProgramFile, path); break;
            case FILEKIND_ICO:
                // No separate icon editor exists here: icons open as images.
                doc = OpenTemplate(kTplImage, path);
                break;
            case FILEKIND_ICON_LIBRARY: OpenIconLibrary(); break;
            case FILEKIND_HTML:
            case FILEKIND_ASP:
                if (g_settings.BrowseExternally) {
                    Prompts().OpenExternally(path);
                } else {
                    doc = OpenTemplate(kTplBrowser, path);
                }
                break;
            case FILEKIND_PICT:
            case FILEKIND_FPX:
            case FILEKIND_QTI: {
                // No QuickTime player on this system.
                CDialQuickTimeNotice::Show(m_pMainFrame.get());
                break;
            }
            case FILEKIND_VIO: doc = OpenTemplate(kTplImageProject, path); break;
            default:
                if (IsImageKind(kind)) doc = OpenTemplate(kTplImage, path);
                break;
        }
        EndBusyCursor();
    }

    if (doc) {
        // The file the document read, which the Load Error prompt may have changed.
        if (sourceUrl.isEmpty() && !doc->GetPathName().isEmpty()) path = doc->GetPathName();
        AddToRecentlyUsed(sourceUrl.isEmpty() ? path : sourceUrl);
        // A library kept in the librarian's folders is reached from there, not from the
        // recent-file list (as the library document itself decides when it takes its path).
        const bool librarianLibrary = kind == FILEKIND_CUL && IsInLibrarianLocation(path);
        if (((!fromLibrarian && sourceUrl.isEmpty()) || kind == FILEKIND_CUR || kind == FILEKIND_ANI ||
             kind == FILEKIND_CUL) &&
            !librarianLibrary)
            AddToRecentFileList(path);
    }
    g_bDocWindowsChanged = true;
    if (doc) {
        CView* view = doc->GetFirstView();
        CMDIChildWnd* frame = view ? view->GetParentFrame() : nullptr;
        if (frame) {
            ActivateChildFrame(frame);
            if (auto* shell = dynamic_cast<CVantrelMDI*>(frame); shell && !sourceUrl.isEmpty())
                shell->m_strSourceUrl = sourceUrl;
        }
        // A downloaded file lives in the temporary folder, which is emptied at exit: the
        // document keeps its title but no file, so Save asks where to keep the edits.
        if (!sourceUrl.isEmpty()) {
            const QString title = doc->GetTitle();
            SetDownloadedFile(*doc, doc->GetPathName());
            doc->SetPathName(QString(), false);
            doc->SetTitle(title);
        }
    }
    return doc;
}

namespace {

// Why the file at `path` cannot be read again as a document of template `position`, in words;
// empty when it is a readable regular file of that kind.
QString WhyNotReadableAgain(const QString& path, int position) {
    const std::filesystem::path file = orv::QStringToPath(path);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return QStringLiteral("it is no longer there");
        return QString::fromLocal8Bit(std::strerror(error));
    }
    if (const std::string words = orv::UnreadableFileWords(file, UINT64_MAX); !words.empty())
        return QString::fromStdString(words);
    errno = 0;
    const int fd = orv::OpenRegularFileForRead(file);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
    ::close(fd);  // opened only to learn that it can be
    if ((position == kTplStaticCursor || position == kTplAnimatedCursor) && CursorFileContent(file) == CursorContent::none)
        return QStringLiteral("it no longer holds a cursor");
    return {};
}

void SayNotReverted(const QString& path, const QString& why) {
    Prompts().Message(QStringLiteral("\"%1\" was not reverted: %2. The window keeps your changes.").arg(path, why),
                      MB_ICONEXCLAMATION);
}

}  // namespace

CDocument* COrvanetApp::RevertToSavedVersion(CDocument& edited, const std::function<bool(const QString&)>& agrees,
                                              const std::function<bool(CDocument&)>& readInFull) {
    const QString path = edited.GetPathName();
    int position = -1;
    for (int i = 0; m_pDocManager && i < m_pDocManager->GetTemplateCount(); ++i)
        if (m_pDocManager->GetTemplate(i) == edited.GetDocTemplate()) position = i;
    if (path.isEmpty() || position < 0) return nullptr;
    for (;;) {
        // The file as the question shows it: Yes gives up the changes for that file only.
        const DiskFileStamp asked = ReadDiskFileStamp(path);
        if (!agrees(path)) return nullptr;
        // Only the file this window was saved to, read as what the window shows: whatever else now
        // bears the name (a folder, nothing, another kind of file) must not cost the changes.
        if (const QString why = WhyNotReadableAgain(path, position); !why.isEmpty()) {
            SayNotReverted(path, why);
            return nullptr;
        }
        if (ReadDiskFileStamp(path) != asked) continue;
        // Without its path and changes meanwhile, so that nothing takes it for the file's document.
        edited.CDocument::SetPathName(QString(), false);
        edited.SetModifiedFlag(false);
        CDocument* reopened = OpenTemplate(position, path, true);
        bool keep = reopened == nullptr;  // the reading has said why
        bool replacedWhileRead = false;
        if (reopened && !IsSamePath(reopened->GetPathName(), path)) {
            // The load-error prompt read another file: that is no revert of this one.
            keep = true;
            reopened = nullptr;
        } else if (reopened && ReadDiskFileStamp(path) != asked) {
            reopened->OnCloseDocument();
            reopened = nullptr;
            keep = replacedWhileRead = true;
        } else if (reopened && readInFull && !readInFull(*reopened)) {
            reopened->OnCloseDocument();
            reopened = nullptr;
            keep = true;
            SayNotReverted(path, QStringLiteral("it could not be read in full"));
        }
        if (keep) {
            edited.SetPathName(path, false);
            edited.SetModifiedFlag(true);
            if (replacedWhileRead) continue;
            return nullptr;
        }
        g_bDocWindowsChanged = true;
        if (CView* view = reopened->GetFirstView())
            if (CMDIChildWnd* frame = view->GetParentFrame()) ActivateChildFrame(frame);
        return reopened;
    }
}

// The sibling icon editor is a program of another system: it is never found here.
void COrvanetApp::OpenIconLibrary() {
    CProfileStore& profile = GetAppProfile();
    CDialIconLibrarySupport ask(m_pMainFrame.get());
    ask.m_bDontPrompt = profile.GetProfileInt(QStringLiteral("specs"), QStringLiteral("IclEditionOpenNoPrompt"), 0) != 0;
    if (!ask.m_bDontPrompt) {
        if (ask.DoModal() != IDOK) return;
        profile.WriteProfileInt(QStringLiteral("specs"), QStringLiteral("IclEditionOpenNoPrompt"), ask.m_bDontPrompt);
    }
    QApplication::beep();
    AppMessageBoxId(55995, MB_ICONHAND);
}

void COrvanetApp::OpenTransferFile(const QString& path) {
    PackedDib dib = ReadOvpsFile(orv::QStringToPath(path));
    // Only the plug-ins' own files are deleted after reading, never a file opened from elsewhere.
    const QString transferFolder = orv::ToQString(GetOvpsTransferFolder());
    const QString folder = QFileInfo(path).canonicalPath() + QLatin1Char('/');
    if (!transferFolder.isEmpty() && folder == QFileInfo(transferFolder).canonicalFilePath() + QLatin1Char('/')) {
        DeleteFileForce(orv::ToStdString(path));
        // The plug-ins' private hand-over folder: a file left now goes with the next hand-over.
        (void)DeleteMatchingFiles(orv::ToStdString(transferFolder) + "*.ovp");
    }
    if (!dib) {
        // The file may already be gone: say why nothing arrives.
        Prompts().Message(QStringLiteral("The transfer file \"%1\" cannot be opened: it is damaged, or its picture is "
                                         "larger than %2 x %2 pixels.")
                              .arg(path)
                              .arg(kOvpsMaxSide),
                          0x30);
        return;
    }

    // The host plug-in cannot bring this window forward on every desktop: it comes forward itself.
    if (m_pMainFrame) {
        if (m_pMainFrame->isMinimized()) m_pMainFrame->showNormal();
        m_pMainFrame->raise();
        m_pMainFrame->activateWindow();
    }
    const bool editorActive = IsCursorEditorActive(m_pMainFrame.get());
    if (g_settings.ShowTransferOptions) {
        int action = m_nTransferAction;
        if (action == 2 && !editorActive) action = 0;
        bool dontPrompt = false;
        if (!Prompts().TransferOptions(editorActive, action, dontPrompt)) return;
        m_nTransferAction = action;
        g_settings.ShowTransferOptions = dontPrompt ? 0 : 1;
    } else {
        m_nTransferAction = 0;
    }
    switch (m_nTransferAction) {
        case 0: {
            if (g_settings.ChooseInitialCursorType) {
                int type = g_nCurrentCursorType;
                if (!Prompts().TransferCursorType(type)) return;
                g_nCurrentCursorType = type;
            }
            g_nNewProjectSourceKind = g_nCurrentCursorType;
            g_dibNewProjectSource.Attach(std::move(dib));
            if (m_pMainFrame) m_pMainFrame->PostCommand(57600);
            break;
        }
        case 1: NewImageDocumentFromDib(std::move(dib)); break;
        default: {
            // Into the active cursor editor, which keeps its own copy.
            CMDIChildWnd* child = m_pMainFrame ? m_pMainFrame->ActiveChildFrame() : nullptr;
            if (CShellView* view = child ? ShellViewOf(child->GetActiveView()) : nullptr) view->InsertImage(dib);
            break;
        }
    }
}

void COrvanetApp::OpenWebPage(const QString& typed, bool external) {
    const QString address = WithImpliedScheme(typed);
    if (external || g_settings.BrowseExternally || !IsWebBrowserAvailable()) {
        if (IsWebAddress(address)) Prompts().OpenExternally(address);
        return;
    }
    g_strPendingUrl = address;
    OnFileNewInternetBrowser();
    g_strPendingUrl.clear();
}

CDocument* COrvanetApp::NewImageDocumentFromDib(PackedDib dib) {
    if (!dib) return nullptr;
    g_hNewImageDib = std::move(dib);
    CDocument* doc = OpenTemplate(kTplImage);
    g_hNewImageDib.Reset();
    g_bDocWindowsChanged = true;
    return doc;
}
