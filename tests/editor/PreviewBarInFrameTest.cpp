// The 1:1 preview bar in the real main frame with the editor: it shows the active cursor view's
// format, takes the bar commands the frame forwards, and its test cursor is that format; every
// "More Colors..." of the program opens the Color Picker.

#include <set>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QTimer>
#include <QGuiApplication>
#include <QTest>

#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "app/MainFrame.h"
#include "tools/ui/ColorPickerDlg.h"
#include "tools/ui/PreviewBar.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/DrawUtil.h"

namespace {

class PreviewBarInFrameTest : public editortest::EditorTest {};

TEST_F(PreviewBarInFrameTest, ShowsTheActiveCursorAndTriesItAsThePointer) {
    CPreviewBar* bar = box.Frame().PreviewBar();
    ASSERT_TRUE(bar);
    auto* dock = qobject_cast<QDockWidget*>(bar->parentWidget());
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->property("ctrlId").toInt(), 1002);
    // The Draw toolbar, Colors and Scale 1:1 stand in one column on the right, in that order.
    std::vector<QDockWidget*> column;
    for (const int id : {1001, 1003, 1002})
        for (QDockWidget* d : box.Frame().findChildren<QDockWidget*>())
            if (d->property("ctrlId").toInt() == id) column.push_back(d);
    ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(column[2], dock);
    for (QDockWidget* d : column) EXPECT_EQ(box.Frame().dockWidgetArea(d), Qt::RightDockWidgetArea);
    EXPECT_LT(column[0]->y(), column[1]->y());
    EXPECT_LT(column[1]->y(), column[2]->y());

    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 3, 9, 4));
    CCursorView* view = Open(WriteCur("preview.cur", images));
    ASSERT_TRUE(view);
    const CCursorObject* format = view->GetCurrentObject();
    ASSERT_TRUE(format);

    // The picture at actual size, centred above the button band, over the preview colour.
    bar->OnShowCaret();
    bar->grab();
    const QImage shot = bar->BackBuffer();
    const QRect area = bar->PictureArea();
    const int x = area.left() + (area.width() + 1 - 32) / 2, y = area.top() + (area.height() - 15 + 1 - 32) / 2;
    DeviceBitmap wrapped = DeviceBitmap::Create(32, 32, 32);
    wrapped.FillRaw(wrapped.Bounds(), ColorRefToQColor(g_settings.PreviewColor).rgb() & 0xFFFFFFu);
    format->Draw(wrapped, 0, 0);
    for (int j = 0; j < 32; j += 5)
        for (int i = 0; i < 32; i += 5)
            ASSERT_EQ(shot.pixel(x + i, y + j) & 0xFFFFFFu, wrapped.GetRaw(i, j) & 0xFFFFFFu) << i << "," << j;

    // The test cursor while the button is held: the format and its hot spot.
    bar->show();
    const QPoint at = bar->ButtonBox(1).center();
    QTest::mouseMove(bar, at);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->IsTestCursorActive());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(9, 4));
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().size(), QSize(32, 32));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    EXPECT_FALSE(bar->IsTestCursorActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The frame forwards the bar's commands: the 256 display of a docked bar floats it.
    ASSERT_TRUE(box.Frame().onCommand(33362));
    EXPECT_TRUE(bar->IsFloatingOnly());
    EXPECT_TRUE(dock->isFloating());
    CCmdUI ui(33363);
    ASSERT_TRUE(box.Frame().onUpdateCommand(33363, ui));
    EXPECT_EQ(ui.m_nCheck, 1);
}

// Docked, the 256 display chosen from the bar's menu floats the bar at the main window's corner
// at its own size, not at the height of the docked column.
TEST_F(PreviewBarInFrameTest, TheDisplayOf256FloatsAtItsOwnSize) {
    CPreviewBar* bar = box.Frame().PreviewBar();
    ASSERT_TRUE(bar);
    auto* dock = qobject_cast<QDockWidget*>(bar->parentWidget());
    ASSERT_TRUE(dock);
    ASSERT_FALSE(dock->isFloating());
    const QRect main = box.Frame().frameGeometry();
    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown) return;
        for (QAction* a : shown->actions())
            if (a->text() == "256x256 Display") a->trigger();
        shown->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), bar->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(bar, &event);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dock->isFloating());
    EXPECT_EQ(bar->size(), QSize(282, 297));
    EXPECT_EQ(dock->pos(), QPoint(main.right() + 1 - 256 - 35, main.bottom() + 1 - 256 - 75));
}

// The bar follows the active window: a cursor shows once its window opens and goes when the
// last window closes.
TEST_F(PreviewBarInFrameTest, ShowsNothingOnceTheLastWindowCloses) {
    CPreviewBar* bar = box.Frame().PreviewBar();
    ASSERT_TRUE(bar);
    QCoreApplication::processEvents();
    const QImage empty = bar->BackBuffer();
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 5));
    ASSERT_TRUE(Open(WriteCur("shown.cur", images)));
    QCoreApplication::processEvents();
    EXPECT_NE(bar->BackBuffer(), empty);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33371));  // Close All
    apptest::FlushDeletes();
    QCoreApplication::processEvents();
    ASSERT_EQ(box.OpenCount(), 0);
    // The dock column may have given the bar another size meanwhile: compare the colours it
    // paints (its frame and background only), not its size.
    const auto colours = [](const QImage& image) {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
        return seen;
    };
    EXPECT_EQ(colours(bar->BackBuffer()), colours(empty));
}

// A picture pasted over a format floats in front of it; Edit > Set Floating Selection to
// Background puts it behind and back again: the preview shows each state as soon as it is set,
// as a fresh paint of it would.
TEST_F(PreviewBarInFrameTest, TheFloatingSelectionSetBehindShowsAtOnce) {
    CPreviewBar* bar = box.Frame().PreviewBar();
    ASSERT_TRUE(bar);
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(48, 48, 32, 7));
    CCursorView* view = Open(WriteCur("under.cur", images));
    ASSERT_TRUE(view);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    QGuiApplication::clipboard()->setImage(blue);
    g_settings.ShowPasteOptions = 1;
    ASSERT_EQ(editortest::PasteFittedToTheEditorArea(box.Frame(), *view), std::vector<int>{1323});
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->GetCurrentObject()->HasFloatingSelection());
    // What the bar shows now, and what it paints of the state as it is.
    const auto shownAndFresh = [bar] {
        QCoreApplication::processEvents();
        const QImage shown = bar->BackBuffer();
        bar->grab();
        return std::make_pair(shown, bar->BackBuffer());
    };
    const auto [inFront, inFrontFresh] = shownAndFresh();
    EXPECT_TRUE(inFront == inFrontFresh);
    for (const bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "behind" : "in front");
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33359));  // Edit > Set Floating Selection to Background
        ASSERT_EQ(view->GetCurrentObject()->m_bBehindImage, behind);
        const auto [shown, fresh] = shownAndFresh();
        EXPECT_TRUE(shown == fresh) << "the preview shows the state the command set";
        EXPECT_EQ(shown == inFront, !behind);
    }
}

TEST_F(PreviewBarInFrameTest, MoreColorsOpensTheColorPicker) {
    int templateId = 0;
    SetModalDialogHook([&](CVtDialog& d) {
        templateId = d.GetTemplateId();
        EXPECT_TRUE(dynamic_cast<CColorPickerDlg*>(&d));
    });
    uint32_t chosen = 0;
    EXPECT_FALSE(RunColorPicker(0x123456, &chosen, &box.Frame()));
    SetModalDialogHook({});
    EXPECT_EQ(templateId, 102);
}

TEST_F(PreviewBarInFrameTest, ContextMenuIsSubMenuOneOf1033WithTheBarsState) {
    CPreviewBar* bar = box.Frame().PreviewBar();
    ASSERT_TRUE(bar);
    QStringList texts, checked;
    QTimer::singleShot(0, [&] {
        if (auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : shown->actions()) {
                if (a->isSeparator()) continue;
                texts << a->text();
                if (a->isChecked()) checked << a->text();
            }
            shown->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), bar->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(bar, &event);
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts.front(), "Floating Window (no docking)");
    EXPECT_TRUE(texts.contains("Specify Default Background Color..."));
    // The bar toggles show which bars are shown.
    EXPECT_EQ(checked, QStringList({"Show Caret", "Play Animation", "128x128 Display", "Preview 1:1 ", "Drawing Tools",
                                    "Colors"}));
}

}  // namespace
