/*
 * Ties the image documents to the running program. It fills a set of callbacks for prompts, recent
 * files and the librarian bar, installs them, and then registers the factories that build
 * document, view and frame for the two image templates. The callbacks look up the application and
 * main window when they are called, so either may still be absent at registration.
 */
#include "imagedoc/ImageDocKinds.h"

#include <QApplication>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "app/DocTemplates.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/ImageObjectLayersBar.h"
#include "imagedoc/ImageObjectView.h"

void RegisterImageDocumentKinds() {
    ImageDocHooks hooks;
    hooks.saveChanges = [](const QString& name) { return Prompts().SaveChanges(name); };
    hooks.beep = [] { QApplication::beep(); };
    hooks.addRecentFile = [](const QString& path) {
        if (!g_pApp) return;
        // File > Open Recent and the Recently Used box, as for the other documents.
        g_pApp->AddToRecentFileList(path);
        g_pApp->AddToRecentlyUsed(path);
    };
    hooks.librarianRoot = [] { return g_strLibrarianRoot; };
    hooks.imageFileSaved = [](const QString& path) {
        if (CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr) bar->ReloadIfShowing(path);
    };
    SetImageDocHooks(std::move(hooks));
    // A kind already registered keeps its factories, so a second call replaces the hooks but
    // registers nothing twice.
    if (!IsDocumentKindRegistered(kTplImage))
        RegisterDocumentKind(kTplImage, {[] { return new CDibDoc; }, [] { return new CDibView; },
                                         [] { return new CDibLayersFrame; }});
    if (!IsDocumentKindRegistered(kTplImageProject))
        RegisterDocumentKind(kTplImageProject, {[] { return new CImageObjectDoc; }, [] { return new CImageObjectView; },
                                                [] { return new CImageObjectFrame; }});
}
