// A served page that opens an empty window of its own and writes into it (window.open() then
// document.write()): the window opens in a browser window of the program and shows what was
// written, and a window.print() written into it prints as File > Print does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>
#include <optional>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "PrintDialogAnswer.h"
#include "WebTestSupport.h"
#include "app/MainFrame.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/MDIChildWnd.h"

using apptest::Q;

namespace {

// Three squares, one under the other at x 30: y 30 opens a window and writes into it at once,
// y 90 only opens one, y 150 writes into the window y 90 opened.
const char* const kWriterPage =
    "<html><head><title>Writer</title></head><body style='margin:0'>"
    "<div onclick=\"var w = window.open('about:blank'); w.document.write(document.body.dataset.text); w.document.close()\""
    " style='width:60px;height:60px;background:#00c000'></div>"
    "<div onclick=\"window.opened = window.open('about:blank')\" style='width:60px;height:60px;background:#0000c0'></div>"
    "<div onclick=\"window.opened.document.write(document.body.dataset.text); window.opened.document.close()\""
    " style='width:60px;height:60px;background:#c00000'></div>"
    "<script>document.body.dataset.text = location.hash ? decodeURIComponent(location.hash.substring(1)) : '';</script>"
    "</body></html>";

class WebOpenedWindowTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;

    // The browser windows other than `view`'s.
    std::vector<CBrowserView*> OtherBrowsers(CBrowserView* view) {
        std::vector<CBrowserView*> others;
        for (CDocument* doc : box.DocsAt(kTplBrowser))
            if (auto* other = dynamic_cast<CBrowserView*>(doc->GetFirstView()); other && other != view) others.push_back(other);
        return others;
    }
    // The text of the page in `view`, once the engine has given it; empty when it never does.
    static QString PageText(CBrowserView* view) {
        // The engine may answer after the wait has given up.
        const auto text = std::make_shared<std::optional<QString>>();
        const QPointer<CBrowserView> alive(view);
        view->Browser()->Page()->toPlainText([text](const QString& t) { *text = t; });
        WaitUntil([&] { return text->has_value() || !alive; });
        return text->value_or(QString());
    }
};

}  // namespace

TEST_F(WebOpenedWindowTest, APageWritesIntoAWindowItOpened) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    box.File("served/writer.html", kWriterPage);
    ASSERT_GT(server.ServeFolder(served), 0);
    const QString prints = Q(box.dir / "prints");
    QDir().mkpath(prints);

    struct Case {
        const char* name;
        const char* written;  // the document written into the new window
        const char* shown;    // its text once written
        bool later;           // written by a second click, once the window is there
        bool prints;          // the written document prints itself
    };
    const Case cases[] = {
        {"at once", "<p>hi</p>", "hi", false, false},
        {"later", "<p>later hi</p>", "later hi", true, false},
        {"with a print", "<p>printed hi</p><script>window.print()</script>", "printed hi", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString address = server.Url("/writer.html") + QLatin1Char('#') + QString::fromUtf8(QUrl::toPercentEncoding(c.written));
        box.app->OpenWebPage(address, false);
        CBrowserView* view = ActiveBrowserView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Writer"); }));
        QWidget* page = PaintedPage(view->Browser()->View(), QPoint(30, 150), QColor(0xc0, 0, 0));
        ASSERT_NE(page, nullptr) << "the page is never shown";
        const QString pdf = prints + QStringLiteral("/opened.pdf");
        // The print dialog the written page asks for is answered once the user has read the new
        // window behind it: the file printer, a name typed, OK.
        int asked = 0;
        QTimer answer;
        const auto text = std::make_shared<std::optional<QString>>();
        QObject::connect(&answer, &QTimer::timeout, [&, text] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            const std::vector<CBrowserView*> others = OtherBrowsers(view);
            if (!dialog || !dialog->isVisible() || others.size() != 1) return;
            if (*text != QLatin1String(c.shown)) {
                others.front()->Browser()->Page()->toPlainText([text](const QString& t) { *text = t; });
                return;
            }
            answer.stop();
            ++asked;
            printtest::Answer(dialog, PrintDialogAnswer{pdf});
        });
        if (c.prints) answer.start(20);

        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, c.later ? 90 : 30));
        ASSERT_TRUE(WaitUntil([&] { return OtherBrowsers(view).size() == 1; })) << "no window for the page's window";
        const QPointer<CBrowserView> opened = OtherBrowsers(view).front();
        if (c.later) {
            // The user goes back to the page and asks for the text.
            ASSERT_TRUE(WaitUntil([&] { return opened && opened->Browser()->View()->isVisible(); }));
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 150));
        }
        ASSERT_TRUE(WaitUntil([&] { return opened && opened->Browser()->View()->isVisible() && PageText(opened) == QLatin1String(c.shown); }))
            << (opened ? PageText(opened).toStdString() : "the window went");
        if (c.prints) {
            EXPECT_TRUE(WaitUntil([&] { return asked == 1 && QFileInfo(pdf).size() > 0; })) << "window.print() printed nothing";
            QFile::remove(pdf);
        }
        EXPECT_FALSE(opened->Browser()->IsLoading()) << "Stop stays offered in the new window";
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
        // Both windows closed for the next case; the program goes on.
        ASSERT_TRUE(WaitUntil([&] {
            if (CMDIChildWnd* frame = box.Frame().ActiveChildFrame()) frame->close();
            apptest::FlushDeletes();
            return box.DocsAt(kTplBrowser).empty();
        }));
    }
}
