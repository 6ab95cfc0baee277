// The bars of the dock column keep their pictures whole while the column has room: hiding and
// showing the main toolbar with its key must not leave the Colors bar cut off under Scale 1:1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QTest>

#include "common/EventWait.h"
#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/CoolBar.h"
#include "tools/ui/ColorBar.h"
#include "tools/ui/PreviewBar.h"

namespace {

QRect InFrame(QWidget* frame, QWidget* w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); }

QDockWidget* DockOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(p)) return dock;
    return nullptr;
}

TEST(DockColumn, ColorsBarStaysWholeAfterTheToolbarKeyTwice) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame* frame = &box.Frame();
    frame->resize(1000, 1000);  // as much room as the screen gives
    frame->show();
    QApplication::setActiveWindow(frame);
    QCoreApplication::processEvents();
    CColorBar* colors = frame->ColorBar();
    ASSERT_NE(colors, nullptr);
    ASSERT_NE(frame->PreviewBar(), nullptr);
    QDockWidget* preview = DockOf(frame->PreviewBar());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colors->height() == CColorBar::kHeight; }, orvtest::kEventWaitMs))
        << "the column has room for the whole bar: " << colors->height();
    const bool toolbarShown = frame->CoolBar()->IsBandVisible(kBandMainToolbar);

    for (int press = 1; press <= 4; ++press) {
        const int top = InFrame(frame, colors).top();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QTest::keyClick(target, Qt::Key_F9);
        const bool shown = toolbarShown == (press % 2 == 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->CoolBar()->IsBandVisible(kBandMainToolbar) == shown; }, orvtest::kEventWaitMs))
            << "F9 press " << press << " toggles the main toolbar";
        // The column moves with the toolbar's row, then settles.
        EXPECT_TRUE(QTest::qWaitFor([&] { return InFrame(frame, colors).top() != top; }, orvtest::kEventWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return colors->height() == CColorBar::kHeight; }, orvtest::kEventWaitMs))
            << "after F9 press " << press << ": " << colors->height();
        const QRect bar = InFrame(frame, colors), below = InFrame(frame, preview);
        EXPECT_FALSE(bar.intersects(below)) << "after F9 press " << press;
        EXPECT_LE(bar.bottom(), below.top()) << "after F9 press " << press;
    }
}

}  // namespace
