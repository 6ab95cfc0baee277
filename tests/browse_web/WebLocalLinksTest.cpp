// A local page's links and pictures that name something other than a file: a fifo, a link to a
// device, a folder. None is read (a fifo's reader would wait for good and hold the program's exit).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include "AppTestSupport.h"
#include "WebTestSupport.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"

using apptest::Q;

namespace {

class WebLocalLinksTest : public BrowserInFrameTest {
protected:
    // The things that are not files, in the folder "site": a fifo, a link to /dev/zero, a folder,
    // each bearing a picture's name.
    void MakeNonFiles() {
        QDir().mkpath(Q(box.dir / "site/folder.png"));
        ASSERT_EQ(::mkfifo((box.dir / "site/fifo.png").c_str(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Q(box.dir / "site/zero.png")));
    }
    // A page in "site" whose green square links to `href`, shown in a browser window: the
    // square's widget, or null when the page never shows.
    QWidget* ShowLinkPage(const std::string& name, const QString& href) {
        const QString page = box.File("site/" + name, QStringLiteral("<html><head><title>Links</title></head><body style='margin:0'>"
                                                                     "<a href='%1' style='display:block;width:60px;height:60px;"
                                                                     "background:#00c000'>x</a></body></html>")
                                                          .arg(href)
                                                          .toUtf8());
        if (!box.app->OpenDocumentFile(page)) return nullptr;
        CBrowserView* view = ActiveBrowserView();
        if (!view || !WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Links"); })) return nullptr;
        return PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    }
};

}  // namespace

// A click on a link to each: refused with what it names, and the page stays, ready for the next.
TEST_F(WebLocalLinksTest, ALinkToWhatIsNotAFileIsRefusedWithItsReason) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    MakeNonFiles();
    struct Case {
        const char* href;
        const char* names;
    };
    const Case cases[] = {{"fifo.png", "a named pipe"}, {"zero.png", "a device"}, {"folder.png", "a folder"}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        QWidget* page = ShowLinkPage("links" + std::to_string(++k) + ".html", QLatin1String(c.href));
        ASSERT_NE(page, nullptr) << "the page is never shown";
        box.prompts.messages.clear();
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
        ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
        const QString target = Q(box.dir / "site" / c.href);
        EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("The address \"%1\" cannot be opened: it is %2, not a file.")
                                                        .arg(target, QLatin1String(c.names))});
        EXPECT_EQ(ActiveBrowserView()->Browser()->GetLocationTitle(), QStringLiteral("Links"));
    }
}

// A page whose pictures are a fifo and a link to a device loads to its end, pictures missing,
// without a word.
TEST_F(WebLocalLinksTest, PicturesThatAreNotFilesAreNotRead) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    MakeNonFiles();
    const QString page = box.File("site/pictures.html", "<html><head><title>Pictures</title></head><body>"
                                                        "<img src='fifo.png'><img src='zero.png'>"
                                                        "</body></html>");
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Pictures") && !view->Browser()->IsLoading(); }))
        << "the page never ends loading";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
}
