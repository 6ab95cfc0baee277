// The editor with the real drawing tools, in the real main frame offscreen: a tool chosen on the
// Draw toolbar draws with the left and the right button, each stroke one undo step, and the
// saved file holds the strokes.

#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include "EditorTestSupport.h"
#include "cursor/AniFile.h"
#include "image/ColorCodes.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "editor/FormatListBars.h"

namespace {

class EditorWithToolsTest : public editortest::EditorTest {
protected:
    // The Draw toolbar's button of a command.
    QToolButton* DrawButton(int id) {
        QDockWidget* dock = box.Frame().DrawToolBar();
        if (!dock) return nullptr;
        for (QToolButton* b : dock->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->property("commandId").toInt() == id) return b;
        return nullptr;
    }
    void Drag(CCursorView* view, Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(view, button, {}, PixelPoint(view, from.x(), from.y()));
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            QTest::mouseMove(view, PixelPoint(view, p.x(), p.y()));
        }
        QTest::mouseRelease(view, button, {}, PixelPoint(view, to.x(), to.y()));
    }
    // Saves the view's one-format cursor and reads that format back from the file (null when the
    // file holds another number of formats).
    std::unique_ptr<CCursorObject> SaveAndReadBack(CCursorView* view, const QString& path) {
        box.Frame().RouteCommand(57603);
        EXPECT_FALSE(view->IsModified());
        IconImageList reread;
        if (!ReadCurIcoFile(orv::QStringToPath(path), reread) || reread.size() != 1) return nullptr;
        auto saved = std::make_unique<CCursorObject>(*reread[0]);
        EXPECT_TRUE(saved->m_bAlpha);
        return saved;
    }
};

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00;

}  // namespace

TEST_F(EditorWithToolsTest, BrushFromTheDrawToolbarDrawsUndoesAndSaves) {
    ASSERT_NE(g_pDrawTools[TOOL_BRUSH], nullptr) << "the program made its tools";
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    images.push_back(cursortest::MakeImage(32, 32, 4, 2));
    const QString path = WriteCur("tools.cur", images);
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();  // the colour model follows the active view
    SetForegroundColor(kRed, 255);
    SetBackgroundColor(kGreen, 255);

    QToolButton* brush = DrawButton(33053);
    QToolButton* large = DrawButton(33078);
    ASSERT_TRUE(brush && large);
    QTest::mouseClick(brush, Qt::LeftButton);
    QTest::mouseClick(large, Qt::LeftButton);
    EXPECT_EQ(view->m_nTool, TOOL_BRUSH);
    EXPECT_EQ(view->m_nBrushShape, 6);

    CCursorObject* f = view->GetCurrentObject();
    ASSERT_TRUE(f->m_bAlpha);
    const uint32_t before = f->m_bmpImage.GetPixel(12, 8);
    Drag(view, Qt::LeftButton, {6, 8}, {22, 8});
    EXPECT_EQ(f->m_bmpImage.GetPixel(12, 8), kRed);
    EXPECT_EQ(f->m_bmpMask.GetPixel(12, 8) & 0xFF, 255u);
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 1);
    Drag(view, Qt::RightButton, {6, 24}, {22, 24});
    EXPECT_EQ(f->m_bmpImage.GetPixel(12, 24), kGreen);
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 2);
    EXPECT_TRUE(view->IsModified());

    box.Frame().RouteCommand(57643);
    EXPECT_NE(f->m_bmpImage.GetPixel(12, 24), kGreen);
    EXPECT_EQ(f->m_bmpImage.GetPixel(12, 8), kRed);
    box.Frame().RouteCommand(57643);
    EXPECT_EQ(f->m_bmpImage.GetPixel(12, 8), before);
    box.Frame().RouteCommand(57644);
    EXPECT_EQ(f->m_bmpImage.GetPixel(12, 8), kRed);

    // The 4-bit format: the pencil (key P) draws the foreground colour, the right button the
    // background colour.
    auto* formatList = view->GetFormatListBox();
    ASSERT_NE(formatList, nullptr);
    formatList->setCurrentRow(1);
    ASSERT_EQ(view->m_nCurrentImage, 1);
    box.Frame().RunUpdateOnce();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_P);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->m_nTool, TOOL_PENCIL);
    CCursorObject* f4 = view->GetCurrentObject();
    Drag(view, Qt::LeftButton, {2, 3}, {9, 3});
    EXPECT_EQ(f4->m_bmpImage.GetPixel(5, 3), kRed);
    EXPECT_EQ(f4->m_bmpMask.GetPixel(5, 3), 0u) << "opaque";
    Drag(view, Qt::RightButton, {2, 6}, {9, 6});
    EXPECT_EQ(f4->m_bmpImage.GetPixel(5, 6), kGreen);

    box.Frame().RouteCommand(57603);
    EXPECT_FALSE(view->IsModified());
    IconImageList reread;
    ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(path), reread));
    ASSERT_EQ(reread.size(), 2u);
    CCursorObject alpha(*reread[0]), indexed(*reread[1]);
    EXPECT_EQ(alpha.m_bmpImage.GetPixel(12, 8), kRed);
    EXPECT_NE(alpha.m_bmpImage.GetPixel(12, 24), kGreen) << "that stroke was undone";
    EXPECT_EQ(indexed.m_bmpImage.GetPixel(5, 3), kRed);
    EXPECT_EQ(indexed.m_bmpImage.GetPixel(5, 6), kGreen);
}

// The Color Picker returns to the tool before it without marking the document.
TEST_F(EditorWithToolsTest, ColorPickerHandsTheViewBack) {
    CCursorView* view = OpenOne("picker.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();
    view->onCommand(33053);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C);
    ASSERT_EQ(view->m_nTool, TOOL_COLOR_PICKER);
    CCursorObject* f = view->GetCurrentObject();
    int x = -1, y = -1;
    for (int j = 0; j < 32 && x < 0; ++j)
        for (int i = 0; i < 32 && x < 0; ++i)
            if ((f->m_bmpMask.GetPixel(i, j) & 0xFF) == 255) x = i, y = j;
    ASSERT_GE(x, 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, x, y));
    EXPECT_EQ(view->m_nTool, TOOL_BRUSH);
    EXPECT_EQ(GetForegroundColor() & 0xFFFFFF, f->m_bmpImage.GetPixel(x, y));
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 0);
}

// Hovering with the brush shows its footprint in the painted picture only; leaving the image
// takes it away.
TEST_F(EditorWithToolsTest, HoverFootprintLeavesNoTrace) {
    for (const int bits : {32, 4}) {
        CCursorView* view = OpenOne("hover" + std::to_string(bits) + ".cur", 32, bits);
        ASSERT_NE(view, nullptr);
        box.Frame().RunUpdateOnce();
        SetForegroundColor(kRed, 255);
        view->onCommand(33053);
        view->onCommand(33078);
        CCursorObject* f = view->GetCurrentObject();
        const DeviceBitmap image = CopyBitmap(f->m_bmpImage);
        const int z = view->m_nZoom;
        auto shown = [&](int x, int y) { return view->BackBuffer().GetRaw(x * z + z / 2, y * z + z / 2) & 0xFFFFFF; };
        const uint32_t before = shown(16, 16);
        // A move without a button, as the window system delivers it to a tracking widget.
        auto hover = [view](QPoint p) {
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        };
        hover(PixelPoint(view, 16, 16));
        ASSERT_EQ(view->m_ptImage, (CPoint{16, 16}));
        EXPECT_EQ(shown(16, 16), 0xFF0000u) << bits << ": red in the buffer's B, G, R order";
        EXPECT_FALSE(view->GetPreviewRect().IsEmpty());
        EXPECT_EQ(f->m_bmpImage, image);
        hover(QPoint(2, 2));
        EXPECT_TRUE(view->GetPreviewRect().IsEmpty());
        EXPECT_EQ(shown(16, 16), before) << bits;
    }
}

// The Selection tool's rubber band is drawn and taken away again; the selection stays, and a
// handle of the floating selection then resizes it.
TEST_F(EditorWithToolsTest, SelectionRubberBandAndHandles) {
    CCursorView* view = OpenOne("select.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->m_nTool, TOOL_SELECTION);
    QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 2, 3));
    QTest::mouseMove(view, PixelPoint(view, 6, 6));
    QTest::mouseMove(view, PixelPoint(view, 9, 11));
    QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, 9, 11));
    EXPECT_TRUE(view->m_rubberBands.empty()) << "every band drawn was removed";
    CCursorObject* f = view->GetCurrentObject();
    EXPECT_TRUE(f->m_bSelectionActive);
    EXPECT_EQ(f->m_rcSelection, Rect(2, 3, 9, 11));
    // A press on handle 5 lifts the selection and drags its corner.
    const QRect img = view->ImageScreenRect();
    const int z = view->m_nZoom;
    const QPoint corner = img.topLeft() + QPoint(10 * z, 12 * z);
    QTest::mousePress(view, Qt::LeftButton, {}, corner);
    EXPECT_TRUE(CCursorView::s_handleDrag.active);
    QTest::mouseMove(view, corner + QPoint(2 * z + 1, z + 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, corner + QPoint(2 * z + 1, z + 1));
    EXPECT_EQ(f->m_rcSelection, Rect(2, 3, 11, 12));
    ASSERT_TRUE(f->m_pFloatImage);
    EXPECT_EQ(f->m_pFloatImage->Width(), 10);
}

// Each document window's toolbar shows its own document's states, whichever window is active:
// after one dot in a cursor, the cursor's Undo is enabled and the picture's is not, and the
// picture's own buttons stay enabled while the cursor is active.
TEST_F(EditorWithToolsTest, EachWindowsToolbarShowsItsOwnStates) {
    const QString picture = apptest::Q(box.dir / "picture.png");
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(picture));
    CDocument* image = box.app->OpenDocumentFile(picture);
    ASSERT_NE(image, nullptr);
    CCursorView* view = OpenOne("dot.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();
    QTest::mouseClick(DrawButton(33048), Qt::LeftButton);  // Pencil
    QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, 4, 4));
    ASSERT_TRUE(view->IsModified());
    const auto enabled = [](CView* shown, int id) {
        auto* frame = dynamic_cast<CVantrelMDI*>(shown->GetParentFrame());
        QToolBar* bar = frame ? frame->GetToolBar() : nullptr;
        if (!bar) return false;
        for (QAction* a : bar->actions())
            if (a->property("commandId").toInt() == id) return a->isEnabled();
        ADD_FAILURE() << "no button " << id;
        return false;
    };
    CView* imageView = image->GetFirstView();
    for (CView* active : {static_cast<CView*>(view), imageView}) {
        // A click on the window's caption makes it the active one.
        CMDIChildWnd* frame = active->GetParentFrame();
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 6));
        ASSERT_EQ(box.app->DocManager().GetActiveFrame(), frame);
        box.Frame().RunUpdateOnce();
        EXPECT_TRUE(enabled(view, 57643)) << "the cursor's Undo";
        EXPECT_FALSE(enabled(imageView, 57643)) << "the picture's Undo";
        EXPECT_TRUE(enabled(imageView, 32862)) << "Static Cursor from Selection";
        EXPECT_TRUE(enabled(view, 57603)) << "the cursor's Save";
    }
    view->GetDoc()->SetModifiedFlag(false);
}

// With a fresh profile's colours the background is the transparent colour: the right button of
// the Pencil and the dark side of the 3D Frame paint transparent pixels on every format, and the
// Color Picker's colour reaches the colour bar's info panel.
TEST_F(EditorWithToolsTest, FreshBackgroundPaintsTransparentAndPickedColourIsShown) {
    struct Case {
        int bits;
        Qt::Key tool;
        Qt::MouseButton button;
        QPoint from, to, transparent;
    };
    const Case cases[] = {
        {32, Qt::Key_P, Qt::RightButton, {2, 5}, {20, 5}, {10, 5}},
        {4, Qt::Key_P, Qt::RightButton, {2, 5}, {20, 5}, {10, 5}},
        {32, Qt::Key_3, Qt::LeftButton, {4, 8}, {20, 24}, {12, 24}},
        {24, Qt::Key_3, Qt::LeftButton, {4, 8}, {20, 24}, {20, 16}},
    };
    for (const Case& c : cases) {
        CCursorView* view = OpenOne("fresh" + std::to_string(c.bits) + ".cur", 32, c.bits);
        ASSERT_NE(view, nullptr);
        box.Frame().RunUpdateOnce();
        ASSERT_EQ(ClassifyPseudoColor(GetBackgroundColor(0)), 1) << "a fresh profile's background";
        CCursorObject* f = view->GetCurrentObject();
        view->setFocus();
        // The black foreground first makes the pixels opaque.
        QTest::keyClick(view, Qt::Key_P);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->m_nTool, TOOL_PENCIL);
        Drag(view, Qt::LeftButton, {0, c.transparent.y()}, {31, c.transparent.y()});
        Drag(view, Qt::LeftButton, {c.transparent.x(), 0}, {c.transparent.x(), 31});
        const auto transparent = [f](QPoint p) {
            return f->m_bAlpha ? (f->m_bmpMask.GetPixel(p.x(), p.y()) & 0xFF) == 0
                               : GetPixelPair(f->m_bmpImage, f->m_bmpMask, p.x(), p.y()) == CLRCODE_TRANSPARENT;
        };
        ASSERT_FALSE(transparent(c.transparent)) << c.bits;
        QTest::keyClick(view, c.tool);
        QCoreApplication::processEvents();
        Drag(view, c.button, c.from, c.to);
        EXPECT_TRUE(transparent(c.transparent)) << c.bits << " bits, tool " << c.tool;
    }

    // The Color Picker sets the foreground from outside the bar: the panel shows its values.
    CCursorView* view = OpenOne("pick.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    box.Frame().RunUpdateOnce();
    CCursorObject* f = view->GetCurrentObject();
    ColorBarModel* bar = GetColorBarModel();
    ASSERT_NE(bar, nullptr);
    int x = -1, y = -1;
    for (int j = 0; j < 32 && x < 0; ++j)
        for (int i = 0; i < 32 && x < 0; ++i)
            if ((f->m_bmpMask.GetPixel(i, j) & 0xFF) == 255 && f->m_bmpImage.GetPixel(i, j) != (bar->m_nInfoColor & 0xFFFFFF))
                x = i, y = j;
    ASSERT_GE(x, 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->m_nTool, TOOL_COLOR_PICKER);
    QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, x, y));
    EXPECT_EQ(bar->m_nInfoKind, 1);
    EXPECT_EQ(bar->m_nInfoColor & 0xFFFFFF, f->m_bmpImage.GetPixel(x, y));
    EXPECT_EQ(bar->m_nInfoAlpha, 255);
}

// A gradient toward the transparent colour keeps the other end's colour and lets only the alpha
// fall: the saved file holds no darkened pixels, whichever button draws the gradient.
TEST_F(EditorWithToolsTest, GradientTowardTransparentKeepsItsColour) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        const std::string name = right ? "fade-right.cur" : "fade-left.cur";
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(32, 32, 32, 1));
        const QString path = WriteCur(name, images);
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        box.Frame().RunUpdateOnce();
        QTest::mouseClick(DrawButton(33057), Qt::LeftButton);  // filled rectangle
        ASSERT_EQ(view->m_nTool, TOOL_FILLED_RECTANGLE);
        // Clear the whole format with the transparent colour, then the gradient over it.
        SetForegroundColor(CLRCODE_TRANSPARENT, 255);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33120));
        Drag(view, Qt::LeftButton, {0, 0}, {31, 31});
        const ColorCode red = 0x0000FF;
        if (right) {
            SetBackgroundColor(red, 255);
        } else {
            SetForegroundColor(red, 255);
            SetBackgroundColor(CLRCODE_TRANSPARENT, 255);
        }
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33119));
        Drag(view, right ? Qt::RightButton : Qt::LeftButton, {0, 0}, {31, 31});
        const auto reread = SaveAndReadBack(view, path);
        ASSERT_TRUE(reread);
        const CCursorObject& saved = *reread;
        int previous = 256, painted = 0;
        for (int y = 0; y < 32; ++y) {
            const int alpha = static_cast<int>(saved.m_bmpMask.GetPixel(16, y) & 0xFF);
            EXPECT_LE(alpha, previous) << "row " << y << ": the alpha falls toward the bottom";
            previous = alpha;
            for (int x = 0; x < 32; ++x)
                if ((saved.m_bmpMask.GetPixel(x, y) & 0xFF) != 0) {
                    ++painted;
                    EXPECT_EQ(saved.m_bmpImage.GetPixel(x, y), 0x0000FFu) << x << "," << y;
                }
        }
        EXPECT_GT(painted, 32 * 16);
        EXPECT_GE(saved.m_bmpMask.GetPixel(16, 0) & 0xFF, 240u);
        EXPECT_LE(saved.m_bmpMask.GetPixel(16, 31) & 0xFF, 16u);
        box.Frame().RouteCommand(57602);  // close
        QCoreApplication::processEvents();
    }
}

// Moving a selection with the arrow keys is one undo step, whether a stroke came before it or the
// move is the first change since the file was opened.
TEST_F(EditorWithToolsTest, ArrowKeyMoveOfASelectionUndoesInOneStep) {
    for (const bool strokeFirst : {true, false}) {
        SCOPED_TRACE(strokeFirst ? "after a filled rectangle" : "first change");
        CCursorView* view = OpenOne(strokeFirst ? "keys-after.cur" : "keys-first.cur", 32, 32);
        ASSERT_NE(view, nullptr);
        box.Frame().RunUpdateOnce();
        box.Frame().activateWindow();
        view->setFocus();
        CCursorObject* f = view->GetCurrentObject();
        if (strokeFirst) {
            SetForegroundColor(kRed, 255);
            QTest::keyClick(view, Qt::Key_N);  // filled rectangle
            QCoreApplication::processEvents();
            ASSERT_EQ(view->m_nTool, TOOL_FILLED_RECTANGLE);
            Drag(view, Qt::LeftButton, {4, 4}, {20, 20});
            ASSERT_EQ(f->m_bmpImage.GetPixel(12, 12), kRed);
        }
        const DeviceBitmap image = CopyBitmap(f->m_bmpImage), mask = CopyBitmap(f->m_bmpMask);
        QTest::keyClick(view, Qt::Key_A);  // selection
        QCoreApplication::processEvents();
        ASSERT_EQ(view->m_nTool, TOOL_SELECTION);
        Drag(view, Qt::LeftButton, {8, 8}, {14, 14});
        ASSERT_TRUE(f->m_bSelectionActive);
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        ASSERT_TRUE(f->m_pFloatImage) << "the selection was lifted";
        EXPECT_EQ(f->m_rcSelection.left, 11);
        EXPECT_NE(f->m_bmpImage, image);
        EXPECT_TRUE(view->IsModified());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->m_bmpImage, image) << "the selection is back in place and the rectangle stays";
        EXPECT_EQ(f->m_bmpMask, mask);
        EXPECT_FALSE(f->m_pFloatImage);
        box.Frame().RouteCommand(57602);
        QCoreApplication::processEvents();
    }
}

// Undo back to what the file holds leaves a cursor unmodified, static or animated: Ctrl+F4 then
// closes it without asking; Redo away from it is a change again, and a save moves the mark.
TEST_F(EditorWithToolsTest, UndoBackToTheFileIsNoChange) {
    struct Case {
        bool animated;
        int bits;
    } const cases[] = {{false, 32}, {true, 32}, {false, 4}};
    for (const Case& c : cases) {
        const bool animated = c.animated;
        SCOPED_TRACE((animated ? "animated " : "static ") + std::to_string(c.bits));
        std::vector<std::unique_ptr<CIconImage>> images;
        for (int i = 0; i < (animated ? 2 : 1); ++i) images.push_back(cursortest::MakeImage(32, 32, c.bits, i + 1));
        QString path;
        if (animated) {
            std::vector<const CIconImage*> list{images[0].get(), images[1].get()};
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(WriteAniToMemory(bytes, list, "", ""));
            path = WriteBytes("undo.ani", bytes);
        } else {
            path = WriteCur("undo" + std::to_string(c.bits) + ".cur", images);
        }
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        box.Frame().RunUpdateOnce();
        box.Frame().activateWindow();
        view->setFocus();
        SetForegroundColor(kRed, 255);
        QTest::keyClick(view, Qt::Key_P);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->m_nTool, TOOL_PENCIL);
        const auto key = [&](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, k, Qt::ControlModifier);
            QCoreApplication::processEvents();
        };
        const auto dot = [&](int at) {
            Drag(view, Qt::LeftButton, {at, at}, {at, at});
            ASSERT_EQ(view->GetCurrentObject()->m_bmpImage.GetPixel(at, at), kRed);
        };

        dot(5);
        EXPECT_TRUE(view->IsModified());
        key(Qt::Key_Z);
        EXPECT_FALSE(view->IsModified()) << "back at the file's content";
        key(Qt::Key_Y);
        EXPECT_TRUE(view->IsModified()) << "redone away from it";
        key(Qt::Key_Z);
        EXPECT_FALSE(view->IsModified());

        dot(6);
        dot(7);
        key(Qt::Key_Z);
        EXPECT_TRUE(view->IsModified()) << "one step of two undone";
        key(Qt::Key_S);
        EXPECT_FALSE(view->IsModified()) << "saved";
        dot(8);
        EXPECT_TRUE(view->IsModified());
        key(Qt::Key_Z);
        EXPECT_FALSE(view->IsModified()) << "the save moved the mark";

        box.prompts.asked.clear();
        QPointer<QWidget> frame = view->GetParentFrame();
        key(Qt::Key_F4);
        apptest::FlushDeletes();
        EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(!frame || !frame->isVisible()) << "closed";
    }
}

// A smooth flood fill inside a drawn outline covers the pixels along each side of the outline
// alike, wherever the outline lies on the format.
TEST_F(EditorWithToolsTest, SmoothFloodFillTreatsEverySideAlike) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    {
        // All transparent: colours and alpha 0, every mask bit set.
        uint8_t* bits = images.back()->m_hResource.Data() + kDibInfoHeaderSize;
        std::memset(bits, 0, 32 * 32 * 4);
        std::memset(bits + 32 * 32 * 4, 0xFF, DibRowBytes(32, 1) * 32);
    }
    const QString path = WriteCur("outline.cur", images);
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->m_bSmoothEdges);
    box.Frame().RunUpdateOnce();
    box.Frame().activateWindow();
    view->setFocus();
    SetForegroundColor(kRed, 255);
    QToolButton* fine = DrawButton(33077);  // the one-pixel brush draws the outlines
    ASSERT_NE(fine, nullptr);
    QTest::mouseClick(fine, Qt::LeftButton);
    ASSERT_EQ(view->m_nBrushShape, 0);
    // Outlines near the top right and near the bottom left; a click inside each.
    const QRect outlines[] = {QRect(QPoint(12, 2), QPoint(20, 8)), QRect(QPoint(2, 20), QPoint(9, 29))};
    for (const QRect& r : outlines) {
        QTest::keyClick(view, Qt::Key_M);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->m_nTool, TOOL_RECTANGLE);
        Drag(view, Qt::LeftButton, r.topLeft(), r.bottomRight());
        QTest::keyClick(view, Qt::Key_Q);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->m_nTool, TOOL_FLOOD_FILL);
        QTest::mouseClick(view, Qt::LeftButton, {}, PixelPoint(view, r.center().x(), r.center().y()));
    }
    const auto reread = SaveAndReadBack(view, path);
    ASSERT_TRUE(reread);
    const CCursorObject& saved = *reread;
    const auto alpha = [&](int x, int y) { return static_cast<int>(saved.m_bmpMask.GetPixel(x, y) & 0xFF); };
    const int side = alpha(16, 3), corner = alpha(13, 3);
    EXPECT_GT(side, 0);
    for (const QRect& r : outlines) {
        const QRect in = r.adjusted(1, 1, -1, -1);
        const QPoint c = in.center();
        SCOPED_TRACE("outline at " + std::to_string(r.left()) + "," + std::to_string(r.top()));
        EXPECT_EQ(alpha(c.x(), c.y()), 255);
        EXPECT_EQ(saved.m_bmpImage.GetPixel(c.x(), c.y()), kRed);
        const std::pair<const char*, QPoint> sides[] = {{"top", {c.x(), in.top()}},
                                                        {"bottom", {c.x(), in.bottom()}},
                                                        {"left", {in.left(), c.y()}},
                                                        {"right", {in.right(), c.y()}}};
        for (const auto& [name, p] : sides) EXPECT_EQ(alpha(p.x(), p.y()), side) << name;
        for (const QPoint p : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()})
            EXPECT_EQ(alpha(p.x(), p.y()), corner) << p.x() << "," << p.y();
        EXPECT_EQ(alpha(r.left() - 1, c.y()), 0) << "nothing leaks past the outline";
    }
}
