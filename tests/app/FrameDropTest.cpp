// Files dropped on the main window from the desktop's file manager: the drop events the window
// receives over its frame, its bars and its document area.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "common/EventWait.h"
#include "AppTestSupport.h"

namespace {

class FrameDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().resize(900, 700);
        box.Frame().show();
    }
    void TearDown() override { box.Stop(); }

    // A drag from outside enters `target` and, when accepted, is dropped there; whether the
    // window took it.
    static bool DragAndDrop(QWidget* target, const QMimeData& data) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    apptest::AppSandbox box;
};

}  // namespace

// Two cursor files and a folder dropped together open in the order dropped, wherever on the
// window they land; the last one opened is the active window.
TEST_F(FrameDropTest, FilesAndAFolderOpenWhereverTheyLand) {
    const QString first = box.CursorFile("drop/first.cur");
    const QString second = box.CursorFile("drop/second.ani");
    const QString folder = QFileInfo(first).absolutePath();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(folder)});

    CMainFrame& frame = box.Frame();
    const std::pair<const char*, QWidget*> targets[] = {
        {"document area", frame.MdiArea()->viewport()},
        {"frame", &frame},
        {"status bar", frame.statusBar()},
    };
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        ASSERT_TRUE(DragAndDrop(target, data));
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.OpenCount() == 3; }, orvtest::kEventWaitMs));
        ASSERT_EQ(box.DocsAt(0).size(), 1u);
        ASSERT_EQ(box.DocsAt(1).size(), 1u);
        ASSERT_EQ(box.DocsAt(3).size(), 1u);
        EXPECT_EQ(box.DocsAt(0).front()->GetPathName(), first);
        EXPECT_EQ(box.DocsAt(1).front()->GetPathName(), second);
        EXPECT_EQ(frame.ActiveChildFrame()->GetActiveDocument(), box.DocsAt(3).front());
    }
}

// Only files are taken: a dragged text or a web link is refused where it would land.
TEST_F(FrameDropTest, NoFileNoDrop) {
    QMimeData text;
    text.setText(QStringLiteral("some words"));
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("http://127.0.0.1/x.cur"))});
    EXPECT_FALSE(DragAndDrop(&box.Frame(), text));
    EXPECT_FALSE(DragAndDrop(&box.Frame(), link));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.OpenCount(), 0);
    EXPECT_TRUE(box.prompts.downloads.isEmpty());
}
