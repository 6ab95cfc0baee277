// Details of the editing view: the painted picture (transparent and inverse pixels, grid lines),
// status texts, captions, handle drags in a scrolled view, revert and the poster defaults.

#include <gtest/gtest.h>

#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "bars/StatusLayouts.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"
#include "editor/FormatListBars.h"
#include "image/ColorCodes.h"
#include "ui/AppCursors.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

namespace {

using CursorViewDetailsTest = editortest::EditorTest;

// Drops the top byte, so an alpha value in a QImage or bitmap pixel does not take part in the
// comparison.
uint32_t Rgb(uint32_t raw) { return raw & 0xFFFFFF; }
// Swaps the first and third byte: the settings keep red in the low byte, QImage pixels keep it in
// the third. 0x0000FF (red) becomes 0xFF0000, green stays where it is.
uint32_t RawOf(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

}  // namespace

// Mask and image drawn as a cursor is: transparent pixels show the checkerboard, inverse pixels
// invert it.
TEST_F(CursorViewDetailsTest, TransparentAndInversePixelsOverTheCheckerboard) {
    CCursorView* view = OpenOne("ti.cur", 32, 4);
    ASSERT_NE(view, nullptr);
    view->m_bShowGrid = false;
    CCursorObject* f = view->GetCurrentObject();
    // A white mask pixel leaves the background in place and the image colour decides what happens
    // to it: black keeps it, white inverts it. A black mask pixel shows the image colour itself.
    f->m_bmpImage.SetPixel(0, 0, 0x000000), f->m_bmpMask.SetPixel(0, 0, 0xFFFFFF);  // transparent
    f->m_bmpImage.SetPixel(1, 0, 0xFFFFFF), f->m_bmpMask.SetPixel(1, 0, 0xFFFFFF);  // inverse
    f->m_bmpImage.SetPixel(2, 0, 0x0000FF), f->m_bmpMask.SetPixel(2, 0, 0x000000);  // red
    // The pixels were written straight into the bitmaps, past the view, so it is told to draw anew
    // before the grab.
    view->InvalidateView();
    const QImage shot = view->grab().toImage();
    const QRect r = view->ImageScreenRect();
    const int z = view->m_nZoom;
    ASSERT_GE(z, 6) << "pixel centres clear of the hot-spot marker";
    const uint32_t c1 = RawOf(g_settings.TransparentColor1), c2 = RawOf(g_settings.TransparentColor2);
    // Each sample is taken in the middle of a zoomed pixel: at zoom 8, image pixel 0 is read 4
    // screen pixels from the left edge, pixel 1 at 12 and pixel 2 at 20.
    const uint32_t under0 = Rgb(shot.pixel(r.left() + z / 2, r.top() + z / 2));
    // Either colour will do, so the test does not depend on which square of the checkerboard lies
    // under the pixel.
    EXPECT_TRUE(under0 == c1 || under0 == c2) << std::hex << under0;
    const uint32_t inv = Rgb(shot.pixel(r.left() + z + z / 2, r.top() + z / 2));
    // Inverting flips all 24 colour bits of the square below: a square of 0xC0C0C0 would show as
    // 0x3F3F3F.
    EXPECT_TRUE(inv == (~c1 & 0xFFFFFF) || inv == (~c2 & 0xFFFFFF)) << std::hex << inv;
    EXPECT_EQ(Rgb(shot.pixel(r.left() + 2 * z + z / 2, r.top() + z / 2)), 0xFF0000u);

    // Preferences change the transparency colours: the checkerboard follows.
    g_settings.TransparentColor1 = g_settings.TransparentColor2 = 0x00FF00;
    view->InvalidateView();
    const QImage after = view->grab().toImage();
    // With both colours equal the square no longer matters, and pure green reads the same in
    // either byte order, so RawOf is not needed.
    EXPECT_EQ(Rgb(after.pixel(r.left() + z / 2, r.top() + z / 2)), 0x00FF00u);
}

TEST_F(CursorViewDetailsTest, PatternAndHotSpotCursorAreResources) {
    InitEditorResources();
    // A QImage built from a path that does not exist is null and has size 0 x 0, so the size also
    // proves that the resource is there.
    EXPECT_EQ(QImage(QStringLiteral(":/res/BITMAP/1183")).size(), QSize(8, 8));
    bool found = false;
    // The flag starts as false, so the check below passes only if the loader has set it.
    const QCursor cursor = LoadAppCursor(1533, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
}

TEST_F(CursorViewDetailsTest, GridLinesInTheBackBuffer) {
    CCursorView* view = OpenOne("grid.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    // The darkening is done on the settings value, in its own byte order; only the result is
    // turned into a raw pixel.
    const uint32_t grid = RawOf(g_settings.GridColor), strong = RawOf(DarkenColor(g_settings.GridColor, 3));
    // The table fixes how dense the grid is. At zoom 8 column 1 has a line and columns 8 and 32 a
    // darker one, 32 being the closing line right of the last pixel. At zoom 3 column 2 has a line
    // and column 1 none; at zoom 2 columns 4 and 8 have one, column 2 none, and the line at 8 is
    // not darker.
    struct Case {
        int zoom;
        int column;     // image column whose line is checked
        uint32_t line;  // 0: no grid line there
    } cases[] = {{8, 1, grid}, {8, 8, strong}, {8, 32, strong}, {2, 4, grid},
                 {2, 2, 0},    {2, 8, grid},   {3, 2, grid},    {3, 1, 0}};
    for (const Case& c : cases) {
        view->m_bAutoZoom = false;
        view->onCommand(33289);  // zoom out, then set: the buffer follows the zoomed size
        view->m_nZoom = c.zoom;
        view->InvalidateView();
        // Called for the painting it causes: the picture it returns is dropped, and the back
        // buffer is read afterwards.
        view->grab();
        // The line of a column runs along its left edge. The row is one below the top of image row
        // 2, so that a horizontal line is not taken for a vertical one: zoom 8, column 8 reads
        // (64, 17).
        const uint32_t at = Rgb(view->BackBuffer().GetRaw(c.column * c.zoom, 2 * c.zoom + 1));
        if (c.line) {
            EXPECT_EQ(at, c.line) << "zoom " << c.zoom << " column " << c.column;
        } else {
            // The picture itself shows here and its colour is not fixed by the test, so anything
            // but the grid colour passes.
            EXPECT_NE(at, grid) << "zoom " << c.zoom << " column " << c.column;
        }
    }
    // Grid off: the closing lines stay, white.
    view->onCommand(32934);
    // The last case of the table left the zoom at 3; the coordinates below are meant for 8.
    view->m_nZoom = 8;
    view->InvalidateView();
    view->grab();
    // x = 256 is the first position right of the 32 zoomed pixels, where the closing line stands.
    EXPECT_EQ(Rgb(view->BackBuffer().GetRaw(32 * 8, 5)), 0xFFFFFFu);
    // This is the left edge of column 1, where the first case of the table found a grid line.
    EXPECT_NE(Rgb(view->BackBuffer().GetRaw(8, 13)), grid);
}

TEST_F(CursorViewDetailsTest, StatusTexts) {
    CCursorView* view = OpenOne("status.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CMainFrame& frame = box.Frame();
    frame.RunUpdateOnce();
    ASSERT_EQ(frame.StatusLayout(), kStatusStaticCursor);
    // The corners are inclusive and may come in reverse order, as after a drag up and to the left:
    // from 3 to 1 is 3 pixels, from 4 to 1 is 4, hence "3x4".
    const Rect dragged(3, 4, 1, 1);
    view->ShowSelectionStatus(&dragged);
    EXPECT_EQ(frame.StatusPaneText(5), QStringLiteral("@1  3x4"));
    // With no rectangle passed and no active selection, only the pane's "@1 " prefix is left.
    view->ShowSelectionStatus(nullptr);
    EXPECT_EQ(frame.StatusPaneText(5), QStringLiteral("@1 "));
    view->SetModified(true);
    EXPECT_EQ(frame.StatusPaneText(8), QStringLiteral("@3 "));
    view->SetModified(false);
    EXPECT_EQ(frame.StatusPaneText(8), QStringLiteral("   "));
    view->m_ptImage = CPoint{7, 9};
    view->UpdateStatusBar();
    EXPECT_EQ(frame.StatusPaneText(4), QStringLiteral("@0  7,9"));
    EXPECT_EQ(frame.StatusPaneText(6), QStringLiteral("@5  0,0"));
    // A selection shows its size; with the Selection tool its corner too.
    CCursorObject* f = view->GetCurrentObject();
    view->m_nTool = 0;
    f->m_bSelectionActive = true;
    // Again a reversed rectangle: 6 to 2 and 5 to 1 are 5 pixels each. The corner in pane 4 is the
    // smaller of each pair, 2,1, and not the stored first point 6,5.
    f->m_rcSelection = Rect(6, 5, 2, 1);
    view->ShowSelectionStatus(nullptr);
    EXPECT_EQ(frame.StatusPaneText(5), QStringLiteral("@1  5x5"));
    EXPECT_EQ(frame.StatusPaneText(4), QStringLiteral("@0  2,1"));
}

TEST_F(CursorViewDetailsTest, CaptionsOfTheCursorFrames) {
    CCursorDoc untitled(false);
    // An empty title is replaced by "Untitled" in the caption; the document's own title stays
    // empty.
    untitled.SetTitle(QString());
    EXPECT_EQ(CursorFrameTitle(&untitled, false), QStringLiteral("Untitled - Static Cursor"));
    CCursorDoc ani(true);
    ani.SetTitle(QStringLiteral("walk.ani"));
    // An animated cursor's caption also names size and colour depth, which the static caption
    // above does not.
    EXPECT_EQ(CursorFrameTitle(&ani, true),
              QStringLiteral("walk.ani - Animated Cursor - 32x32, ") + QString::fromStdString(GetColorDepthName(32)));
    // The folder is appended after everything else, so for an animated cursor it follows the size
    // and depth; only the end of the caption is compared here.
    ani.m_bInLibrarian = true;
    ani.m_strLibrarianFolder = QStringLiteral("Arrows");
    EXPECT_TRUE(CursorFrameTitle(&ani, true).endsWith(QStringLiteral(" (Librarian folder \"Arrows\")")));
    untitled.SetTitle(QStringLiteral("a.cur"));
    untitled.m_bInLibrarian = true;
    untitled.m_strLibrarianFolder = QStringLiteral("Hands");
    EXPECT_EQ(CursorFrameTitle(&untitled, false), QStringLiteral("a.cur - Static Cursor (Librarian folder \"Hands\")"));
}

// The handles are found in a scrolled view: the pointer is taken into logical coordinates first.
TEST_F(CursorViewDetailsTest, HandleDragInAScrolledView) {
    CCursorView* view = OpenOne("scroll.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    view->m_bAutoZoom = false;
    // At zoom 30 the picture is 32 * 30 = 960 pixels wide and high, larger than the view, so there
    // is something to scroll. Automatic zoom is off so that this value holds.
    view->m_nZoom = 30;
    // The zoom was set directly in the field; the update lets the view work out its scroll range
    // before ScrollTo needs it.
    view->OnUpdate(nullptr, 0, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    f->m_bSelectionActive = true;
    f->m_rcSelection = Rect(20, 20, 25, 25);
    view->GetDoc()->FloatSelection(20, 20, 25, 25, true, 0);
    ASSERT_TRUE(f->m_pFloatImage);
    view->ScrollTo(QPoint(400, 400));
    // If the view had not scrolled, widget and logical coordinates would agree and the test would
    // prove nothing.
    ASSERT_GT(view->ScrollPos().x(), 0);
    const QRect img = view->ImageScreenRect();
    // The selection includes pixel 25, so its far corner lies at the start of pixel 26: 26 * 30 =
    // 780 from the picture's top left.
    const QPoint corner = img.topLeft() + QPoint(26 * 30, 26 * 30);  // handle 5, widget coordinates
    ASSERT_TRUE(view->rect().contains(corner));
    QTest::mousePress(view, Qt::LeftButton, {}, corner);
    // The drag state is static, one for all views, so it must be inactive again after the release.
    EXPECT_TRUE(CCursorView::s_handleDrag.active);
    EXPECT_EQ(CCursorView::s_handleDrag.handle, 5);
    // At zoom 30 a move of 65 pixels counts as 2 whole image pixels and one of 30 as 1. The corner
    // goes from 25,25 to 27,26, and the floating image becomes 27 - 20 + 1 = 8 wide and 26 - 20 +
    // 1 = 7 high.
    QTest::mouseMove(view, corner + QPoint(65, 30));
    QTest::mouseRelease(view, Qt::LeftButton, {}, corner + QPoint(65, 30));
    EXPECT_FALSE(CCursorView::s_handleDrag.active);
    EXPECT_EQ(f->m_rcSelection, Rect(20, 20, 27, 26));
    EXPECT_EQ(f->m_pFloatImage->Width(), 8);
    EXPECT_EQ(f->m_pFloatImage->Height(), 7);
    // Press, move and release together make a single undo step.
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 1);
    EXPECT_TRUE(view->IsModified());
}

// A fresh selection, not yet floating, shows its handles at once (a press on one resizes it).
TEST_F(CursorViewDetailsTest, FreshSelectionShowsItsHandles) {
    CCursorView* view = OpenOne("fresh.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    view->m_bAutoZoom = false;
    view->m_nZoom = 8;
    view->OnUpdate(nullptr, 0, nullptr);
    view->m_bActive = true;
    CCursorObject* f = view->GetCurrentObject();
    f->m_rcSelection = Rect(4, 4, 9, 9);
    // Paints the same view with the selection switched on or off and reads one fixed point, so a
    // difference between the two calls can come only from the selection.
    auto cornerPixel = [&](bool active) {
        f->m_bSelectionActive = active;
        view->InvalidateView();
        const QImage shot = view->grab().toImage();
        const QPoint corner = view->ImageScreenRect().topLeft() + QPoint(4 * 8, 4 * 8);
        // The selection starts 32 pixels into the picture. Three pixels up and left is 29,29,
        // still inside image pixel 3 and outside the selection, so the point belongs to the part
        // of the handle that sticks out.
        return shot.pixel(corner - QPoint(3, 3)) & 0xFFFFFFu;  // the top-left handle's outline
    };
    const QRgb without = cornerPixel(false);
    const QRgb with = cornerPixel(true);
    // Nothing has been lifted off, so the handles seen here are not those of a floating image.
    ASSERT_FALSE(f->m_pFloatImage);
    EXPECT_NE(with, without);
    EXPECT_TRUE(with == 0x505050u || with == 0xA0A0A0u) << std::hex << with;
}

// Revert opens the file again first; the edited window goes only when that worked.
TEST_F(CursorViewDetailsTest, RevertKeepsTheEditsWhenTheFileNoLongerOpens) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    const QString path = WriteCur("revert.cur", images);
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    view->SetModified(true);
    {
        // The inner block closes the file before Revert reads it; otherwise the text could still
        // sit in the QFile buffer.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no cursor");
    }
    // Messages from opening the file are cleared, so whatever is found below comes from the
    // revert.
    box.prompts.messages.clear();
    editortest::DialogAnswers dialogs;
    // The answer is stored under the dialog's template number and stays in force to the end of the
    // test, so it also serves the second revert.
    dialogs.answers[1503] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDYES); };  // Revert? Yes
    view->onCommand(33372);
    // Closed windows and documents are deleted later, through the event loop. Running those
    // deletions first makes the count below show what really survived.
    apptest::FlushDeletes();
    ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    // The same pointer means the edited document itself was kept, not a new one opened in its
    // place.
    EXPECT_EQ(box.DocsAt(kTplStaticCursor).front(), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(box.prompts.messages.isEmpty()) << "the load error";

    // With a readable file the window is replaced by the file as it is on disk.
    std::vector<std::unique_ptr<CIconImage>> again;
    again.push_back(cursortest::MakeImage(16, 16, 32, 2));
    WriteCur("revert.cur", again);
    // The view is still valid because the first revert failed. After this call the old view and
    // document are gone, and neither pointer may be followed again.
    view->onCommand(33372);
    apptest::FlushDeletes();
    ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    auto* reopened = dynamic_cast<CCursorDoc*>(box.DocsAt(kTplStaticCursor).front());
    ASSERT_NE(reopened, nullptr);
    // The old pointer is only compared, not followed. The new document is opened while the old one
    // still exists, so the two cannot share an address.
    EXPECT_NE(reopened, doc);
    EXPECT_FALSE(reopened->IsModified());
    // The first file was 32 pixels wide, so 16 shows that the content was read from disk again.
    EXPECT_EQ(reopened->GetImage(0)->m_nWidth, 16);
}

TEST_F(CursorViewDetailsTest, SaveToSourceLeavesAPlainFileOpen) {
    CCursorView* view = OpenOne("plain.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    view->SetModified(true);
    // The document was opened from a file and is not an item of another document, so there is no
    // source to save to: the window stays open and the changes stay marked as unsaved.
    view->SaveToSourceAndClose(true);
    apptest::FlushDeletes();
    ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(view->IsEditingItemOf(view, 0));
    EXPECT_EQ(view->identify(0x512), 0x0BFBFBF3u);
}

TEST_F(CursorViewDetailsTest, PosterSizeKeepsAChosenHeight) {
    // The globals must be set before the cursor is opened, because a new view takes its poster
    // size from them.
    g_nPosterWidth = 30;
    g_nPosterHeight = 45;
    CCursorView* chosen = OpenOne("poster1.cur", 32, 32);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->m_nPosterWidth, 30);
    EXPECT_EQ(chosen->m_nPosterHeight, 45);
    // Zero stands for no size chosen; the view then falls back to its default, 20 by 20 for this
    // square cursor.
    g_nPosterWidth = g_nPosterHeight = 0;
    CCursorView* fresh = OpenOne("poster2.cur", 32, 32);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_nPosterWidth, 20);
    EXPECT_EQ(fresh->m_nPosterHeight, 20);
}

TEST_F(CursorViewDetailsTest, PopupMenusOfTheCollection) {
    struct Case {
        int index;
        int firstId;  // 0: no menu
    } cases[] = {{30, 33024}, {31, 33024}, {33, 32952}, {34, 33300}, {35, 32967}, {38, 33378}, {39, 0}, {45, 0}};
    for (const Case& c : cases) {
        // The caller owns the menu, so each one is released at the end of its round. An index
        // without a menu gives a null pointer, not an empty menu.
        std::unique_ptr<QMenu> menu(LoadPopupMenu(c.index));
        if (!c.firstId) {
            EXPECT_EQ(menu, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(menu, nullptr) << c.index;
        ASSERT_FALSE(menu->actions().isEmpty());
        // An action without the property would read as 0, which matches no id here, since the
        // cases with 0 have already left the loop.
        EXPECT_EQ(menu->actions().front()->property("commandId").toInt(), c.firstId) << c.index;
    }
}

TEST_F(CursorViewDetailsTest, FormatListMenuOffersOneMissingFormat) {
    CCursorView* view = OpenOne("menu.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CCursorDocMDI*>(view->GetParentFrame());
    // The menu is built twice to show that the entry for creating a format is not added again with
    // each call.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<QMenu> menu(frame->FormatList()->MakeContextMenu());
        ASSERT_NE(menu, nullptr);
        int creates = 0;
        // The comparison adds 1 for each action carrying the create command and 0 for the others.
        for (QAction* a : menu->actions()) creates += a->property("commandId").toInt() == 33025;
        EXPECT_EQ(creates, 1);
        EXPECT_TRUE(menu->actions().at(1)->text().startsWith(QStringLiteral("Create ")));
        EXPECT_TRUE(menu->actions().at(1)->text().endsWith(QStringLiteral(" Image Format")));
    }
}

// Select All selects the whole format and switches to the Selection tool without marking the
// document; Erase then clears it to transparent, one undo step; the preview shows the format.
TEST_F(CursorViewDetailsTest, SelectAllEraseAndThePreviewPicture) {
    CCursorView* view = OpenOne("erase.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    // Starts from another tool, so that the switch to tool 0 can be seen.
    view->m_nTool = 4;
    view->onCommand(57642);
    CCursorObject* f = view->GetCurrentObject();
    EXPECT_EQ(view->m_nTool, 0);
    EXPECT_TRUE(f->m_bSelectionActive);
    // Both corners belong to the selection, so a 16 x 16 format ends at 15,15.
    EXPECT_EQ(f->m_rcSelection, Rect(0, 0, 15, 15));
    EXPECT_FALSE(view->IsModified());
    view->onCommand(57632);
    EXPECT_FALSE(f->m_bSelectionActive);
    // Four times -1 stands for no selection; 0,0,0,0 would be a selection of one pixel, as the
    // corners are inclusive.
    EXPECT_EQ(f->m_rcSelection, Rect(-1, -1, -1, -1));
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 1);
    EXPECT_TRUE(view->IsModified());
    // In this 32-bit format a mask value of 0 means fully transparent, the reverse of the 4-bit
    // format above, where a white mask pixel was the transparent one.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(f->m_bmpMask.GetPixel(x, y) & 0xFF, 0u) << x << "," << y;
    const QImage preview = view->PreviewPicture();
    EXPECT_EQ(preview.size(), QSize(16, 16));
    const uint32_t c = g_settings.PreviewColor;
    // The format is now wholly transparent, so the preview shows its background colour alone,
    // taken apart here with red in the low byte.
    EXPECT_EQ(preview.pixelColor(5, 5), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
}

// Live preview works on 32-bit formats only, each message from the pixels before the preview.
TEST_F(CursorViewDetailsTest, LivePreviewStartsFromTheSavedPixels) {
    CCursorView* indexed = OpenOne("lp4.cur", 32, 4);
    ASSERT_NE(indexed, nullptr);
    CCursorObject* f4 = indexed->GetCurrentObject();
    // A copy of its own is needed: the format's bitmap is what the preview would change.
    const DeviceBitmap before4 = CopyBitmap(f4->m_bmpImage);
    const int dark[2] = {-50, 0};
    indexed->OnLivePreview(2, dark);
    EXPECT_EQ(f4->m_bmpImage, before4);

    CCursorView* view = OpenOne("lp32.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // Keeps the pixels that each preview message starts from, so it has to come before the first
    // one.
    f->SavePreviewState();
    const DeviceBitmap before = CopyBitmap(f->m_bmpImage);
    view->OnLivePreview(2, dark);
    EXPECT_NE(f->m_bmpImage, before);
    const int none[2] = {0, 0};
    // If each message worked on the result of the one before, the darkening would remain after the
    // zero values. Getting the first picture back shows that it does not.
    view->OnLivePreview(2, dark);
    view->OnLivePreview(2, none);
    EXPECT_EQ(f->m_bmpImage, before);
    // Missing values and a kind of preview the view does not handle both leave the picture as it
    // was.
    view->OnLivePreview(2, nullptr);
    view->OnLivePreview(7, dark);
    EXPECT_EQ(f->m_bmpImage, before);
}

// The frame's bars: local toolbar and format list shown or hidden, the list on either side;
// later frames start as the settings say.
TEST_F(CursorViewDetailsTest, LocalToolbarAndFormatListCommands) {
    CCursorView* view = OpenOne("bars.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CCursorDocMDI*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    QWidget* bar = frame->FormatBar();
    QWidget* client = frame->widget();
    ASSERT_TRUE(bar && client);
    EXPECT_LT(bar->geometry().left(), view->geometry().left()) << "on the left by default";
    // Asks the view for a command's state with a fresh object each time, so no check mark or
    // enabled state is carried over from an earlier question.
    auto updated = [&](int id) {
        CCmdUI ui(id);
        view->onUpdateCommand(id, ui);
        return ui;
    };
    view->onCommand(32942);  // On Right
    // The new layout has to be carried out before the positions of bar and view can be compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(g_settings.PosIcoFormatBar, 1);
    EXPECT_GT(bar->geometry().left(), view->geometry().left());
    // The two sides work as a pair: choosing one takes the check mark from the other.
    EXPECT_EQ(updated(32942).m_nCheck, 1);
    EXPECT_EQ(updated(32941).m_nCheck, 0);
    view->onCommand(32947);  // hide the list
    EXPECT_FALSE(frame->IsFormatBarVisible());
    EXPECT_EQ(g_settings.ShowIcoFormatBar, 0);
    EXPECT_FALSE(updated(32941).m_bEnabled) << "sides disabled while hidden";
    view->onCommand(33259);  // local toolbar off
    EXPECT_TRUE(frame->GetToolBar()->isHidden());
    EXPECT_EQ(g_settings.ShowIcoToolBar, 0);

    // Opened after the settings have changed, so this frame must start with the list hidden, the
    // toolbar off and the side set to right.
    CCursorView* later = OpenOne("later.cur", 32, 32);
    ASSERT_NE(later, nullptr);
    auto* laterFrame = dynamic_cast<CCursorDocMDI*>(later->GetParentFrame());
    EXPECT_FALSE(laterFrame->IsFormatBarVisible());
    EXPECT_TRUE(laterFrame->GetToolBar()->isHidden());
    EXPECT_FALSE(laterFrame->IsFormatBarLeft());
    EXPECT_TRUE(frame->GetToolBar()->isHidden()) << "the first frame keeps its own state";
}

// The editor's single keys choose the tools and toggle the view options.
TEST_F(CursorViewDetailsTest, KeyMapOfTheTools) {
    CCursorView* view = OpenOne("keymap.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    // Neighbouring entries name different tools, so from the second key on a key that did nothing
    // would be noticed.
    const std::pair<int, int> tools[] = {{Qt::Key_A, 0},  {Qt::Key_P, 3},  {Qt::Key_J, 4}, {Qt::Key_Q, 5},
                                         {Qt::Key_M, 6},  {Qt::Key_N, 7},  {Qt::Key_L, 8}, {Qt::Key_X, 9},
                                         {Qt::Key_Y, 10}, {Qt::Key_3, 11}, {Qt::Key_C, 1}};
    for (const auto& [key, tool] : tools) {
        // A result of 0 means the key was used; a key the view has no use for comes back
        // unchanged, as the last two checks show.
        EXPECT_EQ(view->HandleShortcutKey(key, Qt::NoModifier), 0);
        // Pending events are run first, so a command that was only posted by the key has taken
        // effect when the tool is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->m_nTool, tool) << QKeySequence(key).toString().toStdString();
    }
    const int preserve = g_settings.TransparentCopy;
    view->HandleShortcutKey(Qt::Key_T, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_NE(g_settings.TransparentCopy, preserve);
    const bool smooth = view->m_bSmoothEdges;
    view->HandleShortcutKey(Qt::Key_E, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_NE(view->m_bSmoothEdges, smooth);
    const bool shown = view->m_bShowHotSpot;
    view->HandleShortcutKey(Qt::Key_K, Qt::ControlModifier);
    EXPECT_NE(view->m_bShowHotSpot, shown);
    // Ctrl+K only shows or hides the hot spot; it must not start the mode for setting it.
    EXPECT_FALSE(view->m_bSetHotSpotMode);
    EXPECT_EQ(view->HandleShortcutKey(Qt::Key_F1, Qt::NoModifier), Qt::Key_F1);
    // Q alone chose tool 5 above; with Ctrl it is not a tool key and is handed back.
    EXPECT_EQ(view->HandleShortcutKey(Qt::Key_Q, Qt::ControlModifier), Qt::Key_Q);
}

// Import Bitmap opens the chosen image in its own window; the cursor does not change.
TEST_F(CursorViewDetailsTest, ImportBitmapOpensTheImage) {
    struct ImportPrompts : apptest::ScriptedPrompts {
        QString file;
        // Notes the title asked for and answers with the prepared file; an empty name gives an
        // empty list, as when no file is chosen.
        QStringList OpenFiles(const QString& title, const QString&, const QString&, int*) override {
            asked << "open:" + title;
            return file.isEmpty() ? QStringList() : QStringList{file};
        }
    } prompts;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    prompts.file = box.File("picture.png");
    ASSERT_TRUE(picture.save(prompts.file));
    SetPrompts(&prompts);
    CCursorView* view = OpenOne("import.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    view->onCommand(32848);
    // The prompts object lives on this function's stack, so the fixture's own prompts are put back
    // before it goes out of scope.
    SetPrompts(&box.prompts);
    // Comparing the whole list also shows that the command asked once and put no other question.
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("open:Import Bitmap...")});
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_FALSE(view->IsModified());
}
