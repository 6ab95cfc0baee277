// The keys of a dialog's radio groups, in the real New dialog as the user opens it from the main
// window: Tab stops once in each group, on its checked button, and the arrows move the choice
// inside the group.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <set>

#include "app/AppPrompts.h"
#include "common/EventWait.h"
#include "ui/DialogTemplate.h"
#include "ui/WinStyles.h"

using orv::ui::ControlOf;
using orv::ui::CtrlId;

namespace {

constexpr int kSizeRadios[] = {5941, 5940, 5939, 5586, 5588, 5589, 5571};
constexpr int kColourRadios[] = {5568, 5567, 5566, 5565, 5564};

class NewDialogKeysTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        SetPrompts(nullptr);  // the program's own chooser
    }
    void TearDown() override {
        SetPrompts(&box.prompts);
        EditorTest::TearDown();
    }
};

// The control that has the focus in `dlg`, by id (-1 when none).
int FocusId(CVtDialog& dlg) { return CtrlId(ControlOf(&dlg, QApplication::focusWidget())); }

void Key(CVtDialog& dlg, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dlg ? focus : &dlg, key, mods);
    QCoreApplication::processEvents();
}

// The radio buttons Tab stops on in one round of the dialog from where the focus is.
std::set<int> RadiosTabReaches(CVtDialog& dlg) {
    std::set<int> reached;
    for (int i = 0; i < 40; ++i) {
        Key(dlg, Qt::Key_Tab);
        if (qobject_cast<QRadioButton*>(dlg.GetDlgItem(FocusId(dlg)))) reached.insert(FocusId(dlg));
    }
    return reached;
}

int CheckedOf(CVtDialog& dlg, const int* ids, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (dlg.IsDlgButtonChecked(ids[i])) return ids[i];
    return -1;
}

}  // namespace

TEST_F(NewDialogKeysTest, TabStopsOnTheCheckedRadioOfEachGroupAndArrowsMoveInside) {
    editortest::DialogAnswers script;
    script.answers[1504] = [](CVtDialog& dlg) {
        QApplication::setActiveWindow(&dlg);
        Key(dlg, Qt::Key_S, Qt::AltModifier);  // New &Static Cursor Project
        // The link is clicked as a button's mnemonic clicks it: shown pressed a moment first.
        (void)QTest::qWaitFor([&] { return !dlg.isVisible(); }, orvtest::kEventWaitMs);
    };
    bool walked = false;
    script.answers[1489] = [&](CVtDialog& dlg) {
        QApplication::setActiveWindow(&dlg);
        const int size = CheckedOf(dlg, kSizeRadios, std::size(kSizeRadios));
        const int colour = CheckedOf(dlg, kColourRadios, std::size(kColourRadios));
        ASSERT_NE(size, -1);
        ASSERT_NE(colour, -1);
        EXPECT_EQ(RadiosTabReaches(dlg), (std::set<int>{size, colour}));

        // Back on the size group; Down moves to the next size and chooses it, Up comes back.
        for (int i = 0; i < 40 && FocusId(dlg) != size; ++i) Key(dlg, Qt::Key_Tab);
        ASSERT_EQ(FocusId(dlg), size);
        const size_t at = std::find(std::begin(kSizeRadios), std::end(kSizeRadios), size) - std::begin(kSizeRadios);
        const int next = kSizeRadios[(at + 1) % std::size(kSizeRadios)];
        Key(dlg, Qt::Key_Down);
        EXPECT_EQ(FocusId(dlg), next);
        EXPECT_EQ(CheckedOf(dlg, kSizeRadios, std::size(kSizeRadios)), next);
        EXPECT_EQ(RadiosTabReaches(dlg), (std::set<int>{next, colour})) << "the tab stop moved with the choice";
        // Tab leaves the group from its checked button: the next stop is no size radio.
        for (int i = 0; i < 40 && FocusId(dlg) != next; ++i) Key(dlg, Qt::Key_Tab);
        Key(dlg, Qt::Key_Tab);
        EXPECT_EQ(std::count(std::begin(kSizeRadios), std::end(kSizeRadios), FocusId(dlg)), 0);
        walked = true;
        editortest::PressButton(dlg, IDCANCEL);
    };
    QApplication::setActiveWindow(&box.Frame());
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.shown, (std::vector<int>{1504, 1489}));
    EXPECT_TRUE(walked);
}
