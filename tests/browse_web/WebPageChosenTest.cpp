// Save and Print act on the page shown when their dialog opened. A page that goes to another
// address while the dialog is open (its own script leaving it), or a pop-up that closes itself,
// is said in words and nothing else is saved or printed in its place.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "PrintDialogAnswer.h"
#include "WebTestSupport.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/MDIChildWnd.h"
#include "settings/AppTexts.h"

using apptest::Q;

namespace {

// Runs `act` once, from the event loop, when a modal dialog of type D is up.
template <class D>
class WhenModalUp {
public:
    explicit WhenModalUp(std::function<void(D&)> act) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, act = std::move(act)] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            m_poll.stop();
            seen = true;
            act(*dialog);
        });
        m_poll.start(20);
    }
    bool seen = false;

private:
    QTimer m_poll;
};

// The save dialog accepted with `path` typed into its name box, as by its Save button.
void SaveAs(QFileDialog& dialog, const QString& path) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    for (QAbstractItemView* files : dialog.findChildren<QAbstractItemView*>())
        if (files->selectionModel()) files->selectionModel()->clearSelection();
    edit->setText(path);
    static_cast<QDialog&>(dialog).accept();
}

class WebPageChosen : public BrowserInFrameTest {
protected:
    QString out;
    void SetUp() override {
        BrowserInFrameTest::SetUp();
        ASSERT_TRUE(box.StartWithoutNewProject());
        out = Q(box.dir / "out");
        ASSERT_TRUE(QDir().mkpath(out));
    }
    // What is in the folder of the saves and prints, hidden files too.
    QStringList Written() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }
};

}  // namespace

// The page leaves for index.html while the Save or Print dialog is open.
TEST_F(WebPageChosen, APageLeftWhileItsDialogIsOpenIsNeitherSavedNorPrinted) {
    box.File("index.html", "<html><head><title>Index</title></head><body>the index</body></html>");
    const QString p4 = box.File("p4.html", "<html><head><title>P4</title></head><body>page four</body></html>");
    const QString p4Address = QUrl::fromLocalFile(p4).toString();
    struct Case {
        const char* name;  // the file typed
        bool print;
        int words;
    } const cases[] = {
        {"e2.mht", false, 62866},
        {"e2.html", false, 62866},
        {"e2.pdf", true, 62867},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.prompts.messages.clear();
        for (const QString& name : Written()) QFile::remove(out + QLatin1Char('/') + name);
        CDocument* doc = box.app->OpenDocumentFile(p4);
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CBrowserView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        CWebBrowser* browser = view->Browser();
        ASSERT_TRUE(WaitUntil([&] { return browser->GetLocationTitle() == QLatin1String("P4") && !browser->IsLoading(); }));
        const QString file = out + QLatin1Char('/') + QLatin1String(c.name);
        // The page's own script takes it to index.html while the dialog is open; the user answers
        // once the window shows it.
        const auto leave = [&] {
            browser->Page()->runJavaScript(QStringLiteral("location.href = 'index.html'"));
            return WaitUntil([&] { return browser->GetLocationTitle() == QLatin1String("Index") && !browser->IsLoading(); });
        };
        bool left = false;
        WhenModalUp<QFileDialog> saveDialog([&](QFileDialog& dialog) {
            left = leave();
            SaveAs(dialog, file);
        });
        WhenModalUp<QPrintDialog> printDialog([&](QPrintDialog& dialog) {
            left = leave();
            printtest::Answer(&dialog, PrintDialogAnswer{file});
        });
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.print ? 32913 : 32921));  // File > Print, File > Save
        ASSERT_TRUE(left) << "the page never left";
        // Said, or written.
        ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty() || QFileInfo(file).size() > 0; }));
        EXPECT_EQ(box.prompts.messages, QStringList{AppText(c.words).arg(p4Address)});
        QTest::qWait(0);
        EXPECT_EQ(Written(), QStringList{}) << "saved or printed another page in its place";
        doc->OnCloseDocument();
        apptest::FlushDeletes();
    }
}

// A pop-up written by its opener closes itself while its Save dialog is open; the user saves
// over a file that is there: it is said that the page closed, the file is as it was, and no
// download folder the user did not have is left.
TEST_F(WebPageChosen, APopUpClosedWhileItsSaveDialogIsOpenIsSaid) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const bool hadDownloads = QFileInfo::exists(downloads);
    ReplaceAnswer replace(box);
    const QString opener = box.File(
        "opener.html",
        "<html><head><title>Opener</title></head><body style='margin:0'>"
        "<div onclick=\"var w = window.open('about:blank'); w.document.write('<p>hi</p>'); w.document.close()\""
        " style='width:60px;height:60px;background:#00c000'></div></body></html>");
    const QString file = box.File("out/kept.html", "the file that was there");
    CDocument* doc = box.app->OpenDocumentFile(opener);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CBrowserView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Opener"); }));
    QWidget* page = PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    ASSERT_NE(page, nullptr) << "the page is never shown";
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    CBrowserView* popUp = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        popUp = ActiveBrowserView();
        return popUp && popUp != view && popUp->Browser()->View()->isVisible();
    })) << "no window for the pop-up";
    const QPointer<CMDIChildWnd> popUpFrame = popUp->GetParentFrame();

    bool closed = false;
    WhenModalUp<QFileDialog> saveDialog([&](QFileDialog& dialog) {
        popUp->Browser()->Page()->runJavaScript(QStringLiteral("window.close()"));
        closed = WaitUntil([&] { return !popUpFrame || !popUpFrame->isVisible(); });
        SaveAs(dialog, file);
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));  // File > Save
    EXPECT_TRUE(closed) << "the pop-up never closed";
    ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); }));
    EXPECT_EQ(box.prompts.messages, QStringList{AppText(62869)});
    EXPECT_EQ(ReadBytes(file), QByteArray("the file that was there"));
    EXPECT_EQ(Written(), QStringList{QStringLiteral("kept.html")});
    if (!hadDownloads) EXPECT_FALSE(QFileInfo::exists(downloads)) << "an empty download folder was left";
    EXPECT_TRUE(WaitUntil([&] { return !popUpFrame; })) << "the pop-up's window goes";
}
