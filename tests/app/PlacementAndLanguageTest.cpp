/*
 * Checks how the stored main window position becomes a usable rectangle and how a language number
 * leads to a resource pack and help pages. The placement tests feed stored text through parsing
 * and then through the fitting against a desktop size, with no window opened. The language tests
 * first check the plain lookups, then load against a temporary program folder. That last part
 * works through globals, so the folder has to be set before a load and the results are read back
 * from globals.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "AppTestSupport.h"
#include "settings/Language.h"
#include "app/MainWindowPlacement.h"

TEST(MainWindowPlacementTest, PosTextReadsOldAndNewForms) {
    struct Case {
        QString text;
        bool ok;
        Rect r;
    };
    const Case cases[] = {
        {"0100 0080 1200 0900", true, {100, 80, 1200, 900}},
        {"-1280 0010 -0100 0700", true, {-1280, 10, -100, 700}},  // a screen left of the first
        {"12345 0080 99999 0900", true, {12345, 80, 99999, 900}},
        {"  5   6\t7 8 trailing", false, {}},  // a tab is not a separator of the stored form
        {"100 80 1200", false, {}},
        {"100 80 x 900", false, {}},
        {"", false, {}},
    };
    // The rectangle is compared after a successful parse; what a refused text leaves in it is not
    // laid down.
    for (const Case& c : cases) {
        Rect r;
        EXPECT_EQ(ParseWindowPos(c.text, r), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.left, c.r.left);
            EXPECT_EQ(r.top, c.r.top);
            EXPECT_EQ(r.right, c.r.right);
            EXPECT_EQ(r.bottom, c.r.bottom);
        }
    }
    EXPECT_EQ(FormatWindowPos({100, 80, 1200, 900}), "0100 0080 1200 0900");
    // Negative and five-digit values must survive being written and read back, since the padding
    // to four digits is a minimum width and not a limit.
    Rect back;
    ASSERT_TRUE(ParseWindowPos(FormatWindowPos({-20, -5, 300, 20000}), back));
    EXPECT_EQ(back.left, -20);
    EXPECT_EQ(back.bottom, 20000);
}

TEST(MainWindowPlacementTest, RestoreRules) {
    const Rect desktop(0, 0, 1920, 1080);
    struct Case {
        QString pos;
        int maximized;
        Rect normal;
        bool max;
    };
    // At least 5 pixels stay reachable: a top of 2000 becomes 1080 - 5 = 1075, a left of 2500
    // becomes 1920 - 5 = 1915, and a right or bottom of -800 becomes 5. The opposite edges keep
    // their stored values. Unreadable text gives the default rectangle, while the maximised flag
    // still counts. In the last row the height of 200 grows to 460, so bottom is 100 + 460 = 560.
    const Case cases[] = {
        {"0100 0080 1200 0900", 0, {100, 80, 1200, 900}, false},
        {"", 1, {5, 5, 1920, 1080}, true},
        {"garbage", 0, {5, 5, 1920, 1080}, false},
        {"0100 2000 1200 2500", 0, {100, 1075, 1200, 2500}, false},  // top below the screen
        {"2500 0100 3000 0500", 0, {1915, 100, 3000, 500}, false},
        {"-900 -900 -800 -800", 0, {-900, -900, 5, 5}, false},
        {"0100 0100 0800 0300", 1, {100, 100, 800, 560}, true},  // maximised: normal height >= 460
    };
    for (const Case& c : cases) {
        const MainWindowPlacement p = ComputeMainWindowPlacement(c.pos, c.maximized, desktop);
        EXPECT_EQ(p.maximized, c.max) << c.pos.toStdString();
        EXPECT_EQ(p.normal.left, c.normal.left) << c.pos.toStdString();
        EXPECT_EQ(p.normal.top, c.normal.top) << c.pos.toStdString();
        EXPECT_EQ(p.normal.right, c.normal.right) << c.pos.toStdString();
        EXPECT_EQ(p.normal.bottom, c.normal.bottom) << c.pos.toStdString();
    }
}

TEST(LanguageTest, AutomaticChoiceAndFileNames) {
    EXPECT_EQ(LanguageIndexForPrimary(PrimaryLanguageOf(QLocale::French)), 2);
    EXPECT_EQ(LanguageIndexForPrimary(PrimaryLanguageOf(QLocale::Czech)), 6);
    // A primary language cannot tell Croatian from Serbian, so the locale gives 23 and not 15, the
    // number whose pack is ResCro.rcc.
    EXPECT_EQ(LanguageIndexForPrimary(PrimaryLanguageOf(QLocale::Croatian)), 23) << "shares Serbian's primary";
    EXPECT_EQ(LanguageIndexForPrimary(PrimaryLanguageOf(QLocale::English)), 1);
    // A language without an entry falls back to 1, the number of English.
    EXPECT_EQ(LanguageIndexForPrimary(PrimaryLanguageOf(QLocale::Swahili)), 1);
    EXPECT_EQ(LanguagePackName(2), "ResFra.rcc");
    EXPECT_EQ(LanguagePackName(6), "") << "Czech has no pack";
    EXPECT_EQ(LanguagePackName(15), "ResCro.rcc");
    EXPECT_EQ(LanguagePackName(27), "");
    EXPECT_EQ(HtmlHelpName(6), "Main");
    EXPECT_EQ(ContextHelpName(26), "ContextUkr");
}

TEST(LanguageTest, MissingPackGivesEnglishAndHelpFallsBack) {
    orvtest::TempDir dir;
    // The trailing slash is needed because file names are appended directly.
    g_szProgramFolder = apptest::Q(dir.path()) + "/";
    QDir().mkpath(g_szProgramFolder + "help/Main");
    QFile page(g_szProgramFolder + "help/Main/How_To.htm");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    // Cleared first so that the check below speaks of this load and not an earlier one.
    g_bLanguageModuleRefused = false;
    LoadLanguage(0, QLocale::German);  // no ResGer.rcc beside the program
    EXPECT_EQ(g_nCurrentLanguage, 1);
    EXPECT_FALSE(g_bLanguageModuleRefused);
    EXPECT_EQ(g_strHtmlHelpFile, g_szProgramFolder + "help/Main");
    EXPECT_EQ(HelpPageForCommand(998), g_szProgramFolder + "help/Main/How_To.htm");
    // The test makes no index.htm, so this default page is named without having to exist.
    EXPECT_EQ(HelpPageForCommand(0), g_szProgramFolder + "help/Main/index.htm");
    EXPECT_EQ(HelpPageForCommand(4), "");

    // A pack that is not a resource file loads nothing and says nothing.
    QFile bad(g_szProgramFolder + "ResGer.rcc");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a resource file");
    // Closing writes the bytes out before the load reads the file.
    bad.close();
    LoadLanguage(5);
    EXPECT_EQ(g_nCurrentLanguage, 1);
    EXPECT_FALSE(g_bLanguageModuleRefused);
    // The global outlives the temporary folder, so it must not keep pointing there for later
    // tests.
    g_szProgramFolder.clear();
}
