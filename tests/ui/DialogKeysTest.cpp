// Enter, Tab, arrow and page keys of the toolkit dialog.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/ClosingKeyGuard.h"
#include "ui/DialogKeys.h"
#include "ui/UpDownControl.h"
#include "ui/VtButtons.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTest>

#include <functional>

using namespace orv::ui;

namespace {

// The order of this list matters. The spin has UDS_AUTOBUDDY, so it pairs with the control just
// before it, which must stay edit 100. The list order is also the Tab order the tests expect.
// WS_GROUP on 103 opens the radio group of 103 to 105, and static 106 follows it to show that
// arrows do not leave the group. Edit 108 has no spin behind it and serves as the counterexample
// to edit 100.
DialogTemplate KeysTemplate() {
    return DialogTemplate{
        4002,
        "Keys",
        220,
        160,
        {
            EditText(100, 10, 10, 50, 12),
            UpDown(101, 60, 10, 10, 12, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            ListBoxCtrl(102, 10, 30, 60, 50),
            AutoRadioButton(103, "First", 100, 10, 80, 10, WS_GROUP),
            AutoRadioButton(104, "Second", 100, 22, 80, 10),
            AutoRadioButton(105, "Third", 100, 34, 80, 10),
            LText(106, "Note", 100, 46, 80, 8),
            AutoCheckBox(107, "Option", 100, 60, 80, 10),
            EditText(108, 100, 75, 50, 12),
            DefPushButton(IDOK, "OK", 100, 130, 50, 14),
            PushButton(IDCANCEL, "Cancel", 160, 130, 50, 14),
        }};
}

class DialogKeys : public ::testing::Test {
protected:
    // Each test starts from a shown, active dialog with the spin at 37 in the range 0 to 255. A
    // failed ASSERT here ends the setup, and the framework then skips the test body, so the tests
    // use both pointers without checking them.
    void SetUp() override {
        dlg = std::make_unique<uitest::RecordingDialog>(KeysTemplate());
        dlg->Create();
        uitest::ShowActive(dlg.get());
        spin = qobject_cast<CVtSpinCtrl*>(dlg->GetCtrlObject(101));
        ASSERT_NE(spin, nullptr);
        // The range comes before the position so that 37 is set against the limits the tests count
        // on.
        spin->SetRange(0, 255);
        spin->SetPos(37);
        edit = qobject_cast<QLineEdit*>(dlg->GetDlgItem(100));
        ASSERT_NE(edit, nullptr);
    }

    // Sets the focus on the control first, so every press starts from the named control wherever
    // an earlier key left the focus. Pending events are processed before it returns, so callers
    // can check results at once. The id must exist in the template, as the widget is used without
    // a null check.
    void Press(int id, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = dlg->GetDlgItem(id);
        w->setFocus();
        QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
        uitest::Pump();
    }

    // The dialog is owned here, while the two pointers below are only borrowed from it and must
    // not be used after it is gone.
    std::unique_ptr<uitest::RecordingDialog> dlg;
    CVtSpinCtrl* spin = nullptr;
    QLineEdit* edit = nullptr;
};

}  // namespace

// Page keys go to the next multiple of ten instead of adding ten: 37 becomes 40, not 47, and then
// 50. Arrow keys move by one. The steps form a chain, each starting from the value the previous
// one left, so reordering them changes the expected texts.
TEST_F(DialogKeys, PageAndArrowKeysStepTheSpinAfterTheEdit) {
    EXPECT_EQ(edit->text(), "37");
    struct Step {
        int key;
        const char* expected;
    } steps[] = {{Qt::Key_PageUp, "40"}, {Qt::Key_PageUp, "50"}, {Qt::Key_PageDown, "40"}, {Qt::Key_Up, "41"},
                 {Qt::Key_Down, "40"}};
    for (const Step& s : steps) {
        Press(100, s.key);
        EXPECT_EQ(edit->text(), s.expected);
        EXPECT_EQ(edit->selectedText(), s.expected) << "the new text is selected";
        // The edit's text and the spin's own position are compared separately, because a step has
        // to update both.
        EXPECT_EQ(spin->GetPos(), QString(s.expected).toInt());
    }
    // At the upper limit both keys leave 255 standing: the value neither passes the range nor
    // wraps round to 0.
    spin->SetPos(255);
    Press(100, Qt::Key_PageUp);
    EXPECT_EQ(edit->text(), "255");
    Press(100, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "255");
}

TEST_F(DialogKeys, TypedNumberIsTheStartingPoint) {
    // This changes the text only, after the setup put the spin at 37. A step taken from that
    // earlier position would give 38, so 121 proves that the typed text is read first.
    edit->setText("120");
    Press(100, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "121");
}

// Checks the step arithmetic without a dialog. Results are held inside inclusive limits: 250 would
// go up to 260 and stops at 255, and 7 stays 7 when it is the lower limit. Below zero the expected
// values fit division that truncates toward zero: -35 / 10 is -3, one more is -2, hence -20 for
// Page Up, while one less is -4, hence -40 for Page Down.
TEST(DialogKeysRule, SpinPositionSteps) {
    struct Case {
        int pos, lower, upper, key, expected;
    } cases[] = {
        {37, 0, 255, Qt::Key_PageUp, 40},    {40, 0, 255, Qt::Key_PageUp, 50},    {250, 0, 255, Qt::Key_PageUp, 255},
        {255, 0, 255, Qt::Key_PageUp, 255},  {5, 0, 255, Qt::Key_PageDown, 0},    {0, 0, 255, Qt::Key_PageDown, 0},
        {-35, -100, 100, Qt::Key_PageDown, -40}, {-35, -100, 100, Qt::Key_PageUp, -20}, {7, 7, 9, Qt::Key_Down, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepSpinPosition(c.pos, c.lower, c.upper, c.key), c.expected) << c.pos << " key " << c.key;
}

TEST_F(DialogKeys, EditWithoutSpinKeepsItsKeys) {
    QLineEdit* other = qobject_cast<QLineEdit*>(dlg->GetDlgItem(108));
    other->setText("abc");
    // The cursor starts at the front so that Right has a character to move over.
    other->setCursorPosition(0);
    Press(108, Qt::Key_Right);
    EXPECT_EQ(other->cursorPosition(), 1) << "Right reaches the edit";
    // With no spin after this edit there is nothing to step, so Page Up must leave the text alone.
    Press(108, Qt::Key_PageUp);
    EXPECT_EQ(other->text(), "abc");
}

TEST_F(DialogKeys, PageKeysOnAListAreSwallowed) {
    auto* list = qobject_cast<QListWidget*>(dlg->GetDlgItem(102));
    for (int i = 0; i < 30; ++i) list->addItem(QString::number(i));
    // Row 5 of 30 leaves room in both directions. From row 0 an unmoved selection would prove
    // nothing, since Page Up has nowhere to go there.
    list->setCurrentRow(5);
    Press(102, Qt::Key_PageUp);
    EXPECT_EQ(list->currentRow(), 5);
    Press(102, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 6) << "arrows get the list's own handling";
}

TEST_F(DialogKeys, TabWrapsAndSelectsTheEditText) {
    // Cancel is the last control of the template and the edit the first, so Tab has to wrap
    // forward here and Backtab has to wrap back over the same edge.
    Press(IDCANCEL, Qt::Key_Tab);
    EXPECT_EQ(dlg->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "37");
    Press(100, Qt::Key_Backtab);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(IDCANCEL));
    // A step in the middle of the list, where no wrapping is involved.
    Press(107, Qt::Key_Tab);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(108));
}

TEST_F(DialogKeys, EnterOnAToolkitButtonSendsItsCommand) {
    // Cancel is not the default button, so a result of IDCANCEL shows that Enter follows the
    // focused button and not the default one.
    Press(IDCANCEL, Qt::Key_Return);
    // The fatal check keeps back() from being called on an empty vector.
    ASSERT_FALSE(dlg->commands.empty());
    EXPECT_EQ(dlg->commands.back(), std::make_pair(IDCANCEL, BN_CLICKED));
    EXPECT_EQ(dlg->result(), IDCANCEL);
}

TEST_F(DialogKeys, EnterElsewhereUsesTheDefaultButton) {
    // The focus is in an edit, which has no command of its own for Enter, so the default button OK
    // answers. Only the id is compared, which leaves the notification code open.
    Press(100, Qt::Key_Return);
    ASSERT_FALSE(dlg->commands.empty());
    EXPECT_EQ(dlg->commands.back().first, IDOK);
    EXPECT_EQ(dlg->result(), IDOK);
}

// The three radios share one place in the Tab round: the checked one, or the first when none is
// checked. The spin and the static text are no stops at all, so seven stops remain.
TEST_F(DialogKeys, TabStopsOnceInARadioGroupOnItsCheckedButton) {
    // The controls Tab reaches in one round from the list.
    const auto round = [&] {
        std::vector<int> reached;
        dlg->GetDlgItem(102)->setFocus();
        // Eight presses for seven stops: the last press reaches the first stop again, which shows
        // that the round closes. It also leaves the focus on the group's radio.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            uitest::Pump();
            reached.push_back(CtrlId(dlg->focusWidget()));
        }
        return reached;
    };
    EXPECT_EQ(round(), (std::vector<int>{103, 107, 108, IDOK, IDCANCEL, 100, 102, 103})) << "none checked: the first";
    dlg->CheckDlgButton(104, 1);
    uitest::Pump();
    EXPECT_EQ(round(), (std::vector<int>{104, 107, 108, IDOK, IDCANCEL, 100, 102, 104}));
    // The round before ended on 104, so that radio still has the focus. Down then checks 105, and
    // the next round must stop there.
    QTest::keyClick(dlg->GetDlgItem(104), Qt::Key_Down);
    uitest::Pump();
    EXPECT_EQ(round(), (std::vector<int>{105, 107, 108, IDOK, IDCANCEL, 100, 102, 105})) << "the stop follows the arrows";
}

// A tab stop that cannot hold the focus (a picture its dialog draws, a hidden or disabled
// control) is passed over both ways, as the platform's dialogs do.
TEST(DialogTabStops, TabPassesOverStopsThatCannotTakeTheFocus) {
    // Each entry pairs a label for failure messages with a change that makes a control unable to
    // take the focus.
    const std::pair<const char*, std::function<void(QWidget*)>> cases[] = {
        {"no focus", [](QWidget* w) { w->setFocusPolicy(Qt::NoFocus); }},
        {"hidden", [](QWidget* w) { w->hide(); }},
        {"disabled", [](QWidget* w) { w->setEnabled(false); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // A new dialog for each case, so that one change cannot carry over into the next.
        uitest::RecordingDialog dlg(DialogTemplate{4005,
                                                   "Stops",
                                                   200,
                                                   80,
                                                   {PushButton(200, "One", 10, 10, 50, 14),
                                                    PushButton(201, "", 70, 10, 50, 14, BS_OWNERDRAW),
                                                    AutoCheckBox(202, "Two", 10, 30, 50, 10),
                                                    DefPushButton(IDOK, "OK", 140, 60, 50, 14)}});
        dlg.Create();
        uitest::ShowActive(&dlg);
        // The change is made after the dialog is shown, so it acts on a control that is already on
        // screen.
        make(dlg.GetDlgItem(201));
        dlg.GetDlgItem(200)->setFocus();
        // Control 201 lies between 200 and 202 in the template. Tab must go from 200 straight to
        // 202, and Shift+Tab from there straight back to 200.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        uitest::Pump();
        EXPECT_EQ(CtrlId(dlg.focusWidget()), 202);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        uitest::Pump();
        EXPECT_EQ(CtrlId(dlg.focusWidget()), 200);
    }
}

// An arrow key in a radio group does three things that are checked here: it moves the focus, moves
// the check mark, and reports a click for the newly checked button.
TEST_F(DialogKeys, ArrowsMoveTheRadioSelectionInsideTheGroup) {
    dlg->CheckDlgButton(103, 1);
    uitest::Pump();
    Press(103, Qt::Key_Down);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(104));
    EXPECT_EQ(dlg->IsDlgButtonChecked(104), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(103), 0);
    // The whole list is searched, since the click need not be the last command recorded.
    EXPECT_NE(std::find(dlg->commands.begin(), dlg->commands.end(), std::make_pair(104, BN_CLICKED)),
              dlg->commands.end());
    // The first Up goes back from 104 to 103, the top of the group. The second has no radio above
    // it and must wrap to 105.
    Press(104, Qt::Key_Up);
    Press(103, Qt::Key_Up);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(105)) << "wraps inside the group, not to the static after it";
    EXPECT_EQ(dlg->IsDlgButtonChecked(105), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(103) + dlg->IsDlgButtonChecked(104), 0);
    // The tab stop style has to move along with the check mark, so that Tab later enters the group
    // at this button.
    EXPECT_EQ(CtrlStyle(dlg->GetDlgItem(105)) & WS_TABSTOP, WS_TABSTOP);
}

// Static texts with mnemonics: what they show and where Alt+letter takes the focus.
namespace {

// Four labels as the template stores them, each over the same place in its own dialog.
DialogTemplate LabelTemplate(const char* text, uint32_t extra) {
    return DialogTemplate{4003, "Labels", 160, 60,
                          {LText(-1, text, 10, 10, 80, 10, extra), EditText(100, 10, 24, 60, 12),
                           DefPushButton(IDOK, "OK", 100, 40, 50, 14)}};
}

// Returns the picture by value, so it stays valid after the local dialog is destroyed.
QImage RenderLabel(const char* text, uint32_t extra) {
    uitest::RecordingDialog dlg(LabelTemplate(text, extra));
    dlg.Create();
    // The label has the id -1, which does not identify a single control, so it is found by
    // position: it must stay first in the template.
    QWidget* label = DialogControls(&dlg).front();
    return uitest::Render(label);
}

// The rows in which two pictures differ.
std::vector<int> DifferingRows(const QImage& a, const QImage& b) {
    // Each row is listed once and in rising order, because the inner loop stops at the first
    // differing pixel. The front and back entries are therefore the top and bottom of the
    // differing area. Both pictures must have the same size, which the caller asserts beforehand.
    std::vector<int> rows;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

}  // namespace

// Prefix processing turns "&Name:" into "Name:" with a line under the N, and "A && B" into "A &
// B". SS_NOPREFIX switches it off, so the ampersand stays visible.
TEST(StaticMnemonics, LabelsDrawTheirTextAsTheTemplateMeansIt) {
    // The reference is the literal text the label should show, drawn without prefix processing.
    struct Case {
        const char* text;
        uint32_t extra;
        const char* shown;
        bool underline;
    } cases[] = {
        {"Hello", 0, "Hello", false},
        {"&Name:", 0, "Name:", true},
        {"A && B", 0, "A & B", false},
        {"&Name:", SS_NOPREFIX, "&Name:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QImage image = RenderLabel(c.text, c.extra);
        const QImage reference = RenderLabel(c.shown, SS_NOPREFIX);
        ASSERT_EQ(image.size(), reference.size());
        const std::vector<int> rows = DifferingRows(image, reference);
        if (!c.underline) {
            // Without an underline the label must match the literal text pixel for pixel.
            EXPECT_TRUE(rows.empty());
            continue;
        }
        // Only the underline under the letter: a thin band, everything above it alike.
        ASSERT_FALSE(rows.empty());
        // At most three rows may differ, and the next check wants them below the top third: in a
        // picture 18 rows high they must start at row 7 or later. A shifted or altered text would
        // differ over more rows.
        EXPECT_LE(rows.back() - rows.front(), 2);
        EXPECT_GT(rows.front(), reference.height() / 3);
    }
}

TEST(StaticMnemonics, AltLetterFocusesTheNextTabStopAfterTheLabel) {
    uitest::RecordingDialog dlg(DialogTemplate{
        4004,
        "Mnemonics",
        220,
        120,
        {
            LText(-1, "&Name:", 10, 10, 40, 9),
            EditText(100, 60, 8, 80, 12),
            LText(110, "&Size:", 10, 26, 40, 9),
            EditText(101, 60, 24, 80, 12, WS_DISABLED),
            EditText(102, 150, 24, 40, 12),
            LText(-1, "&Go to:", 10, 42, 40, 9),
            PushButton(103, "Run", 60, 40, 50, 14),
            LText(-1, "&Keep", 10, 58, 40, 9, SS_NOPREFIX),
            EditText(104, 60, 56, 80, 12),
            DefPushButton(IDOK, "OK", 100, 100, 50, 14),
        }});
    dlg.Create();
    uitest::ShowActive(&dlg);
    // The focus starts behind all the labels, so Alt+N has to search the whole dialog and not just
    // the controls after the current one.
    dlg.GetDlgItem(104)->setFocus();
    auto* name = qobject_cast<QLineEdit*>(dlg.GetDlgItem(100));
    name->setText("Arrow");
    struct Step {
        Qt::Key key;
        int focused;
    } steps[] = {
        {Qt::Key_N, 100},  // the edit after the label, its text selected
        {Qt::Key_S, 102},  // a disabled control is passed over
        {Qt::Key_G, 103},  // a button takes the focus and is not pressed
        {Qt::Key_K, 103},  // no mnemonic without prefix processing
    };
    // Each key is sent to the control the previous step focused. Alt+K therefore expects 103
    // again, which means that the focus has not moved.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focused);
        QTest::keyClick(QApplication::focusWidget(), s.key, Qt::AltModifier);
        uitest::Pump();
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(s.focused));
        if (s.focused == 100) {
            EXPECT_EQ(name->selectedText(), "Arrow");
        }
    }
    // Reaching the button by its label's letter must only focus it, so no click may have been
    // recorded.
    EXPECT_EQ(std::count(dlg.commands.begin(), dlg.commands.end(), std::make_pair(103, BN_CLICKED)), 0);
    EXPECT_TRUE(dlg.isVisible());
}

// A text a dialog sets at run time holds a name or a value: the static shows it as it stands,
// while the template's own mnemonics keep working.
TEST(StaticMnemonics, TextsSetAtRunTimeShowAsTheyStand) {
    // Only the text and style of label 120 vary. The "&Name:" label stays the same, to test
    // whether its mnemonic survives the change of the other text.
    const auto dialogWith = [](const char* text, uint32_t extra) {
        return DialogTemplate{4006,
                              "Names",
                              160,
                              60,
                              {LText(-1, "&Name:", 10, 10, 40, 9), EditText(100, 60, 8, 80, 12),
                               LText(120, text, 10, 26, 140, 10, extra), DefPushButton(IDOK, "OK", 100, 40, 50, 14)}};
    };
    // The same visible text, as a template writes it.
    uitest::RecordingDialog reference(dialogWith("x && y &&z", 0));
    reference.Create();
    for (const char* before : {"", "&Label:"}) {
        SCOPED_TRACE(before);
        uitest::RecordingDialog dlg(dialogWith(before, 0));
        dlg.Create();
        uitest::ShowActive(&dlg);
        // Read as template text, this string would lose its single ampersands. It must read back
        // unchanged and look like the reference, whose doubled ampersands draw as single ones.
        dlg.SetDlgItemText(120, QStringLiteral("x & y &z"));
        EXPECT_EQ(dlg.GetDlgItemText(120), QStringLiteral("x & y &z"));
        EXPECT_EQ(uitest::Render(dlg.GetDlgItem(120)), uitest::Render(reference.GetDlgItem(120)));
        // Starting on OK makes the later move to edit 100 visible.
        dlg.GetDlgItem(IDOK)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        uitest::Pump();
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(100)) << "the template's mnemonic still works";
    }
}

TEST(DialogMnemonics, RadioTakesTheFocusAndUnmatchedLettersOnlyBeep) {
    uitest::RecordingDialog dlg(DialogTemplate{
        4005,
        "Radios",
        220,
        120,
        {
            EditText(100, 10, 8, 80, 12),
            AutoRadioButton(103, "&First", 100, 10, 80, 10, WS_GROUP),
            AutoRadioButton(104, "&Second", 100, 22, 80, 10),
            AutoRadioButton(105, "&Third", 100, 34, 80, 10),
            LText(106, "Note", 100, 46, 80, 8),
            DefPushButton(IDOK, "OK", 100, 100, 50, 14),
        }});
    dlg.Create();
    uitest::ShowActive(&dlg);
    dlg.CheckDlgButton(103, 1);
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(100));
    edit->setText("12");
    edit->setFocus();
    // None of the three keys is a mnemonic here. E does occur in "Second" and "Note", but no
    // ampersand stands before it, so it must not count. The text, the focus and the dialog itself
    // have to stay as they were.
    for (const Qt::Key key : {Qt::Key_9, Qt::Key_Q, Qt::Key_E}) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        uitest::Pump();
    }
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(dlg.focusWidget(), edit);
    EXPECT_TRUE(dlg.isVisible());

    // Alt+T checks Third and moves the focus to it: Down then wraps to First.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    uitest::Pump();
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(105));
    EXPECT_EQ(dlg.IsDlgButtonChecked(105), 1);
    // Third is the last radio of the group, so Down goes back to First instead of on to the static
    // text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    uitest::Pump();
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(103));
    EXPECT_EQ(dlg.IsDlgButtonChecked(103), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(105), 0);
}

// The rest of a key that closed a window (its repeats while held, its release) never reaches
// the window that comes up under it; a key pressed there stays whole.
TEST(ClosingKeyGuard, TheRestOfAClosingKeyStaysOutOfTheWindowBeneath) {
    // The guard has to be in place before the key press that closes a window, or it could not know
    // which key to hold back.
    InstallClosingKeyGuard();
    class Recorder : public QWidget {
    public:
        QStringList seen;

    protected:
        // Repeats are recorded apart from real presses, so a failure shows which part of the key
        // got through.
        void keyPressEvent(QKeyEvent* e) override { seen << (e->isAutoRepeat() ? "repeat" : "press"); }
        void keyReleaseEvent(QKeyEvent*) override { seen << "release"; }
    };
    Recorder beneath;
    beneath.setFocusPolicy(Qt::StrongFocus);
    beneath.show();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The message box is a child of the window beneath but lives on the stack. It is destroyed
        // at the end of each pass, before its parent, so it is not deleted twice.
        QDialog message(&beneath);
        auto* ok = new QPushButton(QStringLiteral("OK"), &message);
        // Return closes the box through this default button, while Escape uses the dialog's
        // built-in reject, so both ways of closing are covered.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &message, &QDialog::accept);
        message.show();
        // Only the press is sent, not a full click: the key is still down when the box closes. The
        // repeat and the release that follow belong to that same press.
        QTest::keyPress(&message, key);
        ASSERT_FALSE(message.isVisible()) << key;
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&beneath, &repeat);
        QTest::keyRelease(&beneath, key);
        EXPECT_TRUE(beneath.seen.isEmpty()) << key << ": " << beneath.seen.join(' ').toStdString();
        // The release above ended the held key, so a new click of the same key must arrive
        // complete, with press and release.
        QTest::keyClick(&beneath, key);
        EXPECT_EQ(beneath.seen, QStringList({"press", "release"})) << key;
        beneath.seen.clear();
    }
}
