// A page's own dialogs (alert, the question before it is left) and the closes that meet them: the
// program stays usable, a close or a signal ends the page's dialogs, and the page is asked before
// its window closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

#include <functional>

#include <signal.h>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/MainFrame.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/MDIChildWnd.h"

using apptest::Q;

namespace {

// The page's box on the screen whose caption begins with `caption`, or null.
QMessageBox* ShownPageBox(const QString& caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->windowTitle().startsWith(caption)) return box;
    return nullptr;
}

// The page's boxes come in event loops of their own, under the test's waits: `act` is called from
// a timer for each box of `caption` on the screen until it returns true.
class PageBoxWatch {
public:
    PageBoxWatch(const QString& caption, std::function<bool(QMessageBox*)> act) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, caption, act] {
            QMessageBox* box = ShownPageBox(caption);
            if (!box || m_busy) return;
            m_busy = true;
            ++seen;
            if (act(box)) m_poll.stop();
            m_busy = false;
        });
        m_poll.start(20);
    }
    int seen = 0;

private:
    QTimer m_poll;
    bool m_busy = false;
};

// What the window manager's close box sends to a window.
void CloseBox(QWidget* window) {
    QCloseEvent event;
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

class WebPageDialogsTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;
    // A served page of `body` titled `title`, shown in a browser window; null when it never loads.
    CBrowserView* OpenServed(const std::string& name, const QString& title, const QString& head, const QString& body) {
        const QString served = Q(box.dir / "served");
        box.File("served/" + name, QStringLiteral("<html><head><title>%1</title>%2</head><body style='margin:0'>%3</body></html>")
                                       .arg(title, head, body)
                                       .toUtf8());
        if (!server.Port() && server.ServeFolder(served) <= 0) return nullptr;
        box.app->OpenWebPage(server.Url(("/" + name).c_str()), false);
        // The window may go while the page loads (the program ends at a signal).
        const QPointer<CBrowserView> view = ActiveBrowserView();
        if (!view || !WaitUntil([&] { return !view || view->Browser()->GetLocationTitle() == title; })) return nullptr;
        return view.data();
    }
    // The page whose script shows a thousand alerts one after the other.
    void OpenAlertLoop() {
        OpenServed("alerts.html", QStringLiteral("Alerts"), {},
                   QStringLiteral("<script>for (var i = 0; i < 1000; i++) alert('alert ' + i);</script>"));
    }
};

}  // namespace

// SIGTERM at the page's first alert: nobody is there to answer it; the program ends, no alert
// follows, and the window is not deleted under one.
TEST_F(WebPageDialogsTest, ASignalDuringAPagesAlertsEndsTheProgram) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "the program does not catch SIGTERM";
    // Every alert shown is noted, so that one coming after the signal is seen.
    QSet<QString> alerts;
    PageBoxWatch watch(QStringLiteral("Javascript Alert"), [&](QMessageBox* alert) {
        if (alerts.isEmpty()) ::raise(SIGTERM);
        alerts.insert(alert->text());
        return false;
    });
    OpenAlertLoop();
    EXPECT_TRUE(WaitUntil([&] {
        apptest::FlushDeletes();
        return !box.Frame().isVisible();
    })) << "the program stays";
    EXPECT_EQ(alerts, QSet<QString>{QStringLiteral("alert 0")}) << "the page's alerts go on after the signal";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
}

// While the alerts follow each other, the user ends them: the main window's close box ends the
// program, Ctrl+F4 closes the page's window, Stop ends the page's alerts and leaves the page.
TEST_F(WebPageDialogsTest, ClosesAndStopEndAPagesRunOfAlerts) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    enum class Way { mainCloseBox, ctrlF4, stop };
    // The close box last: it ends the program.
    for (const Way way : {Way::stop, Way::ctrlF4, Way::mainCloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        bool acted = false;
        QPointer<CMDIChildWnd> frame;
        // A few alerts answered with OK: the next ones come; then the user's way out.
        PageBoxWatch watch(QStringLiteral("Javascript Alert"), [&](QMessageBox* alert) {
            if (!frame)
                if (CBrowserView* view = ActiveBrowserView()) frame = view->GetParentFrame();
            if (alert->text() != QLatin1String("alert 3")) {
                QTest::keyClick(alert, Qt::Key_Return);
                return false;
            }
            acted = true;
            switch (way) {
                case Way::mainCloseBox: CloseBox(&box.Frame()); break;
                case Way::ctrlF4:
                    // A click on the main window, then the key.
                    box.Frame().activateWindow();
                    QTest::qWait(50);
                    QTest::keyClick(box.Frame().windowHandle(), Qt::Key_F4, Qt::ControlModifier);
                    break;
                case Way::stop: EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32815)); break;  // Browser > Stop
            }
            return true;
        });
        OpenAlertLoop();
        EXPECT_TRUE(WaitUntil([&] { return acted && ShownPageBox(QStringLiteral("Javascript Alert")) == nullptr; }))
            << "the alerts go on";
        // None comes back.
        EXPECT_FALSE(WaitUntil([&] { return ShownPageBox(QStringLiteral("Javascript Alert")) != nullptr; }, 500));
        switch (way) {
            case Way::mainCloseBox: EXPECT_TRUE(WaitUntil([&] { return !box.Frame().isVisible(); })) << "the program stays"; break;
            case Way::ctrlF4:
                EXPECT_TRUE(WaitUntil([&] {
                    apptest::FlushDeletes();
                    return frame.isNull();
                })) << "the window stays";
                break;
            case Way::stop:
                EXPECT_FALSE(frame.isNull());
                ASSERT_TRUE(WaitUntil([&] {
                    if (CMDIChildWnd* active = box.Frame().ActiveChildFrame()) active->close();
                    apptest::FlushDeletes();
                    return box.DocsAt(kTplBrowser).empty();
                }));
                break;
        }
    }
}

// Text typed into a page that asks before it is left: Ctrl+F4 and the window's close box ask the
// page's question; Cancel keeps the window with its text, OK closes it.
TEST_F(WebPageDialogsTest, APageThatAsksBeforeItIsLeftIsAskedAtItsWindowsClose) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    enum class Way { ctrlF4, windowCloseBox };
    int k = 0;
    for (const Way way : {Way::ctrlF4, Way::windowCloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        CBrowserView* view = OpenServed("form" + std::to_string(++k) + ".html", QStringLiteral("Form"),
                                        QStringLiteral("<script>window.onbeforeunload = function(e) { e.preventDefault();"
                                                       " e.returnValue = ''; return ''; };</script>"),
                                        QStringLiteral("<input id='f' style='width:200px;height:40px;background:#00c000;border:0'>"));
        ASSERT_NE(view, nullptr);
        QPointer<CMDIChildWnd> frame = view->GetParentFrame();
        QWidget* page = PaintedPage(view->Browser()->View(), QPoint(30, 20), QColor(0, 0xc0, 0));
        ASSERT_NE(page, nullptr) << "the page is never shown";
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 20));
        QTest::keyClicks(page, QStringLiteral("typed"));
        ASSERT_TRUE(WaitUntil([&] {
            QString value;
            bool answered = false;
            view->Browser()->Page()->runJavaScript(QStringLiteral("document.getElementById('f').value"), [&](const QVariant& v) {
                value = v.toString();
                answered = true;
            });
            WaitUntil([&] { return answered; });
            return value == QLatin1String("typed");
        })) << "the text is not typed";
        for (const bool leave : {false, true}) {
            QString asked;
            PageBoxWatch watch(QStringLiteral("Javascript Confirm"), [&](QMessageBox* question) {
                asked = question->text();
                question->button(leave ? QMessageBox::Ok : QMessageBox::Cancel)->click();
                return true;
            });
            if (way == Way::ctrlF4) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame(), Qt::Key_F4, Qt::ControlModifier);
            else frame->close();
            if (!leave) {
                ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty() || frame.isNull() || !frame->isVisible(); })) << "nothing happens";
                ASSERT_FALSE(asked.isEmpty()) << "the window closes without asking the page";
                EXPECT_TRUE(asked.startsWith(QLatin1String("Are you sure you want to leave this page?"))) << asked.toStdString();
                EXPECT_FALSE(WaitUntil([&] { return frame.isNull() || !frame->isVisible(); }, 500)) << "the window closes on Cancel";
                continue;
            }
            EXPECT_TRUE(WaitUntil([&] {
                apptest::FlushDeletes();
                return frame.isNull();
            })) << "the window stays on OK";
            EXPECT_FALSE(asked.isEmpty());
        }
    }
    // A page that does not ask closes at once.
    CBrowserView* plain = OpenServed("plain.html", QStringLiteral("Plain"), {}, QStringLiteral("x"));
    ASSERT_NE(plain, nullptr);
    QPointer<CMDIChildWnd> frame = plain->GetParentFrame();
    frame->close();
    EXPECT_TRUE(WaitUntil([&] {
        apptest::FlushDeletes();
        return frame.isNull();
    })) << "the window stays";
    EXPECT_EQ(ShownPageBox(QStringLiteral("Javascript")), nullptr);
}

// A served page's link to a local folder: refused in the words a local page's link gets.
TEST_F(WebPageDialogsTest, AWebPagesLinkToALocalFolderIsRefusedInWords) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString folder = Q(box.dir / "folder");
    QDir().mkpath(folder);
    CBrowserView* view = OpenServed("links.html", QStringLiteral("Files"), {},
                                    QStringLiteral("<a href='%1' style='display:block;width:60px;height:60px;background:#00c000'>x</a>")
                                        .arg(QUrl::fromLocalFile(folder).toString()));
    ASSERT_NE(view, nullptr);
    QWidget* page = PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(page, nullptr) << "the page is never shown";
    box.prompts.messages.clear();
    QTest::mouseMove(page, QPoint(30, 30));
    ASSERT_TRUE(WaitUntil([&] { return !view->Browser()->GetStatusText().isEmpty(); })) << "the link is never under the pointer";
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
    EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("The address \"%1\" cannot be opened: it is a folder, not a file.").arg(folder)});
    EXPECT_EQ(view->Browser()->GetLocationTitle(), QStringLiteral("Files"));
}
