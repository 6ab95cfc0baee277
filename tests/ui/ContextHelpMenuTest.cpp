// A right-click in a dialog or a property page offers "What's This?"; the help shows only when
// it is chosen. An edit keeps its own menu.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/VtPropertySheet.h"
#include "ui/WinStyles.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

using namespace orv::ui;

namespace {

const std::vector<ControlTemplate> kControls = {LText(700, "A dialog text", 10, 10, 100, 8), EditText(701, 10, 30, 80, 12)};
const uint32_t kHelpIds[] = {700, 9700, 701, 9701, 0, 0};

class OnePageSheet : public CVtPropertySheet {
public:
    OnePageSheet() : CVtPropertySheet(QStringLiteral("Preferences")) {
        page.SetHelpIds(kHelpIds);
        AddPage(&page);
    }
    CVtPropertyPage page{DialogTemplate{5003, "General", 150, 80, kControls}};
};

class ContextHelpMenu : public ::testing::Test {
protected:
    void SetUp() override {
        SetContextHelpHandler([this](QWidget*, uint32_t context, bool) { shown.push_back(context); });
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        SetContextHelpHandler({});
    }
    // A right-click on the control as the mouse gives it; the menu that opened, if any.
    static QMenu* RightClick(QWidget* control) {
        QWidget* window = control->window();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, control->mapTo(window, QPoint(3, 3)));
        uitest::Pump();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Text and edit of a dialog window, each with its help context: the text offers the menu and
    // its item shows the help; the edit shows its own menu.
    void Check(QWidget* text, QWidget* edit) {
        QMenu* menu = RightClick(text);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(shown.empty()) << "no help before the item is chosen";
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("&What's This?"));
        menu->actions().first()->trigger();
        menu->close();
        uitest::Pump();
        EXPECT_EQ(shown, std::vector<uint32_t>{9700});

        shown.clear();
        QMenu* own = RightClick(edit);
        ASSERT_NE(own, nullptr) << "the edit's menu";
        EXPECT_GT(own->actions().size(), 1) << "Cut, Copy, Paste...";
        own->close();
        uitest::Pump();
        EXPECT_TRUE(shown.empty());
    }
    std::vector<uint32_t> shown;
};

}  // namespace

TEST_F(ContextHelpMenu, DialogTextAndEdit) {
    uitest::RecordingDialog dlg(DialogTemplate{5004, "Dialog", 150, 80, kControls});
    dlg.SetHelpIds(kHelpIds);
    dlg.Create();
    uitest::ShowActive(&dlg);
    Check(dlg.GetDlgItem(700), dlg.GetDlgItem(701));
}

TEST_F(ContextHelpMenu, PropertyPageTextAndEdit) {
    OnePageSheet sheet;
    sheet.Create();
    uitest::ShowActive(&sheet);
    Check(sheet.page.GetDlgItem(700), sheet.page.GetDlgItem(701));
}
