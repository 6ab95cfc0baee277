// The browser window, the page viewer and File > Download in a whole program start.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <QWindow>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "AppTestSupport.h"
#include "WebTestSupport.h"
#include "FileArrival.h"
#include "LocalHttpServer.h"
#include "MenuWalkSupport.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/ProxySettings.h"
#include "network/HttpDownload.h"
#include "platform/core/FileSizeLimit.h"
#include "app/LibrarianBarBase.h"
#include "bars/StatusLayouts.h"
#include "fullscreen/ViewerItemList.h"
#include "app/WebBrowserHooks.h"
#include "browse/DownloadTexts.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/web/BrowserFullScreenWnd.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "common/TestSupport.h"
#include "ui/VtDialog.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using apptest::Q;

namespace {

// Shared start for the browser window tests, which drive a whole program through the inherited
// `box`. Pages load asynchronously, so tests take the page title as the sign that a load has come
// through and poll for it with WaitUntil. Two pages loaded one after the other in a window
// therefore need different titles.
class WebWindowTest : public BrowserInFrameTest {
protected:
    // A local page with that title opened in a browser window and loaded; null when it did not load.
    CBrowserView* OpenLoadedPage(const std::string& name, const QString& title) {
        // The title goes into the page itself, and the wait below compares the control's title
        // with the same string. A title the window already shows would end that wait before this
        // page has come.
        const QString page = box.File(name, QStringLiteral("<html><head><title>%1</title></head><body>x</body></html>").arg(title).toUtf8());
        if (!box.app->OpenDocumentFile(page)) return nullptr;
        CBrowserView* view = ActiveBrowserView();
        // Opening the file only starts the load, so the title is polled for. When time runs out
        // the caller gets null, the same answer as for a file that did not open, and callers
        // assert on that before they use the view.
        if (!view || !WaitUntil([&] { return view->Browser()->GetLocationTitle() == title; })) return nullptr;
        return view;
    }
};

// Hands a fixed set of paths to the full-screen viewer. In spite of the name it holds as many
// items as `paths` has: PageViewerShowsALocalPageAndKeepsTheViewerKeys puts two in, so that Page
// Down has somewhere to go.
class OneItemList : public CViewerItemList {
public:
    // Filled in by the test before the viewer opens. The count and the paths are read from it on
    // demand, with no copy kept beside it.
    QStringList paths;
    int ViewerItemCount() const override { return static_cast<int>(paths.size()); }
    // value() answers an index outside the list with an empty string, where at() or [] would stop
    // a debug build with an assertion.
    QString ViewerItemPath(int index) const override { return paths.value(index); }
    bool ViewerItemIsFile(int) const override { return true; }
    QRect ViewerItemIconRect(int) const override { return {}; }
};

}  // namespace

// Follows one browser window from an address handed over by the program to addresses typed by the
// user. The first half checks that the page's address reaches the address box, the view and the
// status bar; the second half checks what Enter accepts and what it refuses.
TEST_F(WebWindowTest, AddressFromTheShellLoadsAndFillsTheAddressBoxAndStatusBar) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(IsWebBrowserAvailable());
    const QString page = box.File("site/index.html", "<html><head><title>Home</title></head><body>hi</body></html>");
    box.app->OpenWebPage(QUrl::fromLocalFile(page).toString(), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    // Checked before the wait for the page: the document has its own fixed title at once, while
    // "Home" is the title of the page and is read from the browser control.
    EXPECT_EQ(view->GetDocument()->GetTitle(), QStringLiteral("Internet Browser"));
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Home"); }));
    // The idle work is called by hand, so the checks below look at the state after it and do not
    // depend on when the program's own idle pass comes round.
    view->IdleStep();
    auto* frame = dynamic_cast<CBrowserDocMDI*>(box.Frame().ActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->AddressBox(), nullptr);
    EXPECT_EQ(frame->AddressBox()->text(), QUrl::fromLocalFile(page).toString());
    EXPECT_EQ(view->LastAddress(), QUrl::fromLocalFile(page).toString());
    EXPECT_EQ(view->CurrentLocation(), QUrl::fromLocalFile(page).toString());
    // An address on the way: the status bar shows it and "(undefined)" for the size.
    box.Frame().SetStatusLayout(kStatusBrowser);
    view->UpdateStatusBar(box.Frame(), true, 0);
    // The pane texts begin with one blank, which is part of the text compared here and in the
    // other status bar checks.
    EXPECT_EQ(box.Frame().StatusPaneText(1), QStringLiteral(" ") + QUrl::fromLocalFile(page).toString());
    EXPECT_EQ(box.Frame().StatusPaneText(2), QStringLiteral(" (undefined)"));

    // Enter in the address box: the typed address loads, refused schemes do not.
    const QString other = box.File("site/other.html", "<html><head><title>Other</title></head></html>");
    // What is typed is a plain file path with blanks around it, not a file: address. It loads only
    // if the blanks are dropped and the path is turned into something the control can open.
    frame->AddressBox()->setText(QStringLiteral("  ") + other + QStringLiteral(" "));
    QTest::keyClick(frame->AddressBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Other"); }));
    // If this ran, it would change the title from "Other" to "x", so the title shows whether the
    // script got through.
    frame->AddressBox()->setText(QStringLiteral("javascript:document.title='x'"));
    QTest::keyClick(frame->AddressBox(), Qt::Key_Return);
    // A refusal gives no signal to wait for. The pause leaves time for a wrong load or script to
    // change the title; without it the check below could pass simply by being early.
    QTest::qWait(200);
    EXPECT_EQ(view->Browser()->GetLocationTitle(), QStringLiteral("Other"));
    // The refused address must not stay behind as one still waiting to be opened.
    EXPECT_TRUE(g_strPendingUrl.isEmpty());
}

// Every command of the browser window's menu bar and of its toolbar's pop-up reaches a handler
// with the window active.
TEST_F(WebWindowTest, EveryCommandOfItsMenusHasAHandler) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString page = box.File("walk.html", "<html><head><title>Walk</title></head><body>x</body></html>");
    CDocument* doc = box.app->OpenDocumentFile(page);
    apptest::MenuWalker walker(box.Frame(), {});
    // The commands are to be tried with the browser window as the active one, so its document is
    // brought to the front before the walk begins.
    walker.Activate(doc);
    walker.Walk(113, {5});
}

// Browser > Stop is offered while a page is on its way only: not once it stopped, nor after a
// page that failed.
TEST_F(WebWindowTest, StopIsOfferedOnlyWhileAPageIsOnItsWay) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    // A server that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Connections are taken from the server and kept without an answer, which leaves the page
    // loading for as long as the test needs. The list filling up also shows that the engine has
    // connected. The sockets are children of `silent` and are deleted with it.
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) held << s;
    });
    box.app->OpenWebPage(QStringLiteral("http://127.0.0.1:%1/slow.html").arg(silent.serverPort()), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    // Both sides are waited for: the connection has arrived at the server and the control reports
    // a load. Only then is the menu state that of a page on its way.
    ASSERT_TRUE(WaitUntil([&] { return !held.isEmpty() && view->Browser()->IsLoading(); }));
    // 32815 is Browser > Stop. The second member of the pair tells whether the item is enabled.
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), 32815).second) << "a page on its way";
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32815));
    ASSERT_TRUE(WaitUntil([&] { return !view->Browser()->IsLoading(); }));
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), 32815).second) << "stopped";

    // A port where nothing listens: the page fails.
    QTcpServer closed;
    // Listening without a port number lets the system choose a free one. Closing the server again
    // leaves a port number with nobody behind it, so the connection is refused instead of hanging.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Read before close(), because a server that no longer listens reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    // The spy is connected before Navigate, since a refused connection can end the load quickly
    // and the signal would otherwise be missed.
    QSignalSpy finished(view->Browser(), &CWebBrowser::LoadFinished);
    view->Browser()->Navigate(QStringLiteral("http://127.0.0.1:%1/none.html").arg(port));
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
    // The signal's first argument tells whether the load succeeded. This check makes sure the menu
    // is looked at after a failed page and not after one that loaded.
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), 32815).second) << "a page that failed";
}

// The counterpart of the test for web addresses: a page opened as a document hides its address
// box, and the status bar gives the plain path and the file's size in place of an address and
// "(undefined)".
TEST_F(WebWindowTest, LocalWebFileHidesTheAddressBoxAndShowsItsSize) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    // The filler gives the file a known size: 45 bytes in front, 3000 times "x" and 14 bytes
    // behind make 3059 bytes.
    const QString page = box.File("page.htm", QByteArray("<html><head><title>Local</title></head><body>") +
                                                  QByteArray(3000, 'x') + "</body></html>");
    CDocument* doc = box.app->OpenDocumentFile(page);
    ASSERT_NE(doc, nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Local"); }));
    auto* frame = dynamic_cast<CBrowserDocMDI*>(box.Frame().ActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    // isVisibleTo(frame) asks whether the box would show if the frame did. Unlike isVisible() it
    // does not say no just because a window further up is not on the screen.
    EXPECT_FALSE(frame->AddressBox()->isVisibleTo(frame));
    box.Frame().SetStatusLayout(kStatusBrowser);
    view->UpdateStatusBar(box.Frame(), true, 0);
    EXPECT_EQ(box.Frame().StatusPaneText(1), QStringLiteral(" ") + page);
    // The expected text comes from the file's real size through the same kind of formatting call,
    // so the test does not fix how kilobytes are written.
    EXPECT_EQ(box.Frame().StatusPaneText(2), QStringLiteral(" ") + orv::ToQString(FormatKiloBytes(static_cast<uint64_t>(QFileInfo(page).size()))));
}

// A page shown in the main window leaves the main window drawing as before: the page does not
// turn it into a window composed through the graphics pipeline, which leaves stale pixels where
// no compositor repaints.
TEST_F(WebWindowTest, APageLeavesTheMainWindowDrawnAsBefore) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    // The native window handle exists only once the window has been created, which show() brings
    // about. It is checked here because the next line reads from it.
    ASSERT_NE(box.Frame().windowHandle(), nullptr);
    // Taken before a web page is put into the window, so it describes the main window on its own.
    const QSurface::SurfaceType before = box.Frame().windowHandle()->surfaceType();
    ASSERT_NE(OpenLoadedPage("drawn.htm", "Drawn"), nullptr);
    // Lets events that the new page left in the queue run first, so that a late change of the
    // native window would be seen by the check below.
    QCoreApplication::processEvents();
    // The handle is fetched again instead of being kept from before: if the native window had been
    // made anew, the old pointer would no longer be the right one.
    EXPECT_EQ(box.Frame().windowHandle()->surfaceType(), before);
    // Pins the starting value as well. Without it the comparison above would also pass if the
    // window had been a composed one from the start.
    EXPECT_EQ(before, QSurface::RasterSurface);
}

// Goes through full screen twice. The first time a key ends it and the control must come back to
// its view; the second time the window is closed meanwhile, and the full-screen window must go
// along with the view.
TEST_F(WebWindowTest, FullScreenTakesTheHeartbeatAndAnyKeyButF3ComesBack) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    CBrowserView* view = OpenLoadedPage("fs.html", QStringLiteral("Full"));
    ASSERT_NE(view, nullptr);
    // 32970 is View > Full Screen, sent straight to the view and not through a menu or key.
    view->onCommand(32970);
    ASSERT_TRUE(view->IsFullScreen());
    EXPECT_EQ(box.Frame().FullScreenBrowserView(), view);
    // Full screen moves the browser control into a top-level window of its own, so the control and
    // its view no longer share one.
    EXPECT_NE(view->Browser()->window(), view->window());
    EXPECT_FALSE(view->CanAddToLibrarian());
    // The web view passes its focus on to an inner widget, and that is where a user's keys arrive.
    // Keys sent to the view itself could miss that route; the view serves only when no proxy is
    // set.
    QWidget* target = view->Browser()->View()->focusProxy() ? view->Browser()->View()->focusProxy() : view->Browser()->View();
    QTest::keyClick(target, Qt::Key_F3);
    // F3 has to leave full screen on. The pause gives a wrong exit time to happen before the state
    // is checked.
    QTest::qWait(50);
    EXPECT_TRUE(view->IsFullScreen());
    QTest::keyClick(target, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return !view->IsFullScreen(); }));
    EXPECT_EQ(box.Frame().FullScreenBrowserView(), nullptr);
    // The control is moved back and not made anew: its parent is the view again, and so the page
    // in it stays loaded.
    EXPECT_EQ(view->Browser()->parentWidget(), view);

    // Closed while full screen: the full-screen window and the control go with the view.
    view->onCommand(32970);
    ASSERT_TRUE(view->IsFullScreen());
    // Guarded pointers, set while both objects are alive. They turn null when the objects are
    // deleted, which is what the checks after the close look for; plain pointers would be left
    // dangling.
    QPointer<QWidget> window = view->Browser()->window();
    QPointer<CBrowserView> gone = view;
    box.Frame().ActiveChildFrame()->close();
    // The page is asked first.
    EXPECT_TRUE(WaitUntil([&] {
        // Objects marked for later deletion are deleted in this call. It is repeated in each round
        // because the close may be agreed to only after some rounds have passed.
        apptest::FlushDeletes();
        return gone.isNull();
    }));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(box.Frame().FullScreenBrowserView(), nullptr);
}

// The page viewer shares its keys with the viewer's other windows, but a page takes the keyboard
// focus itself. The test sends keys both to the window and to the page inside it, and checks that
// they are still handled as viewer keys.
TEST_F(WebWindowTest, PageViewerShowsALocalPageAndKeepsTheViewerKeys) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString page = box.File("list/page.html", "<html><head><title>Viewer</title></head><body>x</body></html>");
    // Also an HTML page, whatever the variable is called. So the step to the second item must
    // again end in a CBrowserFullScreenWnd, which the cast further down relies on.
    const QString picture = box.File("list/b.html", "<html><head><title>Second</title></head></html>");
    OneItemList list;
    list.paths = {page, picture};
    ASSERT_TRUE(box.Frame().OpenFullScreenViewer(&list, 0));
    // The cast shows which kind of viewer was chosen for the file: an .html item has to get the
    // page viewer.
    auto* viewer = dynamic_cast<CBrowserFullScreenWnd*>(box.Frame().FullScreenViewer());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return viewer->Browser()->GetLocationTitle() == QLatin1String("Viewer"); }));
    // Zoom keys do nothing; the pointer stays and nothing grabs the mouse.
    QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(viewer->Zoom(), 100);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Ten ticks of the timer are run by hand without waiting for them. The page must still be
    // visible afterwards.
    for (int k = 0; k < 10; ++k) box.Frame().UpdateUiOnTimer();
    EXPECT_TRUE(viewer->Browser()->isVisible());
    // Page Down typed into the page steps to the next page.
    QWidget* pageWidget = viewer->Browser()->View()->focusProxy() ? viewer->Browser()->View()->focusProxy()
                                                                   : viewer->Browser()->View();
    QTest::keyClick(pageWidget, Qt::Key_PageDown);
    // Stepping replaces the viewer window by another one, so the change of pointer is the sign to
    // wait for. From here on `viewer` may be gone and is only compared. A null pointer would end
    // the wait too; the check on `second` catches that.
    ASSERT_TRUE(WaitUntil([&] { return box.Frame().FullScreenViewer() != viewer; }));
    auto* second = dynamic_cast<CBrowserFullScreenWnd*>(box.Frame().FullScreenViewer());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Path(), picture);
    // The new window has to listen to the viewer keys just as the first did. Once it has closed,
    // the frame holds no viewer any more.
    QTest::keyClick(second, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return box.Frame().FullScreenViewer() == nullptr; }));
}

// A local page's link to a cursor beside it opens that cursor where it lies, from the page's own
// window and from the full-screen page viewer, which closes first so that the cursor is in sight.
TEST_F(WebWindowTest, ALocalPagesCursorLinkOpensTheFileItNames) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString fromWindow = box.File("site/my cursor.cur", apptest::AppSandbox::CursorBytes(false));
    const QString fromViewer = box.File("site/other cursor.cur", apptest::AppSandbox::CursorBytes(false));
    // Builds a page whose link is a green block of 60 by 60 pixels in the top left corner. A click
    // at (30, 30) lands in its middle, and the colour at that point tells when the page has been
    // drawn.
    const auto page = [&](const char* name, const char* href) {
        return box.File(std::string("site/") + name,
                        QStringLiteral("<html><head><title>Local</title></head><body style='margin:0'><a href='%1' "
                                       "style='position:absolute;left:0;top:0;width:60px;height:60px;display:block;"
                                       "background:#00c000'>x</a></body></html>")
                            .arg(QLatin1String(href))
                            .toUtf8());
    };
    // The link carries "%20" where the file's name has a blank. The file is found only if the
    // address is decoded before it is used as a path.
    const QString windowPage = page("window.html", "my%20cursor.cur");
    const QString viewerPage = page("viewer.html", "other%20cursor.cur");
    // Paths of the cursor documents open at the moment. It is evaluated afresh inside the waits,
    // since the document appears some time after the click.
    const auto openedPaths = [&] {
        QStringList paths;
        for (CDocument* doc : box.DocsAt(kTplStaticCursor)) paths << doc->GetPathName();
        return paths;
    };

    ASSERT_NE(box.app->OpenDocumentFile(windowPage), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    // A page with its title set may not be drawn yet, and a click on it would go nowhere.
    // PaintedPage looks for the green of the link at the point to be clicked and gives the widget
    // that takes the click.
    QWidget* shown = PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(shown, nullptr) << "the page is never shown";
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 30));
    // A question to the user ends the wait as well. A failure then shows at once with the text of
    // that question, not after the full waiting time.
    ASSERT_TRUE(WaitUntil([&] { return !openedPaths().isEmpty() || !box.prompts.asked.isEmpty(); }));
    EXPECT_EQ(openedPaths(), QStringList{fromWindow}) << box.prompts.asked.join("|").toStdString();

    OneItemList list;
    list.paths = {viewerPage};
    ASSERT_TRUE(box.Frame().OpenFullScreenViewer(&list, 0));
    auto* viewer = dynamic_cast<CBrowserFullScreenWnd*>(box.Frame().FullScreenViewer());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return viewer->Browser()->GetLocationTitle() == QLatin1String("Local"); }));
    shown = PaintedPage(viewer->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(shown, nullptr) << "the page is never shown full screen";
    // Set when a save dialog turns up, which would be the wrong outcome here. The dialog is turned
    // away at once, because it would otherwise stay open and hold up the test.
    bool offeredForSaving = false;
    QTimer saveDialogCloser;
    QObject::connect(&saveDialogCloser, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            offeredForSaving = true;
            dialog->reject();
        }
    });
    // Started before the click, so the timer is already running if the dialog opens while the
    // click is handled. It looks every 10 milliseconds.
    saveDialogCloser.start(10);
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 30));
    // The cursor opened from the page's window is still there, so success means two documents and
    // not one.
    ASSERT_TRUE(WaitUntil([&] { return openedPaths().size() == 2 || offeredForSaving; }));
    EXPECT_FALSE(offeredForSaving) << "offered for saving instead of opened";
    EXPECT_TRUE(openedPaths().contains(fromViewer)) << openedPaths().join("|").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return box.Frame().FullScreenViewer() == nullptr; })) << "the viewer hides the cursor";
}

// ---------------------------------------------------------------------------------------------
// File > Download through the progress window against a local server.

namespace {

// What one pass through the progress window came to: how it ended, what it told the user and which
// logins it asked for, each list in the order things happened.
struct DownloadRun {
    // IDOK or IDCANCEL after RunDownload; -1 stands for a run that has not ended, and is neither
    // of the two.
    int result = -1;
    QStringList messages;
    QList<int> questions;  // template ids of the login questions asked
};

// Runs the progress window; `drive` sees it once it runs (may press Cancel), the login dialog
// answers `login` (empty: Cancel).
DownloadRun RunDownload(const QString& url, const QString& file, std::function<void(CDialDownloadProgress&)> drive = {},
                        QString login = {}) {
    DownloadRun run;
    // Both hooks write into `run`, a local of this function, so they must be taken out again
    // before it returns. Messages are recorded and answered with OK, which keeps a failing
    // download from waiting for a user.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        run.messages << text;
        return kIdOk;
    });
    SetModalDialogHook([&](CVtDialog& dialog) {
        // The hook is called where a dialog would otherwise wait for its user. For the progress
        // window it waits until the download has finished and returns without ending the dialog
        // itself, so the result is the window's own.
        if (auto* progress = dynamic_cast<CDialDownloadProgress*>(&dialog)) {
            // Called before the wait, when the transfer has still to run. What should happen
            // during the transfer therefore has to be put on a timer, as the tests with Cancel do.
            if (drive) drive(*progress);
            WaitUntil([&] { return progress->IsFinished(); });
            return;
        }
        // The server's login and the proxy's (1534) share their field ids.
        const bool question = dynamic_cast<CDialHttpLogin*>(&dialog) || dialog.GetTemplateId() == 1534;
        // Noted before the answer is given, so questions that end in Cancel are counted too.
        if (question) run.questions << dialog.GetTemplateId();
        if (question && !login.isEmpty()) {
            // The login is written "user:password" and is split at the first colon: "ann:secret"
            // gives "ann" for field 5786 and "secret" for 5508. A password may itself hold colons,
            // since the second part runs to the end.
            dialog.SetDlgItemText(5786, login.section(QLatin1Char(':'), 0, 0));
            dialog.SetDlgItemText(5508, login.section(QLatin1Char(':'), 1));
            dialog.OnCommand(IDOK, BN_CLICKED, nullptr);
            return;
        }
        // Reached by a login question without a prepared login and by other dialogs, so nothing is
        // left waiting for input.
        dialog.EndDialog(IDCANCEL);
    });
    // The yes or no of RunDownloadProgress is put as the two button ids, which keeps it apart from
    // the -1 of a run that never came back.
    run.result = RunDownloadProgress(url, file, nullptr) ? IDOK : IDCANCEL;
    SetModalDialogHook({});
    SetMessageBoxHook({});
    return run;
}

// A file that is missing or cannot be read gives an empty array, just like an empty file. Tests
// that want to know whether a file is there ask QFileInfo::exists instead.
QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Runs one download after another against the same server. Each uses a file name of its own, so
// what one leaves behind cannot make a later check pass.
TEST(WebDownload, WholeFilesArriveByteForByteAndFailuresLeaveNoFile) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    // Twenty rounds of the 256 byte values, 5120 bytes in all, as the server sends them for
    // "/nolength". Zero bytes and line ends are among them, so a text conversion or a stop at a
    // zero would show.
    QByteArray ranged;
    for (int k = 0; k < 20; ++k)
        for (int b = 0; b < 256; ++b) ranged.append(static_cast<char>(b));

    const QString withLength = Q(dir / "ok.bin");
    DownloadRun run = RunDownload(server.Url("/ok"), withLength);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(run.messages.isEmpty());
    // Ten digits a thousand times make 10000 bytes, the size that the download without a scheme is
    // compared with below.
    EXPECT_EQ(ReadFileBytes(withLength), QByteArray("0123456789").repeated(1000));

    // No length: the body up to the end of the connection.
    const QString noLength = Q(dir / "nolength.bin");
    run = RunDownload(server.Url("/nolength"), noLength);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(ReadFileBytes(noLength), ranged);

    // Without a scheme: "http://" in front.
    const QString bare = Q(dir / "bare.bin");
    run = RunDownload(server.Url("/ok").mid(7), bare);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(QFileInfo(bare).size(), 10000);

    const QString missing = Q(dir / "missing.bin");
    run = RunDownload(server.Url("/missing"), missing);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("Unable to receive a HTTP response from the server\nThe server answered 404 Not Found.")});
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A redirection to itself: said as such, not as a missing answer.
    const QString loop = Q(dir / "loop.bin");
    run = RunDownload(server.Url("/loop"), loop);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("Unable to receive a HTTP response from the server\nToo many redirections.")});
    EXPECT_FALSE(QFileInfo::exists(loop));

    // A stalled body cut by the server: a read failure, no partial file.
    const QString cut = Q(dir / "cut.bin");
    run = RunDownload(server.Url("/cut"), cut);
    EXPECT_EQ(run.result, IDCANCEL);
    ASSERT_EQ(run.messages.size(), 1);
    // The error number between the two fixed parts is left open; only the wording around it and
    // the reason on the second line are compared.
    EXPECT_TRUE(run.messages[0].startsWith(QLatin1String("An error occurred while downloading the file (error ")));
    EXPECT_TRUE(run.messages[0].endsWith(QLatin1String(")\nThe server closed the connection before the end of the file.")))
        << run.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(cut));

    // Nothing listens: the connection fails.
    const QString refused = Q(dir / "refused.bin");
    // Port 1 of the own machine, where no service is expected to listen. The refusal comes from
    // the system and not from the test server.
    run = RunDownload(QStringLiteral("http://127.0.0.1:1/x"), refused);
    EXPECT_EQ(run.result, IDCANCEL);
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages[0].startsWith(QLatin1String("An error occurred connecting to the server (error ")));
    EXPECT_TRUE(run.messages[0].endsWith(QLatin1String(")\nThe server refused the connection."))) << run.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(refused));

    // Neither an http nor an ftp address: closed silently.
    run = RunDownload(QStringLiteral("gopher://127.0.0.1/x"), Q(dir / "other.bin"));
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Q(dir / "other.bin")));

    // A target that cannot be made.
    const QString nowhere = Q(dir / "no/such/folder/x.bin");
    run = RunDownload(server.Url("/ok"), nowhere);
    EXPECT_EQ(run.result, IDCANCEL);
    // The folders in between do not exist, so creating the file fails with ENOENT. The system's
    // own text for it is used in the expectation, as it depends on the language setting. Path and
    // reason are filled in by one call, so a percent sign in the path is not taken for a
    // placeholder.
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("An error occured while creating the file (error %1)\nThe file \"%2\" could not be created: %3.")
                                            .arg(ENOENT).arg(nowhere, QString::fromLocal8Bit(std::strerror(ENOENT)))});
}

// Another program puts its file at the download's name just as the window takes the name: the
// download that then fails leaves that file as it was.
TEST(WebDownload, AFileThatArrivesAsTheNameIsTakenStaysWhenTheDownloadFails) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    const QByteArray theirs = "another program's file\n";
    // Two ways to fail after the name was taken: a server that answers 404 and a connection that
    // is refused. The clean-up after either must spare the other program's file.
    for (const QString& address : {server.Url("/missing"), QStringLiteral("http://127.0.0.1:1/x")}) {
        SCOPED_TRACE(address.toStdString());
        const QString file = Q(dir / "arrived.bin");
        // Both rounds use the same name, and the file of the first is meant to survive. It is
        // removed so that the name is free again when the second download begins.
        QFile::remove(file);
        // Arms the file to appear at the next opening of this name, which falls between the
        // window's decision to use the name and its taking it. Placing the file beforehand would
        // test an ordinary existing file.
        PutFileAtNextOpen(file, theirs);
        const DownloadRun run = RunDownload(address, file);
        // Without this check the test could pass for the wrong reason: if the file had not been
        // put there at the opening, the rest would say nothing about that moment.
        ASSERT_TRUE(FilePutAtOpen()) << "the window never opened the name";
        EXPECT_EQ(run.result, IDCANCEL);
        EXPECT_EQ(run.messages.size(), 1);
        EXPECT_EQ(ReadFileBytes(file), theirs);
    }
}

// The same protected address twice: once with a name and password, which brings the file, and once
// with the question cancelled, which ends with the server's 401 as the reason and no file.
TEST(WebDownload, LoginAskedOnceAnsweredOrRefused) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    const QString file = Q(dir / "login.txt");
    DownloadRun run = RunDownload(server.Url("/login"), file, {}, QStringLiteral("ann:secret"));
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(ReadFileBytes(file), QByteArray("welcome"));

    const QString refused = Q(dir / "refused.txt");
    run = RunDownload(server.Url("/login"), refused);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("Unable to receive a HTTP response from the server\nThe server answered 401 Unauthorized.")});
    EXPECT_FALSE(QFileInfo::exists(refused));
}

// Three downloads through a proxy that wants a login: the question cancelled, then answered, then
// not needed. The order matters, because the third depends on the answer stored by the second, and
// the first has to run before there is one.
TEST(WebDownload, ProxyLoginAskedOnceAndKeptForLaterDownloads) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    // The desktop's proxy is the local server, which wants carl's password.
    struct ProxyEnvironment {
        QByteArray old = qgetenv("http_proxy"), oldNo = qgetenv("no_proxy");
        ~ProxyEnvironment() {
            old.isEmpty() ? qunsetenv("http_proxy") : qputenv("http_proxy", old);
            oldNo.isEmpty() ? qunsetenv("no_proxy") : qputenv("no_proxy", oldNo);
            ResetProxyPassword();
        }
    } restore;
    qputenv("http_proxy", server.Url("").toLatin1());
    // An exception list in the surrounding environment could let the request go round the proxy,
    // and then no login would be asked for.
    qunsetenv("no_proxy");
    // Names under ".invalid" are reserved and do not resolve. The text "via proxy" can therefore
    // only have come through the proxy and not from a host of that name.
    const QString url = QStringLiteral("http://files.invalid/cursor.cur");

    const QString refused = Q(dir / "refused.cur");
    // The refusal's message is filled without complaints from Qt on stderr.
    static QStringList* argWarnings = nullptr;
    QStringList warnings;
    argWarnings = &warnings;
    // While this handler is in place it collects complaints about QString::arg and drops other
    // messages. The previous handler is kept and put back right after the download.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (argWarnings && text.startsWith(QStringLiteral("QString::arg"))) argWarnings->append(text);
    });
    DownloadRun run = RunDownload(url, refused);
    qInstallMessageHandler(previous);
    argWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(run.result, IDCANCEL);
    // Exactly one question, and it is the proxy's. Cancel must end the matter and not bring the
    // dialog up again.
    EXPECT_EQ(run.questions, QList<int>{1534});
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("Unable to receive a HTTP response from the server\nThe server answered 407 Proxy Authentication Required.")});
    EXPECT_FALSE(QFileInfo::exists(refused));
    // A cancelled question leaves the setting off; it is turned on by the answered one further
    // down.
    EXPECT_EQ(g_settings.UseProxyAuthentication, 0);

    const QString first = Q(dir / "first.cur");
    run = RunDownload(url, first, {}, QStringLiteral("carl:pw"));
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(run.questions, QList<int>{1534});
    EXPECT_EQ(ReadFileBytes(first), QByteArray("via proxy"));
    EXPECT_EQ(g_settings.UseProxyAuthentication, 1);

    // The stored answer serves the next download without a question.
    const QString second = Q(dir / "second.cur");
    // No login is passed along. If the question came up after all, it would be cancelled and the
    // download would fail.
    run = RunDownload(url, second);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(run.questions.isEmpty());
    EXPECT_EQ(ReadFileBytes(second), QByteArray("via proxy"));
}

// Cancel has to be pressed while the file is arriving, which needs a server slow enough and a
// timer inside the transfer. A cancel is the user's wish, so it ends without a message, and the
// part already written is removed.
TEST(WebDownload, CancelDuringTheTransferStopsAndDeletesThePartialFile) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    const QString file = Q(dir / "slow.bin");
    QString statusWhileStopping, caption;
    const DownloadRun run = RunDownload(server.Url("/slow"), file, [&](CDialDownloadProgress& dlg) {
        // The transfer runs its own event loop: a timer inside it presses Cancel once bytes
        // arrive (the caption shows a percentage).
        auto* watch = new QTimer(&dlg);
        QObject::connect(watch, &QTimer::timeout, &dlg, [&dlg, watch, &caption, &statusWhileStopping] {
            if (!dlg.windowTitle().contains(QLatin1String("% of slow Completed"))) return;
            // Stopped first, so that Cancel is pressed once even if events are handled while it
            // takes effect.
            watch->stop();
            // Kept before Cancel is pressed, since it stands for the state during the transfer.
            // The status is read after it, when the window should already say that it is stopping.
            caption = dlg.windowTitle();
            dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
            statusWhileStopping = dlg.GetDlgItemText(1001);
        });
        watch->start(20);
    });
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_TRUE(caption.endsWith(QLatin1String("% of slow Completed"))) << caption.toStdString();
    EXPECT_EQ(statusWhileStopping, QStringLiteral("Aborting download"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The time-left line shows whole while the file arrives, its closing "copied)" included, and so
// would a long wait for a large file.
TEST(WebDownload, TimeLeftLineIsShownWhole) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    QString shown, overflow;
    const DownloadRun run = RunDownload(server.Url("/slow"), Q(dir / "slow.bin"), [&](CDialDownloadProgress& dlg) {
        auto* watch = new QTimer(&dlg);
        QObject::connect(watch, &QTimer::timeout, &dlg, [&dlg, watch, &shown, &overflow] {
            QWidget* line = dlg.GetDlgItem(1004);
            // The line stays empty until there is something to report, and an empty text would fit
            // any width. The timer simply tries again 20 milliseconds later.
            if (!line || dlg.GetDlgItemText(1004).isEmpty()) return;
            watch->stop();
            shown = dlg.GetDlgItemText(1004);
            // A large file on a slow line: an hour and a half left, a gigabyte and a half.
            DownloadProgressTexts texts;
            // 1600 shifted by 20 bits is 1600 times 1048576, or 1677721600 bytes. The number is
            // made as a 64-bit value, because the result with more than 1 GB to it leaves little
            // room in 32 bits.
            texts.total = int64_t{1600} << 20;
            // A separate text object is filled, not the dialog's own. It yields the wording for a
            // long wait without such a download having to run.
            texts.Update(1048000, 3600, "x");
            for (const QString& text : {shown, QString::fromStdString(texts.timeLeft)}) {
                // Measured with the font of the line itself, so the result depends on the dialog
                // as it is really shown. Texts that are too wide are collected with both widths,
                // which makes a failure say by how much.
                const int need = QFontMetrics(line->font()).horizontalAdvance(text);
                if (need > line->width()) overflow += QStringLiteral("\"%1\" needs %2 of %3 pixels; ").arg(text).arg(need).arg(line->width());
            }
            // The texts have been seen, so the slow transfer need not be waited out.
            dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
        });
        watch->start(20);
    });
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_TRUE(shown.endsWith(QLatin1String(" copied)"))) << shown.toStdString();
    EXPECT_TRUE(overflow.isEmpty()) << overflow.toStdString();
}

// A server that sends half of the file and goes silent: what came is shown while the window
// waits (the status, the caption, the bar and the sizes), not only once the wait gives up.
TEST(WebDownload, AStalledTransferShowsTheBytesThatCame) {
    apptest::SettingsSandbox settings;
    CLocalHttpServer server;
    ASSERT_GT(server.Start(), 0);
    orvtest::TempDir dir;
    const QString file = Q(dir / "big.png");
    QString status, caption, sizes, rate;
    int bar = -1;
    const DownloadRun run = RunDownload(server.Url("/stall/big.png"), file, [&](CDialDownloadProgress& dlg) {
        auto* watch = new QTimer(&dlg);
        // On the heap because it is needed by the timer's later calls, when this function has long
        // returned. It is deleted together with the timer. For the same reason `watch` and `clock`
        // are captured by value, while the strings, which belong to the test, are captured by
        // reference.
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(watch, &QTimer::destroyed, [clock] { delete clock; });
        QObject::connect(watch, &QTimer::timeout, &dlg, [&, watch, clock] {
            // Read afresh at each tick and before Cancel is pressed. The last values kept are
            // therefore those of the waiting window, not those of a window that is stopping.
            status = dlg.GetDlgItemText(1001);
            caption = dlg.windowTitle();
            sizes = dlg.GetDlgItemText(1004);
            rate = dlg.GetDlgItemText(1005);
            if (auto* progress = qobject_cast<CVtProgress*>(dlg.GetCtrlObject(5036))) bar = progress->m_nPos;
            // Everything shown, or the wait is over: Cancel (the server stays silent).
            if ((sizes.contains(QLatin1String("copied)")) && !rate.isEmpty()) || clock->elapsed() > orvtest::kEventWaitMs) {
                // The time limit ends the run even if the figures never appear. The test then
                // fails in the checks below with what was shown, and does not hang on a silent
                // server.
                watch->stop();
                dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
            }
        });
        watch->start(20);
    });
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_EQ(caption, QStringLiteral("50% of big.png Completed"));
    EXPECT_EQ(status, QStringLiteral("Downloading the file..."));
    // 600000 bytes are 585.9 KB when divided by 1024. That is half of the whole, in line with the
    // 50% of the caption.
    EXPECT_TRUE(sizes.endsWith(QLatin1String("(585.9 KB of 1.14 MB copied)"))) << sizes.toStdString();
    EXPECT_FALSE(rate.isEmpty());
    // The bar counts in units of 1024 bytes, and the division drops the rest: 600000 / 1024 gives
    // 585.
    EXPECT_EQ(bar, 600000 / 1024);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Adds three times into the same folder: a new file, the file that is already there, and another
// file with the same name. After a successful copy the window belongs to the copy, which is why
// the second time has nothing left to do.
TEST_F(WebWindowTest, AddToTheLibrarianCopiesBesideAndAsksBeforeReplacing) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    CLibrarianBarBase* bar = box.Frame().LibrarianBar();
    ASSERT_NE(bar, nullptr);
    const QString folder = bar->CurrentFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder need not exist yet in a fresh sandbox. Without it the copy made for comparison
    // below would have nowhere to go.
    QDir().mkpath(folder);
    const QByteArray bytes = "<html><head><title>Kept</title></head><body>kept</body></html>";
    const QString page = box.File("web/kept.html", bytes);
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->CanAddToLibrarian());
    const QString target = QDir(folder).filePath(QStringLiteral("kept.html"));

    // 32770 is the command for Add to the Librarian, here without Shift, so the file keeps its
    // name.
    view->onCommand(32770);
    EXPECT_EQ(ReadFileBytes(target), bytes);
    // The document now points to the copy in the librarian's folder and no longer to the file it
    // was opened from. It counts as saved, because both have the same content.
    EXPECT_EQ(view->GetDocument()->GetPathName(), target);
    EXPECT_FALSE(view->GetDocument()->IsModified());

    // The librarian's own file again: nothing is copied, nothing asked.
    box.prompts.messages.clear();
    view->onCommand(32770);
    EXPECT_TRUE(box.prompts.messages.isEmpty());
    EXPECT_EQ(ReadFileBytes(target), bytes);

    // Another file of that name: replaced only after Yes (the sandbox answers No, then gives no
    // other name).
    SetBrowserNameQuestion([](QWidget*, QString&) { return false; });
    const QString other = box.File("web2/kept.html", "other");
    ASSERT_NE(box.app->OpenDocumentFile(other), nullptr);
    CBrowserView* second = ActiveBrowserView();
    ASSERT_NE(second, nullptr);
    second->onCommand(32770);
    EXPECT_EQ(box.prompts.messages.size(), 1);
    EXPECT_EQ(ReadFileBytes(target), bytes);
    // After No the window stays with its own file, just as the file in the folder keeps its
    // content.
    EXPECT_EQ(second->GetDocument()->GetPathName(), other);
    // From here on the question is answered with Yes, so the same command now replaces the file.
    SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return IDYES; });
    second->onCommand(32770);
    EXPECT_EQ(ReadFileBytes(target), QByteArray("other"));
    EXPECT_EQ(second->GetDocument()->GetPathName(), target);
    SetBrowserNameQuestion({});
    // No temporary file stays beside the target.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("kept.html")});
}

// With Shift the user picks the name, but the kind of file stays that of the page. The first half
// lets the name be taken at the first try; the second half offers a name that would lead out of
// the folder.
TEST_F(WebWindowTest, AddToTheLibrarianWithShiftAsksTheNameAndKeepsTheExtension) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString folder = box.Frame().LibrarianBar()->CurrentFolder();
    QDir().mkpath(folder);
    const QString page = box.File("web/story.HTML", "story");
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    QStringList proposals;
    // The first answer has blanks around it and a foreign extension. It should become "My
    // page.html": blanks gone, ".txt" dropped and the page's own ".HTML" added in small letters.
    QStringList answers = {QStringLiteral("  My page.txt "), QStringLiteral("Other")};
    SetBrowserNameQuestion([&](QWidget*, QString& name) {
        proposals << name;
        // A question beyond the prepared answers is cancelled, so a loop that kept asking would
        // come to an end and show up in the list of proposals.
        if (answers.isEmpty()) return false;
        name = answers.takeFirst();
        return true;
    });
    // Puts a file with the content "old" at the name that the first answer leads to, so that this
    // answer runs into the question about replacing.
    QFile::copy(box.File("taken", "old"), QDir(folder).filePath(QStringLiteral("My page.html")));
    // "My page.html" is taken and the sandbox answers No: asked again from the taken name.
    view->OnAddToLibrarian(true);
    SetBrowserNameQuestion({});
    // The first proposal comes from the file name story.HTML, with a capital letter and without
    // the extension. The second is the cleaned first answer, not the text as it was typed.
    EXPECT_EQ(proposals, (QStringList{QStringLiteral("Story"), QStringLiteral("My page")}));
    EXPECT_EQ(ReadFileBytes(QDir(folder).filePath(QStringLiteral("My page.html"))), QByteArray("old"));
    EXPECT_EQ(ReadFileBytes(QDir(folder).filePath(QStringLiteral("Other.html"))), QByteArray("story"));
    EXPECT_EQ(view->GetDocument()->GetPathName(), QDir(folder).filePath(QStringLiteral("Other.html")));

    // A name with a folder in it is refused: nothing is written.
    const QString second = box.File("web/b.htm", "b");
    ASSERT_NE(box.app->OpenDocumentFile(second), nullptr);
    CBrowserView* other = ActiveBrowserView();
    SetBrowserNameQuestion([](QWidget*, QString& name) {
        name = QStringLiteral("../escape");
        return true;
    });
    box.prompts.messages.clear();
    other->OnAddToLibrarian(true);
    SetBrowserNameQuestion({});
    // The path one level above the folder, where the file would have landed if the name had been
    // joined to the folder unchecked.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("../escape.htm"))));
    EXPECT_EQ(other->GetDocument()->GetPathName(), second);
    // Said, not only a bell a desktop may not ring.
    EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("'../escape' cannot be used as a name: a name cannot hold \"/\".")});
}

// Add to the Librarian where the copy cannot be written whole (a file size limit stands in for a
// full disk): the user is told which file and why; the window keeps its file and nothing is left.
TEST_F(WebWindowTest, AddToTheLibrarianThatCannotCopySaysWhy) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString folder = box.Frame().LibrarianBar()->CurrentFolder();
    QDir().mkpath(folder);
    const QString page = box.File("web/long.html", QByteArray(8192, 'x'));
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->CanAddToLibrarian());
    // Hidden files are listed as well, so that a temporary file with a leading dot would be
    // noticed in the comparison at the end.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    ASSERT_EQ(unlimited.rlim_cur, RLIM_INFINITY) << "the test needs to set the limit itself";
    rlimit limited = unlimited;
    // Only the soft limit is lowered, because a process may raise that again up to the hard one.
    // At 4096 bytes the copy of the 8192-byte page gets stuck half way, after its file has already
    // been begun.
    limited.rlim_cur = 4096;
    // By default the system ends a process that writes past the limit with a signal. This has to
    // come before the limit is set, so that the write returns EFBIG and the program can report it.
    LetOversizeWritesFail();  // as the program does at its start
    box.prompts.messages.clear();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    view->onCommand(32770);
    // The limit holds for the whole process, including the test's own output files. It is lifted
    // straight after the command and before the checks, which could leave the test early.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    ASSERT_EQ(box.prompts.messages.size(), 1) << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    // The message names the file that was to be copied, not the target, and gives the system's
    // text for EFBIG as the reason.
    EXPECT_EQ(box.prompts.messages[0], QStringLiteral("These items could not be copied:\n%1: %2")
                                           .arg(page, QString::fromLocal8Bit(std::strerror(EFBIG))));
    EXPECT_EQ(view->GetDocument()->GetPathName(), page);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

// A menu item greyed while another kind of window is active must come back with the browser
// window. The test updates the actions over a picture's window, closes that window, returns to the
// page and then uses F11 as a user would.
TEST_F(WebWindowTest, FullScreenStaysOnAfterAnotherWindowWasActive) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    CBrowserView* view = OpenLoadedPage("back.html", QStringLiteral("Back"));
    ASSERT_NE(view, nullptr);
    CDocument* doc = view->GetDocument();
    // A picture's window, the idle pass over it, and the window closed by its key.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString png = Q(box.dir / "between.png");
    ASSERT_TRUE(picture.save(png));
    QPointer<CDocument> image = box.app->OpenDocumentFile(png);
    ASSERT_NE(image, nullptr);
    // With the picture in front, the actions take on the state that suits a picture. This is the
    // state that must not stick to the browser window later.
    box.Frame().Router().updateActions();
    // Ctrl+F4 closes the picture's window by way of the main window's keys. The document is held
    // by a guarded pointer, which tells when it is really gone.
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] {
        apptest::FlushDeletes();
        return image.isNull();
    }));
    apptest::MenuWalker::Activate(doc);
    ASSERT_EQ(ActiveBrowserView(), view);
    // The second pass, now over the browser window, which should enable View > Full Screen again
    // before the key is pressed.
    box.Frame().Router().updateActions();

    QAction* fullScreen = apptest::MenuAction(box.Frame(), 32970);
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_TRUE(fullScreen->isEnabled());
    QTest::keyClick(&box.Frame(), Qt::Key_F11);
    ASSERT_TRUE(view->IsFullScreen());
    QWidget* target = view->Browser()->View()->focusProxy() ? view->Browser()->View()->focusProxy() : view->Browser()->View();
    QTest::keyClick(target, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return !view->IsFullScreen(); }));
}

// Sends each key to the main window while a page is open in the browser window, and compares the
// command that comes out of it with the one expected.
TEST_F(WebWindowTest, FrameKeysReachTheirCommandsFromTheBrowserWindow) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenLoadedPage("keys.html", QStringLiteral("Keys")), nullptr);
    apptest::CommandSpy spy;
    apptest::SpyOnRoute(box.Frame(), *box.app, &spy);
    // Pairs of key and command id. Ctrl+F4 and Ctrl+W stand for the same command, so 32822 appears
    // twice.
    const std::pair<const char*, int> keys[] = {
        {"Alt+F3", 59393}, {"Alt+F12", 33249}, {"Ctrl+F4", 32822}, {"Ctrl+W", 32822},  {"Ctrl+G", 32922},
        {"Ctrl+H", 32923}, {"F2", 33046},      {"F7", 33251},      {"Ctrl+Shift+K", 32892}, {"Alt+Left", 32813},
        {"Alt+Right", 32927}, {"F5", 33116},   {"F11", 32970},     {"Ctrl+Shift+V", 32896}, {"Ctrl+F8", 33033},
    };
    for (const auto& [key, id] : keys) {
        spy.seen.clear();
        // A key text can describe several strokes in a row; the first one holds the key and its
        // modifiers, which is the form keyClick needs.
        const QKeyCombination k = QKeySequence(QString::fromLatin1(key))[0];
        QTest::keyClick(&box.Frame(), k.key(), k.keyboardModifiers());
        // The whole list is compared, so a key that sends its command twice fails just like one
        // that sends none.
        EXPECT_EQ(spy.seen, std::vector<int>{id}) << key;
    }
    // The spy is a local object, so it is taken off the command route before it goes out of scope.
    apptest::SpyOnRoute(box.Frame(), *box.app, nullptr);
}

// A click on a link to a file the engine does not show: a cursor opens in its own window as by
// File > Download (its address as the server knows it, "%20" and all), anything else is offered
// for saving and lands where the user said or says why it cannot; an address of a kind the
// browser does not show says so.
TEST_F(WebWindowTest, LinkedFilesOpenOrAreSaved) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/c.cur", apptest::AppSandbox::CursorBytes(false));
    box.File("served/my cursor.cur", apptest::AppSandbox::CursorBytes(false));
    box.File("served/notes.zip", "PK zipped notes");
    // Small coloured blocks side by side (the window is small): the cursor's link, the notes',
    // the spaced cursor's, a mail address.
    const auto link = [](const char* href, int left, const char* colour) {
        return QStringLiteral("<a href='%1' style='position:absolute;left:%2px;top:0;width:24px;height:60px;"
                              "display:block;background:%3'>x</a>")
            .arg(QLatin1String(href))
            .arg(left)
            .arg(QLatin1String(colour));
    };
    box.File("served/page.html", (QStringLiteral("<html><head><title>Links</title></head><body style='margin:0'>") +
                                  link("c.cur", 0, "#00c000") + link("notes.zip", 28, "#c00000") +
                                  link("my%20cursor.cur", 56, "#0000c0") + link("mailto:ann@example.com", 84, "#c0c000") +
                                  QStringLiteral("</body></html>"))
                                     .toUtf8());
    // The server fixes the types it sends, so the outcome does not depend on the type table of the
    // machine. Port 0 lets the system pick a free port, and the script prints it at once so that
    // the test can learn it.
    const std::string script = "import http.server, functools\n"
                               "class H(http.server.SimpleHTTPRequestHandler):\n"
                               "    extensions_map = {'.cur': 'application/octet-stream', '.zip': 'application/zip', '.html': 'text/html'}\n"
                               "    def log_message(self, *a): pass\n"
                               "h = functools.partial(H, directory=r'" + served.toStdString() + "')\n"
                               "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)\n"
                               "print(s.server_address[1], flush=True)\n"
                               "s.serve_forever()\n";
    CLocalHttpServer server;
    ASSERT_NE(server.Start(script.c_str()), 0);
    // Downloads that the program asks for are really carried out here, since the cursor must
    // arrive as a file before it can be opened.
    box.prompts.download = [](const QString& url, const QString& file) { return HttpDownloadToFile(url, file) == kDownloadOk; };

    box.app->OpenWebPage(server.Url("/page.html"), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Links") && !view->Browser()->IsLoading(); }));
    // The blocks are 24 pixels wide and start at 0, 28, 56 and 84, so their middles lie at 12, 40,
    // 68 and 96. Looking for the colour of the last one also shows that the window is wide enough
    // for the click there.
    QWidget* page = PaintedPage(view->Browser()->View(), QPoint(96, 30), QColor(0xc0, 0xc0, 0));
    ASSERT_NE(page, nullptr) << "the page is never shown";

    // A folder that cannot be written: no file, and the reason said.
    QStringList seen;
    // /sys is kept by the kernel and takes no new files, even from a privileged user. The answer
    // to the dialog is prepared before the click that brings it up.
    apptest::AnswerSaveDialog(QStringLiteral("/sys/kept.zip"), 0, &seen);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(40, 30));
    ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "a failed save says nothing";
    EXPECT_TRUE(box.prompts.messages[0].contains(QLatin1String("creating the file"))) << box.prompts.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/sys/kept.zip")));
    // Emptied so that the wait for the refused mail address further down is ended by its own
    // message and not by this one.
    box.prompts.messages.clear();

    const QString kept = Q(box.dir / "kept.zip");
    seen.clear();
    apptest::AnswerSaveDialog(kept, 0, &seen);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(40, 30));
    ASSERT_TRUE(WaitUntil([&] { return !seen.isEmpty(); })) << "no save dialog";
    // Compares the content and not just whether the file is there, because a file can exist before
    // its last bytes have been written.
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(kept) == QByteArray("PK zipped notes"); }));
    // This list holds the addresses passed to the program's own download. A file saved by the web
    // engine does not appear in it, so it tells the two routes apart.
    EXPECT_TRUE(box.prompts.downloads.isEmpty()) << "saved by the engine, not opened";

    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(12, 30));
    ASSERT_TRUE(WaitUntil([&] { return box.DocsAt(kTplStaticCursor).size() == 1; }));
    EXPECT_EQ(box.prompts.downloads, QStringList{server.Url("/c.cur")});
    EXPECT_EQ(box.DocsAt(kTplStaticCursor)[0]->GetTitle(), QStringLiteral("c.cur"));

    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(68, 30));
    ASSERT_TRUE(WaitUntil([&] { return box.DocsAt(kTplStaticCursor).size() == 2; })) << "the spaced name does not open";
    // The address keeps its "%20" when it goes to the server, while the window's title further
    // down shows the blank. value(1) gives an empty text if there was no second download, so the
    // check fails without a crash.
    EXPECT_EQ(box.prompts.downloads.value(1), server.Url("/my%20cursor.cur"));
    QStringList titles;
    for (CDocument* doc : box.DocsAt(kTplStaticCursor)) titles << doc->GetTitle();
    EXPECT_TRUE(titles.contains(QStringLiteral("my cursor.cur"))) << titles.join(", ").toStdString();

    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(96, 30));
    ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "a refused address says nothing";
    EXPECT_TRUE(box.prompts.messages[0].contains(QLatin1String("mailto:ann@example.com")));
    EXPECT_TRUE(box.prompts.messages.filter(QLatin1String("error")).isEmpty());
}

// Back and Forward, in the Browser menu and on the window's toolbar, are grey while there is no
// page to go to, and take the user there once there is.
TEST_F(WebWindowTest, BackAndForwardFollowTheHistory) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString first = box.File("site/first.html", "<html><head><title>First</title></head><body>x</body></html>");
    box.app->OpenWebPage(QUrl::fromLocalFile(first).toString(), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("First"); }));
    QToolBar* bar = box.Frame().ActiveChildFrame()->findChild<QToolBar*>(QStringLiteral("FrameToolBar113"));
    ASSERT_NE(bar, nullptr);
    // Finds a toolbar button by the command id stored as a property on its action; null when the
    // bar has no such button.
    const auto button = [bar](int id) -> QAction* {
        for (QAction* a : bar->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id) return a;
        return nullptr;
    };
    // The toolbar uses 32811 and 32925 where the menu uses 32813 and 32927 for the same two
    // directions. Both pairs are compared below, as one could be right while the other is stale.
    QAction* back = button(32811);
    QAction* forward = button(32925);
    ASSERT_TRUE(back && forward);
    // Waits until toolbar and menu both show the given state, and answers false if that does not
    // happen in time. The history changes a little after the page does, so a single look could be
    // too early.
    const auto states = [&](bool canBack, bool canForward) {
        return WaitUntil([&] {
            box.Frame().UpdateUiOnTimer();  // the heartbeat's tick, which brings the toolbars up to date
            return back->isEnabled() == canBack && forward->isEnabled() == canForward &&
                   apptest::MenuItemState(box.Frame(), 32813).second == canBack &&
                   apptest::MenuItemState(box.Frame(), 32927).second == canForward;
        });
    };
    EXPECT_TRUE(states(false, false)) << "nothing to go back or forward to on the first page";

    auto* frame = dynamic_cast<CBrowserDocMDI*>(box.Frame().ActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    frame->AddressBox()->setText(box.File("site/second.html", "<html><head><title>Second</title></head><body>y</body></html>"));
    QTest::keyClick(frame->AddressBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Second"); }));
    EXPECT_TRUE(states(true, false));

    // A real click on the button that belongs to the action. It goes through the enabled state,
    // which triggering the action's command directly would not.
    QTest::mouseClick(bar->widgetForAction(back), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("First"); }));
    EXPECT_TRUE(states(false, true));
}

// A page whose onload opens a pop-up: the pop-up comes in a browser window of its own, and the
// page stays in its window with its history.
TEST_F(WebWindowTest, APopUpOpensInAWindowOfItsOwn) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/page1.html", "<html><head><title>One</title></head><body>one</body></html>");
    box.File("served/page2.html", "<html><head><title>Two</title><script>window.onload = function() {"
                                  " window.open('page3.html'); };</script></head><body>two</body></html>");
    box.File("served/page3.html", "<html><head><title>Three</title></head><body>three</body></html>");
    CLocalHttpServer server;
    ASSERT_GT(server.ServeFolder(served), 0);

    box.app->OpenWebPage(server.Url("/page1.html"), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("One"); }));
    // Loaded in the same window, so page One is now behind page Two. This is the history that the
    // pop-up must not disturb.
    ASSERT_TRUE(view->Browser()->Navigate(server.Url("/page2.html")));
    ASSERT_TRUE(WaitUntil([&] { return box.DocsAt(kTplBrowser).size() == 2; })) << "no window for the pop-up";
    CBrowserView* popup = nullptr;
    // Of the two browser documents, the one whose view is not the opening page's is the pop-up;
    // their order in the list is not relied on.
    for (CDocument* doc : box.DocsAt(kTplBrowser))
        if (auto* other = dynamic_cast<CBrowserView*>(doc->GetFirstView()); other && other != view) popup = other;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return popup->Browser()->GetLocationTitle() == QLatin1String("Three"); }))
        << popup->Browser()->GetLocationURL().toStdString();
    // Leaves time for the opener to be led astray by a late load before its title and history are
    // checked.
    QTest::qWait(300);
    EXPECT_EQ(view->Browser()->GetLocationTitle(), QStringLiteral("Two"));
    EXPECT_TRUE(view->Browser()->CanGoBack());
    // The pop-up starts with a history of its own and has nothing to go back to, although its
    // opener has.
    EXPECT_FALSE(popup->Browser()->CanGoBack());
}

// A click on a cursor's link in the full-screen page: the page leaves full screen and the
// cursor's window shows in front.
TEST_F(WebWindowTest, ACursorLinkClickedInFullScreenOpensInSight) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/c.cur", apptest::AppSandbox::CursorBytes(false));
    box.File("served/page.html", "<html><head><title>Files</title></head><body style='margin:0'>"
                                 "<a href='c.cur' style='display:block;width:60px;height:60px;background:#00c000'>x</a>"
                                 "</body></html>");
    CLocalHttpServer server;
    ASSERT_GT(server.ServeFolder(served), 0);
    box.prompts.download = [](const QString& url, const QString& file) { return HttpDownloadToFile(url, file) == kDownloadOk; };
    box.app->OpenWebPage(server.Url("/page.html"), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Files"); }));
    view->onCommand(32970);  // View > Full Screen
    ASSERT_TRUE(view->IsFullScreen());
    // Looked for after the change to full screen, because the control has been moved to another
    // window by then and the click must go to the page where it is shown.
    QWidget* page = PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(page, nullptr) << "the page is never shown";
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(WaitUntil([&] { return box.DocsAt(kTplStaticCursor).size() == 1; })) << "the cursor does not open";
    // Checked without a wait: by the time the cursor's document exists, the page must already have
    // left full screen.
    EXPECT_FALSE(view->IsFullScreen()) << "the cursor's window is behind the full-screen page";
    EXPECT_EQ(box.Frame().FullScreenBrowserView(), nullptr);
    CMDIChildWnd* active = box.Frame().ActiveChildFrame();
    EXPECT_TRUE(active && active->GetActiveDocument() == box.DocsAt(kTplStaticCursor)[0]);
}

// A page in full screen asks for a new window, by a link with a target and by window.open() on a
// click: it leaves full screen, its control is back in its window, and the new window is the one
// in front, not hidden behind the full-screen page.
TEST_F(WebWindowTest, ANewWindowAskedInFullScreenOpensInSight) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/pop.html", "<html><head><title>Pop</title></head><body>pop</body></html>");
    box.File("served/link.html", "<html><head><title>Files</title></head><body style='margin:0'>"
                                 "<a href='pop.html' target='_blank' style='display:block;width:60px;height:60px;background:#00c000'>x</a>"
                                 "</body></html>");
    box.File("served/open.html", "<html><head><title>Files</title></head><body style='margin:0'>"
                                 "<div onclick=\"window.open('pop.html')\" style='width:60px;height:60px;background:#00c000'>x</div>"
                                 "</body></html>");
    CLocalHttpServer server;
    ASSERT_GT(server.ServeFolder(served), 0);
    // The two pages ask for the window in different ways, by the link's target and by a script,
    // and must lead to the same result.
    for (const char* page : {"/link.html", "/open.html"}) {
        SCOPED_TRACE(page);
        box.app->OpenWebPage(server.Url(page), false);
        CBrowserView* view = ActiveBrowserView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Files"); }));
        view->onCommand(32970);  // View > Full Screen
        ASSERT_TRUE(view->IsFullScreen());
        QWidget* shown = PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
        ASSERT_NE(shown, nullptr) << "the page is never shown";
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 30));
        // Two counts the page and its pop-up. This holds in the second round only because the
        // windows of the first have been closed by then.
        ASSERT_TRUE(WaitUntil([&] { return box.DocsAt(kTplBrowser).size() == 2; })) << "no window for the pop-up";
        EXPECT_TRUE(WaitUntil([&] { return !view->IsFullScreen(); })) << "the page stays full screen over the pop-up";
        EXPECT_EQ(box.Frame().FullScreenBrowserView(), nullptr);
        EXPECT_EQ(view->Browser()->parentWidget(), view);
        CMDIChildWnd* active = box.Frame().ActiveChildFrame();
        auto* popup = active ? dynamic_cast<CBrowserView*>(active->GetActiveView()) : nullptr;
        ASSERT_NE(popup, nullptr);
        EXPECT_NE(popup, view) << "the pop-up is not the window in front";
        EXPECT_TRUE(WaitUntil([&] { return popup->Browser()->GetLocationTitle() == QLatin1String("Pop"); }));
        // Both windows closed for the next case.
        ASSERT_TRUE(WaitUntil([&] {
            // Closes the window in front, then the one that comes to the front after it, until no
            // browser document is left. Closing takes effect with a delay, so it is tried again in
            // each round.
            if (CMDIChildWnd* frame = box.Frame().ActiveChildFrame()) frame->close();
            apptest::FlushDeletes();
            return box.DocsAt(kTplBrowser).empty();
        }));
    }
}

// A page's own window.print() opens the print dialog as File > Print does, and window.close() in
// a window the page opened closes that window; the page that opened it stays.
TEST_F(WebWindowTest, APagesPrintAndCloseOfItsPopUpAreAnswered) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/pop.html", "<html><head><title>Pop</title></head><body style='margin:0'>"
                                "<div onclick='window.close()' style='width:60px;height:60px;background:#00c000'>x</div></body></html>");
    // Two blocks of 60 pixels, one below the other. The green one prints and is hit at a height of
    // 30; the blue one begins at 60 and is hit at 90.
    box.File("served/page.html", "<html><head><title>Files</title></head><body style='margin:0'>"
                                 "<div onclick='window.print()' style='width:60px;height:60px;background:#00c000'>x</div>"
                                 "<div onclick=\"window.open('pop.html')\" style='width:60px;height:60px;background:#0000c0'>y</div>"
                                 "</body></html>");
    CLocalHttpServer server;
    ASSERT_GT(server.ServeFolder(served), 0);
    box.app->OpenWebPage(server.Url("/page.html"), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Files"); }));
    QWidget* shown = PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(shown, nullptr) << "the page is never shown";

    bool asked = false;
    QTimer answer;
    // The print dialog waits for its user, so a timer looks for it and turns it away. It is
    // rejected only once it is visible, so a dialog that is never shown does not count as an
    // answer.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        asked = true;
        dialog->reject();
    });
    answer.start(20);
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(WaitUntil([&] { return asked; })) << "window.print() opens no print dialog";
    // Needed when no dialog came: the timer would otherwise go on and dismiss one that opens
    // later.
    answer.stop();

    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 90));
    ASSERT_TRUE(WaitUntil([&] { return box.DocsAt(kTplBrowser).size() == 2; })) << "no window for the pop-up";
    CBrowserView* popup = nullptr;
    for (CDocument* doc : box.DocsAt(kTplBrowser))
        if (auto* other = dynamic_cast<CBrowserView*>(doc->GetFirstView()); other && other != view) popup = other;
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return popup->Browser()->GetLocationTitle() == QLatin1String("Pop"); }));
    // The pop-up has its own control, so its page has to be found and drawn separately. The click
    // on its green block runs window.close() there.
    QWidget* inPopup = PaintedPage(popup->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(inPopup, nullptr);
    QTest::mouseClick(inPopup, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(WaitUntil([&] { return box.DocsAt(kTplBrowser).size() == 1; })) << "window.close() leaves the pop-up";
    // With the pop-up gone, the opener is the active window again and still has its page.
    EXPECT_EQ(ActiveBrowserView(), view);
    EXPECT_EQ(view->Browser()->GetLocationTitle(), QStringLiteral("Files"));
}

// A link with a target to a file the browser does not show: the file is offered for saving, and
// no empty browser window is left behind.
TEST_F(WebWindowTest, ALinkWithATargetToAFileLeavesNoEmptyWindow) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/data.bin", QByteArray(5000, 'd'));
    box.File("served/page.html", "<html><head><title>Files</title></head><body style='margin:0'>"
                                 "<a href='data.bin' target='_blank' style='display:block;width:60px;height:60px;background:#00c000'>x</a>"
                                 "</body></html>");
    CLocalHttpServer server;
    ASSERT_GT(server.ServeFolder(served), 0);
    QWidget* shown = OpenLinkPage(server.Url("/page.html"));
    ASSERT_NE(shown, nullptr) << "the page is never shown";
    const QString target = Q(box.dir / "data.bin");
    QStringList seen;
    apptest::AnswerSaveDialog(target, 0, &seen);
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 30));
    // The size is waited for and not the mere existence of the file, so the 5000 bytes must have
    // arrived complete.
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(target).size() == 5000; })) << "the file is not saved";
    EXPECT_FALSE(seen.isEmpty()) << "no save dialog";
    // One document is left, that of the page with the link. A window opened for the target would
    // make it two, and it has to be closed again once the target turns out to be a file.
    EXPECT_TRUE(WaitUntil([&] { return box.DocsAt(kTplBrowser).size() == 1; })) << "an empty window stays";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
}
