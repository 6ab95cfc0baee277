// The colour button and its pop-up: tables, keyboard and mouse selection, the reports to the
// dialog, the look of the box.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/WinStyles.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace orv::ui;

namespace {

// A dialog with a single owner-drawn button. Owner-drawn buttons get no object from the dialog
// itself, which leaves id 800 free for the colour button that ColorDialog attaches.
DialogTemplate ColorTemplate() {
    return DialogTemplate{4010, "Colours", 200, 100, {PushButton(800, "", 10, 10, 80, 14, BS_OWNERDRAW)}};
}

// The smallest dialog that uses a colour button: the member object is bound to control 800 during
// data exchange, and the colour travels between it and m_color.
class ColorDialog : public CVtDialog {
public:
    ColorDialog() : CVtDialog(ColorTemplate()) {}
    CVtColorButton m_button;
    // Colours have red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. This start
    // value lets a test see whether the button has kept or regained its first colour.
    uint32_t m_color = 0x123456;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVtDialog::DoDataExchange(pDX);
        // The button is attached first because the colour exchange below names it only by its id.
        DDX_Control(pDX, 800, m_button);
        DDX_ColorButton(pDX, 800, m_color);
    }
};

struct Report {
    // Points to a string literal, so the report needs no copy of the name.
    const char* what;
    uint32_t color;
    int id;
};

// Shows the dialog and logs what the button sends, in order, so that a test can compare the whole
// sequence of reports and not just the last one.
class ColorButtons : public ::testing::Test {
protected:
    void SetUp() override {
        dlg.Create();
        uitest::ShowActive(&dlg);
        // Builds one recorder for each signal. The inner lambda must copy the name, because the
        // parameter of the outer one is gone when the signal arrives; the fixture itself outlives
        // the connections' use.
        auto record = [this](const char* what) {
            return [this, what](uint32_t color, int id) { reports.push_back({what, color, id}); };
        };
        QObject::connect(&dlg.m_button, &CVtColorButton::colorChange, record("change"));
        QObject::connect(&dlg.m_button, &CVtColorButton::colorDropDown, record("dropdown"));
        QObject::connect(&dlg.m_button, &CVtColorButton::colorCloseUp, record("closeup"));
        QObject::connect(&dlg.m_button, &CVtColorButton::colorSelEndOk, record("ok"));
        QObject::connect(&dlg.m_button, &CVtColorButton::colorSelEndCancel, record("cancel"));
    }
    // The picker handler and the language are shared by all tests. Resetting them here works even
    // when an assertion has ended the test early.
    void TearDown() override {
        SetColorPickerHandler({});
        SetInterfaceLanguage(0);
    }
    CVtColorPopup* OpenPopup() {
        QWidget* w = dlg.m_button.GetWnd();
        // Five pixels from the right edge lies in the arrow part, which opens the pop-up. A click
        // near the left edge, such as (3, 3), runs the picker instead.
        dlg.m_button.OnClicked(QPoint(w->width() - 5, 5));
        return dlg.m_button.GetPopup();
    }
    // The centre in the pop-up's own coordinates, as the mouse events of the tests expect.
    QPoint CellCentre(CVtColorPopup* popup, int row, int column) {
        QRect r;
        popup->GetCellRect(row, column, &r);
        return r.center();
    }
    // Turns the names into strings so that comparisons go by content and not by pointer.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Report& r : reports) names.push_back(r.what);
        return names;
    }
    ColorDialog dlg;
    std::vector<Report> reports;
};

}  // namespace

TEST(ColorTables, EnglishFrenchAndHues) {
    const char* firstRow[] = {"Black", "Brown", "Dark Olive Green", "Dark Green", "Dark Teal", "Dark blue", "Indigo",
                              "Dark grey"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(EnglishColorTable()[i].name, firstRow[i]);
    // Equal blue and green with no red, which is the dark cyan that the name says.
    EXPECT_EQ(FrenchColorTable()[4].color, 0x4E4E00u);
    EXPECT_EQ(QString::fromUtf8(FrenchColorTable()[4].name), QString::fromUtf8("Cyan Fonc\xC3\xA9"));
    EXPECT_EQ(HueColorTable()[0].color, MakeColorRef(234, 71, 71));
    EXPECT_EQ(QString::fromUtf8(HueColorTable()[1].name), QString::fromUtf8("HUE = 9\xC2\xB0"));
}

TEST_F(ColorButtons, ExchangeAndFittedSize) {
    // Create has already carried m_color into the button; the next lines check the way back
    // through UpdateData(true).
    EXPECT_EQ(dlg.m_button.GetColor(), 0x123456u);
    dlg.m_button.SetColor(0x00FF00);
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.m_color, 0x00FF00u);
    EXPECT_EQ(dlg.m_button.GetWnd()->height(), 22);
    EXPECT_EQ(CtrlStyle(dlg.m_button.GetWnd()) & BS_OWNERDRAW, BS_OWNERDRAW);
    EXPECT_EQ(dlg.GetCtrlObject(800), nullptr) << "the base leaves owner-drawn buttons alone";
}

TEST_F(ColorButtons, PopupTakesTheLanguageTable) {
    // Set before the pop-up opens, so that it is built with the French table. The text of the last
    // entry stays English.
    SetInterfaceLanguage(2);
    CVtColorPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetCellName(0, 4), QString::fromUtf8("Cyan Fonc\xC3\xA9"));
    EXPECT_EQ(popup->GetCellColor(0, 4), 0x4E4E00u);
    EXPECT_EQ(popup->m_strCustomText, "More Colors...");
    EXPECT_EQ(Names(), std::vector<std::string>{"dropdown"});
    QTest::keyClick(popup, Qt::Key_Escape);
}

TEST_F(ColorButtons, DownWalksTheFirstColumnThenTheEntry) {
    CVtColorPopup* popup = OpenPopup();
    // Five rows, then the entry below the cells, which has row and column -2, then back to the
    // first cell.
    const std::pair<int, int> expected[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {-2, -2}, {0, 0}};
    for (const auto& [row, column] : expected) {
        QTest::keyClick(popup, Qt::Key_Down);
        EXPECT_EQ(popup->m_nCurRow, row);
        EXPECT_EQ(popup->m_nCurCol, column);
    }
    QTest::keyClick(popup, Qt::Key_Left);
    EXPECT_EQ(popup->m_nCurCol, 7) << "from column 0 to the last column";
    QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(popup->m_nCurCol, 0);
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_EQ(popup->m_nCurRow, -2) << "from the first row to the entry";
    QTest::keyClick(popup, Qt::Key_Escape);
}

TEST_F(ColorButtons, ClickingACellChoosesItsColour) {
    CVtColorPopup* popup = OpenPopup();
    // With 8 columns, row 1 and column 5 is table index 1 * 8 + 5 = 13, the colour expected below.
    const QPoint at = CellCentre(popup, 1, 5);
    QTest::mouseMove(popup, at);
    QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // An event sent directly is handled before the call returns, so the selection can be checked
    // on the next line.
    QApplication::sendEvent(popup, &move);
    EXPECT_EQ(popup->m_nCurRow, 1);
    EXPECT_EQ(popup->m_nCurCol, 5);
    QTest::mouseClick(popup, Qt::LeftButton, {}, at);
    // Lets the pop-up finish deleting itself; the pointer must not be used after this.
    uitest::Pump();
    EXPECT_EQ(dlg.m_button.GetColor(), EnglishColorTable()[13].color);
    EXPECT_EQ(Names(), (std::vector<std::string>{"dropdown", "closeup", "ok", "change"}));
    EXPECT_EQ(reports.back().id, 800);
    EXPECT_EQ(reports.back().color, 0xFF0000u);
    EXPECT_EQ(dlg.m_button.GetPopup(), nullptr) << "the pop-up deletes itself";
}

TEST_F(ColorButtons, ChoosingTheSameColourSendsNoChange) {
    dlg.m_button.SetColor(0x000000);
    CVtColorPopup* popup = OpenPopup();
    // Down selects the first cell, Black, which is the colour the button already has. The choice
    // is still confirmed with "ok", but no "change" follows.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    uitest::Pump();
    EXPECT_EQ(Names(), (std::vector<std::string>{"dropdown", "closeup", "ok"}));
}

TEST_F(ColorButtons, EscapeRestoresTheInitialColourEvenWhenTracking) {
    dlg.m_button.m_bTrackSelection = true;
    CVtColorPopup* popup = OpenPopup();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Right);
    // Down and Right reach row 0, column 1, and the button takes that colour before anything is
    // confirmed. The list below has no "change" for it, so tracking alone reports nothing.
    EXPECT_EQ(dlg.m_button.GetColor(), EnglishColorTable()[1].color) << "tracking follows the selection";
    QTest::keyClick(popup, Qt::Key_Escape);
    uitest::Pump();
    EXPECT_EQ(dlg.m_button.GetColor(), 0x123456u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"dropdown", "closeup", "cancel"}));
    EXPECT_EQ(reports.back().color, 0x123456u);
}

TEST_F(ColorButtons, ReleaseOutsideCancels) {
    CVtColorPopup* popup = OpenPopup();
    QTest::keyClick(popup, Qt::Key_Down);
    // A cell is already selected by key, so this shows that the place of the release decides, not
    // the selection.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(-50, -50));
    uitest::Pump();
    EXPECT_EQ(Names().back(), "cancel");
    EXPECT_EQ(dlg.m_button.GetColor(), 0x123456u);
}

TEST_F(ColorButtons, MoreColorsAndTheBodyRunThePicker) {
    int asked = 0;
    bool accept = true;
    SetColorPickerHandler([&](uint32_t initial, uint32_t* chosen, QWidget*) {
        ++asked;
        EXPECT_EQ(initial, 0x123456u);
        *chosen = 0x0A0B0C;
        // The chosen colour is filled in on both outcomes, so only the return value tells the
        // button whether to take it.
        return accept;
    });
    CVtColorPopup* popup = OpenPopup();
    // With nothing selected yet, Up goes to the last row, and Down from there reaches the entry.
    QTest::keyClick(popup, Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Down);
    ASSERT_EQ(popup->m_nCurRow, -2) << "from the last row down to the entry";
    QTest::keyClick(popup, Qt::Key_Return);
    uitest::Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg.m_button.GetColor(), 0x0A0B0Cu);

    reports.clear();
    // Back to the start colour, which the handler checks as its initial value. Setting a colour
    // from code adds no report, as the empty list below shows.
    dlg.m_button.SetColor(0x123456);
    accept = false;
    dlg.m_button.OnClicked(QPoint(3, 3));
    EXPECT_TRUE(reports.empty()) << "a cancelled picker sends nothing";
    accept = true;
    dlg.m_button.OnClicked(QPoint(3, 3));
    EXPECT_EQ(dlg.m_button.GetColor(), 0x0A0B0Cu);
    // Picking through the body sends only "dropdown", without the "closeup", "ok" and "change"
    // that a choice in the pop-up sends.
    EXPECT_EQ(Names(), std::vector<std::string>{"dropdown"});
}

TEST_F(ColorButtons, PopupStaysOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto* right = new CVtColorPopup(QPoint(screen.right() - 20, 10), 0, &dlg.m_button, 10, nullptr);
    // QRect::right() is one less than x plus width, so both sides are computed from x and width.
    EXPECT_LE(right->m_rcWindow.x() + right->m_rcWindow.width(), screen.x() + screen.width());
    EXPECT_FALSE(right->m_bShowCustom);
    right->EndSelection(false);
    const int buttonHeight = dlg.m_button.GetWnd()->height();
    auto* low = new CVtColorPopup(QPoint(10, screen.bottom() - 20), 0, &dlg.m_button, 10, nullptr);
    // The lower edge ends one button height above the requested point, so a pop-up asked for at
    // the button's lower edge does not cover the button.
    EXPECT_EQ(low->m_rcWindow.y(), screen.bottom() - 20 - buttonHeight - low->m_rcWindow.height()) << "opens above";
    EXPECT_EQ(low->m_rcWindow.width(), 150);
    EXPECT_EQ(low->m_rcWindow.height(), 96);
    low->EndSelection(false);
    uitest::Pump();
}

TEST_F(ColorButtons, BoxAndSwatch) {
    QWidget* w = dlg.m_button.GetWnd();
    dlg.m_button.SetColor(0x0000FF);
    QImage shot = uitest::Render(w);
    const int midY = 10;
    EXPECT_EQ(uitest::RefAt(shot, 10, midY), 0x0000FFu);
    // The arrow part is 20 pixels wide at 96 dpi. The swatch still covers the pixel 5 before it,
    // but no longer the one 3 before it.
    EXPECT_EQ(uitest::RefAt(shot, w->width() - 20 - 5, midY), 0x0000FFu) << "swatch up to the arrow part";
    EXPECT_NE(uitest::RefAt(shot, w->width() - 20 - 3, midY), 0x0000FFu);
    EXPECT_EQ(shot.pixelColor(w->width() - 10, 3).rgb(), GetUiGraphics().pixelColor(67 + 11, 112 + 3).rgb())
        << "the arrow cell";
    w->setEnabled(false);
    shot = uitest::Render(w);
    EXPECT_NE(uitest::RefAt(shot, 10, midY), 0x0000FFu) << "no swatch when disabled";
    // The disabled arrow comes from another cell in the same row of the graphics, at x 116 instead
    // of 67.
    EXPECT_EQ(shot.pixelColor(w->width() - 10, 3).rgb(), GetUiGraphics().pixelColor(116 + 11, 112 + 3).rgb());
}

// Written without the fixture, because the resolution must be set before the dialog is created and
// the fixture creates its dialog in SetUp.
TEST(ColorButtonDpi, At120DpiTheBoxIs24High) {
    SetScreenDpi(120, 120);
    ColorDialog dlg;
    dlg.Create();
    dlg.m_button.SetColor(0x0000FF);
    QWidget* w = dlg.m_button.GetWnd();
    const QImage shot = uitest::Render(w);
    SetScreenDpi(96, 96);
    // A box 24 high less 4 gives 20, so row 19 is the last one of the swatch. The arrow part is 23
    // wide here instead of 20.
    EXPECT_EQ(uitest::RefAt(shot, 10, 19), 0x0000FFu) << "swatch to box height 24 - 4";
    EXPECT_EQ(uitest::RefAt(shot, w->width() - 23 - 5, 10), 0x0000FFu);
    EXPECT_NE(uitest::RefAt(shot, w->width() - 23 - 3, 10), 0x0000FFu);
}
