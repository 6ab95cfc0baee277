// Statics, progress bars, links, pictures, edits and sliders of the toolkit dialogs.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>

#include "common/EventWait.h"
#include "UiTestSupport.h"
#include "ui/ScreenInfo.h"
#include "ui/VtEditCtrls.h"
#include "ui/VtPicture.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

using namespace orv::ui;

namespace {

// One control for each case that the tests need. Picture 406 names nothing that exists, 407 names
// a PNG without alpha, and 405 and 410 show the same picture above and below the separator, so
// that they lie on different backgrounds.
DialogTemplate ControlsTemplate() {
    return DialogTemplate{
        4005,
        "Controls",
        260,
        200,
        {
            LText(400, "Plain text", 10, 10, 100, 8),
            LText(401, "VTPROGRESS", 10, 22, 150, 8),
            LText(402, "URL|Vantrel Website|https://www.vantrel.example/", 10, 34, 100, 8),
            LText(403, "HELP|Help topic|topic.htm", 10, 46, 100, 8),
            LText(404, "IMAGE|symbols|0|6|60|0", 10, 58, 20, 10),
            LText(405, "IMAGE|info|0|1", 40, 58, 40, 40),
            LText(406, "IMAGE|nosuch|0|1", 90, 58, 20, 10),
            LText(407, "IMAGE|DIALOGSVISTA|0|1", 120, 58, 20, 10),
            EditText(408, 10, 105, 80, 12),
            TrackBar(409, 10, 122, 100, 15),
            Separator(9999, 0, 140, 260),
            LText(410, "IMAGE|info|0|1", 10, 150, 40, 40),
            DefPushButton(IDOK, "OK", 200, 180, 50, 14),
        }};
}

// Builds and shows the dialog anew for each test, so tests may change controls and objects freely.
// Tests that need another resolution do without it, since the dialog would already exist.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = std::make_unique<uitest::RecordingDialog>(ControlsTemplate());
        dlg->Create();
        dlg->show();
        // Runs the events that showing the dialog has queued, first paints included, before the
        // test body starts.
        uitest::Pump();
    }
    // The handlers installed by the tests hold references to local variables of the test body,
    // which are gone by now, so they must not stay installed.
    void TearDown() override {
        SetShellOpenHandler({});
        SetHelpTopicHandler({});
    }
    // Gives null both when the control has no object and when its object is of another class, so
    // one null check in a test covers the two cases.
    template <class T>
    T* Object(int id) {
        return qobject_cast<T*>(dlg->GetCtrlObject(id));
    }
    std::unique_ptr<uitest::RecordingDialog> dlg;
};

}  // namespace

TEST_F(Controls, StaticTextColoursAndSetCtrlText) {
    dlg->SetCtrlText(400, "Changed");
    EXPECT_EQ(dlg->GetDlgItemText(400), "Changed");
    dlg->SetDlgItemText(408, "edit text");
    dlg->SetCtrlText(408, "not for edits");
    EXPECT_EQ(dlg->GetDlgItemText(408), "edit text") << "a dialog's SetCtrlText leaves edits alone";

    QWidget* text = dlg->GetDlgItem(400);
    // Finds the lowest red value in the picture. One channel is enough to tell black text from
    // grey text on a light ground.
    auto darkest = [](const QImage& img) {
        int d = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) d = std::min(d, img.pixelColor(x, y).red());
        return d;
    };
    EXPECT_LT(darkest(uitest::Render(text)), 0x40);
    dlg->EnableCtrlById(400, false);
    // Disabled text must be no darker than grey 0xA0, with 2 levels allowed for rounding.
    EXPECT_GE(darkest(uitest::Render(text)), 0xA0 - 2);
}

TEST(ControlsPath, PathEllipsisKeepsTheFileName) {
    const QFontMetrics fm(GetUiFont(UiFont::Dialog));
    const QString path = "/home/user/Cursors/Collections/Animated/Very long folder name/arrow.cur";
    // Measured with the same font that does the shortening, so the test does not depend on which
    // font is installed; 2 pixels are spare.
    const int width = fm.horizontalAdvance("/home/user/.../arrow.cur") + 2;
    const QString shown = PathEllipsis(path, fm, width);
    EXPECT_LE(fm.horizontalAdvance(shown), width);
    EXPECT_TRUE(shown.endsWith("/arrow.cur")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/home")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    EXPECT_EQ(PathEllipsis("/short.cur", fm, 1000), "/short.cur");
    // At 30 pixels just the width is checked, not which part of the path remains.
    EXPECT_LE(fm.horizontalAdvance(PathEllipsis(path, fm, 30)), 30);
}

TEST_F(Controls, ProgressForwardsOnlyWhenTheFilledWidthChanges) {
    auto* progress = Object<CVtProgress>(401);
    ASSERT_NE(progress, nullptr);
    // A width of 214 leaves 200 for the filled part, as the numbers below show: 37 of 100 gives 37
    // * 200 / 100 = 74, and 38 gives 76.
    dlg->GetDlgItem(401)->resize(214, 18);
    progress->SetRange(100);
    progress->SetPos(37);
    EXPECT_EQ(progress->m_nBarWidth, 74);
    EXPECT_EQ(progress->GetBar()->value(), 37);
    // Changes the bar behind the object's back. If the next SetPos(37) forwarded its value, the 5
    // would be overwritten.
    progress->GetBar()->setValue(5);
    progress->SetPos(37);
    EXPECT_EQ(progress->GetBar()->value(), 5) << "same width: nothing forwarded";
    progress->SetPos(38);
    EXPECT_EQ(progress->m_nBarWidth, 76);
    EXPECT_EQ(progress->GetBar()->value(), 38);
    // Takes the position back to 0 but keeps the range, so the maximum is still 100.
    progress->Reset();
    EXPECT_EQ(progress->GetBar()->value(), 0);
    EXPECT_EQ(progress->GetBar()->maximum(), 100);
    progress->SetRange(0);
    progress->SetPos(3);  // a zero maximum must not divide
    EXPECT_EQ(progress->m_nBarWidth, 0);
}

// Ranges and positions are 32-bit, and a new range reaches the bar even with the same width.
TEST_F(Controls, ProgressTakesLargeRangesAndEveryNewRange) {
    auto* progress = Object<CVtProgress>(401);
    ASSERT_NE(progress, nullptr);
    dlg->GetDlgItem(401)->resize(214, 18);
    progress->SetRange(200000);
    // Half of the range fills half of the 200 pixels, 100.
    progress->SetPos(100000);
    EXPECT_EQ(progress->GetBar()->maximum(), 200000);
    EXPECT_EQ(progress->GetBar()->value(), 100000);
    EXPECT_EQ(progress->m_nBarWidth, 100);
    progress->SetRange(2000000000);
    // Multiplied by 200 this gives 400,000,000,000, far beyond 32 bits, so the width has to be
    // worked out in a wider type.
    progress->SetPos(2000000000);
    EXPECT_EQ(progress->m_nBarWidth, 200) << "no overflow in the product";
    progress->SetRange(4000);
    // 1 * 200 / 4000 rounds down to 0, and so does the same position with 8000. The width alone
    // would not show that the range is new.
    progress->SetPos(1);
    progress->SetRange(8000);  // the same (empty) filled width...
    EXPECT_EQ(progress->GetBar()->maximum(), 8000) << "...but the new range is shown";
    EXPECT_EQ(progress->m_nBarWidth, 0);
}

TEST_F(Controls, WebLinkOpensItsTextAndTurnsVisited) {
    QString opened;
    SetShellOpenHandler([&](const QString& target) {
        opened = target;
        // Returning true reports that the target was opened, and the link then takes its visited
        // colour.
        return true;
    });
    auto* link = Object<CVtUrl>(402);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_crText, 0xFF6633u);
    QTest::mouseClick(dlg->GetDlgItem(402), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened, "https://www.vantrel.example/");
    EXPECT_EQ(link->m_crText, 0xC08080u);
    // The click also ends the hover state.
    EXPECT_FALSE(link->m_bHover);
}

// A link opens web and mail addresses only; a file or another scheme is refused unopened.
TEST_F(Controls, LinkRefusesOtherSchemes) {
    const struct {
        const char* target;
        bool allowed;
    } cases[] = {
        {"https://www.vantrel.example/a?b=1", true}, {"http://vantrel.example", true},
        {"www.vantrel.example/news", true},          {"mailto:support@vantrel.example", true},
        {"file:///etc/passwd", false},               {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},              {"smb://host/share", false},
        {"ftp://host/file", false},                  {"Vantrel Website", false},
        {"http://", false},                          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebLinkTarget(c.target), c.allowed) << c.target;

    QStringList opened;
    SetShellOpenHandler([&](const QString& target) {
        opened << target;
        return true;
    });
    auto* link = Object<CVtUrl>(402);
    // Replaces the target on the live link, so the check has to happen at the time of the click
    // and not just when the markup is read.
    link->m_strTarget = "file:///etc/passwd";
    QTest::mouseClick(dlg->GetDlgItem(402), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(link->m_crText, 0xFF6633u) << "a refused link is not visited";
}

TEST_F(Controls, HelpLinkShowsTheTopicAndNeverTurnsVisited) {
    QString topic;
    bool opened = false;
    SetHelpTopicHandler([&](const QString& t) { topic = t; });
    // The assignment is also the return value. Had the help link gone to the shell, opened would
    // be true and the check below would fail.
    SetShellOpenHandler([&](const QString&) { return opened = true; });
    auto* link = Object<CVtUrl>(403);
    QTest::mouseClick(dlg->GetDlgItem(403), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(topic, "topic.htm");
    EXPECT_FALSE(opened);
    EXPECT_EQ(link->m_crText, 0xFF6633u);
}

TEST_F(Controls, LinkHoverColour) {
    auto* link = Object<CVtUrl>(402);
    QEvent enter(QEvent::Enter);
    // Sending the event directly makes the hover independent of where the real pointer is.
    QApplication::sendEvent(dlg->GetDlgItem(402), &enter);
    EXPECT_TRUE(link->m_bHover);
    const QImage shot = uitest::Render(dlg->GetDlgItem(402));
    bool hoverColour = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The hover colour has red 0xFF and blue 0x33, so it passes. The normal link colour
            // has red 0x33 and white has blue 0xFF, so both fail. One matching pixel is enough,
            // because the smoothed edges of letters are mixed with the background.
            hoverColour |= c.red() > 0xE0 && c.blue() < 0x60;
        }
    EXPECT_TRUE(hoverColour) << "0x3366FF is red dominant";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dlg->GetDlgItem(402), &leave);
    EXPECT_FALSE(link->m_bHover);
}

TEST_F(Controls, AnimatedPictureStepsAfterTheFirstPaintAndWraps) {
    auto* picture = Object<CVtPicture>(404);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_nFrames, 6);
    EXPECT_EQ(picture->m_nFrameWidth, 10);
    // The control takes the width of a single frame, 10 pixels, whatever width the template gave
    // it.
    EXPECT_EQ(dlg->GetDlgItem(404)->width(), 10);
    EXPECT_TRUE(picture->IsAnimated());
    // Let the paints the dialog's showing queued happen first: any of them would count as the
    // first paint.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Puts the picture back to the state before any paint, with its timer still running.
    picture->m_bPainted = false;
    picture->m_nFrame = 0;
    // Longer than two periods of 60, so a picture that did not wait for its paint would have moved
    // on by now.
    QTest::qWait(150);
    EXPECT_EQ(picture->m_nFrame, 0) << "no step before the first paint";
    uitest::Render(dlg->GetDlgItem(404));
    EXPECT_TRUE(picture->m_bPainted);
    // A loaded machine may run several ticks between two looks, so watch for the step back to an
    // earlier frame rather than for exact frame numbers.
    int last = picture->m_nFrame;
    int highest = last;
    bool wrapped = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const int frame = picture->m_nFrame;
        // Frames count upwards, so a smaller number than at the last look means that the strip has
        // started again.
        if (frame < last) wrapped = true;
        highest = std::max(highest, frame);
        last = frame;
        return wrapped;
    }, orvtest::kEventWaitMs));
    EXPECT_GT(highest, 0);
    // Six frames are numbered 0 to 5, so 6 must not appear even for a moment.
    EXPECT_LT(highest, 6);
    EXPECT_EQ(uitest::RefAt(picture->m_bmpBack, 0, 0), 0xFFFFFFu) << "several frames: white background";
}

TEST_F(Controls, PictureFramesAndFailures) {
    auto* strip = Object<CVtPicture>(404);
    // A frame beyond the end is held at the last one: 99 becomes 5 here, and 3 becomes 0 for the
    // picture with one frame.
    strip->SetFrame(99);
    EXPECT_EQ(strip->m_nFrame, 5);
    auto* single = Object<CVtPicture>(405);
    single->SetFrame(3);
    EXPECT_EQ(single->m_nFrame, 0);
    EXPECT_FALSE(single->IsAnimated());
    EXPECT_EQ(single->m_nWidth, 48);

    auto* missing = Object<CVtPicture>(406);
    // A picture that cannot be found still gets its object; it just has no image and does not
    // animate.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->m_hDib.isNull());
    EXPECT_TRUE(missing->m_bitmap.isNull());
    EXPECT_FALSE(missing->IsAnimated());
    auto* noAlpha = Object<CVtPicture>(407);
    EXPECT_TRUE(noAlpha->m_hDib.isNull()) << "a PNG without alpha shows nothing";
    // Neither paints its markup text: the control stays the dialog's white.
    const QImage shot = dlg->grab(dlg->GetDlgItem(406)->geometry()).toImage();
    for (int x = 0; x < shot.width(); ++x) EXPECT_EQ(uitest::RefAt(shot, x, shot.height() / 2), 0xFFFFFFu);
}

TEST_F(Controls, AlphaPictureBlendsOverWhatLiesUnderIt) {
    auto* upper = Object<CVtPicture>(405);
    auto* lower = Object<CVtPicture>(410);
    // Draws into the back bitmap, which can then be read without painting the control. The corner
    // pixel of this picture is transparent, so it has the colour of the ground: white above the
    // separator, grey below.
    upper->DrawFrame();
    lower->DrawFrame();
    EXPECT_EQ(uitest::RefAt(upper->m_bmpBack, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(uitest::RefAt(lower->m_bmpBack, 0, 0), 0xF0F0F0u) << "the grey lower area";
    const QImage shot = uitest::Render(dlg->GetDlgItem(410));
    EXPECT_EQ(uitest::RefAt(shot, 0, 0), 0xF0F0F0u) << "the transparent corner shows the grey";
}

TEST(ControlsDpi, PictureScaledOnScreensAbove100Dpi) {
    SetScreenDpi(120, 120);
    uitest::RecordingDialog dlg(ControlsTemplate());
    dlg.Create();
    auto* picture = qobject_cast<CVtPicture*>(dlg.GetCtrlObject(405));
    // Restored before the assertion, so that a failure does not leave the other tests at 120 dpi.
    SetScreenDpi(96, 96);
    ASSERT_NE(picture, nullptr);
    // The 48 pixels of the picture at 96 dpi grow to 48 * 120 / 96 = 60.
    EXPECT_EQ(picture->m_nWidth, 60);
    EXPECT_EQ(picture->m_nHeight, 60);
}

TEST_F(Controls, EditFrameAndDisabledLook) {
    using orv::ui::LightenColorRef;
    QWidget* edit = dlg->GetDlgItem(408);
    auto* object = Object<CVtEdit>(408);
    ASSERT_NE(object, nullptr);
    const int midY = edit->height() / 2;
    // Renders anew on each call, so the same check can follow each change of state. It reads the
    // lightened corner, the left edge, the white just inside it and the right edge.
    auto enabledLook = [&] {
        const QImage shot = uitest::Render(edit);
        return uitest::RefAt(shot, 0, 0) == LightenColorRef(0xE6C8B4, 6) && uitest::RefAt(shot, 0, midY) == 0xD2AA7Du &&
               uitest::RefAt(shot, 1, midY) == 0xFFFFFFu && uitest::RefAt(shot, edit->width() - 1, midY) == 0xE6C8B4u;
    };
    // The grey look differs inside as well as on the frame, so the fill is read 2 pixels in from
    // both sides.
    auto greyLook = [&] {
        const QImage shot = uitest::Render(edit);
        return uitest::RefAt(shot, 0, midY) == 0xCDCDCDu && uitest::RefAt(shot, 2, midY) == 0xFAFAFAu &&
               uitest::RefAt(shot, edit->width() - 3, midY) == 0xFAFAFAu;
    };
    EXPECT_TRUE(enabledLook());
    dlg->EnableCtrlById(408, false);
    EXPECT_FALSE(object->m_bEnabledLook);
    EXPECT_TRUE(greyLook());
    dlg->EnableCtrlById(408, true);
    EXPECT_TRUE(enabledLook());

    // Disabling the widget directly, without going through the dialog, must give the same look.
    edit->setEnabled(false);
    EXPECT_TRUE(greyLook());
    edit->setEnabled(true);
    EXPECT_TRUE(enabledLook()) << "plain enabling restores the frame";

    // Called on the object, Disable holds the grey look by itself, so enabling the widget
    // afterwards no longer brings the frame back.
    object->Disable();
    edit->setEnabled(true);
    EXPECT_TRUE(greyLook()) << "Disable keeps the grey look until Enable";
}

TEST_F(Controls, SliderPaintsOnWhite) {
    const QImage shot = uitest::Render(dlg->GetDlgItem(409));
    // Two opposite corners are read, since that is where the background shows beside the track and
    // its handle.
    EXPECT_EQ(uitest::RefAt(shot, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(uitest::RefAt(shot, shot.width() - 1, shot.height() - 1), 0xFFFFFFu);
}
