// The cool bar (menu bar keys, bands, main toolbar layout, news menu), pop-up menus, owner-drawn
// menus and the frame's smaller commands, on a real main frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <functional>
#include <map>
#include <QStyleOptionMenuItem>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolButton>

#include "common/EventWait.h"
#include "AppTestSupport.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/CoolBar.h"
#include "app/DocTemplates.h"
#include "app/Heartbeat.h"
#include "app/MainFrame.h"
#include "bars/MainToolbar.h"
#include "bars/MenuBar.h"
#include "network/NewsUpdater.h"
#include "app/OrvanetApp.h"
#include "app/OwnerDrawMenu.h"
#include "bars/PopupMenus.h"
#include "bars/ToolbarCustomize.h"
#include "app/NewProjectHooks.h"
#include "app/AppPrompts.h"
#include "app/VantrelMDI.h"
#include "app/WindowSwitcher.h"
#include "image/ClipboardBlocks.h"
#include "imagedoc/DibDoc.h"
#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "platform/core/BusyCursor.h"
#include "platform/ResourceStoreQt.h"
#include "ui/DibImage.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/ToolBarEx.h"
#include "ui/WinStyles.h"

namespace {

int FirstId(const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries)
        if (!e.separator && e.id) return e.id;
    return 0;
}

int IdOf(const QAction* a) { return a ? a->property(CCommandRouter::kCommandIdProperty).toInt() : 0; }

std::vector<int> Ids(const QMenu* menu) {
    std::vector<int> ids;
    for (QAction* a : menu->actions()) ids.push_back(a->isSeparator() ? 0 : IdOf(a));
    return ids;
}

}  // namespace

TEST(PopupMenus, NumbersNameAResourceAndAPosition) {
    orv::InstallProgramResources();
    const std::pair<int, int> firsts[] = {{0, 33035}, {7, 33255}, {8, 32892}, {10, 32809}, {20, 32924},
                                          {24, 57600}, {28, 33019}, {29, 33015}, {36, 33363}, {37, 33284}};
    for (const auto& [n, id] : firsts) EXPECT_EQ(FirstId(LoadPopupEntries(n)), id) << "pop-up " << n;
    EXPECT_FALSE(LoadPopupEntries(38).empty());
    for (const int n : {39, 40, -1}) {
        EXPECT_TRUE(LoadPopupEntries(n).empty()) << n;
        EXPECT_EQ(LoadPopupMenu(n), nullptr) << n;
    }
    // A language pack's menu 1028 gives pop-ups 10 to 14; the others stay the program's.
    orv::SetLanguagePackResources([](const ResId& type, const ResId& name) -> std::optional<std::vector<uint8_t>> {
        if (!(type == ResId(RT_MENU)) || !(name == ResId(1028u))) return std::nullopt;
        const std::string text = "_a_\n  57670\tHilfe\n_b_\n  1\tx\n_c_\n  2\tx\n_d_\n  3\tx\n_e_\n  4\tx\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    });
    EXPECT_EQ(FirstId(LoadPopupEntries(10)), 57670);
    EXPECT_EQ(FirstId(LoadPopupEntries(14)), 4);
    EXPECT_EQ(FirstId(LoadPopupEntries(9)), 33127);
    EXPECT_EQ(FirstId(LoadPopupEntries(20)), 32924);
    orv::SetLanguagePackResources(nullptr);
    EXPECT_EQ(FirstId(LoadPopupEntries(10)), 32809);
}

TEST(MainToolbarLayout, TextToButtonsAndBack) {
    struct Case {
        const char* text;
        std::vector<int> codes;
    } cases[] = {
        {"00", {0}},
        {"0102F", {1, 2}},        // an odd last character is ignored
        {"1D011C", {1, 0x1C}},    // a code past the table has no button
        {"zz0A", {10}},           // nor has a pair that is no number
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseMainToolbarLayout(QString::fromLatin1(c.text)), c.codes) << c.text;
    const std::vector<int> def = ParseMainToolbarLayout(QString::fromLatin1(kDefaultMainToolbarLayout));
    ASSERT_EQ(def.size(), 27u);
    EXPECT_EQ(def.front(), 0x17);
    EXPECT_EQ(FormatMainToolbarLayout(def), QString::fromLatin1(kDefaultMainToolbarLayout));
    EXPECT_EQ(FormatMainToolbarLayout({0x15, 0x16, 0x1C, 0}), QStringLiteral("15161C00"));
    // The drop-down table.
    const std::pair<int, int> drops[] = {{57600, 24}, {33145, 20}, {32937, 21}, {32891, 8}, {32771, 9}, {32982, 10}};
    for (const auto& [command, popup] : drops) EXPECT_EQ(MainToolbarDropDownPopup(command), popup) << command;
    EXPECT_EQ(kMainToolbarButtons[0x1C].command, 32826);
    EXPECT_FALSE(MainToolbarImage(29, 0).isNull());
    EXPECT_TRUE(MainToolbarImage(30, 0).isNull());
}

TEST(OwnerDrawMenus, MarkersAndMeasures) {
    struct Case {
        const char* in;
        bool badge, bold;
        const char *text, *accel, *second;
    } cases[] = {
        {"[NEW]*Title|    Mar 5th, 2009", true, true, "Title", "", "    Mar 5th, 2009"},
        {"[NEW]Title", true, false, "Title", "", ""},
        {"*Bold\tCtrl+B", false, true, "Bold", "Ctrl+B", ""},
        {"A|b|c\tF1", false, false, "A|b", "F1", "c"},
        {"Plain", false, false, "Plain", "", ""},
        {"[NEW", false, false, "[NEW", "", ""},
    };
    for (const Case& c : cases) {
        const OwnerDrawText t = ParseOwnerDrawText(QString::fromUtf8(c.in));
        EXPECT_EQ(t.badge, c.badge) << c.in;
        EXPECT_EQ(t.bold, c.bold) << c.in;
        EXPECT_EQ(t.text, QString::fromUtf8(c.text)) << c.in;
        EXPECT_EQ(t.accelerator, QString::fromUtf8(c.accel)) << c.in;
        EXPECT_EQ(t.second, QString::fromUtf8(c.second)) << c.in;
    }
    EXPECT_FALSE(ParseOwnerDrawText(QStringLiteral("@x")).painted);
    struct Measure {
        bool separator;
        int text, dpi;
        QSize size;
    } measures[] = {
        {true, 0, 96, {50, 8}},    {true, 0, 120, {63, 8}},   {false, 600, 96, {500, 22}},
        {false, 10, 96, {100, 22}}, {false, 10, 120, {125, 26}}, {false, 0, 96, {200, 22}},
        {false, 100, 120, {185, 26}},
    };
    for (const Measure& m : measures) EXPECT_EQ(MeasureOwnerDrawItem(m.separator, m.text, m.dpi), m.size) << m.text;
    // The radio mark: a dot, black on white; 13 x 13 spans (4, 4) to (9, 9).
    const QImage dot = RadioMarkImage(13, 13);
    EXPECT_EQ(dot.pixelColor(6, 6), QColor(Qt::black));
    EXPECT_EQ(dot.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(dot.pixelColor(10, 6), QColor(Qt::white));

    // The menu manager: the first toolbar giving a command its image wins; unhooked it leaves
    // menus alone, hooked it draws the frame's menus.
    CCoolMenuManager manager;
    manager.AddToolbar({1, 0, 2}, 0);
    manager.AddToolbar({2, 3}, 10);
    EXPECT_EQ(manager.ImageOf(1), 0);
    EXPECT_EQ(manager.ImageOf(2), 1);
    EXPECT_EQ(manager.ImageOf(3), 11);
    EXPECT_EQ(manager.ImageOf(4), -1);
    QWidget frame;
    auto* menu = new QMenu(&frame);
    menu->addAction(QStringLiteral("x"));
    menu->popup(QPoint(0, 0));
    EXPECT_NE(menu->style(), OwnerDrawMenuStyle());
    menu->close();
    EXPECT_TRUE(manager.HookFrame(&frame));
    menu->popup(QPoint(0, 0));
    EXPECT_EQ(menu->style(), OwnerDrawMenuStyle());
    menu->close();
    manager.Unhook();
    EXPECT_FALSE(manager.IsHooked());
}

class CoolBarFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        frame = &box.Frame();
        frame->show();
        QApplication::setActiveWindow(frame);
        bar = frame->MenuBar();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        g_astrNewsHeadlines.clear();
        g_adwUnreadNews.clear();
        g_astrFavorites.clear();
    }
    apptest::AppSandbox box;
    CMainFrame* frame = nullptr;
    CMenuBar* bar = nullptr;
};

TEST_F(CoolBarFrame, BandsInThreeRowsAndTheirToggles) {
    CMyCoolBar* cool = frame->CoolBar();
    ASSERT_NE(cool, nullptr);
    for (const int id : {kBandMenuBar, kBandNews, kBandMainToolbar, kBandRecentlyUsed}) EXPECT_TRUE(cool->IsBandVisible(id)) << id;
    EXPECT_EQ(cool->BandChild(kBandRecentlyUsed), frame->RecentlyUsedBox());
    const std::vector<QRect> rects = cool->BandRects();
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].top(), rects[1].top()) << "menu bar and news button share the first row";
    EXPECT_LT(rects[1].top(), rects[2].top());
    EXPECT_LT(rects[2].top(), rects[3].top());

    g_bDocWindowsChanged = false;
    EXPECT_TRUE(frame->RouteCommand(33261));
    EXPECT_FALSE(cool->IsBandVisible(kBandMainToolbar));
    EXPECT_EQ(g_settings.ShowCoolBarToolbar, 0);
    EXPECT_TRUE(g_bDocWindowsChanged);
    // Without the toolbar the text modes and Customize are off.
    for (const int id : {33087, 33088, 33089, 33085}) {
        CCmdUI ui(id);
        frame->Router().updateCommand(ui);
        EXPECT_FALSE(ui.m_bEnabled) << id;
    }
    EXPECT_TRUE(frame->RouteCommand(32831));
    EXPECT_TRUE(cool->IsBandVisible(kBandMainToolbar));
    EXPECT_TRUE(frame->RouteCommand(32830));
    EXPECT_FALSE(cool->IsBandVisible(kBandRecentlyUsed));
    EXPECT_TRUE(frame->RouteCommand(33391));
    EXPECT_FALSE(cool->IsBandVisible(kBandNews));
    EXPECT_EQ(g_settings.ShowCoolBarRss, 0);

    // A right click on any band asks for the bands' menu.
    int asked = 0;
    cool->m_contextMenu = [&](const QPoint&) { ++asked; };
    for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(frame->MainToolBar())}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &event);
    }
    EXPECT_EQ(asked, 2);
    std::unique_ptr<QMenu> seven(LoadPopupMenu(7, frame));
    ASSERT_TRUE(seven);
    EXPECT_EQ(Ids(seven.get()), (std::vector<int>{33255, 33252, 33249, 0, 32831, 32830, 33391, 0, 33087, 33088, 33089, 0, 33085}));
}

// The list labels show their underlined letter and Alt with it takes the focus to the list.
TEST_F(CoolBarFrame, CustomizeToolbarListsTakeTheirLabelsKeys) {
    CToolbarCustomizeDialog dialog(frame->MainToolBar()->Buttons(), frame);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    const std::pair<Qt::Key, QWidget*> keys[] = {{Qt::Key_U, dialog.CurrentList()}, {Qt::Key_V, dialog.AvailableList()}};
    for (const auto& [key, list] : keys) {
        QTest::keyClick(&dialog, key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), list) << key;
    }
}

TEST_F(CoolBarFrame, TextModesAndACustomisedToolbarSurvivesARestart) {
    CMainToolBar* tb = frame->MainToolBar();
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->Buttons(), ParseMainToolbarLayout(QString::fromLatin1(kDefaultMainToolbarLayout)));
    EXPECT_TRUE(frame->RouteCommand(33088));
    EXPECT_EQ(tb->ButtonOf(57601)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(frame->RouteCommand(33089));
    EXPECT_EQ(tb->ButtonOf(57601)->toolButtonStyle(), Qt::ToolButtonIconOnly) << "Open shows no text when selective";
    EXPECT_EQ(tb->ButtonOf(32908)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "Browse does";
    EXPECT_TRUE(frame->RouteCommand(33087));
    EXPECT_EQ(tb->ButtonOf(32908)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(tb->ButtonOf(32908)->text(), QStringLiteral("Browse"));

    // Customize: Compile moved to the front, New Library removed, Back added; each step saved.
    CToolbarCustomizeDialog dialog(tb->Buttons());
    dialog.m_changed = [tb](const std::vector<int>& codes) {
        tb->SetButtons(codes);
        SaveMainToolbarLayout(codes);
    };
    dialog.CurrentList()->setCurrentRow(1);  // New Library
    dialog.RemoveSelected();
    for (int i = 0; i < dialog.AvailableList()->count(); ++i)
        if (dialog.AvailableList()->item(i)->data(Qt::UserRole).toInt() == 0x15) dialog.AvailableList()->setCurrentRow(i);
    dialog.CurrentList()->setCurrentRow(0);
    dialog.AddSelected();
    std::vector<int> expected = ParseMainToolbarLayout(QString::fromLatin1(kDefaultMainToolbarLayout));
    expected.erase(expected.begin() + 1);
    expected.insert(expected.begin(), 0x15);
    EXPECT_EQ(dialog.Codes(), expected);
    box.Stop();
    ASSERT_TRUE(box.StartWithoutNewProject());
    EXPECT_EQ(box.Frame().MainToolBar()->Buttons(), expected);
    EXPECT_EQ(g_settings.CoolBarText, 0) << "the text mode is kept too";
    CToolbarCustomizeDialog again(expected);
    again.Reset();
    EXPECT_EQ(again.Codes(), ParseMainToolbarLayout(QString::fromLatin1(kDefaultMainToolbarLayout)));
    EXPECT_EQ(again.AvailableList()->item(0)->data(Qt::UserRole).toInt(), 0) << "the separator is always offered";
}

TEST_F(CoolBarFrame, DropDownsAndTheNewsMenu) {
    const std::pair<int, int> firsts[] = {{57600, 57600}, {33145, 32924}, {32937, 57667}, {32891, 32892},
                                          {32771, 33127}, {32982, 32809}};
    for (const auto& [command, first] : firsts) {
        std::unique_ptr<QMenu> menu(frame->MakeToolbarDropDown(command, frame));
        ASSERT_TRUE(menu) << command;
        EXPECT_EQ(IdOf(menu->actions().value(0)), first) << command;
        EXPECT_EQ(menu->defaultAction(), menu->actions().value(0)) << command;
    }
    // The Find button's own arrow menu, filled each time it opens, owner-drawn.
    QToolButton* find = frame->MainToolBar()->ButtonOf(33145);
    ASSERT_NE(find, nullptr);
    ASSERT_NE(find->menu(), nullptr);
    for (int i = 0; i < 2; ++i) emit find->menu()->aboutToShow();
    EXPECT_EQ(Ids(find->menu()), (std::vector<int>{32924, 32922, 32923}));
    EXPECT_EQ(find->menu()->style(), OwnerDrawMenuStyle());
    {
        std::unique_ptr<QMenu> fav(frame->MakeToolbarDropDown(32891, frame));
        EXPECT_EQ(Ids(fav.get()), (std::vector<int>{32892, 32893})) << "no favorites, no separator";
        g_astrFavorites = {QStringLiteral("One|/a"), QStringLiteral("My|pic|/b")};
        fav.reset(frame->MakeToolbarDropDown(32891, frame));
        EXPECT_EQ(Ids(fav.get()), (std::vector<int>{32892, 32893, 0, 50000, 50001}));
        // A name's "|" is drawn in the name, nothing in the right-hand column: in the drop-down
        // and in the menu bar's Favorites menu (rebuilt as it opens).
        ASSERT_NE(apptest::MenuAction(*frame, 32892), nullptr);
        for (QAction* item : {fav->actions().value(4), apptest::MenuAction(*frame, 50001)}) {
            ASSERT_NE(item, nullptr);
            const OwnerDrawText drawn = ParseOwnerDrawText(item->text());
            EXPECT_EQ(drawn.text, QStringLiteral("My|pic"));
            EXPECT_EQ(drawn.second, QString());
        }
    }
    // 25 headlines give 20 items; Turn On is gone while updating is on.
    for (int i = 0; i < 25; ++i) g_astrNewsHeadlines << QStringLiteral("2009-03-05;Title %1;%2;x").arg(i).arg(100 + i);
    g_adwUnreadNews = {101};
    g_settings.RssNewsEnabled = 1;
    std::unique_ptr<QMenu> news(LoadPopupMenu(37, frame));
    ASSERT_TRUE(news);
    BuildNewsMenu(news.get());
    std::vector<int> ids = Ids(news.get());
    ASSERT_EQ(ids.size(), 26u);
    EXPECT_EQ(ids[0], 33284);
    EXPECT_EQ(ids[1], 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ids[static_cast<size_t>(2 + i)], kNewsItemFirst + i);
    EXPECT_EQ(std::vector<int>(ids.begin() + 22, ids.end()), (std::vector<int>{0, 33392, 33394, 33395}));
    EXPECT_TRUE(news->actions()[3]->text().startsWith(QStringLiteral("[NEW]Title 1|    Mar 5")));
    EXPECT_FALSE(news->actions()[2]->text().startsWith(QStringLiteral("[NEW]")));
    g_astrNewsHeadlines.clear();
    g_settings.RssNewsEnabled = 0;
    news.reset(LoadPopupMenu(37, frame));
    BuildNewsMenu(news.get());
    EXPECT_EQ(Ids(news.get()), (std::vector<int>{33284, 0, 33393, 33394, 33395}));
    // The news button: its images, and a drop-down before the news is configured asks for it.
    frame->SetNewsButtonImage(3);
    EXPECT_EQ(frame->CoolBar()->NewsButton()->Image(), 3);

    // The balloon: shown under the button with the asked text; a click opens the news menu soon
    // when the news is configured (the proxy's question: NewsTest).
    CNewsBalloon* balloon = frame->NewsBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    frame->SetNewsBalloonText(56031);
    frame->ShowNewsBalloon();
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->Text().startsWith(QStringLiteral("RSS news")));
    g_settings.RssNewsConfigured = 1;
    g_nNewsMenuCountdown = 0;
    QTest::mouseClick(balloon, Qt::LeftButton);
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(g_nNewsMenuCountdown, 1);
    g_nNewsMenuCountdown = 0;
    g_settings.RssNewsConfigured = 0;
}

TEST_F(CoolBarFrame, MenuBarKeys) {
    ASSERT_GE(bar->ButtonCount(), 5);
    const int last = bar->ButtonCount() - 1;
    QWidget* target = frame;
    QTest::keyPress(target, Qt::Key_Alt);
    QTest::keyRelease(target, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackButton);
    EXPECT_EQ(bar->HotButton(), 0);
    QTest::keyClick(target, Qt::Key_Right);
    EXPECT_EQ(bar->HotButton(), 1);
    QTest::keyClick(target, Qt::Key_Left);
    QTest::keyClick(target, Qt::Key_Left);
    EXPECT_EQ(bar->HotButton(), last) << "Left wraps to the last";
    QTest::keyClick(target, Qt::Key_Right);
    EXPECT_EQ(bar->HotButton(), 0) << "Right wraps to the first";
    QTest::keyClick(target, Qt::Key_Q);  // no mnemonic: a beep, still in button mode
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackButton);
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackNone);
    QTest::keyClick(target, Qt::Key_F10);
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackButton);
    QTest::keyClick(target, Qt::Key_F10);
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackNone);
    // Alt held for a click is no menu key.
    QTest::keyPress(target, Qt::Key_Alt);
    QTest::mouseClick(frame->MdiArea()->viewport(), Qt::LeftButton, Qt::AltModifier);
    QTest::keyRelease(target, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackNone);

    // Alt+F opens File.
    QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(bar->TrackingState(), CMenuBar::kTrackPopup);
    EXPECT_EQ(bar->HotButton(), 0);
    QMenu* file = bar->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, orvtest::kEventWaitMs));
    file->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->TrackingState() == CMenuBar::kTrackNone; }, orvtest::kEventWaitMs));
    EXPECT_EQ(bar->MapAccelerator(QLatin1Char('w')), bar->MapAccelerator(QLatin1Char('W')));
}

TEST_F(CoolBarFrame, ClickOnTheOpenMenusTitleClosesIt) {
    QAction* title = bar->actions().value(0);
    ASSERT_NE(title, nullptr);
    QMenu* file = title->menu();
    ASSERT_NE(file, nullptr);
    const QPoint at = bar->actionGeometry(title).center();
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, orvtest::kEventWaitMs));
    // The hand moves a little while the button is down, as the window system reports once the
    // drop-down lets the mouse go.
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseMove(bar, at + QPoint(1, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(1, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->TrackingState() == CMenuBar::kTrackNone; }, orvtest::kEventWaitMs));
    // The bar still opens it with the next click.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, orvtest::kEventWaitMs));
    file->close();
}

TEST_F(CoolBarFrame, WindowsMaximisedListedAndSwitchedInActivationOrder) {
    QMdiArea* area = frame->MdiArea();
    std::vector<QMdiSubWindow*> w;
    for (int i = 0; i < 3; ++i) {
        auto* inner = new QWidget;
        inner->setWindowTitle(QStringLiteral("W%1").arg(i));
        w.push_back(area->addSubWindow(inner));
        w.back()->show();
        area->setActiveSubWindow(w.back());
    }
    // The order of activation is W2, W1, W0.
    CWindowSwitcher& switcher = frame->WindowSwitcher();
    EXPECT_TRUE(frame->RouteCommand(33026));
    EXPECT_EQ(area->activeSubWindow(), w[1]);
    switcher.OnCtrlReleased();
    EXPECT_TRUE(frame->RouteCommand(33026));
    EXPECT_EQ(area->activeSubWindow(), w[2]) << "Ctrl+Tab, release, Ctrl+Tab returns";
    EXPECT_TRUE(frame->RouteCommand(33026));
    EXPECT_TRUE(frame->RouteCommand(33026));
    EXPECT_NE(area->activeSubWindow(), w[2]) << "holding Ctrl walks on";

    QMenu menu;
    menu.addAction(QStringLiteral("Cascade"));
    FillWindowMenu(&menu, area);
    FillWindowMenu(&menu, area);  // rebuilt, not appended twice
    QStringList texts;
    for (QAction* a : menu.actions())
        if (a->property("mdiChild").toBool() && !a->isSeparator()) texts << a->text();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("&1  ")));
    int checked = 0;
    for (QAction* a : menu.actions()) checked += a->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    // A maximised child's icon and buttons sit on the menu bar, once.
    area->activeSubWindow()->showMaximized();
    bar->UpdateMdiButtons();
    EXPECT_TRUE(bar->IsChildMaximized());
    ASSERT_NE(bar->cornerWidget(Qt::TopRightCorner), nullptr);
    EXPECT_TRUE(bar->cornerWidget(Qt::TopRightCorner)->isVisible());
    EXPECT_EQ(area->activeSubWindow()->contentsMargins().top(), 0) << "no title bar of its own";
    area->activeSubWindow()->showNormal();
    bar->UpdateMdiButtons();
    EXPECT_FALSE(bar->IsChildMaximized());
    EXPECT_EQ(bar->cornerWidget(Qt::TopRightCorner), nullptr);
    EXPECT_EQ(CMdiChildButtons::ButtonSize(96), QSize(16, 13));
    EXPECT_EQ(CMdiChildButtons::ButtonSize(120), QSize(20, 17));
}

// A picture and a cursor window, the cursor window active; each window's menus as the bar shows
// them while it is the active one.
class TwoDocumentWindows : public CoolBarFrame {
protected:
    void SetUp() override {
        CoolBarFrame::SetUp();
        area = frame->MdiArea();
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString png = apptest::Q(box.dir / "picture.png");
        ASSERT_TRUE(image.save(png));
        picture = FrameOf(box.app->OpenDocumentFile(png));
        cursor = FrameOf(box.app->OpenDocumentFile(box.CursorFile("pointer.cur")));
        ASSERT_TRUE(picture && cursor);
        for (QMdiSubWindow* w : {picture, cursor}) {
            area->setActiveSubWindow(w);
            QApplication::processEvents();
            menus[w] = Titles();
        }
        ASSERT_NE(menus[picture], menus[cursor]) << "the two kinds have menus of their own";
    }
    static QMdiSubWindow* FrameOf(CDocument* doc) {
        CView* view = doc ? doc->GetFirstView() : nullptr;
        return view ? view->GetParentFrame() : nullptr;
    }
    QStringList Titles() const {
        QStringList titles;
        for (QAction* a : bar->actions()) titles << a->text();
        return titles;
    }
    // The window is the active one, shown, and the bar holds its menus.
    void ExpectActive(QMdiSubWindow* w, const char* how) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == w; }, orvtest::kEventWaitMs)) << how;
        EXPECT_FALSE(w->isMinimized()) << how;
        EXPECT_EQ(Titles(), menus[w]) << how;
    }
    QMdiArea* area = nullptr;
    QMdiSubWindow* picture = nullptr;
    QMdiSubWindow* cursor = nullptr;
    std::map<QMdiSubWindow*, QStringList> menus;
};

// Minimised by its own title-bar button, by its system menu or by the menu bar's button while it
// is maximised, the active window hands the activation to the window beneath.
TEST_F(TwoDocumentWindows, MinimisingTheActiveWindowActivatesTheNextOne) {
    const auto titleBarOption = [](QMdiSubWindow* w) {
        QStyleOptionTitleBar option;
        option.initFrom(w);
        option.subControls = QStyle::SC_All;
        option.titleBarFlags = w->windowFlags();
        option.titleBarState = w->windowState();
        const int border = w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
        const int height = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, w);
        option.rect = QRect(border, border, w->width() - 2 * border, height - border);
        return option;
    };
    const auto clickTitleBar = [&](QMdiSubWindow* w, QStyle::SubControl control) {
        const QStyleOptionTitleBar option = titleBarOption(w);
        const QPoint at = w->style()->subControlRect(QStyle::CC_TitleBar, &option, control, w).center();
        QTest::mouseMove(w, at);
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"its own minimise button", [&] { clickTitleBar(cursor, QStyle::SC_TitleBarMinButton); }},
        {"its system menu",
         [&] {
             clickTitleBar(cursor, QStyle::SC_TitleBarSysMenu);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             for (QAction* a : menu->actions())
                 if (a->text().remove('&') == QStringLiteral("Minimize"))
                     QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
             if (menu->isVisible()) menu->close();
         }},
        {"the menu bar's button",
         [&] {
             cursor->showMaximized();
             frame->StartTimer();  // the heartbeat puts the buttons on the bar
             ASSERT_TRUE(QTest::qWaitFor([&] { return bar->cornerWidget(Qt::TopRightCorner) != nullptr; }, orvtest::kEventWaitMs));
             auto* buttons = qobject_cast<CMdiChildButtons*>(bar->cornerWidget(Qt::TopRightCorner));
             ASSERT_NE(buttons, nullptr);
             QTest::mouseClick(buttons, Qt::LeftButton, {}, buttons->Rects()[1].center());
         }},
    };
    for (const auto& [how, minimise] : ways) {
        cursor->showNormal();
        picture->showNormal();
        area->setActiveSubWindow(cursor);
        QApplication::processEvents();
        ASSERT_EQ(Titles(), menus[cursor]) << how;
        minimise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return cursor->isMinimized(); }, orvtest::kEventWaitMs)) << how;
        ExpectActive(picture, how);
        EXPECT_TRUE(picture->windowState() & Qt::WindowActive) << how << ": its title shows it";
    }
    frame->StopTimer();
    // With no other window shown, the minimised window stays the active one.
    picture->showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == picture; }, 500));
}

// A minimised window chosen from the Window list (by Alt+W and its number, or a click on it), or
// reached with Ctrl+F6, is restored and takes the menu bar; the windows are arranged anew.
TEST_F(TwoDocumentWindows, AMinimisedWindowChosenIsRestoredAndActive) {
    const auto windowMenu = [&]() -> QAction* {
        for (QAction* a : bar->actions())
            if (a->text() == QStringLiteral("&Window")) return a;
        return nullptr;
    };
    const auto cursorItem = [&](QMenu* menu) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->property("mdiChild").toBool() && a->text().contains(QStringLiteral("pointer"))) return a;
        return nullptr;
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Alt+W and its number",
         [&] {
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : frame, Qt::Key_W, Qt::AltModifier);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* item = cursorItem(menu);
             ASSERT_NE(item, nullptr);
             const QChar digit = item->text().at(1);
             QTest::keyClick(menu, Qt::Key(Qt::Key_0 + digit.digitValue()));
         }},
        {"a click on its item",
         [&] {
             QAction* title = windowMenu();
             ASSERT_NE(title, nullptr);
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
             QMenu* menu = title->menu();
             ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, orvtest::kEventWaitMs));
             QAction* item = cursorItem(menu);
             ASSERT_NE(item, nullptr);
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
         }},
        {"Ctrl+F6",
         [&] {
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : frame, Qt::Key_F6, Qt::ControlModifier);
             QTest::keyRelease(focus ? focus : frame, Qt::Key_Control);
         }},
    };
    for (const auto& [how, choose] : ways) {
        cursor->showMinimized();
        area->setActiveSubWindow(picture);
        QApplication::processEvents();
        ASSERT_EQ(Titles(), menus[picture]) << how;
        g_bDocWindowsChanged = false;
        choose();
        ExpectActive(cursor, how);
        EXPECT_TRUE(g_bDocWindowsChanged) << how;
    }
}

TEST_F(CoolBarFrame, PasteAsANewImageKeepsTheAlpha) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    const auto newestImage = [&]() -> CDibDoc* {
        const std::vector<CDocument*> docs = box.DocsAt(kTplImage);
        return docs.empty() ? nullptr : dynamic_cast<CDibDoc*>(docs.back());
    };
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_TRUE(frame->RouteCommand(32896));
    ASSERT_NE(newestImage(), nullptr);
    EXPECT_EQ(newestImage()->m_nBitCount, 32) << "another program's picture keeps its alpha";
    auto* data = new QMimeData;
    const std::vector<uint8_t> block = EncodeDib32Block(orv::ui::QImageToDib(image, true));
    data->setData(g_cfDib32, QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    const size_t before = box.DocsAt(kTplImage).size();
    EXPECT_TRUE(frame->RouteCommand(33065)) << "a Paste nothing else takes";
    ASSERT_EQ(box.DocsAt(kTplImage).size(), before + 1);
    EXPECT_EQ(newestImage()->m_nBitCount, 32);
    EXPECT_GE(frame->minimumWidth(), 200);
    EXPECT_GE(frame->minimumHeight(), 100);
}

// The news button: a click opens the latest news page, or asks about the news first; only its
// arrow opens the news menu.
TEST_F(CoolBarFrame, NewsButtonClickOpensTheLatestNews) {
    CNewsButton* button = frame->CoolBar()->NewsButton();
    ASSERT_NE(button, nullptr);
    const int middle = button->height() / 2;
    EXPECT_TRUE(button->IsOnArrow(QPoint(button->width() - 3, middle)));
    EXPECT_FALSE(button->IsOnArrow(QPoint(3, middle)));
    g_settings.RssNewsConfigured = 1;
    box.prompts.external.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, middle));
    EXPECT_EQ(box.prompts.external, QStringList{AppText(1004) + "/news/news.php"});
    // Before the news is configured, the question about it.
    g_settings.RssNewsConfigured = 0;
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        dlg.EndDialog(IDCANCEL);
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, middle));
    SetModalDialogHook({});
    EXPECT_EQ(shown, std::vector<int>{1527});
}

// Typed in the Recently Used box: a bare name opens in the current open folder, a relative path
// is refused; a chosen entry whose file has gone is offered for removal.
TEST_F(CoolBarFrame, RecentlyUsedBoxOpensTypedNamesAndForgetsGoneFiles) {
    const QString folder = apptest::Q(box.dir / "open");
    const QString cursor = box.CursorFile("open/typed.cur");
    g_settings.CurrentOpenDirectory = folder;
    QComboBox* combo = frame->RecentlyUsedBox();
    QLineEdit* edit = combo->lineEdit();
    // Keys go where the keyboard sends them: to the box, which holds the focus.
    const auto typeAndEnter = [&](const QString& text) {
        combo->setFocus();
        edit->clear();
        QTest::keyClicks(combo, text);
        QTest::keyClick(combo, Qt::Key_Return);
    };
    typeAndEnter(QStringLiteral("typed.cur"));
    ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    EXPECT_EQ(box.DocsAt(kTplStaticCursor)[0]->GetPathName(), cursor);
    EXPECT_EQ(edit->text(), cursor);

    // A full path opens, once, also when it is already an entry of the list.
    const QString other = box.CursorFile("elsewhere/full.cur");
    g_astrRecentlyUsed = {other};
    frame->FillRecentlyUsedCombo();
    typeAndEnter(other);
    ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 2u);
    EXPECT_EQ(box.DocsAt(kTplStaticCursor)[1]->GetPathName(), other);

    box.prompts.messages.clear();
    typeAndEnter(QStringLiteral("open/typed.cur"));
    EXPECT_EQ(box.prompts.messages, QStringList{AppText(55486)});

    // A web page's address without its scheme, shown outside: the desktop gets it whole.
    g_settings.BrowseExternally = 1;
    box.prompts.external.clear();
    typeAndEnter(QStringLiteral("www.example.com/page.htm"));
    EXPECT_EQ(box.prompts.external, QStringList{"http://www.example.com/page.htm"});
    g_settings.BrowseExternally = 0;

    const QString gone = apptest::Q(box.dir / "gone.cur");
    g_astrRecentlyUsed = {gone, cursor};
    frame->FillRecentlyUsedCombo();
    ASSERT_GE(combo->findText(gone), 0);
    box.prompts.messages.clear();
    box.prompts.messageYesNoAnswer = kIdNo;
    ASSERT_TRUE(apptest::ChooseFromDropDown(combo, gone));
    EXPECT_EQ(box.prompts.messages, QStringList{AppFormat(55068, {gone})});
    EXPECT_EQ(g_astrRecentlyUsed.size(), 2);
    box.prompts.messageYesNoAnswer = kIdYes;
    ASSERT_TRUE(apptest::ChooseFromDropDown(combo, gone));
    EXPECT_EQ(g_astrRecentlyUsed, QStringList{cursor});
    EXPECT_EQ(combo->findText(gone), -1);
    EXPECT_TRUE(box.prompts.asked.filter("notfound").isEmpty()) << "no new cursor offered for it";
}

// Messages shown as the program shows them, each recorded.
class ShownMessages : public apptest::ScriptedPrompts {
public:
    int Message(const QString& text, uint32_t flags) override {
        messages << text;
        return CAppPrompts::Message(text, flags);
    }
};

// A key that closes a window ends there. Each modal window is closed with Enter as a keyboard
// delivers it: the press to the window, the release to where the focus is once it has gone (the
// box); a window that keeps coming back is closed with Escape after the third time.
TEST_F(CoolBarFrame, EnterThatClosesAWindowDoesNotActOnTheRecentlyUsedBox) {
    QComboBox* combo = frame->RecentlyUsedBox();
    const QString folder = apptest::Q(box.dir / "open");
    box.CursorFile("open/typed.cur");
    g_settings.CurrentOpenDirectory = folder;
    ShownMessages shown;
    SetPrompts(&shown);
    SetMessageBoxHook({});
    QObject pending;  // the answering steps go with it
    int closed = 0;
    bool waiting = false;
    QPointer<QWidget> shownBefore;
    std::function<void()> closeNext = [&] {
        if (!waiting) return;
        QWidget* modal = QApplication::activeModalWidget();
        // A window is answered once it is up and running its loop.
        if (!modal || modal != shownBefore) {
            shownBefore = modal;
            QTimer::singleShot(10, &pending, closeNext);
            return;
        }
        shownBefore = nullptr;
        QWidget* focus = modal->focusWidget() ? modal->focusWidget() : modal;
        if (++closed >= 3) {
            QTest::keyClick(focus, Qt::Key_Escape);
            return;
        }
        QTimer::singleShot(10, &pending, closeNext);
        QTest::keyPress(focus, Qt::Key_Return);
        QTest::keyRelease(combo, Qt::Key_Return);
    };
    const auto typeInBox = [&](const QString& text) {
        combo->setFocus();
        combo->lineEdit()->clear();
        QTest::keyClicks(combo, text);
    };
    // A relative path: the message, closed by one Enter.
    typeInBox(QStringLiteral("open/typed.cur"));
    waiting = true;
    QTimer::singleShot(10, &pending, closeNext);
    QTest::keyClick(combo, Qt::Key_Return);
    waiting = false;
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(shown.messages, QStringList{AppText(55486)});
    // Help > About closed with Enter opens nothing of what the box holds.
    typeInBox(QStringLiteral("typed.cur"));
    closed = 0;
    waiting = true;
    QTimer::singleShot(10, &pending, closeNext);
    EXPECT_TRUE(apptest::ChooseMenuCommand(*frame, 57664));
    waiting = false;
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(box.DocsAt(kTplStaticCursor).empty());
    SetPrompts(&box.prompts);
}

// With the caret in the Recently Used box, the Edit menu's Cut, Copy, Paste and Delete act on
// its text.
TEST_F(CoolBarFrame, EditCommandsActOnTheRecentlyUsedBoxWithTheCaret) {
    QComboBox* combo = frame->RecentlyUsedBox();
    QLineEdit* edit = combo->lineEdit();
    combo->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    struct Case {
        int id;
        const char* text;
        const char* clipboard;
    } const cases[] = {{32835, "abcdef", "abc"}, {32838, "def", "abc"}, {33067, "xyzdef", "xyz"}, {32843, "def", "xyz"}};
    for (const Case& c : cases) {
        edit->setText(QStringLiteral("abcdef"));
        edit->setSelection(0, 3);
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        EXPECT_TRUE(apptest::ChooseMenuCommand(*frame, c.id)) << c.id << " is grey";
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.id;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.clipboard)) << c.id;
    }
    EXPECT_TRUE(box.DocsAt(kTplImage).empty()) << "no picture pasted";
}

// A right click on a document window's bar opens pop-up 5, on a plain bar pop-up 6; their Hide
// is reachable where a window handles it.
TEST_F(CoolBarFrame, ToolbarRightClickOpensItsHidePopup) {
    const auto rightClick = [&](QWidget* bar) {
        std::vector<int> ids;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ids = Ids(menu);
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar, &event);
        return ids;
    };
    CSkinnedToolBar skinned(frame);
    CEmbeddedToolBar plain(frame);
    skinned.show();
    plain.show();
    EXPECT_EQ(rightClick(&skinned), std::vector<int>{33008});
    EXPECT_EQ(rightClick(&plain), std::vector<int>{33009});
}

// Choices of a kind show a dot in the menus, not a tick.
TEST_F(CoolBarFrame, ChoicesShowADot) {
    struct Probe : QMenu {
        using QMenu::initStyleOption;
    };
    std::unique_ptr<QMenu> menu(LoadPopupMenu(7, frame));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    // The menu's own items, drawn as a menu draws them.
    Probe probe;
    probe.addActions(menu->actions());
    int dots = 0;
    for (QAction* a : probe.actions()) {
        const int id = IdOf(a);
        if (id < 33087 || id > 33089) continue;
        QStyleOptionMenuItem option;
        probe.initStyleOption(&option, a);
        EXPECT_EQ(option.checkType, QStyleOptionMenuItem::Exclusive) << id;
        EXPECT_EQ(option.checked, id == 33087 + g_settings.CoolBarText) << id;
        ++dots;
    }
    EXPECT_EQ(dots, 3);
}

// Windows of other kinds take their own menus; each kind's pop-ups are made once, so switching
// back and forth adds none.
TEST_F(CoolBarFrame, SwitchingMenusKeepsNoOldPopups) {
    const auto popups = [&] { return bar->findChildren<QMenu*>().size(); };
    const QString png = apptest::Q(box.dir / "pic.png");
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    qsizetype first = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(box.app->OpenDocumentFile(png), nullptr);
        QApplication::processEvents();
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
        QApplication::processEvents();
        if (i == 0) first = popups();
    }
    apptest::FlushDeletes();
    EXPECT_EQ(popups(), first);
}

// The browser window's address box selects the whole address when it takes the focus, and lets
// go of the selection when it loses it.
TEST_F(CoolBarFrame, AddressBoxSelectsItsTextOnFocus) {
    ASSERT_TRUE(frame->RouteCommand(32907));
    auto* browser = dynamic_cast<CBrowserDocMDI*>(frame->ActiveChildFrame());
    ASSERT_NE(browser, nullptr);
    QLineEdit* box = browser->AddressBox();
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("https://example.com/page"));
    box->deselect();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
    EXPECT_EQ(box->selectedText(), box->text());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &out);
    EXPECT_FALSE(box->hasSelectedText());
}

// A dialog that comes up while the busy cursor shows (a question while a document opens) shows
// the arrow; the busy cursor is back once it goes.
TEST_F(CoolBarFrame, DialogsOverTheBusyCursorShowTheArrow) {
    BeginBusyCursor(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        QDialog dialog(frame);
        dialog.setModal(true);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        dialog.hide();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EndBusyCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Ctrl+J: the chosen image opens, its folder becomes the import folder, and notice 1373 follows
// (until its box says not to).
TEST_F(CoolBarFrame, NewCursorFromImageOpensTheImageThenItsNotice) {
    const QString png = apptest::Q(box.dir / "imports" / "pic.png");
    QDir().mkpath(QFileInfo(png).path());
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    box.prompts.openFilesAnswer = {png};
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        dlg.CheckDlgButton(33028, 1);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    QTest::keyClick(frame, Qt::Key_J, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_EQ(g_settings.CurrentImportDirectory, QFileInfo(png).path());
    EXPECT_EQ(shown, std::vector<int>{1373});
    // Ticked: the next image comes without it.
    box.app->DocManager().CloseAllDocuments();
    apptest::FlushDeletes();
    EXPECT_TRUE(frame->RouteCommand(32905));
    QApplication::processEvents();
    SetModalDialogHook({});
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(g_settings.ShowNewFromImageInfo, 0);
}

// New Cursor Project from Clipboard: offered for the program's own block alone (nothing decoded
// to know it), and its project-type question's "do not ask again" is kept.
TEST_F(CoolBarFrame, NewFromClipboardTakesTheProgramsBlockAndKeepsTheTick) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    auto* data = new QMimeData;
    const std::vector<uint8_t> block = EncodeDib32Block(orv::ui::QImageToDib(image, true));
    data->setData(g_cfDib32, QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    CCmdUI ui(32904);
    frame->Router().updateCommand(ui);
    EXPECT_TRUE(ui.m_bEnabled);
    g_settings.ChooseInitialCursorType = 1;
    NewProjectDialogHooks hooks = GetNewProjectDialogHooks();
    hooks.chooseProjectType = [](int& type, bool& dontAsk) {
        type = 0;
        dontAsk = true;
        return true;
    };
    SetNewProjectDialogHooks(hooks);
    SetPrompts(nullptr);  // the program's own question, answered by the chooser above
    EXPECT_TRUE(frame->RouteCommand(32904));
    SetPrompts(&box.prompts);
    hooks.chooseProjectType = {};
    SetNewProjectDialogHooks(hooks);
    EXPECT_EQ(g_settings.ChooseInitialCursorType, 0);
    EXPECT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    QGuiApplication::clipboard()->clear();
    CCmdUI empty(32904);
    frame->Router().updateCommand(empty);
    EXPECT_FALSE(empty.m_bEnabled);
}

TEST_F(CoolBarFrame, FavoritesButtonAddsTheActiveDocument) {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString png = apptest::Q(box.dir / "fav.png");
    ASSERT_TRUE(picture.save(png));
    ASSERT_NE(box.app->OpenDocumentFile(png), nullptr);
    QToolButton* button = frame->MainToolBar()->ButtonOf(32891);
    ASSERT_NE(button, nullptr);
    int asked = 0;
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (dialog.GetTemplateId() == 1201) ++asked;
        static_cast<QDialog&>(dialog).reject();
    });
    // The button's own part, not its arrow.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    SetModalDialogHook({});
    EXPECT_EQ(asked, 1) << "Add Favorite asked for the picture's window";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no favorites menu";
}

// Names with "|" in the menus the frame draws: the Window menu's entry of a document, opened from
// the menu bar, and File > Open Recent show the whole name, with nothing in the right-hand column.
TEST_F(CoolBarFrame, NamesWithABarAreDrawnWhole) {
    const QString path = box.CursorFile("left | right.cur");
    ASSERT_NE(box.app->OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    QAction* windowTitle = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("&Window")) windowTitle = a;
    ASSERT_NE(windowTitle, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(windowTitle).center());
    QMenu* window = windowTitle->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, orvtest::kEventWaitMs));
    QStringList drawn;
    for (QAction* a : window->actions())
        if (a->property("mdiChild").toBool() && !a->isSeparator()) {
            const OwnerDrawText t = ParseOwnerDrawText(a->text());
            drawn << t.text + u'#' + t.second;
        }
    window->close();
    EXPECT_EQ(drawn, QStringList{QStringLiteral("&1  left | right.cur#")});

    QAction* recent = apptest::MenuAction(*frame, 33900);
    ASSERT_NE(recent, nullptr);
    const OwnerDrawText t = ParseOwnerDrawText(recent->text());
    EXPECT_TRUE(t.text.endsWith(QStringLiteral("left | right.cur"))) << t.text.toStdString();
    EXPECT_EQ(t.second, QString());
}

// The Window list numbers the windows in the order they were opened and checks the active one:
// Alt+W and a number pressed twice lands on the same window both times.
TEST_F(TwoDocumentWindows, TheWindowListKeepsItsNumbers) {
    QMdiSubWindow* third = FrameOf(box.app->OpenDocumentFile(box.CursorFile("third.cur")));
    ASSERT_NE(third, nullptr);
    const auto listed = [&](QMenu* menu) {
        QStringList items;
        for (QAction* a : menu->actions())
            if (a->property("mdiChild").toBool() && !a->isSeparator())
                items << a->text().section(QStringLiteral("  "), 0, 0) + (a->isChecked() ? "*" : "") + " " +
                             a->text().section(QStringLiteral("  "), 1);
        return items;
    };
    const auto openWindowList = [&]() -> QMenu* {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : frame, Qt::Key_W, Qt::AltModifier);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    area->setActiveSubWindow(third);
    QApplication::processEvents();
    const QString names[] = {picture->windowTitle(), cursor->windowTitle(), third->windowTitle()};
    QMdiSubWindow* const windows[] = {picture, cursor, third};
    int active = 3;
    for (const int press : {1, 1, 3, 2, 2, 0}) {
        SCOPED_TRACE(press);
        QMenu* menu = openWindowList();
        ASSERT_NE(menu, nullptr);
        const QStringList items = listed(menu);
        ASSERT_EQ(items.size(), 3) << items.join(" | ").toStdString();
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(items[k].startsWith(QStringLiteral("&%1%2 ").arg(k + 1).arg(k + 1 == active ? "*" : "")))
                << items.join(" | ").toStdString();
            EXPECT_TRUE(items[k].endsWith(names[k])) << items[k].toStdString();
        }
        if (press == 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
            break;
        }
        QTest::keyClick(menu, Qt::Key(Qt::Key_0 + press));
        EXPECT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == windows[press - 1]; }, orvtest::kEventWaitMs));
        active = press;
    }
}
