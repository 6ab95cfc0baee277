// A page's own dialog (alert, confirm, prompt) that its script opens while long work runs in
// another window (a resize from the Image menu, the preview a click on an adjustment slider
// starts, a File Browser batch): the engine waits for its answer, so it is answered there, with
// its keys and buttons; the page gets the answer, and the work ends and is applied after it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/LongWorkAsStarted.h"
#include "app/DocTemplates.h"
#include "browse/ui/ExplorerView.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "platform/RunningJob.h"
#include "ui/VtDialog.h"

using apptest::Q;
using worktest::RunEventsUntil;

namespace {

constexpr int kCmdResize = 32864, kCmdBrightness = 32952;

enum class Kind { alert, confirm, prompt };
struct DialogRow {
    Kind kind;
    const char* caption;  // the start of the dialog's caption
    const char* script;   // what the page runs; it puts the answer into its title
    const char* title;    // the title once the user answered
};
constexpr DialogRow kDialogs[] = {
    {Kind::alert, "Javascript Alert", "alert('during the work'); document.title = 'alert answered';", "alert answered"},
    {Kind::confirm, "Javascript Confirm", "document.title = confirm('during the work') ? 'confirm yes' : 'confirm no';",
     "confirm yes"},
    {Kind::prompt, "Javascript Prompt", "document.title = 'prompt ' + prompt('during the work', '');", "prompt typed"},
};

// The page's dialog on the screen whose caption begins with `caption`, or null.
QDialog* ShownPageDialog(const QString& caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle().startsWith(caption)) return d;
    return nullptr;
}

class PageDialogDuringWork : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;
    CBrowserView* page = nullptr;
    QTimer user;
    const DialogRow* row = nullptr;
    bool seen = false, answered = false, whileWorkRan = false;
    std::function<void(CVtDialog&)> workDialog;

    void SetUp() override {
        BrowserInFrameTest::SetUp();
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        box.File("served/page.html", "<html><head><title>Page</title></head><body>A page</body></html>");
        ASSERT_GT(server.ServeFolder(Q(box.dir / "served")), 0);
        box.app->OpenWebPage(server.Url("/page.html"), false);
        page = ActiveBrowserView();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return page->Browser()->GetLocationTitle() == QLatin1String("Page"); }));
        SetModalDialogHook([this](CVtDialog& d) {
            if (workDialog) workDialog(d);
            else static_cast<QDialog&>(d).reject();
        });
        // The user at the page's dialog: Return for an alert, OK clicked for a question, a text
        // typed and Return for a prompt.
        QObject::connect(&user, &QTimer::timeout, [this] {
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
        });
        user.start(10);
    }
    void TearDown() override {
        user.stop();
        SetJobLoopHook({});
        SetModalDialogHook({});
    }

    // The page's script opens the row's dialog as the work begins its loop.
    bool cameDuringWork = false;
    void ArmForWork() {
        seen = answered = whileWorkRan = cameDuringWork = false;
        SetJobLoopHook([this] {
            SetJobLoopHook({});
            page->Browser()->Page()->runJavaScript(QStringLiteral("setTimeout(function() { %1 }, 0);").arg(QLatin1String(row->script)));
            cameDuringWork = RunEventsUntil([&] { return seen; });
        });
    }
    void After() {
        EXPECT_TRUE(cameDuringWork) << "the page's dialog did not come while the work ran";
        EXPECT_TRUE(seen);
        EXPECT_TRUE(answered) << "its answer was dropped";
        EXPECT_TRUE(whileWorkRan) << "the work ended before it";
        EXPECT_TRUE(WaitUntil([&] { return page->Browser()->GetLocationTitle() == QLatin1String(row->title); }))
            << "the page got " << page->Browser()->GetLocationTitle().toStdString();
        EXPECT_FALSE(JobLoopRuns());
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        page->Browser()->Page()->runJavaScript(QStringLiteral("document.title = 'Page';"));
        EXPECT_TRUE(WaitUntil([&] { return page->Browser()->GetLocationTitle() == QLatin1String("Page"); }));
    }

    CDibDoc* OpenPicture() { return worktest::OpenSmallPicture(box); }
    void FocusView(CView* view) { worktest::FocusView(box.Frame(), view); }
};

}  // namespace

// Image > Resize Image..., the width typed, Enter.
TEST_F(PageDialogDuringWork, DuringAResize) {
    CDibDoc* picture = OpenPicture();
    ASSERT_NE(picture, nullptr);
    auto* view = dynamic_cast<CDibView*>(picture->GetFirstView());
    int width = picture->m_nWidth;
    for (const DialogRow& r : kDialogs) {
        SCOPED_TRACE(r.caption);
        row = &r;
        width += 8;
        workDialog = [&](CVtDialog& d) { apptest::TypeAndEnter(d.GetDlgItem(5299), QString::number(width)); };
        FocusView(view);
        ArmForWork();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
        EXPECT_EQ(picture->m_nWidth, width) << "the resize was not applied";
        After();
    }
}

// Image > Brightness/Contrast..., a click on the brightness track (its preview), OK.
TEST_F(PageDialogDuringWork, DuringAPreview) {
    CDibDoc* picture = OpenPicture();
    ASSERT_NE(picture, nullptr);
    auto* view = dynamic_cast<CDibView*>(picture->GetFirstView());
    for (const DialogRow& r : kDialogs) {
        SCOPED_TRACE(r.caption);
        row = &r;
        const uint32_t pixel = picture->m_dib.GetPixel(3, 3);
        bool previewed = false;
        workDialog = [&](CVtDialog& d) {
            auto* slider = qobject_cast<QSlider*>(d.GetDlgItem(5655));
            ASSERT_NE(slider, nullptr);
            worktest::ClickTrack(slider);
            previewed = RunEventsUntil([&] { return seen && !JobLoopRuns() && picture->m_dib.GetPixel(3, 3) != pixel; });
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        FocusView(view);
        ArmForWork();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdBrightness));
        EXPECT_TRUE(previewed) << "no preview shown";
        EXPECT_NE(picture->m_dib.GetPixel(3, 3), pixel) << "OK did not apply the adjustment";
        After();
    }
}

// A File Browser on a folder of cursors, every file selected, Ctrl+Shift+X, OK.
TEST_F(PageDialogDuringWork, DuringABatch) {
    for (const char* name : {"cursors/a.cur", "cursors/b.cur"}) box.CursorFile(name);
    const QString cursors = Q(box.dir / "cursors");
    CExplorerView* browser = worktest::OpenFileBrowser(box, cursors, 2);
    ASSERT_NE(browser, nullptr);
    const auto pngs = [&] { return QDir(cursors).entryList({"*.png"}, QDir::Files).size(); };
    for (const DialogRow& r : kDialogs) {
        SCOPED_TRACE(r.caption);
        row = &r;
        workDialog = [](CVtDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); };
        worktest::SelectAllIn(box.Frame(), browser);
        const qsizetype made = pngs();
        ArmForWork();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(pngs(), made + 2) << "the batch did not write its pictures";
        After();
    }
}
