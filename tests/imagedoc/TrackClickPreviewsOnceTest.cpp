// A short click on the track of an adjustment dialog's slider, its release coming at once (while
// the preview of a large picture would still be made): the click ends before the preview begins,
// so its release stops the slider at the one step it chose; one preview is made, and OK, Cancel
// or Esc given while that preview is made end it, with no preview after the dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "ImageWindowsFixture.h"
#include "LongWorkAsStarted.h"
#include "image/ColorAdjust.h"
#include "image/ProgressRecorder.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "platform/RunningJob.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdUndo = 57643;

std::vector<uint8_t> Bytes(const PackedDib& dib) { return {dib.Data(), dib.Data() + dib.Size()}; }

// The job loops (previews, the work of OK) begun while it lives; `first` runs as the first one
// begins, its guard standing.
class JobLoops {
public:
    explicit JobLoops(std::function<void()> first) : m_first(std::move(first)) {
        SetJobLoopHook([this] {
            if (++begun == 1 && m_first) m_first();
        });
    }
    ~JobLoops() { SetJobLoopHook({}); }
    JobLoops(const JobLoops&) = delete;
    JobLoops& operator=(const JobLoops&) = delete;
    int begun = 0;

private:
    std::function<void()> m_first;
};

// Runs `act` once, from a timer, when the modal dialog of `templateId` is up.
class WhenDialogUp {
public:
    WhenDialogUp(int templateId, std::function<void(CVtDialog&)> act) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, templateId, act = std::move(act)] {
            auto* dialog = dynamic_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->GetTemplateId() != templateId) return;
            m_poll.stop();
            seen = true;
            act(*dialog);
        });
        m_poll.start(10);
    }
    bool seen = false;

private:
    QTimer m_poll;
};

using TrackClickPreviewsOnce = imagedoctest::ShownImageWindows;
using imagedoctest::Varied;

}  // namespace

TEST_F(TrackClickPreviewsOnce, OneStepOnePreviewAndNoneAfterTheDialog) {
    enum class During { nothing, cancel, ok, escape };
    struct Case {
        const char* what;
        Qt::Key command;
        int dialog, slider;
        During during;  // what the user does while the preview is made
    } const cases[] = {
        {"Brightness, then OK once it is shown", Qt::Key_B, 1280, 5655, During::nothing},
        {"Saturation, Cancel while it previews", Qt::Key_U, 1281, 5656, During::cancel},
        {"Brightness, OK while it previews", Qt::Key_B, 1280, 5655, During::ok},
        {"Brightness, Esc while it previews", Qt::Key_B, 1280, 5655, During::escape},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibDoc* doc = Open(Varied({1200, 900}, QImage::Format_RGB888), "track" + std::to_string(++n) + ".bmp");
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, 24);
        auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        const std::vector<uint8_t> before = Bytes(doc->m_dib.m_hDIB);
        // The picture with the one step a click on the track gives (+10), as the routines make it.
        CDIB stepped;
        stepped.CopyFromHandle(doc->m_dib.m_hDIB);
        if (c.dialog == 1280) ASSERT_TRUE(AdjustDibBrightnessContrast(stepped.m_hDIB, 10, 0));
        else ASSERT_TRUE(AdjustDibHueSaturation(stepped.m_hDIB, 0, 10, 0, false));
        const std::vector<uint8_t> afterOneStep = Bytes(stepped.m_hDIB);

        QPointer<CVtDialog> shown;
        // The user's answer while the first preview is made: it comes in the preview's loop.
        JobLoops jobs([&] {
            if (c.during == During::nothing) return;
            QTimer::singleShot(0, [&] {
                if (!shown) return;
                QWidget* focus = shown->focusWidget();
                if (c.during == During::escape) QTest::keyClick(focus ? focus : shown.data(), Qt::Key_Escape);
                else QTest::mouseClick(shown->GetDlgItem(c.during == During::ok ? IDOK : IDCANCEL), Qt::LeftButton);
            });
        });
        int previewsInDialog = -1, step = -1;
        bool releasedWhilePressing = true, previewShown = false;
        WhenDialogUp user(c.dialog, [&](CVtDialog& dlg) {
            shown = &dlg;
            QApplication::setActiveWindow(&dlg);
            auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(c.slider));
            ASSERT_NE(slider, nullptr);
            releasedWhilePressing = worktest::ClickTrack(slider);
            // The preview made and shown, or the dialog ended by the answer given meanwhile.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !dlg.isVisible() || (jobs.begun > 0 && !JobLoopRuns() && Bytes(doc->m_dib.m_hDIB) == afterOneStep); },
                orvtest::kEventWaitMs));
            previewShown = dlg.isVisible();
            previewsInDialog = jobs.begun;
            step = slider->value() - slider->maximum() / 2;
            if (dlg.isVisible()) QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton);
        });
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, orvtest::kEventWaitMs));
        QTest::keyClick(view, c.command);
        // What the event loop still holds runs: a preview asked for is made now, if at all.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

        ASSERT_TRUE(user.seen);
        EXPECT_EQ(step, 10) << "the slider took more than the one step the click chose";
        EXPECT_FALSE(releasedWhilePressing) << "the click's release was handled inside its press: the slider steps on by itself";
        EXPECT_EQ(previewsInDialog, 1) << "previews made while the dialog was open";
        EXPECT_EQ(previewShown, c.during == During::nothing);
        const bool applied = c.during == During::nothing || c.during == During::ok;
        // OK's own work on the picture is the only job after the dialog.
        EXPECT_EQ(jobs.begun, applied ? 2 : 1) << "a preview was made after the dialog";
        EXPECT_TRUE(Bytes(doc->m_dib.m_hDIB) == (applied ? afterOneStep : before));
        EXPECT_EQ(doc->IsModified(), applied);
        EXPECT_EQ(view->IsCommandEnabled(kCmdUndo), applied);
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

// Cancel given as the preview of a large picture begins: the copy of the picture it works on sees
// the stop before any row is adjusted (the status bar was never begun).
TEST_F(TrackClickPreviewsOnce, CancelAsThePreviewBeginsEndsItBeforeAnyRow) {
    CDibDoc* doc = Open(Varied({2400, 1800}, QImage::Format_RGB888), "large.bmp");
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> before = Bytes(doc->m_dib.m_hDIB);
    QPointer<CVtDialog> shown;
    JobLoops jobs([&] {
        if (shown) QTest::mouseClick(shown->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    std::vector<std::string> rowsReported;
    WhenDialogUp user(1280, [&](CVtDialog& dlg) {
        shown = &dlg;
        QApplication::setActiveWindow(&dlg);
        auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(5655));
        ASSERT_NE(slider, nullptr);
        orvtest::ProgressRecorder progress;
        worktest::ClickTrack(slider);
        EXPECT_TRUE(QTest::qWaitFor([&] { return jobs.begun > 0 && !JobLoopRuns(); }, orvtest::kEventWaitMs));
        rowsReported = progress.log;
    });
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, orvtest::kEventWaitMs));
    QTest::keyClick(view, Qt::Key_B);
    orv::SetProgressSink(&box.Frame());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    ASSERT_TRUE(user.seen);
    EXPECT_FALSE(shown && shown->isVisible());
    EXPECT_EQ(jobs.begun, 1);
    EXPECT_TRUE(rowsReported.empty()) << "rows adjusted after Cancel: " << rowsReported.size();
    EXPECT_TRUE(Bytes(doc->m_dib.m_hDIB) == before);
    EXPECT_FALSE(doc->IsModified());
    doc->OnCloseDocument();
}
