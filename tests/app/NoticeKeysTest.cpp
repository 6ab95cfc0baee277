// Tab and Space in the welcome window and the file associations notice, pressed on the control
// that has the focus: every stop shows it has the focus and does something.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "notices/Notices.h"
#include "notices/WelcomeDialog.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace orv::ui;

namespace {

class NoticeKeys : public ::testing::Test {
protected:
    void TearDown() override { SetModalDialogHook({}); }
    apptest::SettingsSandbox sandbox;
};

void Activate(CVtDialog& dlg) {
    QApplication::setActiveWindow(&dlg);
    QCoreApplication::processEvents();
}

// Presses the key on the control with the focus; the id of the control that has it afterwards.
int PressOnFocus(CVtDialog& dlg, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dlg ? focus : &dlg, key, mods);
    QCoreApplication::processEvents();
    QWidget* now = QApplication::focusWidget();
    return now && now->window() == &dlg ? CtrlId(now) : 0;
}

}  // namespace

// The tip box is drawn by the window and takes no focus: from Close, Tab and Shift+Tab go round
// the buttons and the check box and pass over it.
TEST_F(NoticeKeys, WelcomeTabPassesOverTheTipBox) {
    std::vector<int> opened, forward, backward;
    SetModalDialogHook([&](CVtDialog& dlg) {
        Activate(dlg);
        QWidget* first = QApplication::focusWidget();
        opened.push_back(first ? CtrlId(first) : 0);
        for (int i = 0; i < 8; ++i) forward.push_back(PressOnFocus(dlg, Qt::Key_Tab));
        for (int i = 0; i < 8; ++i) backward.push_back(PressOnFocus(dlg, Qt::Key_Tab, Qt::ShiftModifier));
        dlg.EndDialog(IDOK);
    });
    OnHelpWelcome(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], IDOK) << "Close has the focus";
    EXPECT_EQ(forward, (std::vector<int>{5731, 5541, 5539, 5651, 5540, 33028, IDOK, 5731}));
    EXPECT_EQ(backward, (std::vector<int>{IDOK, 33028, 5540, 5651, 5539, 5541, 5731, IDOK}));
}

namespace {

// The lines of the window, between top and bottom, on which two pictures of it differ.
std::vector<int> ChangedLines(const QImage& a, const QImage& b, int top, int bottom) {
    std::vector<int> lines;
    for (int y = std::max(top, 0); y < std::min({bottom, a.height(), b.height()}); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                lines.push_back(y);
                break;
            }
    return lines;
}

QImage Picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// The three type boxes have no text of their own: the one Tab reaches shows the focus on its row
// and no other row does; Space toggles it, and " Close " pressed with Space keeps the boxes.
TEST_F(NoticeKeys, FileAssociationsTypeBoxShowsTheFocusAndSpaceTogglesIt) {
    const int boxes[] = {5781, 5780, 5779};
    const int rowParts[][4] = {{5781, 5696, 5762, 33226}, {5780, 5698, 5764, 33228}, {5779, 5697, 5763, 33227}};
    CDialFileAssociations dlg;
    dlg.m_bAssociateCur = 1;
    dlg.m_bAssociateAni = 0;
    dlg.m_bAssociateCul = 1;
    SetModalDialogHook([&](CVtDialog& shown) {
        ASSERT_EQ(&shown, &dlg);
        Activate(dlg);
        const auto tabTo = [&](int id) {
            for (int i = 0; i < 16 && CtrlId(QApplication::focusWidget()) != id; ++i) PressOnFocus(dlg, Qt::Key_Tab);
            ASSERT_EQ(CtrlId(QApplication::focusWidget()), id);
        };
        const auto row = [&](int r) {
            QRect area;
            for (const int id : rowParts[r]) area |= dlg.GetDlgItem(id)->geometry();
            return area;
        };
        const int top = row(0).top() - 6, bottom = row(2).bottom() + 7;
        ASSERT_NO_FATAL_FAILURE(tabTo(5148));
        const QImage unfocused = Picture(&dlg);
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(boxes[r]);
            ASSERT_EQ(PressOnFocus(dlg, Qt::Key_Tab), boxes[r]);
            const std::vector<int> lines = ChangedLines(unfocused, Picture(&dlg), top, bottom);
            ASSERT_FALSE(lines.empty()) << "a focus mark is drawn";
            EXPECT_GE(lines.front(), row(r).top() - 6);
            EXPECT_LE(lines.back(), row(r).bottom() + 6) << "on the box's own row";
        }
        ASSERT_NO_FATAL_FAILURE(tabTo(5148));
        EXPECT_TRUE(ChangedLines(unfocused, Picture(&dlg), top, bottom).empty()) << "the mark goes with the focus";
        for (const int box : boxes) {
            ASSERT_EQ(PressOnFocus(dlg, Qt::Key_Tab), box);
            const int before = dlg.IsDlgButtonChecked(box);
            EXPECT_EQ(PressOnFocus(dlg, Qt::Key_Space), box);
            EXPECT_EQ(dlg.IsDlgButtonChecked(box), 1 - before) << box;
        }
        ASSERT_NO_FATAL_FAILURE(tabTo(5148));
        PressOnFocus(dlg, Qt::Key_Space);
    });
    EXPECT_EQ(dlg.DoModal(), 5148);
    EXPECT_EQ(dlg.m_bAssociateCur, 0);
    EXPECT_EQ(dlg.m_bAssociateAni, 1);
    EXPECT_EQ(dlg.m_bAssociateCul, 0);
}
