/*
 * Keeps a table of document kinds by template position and turns it into the templates of the
 * document manager. Kinds register their factories and an optional start step first;
 * RegisterDocumentTemplates then copies the factories into templates, filling gaps with
 * placeholders and default frames. From there each opening runs through OpenDocumentFile, which
 * makes the document, its frame and its content in that order.
 */
#include "app/DocTemplates.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <array>

#include "app/PlaceholderDocs.h"
#include "app/VantrelMDI.h"
#include "platform/DocManager.h"
#include "platform/Document.h"
#include "platform/QtConvert.h"
#include "platform/View.h"
#include "platform/core/StringTable.h"

namespace {

// Indexed by template position, so the order must follow the kTpl constants; position 2, for
// example, gives 104.
constexpr std::array<int, kTemplateCount> kResourceIds = {102, 103, 104, 111, 113, 112, 106, 110, 115};

// A local static is built on first use, so a registration works however early it comes.
std::array<DocumentKindFactories, kTemplateCount>& Registered() {
    static std::array<DocumentKindFactories, kTemplateCount> factories;
    return factories;
}

std::array<std::function<void()>, kTemplateCount>& StartSteps() {
    static std::array<std::function<void()>, kTemplateCount> steps;
    return steps;
}

CMDIChildWnd* MakeFrame(int position) {
    switch (position) {
        case kTplCursorLibrary: return new CFileCulMDI;
        case kTplExplorer: return new CExplorerMDI;
        case kTplBrowser: return new CBrowserDocMDI;
        case kTplSearch: return new CSearchMDI;
        case kTplProgramFile: return new CFileExeMDI;
        case kTplImage: return new CDibDocMDI;
        case kTplImageProject: return new CImageDocMDI;
        default: return new CVantrelMDI;
    }
}

}  // namespace

int TemplateResourceId(int position) {
    return position >= 0 && position < kTemplateCount ? kResourceIds[static_cast<size_t>(position)] : 0;
}

// A second registration replaces the first, including its start step: passing an empty one removes
// the old step. Positions out of range are ignored.
void RegisterDocumentKind(int position, DocumentKindFactories factories, std::function<void()> atStart) {
    if (position < 0 || position >= kTemplateCount) return;
    Registered()[static_cast<size_t>(position)] = std::move(factories);
    StartSteps()[static_cast<size_t>(position)] = std::move(atStart);
}

bool IsDocumentKindRegistered(int position) {
    if (position < 0 || position >= kTemplateCount) return false;
    const DocumentKindFactories& f = Registered()[static_cast<size_t>(position)];
    return f.makeDocument && f.makeView;
}

// Steps run in order of position, not of registration.
void StartDocumentKinds() {
    for (const std::function<void()>& step : StartSteps())
        if (step) step();
}

// Returns the open document, or null when creating, framing or loading it fails. An empty path
// means a new document.
CDocument* COrvanetDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    QMdiArea* area = GetMdiArea();
    // Guarded because the window may be destroyed while the document loads, for instance during a
    // prompt; the pointer then turns null.
    const QPointer<QMdiSubWindow> wasActive = area ? area->activeSubWindow() : nullptr;
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        // Without a frame there is no view whose closing would end the document, so it is taken
        // off the template and deleted here.
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    auto* shellFrame = dynamic_cast<CVantrelMDI*>(frame);
    if (shellFrame) shellFrame->OnCreateFrame();
    bool ok;
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        // The application decides which openings reach the recent-file list. A document that
        // read another file than the one asked for (the Load Error prompt's Retry) has already
        // taken that file's name.
        if (ok && doc->GetPathName().isEmpty()) doc->SetPathName(path, false);
    }
    if (!ok) {
        delete frame;  // the document closes with its only view
        // The window the user worked in stays the active one (a question answered meanwhile
        // must not bring another window to the front).
        if (area && wasActive && area->activeSubWindow() != wasActive) area->setActiveSubWindow(wasActive);
        return nullptr;
    }
    // Comes after loading, so the view's first update finds the document's content in place.
    if (CView* view = frame->GetActiveView()) view->OnInitialUpdate();
    frame->OnUpdateFrameTitle();
    if (makeVisible) {
        if (shellFrame) {
            shellFrame->ActivateFrame();
        } else {
            // A registered frame factory may supply a frame that is not a CVantrelMDI; it is shown
            // and activated through Qt directly.
            frame->show();
            if (area) area->setActiveSubWindow(frame);
        }
    }
    return doc;
}

// The factories are copied here, so a kind registered later does not change the templates already
// added.
void RegisterDocumentTemplates(CDocManager& manager) {
    for (int position = 0; position < kTemplateCount; ++position) {
        const DocumentKindFactories& f = Registered()[static_cast<size_t>(position)];
        const int resourceId = kResourceIds[static_cast<size_t>(position)];
        CDocTemplate::DocumentFactory makeDocument = f.makeDocument;
        CDocTemplate::ViewFactory makeView = f.makeView;
        // Document and view are replaced as a pair, since a view of one kind may not suit a
        // document of another; a registered frame factory is still used.
        if (!makeDocument || !makeView) {
            makeDocument = [position] { return new CPlaceholderDoc(position); };
            makeView = [position] { return new CPlaceholderView(position); };
        }
        CDocTemplate::FrameFactory makeFrame = f.makeFrame ? f.makeFrame : [position] { return MakeFrame(position); };
        // The image template has no document string: its documents are named by their files.
        const QString docString = orv::ToQString(orv::LoadString(static_cast<uint32_t>(resourceId)));
        manager.AddDocTemplate(std::make_unique<COrvanetDocTemplate>(resourceId, docString, std::move(makeDocument),
                                                                     std::move(makeFrame), std::move(makeView)));
    }
}
