// Cursor files dragged from the File Browser onto a library window: a file moved or deleted while
// it was on its way is named as gone, not as a file without cursors, and the others still arrive.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "common/SmallDisk.h"
#include "platform/QtConvert.h"
#include "common/TestSupport.h"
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
    // The library's cursor on `row` dragged onto the File Browser's list, Ctrl held at the drop
    // (a copy), the cursors written there as separate files.
    void DragCursorToBrowser(int row) {
        box.prompts.messages.clear();
        box.libPrompts.destinations = {{"", 0}};
        library->List().DeselectAll();
        library->List().SetSel(row, true);
        QWidget* port = library->List().viewport();
        const QPoint start = library->List().visualRect(library->List().model()->index(row, 0)).center();
        QTest::mousePress(port, Qt::LeftButton, {}, start);
        QTest::mouseMove(port, start + QPoint(6, 0));
        QWidget* target = browser->List()->CurrentView()->viewport();
        const QPoint over = port->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        QTest::mouseMove(port, over);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, over);
        QCoreApplication::processEvents();
    }
    // The File Browser has caught up with its folder.
    bool BrowserShows(const char* name, bool shown) {
        return QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                browser->IdleStep();
                return (browser->List()->FindRowByName(name) >= 0) == shown;
            },
            orvtest::kEventWaitMs);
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

// A picture dropped on a library window is not taken without a word: it holds no cursors.
TEST_F(FilesDroppedOnALibrary, APictureDroppedOnALibrarySaysItHoldsNoCursors) {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder + "/red.png"));
    ASSERT_TRUE(BrowserShows("red.png", true));
    Drag({"red.png"}, [] {});
    EXPECT_EQ(box.prompts.messages, QStringList{"These files hold no cursors and were not added:\nred.png"});
    EXPECT_EQ(ListNames(*library), std::vector<std::string>{"first"});
    EXPECT_FALSE(library->GetDocument()->IsModified());
}

// A library's cursor dragged (Ctrl) onto the File Browser's list of a folder that cannot take it
// (one that takes no change, a full volume): the cursor is named with the reason and nothing is
// left half written; onto a folder that takes it, it is written and listed.
TEST_F(FilesDroppedOnALibrary, CursorsDraggedOntoAFolderThatTakesNoneSayWhy) {
    const QString noChange = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    std::unique_ptr<orvtest::ReadOnlyFolder> locked;
    std::unique_ptr<testdisk::SmallDisk> disk;
    const struct Case {
        const char* failure;
        std::function<void()> make;
        QString said;
    } cases[] = {
        {"folder that takes no change",
         [&] {
             locked = std::make_unique<orvtest::ReadOnlyFolder>(orv::QStringToPath(folder));
             ASSERT_TRUE(locked->ok());
         },
         QStringLiteral("These cursors could not be written into \"%1\":\nfirst.cur (%2)").arg(folder, noChange)},
        {"full volume",
         [&] {
             disk = std::make_unique<testdisk::SmallDisk>(orv::QStringToPath(folder), 100);
             ASSERT_TRUE(disk->mounted);
             QFile filler(folder + "/filler");
             ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
             const QByteArray block(16 * 1024, 'x');
             while (filler.write(block) > 0 && filler.flush()) {
             }
             filler.close();
         },
         QStringLiteral("These cursors could not be written into \"%1\":\nfirst.cur (No space left on device)").arg(folder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        c.make();
        DragCursorToBrowser(0);
        EXPECT_EQ(box.prompts.messages, QStringList{c.said});
        EXPECT_FALSE(QFileInfo::exists(folder + "/first.cur"));
        locked.reset();
        disk.reset();
    }
    DragCursorToBrowser(0);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/first.cur"));
    EXPECT_TRUE(BrowserShows("first.cur", true));
}
