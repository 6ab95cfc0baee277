// The main window while its document windows are maximised, minimised and restored with their
// own buttons and the menu bar's: its title names the maximised window as that window's title
// changes, and the automatic arrangement follows every change of state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "app/WindowArrangement.h"
#include "bars/MenuBar.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"

using apptest::AppSandbox;

namespace {

class DocumentWindowStates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().resize(1000, 760);
        box.Frame().show();
        box.Frame().activateWindow();
        QCoreApplication::processEvents();
    }
    CMDIChildWnd* FrameOf(CDocument* doc) {
        return doc && doc->GetFirstView() ? doc->GetFirstView()->GetParentFrame() : nullptr;
    }
    // A button of a window's own title bar, clicked.
    static void ClickTitleBarButton(QMdiSubWindow* w, QStyle::SubControl button) {
        QStyleOptionTitleBar opt;
        opt.initFrom(w);
        opt.subControls = QStyle::SC_All;
        opt.titleBarFlags = w->windowFlags();
        opt.titleBarState = static_cast<int>(w->windowState());
        opt.text = w->windowTitle();
        const int border = w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
        const int height = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w);
        opt.rect = QRect(border, border, w->width() - 2 * border, height);
        const QRect r = w->style()->subControlRect(QStyle::CC_TitleBar, &opt, button, w);
        ASSERT_TRUE(r.isValid());
        // The window marks the button under the pointer as it moves there.
        QMouseEvent move(QEvent::MouseMove, r.center(), w->mapToGlobal(r.center()), Qt::NoButton, {}, {});
        QCoreApplication::sendEvent(w, &move);
        QTest::mouseClick(w, Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // The maximised window's buttons on the menu bar: 1 minimise, 2 restore.
    void PressMenuBarButton(int button) {
        auto* bar = qobject_cast<CMenuBar*>(box.Frame().MenuBar());
        ASSERT_TRUE(bar);
        bar->UpdateMdiButtons();
        auto* buttons = qobject_cast<CMdiChildButtons*>(bar->cornerWidget(Qt::TopRightCorner));
        ASSERT_TRUE(buttons);
        QTest::mouseClick(buttons, Qt::LeftButton, {}, buttons->Rects()[static_cast<size_t>(button)].center());
        QCoreApplication::processEvents();
    }
    QString Title() { return box.Frame().windowTitle(); }
    QString MaximisedTitle(const QString& window) const { return AppTitle() + " - [" + window + ']'; }
    AppSandbox box;
};

}  // namespace

// The title follows the maximised window through its own maximise button, Save As under a new
// name, and the menu bar's restore and minimise buttons.
TEST_F(DocumentWindowStates, TheTitleNamesTheMaximisedWindowAsItChanges) {
    CDocument* project = box.app->OpenTemplate(kTplStaticCursor);
    CMDIChildWnd* frame = FrameOf(project);
    ASSERT_TRUE(frame);
    EXPECT_EQ(Title(), AppTitle());

    ClickTitleBarButton(frame, QStyle::SC_TitleBarMaxButton);
    ASSERT_TRUE(frame->isMaximized());
    EXPECT_EQ(Title(), MaximisedTitle(frame->windowTitle()));
    const QString untitled = frame->windowTitle();

    project->SetModifiedFlag(true);
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "t4.cur");
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(box.prompts.saveAsAnswer));
    ASSERT_NE(frame->windowTitle(), untitled);
    EXPECT_TRUE(frame->windowTitle().contains("t4.cur")) << frame->windowTitle().toStdString();
    EXPECT_EQ(Title(), MaximisedTitle(frame->windowTitle()));

    PressMenuBarButton(2);
    ASSERT_FALSE(frame->isMaximized());
    EXPECT_EQ(Title(), AppTitle());

    frame->showMaximized();
    ASSERT_EQ(Title(), MaximisedTitle(frame->windowTitle()));
    PressMenuBarButton(1);
    ASSERT_TRUE(frame->isMinimized());
    EXPECT_EQ(Title(), AppTitle());
}

// Tile Reorganization with Automatic Reorganization: windows opened while one is maximised are
// arranged once the maximised one is minimised with the menu bar's button, and again when it is
// restored; the row of minimised windows stays clear.
TEST_F(DocumentWindowStates, AutomaticReorganizationFollowsEveryMinimiseAndRestore) {
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33131));  // Tile Reorganization
    if (!g_settings.ReorganiseAuto) ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33126));
    ASSERT_EQ(g_settings.ReorganiseAuto, 1);
    ASSERT_EQ(g_settings.WindowOrganizationType, 1);
    const auto tick = [this] {
        for (int i = 0; i < 3; ++i) box.Frame().OnTimer();
        QCoreApplication::processEvents();
    };
    QMdiArea* area = box.Frame().MdiArea();
    CMDIChildWnd* cursor = FrameOf(box.app->OpenDocumentFile(box.CursorFile("a.cur")));
    ASSERT_TRUE(cursor);
    tick();
    cursor->showMaximized();
    tick();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    std::vector<CMDIChildWnd*> opened{cursor};
    for (const char* name : {"b.bmp", "d.png"}) {
        const QString path = apptest::Q(box.dir / name);
        ASSERT_TRUE(image.save(path));
        box.Frame().OnInstanceCommandLine(apptest::Q(box.dir.path()), {path});
        tick();
        opened.push_back(dynamic_cast<CMDIChildWnd*>(area->activeSubWindow()));
        ASSERT_TRUE(opened.back());
        ASSERT_NE(opened.back(), cursor);
    }
    const auto expectArranged = [&](const char* when) {
        SCOPED_TRACE(when);
        const QRect shared = area->viewport()->rect();
        std::vector<QRect> open;
        for (CMDIChildWnd* f : opened) {
            if (f->isMinimized()) continue;
            EXPECT_FALSE(f->isMaximized());
            EXPECT_TRUE(shared.contains(f->geometry())) << f->windowTitle().toStdString();
            for (const QRect& other : open) EXPECT_FALSE(other.intersects(f->geometry())) << f->windowTitle().toStdString();
            open.push_back(f->geometry());
        }
        for (CMDIChildWnd* f : opened) {
            if (!f->isMinimized()) continue;
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(shared.contains(f->geometry()));
            for (const QRect& other : open) EXPECT_FALSE(other.intersects(f->geometry())) << "the minimised row is covered";
        }
    };

    area->setActiveSubWindow(cursor);
    if (!cursor->isMaximized()) cursor->showMaximized();
    tick();
    PressMenuBarButton(1);
    ASSERT_TRUE(cursor->isMinimized());
    tick();
    expectArranged("after the minimise");
    EXPECT_EQ(CountChildFrames(area), 2);

    cursor->showNormal();
    tick();
    expectArranged("after the restore");
    EXPECT_EQ(CountChildFrames(area), 3);
}

// The window menu of a document window (a click on its title bar's icon) names the program's
// close key, Ctrl+F4, not a key the documents use for their own commands, and offers no "stay on
// top"; its Close asks about unsaved changes as Ctrl+F4 does.
TEST_F(DocumentWindowStates, TheWindowMenuNamesTheProgramsCloseKey) {
    CDocument* project = box.app->OpenTemplate(kTplStaticCursor);
    CMDIChildWnd* frame = FrameOf(project);
    ASSERT_TRUE(frame);
    project->SetModifiedFlag(true);
    ClickTitleBarButton(frame, QStyle::SC_TitleBarSysMenu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no window menu was shown";
    QAction* close = nullptr;
    for (QAction* action : menu->actions()) {
        EXPECT_FALSE(action->isCheckable()) << action->text().toStdString();
        EXPECT_FALSE(action->text().contains("Ctrl+W")) << action->text().toStdString();
        if (action->text().startsWith("&Close")) close = action;
    }
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->text().endsWith("\tCtrl+F4")) << close->text().toStdString();
    box.prompts.saveAnswer = kIdCancel;
    box.prompts.asked.clear();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(close).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(box.prompts.asked.filter("save:").size(), 1) << box.prompts.asked.join(" | ").toStdString();
    EXPECT_TRUE(box.Frame().MdiArea()->subWindowList().contains(frame)) << "Cancel keeps the window";
    project->SetModifiedFlag(false);
}
