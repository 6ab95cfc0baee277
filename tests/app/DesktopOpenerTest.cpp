// What the program hands to the desktop and the desktop does not open is said, in words that
// name it and why: web pages, pages handed over, the data folder and the help, on a desktop whose
// opener finds no program and on one without an opener, and a target that is gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <functional>

#include "AppTestSupport.h"
#include "common/DesktopWithoutOpener.h"
#include "common/EventWait.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;
using orvtest::PathOnly;
namespace fs = std::filesystem;

namespace {

// Every row expects this same cause, whether the opener fails or there is none.
const QString kNoProgram = QStringLiteral("no program of this desktop opened it");

// Both values go in with one arg call, which fills the places in a single pass, so a percent sign
// and digit inside an address is not taken for a place of its own.
QString Page(const QString& cause, const QString& address) {
    return QStringLiteral("The page could not be shown: %1.\nThe address is \"%2\".").arg(cause, address);
}

}  // namespace

// Each row gives a command, the PATH it runs under and the exact message expected; the loop at the
// end runs them one after another in the same sandbox.
TEST(DesktopOpener, WhatTheDesktopDidNotOpenIsSaid) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.prompts.realOpener = true;
    QApplication::setActiveWindow(&box.Frame());
    g_settings.BrowseExternally = 1;
    const QString failing = PathOnly::Failing(apptest::Q(box.dir / "failing"));
    // Nothing creates this folder, so a PATH naming it finds no program at all.
    const QString none = apptest::Q(box.dir / "no-opener");
    const QString page = apptest::Q(box.dir / "page.htm");
    orvtest::WriteText(box.dir / "page.htm", "<html></html>");
    QDir().mkpath(apptest::Q(box.dir / "data"));

    // The expected texts are built here, before any row runs, so the sandbox must already be
    // started when g_szDataFolder is read. The run functions hold references to the locals above
    // and are called only while those live.
    const struct Row {
        const char* command;
        QString path;  // the PATH of the desktop
        std::function<void()> run;
        QString said;
    } rows[] = {
        {"Welcome's homepage link, opener finds no program", failing,
         [&] {
             // The hook is set before the menu command because the dialog is modal: it has to
             // click the link and close the dialog while the command is still running.
             SetModalDialogHook([](CVtDialog& dlg) {
                 QTest::mouseClick(dlg.GetDlgItem(5808), Qt::LeftButton, {}, QPoint(3, 3));
                 dlg.EndDialog(IDOK);
             });
             ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32938));
             SetModalDialogHook({});
         },
         Page(kNoProgram, MakerSitePage("/index.html"))},
        {"Help > Online Support, no opener", none, [&] { ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33283)); },
         Page(kNoProgram, MakerSitePage("/support/index.html"))},
        {"Help > Online Support, opener finds no program", failing,
         [&] { ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33283)); },
         Page(kNoProgram, MakerSitePage("/support/index.html"))},
        {"Search > On the Internet, opener finds no program", failing,
         [&] {
             // The text typed here comes back in the expected address with its space as a plus:
             // "red arrow" gives q=red+arrow.
             SetModalDialogHook([](CVtDialog& dlg) {
                 dlg.SetDlgItemText(5487, QStringLiteral("red arrow"));
                 dlg.CheckDlgButton(5591, 0);
                 dlg.CheckDlgButton(5594, 1);
                 dlg.OnCommand(IDOK, 0, nullptr);
             });
             ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32923));  // Edit > Search > On the Internet
             SetModalDialogHook({});
         },
         Page(kNoProgram, QStringLiteral("https://www.picsearch.com/search.cgi?q=red+arrow"))},
        {"a web page handed over, opener finds no program", failing, [&] { box.app->OpenDocumentFile(page); },
         QStringLiteral("The file could not be shown: %1.\nThe file is \"%2\".").arg(kNoProgram, page)},
        {"an address typed, no opener", none, [&] { box.app->OpenDocumentFile("https://example.com/first"); },
         Page(kNoProgram, QStringLiteral("https://example.com/first"))},
        {"Open Application Data Folder, opener finds no program", failing,
         [&] { ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33373)); },
         QStringLiteral("The application data folder could not be shown: %1.\nThe folder is \"%2\".")
             .arg(kNoProgram, g_szDataFolder)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Lives to the end of the iteration, so it spans the wait below as well as the command
        // itself.
        PathOnly path(row.path);
        // Both Online Support rows expect the same text, so a message left from the first would
        // satisfy the second.
        box.prompts.messages.clear();
        row.run();
        // The message may come after the command has returned, so events are run until it does.
        // The size check then rules out a second message beside the right one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.prompts.messages.contains(row.said); }, orvtest::kEventWaitMs))
            << box.prompts.messages.join(" / ").toStdString();
        EXPECT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" / ").toStdString();
    }
    // g_settings is global and outlives the sandbox, so the value set above would otherwise carry
    // over into later tests of the same process.
    g_settings.BrowseExternally = 0;
}
