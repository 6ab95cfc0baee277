// Check boxes, radio buttons and group boxes of the toolkit: states, clicks, keys and painting.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/VtButtons.h"
#include "ui/WinStyles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

using namespace orv::ui;

namespace {

// Tests the toolkit's buttons on one small dialog that a fixture builds afresh for each test.
// Mouse and key events go to the widgets, the dialog records the commands they send as pairs of id
// and code, and the tests count those pairs and read the check states. Painting is tested by
// rendering a widget and comparing it with cells of the shared graphics sheet. The order of the
// controls in the template matters, because radio groups are formed from it. The event loop is
// pumped before commands are counted.
DialogTemplate ButtonsTemplate() {
    return DialogTemplate{
        4003,
        "Buttons",
        220,
        160,
        {
            AutoCheckBox(200, "Option with a longer text", 10, 10, 120, 10),
            AutoCheckBox(201, "i", 10, 24, 60, 10),
            AutoRadioButton(202, "One", 10, 40, 60, 10, WS_GROUP),
            AutoRadioButton(203, "Two", 10, 52, 60, 10),
            LText(204, "Between", 10, 64, 60, 8),
            AutoRadioButton(205, "Orphan", 10, 74, 60, 10),
            GroupBox(206, "", 10, 90, 100, 3),
            GroupBox(207, "Frame", 120, 10, 90, 70),
            DefPushButton(IDOK, "OK", 160, 130, 50, 14),
        }};
}

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = std::make_unique<uitest::RecordingDialog>(ButtonsTemplate());
        dlg->Create();
        uitest::ShowActive(dlg.get());
    }
    template <class T>
    T* Object(int id) {
        // Null for an unknown id and for an object of another class, so asking with the wrong type
        // shows up as a failed cast.
        return qobject_cast<T*>(dlg->GetCtrlObject(id));
    }
    // Only BN_CLICKED is counted; other notifications of the same control leave the number alone.
    int Clicks(int id) const {
        return static_cast<int>(std::count(dlg->commands.begin(), dlg->commands.end(), std::make_pair(id, BN_CLICKED)));
    }
    std::unique_ptr<uitest::RecordingDialog> dlg;
};

// The colours of the cell of the dialog graphics at (x, y) equal those painted at `at`.
bool CellPainted(const QImage& shot, QPoint at, QPoint cell, int size) {
    // The match is exact, with no tolerance, and stops at the first differing pixel. QColor::rgb()
    // drops the alpha value, so only the colours count.
    const QImage& g = GetDialogGraphics();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (shot.pixelColor(at.x() + x, at.y() + y).rgb() != g.pixelColor(cell.x() + x, cell.y() + y).rgb())
                return false;
    return true;
}

}  // namespace

TEST_F(Buttons, CheckBoxToggledByMouseEvenWhenReleasedOutside) {
    QWidget* box = dlg->GetDlgItem(200);
    auto* object = Object<CVtCheckButton>(200);
    ASSERT_NE(object, nullptr);
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(object->m_bPressed);
    // The release lands far outside the box and still toggles it, where an ordinary button would
    // cancel the click. Code that relies on dragging off to cancel would not work with this
    // control.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(400, 300));
    uitest::Pump();
    EXPECT_EQ(object->GetCheck(), 1);
    EXPECT_FALSE(object->m_bPressed);
    EXPECT_EQ(dlg->IsDlgButtonChecked(200), 1);
    EXPECT_EQ(Clicks(200), 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    uitest::Pump();
    EXPECT_EQ(object->GetCheck(), 0);
    EXPECT_EQ(Clicks(200), 2);
}

TEST_F(Buttons, SpaceBarTogglesOnceAndShowsPressedWhileHeld) {
    QWidget* box = dlg->GetDlgItem(200);
    auto* object = Object<CVtCheckButton>(200);
    QTest::keyPress(box, Qt::Key_Space);
    // A second press without a release stands for a held key. The state must stay 0 through both,
    // because the toggle belongs to the release.
    QTest::keyPress(box, Qt::Key_Space);
    EXPECT_TRUE(object->m_bPressed);
    EXPECT_EQ(object->GetCheck(), 0);
    // The last argument marks the release as auto-repeated, as some platforms send while a key is
    // held down. Only the real release further down may toggle and report.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(box, &repeat);
    EXPECT_EQ(object->GetCheck(), 0) << "an auto-repeated release is no release";
    QTest::keyRelease(box, Qt::Key_Space);
    uitest::Pump();
    EXPECT_EQ(object->GetCheck(), 1);
    EXPECT_FALSE(object->m_bPressed);
    EXPECT_EQ(Clicks(200), 1);
}

TEST_F(Buttons, RadioClickSelectsInItsGroup) {
    dlg->CheckDlgButton(202, 1);
    uitest::Pump();
    QTest::mouseClick(dlg->GetDlgItem(203), Qt::LeftButton, {}, QPoint(5, 5));
    uitest::Pump();
    EXPECT_EQ(dlg->IsDlgButtonChecked(203), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(202), 0);
    EXPECT_EQ(Clicks(203), 1);

    // Clicking it again changes nothing but still reports the click.
    QTest::mouseClick(dlg->GetDlgItem(203), Qt::LeftButton, {}, QPoint(5, 5));
    uitest::Pump();
    EXPECT_EQ(dlg->IsDlgButtonChecked(203), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(202), 0);
    EXPECT_EQ(Clicks(203), 2);
}

// A group runs from a control with WS_GROUP to the next one, whatever their kinds: the static
// before "Orphan" starts its group, so a click checks it and leaves the first group alone.
TEST_F(Buttons, RadioGroupStartsAtAnyControlWithGroupStyle) {
    dlg->CheckDlgButton(202, 1);
    uitest::Pump();
    QTest::mouseClick(dlg->GetDlgItem(205), Qt::LeftButton, {}, QPoint(5, 5));
    uitest::Pump();
    EXPECT_EQ(dlg->IsDlgButtonChecked(205), 1);
    // Both 202 and 205 are checked now, which is right only because they belong to different
    // groups.
    EXPECT_EQ(dlg->IsDlgButtonChecked(202), 1);
    EXPECT_EQ(Clicks(205), 1);
}

// Texts between the radio buttons of one group (no WS_GROUP) keep the group together, as the
// transfer questions lay them out: a click and the arrow keys move the one check mark.
TEST(RadioGroups, TextsBetweenRadioButtonsKeepTheGroup) {
    CVtDialog dlg(DialogTemplate{4004,
                                 "Group",
                                 200,
                                 100,
                                 {
                                     AutoRadioButton(300, "First", 10, 10, 80, 10, WS_GROUP),
                                     Control(CtrlClass::Static, -1, "*about the first", SS_LEFT, 20, 22, 80, 8),
                                     AutoRadioButton(301, "Second", 10, 34, 80, 10),
                                     Control(CtrlClass::Static, -1, "*about the second", SS_LEFT, 20, 46, 80, 8),
                                     AutoRadioButton(302, "Third", 10, 58, 80, 10),
                                     AutoCheckBox(303, "Check", 10, 72, 80, 10, WS_GROUP),
                                 }});
    dlg.Create();
    uitest::ShowActive(&dlg);
    dlg.CheckDlgButton(300, 1);
    uitest::Pump();
    // The click on the third button has to clear the first one across two texts and an unchecked
    // button.
    QTest::mouseClick(dlg.GetDlgItem(302), Qt::LeftButton, {}, QPoint(5, 5));
    uitest::Pump();
    EXPECT_EQ(dlg.IsDlgButtonChecked(300), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(302), 1);
    dlg.GetDlgItem(302)->setFocus();
    QTest::keyClick(dlg.GetDlgItem(302), Qt::Key_Up);
    uitest::Pump();
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(301)) << "the text between is stepped over";
    EXPECT_EQ(dlg.IsDlgButtonChecked(301), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(302), 0);
    // The check box has WS_GROUP and so ends the group; the arrow key must not reach or check it.
    EXPECT_EQ(dlg.IsDlgButtonChecked(303), 0);
}

TEST_F(Buttons, ArrowReleaseOnRadioReportsWithoutChangingTheCheck) {
    dlg->CheckDlgButton(202, 1);
    uitest::Pump();
    // A release alone, as a button receives it when the key press moved the focus there from its
    // neighbour. It reports a click, but the check stays on 202.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(dlg->GetDlgItem(203), &release);
    uitest::Pump();
    EXPECT_EQ(Clicks(203), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(203), 0);
    EXPECT_EQ(dlg->IsDlgButtonChecked(202), 1);
}

TEST_F(Buttons, CheckBoxesDrawTheirCellsAndFocusMark) {
    QWidget* longBox = dlg->GetDlgItem(200);
    QWidget* shortBox = dlg->GetDlgItem(201);
    dlg->CheckDlgButton(200, 1);
    QImage shot = uitest::Render(longBox);
    // The box is drawn at (0, 2) from a row of 13 pixel cells: x 0 is checked, 13 unchecked and 39
    // unchecked and disabled.
    EXPECT_TRUE(CellPainted(shot, QPoint(0, 2), QPoint(0, 0), 13)) << "checked, normal";
    shot = uitest::Render(shortBox);
    EXPECT_TRUE(CellPainted(shot, QPoint(0, 2), QPoint(13, 0), 13)) << "unchecked, normal";
    EXPECT_EQ(uitest::RefAt(shot, 15, 1), 0xFFFFFFu) << "white text area";

    // Looks along row 1 for 20 pixels, starting at x 16 to stay clear of the 13 pixel box. One
    // black pixel is enough.
    auto hasFocusMark = [](const QImage& img) {
        for (int x = 16; x < 16 + 20 && x < img.width(); ++x)
            if (img.pixelColor(x, 1) == Qt::black) return true;
        return false;
    };
    longBox->setFocus();
    ASSERT_TRUE(longBox->hasFocus());
    EXPECT_TRUE(hasFocusMark(uitest::Render(longBox)));
    shortBox->setFocus();
    EXPECT_FALSE(hasFocusMark(uitest::Render(shortBox))) << "a mark of 20 pixels or less is not drawn";

    dlg->EnableCtrlById(201, false);
    shot = uitest::Render(shortBox);
    EXPECT_TRUE(CellPainted(shot, QPoint(0, 2), QPoint(39, 0), 13)) << "unchecked, disabled";

    // Finds the darkest pixel right of the box. Black, grey and white have equal channels, so red
    // alone gives the brightness.
    auto darkestText = [](const QImage& img) {
        int darkest = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 16; x < img.width(); ++x) darkest = std::min(darkest, img.pixelColor(x, y).red());
        return darkest;
    };
    // The focus mark is black too and would count as the darkest pixel, so the focus is removed
    // before the text is measured.
    longBox->clearFocus();
    EXPECT_LT(darkestText(uitest::Render(longBox)), 0x40) << "black text";
    dlg->EnableCtrlById(200, false);
    const int darkest = darkestText(uitest::Render(longBox));
    // Two levels below 0xA0 are tolerated, while the upper limit of 0xE0 proves that something was
    // drawn, as an empty white area would give 255.
    EXPECT_GE(darkest, 0xA0 - 2) << "grey text, nothing darker";
    EXPECT_LT(darkest, 0xE0) << "the text is drawn";
}

TEST_F(Buttons, PressedRadioUsesThePressedRow) {
    QWidget* radio = dlg->GetDlgItem(202);
    QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(5, 5));
    // While held, the radio is still unchecked, hence column 13 in the pressed row at y 39. The
    // release checks it and returns to the normal row: column 0 at y 26.
    EXPECT_TRUE(CellPainted(uitest::Render(radio), QPoint(0, 2), QPoint(13, 39), 13));
    QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(CellPainted(uitest::Render(radio), QPoint(0, 2), QPoint(0, 26), 13));
}

TEST(ButtonsLarge, LargeFontScreenUsesTheBigCells) {
    // The resolution has to be set before the dialog is created, which is why this test builds its
    // own instead of using the fixture. It is global and is put back right after rendering.
    SetScreenDpi(120, 120);
    uitest::RecordingDialog dlg(ButtonsTemplate());
    dlg.Create();
    QImage shot = uitest::Render(dlg.GetDlgItem(201));
    SetScreenDpi(96, 96);
    EXPECT_TRUE(CellPainted(shot, QPoint(0, 2), QPoint(76, 0), 16));
    // The text area starts further right beside a 16 pixel cell, so the white sample is taken at x
    // 19 instead of 15.
    EXPECT_EQ(uitest::RefAt(shot, 19, 1), 0xFFFFFFu);
}

TEST_F(Buttons, GroupBoxesDrawALineOrTheFrame) {
    QWidget* line = dlg->GetDlgItem(206);
    // Makes sure the box is a low one, the case that is drawn as a single line; the taller box 207
    // must show no pixel of that colour in the same row.
    ASSERT_LT(line->height(), 20);
    QImage shot = uitest::Render(line);
    for (int x = 0; x < shot.width(); x += 7) EXPECT_EQ(uitest::RefAt(shot, x, 4), 0xBAAA96u);
    QImage frame = uitest::Render(dlg->GetDlgItem(207));
    bool anyLine = false;
    for (int x = 0; x < frame.width(); ++x) anyLine |= uitest::RefAt(frame, x, 4) == 0xBAAA96u;
    EXPECT_FALSE(anyLine);
}

TEST_F(Buttons, DoubleClickOnACheckBoxTogglesOnce) {
    QWidget* box = dlg->GetDlgItem(200);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &twice);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5));
    uitest::Pump();
    // The first click sets the check to 1, and the double-click with its release adds nothing. If
    // it counted as a second click, the state would be back at 0 with two reports.
    EXPECT_EQ(dlg->IsDlgButtonChecked(200), 1);
    EXPECT_EQ(Clicks(200), 1);
}
