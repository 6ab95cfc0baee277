// The File Browser's list left with a name being typed, for another window and back (Ctrl+F6):
// the keyboard comes back to the list, where the user left it, and Delete and F6 act on the
// list's selection, never on the folder shown in the tree. The tree's Delete names its folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "settings/AppGlobals.h"

using namespace browsetest;

namespace {

void SwitchWindowWithCtrlF6() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_F6, Qt::ControlModifier);
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Control);
}

}  // namespace

TEST(FocusAfterWindowSwitch, ANameLeftBeingTypedGivesTheKeyboardBackToTheList) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    TestTrash trash(box.dir / "data-home");
    const fs::path shown = box.dir / "Shown";
    fs::create_directories(shown);
    for (const char* name : {"one.png", "two.png"})
        orvtest::WriteAll(shown / name, cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    orvtest::WriteText(box.dir / "elsewhere.cur", "x");

    // Another window, then the File Browser on the folder.
    ASSERT_NE(OpenFoundItems(box, {(box.dir / "elsewhere.cur").string()}), nullptr);
    CExplorerView* view = OpenBrowserWithAllSelected(box, shown, 2);
    ASSERT_NE(view, nullptr);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    CExplorerListCtrl& list = *view->List();
    ASSERT_TRUE(RunSteps(*view, [&] { return view->ShownFolder() == apptest::Q(shown) && list.FindRowByName("one.png") >= 0; }));
    QMdiArea* area = box.Frame().findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    QMdiSubWindow* browser = area->activeSubWindow();
    ASSERT_TRUE(browser && browser->isAncestorOf(view));

    // A click on one.png, F6, a new name typed and no Return.
    QAbstractItemView* items = list.CurrentView();
    const QRect one = items->visualRect(list.Model()->index(list.FindRowByName("one.png"), 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, one.center());
    ASSERT_EQ(QApplication::focusWidget(), items);
    QTest::keyClick(items, Qt::Key_F6);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "uno.png");

    // To the other window and back.
    SwitchWindowWithCtrlF6();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() && area->activeSubWindow() != browser; },
                                orvtest::kEventWaitMs));
    SwitchWindowWithCtrlF6();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == browser; }, orvtest::kEventWaitMs));
    ASSERT_TRUE(RunSteps(*view, [&] { return fs::exists(shown / "uno.png") && list.FindRowByName("uno.png") >= 0; }));
    EXPECT_EQ(QApplication::focusWidget(), items) << "the keyboard is back in the list";

    // F6 renames the list's item, not the folder.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_F6);
    auto* second = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), QStringLiteral("uno.png"));
    EXPECT_TRUE(items->isAncestorOf(second));
    QTest::keyClick(second, Qt::Key_Escape);

    // Delete asks about the list's item and trashes it alone.
    {
        ModalAnswers answers([view] { view->IdleStep(); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(answers.texts, QStringList{"Move the selected item to the Trash?"}) << answers.texts.join(" | ").toStdString();
    }
    EXPECT_FALSE(fs::exists(shown / "uno.png"));
    EXPECT_TRUE(fs::exists(shown / "two.png"));

    // The tree's Delete names the folder it would trash: Tab takes the keyboard there once the
    // window is active again after the question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget() && QApplication::activeWindow() == &box.Frame() &&
                                             QApplication::focusWidget() == items; },
                                orvtest::kEventWaitMs));
    QTest::keyClick(items, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->Tree());
    {
        ModalAnswers answers([view] { view->IdleStep(); });
        QTest::keyClick(view->Tree(), Qt::Key_Delete);
        EXPECT_EQ(answers.texts,
                  QStringList{QString::fromStdString("Move the folder '" + shown.string() + "' and everything in it to the Trash?")})
            << answers.texts.join(" | ").toStdString();
    }
    EXPECT_FALSE(fs::exists(shown));
    g_astrFoundFiles.clear();
}
