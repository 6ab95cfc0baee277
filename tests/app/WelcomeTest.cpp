// The splash at start and the welcome window with its tip of the day.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "settings/AppTexts.h"
#include "notices/SplashWindow.h"
#include "notices/WelcomeDialog.h"
#include "platform/core/StringTable.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <set>

namespace {

void Click(QWidget* w) { apptest::ClickControl(w); }

class Welcome : public ::testing::Test {
protected:
    void TearDown() override { SetModalDialogHook({}); }
    apptest::SettingsSandbox sandbox;
};

}  // namespace

TEST(Tips, SixtyThreeDistinctTextsInTheirOrderAndPositionsWrap) {
    std::set<QString> texts;
    for (int i = 0; i < kTipCount; ++i) {
        ASSERT_TRUE(orv::HasString(TipStringId(i))) << i;
        texts.insert(AppText(TipStringId(i)));
    }
    EXPECT_EQ(texts.size(), 63u);
    const std::pair<int, uint32_t> cases[] = {{0, 59261}, {2, 59263}, {3, 59254}, {9, 59260}, {10, 59201},
                                              {62, 59253}, {63, 59261}, {-1, 59253}, {126 + 4, 59255}};
    for (const auto& [index, id] : cases) EXPECT_EQ(TipStringId(index), id) << index;
    EXPECT_EQ(AppText(59246), "You can customize Windows Standard cursors (press F7).");
}

TEST_F(Welcome, LastTipThenNextWrapsToTheFirst) {
    for (const auto& [stored, shown, after] : {std::tuple{62, 59253u, 1}, std::tuple{500, 59250u, 61}}) {
        g_settings.IndexOfTheTip = stored;
        QStringList seen;
        SetModalDialogHook([&](CVtDialog& dlg) {
            EXPECT_EQ(dlg.GetTemplateId(), 1392);
            seen << CurrentTipText();
            Click(dlg.GetDlgItem(5731));
            seen << CurrentTipText();
            Click(dlg.GetDlgItem(IDOK));
        });
        OnHelpWelcome(nullptr);
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[0], AppText(shown)) << stored;
        EXPECT_EQ(seen[1], AppText(TipStringId(after - 1))) << stored;
        EXPECT_EQ(g_settings.IndexOfTheTip, after) << stored;
    }
}

TEST_F(Welcome, DoNotDisplayAtStartupIsKeptAndShownTicked) {
    g_settings.ShowWelcome = 1;
    int shown = 0;
    bool tickedWhenShown = false;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ++shown;
        tickedWhenShown = dlg.IsDlgButtonChecked(33028) != 0;
        if (!tickedWhenShown) Click(dlg.GetDlgItem(33028));
        Click(dlg.GetDlgItem(IDOK));
    });
    ShowWelcomeAtStartup(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(tickedWhenShown);
    EXPECT_EQ(g_settings.ShowWelcome, 0);

    ShowWelcomeAtStartup(nullptr);
    EXPECT_EQ(shown, 1) << "no welcome at the next start";
    OnHelpWelcome(nullptr);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(tickedWhenShown) << "the Help command shows the box ticked";
    EXPECT_EQ(g_settings.ShowWelcome, 0);
}

TEST(Splash, CentredOnTopAndClosedByTheFirstKeyOrADialog) {
    ShowSplashWindow();
    QPointer<CSplashWindow> splash = GetSplashWindow();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->size(), QSize(529, 169));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(splash->pos(), QPoint((screen.width() - 529) / 2, (screen.height() - 169) / 2));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(splash->Picture().isNull());
    ShowSplashWindow();
    EXPECT_EQ(GetSplashWindow(), splash.data()) << "one splash";

    // The key still reaches its target.
    QLineEdit edit;
    edit.show();
    QTest::keyClick(&edit, Qt::Key_A);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(edit.text(), "a");
    EXPECT_FALSE(splash);
    CloseSplashWindow();  // nothing left to close

    ShowSplashWindow();
    splash = GetSplashWindow();
    ASSERT_TRUE(splash);
    QDialog dialog;
    dialog.show();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash);
}

// The four web links go to pages of the program's own web address.
TEST_F(Welcome, LinksLeadToTheProgramsWebSite) {
    QStringList targets;
    SetModalDialogHook([&](CVtDialog& dlg) {
        for (const int id : {5805, 5806, 5807, 5808})
            if (auto* link = dynamic_cast<CVtUrl*>(dlg.GetCtrlObject(id))) targets << link->m_strTarget;
        Click(dlg.GetDlgItem(IDOK));
    });
    OnHelpWelcome(nullptr);
    ASSERT_EQ(targets.size(), 4);
    const QString site = AppText(1004);
    for (const QString& target : targets) EXPECT_TRUE(target.startsWith(site + "/")) << target.toStdString();
    EXPECT_EQ(targets[3], site + "/index.html");
}

// "Do not display at startup" ticked with its key and the box closed with Esc, at the first start
// and from Help > Welcome (Alt+F1): the choice is kept, and the next start reads it.
class WelcomeAtStart : public ::testing::Test {
protected:
    void TearDown() override { SetModalDialogHook({}); }
    apptest::AppSandbox box;
};

TEST_F(WelcomeAtStart, TheCheckBoxCountsWhenTheBoxIsClosedWithEsc) {
    box.greetUser = true;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        // Only the welcome box of the start-up notices.
        for (const char* notice : {"ShowSplashScreen", "ShowWarnComponents", "ShowWarnTypes"})
            store.WriteProfileInt("prefs", notice, 0);
    }
    // Each welcome box shown: whether its check box was ticked when it came up; Alt+D then Esc.
    std::vector<bool> shownTicked;
    SetModalDialogHook([&](CVtDialog& dlg) {
        if (dlg.GetTemplateId() != 1392) {
            // Any other dialog fails the test, and is closed so that the test does not wait on it.
            ADD_FAILURE() << "dialog " << dlg.GetTemplateId() << " shown";
            static_cast<QDialog&>(dlg).reject();
            return;
        }
        QApplication::setActiveWindow(&dlg);
        QCoreApplication::processEvents();
        shownTicked.push_back(dlg.IsDlgButtonChecked(33028) != 0);
        const auto focus = [&dlg] {
            QWidget* w = QApplication::focusWidget();
            return w && w->window() == &dlg ? w : &dlg;
        };
        QTest::keyClick(focus(), Qt::Key_D, Qt::AltModifier);
        EXPECT_NE(dlg.IsDlgButtonChecked(33028) != 0, shownTicked.back()) << "Alt+D toggles the box";
        QTest::keyClick(focus(), Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
    const auto stored = [&] { return CProfileStore(box.AppIni()).GetProfileInt("prefs", "ShowWelcome", -1); };

    ASSERT_TRUE(box.Start());
    EXPECT_EQ(shownTicked, std::vector<bool>{false});
    box.Stop();
    EXPECT_EQ(stored(), 0);
    ASSERT_TRUE(box.Start());
    EXPECT_EQ(shownTicked.size(), 1u) << "no welcome at the next start";

    // Help > Welcome shows the box ticked; cleared and closed with Esc, the next start greets.
    QApplication::setActiveWindow(&box.Frame());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame(), Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(shownTicked, (std::vector<bool>{false, true}));
    box.Stop();
    EXPECT_EQ(stored(), 1);
    ASSERT_TRUE(box.Start());
    EXPECT_EQ(shownTicked.size(), 3u);
}
