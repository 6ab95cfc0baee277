// Cursor files dragged from the File Browser onto a library window: a file moved or deleted while
// it was on its way is named as gone, not as a file without cursors, and the others still arrive.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <functional>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "editor/CursorEditorKinds.h"
#include "platform/MDIChildWnd.h"
#include "settings/AppSettings.h"

using namespace libuitest;

namespace {

class FilesDroppedOnALibrary : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        folder = apptest::Q(box.dir / "drag");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"a.cur", "b.cur"}) {
            ASSERT_FALSE(box.CursorFile(name).isEmpty());
            ASSERT_TRUE(QFile::rename(apptest::Q(box.dir / name), folder + "/" + name));
        }
        library = box.Open(box.Library("Target.cul", Named({"first"})));
        ASSERT_NE(library, nullptr);
        g_settings.ActualDir.clear();
        g_settings.ActualPath = folder;
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32908));  // File > New > File Browser
        QCoreApplication::processEvents();
        browser = dynamic_cast<CExplorerView*>(box.Frame().ActiveChildFrame()->GetActiveView());
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                browser->IdleStep();
                return browser->ShownFolder() == folder && browser->List()->Model()->rowCount() >= 2;
            },
            orvtest::kEventWaitMs));
        // Side by side, so that both are under the mouse in turn.
        auto* from = qobject_cast<QMdiSubWindow*>(browser->GetParentFrame());
        auto* to = qobject_cast<QMdiSubWindow*>(library->GetParentFrame());
        ASSERT_TRUE(from && to);
        from->showNormal();
        to->showNormal();
        const QSize area = to->mdiArea()->viewport()->size();
        from->setGeometry(0, 0, area.width() / 2 - 4, area.height());
        to->setGeometry(area.width() / 2, 0, area.width() / 2, area.height());
        QCoreApplication::processEvents();
    }
    // Clicks the first name, Ctrl+clicks the others, and drags them onto the library's list; `meanwhile`
    // runs while the mouse is on its way.
    void Drag(const std::vector<std::string>& names, const std::function<void()>& meanwhile) {
        box.prompts.messages.clear();
        QAbstractItemView* list = browser->List()->CurrentView();
        QWidget* from = list->viewport();
        const auto at = [&](const std::string& name) {
            const int row = browser->List()->FindRowByName(name);
            EXPECT_GE(row, 0) << name;
            return list->visualRect(list->model()->index(row, 0)).center();
        };
        for (size_t i = 0; i < names.size(); ++i)
            QTest::mouseClick(from, Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier, at(names[i]));
        QCoreApplication::processEvents();
        const QPoint start = at(names.front());
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QTest::mouseMove(from, start + QPoint(12, 12));
        ASSERT_TRUE(browser->List()->IsDragging());
        QWidget* target = library->List().viewport();
        const QPoint over = from->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        for (int step = 1; step <= 4; ++step) {
            if (step == 2) meanwhile();
            QTest::mouseEvent(QTest::MouseMove, from, Qt::NoButton, Qt::NoModifier, start + (over - start) * step / 4);
        }
        QTest::mouseRelease(from, Qt::LeftButton, {}, over);
        QCoreApplication::processEvents();
    }
    static QString Gone(const QString& path) {
        return QStringLiteral("'%1' is no longer there: it was moved or deleted meanwhile.").arg(path);
    }

    LibrarySandbox box;
    QString folder;
    CFileCulView* library = nullptr;
    CExplorerView* browser = nullptr;
};

}  // namespace

TEST_F(FilesDroppedOnALibrary, OneFileRemovedOnTheWayIsNamedAsGone) {
    const QString a = folder + "/a.cur";
    Drag({"a.cur"}, [&] { ASSERT_TRUE(QFile::remove(a)); });
    EXPECT_EQ(box.prompts.messages, QStringList{Gone(a)});
    EXPECT_EQ(ListNames(*library), std::vector<std::string>{"first"});
    EXPECT_FALSE(library->GetDocument()->IsModified());
}

TEST_F(FilesDroppedOnALibrary, OfTwoFilesTheOneStillThereArrives) {
    const QString b = folder + "/b.cur";
    Drag({"a.cur", "b.cur"}, [&] { ASSERT_TRUE(QFile::rename(b, apptest::Q(box.dir / "elsewhere.cur"))); });
    EXPECT_EQ(box.prompts.messages, QStringList{Gone(b)});
    std::vector<std::string> names = ListNames(*library);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "first"}));
    EXPECT_TRUE(library->GetDocument()->IsModified());
}
