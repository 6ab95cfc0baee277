// The commands that create documents: new cursor projects (also from an image or the
// clipboard), images, libraries, browsers; File > Open and File > Download.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QUrl>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "bars/MenuBar.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "cursor/NewCursorRequest.h"
#include "ui/DibImage.h"
#include "app/DocTemplates.h"
#include "app/ImageHandover.h"
#include "app/MainFrame.h"
#include "app/NewProjectHooks.h"
#include "app/OrvanetApp.h"
#include "app/ShellView.h"
#include "app/Templates.h"
#include "app/WindowArrangement.h"
#include "cursor/ui/CursorContainer.h"
#include "platform/CommandIds.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/PictureImport.h"
#include "util/FileTypes.h"
#include "util/Texts.h"

namespace {

// "Project%d" with the next number when the title is empty.
void GiveProjectTitleItsDefault() {
    if (!g_strNewProjectTitle.isEmpty()) return;
    g_strNewProjectTitle = orv::ToQString(orv::FormatText(orv::LoadString(55601), {g_nNextProjectNumber++}));
}

// Image projects made in this run: they are named "Image%d" from their own count, apart from
// cursor projects, and a cancelled dialog uses up no number.
int g_nImageProjectsMade = 0;

// Step 1 of the new-project commands: the title comes from the source's name when there is one.
void TakeTitleFromSourceName() {
    g_strNewProjectTitle.clear();
    if (!g_strNewProjectSourceName.isEmpty()) {
        g_strNewProjectTitle = QFileInfo(g_strNewProjectSourceName).completeBaseName();
        g_strNewProjectSourceName.clear();
    }
}

// The options of a new static or animated project, asked by the cursor editor's dialogs; a
// name emptied there gets the default again.
bool RunNewStaticCursorProjectDialog() {
    GiveProjectTitleItsDefault();
    const NewProjectDialogHooks& hooks = GetNewProjectDialogHooks();
    if (!hooks.askStaticProject) return true;
    const bool prompt = g_bAskNewProjectOptions && g_settings.ChooseInitialStaticCursorFormat;
    if (!hooks.askStaticProject(g_strNewProjectTitle, prompt)) return false;
    GiveProjectTitleItsDefault();
    return true;
}
bool RunNewAnimatedCursorProjectDialog() {
    GiveProjectTitleItsDefault();
    const NewProjectDialogHooks& hooks = GetNewProjectDialogHooks();
    if (!hooks.askAnimatedProject) return true;
    const bool prompt = g_bAskNewProjectOptions && g_settings.ChooseInitialAnimatedCursorFormat;
    if (!hooks.askAnimatedProject(g_strNewProjectTitle, prompt)) return false;
    GiveProjectTitleItsDefault();
    return true;
}

// The from-image dialogs on the source image; the request keeps a copy of the source until the
// document is made. Without the editor the project is made blank.
bool RunNewProjectFromImageDialog() {
    GiveProjectTitleItsDefault();
    const int kind = g_bSourceIsImageSeries ? 2 : g_bSourceIsAnimation ? 3 : g_nNewProjectSourceKind == 1 ? 1 : 0;
    g_bSourceIsImageSeries = g_bSourceIsAnimation = false;
    const NewProjectDialogHooks& hooks = GetNewProjectDialogHooks();
    if (!hooks.projectFromImage) {
        g_nNewCursorType = kind == 0 ? 0 : 1;
        return true;
    }
    NewCursorRequest.m_pSourceImage = CopyGlobalHandle(g_dibNewProjectSource.m_hDIB);
    if (!NewCursorRequest.m_pSourceImage || !hooks.projectFromImage(g_strNewProjectTitle, kind)) {
        NewCursorRequest.m_pSourceImage = nullptr;
        return false;
    }
    GiveProjectTitleItsDefault();
    g_nNewCursorType = NewCursorRequest.m_bAnimated ? 1 : 0;
    return true;
}

}  // namespace

bool COrvanetApp::RunNewCursorProjectDialog() {
    if (g_bAskNewProjectOptions && g_settings.ChooseInitialCursorType) {
        int type = g_nCurrentCursorType;
        bool dontAskAgain = g_settings.ChooseInitialCursorType == 0;
        if (!Prompts().AskCursorType(type, dontAskAgain)) return false;
        g_settings.ChooseInitialCursorType = dontAskAgain ? 0 : 1;
        g_nCurrentCursorType = type;
    }
    const bool ok = g_nCurrentCursorType == 0 ? RunNewStaticCursorProjectDialog() : RunNewAnimatedCursorProjectDialog();
    if (ok) g_nNewCursorType = g_nCurrentCursorType;
    return ok;
}

void COrvanetApp::OnFileNewCursorProject() {
    g_bCreatingNewProject = true;
    TakeTitleFromSourceName();
    bool ok;
    if (!g_dibNewProjectSource.IsEmpty()) {
        g_dibNewProjectSourceCopy = g_dibNewProjectSource;
        // A static cursor is square: a picture of other proportions is padded, not stretched
        // (brought to a cursor's size first, so that a long picture is not padded to a square
        // larger than a picture may be).
        CDIB& source = g_dibNewProjectSource;
        ok = true;
        if (g_nNewProjectSourceKind == 0 && !g_bSourceIsImageSeries && !g_bSourceIsAnimation &&
            source.GetWidth() != source.GetHeight()) {
            if (source.GetBitCount() != 32) source.ConvertTo32(false, 0);
            ok = orv::ui::MakeSquareForCursor(source);
        }
        if (ok) ok = RunNewProjectFromImageDialog();
    } else {
        ok = RunNewCursorProjectDialog();
    }
    if (ok) {
        OpenTemplate(g_nNewCursorType == 0 ? kTplStaticCursor : kTplAnimatedCursor);
        g_bDocWindowsChanged = true;
    }
    NewCursorRequest.m_pSourceImage = nullptr;
    g_dibNewProjectSource.Clear();
    g_nSourceAnimationFrames = g_nSourceAnimationColumns = 0;
    g_bCreatingNewProject = false;
}

void COrvanetApp::OnFileNewStaticCursorProject() {
    g_bCreatingNewProject = true;
    TakeTitleFromSourceName();
    if (RunNewStaticCursorProjectDialog()) {
        g_nNewCursorType = 0;
        OpenTemplate(kTplStaticCursor);
        g_bDocWindowsChanged = true;
    }
    g_dibNewProjectSource.Clear();
    g_bCreatingNewProject = false;
}

void COrvanetApp::OnFileNewAnimatedCursorProject() {
    g_bCreatingNewProject = true;
    TakeTitleFromSourceName();
    if (RunNewAnimatedCursorProjectDialog()) {
        g_nNewCursorType = 1;
        OpenTemplate(kTplAnimatedCursor);
        g_bDocWindowsChanged = true;
    }
    g_dibNewProjectSource.Clear();
    g_bCreatingNewProject = false;
}

void COrvanetApp::OnFileNewFromClipboard() {
    PackedDib dib = ClipboardDib(true);
    if (!dib) return;
    if (g_settings.ChooseInitialCursorType) {
        int type = g_nCurrentCursorType;
        bool dontAskAgain = false;
        if (!Prompts().AskCursorType(type, dontAskAgain)) return;
        g_settings.ChooseInitialCursorType = dontAskAgain ? 0 : 1;
        g_nCurrentCursorType = type;
    }
    g_dibNewProjectSource.Attach(std::move(dib));
    g_nNewProjectSourceKind = g_nCurrentCursorType;
    OnFileNewCursorProject();
}

void COrvanetApp::OnFileNewFromImage() {
    const QStringList files =
        Prompts().OpenFiles(orv::ToQString(orv::LoadString(55592)), g_settings.CurrentImportDirectory,
                            ToQtFileFilter(orv::ToQString(orv::LoadString(55286) + orv::LoadString(55298))));
    if (files.isEmpty()) return;
    g_settings.CurrentImportDirectory = QFileInfo(files.first()).absolutePath();
    // Then how a cursor is made from the opened image (unless the user turned that off).
    if (OpenDocumentFile(files.first()) && m_pMainFrame) m_pMainFrame->PostCommand(33185);
}

void COrvanetApp::OnFileNewImageProject() {
    // The dialog stores size and background in the settings the new document reads.
    if (const auto& ask = GetNewProjectDialogHooks().askImageProject) {
        QString name = orv::ToQString(orv::FormatText(orv::LoadString(55595), {g_nImageProjectsMade + 1}));
        int width = 0, height = 0;
        bool transparent = true;
        uint32_t colour = 0;
        if (!ask(name, width, height, transparent, colour)) return;
        // The name typed in the dialog is the new document's.
        g_strNewImageTitle = name.trimmed();
        g_bNewImageTitle = !g_strNewImageTitle.isEmpty();
    }
    const bool made = OpenTemplate(kTplImageProject) != nullptr;
    g_bNewImageTitle = false;
    g_strNewImageTitle.clear();
    if (!made) return;
    ++g_nImageProjectsMade;
    g_bDocWindowsChanged = true;
}

void COrvanetApp::OnFileNewCursorLibrary() {
    OpenTemplate(kTplCursorLibrary);
    g_bDocWindowsChanged = true;
}

void COrvanetApp::OnFileNewFileBrowser() {
    OpenTemplate(kTplExplorer, {}, true);
    g_bDocWindowsChanged = true;
}

void COrvanetApp::OnFileNewInternetBrowser() {
    OpenTemplate(kTplBrowser, {}, true);
    g_bDocWindowsChanged = true;
}

void COrvanetApp::OnFileOpen() {
    const QStringList files = Prompts().OpenDocuments(AppText(55633), g_settings.CurrentOpenDirectory,
                                                      ToQtFileFilter(BuildOpenFileFilter()), m_nOpenTypeIndex);
    if (files.isEmpty()) return;
    g_settings.CurrentOpenDirectory = QFileInfo(files.first()).absolutePath();
    for (const QString& file : files) OpenDocumentFile(file);
}

void COrvanetApp::OnFileDownload() {
    const QString address = Prompts().DownloadAddress().trimmed();
    if (address.isEmpty()) return;
    // An address of no known file type is refused here rather than shown as a page.
    if (GetFileCategory(orv::ToStdString(QUrl(address).path())) == FILECAT_OTHER) {
        Prompts().Message(orv::ToQString(orv::FormatText(orv::LoadString(55296), {orv::ToStdString(address)})),
                          MB_ICONHAND);
        return;
    }
    OpenDocumentFile(address);
}

// ---------------------------------------------------------------------------------------------
// Documents opened for other parts of the program

CDocument* COrvanetApp::OpenContainerCursor(int type, const QString& itemName, intptr_t item, QWidget* container,
                                            bool linked) {
    if (linked) {
        for (CMDIChildWnd* frame : ChildFramesInOrder(m_pMdiArea)) {
            CShellView* view = ShellViewOf(frame->GetActiveView());
            if (view && view->IsEditingItemOf(container, item)) {
                ActivateChildFrame(frame);
                return frame->GetActiveDocument();
            }
        }
    }
    // The new cursor document reads the hand-over while it is made and empties it.
    ContainerHandOver.m_strItemName = itemName;
    ContainerHandOver.m_nItem = static_cast<int>(item);
    ContainerHandOver.m_pContainerWnd = dynamic_cast<CCursorContainer*>(container);
    ContainerHandOver.m_bLinked = linked;
    g_nNewCursorType = type;
    CDocument* doc = OpenTemplate(type == 0 ? kTplStaticCursor : kTplAnimatedCursor, {}, true);
    g_bDocWindowsChanged = true;
    ContainerHandOver = CContainerHandOver{};
    return doc;
}

CDocument* COrvanetApp::OpenContainerStaticCursor(const QString& itemName, intptr_t item, QWidget* container) {
    return OpenContainerCursor(0, itemName, item, container, true);
}
CDocument* COrvanetApp::OpenContainerAnimatedCursor(const QString& itemName, intptr_t item, QWidget* container) {
    return OpenContainerCursor(1, itemName, item, container, true);
}
CDocument* COrvanetApp::NewStaticCursorFromContainer(const QString& itemName, intptr_t item, QWidget* container) {
    return OpenContainerCursor(0, itemName, item, container, false);
}
CDocument* COrvanetApp::NewAnimatedCursorFromContainer(const QString& itemName, intptr_t item, QWidget* container) {
    return OpenContainerCursor(1, itemName, item, container, false);
}

CDocument* COrvanetApp::OpenLibrarianSearchResults() { return OpenTemplate(kTplSearch); }

CDocument* COrvanetApp::OpenComputerSearchResults() {
    g_bComputerSearchResults = true;
    CDocument* doc = OpenTemplate(kTplSearch);
    g_bComputerSearchResults = false;
    return doc;
}

CDocument* COrvanetApp::OpenHiddenExplorerDocument() {
    g_bPrintOnlyFrame = true;
    CDocument* doc = OpenTemplate(kTplExplorer);
    g_bPrintOnlyFrame = false;
    return doc;
}

CDocument* COrvanetApp::OpenHiddenCursorLibraryDocument() {
    g_bPrintOnlyFrame = true;
    CDocument* doc = OpenTemplate(kTplCursorLibrary);
    g_bPrintOnlyFrame = false;
    return doc;
}

bool COrvanetApp::LoadProjectTemplates(int number, PackedDib image) {
    const QString file = FindTemplateFileByRef(number);
    if (file.isEmpty()) {
        Prompts().Message(orv::ToQString(orv::FormatText(orv::LoadMessageText(55979), {number})), 0x30);
        return false;
    }
    auto project = std::make_unique<CSlTemplate>();
    if (!project->SetImage(std::move(image)) || !project->Load(orv::QStringToPath(file))) {
        Prompts().Message(orv::ToQString(orv::FormatText(orv::LoadMessageText(55980), {number, orv::ToStdString(file)})), 0x30);
        return false;
    }
    m_pPendingTemplate = std::move(project);
    if (m_pMainFrame) m_pMainFrame->PostCommand(ID_FILE_NEW);
    return true;
}

std::unique_ptr<CSlTemplate> COrvanetApp::TakePendingProjectTemplate() { return std::move(m_pPendingTemplate); }
