#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/OwnerDrawMenu.h"
#include "desktop/ExternalEditors.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using apptest::AppSandbox;

namespace {

// A menu item's text as the menu draws it: "&&" is one '&', a single '&' marks the mnemonic.
QString Shown(QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

}  // namespace

// Names in the menus built at run time are shown as they are written: '&' in a window title or a
// program's name is no mnemonic.
TEST(MenuNames, AmpersandsInNamesAreShownAsTyped) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);

    ASSERT_NE(box.app->OpenDocumentFile(box.CursorFile("Tom&Jerry.cur")), nullptr);
    QApplication::processEvents();
    // The Window menu, opened from the menu bar: its list of windows.
    QMenuBar* bar = frame.MenuBar();
    QAction* windowTitle = nullptr;
    for (QAction* a : bar->actions())
        if (Shown(a->text()) == QStringLiteral("Window")) windowTitle = a;
    ASSERT_NE(windowTitle, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(windowTitle).center());
    QMenu* windows = windowTitle->menu();
    ASSERT_EQ(QApplication::activePopupWidget(), windows);
    QStringList listed;
    for (QAction* a : windows->actions())
        if (a->property("mdiChild").toBool() && !a->isSeparator()) listed << Shown(a->text());
    windows->close();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].endsWith(QStringLiteral("Tom&Jerry.cur"))) << listed[0].toStdString();

    // Librarian > Open Item With: the image editors by name.
    box.app->DocManager().CloseAllDocuments();
    apptest::FlushDeletes();
    g_astrEditorNames = {QStringLiteral("Paint & Draw")};
    QMenu* openWith = apptest::MenuHolding(frame, kFirstOpenItemWithCommand);
    ASSERT_NE(openWith, nullptr);
    ASSERT_FALSE(openWith->actions().isEmpty());
    EXPECT_EQ(Shown(openWith->actions().first()->text()).section(QLatin1Char('\t'), 0, 0), QStringLiteral("Paint & Draw..."));
}
