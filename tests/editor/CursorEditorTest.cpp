// The cursor editor in the real main frame, offscreen: a cursor opens in the editing view with
// its frame window and lists; strokes go to the current tool, one undo step each; the hot spot,
// the format switch, the frame drag and the save go through the widgets.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>

#include "EditorTestSupport.h"
#include "bars/StatusLayouts.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorStrings.h"
#include "editor/FormatListBars.h"
#include "tools/DrawTool.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr uint32_t kPaint = 0x0000FF;  // red as a COLORREF

// A pencil that paints red pixels (opaque) and counts what the view asks of it.
class FakePencil : public CDrawTool {
public:
    FakePencil() : CDrawTool(TOOL_PENCIL) {}
    int downs = 0, moves = 0, ups = 0;
    void OnButtonDown(int x, int y, unsigned) override {
        ++downs;
        Paint(x, y);
    }
    void OnMouseMove(int x, int y, unsigned) override {
        ++moves;
        Paint(x, y);
    }
    void OnButtonUp(unsigned) override { ++ups; }
    void Paint(int x, int y) {
        CCursorObject* f = m_pView ? m_pView->GetCurrentFormat() : nullptr;
        if (!f) return;
        f->m_bmpImage.SetPixel(x, y, kPaint);
        if (f->m_bAlpha) {
            f->m_bmpMask.SetPixel(x, y, 0xFFFFFF);
        } else {
            f->m_bmpMask.SetPixel(x, y, 0);
        }
        m_pView->PaintEditorNow(f->m_bmpImage, f->m_bmpMask, nullptr);
    }
};

class CursorEditorTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        editortest::EditorTest::SetUp();
        saved = g_pDrawTools[TOOL_PENCIL];
        g_pDrawTools[TOOL_PENCIL] = &pencil;
    }
    void TearDown() override {
        // The program deletes its own tools at exit, not this one.
        g_pDrawTools[TOOL_PENCIL] = saved;
        editortest::EditorTest::TearDown();
    }
    // The frames written as an animated cursor of that name and opened in its window.
    CCursorView* OpenAnimation(const char* name, const std::vector<std::unique_ptr<CIconImage>>& frames) {
        std::vector<const CIconImage*> list;
        for (const auto& f : frames) list.push_back(f.get());
        std::vector<uint8_t> bytes;
        if (!WriteAniToMemory(bytes, list, "", "")) return nullptr;
        return Open(WriteBytes(name, bytes));
    }
    FakePencil pencil;
    CDrawTool* saved = nullptr;
};

}  // namespace

TEST_F(CursorEditorTest, StaticCursorOpensInTheEditingView) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    images.push_back(cursortest::MakeImage(32, 32, 32, 2, 5, 5));
    images.push_back(cursortest::MakeImage(16, 16, 4, 3));
    CCursorView* view = Open(WriteCur("three.cur", images));
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CCursorDocMDI*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(view->GetShellViewKind(), ShellViewKind::staticCursor);
    ASSERT_NE(frame->FormatCombo(), nullptr);
    EXPECT_EQ(frame->FormatCombo()->count(), 3);
    EXPECT_EQ(frame->FormatList()->count(), 3);
    EXPECT_TRUE(frame->GetToolBar()->isVisibleTo(frame));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("three.cur - Static Cursor"));
    const QSize client = view->ClientSize();
    EXPECT_EQ(view->m_nZoom, editor::FitZoom(client.width(), client.height(), 32, 32));
    // The status bar's cursor layout and its eight panes.
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(box.Frame().StatusLayout(), kStatusStaticCursor);
    EXPECT_EQ(box.Frame().StatusPaneText(1), QStringLiteral(" three.cur"));
    EXPECT_TRUE(box.Frame().StatusPaneText(2).startsWith(QStringLiteral("3 Formats: ")));
    EXPECT_EQ(box.Frame().StatusPaneText(7), QStringLiteral("@2  %1%").arg(view->m_nZoom * 100));
    // The grabbed view shows the image over the checkerboard: an opaque pixel in its colour.
    const QImage shot = view->grab().toImage();
    const CCursorObject* f = view->GetCurrentObject();
    int opaqueX = -1, opaqueY = -1;
    for (int y = 0; y < 32 && opaqueX < 0; ++y)
        for (int x = 0; x < 32 && opaqueX < 0; ++x)
            if ((f->m_bmpMask.GetPixel(x, y) & 0xFF) == 255) opaqueX = x, opaqueY = y;
    ASSERT_GE(opaqueX, 0);
    const QColor shown = shot.pixelColor(PixelPoint(view, opaqueX, opaqueY));
    const uint32_t c = f->m_bmpImage.GetPixel(opaqueX, opaqueY);
    EXPECT_EQ(shown.red(), static_cast<int>(c & 0xFF));
    EXPECT_EQ(shown.blue(), static_cast<int>((c >> 16) & 0xFF));

    // Switching to the 16 x 16 row and back restores zoom and scroll; a format never visited
    // gets the fit zoom even with the automatic zoom off.
    view->onCommand(33291);  // zoom in: the automatic zoom goes off
    for (int i = 0; i < 30; ++i) view->onCommand(33291);
    ASSERT_EQ(view->m_nZoom, 30);
    view->ScrollTo(QPoint(120, 90));
    const QPoint scrolled = view->ScrollPos();
    ASSERT_NE(scrolled, QPoint(0, 0));
    frame->FormatList()->setCurrentRow(2);
    EXPECT_EQ(view->m_nCurrentImage, 2);
    EXPECT_EQ(frame->FormatCombo()->currentIndex(), 2);
    EXPECT_EQ(view->m_nZoom, editor::FitZoom(view->ClientSize().width(), view->ClientSize().height(), 16, 16));
    frame->FormatCombo()->setCurrentIndex(0);
    EXPECT_EQ(view->m_nCurrentImage, 0);
    EXPECT_EQ(view->m_nZoom, 30);
    EXPECT_EQ(view->ScrollPos(), scrolled);
    EXPECT_EQ(frame->FormatList()->currentRow(), 0);
}

TEST_F(CursorEditorTest, DrawUndoRedoHotSpotSaveReread) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    images.push_back(cursortest::MakeImage(32, 32, 32, 2, 5, 5));
    images.push_back(cursortest::MakeImage(16, 16, 32, 3));
    const QString path = WriteCur("edit.cur", images);
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CCursorDocMDI*>(view->GetParentFrame());
    frame->FormatCombo()->setCurrentIndex(1);
    ASSERT_EQ(view->m_nCurrentImage, 1);
    CCursorObject* f = view->GetCurrentObject();
    const uint32_t before = f->m_bmpImage.GetPixel(3, 4);

    view->onCommand(33048);  // Pencil
    EXPECT_EQ(g_nCurrentTool, TOOL_PENCIL);
    QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 3, 4));
    EXPECT_TRUE(g_bViewCapture);
    QTest::mouseMove(view, PixelPoint(view, 5, 4));
    QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, 5, 4));
    EXPECT_FALSE(g_bViewCapture);
    EXPECT_EQ(pencil.downs, 1);
    EXPECT_EQ(pencil.ups, 1);
    EXPECT_GE(pencil.moves, 1);
    EXPECT_EQ(f->m_bmpImage.GetPixel(3, 4), kPaint);
    EXPECT_EQ(f->m_bmpImage.GetPixel(5, 4), kPaint);
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 1) << "one undo step per stroke";
    EXPECT_TRUE(view->IsModified());

    box.Frame().RouteCommand(57643);
    EXPECT_EQ(f->m_bmpImage.GetPixel(3, 4), before);
    box.Frame().RouteCommand(57644);
    EXPECT_EQ(f->m_bmpImage.GetPixel(3, 4), kPaint);

    // K, then a click: the hot spot of this format and of the other 32 x 32 one still at (0, 0).
    view->setFocus();
    QTest::keyClick(view, Qt::Key_K);
    EXPECT_TRUE(view->m_bSetHotSpotMode);
    QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, 10, 12));
    EXPECT_FALSE(view->m_bSetHotSpotMode);
    CCursorDoc* doc = view->GetDoc();
    EXPECT_EQ(doc->GetImage(1)->m_iconImage.m_wHotSpotX, 10);
    EXPECT_EQ(doc->GetImage(1)->m_iconImage.m_wHotSpotY, 12);
    EXPECT_EQ(doc->GetImage(0)->m_iconImage.m_wHotSpotX, 10);
    EXPECT_EQ(doc->GetImage(2)->m_iconImage.m_wHotSpotX, 0) << "another size keeps its hot spot";
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 1) << "no stroke in Set-Hot-Spot mode";

    box.Frame().RouteCommand(57603);  // Save
    EXPECT_FALSE(view->IsModified());
    IconImageList reread;
    ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(path), reread));
    ASSERT_EQ(reread.size(), 3u);
    CCursorObject second(*reread[1]);
    EXPECT_EQ(second.m_bmpImage.GetPixel(3, 4), kPaint);
    EXPECT_EQ(second.m_bmpImage.GetPixel(5, 4), kPaint);
    EXPECT_EQ(reread[1]->m_wHotSpotX, 10);
    EXPECT_EQ(reread[1]->m_wHotSpotY, 12);
    EXPECT_EQ(reread[0]->m_wHotSpotY, 12);
}

// Undo is taken before the stroke, at its release, or never, as the tool's two flags say.
TEST_F(CursorEditorTest, UndoTimingFollowsTheToolFlags) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 8, 1));
    CCursorView* view = Open(WriteCur("flags.cur", images));
    ASSERT_NE(view, nullptr);
    view->onCommand(33048);
    struct Case {
        bool modifies, undoBefore;
        int afterDown, afterUp;
        bool modified;
    } cases[] = {
        {true, true, 1, 1, true}, {true, false, 0, 1, true}, {false, true, 0, 0, false}, {false, false, 0, 0, false}};
    for (const Case& c : cases) {
        CCursorObject* f = view->GetCurrentObject();
        f->ClearUndoHistory();
        view->SetModified(false);
        pencil.m_bModifies = c.modifies;
        pencil.m_bUndoBefore = c.undoBefore;
        QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 1, 1));
        EXPECT_EQ(f->m_undo.m_nUndoCurrent, c.afterDown) << c.modifies << c.undoBefore;
        QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, 1, 1));
        EXPECT_EQ(f->m_undo.m_nUndoCurrent, c.afterUp) << c.modifies << c.undoBefore;
        EXPECT_EQ(view->IsModified(), c.modified) << c.modifies << c.undoBefore;
    }
}

// A stroke whose release never comes ends once when the window closes, and no tool keeps the
// closed view.
TEST_F(CursorEditorTest, StrokeWithoutReleaseEndsOnceWhenTheWindowCloses) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    CCursorView* view = Open(WriteCur("lost.cur", images));
    ASSERT_NE(view, nullptr);
    view->onCommand(33048);
    // The focus goes elsewhere mid-stroke: the stroke ends there, and the late release adds
    // nothing.
    view->setFocus();
    QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 2, 2));
    ASSERT_TRUE(view->m_bDragging);
    auto* frame = dynamic_cast<CCursorDocMDI*>(view->GetParentFrame());
    frame->FormatList()->setFocus();
    EXPECT_FALSE(view->m_bDragging);
    EXPECT_EQ(pencil.ups, 1);
    QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, 2, 2));
    EXPECT_EQ(pencil.ups, 1);

    // The window closes mid-stroke: the tool's drag ends (the format is gone with the document,
    // so nothing more is painted) and no tool keeps the view.
    view->setFocus();
    QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 2, 2));
    ASSERT_TRUE(view->m_bDragging);
    ASSERT_TRUE(pencil.IsDragging());
    box.prompts.saveAnswer = kIdNo;
    view->GetParentFrame()->close();
    apptest::FlushDeletes();
    EXPECT_FALSE(pencil.IsDragging());
    EXPECT_LE(pencil.ups, 2);
    EXPECT_EQ(pencil.m_pView, nullptr);
    EXPECT_FALSE(g_bViewCapture);
}

// Keypad + at the largest zoom and keypad - at the smallest turn Fit To Window Zoom off, as they
// do below the limit: a later resize of the window keeps the zoom.
TEST_F(CursorEditorTest, ZoomKeysAtTheLimitEndTheAutomaticZoom) {
    struct Case {
        int side;
        Qt::Key key;
        int zoom;
    };
    for (const Case& c : {Case{16, Qt::Key_Plus, 30}, Case{512, Qt::Key_Minus, 1}}) {
        SCOPED_TRACE(c.side);
        g_settings.DefaultZoomAuto = 1;
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(c.side, c.side, 32, 1));
        CCursorView* view = Open(WriteCur("limit" + std::to_string(c.side) + ".cur", images));
        ASSERT_NE(view, nullptr);
        QAction* fit = apptest::MenuAction(box.Frame(), 33290);  // View > Fit To Window Zoom
        ASSERT_NE(fit, nullptr);
        ASSERT_TRUE(fit->isChecked());
        ASSERT_EQ(view->m_nZoom, c.zoom);
        view->setFocus();
        QTest::keyClick(view, c.key, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        fit = apptest::MenuAction(box.Frame(), 33290);
        ASSERT_NE(fit, nullptr);
        EXPECT_FALSE(fit->isChecked());
        EXPECT_EQ(view->m_nZoom, c.zoom);
        view->GetParentFrame()->resize(c.side == 16 ? 300 : 1000, c.side == 16 ? 250 : 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->m_nZoom, c.zoom) << "the window's size no longer sets the zoom";
        view->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}

TEST_F(CursorEditorTest, KeysZoomAndGrid) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    CCursorView* view = Open(WriteCur("keys.cur", images));
    ASSERT_NE(view, nullptr);
    view->setFocus();
    const int zoom = view->m_nZoom;
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->m_nZoom, std::min(zoom + 1, 30));
    EXPECT_FALSE(view->m_bAutoZoom);
    QTest::keyClick(view, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(view, Qt::Key_Minus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->m_nZoom, std::max(zoom - 1, 1));
    QTest::keyClick(view, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->m_bAutoZoom);
    EXPECT_EQ(view->m_nZoom, zoom);
    const bool grid = view->m_bShowGrid;
    QTest::keyClick(view, Qt::Key_G);
    QCoreApplication::processEvents();
    EXPECT_NE(view->m_bShowGrid, grid);
    EXPECT_EQ(g_settings.ShowGrid != 0, view->m_bShowGrid);
    // Zoom limits: the update handlers disable at 1 and 30; the command changes nothing there.
    for (int i = 0; i < 40; ++i) view->onCommand(33291);
    EXPECT_EQ(view->m_nZoom, 30);
    CCmdUI ui(33291);
    view->onUpdateCommand(33291, ui);
    EXPECT_FALSE(ui.m_bEnabled);
    // Tool keys: J is the brush, C the picker, which remembers the tool before it.
    QTest::keyClick(view, Qt::Key_J);
    EXPECT_EQ(view->m_nTool, TOOL_BRUSH);
    QTest::keyClick(view, Qt::Key_C);
    QTest::keyClick(view, Qt::Key_C);
    EXPECT_EQ(view->m_nTool, TOOL_COLOR_PICKER);
    EXPECT_EQ(view->m_nPreviousTool, TOOL_BRUSH);
    EXPECT_EQ(g_nCurrentTool, TOOL_BRUSH);
}

// Keypad + on the frame strip stops at the most the frame dialogs take: Set Frame Duration then
// opens with that rate and keeps it, without a refusal.
TEST_F(CursorEditorTest, IncreaseFrameDurationStopsWhereTheDialogsDo) {
    std::vector<std::unique_ptr<CIconImage>> frames;
    for (int i = 0; i < 2; ++i)
        frames.push_back(cursortest::MakeImage(32, 32, 32, i + 1, 0, 0, static_cast<uint16_t>(9998 + i)));
    CCursorView* view = OpenAnimation("slow.ani", frames);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CAniDocMDI*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CAniFrameListBox* strip = frame->FrameList();
    strip->setFocus();
    QTest::keyClick(strip, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(strip->SelectedRows(), (std::vector<int>{0, 1}));
    for (int i = 0; i < 3; ++i) QTest::keyClick(strip, Qt::Key_Plus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    CCursorDoc* doc = view->GetDoc();
    EXPECT_EQ(doc->GetImage(0)->m_iconImage.m_wRate, 9999);
    EXPECT_EQ(doc->GetImage(1)->m_iconImage.m_wRate, 9999);

    QStringList refusals;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        refusals << text;
        return IDOK;
    });
    QString shown;
    SetModalDialogHook([&](CVtDialog& dialog) {
        shown = dialog.GetDlgItemText(5948);
        dialog.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    strip->setFocus();
    QTest::keyClick(strip, Qt::Key_D);
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    SetMessageBoxHook({});
    EXPECT_EQ(shown, QStringLiteral("9999"));
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(" / ").toStdString();
}

TEST_F(CursorEditorTest, AnimatedCursorFramesDragToReorderAndSave) {
    std::vector<std::unique_ptr<CIconImage>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(cursortest::MakeImage(32, 32, 32, i + 1, 0, 0, static_cast<uint16_t>(5 + i)));
    CCursorView* view = OpenAnimation("walk.ani", frames);
    ASSERT_NE(view, nullptr);
    const QString path = view->GetDoc()->GetPathName();
    auto* frame = dynamic_cast<CAniDocMDI*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(view->GetShellViewKind(), ShellViewKind::animatedCursor);
    CAniFrameListBox* strip = frame->FrameList();
    ASSERT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->SelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("walk.ani - Animated Cursor - 32x32, ")));

    // Frame 0 dragged behind frame 2.
    QWidget* port = strip->viewport();
    const QRect first = strip->visualItemRect(strip->item(0));
    const QRect last = strip->visualItemRect(strip->item(2));
    QTest::mousePress(port, Qt::LeftButton, {}, first.center());
    QTest::mouseMove(port, first.center() + QPoint(20, 0));
    EXPECT_EQ(strip->DragState(), 2);
    QTest::mouseMove(port, QPoint(last.right() - 5, last.center().y()));
    EXPECT_EQ(strip->DropMarker(), 3);
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(last.right() - 5, last.center().y()));
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(doc->GetImageCount(), 3);
    EXPECT_EQ(doc->GetImage(0)->m_iconImage.m_wRate, 6);
    EXPECT_EQ(doc->GetImage(1)->m_iconImage.m_wRate, 7);
    EXPECT_EQ(doc->GetImage(2)->m_iconImage.m_wRate, 5);
    EXPECT_EQ(strip->SelectedRows(), std::vector<int>{2});
    EXPECT_TRUE(view->IsModified());

    // Ctrl copies: frame 2 (rate 5) copied before frame 0.
    const QRect third = strip->visualItemRect(strip->item(2));
    QTest::mousePress(port, Qt::LeftButton, {}, third.center());
    QTest::mouseMove(port, third.center() - QPoint(20, 0));
    QTest::mouseMove(port, QPoint(first.left() + 2, first.center().y()), 0);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, QPoint(first.left() + 2, first.center().y()));
    ASSERT_EQ(doc->GetImageCount(), 4);
    EXPECT_EQ(doc->GetImage(0)->m_iconImage.m_wRate, 5);

    // The hot spot goes to every frame of an animation.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_K);
    QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, 7, 8));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(doc->GetImage(i)->m_iconImage.m_wHotSpotX, 7) << i;

    // Undo over several selected frames takes back the last step, on the frame it was made on:
    // a later step on another frame first, then the stroke.
    view->onCommand(33048);
    strip->SelectRows({0, 1, 2, 3});
    view->OnImageListSelChange();
    QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, 1, 1));
    CCursorObject* drawn = view->GetCurrentObject();
    EXPECT_EQ(drawn->m_bmpImage.GetPixel(1, 1), kPaint);
    doc->GetImage(3)->PushUndo();
    view->onCommand(57643);
    EXPECT_FALSE(doc->GetImage(3)->CanUndo());
    EXPECT_EQ(drawn->m_bmpImage.GetPixel(1, 1), kPaint) << "the stroke was not the last step";
    view->onCommand(57643);
    EXPECT_NE(drawn->m_bmpImage.GetPixel(1, 1), kPaint);
    EXPECT_FALSE(doc->GetImage(1)->CanUndo());

    box.Frame().RouteCommand(57603);
    IconImageList reread;
    ASSERT_EQ(ReadAniFileImages(orv::QStringToPath(path), &reread, false, nullptr, nullptr), 4);
    const int rates[] = {5, 6, 7, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reread[static_cast<size_t>(i)]->m_wRate, rates[i]) << i;
        EXPECT_EQ(reread[static_cast<size_t>(i)]->m_wHotSpotY, 8) << i;
    }
}

// Saved under the other kind's extension, the cursor is shown as opening that file shows it:
// the other kind's window, lists and commands, in place of the old window.
TEST_F(CursorEditorTest, SaveAsTheOtherKindGivesThatKindsWindow) {
    struct Case {
        const char* from;
        const char* to;
        bool animated;
        const char* fileStart;  // the written file's first bytes
    };
    const Case cases[] = {{"kind.cur", "kind.ani", true, "RIFF"}, {"other.ani", "other.cur", false, "\0\0\2\0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const QString source = box.CursorFile(c.from);
        ASSERT_NE(Open(source), nullptr);
        const QString target = QFileInfo(source).path() + "/" + c.to;
        box.prompts.saveAsAnswer = target;
        // Yes to keeping one image of each size of the animation in the static cursor.
        SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return kIdYes; });
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57604));  // File > Save As...
        QCoreApplication::processEvents();
        apptest::FlushDeletes();

        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.read(4), QByteArray(c.fileStart, 4));
        ASSERT_EQ(box.OpenCount(), 1) << "the old window is gone";
        CMDIChildWnd* active = box.app->DocManager().GetActiveFrame();
        ASSERT_NE(active, nullptr);
        auto* view = dynamic_cast<CCursorView*>(active->GetActiveView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(box.PositionOf(view->GetDocument()), c.animated ? kTplAnimatedCursor : kTplStaticCursor);
        EXPECT_EQ(view->GetShellViewKind(), c.animated ? ShellViewKind::animatedCursor : ShellViewKind::staticCursor);
        EXPECT_TRUE(active->windowTitle().startsWith(QString::fromLatin1(c.to) +
                                                     (c.animated ? " - Animated Cursor" : " - Static Cursor")))
            << active->windowTitle().toStdString();
        if (c.animated) {
            auto* frame = dynamic_cast<CAniDocMDI*>(active);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->FrameList()->count(), view->GetDoc()->GetImageCount());
        } else {
            auto* frame = dynamic_cast<CCursorDocMDI*>(active);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->FormatCombo()->count(), view->GetDoc()->GetImageCount());
        }
        // The kind's own commands: Add New Frames only for an animation, New Image Format only
        // for a static cursor.
        QAction* addFrames = apptest::MenuAction(box.Frame(), kCmdAddFrames);
        EXPECT_EQ(addFrames && addFrames->isEnabled(), c.animated);
        QAction* newFormat = apptest::MenuAction(box.Frame(), kCmdNewFormat);
        EXPECT_EQ(newFormat && newFormat->isEnabled(), !c.animated);
        active->close();
        apptest::FlushDeletes();
    }
}

// In the frame list of an animation whose frames differ in size, every row has the same layout:
// the "10 Jiffies" line of a larger frame sits where the others' does, inside its row.
TEST_F(CursorEditorTest, FrameListLabelsOfMixedSizesLineUp) {
    std::vector<std::unique_ptr<CIconImage>> frames;
    frames.push_back(cursortest::MakeImage(32, 32, 32, 1));
    frames.push_back(cursortest::MakeImage(48, 48, 32, 2));
    frames.push_back(cursortest::MakeImage(32, 32, 32, 3));
    frames.push_back(cursortest::MakeImage(64, 64, 32, 4));
    CCursorView* view = OpenAnimation("mixed.ani", frames);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CAniDocMDI*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CAniFrameListBox* strip = frame->FrameList();
    ASSERT_EQ(strip->count(), 4);
    ASSERT_EQ(strip->SizeMode(), 0) << "rows sized by the first frame";
    const QImage shown = strip->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The first and last rows of label text under the thumbnail of an unselected row, from the
    // row's top (the separators at the right edge left out).
    const auto labelRows = [&](int row) {
        const QRect r = strip->visualItemRect(strip->item(row));
        int first = -1, last = -1;
        for (int y = 44; y < r.height(); ++y)
            for (int x = 2; x < r.width() - 4; ++x)
                if (qGray(shown.pixel(r.left() + x, r.top() + y)) < 96) {
                    if (first < 0) first = y;
                    last = y;
                }
        return std::pair{first, last};
    };
    const auto reference = labelRows(2);
    const int height = strip->visualItemRect(strip->item(2)).height();
    ASSERT_GT(reference.second - reference.first, 14) << "two lines of text in the 32 x 32 frame's row";
    EXPECT_LT(reference.second, height - 2) << "the lower line ends inside the row";
    EXPECT_EQ(labelRows(1), reference) << "the 48 x 48 frame";
    EXPECT_EQ(labelRows(3), reference) << "the 64 x 64 frame";
}
