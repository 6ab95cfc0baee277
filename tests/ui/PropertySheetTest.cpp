// Property sheets and pages: the pages' control objects, the sheet's buttons, the sheet's key
// rules, validation on OK and the Apply button.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/MessageBox.h"
#include "ui/VtEditCtrls.h"
#include "ui/VtPropertySheet.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace orv::ui;

namespace {

// The order of the controls matters. UDS_AUTOBUDDY ties spin 603 to the control before it, edit
// 602, and 605 must stay the last tab stop for the Tab test. The two statics share id -1, so tests
// tell them apart by font, which the leading "}" changes.
DialogTemplate FirstPageTemplate() {
    return DialogTemplate{
        5001,
        "General",
        200,
        120,
        {
            LText(-1, "Plain note", 10, 5, 100, 8),
            LText(-1, "}A question?", 10, 15, 150, 12),
            AutoCheckBox(600, "Option", 10, 30, 80, 10),
            ComboBoxCtrl(601, 10, 44, 80, 60, CBS_DROPDOWNLIST),
            EditText(602, 10, 60, 40, 12),
            UpDown(603, 50, 60, 10, 12, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT),
            EditText(604, 10, 78, 40, 12),
            PushButton(605, "Button", 100, 100, 50, 14),
        }};
}

// Its one control is a static, which takes no focus, so keyboard tests on this page have to start
// from a sheet button.
DialogTemplate SecondPageTemplate() {
    return DialogTemplate{5002, "Other", 150, 80, {LText(700, "Second page", 10, 10, 100, 8)}};
}

// Ties edit 604 to m_nNumber and counts the calls to OnApply, so a test can tell a refused OK from
// one that went through.
class NumberPage : public CVtPropertyPage {
public:
    NumberPage() : CVtPropertyPage(FirstPageTemplate()) {}
    int m_nNumber = 5;
    int applied = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVtPropertyPage::DoDataExchange(pDX);
        // The range check directly follows the transfer of the same control, because a failed
        // check reports against the control exchanged last. "abc" already fails in DDX_Text; "500"
        // converts and fails in DDV_MinMaxInt.
        DDX_Text(pDX, 604, m_nNumber);
        DDV_MinMaxInt(pDX, m_nNumber, 1, 100);
    }
    bool OnApply() override {
        ++applied;
        // The base class still decides the result, so counting does not change how the sheet
        // closes or applies.
        return CVtPropertyPage::OnApply();
    }
};

class TestSheet : public CVtPropertySheet {
public:
    TestSheet() : CVtPropertySheet(QStringLiteral("Properties")) {
        // Pages are added by address and remain members of the sheet, so they outlive its window
        // and can be shown again. The order of adding gives the indexes: first is 0, second is 1.
        AddPage(&first);
        AddPage(&second);
    }
    NumberPage first;
    CVtPropertyPage second{SecondPageTemplate()};
};

class PropertySheets : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes are answered with OK at once and their text is kept; a real modal box
        // would stall the test. The hook captures this fixture, so TearDown has to remove it
        // before the fixture goes away.
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
        sheet.Create();
        // The focus checks need an active window, not just a created one.
        uitest::ShowActive(&sheet);
    }
    void TearDown() override { SetMessageBoxHook({}); }
    // Gives the widget the focus before sending the key, then pumps so that any queued focus or
    // page change is done before the caller looks.
    void Press(QWidget* w, int key) {
        w->setFocus();
        QTest::keyClick(w, static_cast<Qt::Key>(key));
        uitest::Pump();
    }
    TestSheet sheet;
    QStringList messages;
};

}  // namespace

TEST_F(PropertySheets, PagesGetObjectsWhenFirstShown) {
    EXPECT_TRUE(sheet.first.IsCreated());
    EXPECT_FALSE(sheet.second.IsCreated()) << "a page never shown keeps no controls";
    EXPECT_EQ(sheet.first.GetCtrlObject(600)->GetKind(), CtrlKind::Check);
    EXPECT_EQ(sheet.first.GetCtrlObject(602)->GetKind(), CtrlKind::Edit);
    EXPECT_EQ(sheet.first.GetCtrlObject(603)->GetKind(), CtrlKind::Spin);
    // The text comes from m_nNumber's initial 5, written into the edit by the page's data exchange
    // on creation.
    EXPECT_EQ(sheet.first.GetDlgItemText(604), "5");

    // A page's push button moves right but never toward the bottom.
    const QRect templateRect = MapDialogRect(QRect(100, 100, 50, 14));
    const QRect button = sheet.first.GetDlgItem(605)->geometry();
    // The shift is 3 pixels, added after the dialog units have been converted, so it does not
    // scale with the font.
    EXPECT_EQ(button.x(), templateRect.x() + 3);
    EXPECT_EQ(button.y(), templateRect.y());

    sheet.SetActivePage(1);
    EXPECT_TRUE(sheet.second.IsCreated());
    EXPECT_EQ(sheet.second.GetCtrlObject(700)->GetKind(), CtrlKind::Static);
}

TEST_F(PropertySheets, StaticColoursOfPages) {
    QLabel* plain = nullptr;
    QLabel* title = nullptr;
    for (QWidget* w : DialogControls(&sheet.first)) {
        // Both statics carry id -1 and cannot be looked up by id, so the loop picks them out and
        // the font decides which is which.
        if (CtrlId(w) != -1) continue;
        (GetWidgetUiFont(w) == UiFont::Title ? title : plain) = qobject_cast<QLabel*>(w);
    }
    ASSERT_TRUE(plain && title);
    EXPECT_EQ(QColorToColorRef(plain->palette().color(QPalette::WindowText)), 0x333333u);
    // Colour references hold red in the lowest byte: 0x993300 is blue 0x99, green 0x33 and red 0,
    // a dark blue.
    EXPECT_EQ(QColorToColorRef(title->palette().color(QPalette::WindowText)), 0x993300u);
    const QImage shot = uitest::Render(&sheet.first);
    // The sampled point lies near the top right corner, clear of the template's controls, so it
    // shows the page's own background.
    EXPECT_EQ(uitest::RefAt(shot, shot.width() - 2, 2), 0xFFFFFFu) << "pages are white";
}

TEST_F(PropertySheets, SheetButtonsBecomeNarrowerToolkitButtons) {
    const QSize built = MapDialogRect(QRect(0, 0, 50, 14)).size();
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
        CVtWnd* object = sheet.GetCtrlObject(id);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_EQ(object->GetKind(), CtrlKind::Button);
        // The width follows the template less 4 pixels, while the height is a fixed 23 pixels
        // whatever the template's 14 units convert to.
        EXPECT_EQ(sheet.GetDlgItem(id)->width(), built.width() - 4);
        EXPECT_EQ(sheet.GetDlgItem(id)->height(), 23);
    }
    // The distance between OK and Cancel is still the full template width plus the 6-unit gap;
    // using the narrowed width here would come out 4 pixels short.
    EXPECT_EQ(sheet.GetDlgItem(IDCANCEL)->x() - sheet.GetDlgItem(IDOK)->x(),
              built.width() + DialogUnitsToPixelsX(6)) << "left edges kept";
}

// The arrows move a drop-down list's choice and Alt+Down opens it, as in a plain dialog; Page
// Down on it stays the sheet's; the arrows and Page Up step an edit with a spin control.
TEST_F(PropertySheets, ArrowKeysOnTheControlsOfAPage) {
    auto* combo = qobject_cast<QComboBox*>(sheet.first.GetDlgItem(601));
    combo->addItems({"a", "b", "c"});
    combo->setCurrentIndex(0);
    Press(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    Press(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 2);
    Press(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 1);
    // The choice stands at 1 with "c" still below it, so a Page Down that reached the list would
    // show as a change.
    Press(combo, Qt::Key_PageDown);
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    // The popup may open and close after the key event returns, hence the waiting. Escape goes to
    // the list's view because the open popup, not the combo box, takes the keys.
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); })) << "Alt+Down opens the list";
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible(); }));
    EXPECT_TRUE(sheet.isVisible()) << "Esc closed the list, not the sheet";
    EXPECT_EQ(combo->currentIndex(), 1);

    auto* spin = qobject_cast<CVtSpinCtrl*>(sheet.first.GetCtrlObject(603));
    // The keys go to edit 602 but step its buddy 603, which writes the new position back as text:
    // Page Up takes 37 to 40, then Up adds one for 41.
    spin->SetRange(0, 255);
    spin->SetPos(37);
    auto* edit = qobject_cast<QLineEdit*>(sheet.first.GetDlgItem(602));
    Press(edit, Qt::Key_PageUp);
    EXPECT_EQ(edit->text(), "40");
    Press(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "41");
}

TEST_F(PropertySheets, TabGoesThroughThePageThenTheButtons) {
    // 605 is the page's last tab stop, so Tab leaves the page for the sheet's first button. The
    // ring then runs from Cancel to the tabs and into the page at 600, passing over the two
    // statics.
    Press(sheet.first.GetDlgItem(605), Qt::Key_Tab);
    EXPECT_EQ(sheet.focusWidget(), sheet.GetDlgItem(IDOK));
    Press(sheet.GetDlgItem(IDCANCEL), Qt::Key_Tab);
    QTabBar* tabs = sheet.GetTabControl()->tabBar();
    EXPECT_EQ(sheet.focusWidget(), tabs) << "Apply is disabled: wraps to the tabs";
    Press(tabs, Qt::Key_Tab);
    EXPECT_EQ(sheet.focusWidget(), sheet.first.GetDlgItem(600));
    Press(sheet.first.GetDlgItem(600), Qt::Key_Backtab);
    EXPECT_EQ(sheet.focusWidget(), tabs);
}

// The pages turn from the keyboard wherever the focus is: Ctrl+PageDown, Ctrl+Tab, Ctrl+PageUp
// and Ctrl+Shift+Tab round the pages, the arrows on the tabs.
TEST_F(PropertySheets, PagesTurnFromTheKeyboard) {
    QTabBar* tabs = sheet.GetTabControl()->tabBar();
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        bool onTabs;
        int page;
    };
    // The rows are one sequence, each starting on the page the row before it left, so they cannot
    // be reordered alone. With two pages a second step forward wraps from 1 to 0, and a step back
    // from 0 wraps to 1. Shift+Tab is sent as Key_Backtab, the key Qt reports for it.
    const Row rows[] = {
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, false, 1},
        {"Ctrl+PageDown round", Qt::Key_PageDown, Qt::ControlModifier, false, 0},
        {"Ctrl+PageUp round", Qt::Key_PageUp, Qt::ControlModifier, false, 1},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, false, 0},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, false, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, 0},
        {"Ctrl+Tab on the tabs", Qt::Key_Tab, Qt::ControlModifier, true, 1},
        {"Left on the tabs", Qt::Key_Left, Qt::NoModifier, true, 0},
        {"Right on the tabs", Qt::Key_Right, Qt::NoModifier, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Off the tabs, the focus must start on something that can hold it: check box 600 on the
        // first page, the OK button on the second.
        QWidget* focus = row.onTabs                     ? static_cast<QWidget*>(tabs)
                         : sheet.GetActiveIndex() == 0 ? sheet.first.GetDlgItem(600)
                                                       : sheet.GetDlgItem(IDOK);
        focus->setFocus();
        QTest::keyClick(focus, static_cast<Qt::Key>(row.key), row.mods);
        uitest::Pump();
        EXPECT_EQ(sheet.GetActiveIndex(), row.page);
        // The sheet's active index and the tab widget's current index are separate values and must
        // agree after every turn.
        EXPECT_EQ(sheet.GetTabControl()->currentIndex(), row.page);
        if (row.onTabs) EXPECT_EQ(sheet.focusWidget(), tabs) << "the focus stays on the tabs";
    }
    // A page that does not validate keeps its place.
    sheet.SetActivePage(0);
    // Leaving a page runs its data exchange, and "abc" is no integer, so the turn to page 1 is
    // refused.
    sheet.first.SetDlgItemText(604, "abc");
    QWidget* edit = sheet.first.GetDlgItem(604);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_PageDown, Qt::ControlModifier);
    uitest::Pump();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
}

TEST_F(PropertySheets, OkValidatesTheActivePage) {
    // 500 is a valid integer outside 1 to 100, so the range check refuses it: one message, the
    // sheet still open and the focus back on the edit at fault.
    sheet.first.SetDlgItemText(604, "500");
    qobject_cast<QPushButton*>(sheet.GetDlgItem(IDOK))->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Please enter an integer between 1 and 100.");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.first.GetDlgItem(604), sheet.focusWidget());

    sheet.first.SetDlgItemText(604, "42");
    qobject_cast<QPushButton*>(sheet.GetDlgItem(IDOK))->click();
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_EQ(sheet.first.m_nNumber, 42);
    // A count of one after two clicks on OK shows that the refused click never reached OnApply;
    // validation comes first.
    EXPECT_EQ(sheet.first.applied, 1);
}

TEST_F(PropertySheets, InvalidPageKeepsTheFocusOnItsTab) {
    sheet.first.SetDlgItemText(604, "abc");
    // The tab widget is switched directly, as a click on a tab would do, so the sheet has to undo
    // a change already made and bring both indexes back to 0.
    sheet.GetTabControl()->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetTabControl()->currentIndex(), 0);
    // value(0) gives an empty string when no message came, so the check fails plainly instead of
    // reading past the list.
    EXPECT_EQ(messages.value(0), "Please enter an integer.");
}

TEST_F(PropertySheets, AltLetterWithoutAMnemonicIsNotTyped) {
    auto* edit = qobject_cast<QLineEdit*>(sheet.first.GetDlgItem(604));
    edit->setText("7");
    edit->setFocus();
    // No label of the page marks a mnemonic, so Alt+9 and Alt+Q match nothing; the sheet must
    // swallow them, or the edit would gain characters after its "7".
    for (const Qt::Key key : {Qt::Key_9, Qt::Key_Q}) QTest::keyClick(edit, key, Qt::AltModifier);
    uitest::Pump();
    EXPECT_EQ(edit->text(), "7");
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(PropertySheets, ApplyFollowsModifiedPages) {
    QWidget* apply = sheet.GetDlgItem(ID_APPLY_NOW);
    EXPECT_FALSE(apply->isEnabled());
    // SetModified on any page enables Apply. The click then runs OnApply, clears the page's mark
    // and disables the button again, all without closing the sheet.
    sheet.first.SetModified();
    EXPECT_TRUE(apply->isEnabled());
    qobject_cast<QPushButton*>(apply)->click();
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(sheet.first.applied, 1);
    EXPECT_FALSE(sheet.first.IsModified());
}

TEST_F(PropertySheets, PageSetCtrlTextReachesEdits) {
    // Edit 602 takes no part in NumberPage's data exchange, so the text read back can only be the
    // one set here.
    sheet.first.SetCtrlText(602, "77");
    EXPECT_EQ(sheet.first.GetDlgItemText(602), "77");
}

TEST_F(PropertySheets, ShownAgainRebuilds) {
    // Destroying the window drops the controls of the page but not the page object, which Create
    // then fills again with new control objects.
    sheet.DestroyWindow();
    EXPECT_FALSE(sheet.first.IsCreated());
    sheet.Create();
    EXPECT_NE(sheet.GetCtrlObject(IDOK), nullptr);
    EXPECT_NE(sheet.first.GetCtrlObject(600), nullptr);
}

TEST(ModelessSheet, PreferencesCaptionAndOkDestroysIt) {
    // The sheet lives on the heap because OK makes it delete itself; the QPointer turns null when
    // that happens. The page is a local that the sheet only points to, so it must survive the
    // sheet.
    QPointer<CVtModelessPropertySheet> sheet = new CVtModelessPropertySheet;
    CVtPropertyPage page(SecondPageTemplate());
    sheet->AddPage(&page);
    sheet->CreateModeless();
    EXPECT_EQ(sheet->windowTitle(), "Preferences");
    EXPECT_EQ(sheet->GetCtrlObject(IDOK), nullptr) << "its buttons stay standard";
    qobject_cast<QPushButton*>(sheet->GetDlgItem(IDOK))->click();
    // Pumping events alone does not carry out a deleteLater posted at this level, so deferred
    // deletions are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    uitest::Pump();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_FALSE(page.IsCreated());
}
