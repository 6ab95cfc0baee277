// The browser window's print dialog and the window's life.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "WebTestSupport.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"

// The window is closed while File > Print's dialog is up (its own event loop goes on meanwhile):
// it goes out of sight at once and is deleted once the dialog is answered, never under it.
TEST(WebPrint, WindowClosedWhileItsPrintDialogIsUpGoesAfterTheDialog) {
    RegisterBrowserKind();
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString page = box.File("print.html", "<html><head><title>Print me</title></head><body>x</body></html>");
    CDocument* doc = box.app->OpenDocumentFile(page);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CBrowserView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Print me"); }));
    QPointer<CMDIChildWnd> frame = view->GetParentFrame();
    QPointer<CDocument> kept = doc;

    bool asked = false, hidden = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        asked = true;
        frame->close();
        QTest::qWait(100);
        hidden = frame && !frame->isVisible() && box.Frame().ActiveChildFrame() != frame;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(20);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    EXPECT_TRUE(asked) << "the print dialog came up";
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(WaitUntil([&] { return !frame && !kept; })) << "the window goes once the dialog is answered";
    EXPECT_EQ(box.OpenCount(), 0);
}
