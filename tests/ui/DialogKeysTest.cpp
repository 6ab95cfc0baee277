// Enter, Tab, arrow and page keys of the toolkit dialog.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/DialogKeys.h"
#include "ui/UpDownControl.h"
#include "ui/VtButtons.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace orv::ui;

namespace {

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
    void SetUp() override {
        dlg = std::make_unique<uitest::RecordingDialog>(KeysTemplate());
        dlg->Create();
        uitest::ShowActive(dlg.get());
        spin = qobject_cast<CVtSpinCtrl*>(dlg->GetCtrlObject(101));
        ASSERT_NE(spin, nullptr);
        spin->SetRange(0, 255);
        spin->SetPos(37);
        edit = qobject_cast<QLineEdit*>(dlg->GetDlgItem(100));
        ASSERT_NE(edit, nullptr);
    }

    void Press(int id, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = dlg->GetDlgItem(id);
        w->setFocus();
        QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
        uitest::Pump();
    }

    std::unique_ptr<uitest::RecordingDialog> dlg;
    CVtSpinCtrl* spin = nullptr;
    QLineEdit* edit = nullptr;
};

}  // namespace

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
        EXPECT_EQ(spin->GetPos(), QString(s.expected).toInt());
    }
    spin->SetPos(255);
    Press(100, Qt::Key_PageUp);
    EXPECT_EQ(edit->text(), "255");
    Press(100, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "255");
}

TEST_F(DialogKeys, TypedNumberIsTheStartingPoint) {
    edit->setText("120");
    Press(100, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "121");
}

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
    other->setCursorPosition(0);
    Press(108, Qt::Key_Right);
    EXPECT_EQ(other->cursorPosition(), 1) << "Right reaches the edit";
    Press(108, Qt::Key_PageUp);
    EXPECT_EQ(other->text(), "abc");
}

TEST_F(DialogKeys, PageKeysOnAListAreSwallowed) {
    auto* list = qobject_cast<QListWidget*>(dlg->GetDlgItem(102));
    for (int i = 0; i < 30; ++i) list->addItem(QString::number(i));
    list->setCurrentRow(5);
    Press(102, Qt::Key_PageUp);
    EXPECT_EQ(list->currentRow(), 5);
    Press(102, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 6) << "arrows get the list's own handling";
}

TEST_F(DialogKeys, TabWrapsAndSelectsTheEditText) {
    Press(IDCANCEL, Qt::Key_Tab);
    EXPECT_EQ(dlg->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "37");
    Press(100, Qt::Key_Backtab);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(IDCANCEL));
    Press(107, Qt::Key_Tab);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(108));
}

TEST_F(DialogKeys, EnterOnAToolkitButtonSendsItsCommand) {
    Press(IDCANCEL, Qt::Key_Return);
    ASSERT_FALSE(dlg->commands.empty());
    EXPECT_EQ(dlg->commands.back(), std::make_pair(IDCANCEL, BN_CLICKED));
    EXPECT_EQ(dlg->result(), IDCANCEL);
}

TEST_F(DialogKeys, EnterElsewhereUsesTheDefaultButton) {
    Press(100, Qt::Key_Return);
    ASSERT_FALSE(dlg->commands.empty());
    EXPECT_EQ(dlg->commands.back().first, IDOK);
    EXPECT_EQ(dlg->result(), IDOK);
}

TEST_F(DialogKeys, ArrowsMoveTheRadioSelectionInsideTheGroup) {
    dlg->CheckDlgButton(103, 1);
    uitest::Pump();
    Press(103, Qt::Key_Down);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(104));
    EXPECT_EQ(dlg->IsDlgButtonChecked(104), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(103), 0);
    EXPECT_NE(std::find(dlg->commands.begin(), dlg->commands.end(), std::make_pair(104, BN_CLICKED)),
              dlg->commands.end());
    Press(104, Qt::Key_Up);
    Press(103, Qt::Key_Up);
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(105)) << "wraps inside the group, not to the static after it";
    EXPECT_EQ(dlg->IsDlgButtonChecked(105), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(103) + dlg->IsDlgButtonChecked(104), 0);
    EXPECT_EQ(CtrlStyle(dlg->GetDlgItem(105)) & WS_TABSTOP, WS_TABSTOP);
}
