#pragma once
// A page's own dialogs (alert, confirm, prompt) as the user meets them while something else goes
// on: the page's script opens one, the user answers it where it has the focus.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/LongWorkAsStarted.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/MDIChildWnd.h"
#include "platform/RunningJob.h"

namespace webtest {

enum class Kind { alert, confirm, prompt };
struct DialogRow {
    Kind kind;
    const char* caption;  // the start of the dialog's caption
    const char* script;   // what the page runs; it puts the answer into its title
    const char* title;    // the title once the user answered
};
inline constexpr DialogRow kDialogs[] = {
    {Kind::alert, "Javascript Alert", "alert('during the work'); document.title = 'alert answered';", "alert answered"},
    {Kind::confirm, "Javascript Confirm", "document.title = confirm('during the work') ? 'confirm yes' : 'confirm no';",
     "confirm yes"},
    {Kind::prompt, "Javascript Prompt", "document.title = 'prompt ' + prompt('during the work', '');", "prompt typed"},
};

// The page's dialog on the screen whose caption begins with `caption`, or null.
inline QDialog* ShownPageDialog(const QString& caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle().startsWith(caption)) return d;
    return nullptr;
}

// A served page titled "Page" in a browser window of the program `box` runs, shown active; null
// when it never loaded.
inline CBrowserView* OpenServedPage(apptest::AppSandbox& box, CLocalHttpServer& server) {
    box.File("served/page.html", "<html><head><title>Page</title></head><body>A page</body></html>");
    if (server.ServeFolder(apptest::Q(box.dir / "served")) <= 0) return nullptr;
    box.app->OpenWebPage(server.Url("/page.html"), false);
    CMDIChildWnd* frame = box.Frame().ActiveChildFrame();
    auto* page = frame ? dynamic_cast<CBrowserView*>(frame->GetActiveView()) : nullptr;
    if (!page || !WaitUntil([&] { return page->Browser()->GetLocationTitle() == QLatin1String("Page"); })) return nullptr;
    return page;
}

// The page's title once it is `title`; false when it never became that.
inline bool PageTitleBecomes(CWebBrowser& browser, const char* title) {
    return WaitUntil([&] { return browser.GetLocationTitle() == QLatin1String(title); });
}

// The page's title given back ("Page") for the next row.
inline bool ResetPageTitle(CWebBrowser& browser) {
    browser.Page()->runJavaScript(QStringLiteral("document.title = 'Page';"));
    return PageTitleBecomes(browser, "Page");
}

// The page's script opens `row`'s dialog, from the page's own event loop.
inline void RunDialogScript(CWebBrowser& browser, const DialogRow& row) {
    browser.Page()->runJavaScript(QStringLiteral("setTimeout(function() { %1 }, 0);").arg(QLatin1String(row.script)));
}

// The user at the page's dialog of `row` once it shows: Return for an alert, OK clicked for a
// question, a text typed and Return for a prompt. Nothing is answered while `row` is null.
class PageDialogUser {
public:
    PageDialogUser() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { AnswerShown(); });
        m_poll.start(10);
    }
    // Waits for the dialog of `r` (null: none) from now on.
    void Expect(const DialogRow* r) {
        row = r;
        seen = answered = whileWorkRan = false;
    }
    const DialogRow* row = nullptr;
    bool seen = false, answered = false;
    bool whileWorkRan = false;  // a job's loop held the input as it came

private:
    void AnswerShown() {
        if (!row || seen) return;
        QDialog* dialog = ShownPageDialog(QString::fromLatin1(row->caption));
        if (!dialog) return;
        seen = true;
        whileWorkRan = JobLoopRuns();
        const QPointer<QDialog> kept(dialog);
        QApplication::setActiveWindow(dialog);
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        switch (row->kind) {
            case Kind::alert: QTest::keyClick(target, Qt::Key_Return); break;
            case Kind::confirm:
                if (auto* box = qobject_cast<QMessageBox*>(dialog)) QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                break;
            case Kind::prompt:
                QTest::keyClicks(target, QStringLiteral("typed"));
                QTest::keyClick(target, Qt::Key_Return);
                break;
        }
        answered = !kept || !kept->isVisible();
        if (kept && kept->isVisible()) kept->reject();  // the answer was dropped: the test goes on
    }
    QTimer m_poll;
};

// The page's script opens `row`'s dialog; inside its loop, once it shows, `meanwhile` runs, then
// `user` answers it. False when it never showed or was never met there.
inline bool MeanwhileThePageAsks(PageDialogUser& user, CWebBrowser& browser, const DialogRow& row,
                                 const std::function<void()>& meanwhile) {
    bool ran = false;
    QTimer later;
    QObject::connect(&later, &QTimer::timeout, [&] {
        if (ran || !ShownPageDialog(QString::fromLatin1(row.caption))) return;
        ran = true;
        meanwhile();
        user.Expect(&row);
    });
    later.start(10);
    user.Expect(nullptr);
    RunDialogScript(browser, row);
    const bool seen = WaitUntil([&] { return user.seen; });
    return ran && seen;
}

// The page's script opens `row`'s dialog as the next job begins its loop, and `user` meets it
// there; `came` tells whether it came before the job's end.
inline void OpenAsWorkBegins(PageDialogUser& user, CWebBrowser& browser, const DialogRow& row, bool& came) {
    user.Expect(&row);
    came = false;
    SetJobLoopHook([&user, &browser, &row, &came] {
        SetJobLoopHook({});
        RunDialogScript(browser, row);
        came = worktest::RunEventsUntil([&] { return user.seen; });
    });
}

}  // namespace webtest
