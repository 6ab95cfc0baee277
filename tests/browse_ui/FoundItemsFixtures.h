#pragma once
// A Found Items window, and a File Browser, of the running program on given files.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "app/DocTemplates.h"
#include "app/OrvanetApp.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/SearchView.h"
#include "platform/CommandRouter.h"
#include "platform/Document.h"

namespace browsetest {

// Computer results on `paths`, filled (the fill comes with the tenth heartbeat); null when the
// window does not open.
inline CSearchView* OpenFoundItems(apptest::AppSandbox& sandbox, std::vector<std::string> paths) {
    g_astrFoundFiles = std::move(paths);
    CDocument* doc = sandbox.app->OpenComputerSearchResults();
    auto* view = doc ? dynamic_cast<CSearchView*>(doc->GetFirstView()) : nullptr;
    if (view)
        for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    return view;
}

// A new File Browser on the folder (File Browser opens one more each time), once it lists at
// least `items` entries, with every item selected (Ctrl+A) and the focus in its list; null when
// it does not come.
inline CExplorerView* OpenBrowserWithAllSelected(apptest::AppSandbox& box, const std::filesystem::path& folder, int items) {
    const std::vector<CDocument*> before = box.DocsAt(kTplExplorer);
    g_settings.ActualDir.clear();
    g_settings.ActualPath = apptest::Q(folder);
    if (!box.Frame().RouteCommand(32908)) return nullptr;
    QCoreApplication::processEvents();
    CExplorerView* view = nullptr;
    for (CDocument* doc : box.DocsAt(kTplExplorer))
        if (std::find(before.begin(), before.end(), doc) == before.end())
            view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    if (!view || !RunSteps(*view, [&] { return view->List()->Model()->rowCount() >= items; })) return nullptr;
    view->List()->CurrentView()->setFocus();
    if (items > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    view->IdleStep();
    return view;
}

// Clicks the item of the next pop-up menu whose command is `id`; `clicked` tells whether it was
// there and enabled.
inline void ClickInNextPopup(int id, bool* clicked) {
    QTimer::singleShot(0, [id, clicked] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id && a->isEnabled()) {
                *clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
}

}  // namespace browsetest
