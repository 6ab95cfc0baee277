// A page's own dialog (alert, confirm, prompt) that its script opens while long work runs in
// another window (a resize from the Image menu, the preview a click on an adjustment slider
// starts, a File Browser batch): the engine waits for its answer, so it is answered there, with
// its keys and buttons; the page gets the answer, and the work ends and is applied after it. A
// file a later start hands over, or Hostwire's question, while the page's dialog waits comes once
// that has been answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "InstanceHandOver.h"
#include "LocalHttpServer.h"
#include "PageDialogUser.h"
#include "WebTestSupport.h"
#include "app/LongWorkAsStarted.h"
#include "app/DocTemplates.h"
#include "browse/ui/ExplorerView.h"
#include "common/DesktopWithoutOpener.h"
#include "common/HostwireByAdministrator.h"
#include "common/SmallDiskMount.h"
#include "common/TestSupport.h"
#include "devices/PluginInstall.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "platform/RunningJob.h"
#include "ui/VtDialog.h"

using apptest::Q;
using worktest::RunEventsUntil;

namespace {

using namespace webtest;

constexpr int kCmdResize = 32864, kCmdBrightness = 32952, kCmdPhotoshopPlugin = 33313;
constexpr int kPluginDialog = 1422;

class PageDialogDuringWork : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;
    CBrowserView* page = nullptr;
    PageDialogUser user;
    std::function<void(CVtDialog&)> workDialog;

    void SetUp() override {
        BrowserInFrameTest::SetUp();
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        page = OpenServedPage(box, server);
        ASSERT_NE(page, nullptr);
        SetModalDialogHook([this](CVtDialog& d) {
            if (workDialog) workDialog(d);
            else static_cast<QDialog&>(d).reject();
        });
    }
    void TearDown() override {
        user.Expect(nullptr);
        SetJobLoopHook({});
        SetModalDialogHook({});
    }

    // The page's script opens `r`'s dialog as the work begins its loop.
    bool cameDuringWork = false;
    void ArmForWork(const DialogRow& r) { OpenAsWorkBegins(user, *page->Browser(), r, cameDuringWork); }
    void After() {
        EXPECT_TRUE(cameDuringWork) << "the page's dialog did not come while the work ran";
        EXPECT_TRUE(user.seen);
        EXPECT_TRUE(user.answered) << "its answer was dropped";
        EXPECT_TRUE(user.whileWorkRan) << "the work ended before it";
        EXPECT_TRUE(PageTitleBecomes(*page->Browser(), user.row->title))
            << "the page got " << page->Browser()->GetLocationTitle().toStdString();
        EXPECT_FALSE(JobLoopRuns());
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_TRUE(ResetPageTitle(*page->Browser()));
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
        width += 8;
        workDialog = [&](CVtDialog& d) { apptest::TypeAndEnter(d.GetDlgItem(5299), QString::number(width)); };
        FocusView(view);
        ArmForWork(r);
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
        const uint32_t pixel = picture->m_dib.GetPixel(3, 3);
        bool previewed = false;
        workDialog = [&](CVtDialog& d) {
            auto* slider = qobject_cast<QSlider*>(d.GetDlgItem(5655));
            ASSERT_NE(slider, nullptr);
            worktest::ClickTrack(slider);
            previewed = RunEventsUntil([&] { return user.seen && !JobLoopRuns() && picture->m_dib.GetPixel(3, 3) != pixel; });
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        FocusView(view);
        ArmForWork(r);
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
        workDialog = [](CVtDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); };
        worktest::SelectAllIn(box.Frame(), browser);
        const qsizetype made = pngs();
        ArmForWork(r);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(pngs(), made + 2) << "the batch did not write its pictures";
        After();
    }
}

// The page's dialog up, a later start hands over a picture: it opens only once the user has
// answered the dialog with its keys or button (a window opened meanwhile would take them), and the
// page gets the answer.
TEST_F(PageDialogDuringWork, AFileHandedOverWhileThePagesDialogWaitsOpensAfterTheAnswer) {
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(Qt::red);
    int n = 0;
    for (const DialogRow& r : kDialogs) {
        SCOPED_TRACE(r.caption);
        const QString name = QStringLiteral("handed%1.png").arg(++n);
        ASSERT_TRUE(picture.save(Q(box.dir / name.toStdString())));
        const int openBefore = box.OpenCount();
        // The dialog runs its own loop: the hand-over comes inside it, then the user answers.
        int openWhileAsked = -1;
        EXPECT_TRUE(MeanwhileThePageAsks(user, *page->Browser(), r, [&] {
            EXPECT_TRUE(apptest::HandOver(box.Socket(), Q(box.dir.path()), {name}));
            // What the hand-over queued has run.
            bool queued = false;
            QTimer::singleShot(0, [&] { queued = true; });
            EXPECT_TRUE(WaitUntil([&] { return queued; }));
            openWhileAsked = box.OpenCount();
        }));
        EXPECT_EQ(openWhileAsked, openBefore) << "the picture opened while the page's dialog waited";
        EXPECT_TRUE(user.answered) << "its answer was dropped";
        EXPECT_TRUE(WaitUntil([&] { return box.OpenCount() == openBefore + 1; })) << "the picture never opened";
        EXPECT_TRUE(PageTitleBecomes(*page->Browser(), r.title))
            << "the page got " << page->Browser()->GetLocationTitle().toStdString();
        EXPECT_TRUE(ResetPageTitle(*page->Browser()));
    }
}

// Hostwire, started by File > Install Photoshop Plug-in into a folder only the administrator may
// write, asks Retry / Cancel while the page's dialog waits: the question comes only once the user
// has answered the page's dialog (its keys are the page's), and Hostwire gets the answer to it.
TEST_F(PageDialogDuringWork, HostwiresQuestionWhileThePagesDialogWaitsComesAfterTheAnswer) {
    namespace fs = std::filesystem;
    orvtest::TempDir tools;
    orvtest::WriteAdministratorTool(tools.path());
    orvtest::WriteText(tools / "ask", "1");
    const orvtest::PathOnly path(Q(tools / "bin"));
    const QString plugins = Q(box.dir / "host/Plug-ins");
    ASSERT_TRUE(QDir().mkpath(plugins));
    // Read-only for every thread of the program: for root an empty read-only disk of its own
    // mounted there. The private mount namespace ReadOnlyFolder gives root holds only this thread,
    // for good: the disks later tests mount would be hidden from the engine's threads.
    const testdisk::SmallDisk readOnlyDisk(box.dir / "host/Plug-ins", 64, MS_RDONLY);
    std::optional<orvtest::ReadOnlyFolder> protectedPlugins;
    if (!readOnlyDisk.mounted) protectedPlugins.emplace(box.dir / "host/Plug-ins");
    ASSERT_TRUE(readOnlyDisk.mounted || protectedPlugins->ok());
    workDialog = [&](CVtDialog& d) {
        if (d.GetTemplateId() == kPluginDialog) return apptest::TypeAndEnter(d.GetDlgItem(5447), plugins);
        static_cast<QDialog&>(d).reject();
    };
    const std::string_view question = GetHostwireMessage(kMsgPluginInUse);
    for (const DialogRow& r : kDialogs) {
        SCOPED_TRACE(r.caption);
        fs::remove(tools / "go-hostwire");
        fs::remove(tools / "answer");
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdPhotoshopPlugin));
        ASSERT_TRUE(IsHostwireRunning());
        bool asked = false, askedWhileThePageAsked = false;
        SetMessageBoxHook([&](const QString& caption, const QString& text, uint32_t style) {
            if (text != QString::fromUtf8(question.data(), qsizetype(question.size())))
                return SandboxMessageBoxes(box)(caption, text, style);
            asked = true;
            askedWhileThePageAsked = ShownPageDialog(QString::fromLatin1(r.caption)) != nullptr;
            return IDCANCEL;
        });
        // Inside the page's dialog's loop Hostwire asks; then the user answers the page's dialog.
        const size_t waiting = WaitingForJobs();
        EXPECT_TRUE(MeanwhileThePageAsks(user, *page->Browser(), r, [&] {
            orvtest::WriteText(tools / "go-hostwire", "1");
            EXPECT_TRUE(RunEventsUntil([&] { return asked || WaitingForJobs() > waiting; }));
        }));
        EXPECT_TRUE(user.answered) << "its answer was dropped";
        EXPECT_TRUE(PageTitleBecomes(*page->Browser(), r.title))
            << "the page got " << page->Browser()->GetLocationTitle().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return asked && !IsHostwireRunning(); })) << "no question, or Hostwire still runs";
        EXPECT_FALSE(askedWhileThePageAsked) << "the question came while the page's dialog waited";
        QFile answer(Q(tools / "answer"));
        EXPECT_TRUE(answer.open(QIODevice::ReadOnly) && answer.readAll().trimmed() == "c") << "Hostwire did not get Cancel";
        EXPECT_TRUE(ResetPageTitle(*page->Browser()));
    }
    SetMessageBoxHook(SandboxMessageBoxes(box));
}
