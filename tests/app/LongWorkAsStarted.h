#pragma once
// Long work as the user starts it, for the tests of what comes while it runs: a small picture in
// its window, a File Browser on a folder with every file selected, a short click on a slider's
// track; and a wait that runs the events in a loop of its own.

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QMdiArea>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "imagedoc/DibDoc.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"

namespace worktest {

// Runs the events, in a loop of this call's own (as a window's loop runs them), until `done`
// holds; false only when it never does.
inline bool RunEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer limit(orvtest::kEventWaitMs);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A 64 x 48 picture of 24 bits opened in its window; null when it does not open.
inline CDibDoc* OpenSmallPicture(apptest::AppSandbox& box) {
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) & 255));
    const QString file = apptest::Q(box.dir / "picture.png");
    return image.save(file) ? dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(file)) : nullptr;
}

// The window of `view` active in the main window, the focus in the view.
inline void FocusView(CMainFrame& frame, CView* view) {
    frame.MdiArea()->setActiveSubWindow(view->GetParentFrame());
    QApplication::setActiveWindow(&frame);
    view->setFocus();
    QCoreApplication::processEvents();
}

// File > New > File Browser on `folder`, once its list shows `rows` files; null when it does not.
inline CExplorerView* OpenFileBrowser(apptest::AppSandbox& box, const QString& folder, int rows) {
    g_settings.ActualDir.clear();
    g_settings.ActualPath = folder;
    if (!box.Frame().RouteCommand(32908)) return nullptr;
    CExplorerView* browser = nullptr;
    for (CDocument* doc : box.DocsAt(kTplExplorer)) browser = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    if (!browser || !RunEventsUntil([&] {
            browser->IdleStep();
            return browser->List()->Model()->rowCount() >= rows;
        }))
        return nullptr;
    return browser;
}

// The File Browser's window active, every file of its list selected with Ctrl+A, the focus there.
inline void SelectAllIn(CMainFrame& frame, CExplorerView* browser) {
    FocusView(frame, browser);
    browser->List()->CurrentView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    browser->IdleStep();
}

// A short click on the slider's track, three quarters along: the release comes from the window
// system's queue at once. Answers whether it came while the press was still being handled (what
// the press started ran the events of its own): the slider then goes on stepping by itself.
inline bool ClickTrack(QSlider* slider) {
    const QPoint onTrack(slider->width() * 3 / 4, slider->height() / 2);
    auto pressing = std::make_shared<bool>(true), releasedWhilePressing = std::make_shared<bool>(false);
    QTimer::singleShot(0, slider, [=] {
        *releasedWhilePressing = *pressing;
        QTest::mouseRelease(slider, Qt::LeftButton, {}, onTrack);
    });
    QTest::mousePress(slider, Qt::LeftButton, {}, onTrack);
    *pressing = false;
    return *releasedWhilePressing;
}

}  // namespace worktest
