// The cursor view's clipboard, format, frame and Scale commands through the real main frame and
// dialogs (offscreen), with the arithmetic they share as tables.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <cstdlib>
#include <cstring>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QMimeData>
#include <QTest>

#include <functional>

#include "ControlClicks.h"
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "editor/CursorEditCommands.h"
#include "editor/CursorFrames.h"
#include "editor/CursorPropertySheets.h"
#include "editor/DialAddImageFormat.h"
#include "cursor/NewCursorRequest.h"
#include "editor/DialPaste.h"
#include "editor/DialStaticCursorFromImage.h"
#include "editor/DialTitleAuthor.h"
#include "editor/FormatListBars.h"
#include "image/ClipboardBlocks.h"
#include "imagedoc/DibDoc.h"
#include "ui/WinStyles.h"

namespace {

// Answers every dialog the commands open: `answer` sees it and ends it; the templates are logged.
class DialogScript {
public:
    // The hook captures `this`, so the script must stay in place and outlive the dialogs it
    // answers. A test may declare a further script while an earlier one still lives and then
    // expects the newest to answer, as the format test does with its three scripts.
    explicit DialogScript(std::function<void(CVtDialog&)> answer) : m_answer(std::move(answer)) {
        SetModalDialogHook([this](CVtDialog& dlg) {
            // The id is logged before the answer runs, so the list shows a dialog even when its
            // answer stops early at a failed assertion.
            shown.push_back(dlg.GetTemplateId());
            // Calling an empty std::function throws, so a script without an answer just logs the
            // dialog.
            if (m_answer) m_answer(dlg);
        });
    }
    // Without this the hook would keep a pointer to a destroyed script. Tests put a script in its
    // own braces when its answer must not reach the dialogs that follow.
    ~DialogScript() { SetModalDialogHook({}); }
    // Template ids in the order the dialogs opened. Comparing the whole vector with one id proves
    // both that this dialog came and that no second one followed it.
    std::vector<int> shown;

private:
    std::function<void(CVtDialog&)> m_answer;
};

// Sends the OK command straight to the dialog instead of clicking its button, so no posted click
// has to be delivered afterwards. Its signature lets it serve as a complete answer for a
// DialogScript.
void PressOk(CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); }

// The Resize Image dialog answered with a size, the aspect ratio not kept.
std::function<void(CVtDialog&)> Resize(int w, int h) {
    // The sizes are captured by value because the returned function runs long after this call has
    // ended, when the command opens the dialog.
    return [w, h](CVtDialog& dlg) {
        // The box is cleared before the sizes are written, so that the second size is not tied to
        // the first. The test of alpha edges does the opposite: it ticks the box and types just
        // the width.
        dlg.CheckDlgButton(5109, 0);
        dlg.SetDlgItemText(5299, QString::number(w));
        dlg.SetDlgItemText(5272, QString::number(h));
        PressOk(dlg);
    };
}

// Builds a 32-bit packed DIB with a recognisable byte pattern. At this depth the pixels follow the
// 40-byte header directly, so 3 x 2 gives 40 + 24 = 64 bytes and 4 x 4 gives 40 + 64 = 104.
PackedDib Block32(int w, int h) {
    PackedDib dib = CreateDib(w, h, 32);
    // Starts behind the header to leave it valid. The pattern is the byte's own offset cut to 8
    // bits, so the pixels of a 3 x 2 block hold 40 to 63 and a shifted copy would not compare
    // equal.
    for (size_t i = 40; i < dib.Size(); ++i) dib.Data()[i] = static_cast<uint8_t>(i);
    return dib;
}

// Fixture for the tests that drive a real view. It puts back the choices that the dialogs remember
// in globals and offers animated cursors whose frame rates serve as labels: after a reorder, a
// copy or a removal the list of rates tells which frame stands where.
class EditCommandsTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        editortest::EditorTest::SetUp();
        // The commands write these globals when a dialog is accepted, and the next dialog opens
        // with them. Left over from another test they would change which options are preselected,
        // and several answers here set just the controls that differ from the defaults.
        editor::g_newFormat = {};
        editor::g_addFrames = {};
        editor::g_nPasteMode = 0;
        // The clipboard belongs to the application, not to a window, so a picture copied in one
        // test would otherwise still be there to paste in the next.
        QGuiApplication::clipboard()->clear();
    }
    // Makes one 16 x 16 frame for every rate, writes them as an animated cursor and opens the file
    // the way a user's file is opened. The result can be null, which the callers assert against
    // before they use it.
    CCursorView* OpenAni(const std::vector<int>& rates, int bits = 32) {
        std::vector<std::unique_ptr<CIconImage>> frames;
        // Rates are stored in 16 bits, so 65535 is the largest a test can ask for. The number i +
        // 1 differs from frame to frame, and both hot spot coordinates are 0.
        for (size_t i = 0; i < rates.size(); ++i)
            frames.push_back(cursortest::MakeImage(16, 16, bits, static_cast<uint32_t>(i + 1), 0, 0,
                                                   static_cast<uint16_t>(rates[i])));
        // The writer takes plain pointers. They are borrowed from `frames`, which must therefore
        // stay alive until the bytes have been written.
        std::vector<const CIconImage*> list;
        for (const auto& f : frames) list.push_back(f.get());
        std::vector<uint8_t> bytes;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot
        // stand in a function that returns a view.
        EXPECT_TRUE(WriteAniToMemory(bytes, list, "", ""));
        return Open(WriteBytes("frames.ani", bytes));
    }
    // Reads the rates in document order, so one comparison checks the number of frames, their
    // order and their durations together.
    static std::vector<int> Rates(CCursorDoc* doc) {
        std::vector<int> r;
        for (int i = 0; i < doc->GetImageCount(); ++i) r.push_back(doc->GetImage(i)->m_iconImage.m_wRate);
        return r;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Arithmetic

TEST(EditArithmetic, JiffyAndMillisecondTexts) {
    // The expected values come from 16.666 ms per jiffy with the fraction cut off: 10 gives 166.66
    // and so 166, and 65535 gives 1092206.3. An exact sixtieth of a second would give 1092250 for
    // the last, so that case fixes the factor.
    EXPECT_EQ(editor::FrameDurationLine(1, 10), QStringLiteral("Frame  1:   10 Jiffies   (166 ms)"));
    // The frame number is padded to two places and the duration to three. A longer number widens
    // the line and is not cut, as 65535 shows in the next case.
    EXPECT_EQ(editor::FrameDurationLine(12, 1), QStringLiteral("Frame 12:    1 Jiffies   (16 ms)"));
    EXPECT_EQ(editor::FrameDurationLine(3, 65535), QStringLiteral("Frame  3:  65535 Jiffies   (1092206 ms)"));
    // The jiffies are added first and converted once: 10 + 10 + 40 = 60 gives 999.96 ms, shown as
    // 0.999. Converting every frame by itself and adding 166 + 166 + 666 would give 0.998. An
    // empty list yields zeros.
    const struct {
        std::vector<int> rates;
        const char* text;
    } totals[] = {
        {{10, 10, 40}, "60 Jiffies (0.999 seconds)"},
        {{60}, "60 Jiffies (0.999 seconds)"},
        {{61}, "61 Jiffies (1.016 seconds)"},
        {{3}, "3 Jiffies (0.049 seconds)"},
        {{}, "0 Jiffies (0.000 seconds)"},
    };
    for (const auto& t : totals) EXPECT_EQ(editor::TotalDurationText(t.rates), QString::fromUtf8(t.text));
}

TEST(EditArithmetic, SizesDepthsInsertionAndRates) {
    // The two lists agree up to index 3 and then part: index 4 is 96 in the dialog's list but 72
    // in the standard one. Index 6 gives 0, which is no side at all. The remembered size of a new
    // format is an index into the first list, so 2 means 48.
    const int dialogSides[] = {32, 16, 48, 64, 96, 128, 0};
    const int standardSides[] = {32, 16, 48, 64, 72, 96, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(editor::NewFormatSide(i), dialogSides[i]) << i;
        EXPECT_EQ(editor::StandardFormatSide(i), standardSides[i]) << i;
    }
    // Index 5 lies past the last depth and falls back to 4 bits. These indexes are also what
    // FindBestSourceFormat takes as its second argument, where 1 stands for 24 bits.
    const int depths[] = {32, 24, 8, 4, 1, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(editor::DepthOfIndex(i), depths[i]) << i;
    // anchor, position, frames -> index (-1 appends)
    const int inserts[][4] = {{2, 0, 3, -1}, {0, 1, 3, 0}, {1, 0, 3, 2}, {1, 1, 3, 1}, {0, 0, 1, -1}};
    // Position 0 means after the anchor and 1 before it. After frame 1 of 3 gives index 2; after
    // frame 2 of 3 would give 3, which equals the count and is reported as -1. The single frame in
    // the last row is likewise the last one, so it appends too.
    for (const auto& t : inserts) EXPECT_EQ(editor::AddFramesInsertIndex(t[0], t[1], t[2]), t[3]);
    EXPECT_EQ(editor::IncreasedRate(10), 11);
    EXPECT_EQ(editor::IncreasedRate(9998), 9999);
    EXPECT_EQ(editor::IncreasedRate(9999), 9999) << "no more than the frame dialogs take";
    EXPECT_EQ(editor::IncreasedRate(65535), 65535) << "a longer rate from a file stays, never wraps to 0";
}

TEST(EditArithmetic, ScalePlacement) {
    // Rectangles include their right and bottom edges, so 10..19 is 10 pixels. Growing to 20 adds
    // 10, half on either side, which gives 5..24. The scale test of a floating selection expects
    // the same numbers from the command.
    EXPECT_EQ(editor::ScaledFloatingRect(Rect(10, 10, 19, 19), 20, 20), Rect(5, 5, 24, 24));
    // With odd sizes the rounding shows: 9 pixels at 10..18 shrunk to 3 land on 14..16, not on
    // 13..15. The expected value pins this rounding down.
    EXPECT_EQ(editor::ScaledFloatingRect(Rect(10, 10, 18, 18), 3, 3), Rect(14, 14, 16, 16));
    // Half the difference of the two sizes. It is negative when the second is larger, (16 - 32) /
    // 2 = -8, and rounds toward zero, so 3 and 4 give 0 and not -1.
    EXPECT_EQ(editor::CentredOffset(64, 32), 16);
    EXPECT_EQ(editor::CentredOffset(16, 32), -8);
    EXPECT_EQ(editor::CentredOffset(3, 4), 0);
}

// ---------------------------------------------------------------------------------------------
// Clipboard blocks from outside

TEST(ClipboardBlocks, Dib32IsCheckedOnEverySize) {
    const PackedDib good = Block32(3, 2);
    const std::vector<uint8_t> bytes = EncodeDib32Block(good);
    // A 40-byte header and 3 x 2 pixels of 4 bytes. The assertion stops the test here on a wrong
    // size, because the cases below cut and patch the block at fixed offsets.
    ASSERT_EQ(bytes.size(), 40u + 24u);
    PackedDib back = DecodeDib32Block(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<uint8_t>(back.Data(), back.Data() + back.Size()), bytes);
    std::vector<uint8_t> longer = bytes;
    // Clipboard memory can be larger than what was put into it, so a longer block is accepted. Its
    // real length follows from the width and height in the header, and the 7 extra bytes must not
    // reach the result.
    longer.resize(bytes.size() + 7, 0xEE);
    EXPECT_EQ(DecodeDib32Block(longer.data(), longer.size()).Size(), bytes.size()) << "trailing bytes dropped";

    // Returns a copy of the valid block with a single header field overwritten at its byte offset,
    // so each patched case has exactly one reason to be refused. Offsets 4 and 8 are width and
    // height, 14 the bit count and 16 the compression.
    const auto changed = [&](size_t at, uint32_t value, size_t width) {
        std::vector<uint8_t> b = bytes;
        // The bit count is a 16-bit field with the compression directly behind it. A 4-byte write
        // at 14 would reach into that field as well.
        width == 2 ? orv::WriteLe16(b.data() + at, static_cast<uint16_t>(value)) : orv::WriteLe32(b.data() + at, value);
        return b;
    };
    // The two values at offset 8 and 4 aim at the size arithmetic: 0xFFFFFFFE is a height of -2
    // when read as signed, and a width of 0x7FFFFFFF times 4 bytes does not fit into 32 bits. The
    // 12 is the size of the older core header, whose fields lie elsewhere.
    const std::vector<std::vector<uint8_t>> refused = {
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),  // one pixel byte short
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + 39),
        changed(14, 24, 2),           // another depth
        changed(16, BI_RLE8, 4),      // compressed
        changed(8, 0, 4),             // no rows
        changed(4, 0, 4),             // no columns
        changed(8, 0xFFFFFFFE, 4),    // top-down
        changed(4, 0x7FFFFFFF, 4),    // far too wide
        changed(0, 12, 4),            // core header
        {},
    };
    // The last entry is empty, and data() of an empty vector may be null. The decoder has to look
    // at the length before it reads anything.
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_FALSE(DecodeDib32Block(refused[i].data(), refused[i].size())) << i;
}

TEST(ClipboardBlocks, PaletteBlock) {
    // Red rises and green falls with the index, so entries in a wrong order or exchanged channels
    // make the comparison fail.
    Palette p;
    for (int i = 0; i < 256; ++i)
        p.entries.push_back(PALETTEENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0});
    const std::vector<uint8_t> block = EncodePaletteBlock(p);
    // Version and count take 4 bytes and the entries 256 x 4 = 1024. The remaining 4 are spare,
    // because the size is that of a LOGPALETTE, which already contains one entry, plus room for
    // all 256.
    EXPECT_EQ(block.size(), 256u * 4 + 8);
    Palette back;
    ASSERT_TRUE(DecodePaletteBlock(block.data(), block.size(), back));
    EXPECT_EQ(back, p);
    ASSERT_TRUE(DecodePaletteBlock(block.data(), block.size() - 4, back)) << "the spare four bytes are not needed";
    std::vector<uint8_t> bad = block;
    // The shortest block that holds everything is 4 + 1024 = 1028 bytes, which the call above has
    // just accepted. This one has 1027.
    EXPECT_FALSE(DecodePaletteBlock(bad.data(), 256 * 4 + 3, back));
    // Byte 0 is part of the version field, so this block has the right length and count but a
    // version the decoder does not know.
    bad[0] = 0x01;
    EXPECT_FALSE(DecodePaletteBlock(bad.data(), bad.size(), back));
    // Starts again from the good block, so that the count at offset 2 is the sole fault in the
    // next two cases: 257 is one more than a palette may have here, and 0 is none.
    bad = block;
    orv::WriteLe16(bad.data() + 2, 257);
    EXPECT_FALSE(DecodePaletteBlock(bad.data(), bad.size(), back));
    orv::WriteLe16(bad.data() + 2, 0);
    EXPECT_FALSE(DecodePaletteBlock(bad.data(), bad.size(), back));
    // The successful decoding above had filled `back`. A refused block must therefore empty the
    // output and not leave the earlier palette in it, where a caller could take it for the new
    // one.
    EXPECT_TRUE(back.IsNull());
}

// ---------------------------------------------------------------------------------------------
// Dialogs

TEST_F(EditCommandsTest, AddFormatDialogPreselectsTheBestSourceAndChecksTheCustomSize) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(48, 48, 32, 1));
    images.push_back(cursortest::MakeImage(32, 32, 32, 2));
    images.push_back(cursortest::MakeImage(16, 16, 8, 3));
    CCursorView* view = Open(WriteCur("three.cur", images));
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    // The dialog is built and filled by hand instead of through the menu, so that its members can
    // be read between the steps. The members are set before Create, which sets up the controls
    // from them.
    CDialAddImageFormat dlg(view);
    dlg.m_pDoc = doc;
    // The dialog receives the document's own objects, so the list rows correspond to the
    // document's image indexes and the row can be compared with FindBestSourceFormat below.
    for (int i = 0; i < doc->GetImageCount(); ++i) dlg.m_formats.push_back(doc->GetImage(i));
    dlg.m_nSourceFormat = 0;
    dlg.m_nSize = 1;  // 16 x 16, no depth yet: the list keeps its row
    ASSERT_TRUE(dlg.Create());
    auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(1414));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(list->isEnabled()) << "only while based on an image";
    EXPECT_FALSE(dlg.GetDlgItem(5433)->isEnabled()) << "custom size controls follow the custom choice";
    // Choosing 24 bits now proposes the document's best source for 16 x 16 at 24 bits.
    dlg.CheckDlgButton(5877, 1);
    // Setting a check mark does not tell the dialog about it. The click notification is what makes
    // it look for a source again, so the tests send both.
    dlg.OnCommand(5877, BN_CLICKED, nullptr);
    // The expected row is asked of the document and not written as a number. The arguments are
    // indexes: size 1 is 16 x 16 and depth 1 is 24 bits.
    EXPECT_EQ(list->currentRow(), doc->FindBestSourceFormat(1, 1));
    dlg.CheckDlgButton(5941, 1);
    // Set one by one, radio buttons do not clear each other, so the old choice (16 x 16) must be
    // unticked before 32 x 32 counts as the sole one.
    dlg.CheckDlgButton(5940, 0);
    dlg.OnCommand(5941, BN_CLICKED, nullptr);
    EXPECT_EQ(list->currentRow(), doc->FindBestSourceFormat(0, 1));

    // Custom: 1536 passes, 1537 is refused with the range.
    dlg.CheckDlgButton(5941, 0);
    dlg.CheckDlgButton(5571, 1);
    dlg.OnCommand(5571, BN_CLICKED, nullptr);
    EXPECT_TRUE(dlg.GetDlgItem(5433)->isEnabled());
    // Square is turned off first. With it on, the width's text would be carried into the height
    // and the two fields could not hold 1536 and 1537.
    dlg.CheckDlgButton(5943, 0);
    dlg.SetDlgItemText(5433, QStringLiteral("1536"));
    dlg.SetDlgItemText(5367, QStringLiteral("1537"));
    box.prompts.messages.clear();
    // UpdateData(true) moves the controls' contents into the members and checks their ranges. A
    // value out of range shows its message and makes the call return false, so the dialog would
    // stay open.
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_EQ(box.prompts.messages[0], QStringLiteral("Please enter an integer between 1 and 1536."));
    dlg.SetDlgItemText(5367, QStringLiteral("1536"));
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nCustomHeight, 1536);
    // Square: the width's text goes to the height.
    dlg.CheckDlgButton(5943, 1);
    dlg.OnCommand(5943, BN_CLICKED, nullptr);
    // Writing the text is enough here: the dialog reacts to the change of the edit field itself
    // and copies it to the height, with no notification sent by the test.
    dlg.SetDlgItemText(5433, QStringLiteral("40"));
    EXPECT_EQ(dlg.GetDlgItemText(5367), QStringLiteral("40"));
    dlg.DestroyWindow();
}

TEST_F(EditCommandsTest, PasteDialogOffersSelectionModesOnlyWithASelection) {
    // A fresh dialog for both cases, as the controls are enabled from the members when it is
    // created. The choices for 1:1 and for fitting into the editor area must be there either way.
    for (const bool selection : {false, true}) {
        CDialPaste dlg;
        dlg.m_bHasSelection = selection;
        dlg.m_bTrueColor = true;
        dlg.m_nPasteMode = 0;
        ASSERT_TRUE(dlg.Create());
        EXPECT_TRUE(dlg.GetDlgItem(5591)->isEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(5594)->isEnabled());
        EXPECT_EQ(dlg.GetDlgItem(5595)->isEnabled(), selection);
        EXPECT_EQ(dlg.GetDlgItem(5596)->isEnabled(), selection);
        EXPECT_FALSE(dlg.GetDlgItem(33029)->isEnabled()) << "no dithering for true colour";
        dlg.DestroyWindow();
    }
}

// ---------------------------------------------------------------------------------------------
// Clipboard commands

// A user copies a selection of a cursor file, starts a new project, pastes through the paste
// dialog, saves it and reads the file back.
TEST_F(EditCommandsTest, CopySelectionPasteIntoANewProjectSaveAndReread) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 4));
    const QString source = WriteCur("source.cur", images);
    CCursorView* view = Open(source);
    ASSERT_NE(view, nullptr);
    // This object belongs to the document of the first window, which stays open while the new
    // project is created. The pixels are nevertheless read into `expected` before the copy, so the
    // comparison does not depend on it later.
    CCursorObject* f = view->GetCurrentObject();
    // The selection tool drags out (4, 5)-(11, 9).
    view->setFocus();
    // The key chooses the selection tool, and the events are processed before the mouse goes down.
    // Otherwise the drag could still go to the tool that was active before.
    QTest::keyClick(view, Qt::Key_A);
    QCoreApplication::processEvents();
    QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, 4, 5));
    QTest::mouseMove(view, PixelPoint(view, 8, 7));
    QTest::mouseMove(view, PixelPoint(view, 11, 9));
    QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, 11, 9));
    ASSERT_TRUE(f->m_bSelectionActive);
    Rect sel = f->m_rcSelection;
    // The loops below run from top to bottom and from left to right, so the corners must be in
    // order whichever way the drag went.
    sel.Normalize();
    ASSERT_EQ(sel, Rect(4, 5, 11, 9));
    // One value per pixel, row by row: the colour in the low 24 bits and the alpha, taken from the
    // low byte of the mask bitmap, in the top 8. The bounds are inclusive, so this gives 8 x 5 =
    // 40 values.
    std::vector<uint32_t> expected;
    for (int y = sel.top; y <= sel.bottom; ++y)
        for (int x = sel.left; x <= sel.right; ++x)
            expected.push_back((f->m_bmpImage.GetRaw(x, y) & 0xFFFFFF) | (f->m_bmpMask.GetRaw(x, y) & 0xFF) << 24);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object and replaces it with the next copy, so everything needed from
    // it is read before the test goes on.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(g_cfDib32));
    EXPECT_FALSE(data->hasFormat(g_cfPalette)) << "a 32-bit format has no palette";
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")));
    // From inclusive edges: 11 - 4 + 1 = 8 columns and 9 - 5 + 1 = 5 rows.
    EXPECT_EQ(png.size(), QSize(8, 5));
    // Toolbar editors get the image and the mask as two DIBs of the copied area.
    for (const QString& format : {editor::kCfToolbarButtonFace, editor::kCfToolbarButtonMask}) {
        const QByteArray dib = data->data(format);
        // The width and height are read at offsets 4 and 8 of the header, so a shorter block has
        // to stop the test before the copies.
        ASSERT_GE(dib.size(), 40) << format.toStdString();
        int32_t width = 0, height = 0;
        std::memcpy(&width, dib.constData() + 4, 4);
        std::memcpy(&height, dib.constData() + 8, 4);
        EXPECT_EQ(width, 8) << format.toStdString();
        // A negative height in a DIB header means that the rows run from the top down. Either
        // direction is accepted here, so just the number of rows counts.
        EXPECT_EQ(std::abs(height), 5) << format.toStdString();
    }
    EXPECT_TRUE(png.hasAlphaChannel());

    {
        // File > New > Static Cursor Project, its dialog taken as offered.
        DialogScript newProject([](CVtDialog& dlg) { PressOk(dlg); });
        box.Frame().RouteCommand(33322);
        QCoreApplication::processEvents();
    }
    auto* child = box.app->DocManager().GetActiveFrame();
    // Without an active child window the result stays null, and the assertion reports that instead
    // of the test crashing.
    auto* created = child ? dynamic_cast<CCursorView*>(child->GetActiveView()) : nullptr;
    ASSERT_NE(created, nullptr);
    // If the command had created nothing, the source window would still be the active one and the
    // paste below would go into the file it was copied from.
    ASSERT_NE(created, view);
    CCursorObject* g = created->GetCurrentObject();
    ASSERT_EQ(g->m_nBitCount, 32);
    g_settings.ShowPasteOptions = 1;
    DialogScript script([](CVtDialog& dlg) {
        dlg.CheckDlgButton(5591, 1);  // 1:1 in the editor area
        PressOk(dlg);
    });
    // The main window and the new cursor window are active again, as on a screen once the
    // project dialog has closed.
    box.Frame().activateWindow();
    QCoreApplication::processEvents();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(created->GetParentFrame())) sub->mdiArea()->setActiveSubWindow(sub);
    created->setFocus();
    QTest::keyClick(created, Qt::Key_V, Qt::ControlModifier);
    // One dialog and no palette question after it, because a 32-bit picture brings no palette
    // along.
    ASSERT_EQ(script.shown, std::vector<int>{1323});
    EXPECT_EQ(editor::g_nPasteMode, 0);
    ASSERT_TRUE(g->m_pFloatImage);
    // The copied 8 x 5 area lies at the top left corner, not at the place it was copied from. It
    // still floats at this point and is not part of the format's bitmap.
    EXPECT_EQ(g->m_rcSelection, Rect(0, 0, 7, 4));
    EXPECT_TRUE(created->IsModified());

    const QString target = box.File("pasted.cur", QByteArray());
    // With the file gone, the reading below succeeds only if Save has really written one.
    QFile::remove(target);
    // The project has no file yet, so Save needs a name. This is the answer given to that prompt.
    box.prompts.saveAsAnswer = target;
    box.Frame().RouteCommand(57603);  // Save: the floating selection is committed first
    IconImageList reread;
    ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(target), reread));
    ASSERT_EQ(reread.size(), 1u);
    CCursorObject back(*reread[0]);
    // Runs through the pixels in the order in which `expected` was filled, so k finds the value of
    // the same pixel in the source.
    size_t k = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x, ++k) {
            const uint32_t alpha = back.m_bmpMask.GetRaw(x, y) & 0xFF;
            const uint32_t want = expected[k];
            EXPECT_EQ(alpha, want >> 24) << x << "," << y;
            // Under a fully transparent pixel the colour is not seen and need not survive the way
            // through the clipboard and the file, so it is compared just where there is some
            // alpha.
            if (alpha) {
                EXPECT_EQ(back.m_bmpImage.GetRaw(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
            }
        }
    // The pasted columns are 0 to 7, so x = 8 is the first one beside them.
    EXPECT_EQ(back.m_bmpMask.GetRaw(8, 0) & 0xFF, 0u) << "outside the pasted area stays transparent";
}

// Another program's picture with an opaque orange outline, pasted into a new RGB/Alpha cursor
// and fitted into the editor area: the saved file shows the outline orange on all four sides,
// half transparent, and as symmetric as the picture was.
TEST_F(EditCommandsTest, AnOutlineFittedOnPasteKeepsItsColourOnEverySide) {
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int x = 0; x < 64; ++x) picture.setPixel(x, 0, qRgba(255, 128, 0, 255)), picture.setPixel(x, 47, qRgba(255, 128, 0, 255));
    for (int y = 0; y < 48; ++y) picture.setPixel(0, y, qRgba(255, 128, 0, 255)), picture.setPixel(63, y, qRgba(255, 128, 0, 255));
    auto* data = new QMimeData;
    // The PNG bytes are set under their type name, as another program would offer them, so the
    // paste has to decode them. The clipboard takes ownership of the QMimeData object.
    data->setData(QStringLiteral("image/png"), [&] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }());
    QGuiApplication::clipboard()->setMimeData(data);
    {
        DialogScript newProject([](CVtDialog& dlg) { editortest::PressButton(dlg, IDOK); });
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33322));  // File > New > Static Cursor Project
        QCoreApplication::processEvents();
    }
    auto* view = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    ASSERT_EQ(f->m_nBitCount, 32);
    // The numbers below rest on this side: 64 x 48 fitted into 32 x 32 becomes 32 x 24, half the
    // size in both directions.
    ASSERT_EQ(f->m_nWidth, 32);
    g_settings.ShowPasteOptions = 1;
    ASSERT_EQ(editortest::PasteFittedToTheEditorArea(box.Frame(), *view), std::vector<int>{1323});
    // Mode 1 is the choice that fits into the editor area. The helper ticked that option, and this
    // shows that the dialog passed it on.
    ASSERT_EQ(editor::g_nPasteMode, 1);

    const QString target = box.File("outline.cur", QByteArray());
    QFile::remove(target);
    box.prompts.saveAsAnswer = target;
    box.Frame().RouteCommand(57603);
    IconImageList reread;
    ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(target), reread));
    ASSERT_EQ(reread.size(), 1u);
    CCursorObject back(*reread[0]);
    // Colour and alpha as one pair, so that the symmetry checks compare both at once.
    auto pixel = [&](int x, int y) {
        return std::pair{back.m_bmpImage.GetRaw(x, y) & 0xFFFFFF, back.m_bmpMask.GetRaw(x, y) & 0xFF};
    };
    // The fitted picture's place in the format: the rows and columns with any alpha.
    QRect box;
    // From here on `box` means this rectangle and hides the fixture's member of that name. Uniting
    // a null rectangle with a pixel gives that pixel, so the first hit needs no special case.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (pixel(x, y).second) box |= QRect(x, y, 1, 1);
    ASSERT_EQ(box.width(), 32);
    ASSERT_EQ(box.height(), 24) << "fitted in its proportions";
    int edged = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const auto [colour, alpha] = pixel(x, y);
            // Mirrors the column inside the found rectangle: the leftmost is compared with the
            // rightmost, the next with the last but one. The line below does the same for the
            // rows.
            EXPECT_EQ(pixel(x, y), pixel(box.right() - (x - box.left()), y)) << x << "," << y;
            EXPECT_EQ(pixel(x, y), pixel(x, box.bottom() - (y - box.top()))) << x << "," << y;
            if (alpha == 0) continue;
            ++edged;
            // Halving mixes an outline pixel with a transparent one. Weighted by alpha the colour
            // remains 255, 128, 0, and one step is allowed for rounding. A plain mean with
            // transparent black would bring red down to about 127.
            EXPECT_GE((colour >> 16) & 0xFF, 254u) << x << "," << y;
            EXPECT_GE((colour >> 8) & 0xFF, 127u) << x << "," << y;
            EXPECT_EQ(colour & 0xFF, 0u) << x << "," << y;
        }
    // An outline one pixel wide around 32 x 24 has 2 x 32 + 2 x 22 = 108 pixels. The count keeps
    // the loop from passing when it has found hardly anything to check.
    EXPECT_GT(edged, 90) << "the outline is there";
}

TEST_F(EditCommandsTest, PasteWithNothingUsableChangesNothing) {
    CCursorView* view = OpenOne("one.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    g_settings.ShowPasteOptions = 1;
    // Should a dialog come up against expectation, this ends it so that the test can go on, and
    // the log then makes the check below fail.
    DialogScript script(PressOk);
    // Another program's presence marker alone, then a broken 32-bit block.
    auto* marker = new QMimeData;
    marker->setData(g_cfEmberletData, QByteArray("x"));
    QGuiApplication::clipboard()->setMimeData(marker);
    view->onCommand(33065);
    auto* broken = new QMimeData;
    // 44 bytes would be room for a header and one pixel, but with every byte 1 the header's size
    // field reads 0x01010101 and not 40, so the decoder refuses it.
    broken->setData(g_cfDib32, QByteArray(44, '\x01'));
    QGuiApplication::clipboard()->setMimeData(broken);
    view->onCommand(33065);
    EXPECT_TRUE(script.shown.empty()) << "no paste dialog";
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 0) << "no empty undo step";
    EXPECT_FALSE(f->m_bSelectionActive);
    EXPECT_FALSE(view->IsModified());
}

// A picture type whose bytes are no picture (300 random bytes named image/png) offers Paste and
// Paste Mask as Alpha Channel as a readable one does (the menus never read another program's
// bytes); each paste of the noise then says why it cannot, and changes nothing.
TEST_F(EditCommandsTest, UnreadablePictureIsOfferedAndRefusedInWords) {
    CCursorView* view = OpenOne("alpha.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QByteArray noise(300, '\0');
    // A fixed seed gives the same noise in every run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, which this generator relies on.
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so the byte is taken from
        // bit 16 upwards.
        c = static_cast<char>(seed >> 16);
    }
    const std::vector<uint8_t> stream = cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8));
    const QByteArray png(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
    // The noise comes a second time after the readable picture, to show that nothing remembered
    // from the good one changes the offer or the refusal.
    for (const bool readable : {false, true, false}) {
        SCOPED_TRACE(readable ? "a PNG" : "noise");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), readable ? png : noise);
        QGuiApplication::clipboard()->setMimeData(data);
        for (const int id : {33067, 33365}) {  // Edit > Paste, Edit > Paste Mask as Alpha Channel
            QAction* action = apptest::MenuAction(box.Frame(), id);
            ASSERT_NE(action, nullptr) << id;
            EXPECT_TRUE(action->isEnabled()) << id;
            // For the readable picture just the menu state matters. Pasting it would change the
            // cursor, and the next round expects an unmodified view.
            if (readable) continue;
            box.prompts.messages.clear();
            box.Frame().activateWindow();
            view->setFocus();
            if (id == 33067) QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
            else ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), id));
            ASSERT_EQ(box.prompts.messages.size(), 1) << id;
            EXPECT_TRUE(box.prompts.messages[0].startsWith("The clipboard offers a picture (image/png), but it cannot be read"))
                << box.prompts.messages[0].toStdString();
            EXPECT_FALSE(view->IsModified());
        }
    }
}

// A picture another program offers whose header reads but whose data does not (a transfer cut
// short): Paste and Paste Mask as Alpha Channel stay offered, and each, by its key or from the
// menu bar, names the picture's size and why instead of only beeping.
TEST_F(EditCommandsTest, APictureCutShortIsNamedByThePaste) {
    CCursorView* view = OpenOne("cut.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> stream = cursortest::EncodePng(300, 200, cursortest::PatternRgba(300, 200));
    const QByteArray png(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
    auto* data = new QMimeData;
    // A PNG begins with its header chunk, which holds the width and height, and the pixel data
    // follows. Half of the bytes therefore still tell 300 x 200 but cannot be decoded to the end.
    data->setData(QStringLiteral("image/png"), png.left(png.size() / 2));
    QGuiApplication::clipboard()->setMimeData(data);
    for (const int id : {33067, 33365}) {  // Edit > Paste (Ctrl+V), Edit > Paste Mask as Alpha Channel
        SCOPED_TRACE(id);
        QAction* action = apptest::MenuAction(box.Frame(), id);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        // Emptied for each command, so that the count of one below means one message per attempt
        // and not a sum of both.
        box.prompts.messages.clear();
        box.Frame().activateWindow();
        view->setFocus();
        if (id == 33067)
            QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        else
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), id));
        ASSERT_EQ(box.prompts.messages.size(), 1);
        EXPECT_TRUE(box.prompts.messages[0].contains("300 x 200")) << box.prompts.messages[0].toStdString();
        EXPECT_FALSE(view->IsModified());
    }
}

TEST_F(EditCommandsTest, PasteWithoutPromptFitsIntoAPlainSelectionAndTakesOtherProgramsImages) {
    CCursorView* view = OpenOne("one.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // The selection is set directly in the object, without the tool. It is a plain one with
    // nothing floating, and 2..11 by 3..12 makes it 10 x 10 pixels.
    f->m_bSelectionActive = true;
    f->m_rcSelection = Rect(2, 3, 11, 12);
    g_settings.ShowPasteOptions = 0;
    DialogScript script(PressOk);
    // Another program offers only a PNG.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 255));
    auto* data = new QMimeData;
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
    view->onCommand(33065);
    EXPECT_TRUE(script.shown.empty());
    ASSERT_TRUE(f->m_pFloatImage);
    // The 4 x 4 picture takes the size of the selection, so the rectangle is unchanged and the
    // floating bitmap has a pixel at (5, 5) to look at.
    EXPECT_EQ(f->m_rcSelection, Rect(2, 3, 11, 12)) << "mode 3: fitted into the selection";
    // GetPixel returns the colour with blue in the high byte, so pure blue is 0xFF0000. GetRaw,
    // used elsewhere in these tests, has red there.
    EXPECT_EQ(f->m_pFloatImage->GetPixel(5, 5), 0xFF0000u);
    EXPECT_EQ(f->m_undo.m_nUndoCurrent, 1);
    g_settings.ShowPasteOptions = 1;
}

TEST_F(EditCommandsTest, EightBitCopyCarriesItsPaletteAndAskedWhatToDoWithIt) {
    CCursorView* view = OpenOne("indexed.cur", 16, 8);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    view->onCommand(32833);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(g_cfPalette));
    Palette palette;
    // Kept in a variable because the decoder reads through a pointer into it.
    const QByteArray block = data->data(g_cfPalette);
    ASSERT_TRUE(DecodePaletteBlock(reinterpret_cast<const uint8_t*>(block.constData()),
                                   static_cast<size_t>(block.size()), palette));
    EXPECT_EQ(palette, f->m_palette.Get());

    // With the paste options off and the palette question on, the one dialog to come is 1218, and
    // the script need not tell two dialogs apart.
    g_settings.ShowPasteOptions = 0;
    g_settings.ShowPaletteOptions = 1;
    bool replaceOffered = false;
    DialogScript script([&](CVtDialog& dlg) {
        // Noted while the dialog is open and checked afterwards, since the control does not
        // outlast the command.
        replaceOffered = dlg.GetDlgItem(5504)->isEnabled();
        dlg.CheckDlgButton(5503, 1);
        PressOk(dlg);
    });
    view->onCommand(33065);
    EXPECT_EQ(script.shown, std::vector<int>{1218});
    EXPECT_TRUE(replaceOffered) << "an indexed picture may give its palette";
    EXPECT_EQ(editor::g_nPastePaletteChoice, 1);
    EXPECT_TRUE(f->m_pFloatImage);

    // Another 8-bit cursor window with other colours takes the copied palette when told to.
    std::vector<std::unique_ptr<CIconImage>> other;
    other.push_back(cursortest::MakeImage(16, 16, 8, 9));
    CCursorView* second = Open(WriteCur("other.cur", other));
    ASSERT_NE(second, nullptr);
    CCursorObject* g = second->GetCurrentObject();
    // One changed entry is enough to make the second window's palette differ. The clipboard still
    // holds the first copy, so after the paste the two must be equal again.
    Palette differing = palette;
    differing.entries[5] = PALETTEENTRY{1, 2, 3, 0};
    g->SetPalette(differing.entries.data(), 256);
    ASSERT_NE(g->m_palette.Get(), palette);
    // The three options are numbered from 0 in the order of these buttons, so the third is choice
    // 2: the format takes over the picture's palette.
    DialogScript take([](CVtDialog& dlg) {
        dlg.CheckDlgButton(5502, 0), dlg.CheckDlgButton(5503, 0), dlg.CheckDlgButton(5504, 1);
        PressOk(dlg);
    });
    second->onCommand(33065);
    EXPECT_EQ(editor::g_nPastePaletteChoice, 2);
    EXPECT_EQ(g->m_palette.Get(), palette) << "the palette came along";
    g_settings.ShowPasteOptions = 1;
}

// "Do not prompt in the future (always first option)" ticked in the palette question: the next
// paste with Ctrl+V asks nothing and takes the first option, a new palette for the format and the
// picture, whatever option was chosen when the box was ticked.
TEST_F(EditCommandsTest, PaletteQuestionNotAskedAgainTakesItsFirstOption) {
    CCursorView* view = OpenOne("indexed.cur", 16, 8);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    g_settings.ShowPasteOptions = 0;
    g_settings.ShowPaletteOptions = 1;
    // Colours no standard table holds, so that keeping the palette shows.
    QImage picture(8, 8, QImage::Format_RGB32);
    // All 64 pixels get different colours, since red follows from x alone (3 to 220) and green
    // from y alone (7 to 210). They would not come out unchanged with a palette kept from before.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(3 + x * 31, 7 + y * 29, 250 - x * y));
    const auto paste = [&] {
        QGuiApplication::clipboard()->setImage(picture);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    {
        // Takes the second option and ticks the box that stops the question. The next paste must
        // nevertheless use the first option, so the two outcomes can be told apart.
        DialogScript script([](CVtDialog& dlg) {
            dlg.CheckDlgButton(5502, 0), dlg.CheckDlgButton(5503, 1);
            dlg.CheckDlgButton(33028, 1);
            PressOk(dlg);
        });
        paste();
        ASSERT_EQ(script.shown, std::vector<int>{1218});
    }
    EXPECT_EQ(g_settings.ShowPaletteOptions, 0);
    // Takes the first paste back, so that the palette noted next is the one the second paste
    // starts from.
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57643));  // Undo
    const Palette before = f->m_palette.Get();
    // Still answers with OK should the question come after all. The test then fails at the empty
    // log and does not wait for a user.
    DialogScript none(PressOk);
    paste();
    EXPECT_TRUE(none.shown.empty()) << "not asked again";
    EXPECT_NE(f->m_palette.Get(), before) << "a new palette, as the first option makes";
    g_settings.ShowPasteOptions = 1;
    g_settings.ShowPaletteOptions = 1;
    view->GetDoc()->SetModifiedFlag(false);
}

TEST_F(EditCommandsTest, CutEmptiesTheSelectionAndUndoBringsItBack) {
    CCursorView* view = OpenOne("cut.cur", 16, 8);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    f->m_bSelectionActive = true;
    f->m_rcSelection = Rect(0, 0, 3, 3);
    // Taken before the cut. The copies keep these pixels while the command changes the object's
    // own bitmaps, so they can be compared after Undo.
    const DeviceBitmap image = f->m_bmpImage, mask = f->m_bmpMask;
    view->onCommand(32836);
    EXPECT_FALSE(f->m_bSelectionActive);
    // In an 8-bit format the mask has 1 for transparent and 0 for opaque. A 32-bit format keeps
    // alpha there instead, where 0 is transparent and 255 opaque. The loop walks a diagonal of the
    // 4 x 4 selection.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->m_bmpMask.GetRaw(i, 3 - i), 1u) << "transparent";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasFormat(g_cfDib32));
    EXPECT_TRUE(data->hasFormat(g_cfPalette));
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")));
    EXPECT_EQ(png.size(), QSize(4, 4));
    EXPECT_FALSE(png.hasAlphaChannel()) << "other programs get the cut on white";
    view->onCommand(57643);
    EXPECT_EQ(f->m_bmpImage, image);
    EXPECT_EQ(f->m_bmpMask, mask);
}

TEST_F(EditCommandsTest, AlphaChannelAsMaskRoundTrip) {
    CCursorView* view = OpenOne("alpha.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const DeviceBitmap alpha = f->m_bmpMask;
    view->onCommand(33364);
    const QImage mask = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")));
    ASSERT_EQ(mask.size(), QSize(16, 16));
    // For a grey pixel qGray returns the grey value itself, so it can be compared with the alpha
    // directly.
    EXPECT_EQ(qGray(mask.pixel(3, 3)), static_cast<int>(alpha.GetRaw(3, 3) & 0xFF));
    // A white picture from elsewhere makes everything opaque; Undo restores the alpha.
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    auto* data = new QMimeData;
    data->setImageData(white);
    QGuiApplication::clipboard()->setMimeData(data);
    view->onCommand(33365);
    // The white picture is 8 x 8 and the format 16 x 16. The points (7, 9) and (15, 15) lie beyond
    // the picture's own size, so they prove that it is stretched over the whole format.
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 9), QPoint(15, 15)})
        EXPECT_EQ(f->m_bmpMask.GetRaw(p.x(), p.y()) & 0xFF, 255u);
    view->onCommand(57643);
    EXPECT_EQ(f->m_bmpMask, alpha);
}

// The mask copied from the menu is a picture for the whole program: Ctrl+Shift+V makes it a new
// image, grey for grey.
TEST_F(EditCommandsTest, CopiedMaskPastesAsANewImage) {
    CCursorView* view = OpenOne("mask.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    const DeviceBitmap alpha = view->GetCurrentObject()->m_bmpMask;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33364));  // Edit > Copy Alpha Channel as Mask
    QAction* pasteNew = apptest::MenuAction(box.Frame(), 32896);
    ASSERT_NE(pasteNew, nullptr);
    EXPECT_TRUE(pasteNew->isEnabled());
    box.Frame().activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    // Looks among the open image documents, not the cursor ones, since this command makes a new
    // document and leaves the cursor alone.
    const auto images = box.DocsAt(kTplImage);
    ASSERT_EQ(images.size(), 1u);
    const CDIB& pasted = dynamic_cast<CDibDoc*>(images[0])->m_dib;
    ASSERT_EQ(QSize(pasted.GetWidth(), pasted.GetHeight()), QSize(16, 16));
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(9, 12)}) {
        const uint32_t grey = alpha.GetRaw(p.x(), p.y()) & 0xFF;
        // The grey value stands in all three colour bytes, so the order of red and blue does not
        // matter here.
        EXPECT_EQ(pasted.GetPixel(p.x(), p.y()), grey | grey << 8 | grey << 16) << p.x() << "," << p.y();
    }
}

// ---------------------------------------------------------------------------------------------
// Frame commands

TEST_F(EditCommandsTest, FrameCommandsMarkModifiedOnlyForChanges) {
    // The rates cover both ends: 1 cannot go lower, and 65535 lies above the 9999 that the frame
    // dialogs accept.
    CCursorView* view = OpenAni({1, 10, 65535});
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CAniFrameListBox* list = view->GetFrameListBox();
    ASSERT_NE(list, nullptr);
    DialogScript no([](CVtDialog& dlg) { dlg.OnCommand(IDNO, BN_CLICKED, nullptr); });
    list->SelectRows({0, 2});
    view->onCommand(33379);  // Remove Frames, answered No
    EXPECT_EQ(no.shown, std::vector<int>{1509});
    EXPECT_EQ(doc->GetImageCount(), 3);
    view->onCommand(33382);  // Decrease: frame 0 stays at 1; frame 2 goes down
    EXPECT_EQ(Rates(doc), (std::vector<int>{1, 10, 65534}));
    // Clears the mark left by the real change, so that the check below concerns just the steps
    // that change nothing: a decrease at 1 and selecting all frames.
    doc->SetModifiedFlag(false);
    list->SelectRows({0});
    view->onCommand(33382);
    EXPECT_EQ(Rates(doc), (std::vector<int>{1, 10, 65534}));
    view->onCommand(33404);  // Select All Frames
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(view->IsModified()) << "neither a refused removal nor a selection changes the cursor";
    // Two increases take 1 to 3 and 10 to 12. 65534 is past 9999, and IncreasedRate returns such a
    // value as it is.
    view->onCommand(33381);
    view->onCommand(33381);
    EXPECT_EQ(Rates(doc), (std::vector<int>{3, 12, 65534})) << "a rate past what the frame dialogs take stays";
    EXPECT_TRUE(view->IsModified());
}

// Del on the frame list asks Remove Frames; its underlined letters typed without Alt answer it,
// as every question takes them, with the focus where the question puts it (its frame list).
TEST_F(EditCommandsTest, RemoveFramesTakesItsLettersWithoutAlt) {
    CCursorView* view = OpenAni({1, 2, 3, 4, 5});
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CAniFrameListBox* list = view->GetFrameListBox();
    ASSERT_NE(list, nullptr);
    // The question can only become the active window and take the focus when the main window is
    // shown.
    box.Frame().show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool removed;
    } const cases[] = {{Qt::Key_R, Qt::NoModifier, true},
                       {Qt::Key_R, Qt::ShiftModifier, true},
                       {Qt::Key_N, Qt::NoModifier, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " with modifiers " << c.modifiers);
        const int before = doc->GetImageCount();
        list->SelectRows({1});
        list->setFocus();
        bool answered = false;
        // The assertions inside leave just this function when they fail. `answered` then stays
        // false, so the check after the command reports the failure too.
        DialogScript typed([&](CVtDialog& dlg) {
            QApplication::setActiveWindow(&dlg);
            dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
            // The key goes to the control that has the focus, as typing does, and not to the
            // dialog itself. A letter the focused list kept for itself would show up here.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && focus->window() == &dlg);
            QTest::keyClick(focus, c.key, c.modifiers);
            QCoreApplication::processEvents();
            // Read while the dialog object still exists: the key must have closed it with the
            // matching result. A dialog left open would count as not answered.
            answered = !dlg.isVisible() && dlg.result() == (c.removed ? IDYES : IDNO);
        });
        QTest::keyClick(list, Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_EQ(typed.shown, std::vector<int>{1509});
        EXPECT_TRUE(answered) << "the key answered the question";
        // The document is shared by the cases, so the count is compared with the one before the
        // key: 5 becomes 4, then 3, and N leaves 3.
        EXPECT_EQ(doc->GetImageCount(), before - (c.removed ? 1 : 0));
    }
    doc->SetModifiedFlag(false);
}

TEST_F(EditCommandsTest, AddRemoveInverseAndDurationOfFrames) {
    CCursorView* view = OpenAni({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CAniFrameListBox* list = view->GetFrameListBox();
    // Inverse order of frames 2, 5 and 7.
    list->SelectRows({2, 5, 7});
    view->onCommand(33402);
    // Just the selected places exchange their frames: the rates 3, 6 and 8 at 2, 5 and 7 become 8,
    // 6 and 3. The middle one of an odd number keeps its place, and the selection stays on the
    // same rows.
    EXPECT_EQ(Rates(doc), (std::vector<int>{1, 2, 8, 4, 5, 6, 7, 3}));
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{2, 5, 7}));

    // Set Frame Duration opens with frame 0's duration; 10000 is refused, 20 taken.
    int initial = -1;
    QStringList refusals;
    DialogScript duration([&](CVtDialog& dlg) {
        initial = dlg.GetDlgItemText(5948).toInt();
        dlg.SetDlgItemText(5948, QStringLiteral("10000"));
        // Emptied inside the script, so that what is kept in `refusals` is the message for 10000
        // and nothing from before.
        box.prompts.messages.clear();
        EXPECT_FALSE(dlg.UpdateData(true));
        refusals = box.prompts.messages;
        dlg.SetDlgItemText(5948, QStringLiteral("20"));
        PressOk(dlg);
    });
    view->onCommand(33380);
    EXPECT_EQ(initial, 1);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Please enter an integer between 1 and 9999.")});
    EXPECT_EQ(Rates(doc), (std::vector<int>{1, 2, 20, 4, 5, 20, 7, 20}));
}

// The caption names the first frame's size: reordering the frames updates it at once, while the
// window stays the active one.
TEST_F(EditCommandsTest, CaptionFollowsTheFirstFrameWhenFramesAreReordered) {
    // The frames differ in size, so the caption tells which of them is first.
    std::vector<std::unique_ptr<CIconImage>> frames;
    frames.push_back(cursortest::MakeImage(32, 32, 32, 1));
    frames.push_back(cursortest::MakeImage(48, 48, 32, 2));
    std::vector<const CIconImage*> list{frames[0].get(), frames[1].get()};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteAniToMemory(bytes, list, "", ""));
    CCursorView* view = Open(WriteBytes("sizes.ani", bytes));
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = view->GetParentFrame();
    ASSERT_TRUE(frame->windowTitle().contains(QStringLiteral("32x32"))) << frame->windowTitle().toStdString();
    view->GetFrameListBox()->SelectRows({0, 1});
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33402));  // Inverse Frame Order
    ASSERT_EQ(view->GetDoc()->GetImage(0)->m_nWidth, 48);
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("48x48"))) << frame->windowTitle().toStdString();

    // The first frame alone chosen, then dragged behind the second.
    CAniFrameListBox* strip = view->GetFrameListBox();
    QWidget* port = strip->viewport();
    // Item rectangles are in the coordinates of the viewport, so the mouse events below go to the
    // viewport and not to the list widget.
    const QRect first = strip->visualItemRect(strip->item(0));
    const QRect last = strip->visualItemRect(strip->item(1));
    // A full click first reduces the selection to this one frame. The press that begins the drag
    // comes after it and would otherwise carry both frames.
    QTest::mouseClick(port, Qt::LeftButton, {}, first.center());
    ASSERT_EQ(strip->SelectedRows(), std::vector<int>{0});
    QTest::mousePress(port, Qt::LeftButton, {}, first.center());
    // The first step moves far enough to start a drag, and the second brings the pointer close to
    // the right edge of the last frame, so that the drop counts as behind it.
    QTest::mouseMove(port, first.center() + QPoint(20, 0));
    QTest::mouseMove(port, QPoint(last.right() - 5, last.center().y()));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(last.right() - 5, last.center().y()));
    ASSERT_EQ(view->GetDoc()->GetImage(0)->m_nWidth, 32);
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("32x32"))) << frame->windowTitle().toStdString();
}

TEST_F(EditCommandsTest, AddFramesAfterTheLastAndBeforeTheFirst) {
    CCursorView* view = OpenAni({4, 5});
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CAniFrameListBox* list = view->GetFrameListBox();
    // Starts at -1, which no duration field can show, so a dialog that did not open is noticed.
    // The script reads the duration before it changes the count and stays in use for both
    // commands.
    int shownJiffies = -1;
    DialogScript script([&](CVtDialog& dlg) {
        shownJiffies = dlg.GetDlgItemText(5948).toInt();
        dlg.SetDlgItemText(5946, QStringLiteral("2"));
        PressOk(dlg);
    });
    list->SelectRows({1});
    view->onCommand(33378);  // duplicate on: the selected frame's duration
    EXPECT_EQ(shownJiffies, 5);
    // Two copies of frame 1 go behind it and take its rate of 5. The new frames at 2 and 3 are
    // selected afterwards, not their source.
    EXPECT_EQ(Rates(doc), (std::vector<int>{4, 5, 5, 5}));
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(doc->GetImage(3)->m_bmpImage, doc->GetImage(1)->m_bmpImage);

    // These are the choices the dialog opens with the next time. Position 1 means before the
    // selected frame, as in the table for AddFramesInsertIndex.
    editor::g_addFrames.duplicate = 0;
    editor::g_addFrames.position = 1;
    editor::g_addFrames.jiffies = 10;
    list->SelectRows({0});
    view->onCommand(33378);  // duplicate off: the remembered duration, empty frames before frame 0
    EXPECT_EQ(shownJiffies, 10);
    EXPECT_EQ(Rates(doc), (std::vector<int>{10, 10, 4, 5, 5, 5}));
    EXPECT_EQ(doc->GetImage(0)->m_bmpMask.GetRaw(8, 8) & 0xFF, 0u);
    EXPECT_EQ(doc->GetImage(0)->m_nWidth, 16);

    // Removing every frame leaves one empty frame of frame 0's format.
    DialogScript yes([](CVtDialog& dlg) { dlg.OnCommand(IDYES, BN_CLICKED, nullptr); });
    list->SelectAllFrames();
    view->onCommand(33379);
    // A cursor document keeps at least one image, so removing all of them makes a new empty frame
    // with the size and depth of the old first one.
    ASSERT_EQ(doc->GetImageCount(), 1);
    EXPECT_EQ(doc->GetImage(0)->m_nWidth, 16);
    EXPECT_EQ(doc->GetImage(0)->m_nBitCount, 32);
    EXPECT_EQ(list->count(), 1);
}

// Add New Frames from the menu: the preview shows the current frame on the picture of copied
// frames, and on the picture of blank frames once Duplicate is unticked.
TEST_F(EditCommandsTest, AddFramesPreviewFollowsDuplicate) {
    CCursorView* view = OpenAni({4, 5});
    ASSERT_NE(view, nullptr);
    view->GetFrameListBox()->SelectRows({1});
    QImage copied, blank;
    DialogScript script([&](CVtDialog& dlg) {
        QWidget* preview = dlg.GetDlgItem(5950);
        ASSERT_NE(preview, nullptr);
        copied = preview->grab().toImage();
        apptest::ClickControl(dlg.GetDlgItem(5953));
        blank = preview->grab().toImage();
        // Cancelled, since the test looks at the preview and wants no frames added. Both pictures
        // are taken while the dialog is open.
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33378));  // Add New Frames...
    ASSERT_EQ(script.shown, std::vector<int>{1491});
    // The cards' edges (at (11, 4) in the button) and the frame centred in the box at (18, 11).
    EXPECT_EQ(copied.pixel(11, 10), qRgb(120, 180, 230)) << "the copied frames' card";
    EXPECT_EQ(blank.pixel(11, 10), qRgb(200, 200, 200)) << "the blank frames' card";
    // The 16 x 16 frame at its own size in the middle of the box, alike on both pictures.
    const QRect frame(18 + 56, 11 + 56, 16, 16);
    EXPECT_EQ(copied.copy(frame), blank.copy(frame));
    int painted = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) painted += copied.pixel(x, y) != qRgb(255, 255, 255);
    // More than 100 of the 256 pixels must differ from white. Two empty areas would also be equal,
    // and the comparison above would prove nothing.
    EXPECT_GT(painted, 100);
    for (const QImage& shown : {copied, blank})
        EXPECT_EQ(shown.pixel(frame.left() - 1, frame.top() + 8), qRgb(255, 255, 255)) << "not enlarged";
}

TEST_F(EditCommandsTest, MoveFramesTable) {
    // The target counts in the order before the move. Moving frames 1 and 2 to 4 takes two frames
    // away in front of the target, so they arrive at 4 - 2 = 2. A copy removes nothing and lands
    // at the target itself: frames 0 and 5 copied to 6 become 6 and 7.
    const struct {
        std::vector<int> indexes;
        int target;
        bool copy;
        std::vector<int> rates;
        std::vector<int> selected;
    } cases[] = {
        {{1, 2}, 0, true, {2, 3, 1, 2, 3, 4, 5, 6}, {0, 1}},
        {{1, 2}, 4, false, {1, 4, 2, 3, 5, 6}, {2, 3}},
        {{0}, 6, false, {2, 3, 4, 5, 6, 1}, {5}},
        {{4, 5}, 0, false, {5, 6, 1, 2, 3, 4}, {0, 1}},
        {{0, 5}, 6, true, {1, 2, 3, 4, 5, 6, 1, 6}, {6, 7}},
    };
    for (const auto& c : cases) {
        // Opens the file anew for every row, because the move before has changed the order the
        // next row starts from.
        CCursorView* view = OpenAni({1, 2, 3, 4, 5, 6});
        ASSERT_NE(view, nullptr);
        view->MoveFrames(c.indexes, c.target, c.copy);
        EXPECT_EQ(Rates(view->GetDoc()), c.rates) << c.target << c.copy;
        EXPECT_EQ(view->GetFrameListBox()->SelectedRows(), c.selected);
        view->GetDoc()->SetModifiedFlag(false);
        view->GetParentFrame()->close();
        // The closed window is deleted later through the event queue. This carries the deletion
        // out before the next case opens its own window.
        apptest::FlushDeletes();
    }
}

TEST_F(EditCommandsTest, TitleAndAuthorKeepEightyCharacters) {
    CCursorView* view = OpenAni({10});
    ASSERT_NE(view, nullptr);
    QStringList refusals;
    DialogScript script([&](CVtDialog& dlg) {
        dlg.SetDlgItemText(5291, QString(81, QLatin1Char('t')));
        box.prompts.messages.clear();
        const bool accepted = dlg.UpdateData(true);
        refusals = box.prompts.messages;
        // Either behaviour is accepted: the dialog refuses the 81 characters, or it takes them
        // after the field has been limited to kAniInfoMaxChars. What may not happen is that all 81
        // get through.
        EXPECT_TRUE(!accepted || dlg.GetDlgItemText(5291).size() <= kAniInfoMaxChars);
        dlg.SetDlgItemText(5291, QString(80, QLatin1Char('t')));
        dlg.SetDlgItemText(5292, QStringLiteral("Somebody"));
        PressOk(dlg);
    });
    view->onCommand(33383);
    EXPECT_EQ(view->GetDoc()->m_strCursorTitle, QString(80, QLatin1Char('t')));
    EXPECT_EQ(view->GetDoc()->m_strAuthor, QStringLiteral("Somebody"));
    EXPECT_TRUE(view->IsModified());
}

// ---------------------------------------------------------------------------------------------
// Format commands

TEST_F(EditCommandsTest, NewFormatAddsShowsAndRefusesADuplicate) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    images.push_back(cursortest::MakeImage(16, 16, 8, 2));
    CCursorView* view = Open(WriteCur("formats.cur", images));
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    // Automatic zoom would choose a zoom for each format. With it off and one step zoomed in, the
    // first format has a state of its own that can be recognised further down.
    view->m_bAutoZoom = false;
    view->onCommand(33291);  // Zoom In
    const int zoom = view->m_nZoom;
    // 16 x 16 at 8 bits exists: reported by its long name and shown.
    DialogScript existing([](CVtDialog& dlg) {
        dlg.CheckDlgButton(5941, 0), dlg.CheckDlgButton(5940, 1);
        dlg.CheckDlgButton(5877, 0), dlg.CheckDlgButton(5878, 1);
        PressOk(dlg);
    });
    box.prompts.messages.clear();
    view->onCommand(33024);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_EQ(box.prompts.messages[0], QStringLiteral("The image format \"%1\" already exists in this icon.")
                                           .arg(QString::fromStdString(doc->GetImage(1)->m_strName)));
    // The refused request still has an effect: the format that exists already is shown, while the
    // document stays as it was.
    EXPECT_EQ(view->m_nCurrentImage, 1);
    EXPECT_EQ(doc->GetImageCount(), 2);
    EXPECT_FALSE(view->IsModified());

    // 48 x 48 at 24 bits from the 32-bit format: added, sorted, shown with a fresh view state.
    view->GetFormatCombo()->setCurrentIndex(0);
    DialogScript add([](CVtDialog& dlg) {
        dlg.CheckDlgButton(5940, 0), dlg.CheckDlgButton(5939, 1);
        dlg.CheckDlgButton(5878, 0), dlg.CheckDlgButton(5877, 1);
        PressOk(dlg);
    });
    view->onCommand(33024);
    ASSERT_EQ(doc->GetImageCount(), 3);
    const int added = view->FindFormat(48, 48, 24);
    // The new format is sorted in between the 32-bit one at 0 and the 8-bit one, which moves on to
    // index 2. The indexes noted before an insertion may therefore not be used after it.
    ASSERT_EQ(added, 1);
    EXPECT_EQ(view->m_nCurrentImage, added);
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->m_formatViewState[0].nZoom, zoom) << "the old format keeps its state";
    // The list of view states runs parallel to the formats, so an entry has to be inserted at the
    // same index. Without it the new format would take over the state of the one that moved.
    EXPECT_FALSE(view->m_formatViewState[1].bSaved);
    EXPECT_EQ(view->GetFormatCombo()->count(), 3);
    // Index 2 is 48 x 48 in the dialog's list of sizes. The accepted choice is remembered for the
    // next time.
    EXPECT_EQ(editor::g_newFormat.size, 2);

    // Remove it again (Yes), which selects the format now at its place.
    DialogScript yes([](CVtDialog& dlg) { dlg.OnCommand(IDYES, BN_CLICKED, nullptr); });
    view->onCommand(32844);
    EXPECT_EQ(yes.shown, std::vector<int>{1226});
    ASSERT_EQ(doc->GetImageCount(), 2);
    EXPECT_EQ(view->FindFormat(48, 48, 24), -1);
    // The 8-bit format has moved back from 2 to 1, the place of the removed one, and is now the
    // current format.
    EXPECT_EQ(view->m_nCurrentImage, 1);
}

// A new custom format taller than wide opens at a zoom that shows all of it.
TEST_F(EditCommandsTest, NewTallCustomFormatFitsTheWindow) {
    CCursorView* view = OpenOne("tall.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->m_bAutoZoom);
    DialogScript custom([](CVtDialog& dlg) {
        apptest::ClickControl(dlg.GetDlgItem(5571));  // custom size
        apptest::ClickControl(dlg.GetDlgItem(5876));  // 32 bits
        // A click toggles the box, so it is made just when Square is ticked. With Square on, the
        // typed width would replace the height.
        if (dlg.IsDlgButtonChecked(5943)) apptest::ClickControl(dlg.GetDlgItem(5943));
        for (const auto& [id, text] : {std::pair{5433, "20"}, std::pair{5367, "30"}}) {
            auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            // Selecting the old text first makes the typed digits replace it. Otherwise they would
            // be added to the number already there.
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        PressOk(dlg);
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33024));
    QCoreApplication::processEvents();
    const int added = view->FindFormat(20, 30, 32);
    ASSERT_GE(added, 0);
    ASSERT_EQ(view->m_nCurrentImage, added);
    const QSize client = view->ClientSize();
    // The longer side, 30 pixels, must fit into the shorter side of the window less 20 pixels, and
    // the next zoom step must not. With a shorter side of 500 the limit is 480: zoom 16 gives
    // exactly 480 and fits, 17 gives 510 and does not.
    EXPECT_LE(30 * view->m_nZoom, std::min(client.width(), client.height()) - 20) << "zoom " << view->m_nZoom;
    EXPECT_GT(30 * (view->m_nZoom + 1), std::min(client.width(), client.height()) - 20) << "as large as fits";
}

// ---------------------------------------------------------------------------------------------
// Scale and properties

TEST_F(EditCommandsTest, ScaleKeepsTheFormatSizeAndFillsTheBorderTransparent) {
    CCursorView* view = OpenOne("scale.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // An opaque format: every pixel red.
    f->m_bmpImage.FillRaw(f->m_bmpImage.Bounds(), 0x00FF0000);
    // In a 32-bit format the low byte of the mask is the alpha, so white means opaque everywhere.
    f->m_bmpMask.FillRaw(f->m_bmpMask.Bounds(), 0x00FFFFFF);
    f->m_bmpImage.SetRaw(16, 16, 0x000000FF);
    {
        DialogScript same(Resize(32, 32));
        view->onCommand(32946);
        EXPECT_EQ(same.shown, std::vector<int>{1279});
        EXPECT_EQ(f->m_undo.m_nUndoCurrent, 0) << "the same size changes nothing";
        EXPECT_FALSE(view->IsModified());
    }
    {
        DialogScript half(Resize(16, 16));
        view->onCommand(32946);
        EXPECT_EQ(f->m_nWidth, 32);
        EXPECT_EQ(f->m_bmpImage.Width(), 32);
        EXPECT_EQ(f->m_bmpMask.GetRaw(0, 0) & 0xFF, 0u) << "uncovered border transparent";
        EXPECT_EQ(f->m_bmpMask.GetRaw(31, 31) & 0xFF, 0u);
        EXPECT_EQ(f->m_bmpMask.GetRaw(7, 7) & 0xFF, 0u);
        // The 16 pixels of the reduced picture stand (32 - 16) / 2 = 8 pixels from the edge and
        // cover 8 to 23. The points 7 and 24 are the first ones outside, 8 and 23 the first and
        // last inside.
        EXPECT_EQ(f->m_bmpMask.GetRaw(8, 8) & 0xFF, 255u);
        EXPECT_EQ(f->m_bmpMask.GetRaw(23, 23) & 0xFF, 255u);
        EXPECT_EQ(f->m_bmpMask.GetRaw(24, 24) & 0xFF, 0u);
        EXPECT_TRUE(view->IsModified());
    }
    // Brings the full red picture back, so that the enlargement starts from the original and not
    // from the reduced one.
    view->onCommand(57643);
    {
        // 32 -> 64: the centre of the enlarged picture, pixels 16..47 of it.
        DialogScript twice(Resize(64, 64));
        view->onCommand(32946);
        EXPECT_EQ(f->m_bmpImage.Width(), 32);
        EXPECT_EQ(f->m_bmpMask.GetRaw(0, 0) & 0xFF, 255u);
        EXPECT_EQ(f->m_bmpImage.GetRaw(0, 0) & 0xFFFFFF, 0xFF0000u);
        // Source pixel 16 becomes 32 and 33 in the doubled picture, and cutting off the first 16
        // brings it back to 16 and 17. The scaling may spread the blue a little, hence a lower
        // limit here and a clean point at (20, 20).
        EXPECT_GT(f->m_bmpImage.GetRaw(16, 16) & 0xFF, 0x40u) << "the blue pixel at the centre";
        EXPECT_EQ(f->m_bmpImage.GetRaw(20, 20) & 0xFF, 0u);
    }
}

TEST_F(EditCommandsTest, ScaleOfAFloatingSelectionAndOfAPlainOne) {
    CCursorView* view = OpenOne("float.cur", 32, 1);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    f->m_bmpImage.FillRaw(f->m_bmpImage.Bounds(), 0x00FFFFFF);
    f->m_bmpMask.FillRaw(f->m_bmpMask.Bounds(), 0);  // opaque white
    f->m_bSelectionActive = true;
    f->m_rcSelection = Rect(10, 10, 19, 19);
    {
        DialogScript shrink(Resize(4, 4));
        view->onCommand(32946);
        EXPECT_EQ(f->m_rcSelection, Rect(10, 10, 19, 19)) << "a plain selection keeps its rectangle";
        EXPECT_EQ(f->m_bmpMask.GetRaw(10, 10), 1u) << "transparent: mask white";
        EXPECT_EQ(f->m_bmpImage.GetRaw(10, 10) & 0xFFFFFF, 0u) << "and image black";
        // The 4 x 4 result sits (10 - 4) / 2 = 3 pixels inside the selection, so it covers 13 to
        // 16 and the rest of the 10 x 10 area becomes transparent.
        EXPECT_EQ(f->m_bmpMask.GetRaw(13, 13), 0u) << "the scaled picture at the centre";
        EXPECT_EQ(f->m_bmpMask.GetRaw(9, 9), 0u) << "outside the selection untouched";
    }
    view->onCommand(57643);
    f->m_bSelectionActive = true;
    f->m_rcSelection = Rect(10, 10, 19, 19);
    // Lifts the selected area into a floating picture. From here on Scale works on that picture
    // and its rectangle, where the plain selection above kept its rectangle.
    view->GetDoc()->FloatSelection(10, 10, 19, 19, false, 0);
    ASSERT_TRUE(f->m_pFloatImage);
    DialogScript grow(Resize(20, 20));
    view->onCommand(32946);
    // The rectangle grows by 5 pixels on every side around the same centre, the first case of the
    // ScaledFloatingRect table.
    EXPECT_EQ(f->m_rcSelection, Rect(5, 5, 24, 24));
    EXPECT_EQ(f->m_pFloatImage->Width(), 20);
    EXPECT_EQ(f->m_pFloatMask->BitsPerPixel(), 1);
}

// Scale of an RGB/Alpha format weighs colour by alpha: the half-transparent edges of a scaled
// opaque shape keep its colour instead of darkening toward the transparent black around it.
TEST_F(EditCommandsTest, ScaleOfAnAlphaFormatKeepsTheColourOfItsEdges) {
    struct Case {
        const char* name;
        int size;
        uint32_t colour;  // 0x00RRGGBB
        bool outline;     // a 1-pixel outline, else a square of half the side in the middle
        int to;
    };
    // The targets are chosen so that edges fall between pixels: 32 to 21 and 32 to 40 are no whole
    // ratios, and halving mixes the 1-pixel outline with its transparent neighbours.
    const Case cases[] = {
        {"white square", 32, 0xFFFFFF, false, 21},
        {"orange outline", 64, 0xFF8000, true, 32},
        {"orange square enlarged", 32, 0xFF8000, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCursorView* view = OpenOne(std::string(c.name) + ".cur", c.size, 32);
        ASSERT_NE(view, nullptr);
        CCursorObject* f = view->GetCurrentObject();
        f->m_bmpImage.FillRaw(f->m_bmpImage.Bounds(), 0);
        f->m_bmpMask.FillRaw(f->m_bmpMask.Bounds(), 0);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                // The square takes the middle half of each side: for 32 that is 8 to 23.
                // Everything else stays transparent black, the colour that must not bleed into the
                // edges.
                const bool on = c.outline ? (x == 0 || y == 0 || x == c.size - 1 || y == c.size - 1)
                                          : (x >= c.size / 4 && x < 3 * c.size / 4 && y >= c.size / 4 && y < 3 * c.size / 4);
                if (!on) continue;
                f->m_bmpImage.SetRaw(x, y, c.colour);
                f->m_bmpMask.SetRaw(x, y, 0xFFFFFF);
            }
        box.Frame().activateWindow();
        view->setFocus();
        editortest::DialogAnswers script;
        script.answers[1279] = [&](CVtDialog& dlg) {
            // With the aspect ratio kept, the height follows the typed width, so typing one number
            // scales both directions.
            dlg.CheckDlgButton(5109, 1);
            QLineEdit* width = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5299));
            width->selectAll();
            QTest::keyClicks(width, QString::number(c.to));
            editortest::PressButton(dlg, IDOK);
        };
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32946));  // Scale...
        ASSERT_EQ(script.shown, std::vector<int>{1279});
        ASSERT_EQ(f->m_undo.m_nUndoCurrent, 1) << "scaled";
        int partial = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const uint32_t alpha = f->m_bmpMask.GetRaw(x, y) & 0xFF;
                if (alpha == 0) continue;
                // Counts the pixels that are neither transparent nor opaque. Without any the
                // colour check would pass without having seen an edge.
                partial += alpha < 255;
                const uint32_t p = f->m_bmpImage.GetRaw(x, y) & 0xFFFFFF;
                // Red, green and blue are checked one at a time. A difference of 1 is allowed, as
                // weighing by alpha and dividing again rounds.
                for (int shift : {16, 8, 0}) {
                    const int want = static_cast<int>((c.colour >> shift) & 0xFF);
                    EXPECT_LE(std::abs(static_cast<int>((p >> shift) & 0xFF) - want), 1)
                        << x << "," << y << " alpha " << alpha << " colour " << std::hex << p;
                }
            }
        EXPECT_GT(partial, 0) << "the edges are half transparent";
        // The mark is cleared before closing, so that the window goes without a question about
        // saving and the next case starts with its own.
        view->GetDoc()->SetModifiedFlag(false);
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(EditCommandsTest, PropertySheetTexts) {
    CCursorView* view = OpenAni({10, 10, 40});
    ASSERT_NE(view, nullptr);
    CCursorPropertySheet sheet(*view->GetDoc(), view->GetCurrentObject(), view);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Animated Cursor Properties"));
    CCursorPropertyPage* page = sheet.Page(0);
    EXPECT_EQ(page->GetDlgItemText(5328), QStringLiteral("frames.ani"));
    EXPECT_EQ(page->GetDlgItemText(5955), QStringLiteral("3 Frames"));
    // The total is 10 + 10 + 40 = 60 jiffies, converted as in the arithmetic table, so the sheet
    // and the frame list agree on the cut fractions.
    EXPECT_EQ(page->GetDlgItemText(5490), QStringLiteral("60 Jiffies (0.999 seconds)"));
    auto* list = qobject_cast<QListWidget*>(page->GetDlgItem(5954));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Frame  3:   40 Jiffies   (666 ms)"));
    // The sheet just shows facts and has nothing to take back or apply, so these two buttons are
    // hidden.
    EXPECT_TRUE(sheet.GetDlgItem(IDCANCEL)->isHidden());
    EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->isHidden());


    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(48, 48, 32, 1));
    images.push_back(cursortest::MakeImage(16, 16, 8, 2));
    CCursorView* still = Open(WriteCur("two.cur", images));
    ASSERT_NE(still, nullptr);
    // The choice comes before the sheet is made, because the sheet is given the current object and
    // describes that format on its second page.
    still->GetFormatCombo()->setCurrentIndex(1);
    CCursorPropertySheet two(*still->GetDoc(), still->GetCurrentObject(), still);
    ASSERT_TRUE(two.Create());
    EXPECT_EQ(two.windowTitle(), QStringLiteral("Static Cursor Properties"));
    EXPECT_EQ(two.Page(0)->GetDlgItemText(5489), QStringLiteral("2 Formats:"));
    two.SetActivePage(1);
    EXPECT_EQ(two.Page(1)->GetDlgItemText(5249), QStringLiteral("16 x 16"));
    EXPECT_EQ(two.Page(1)->GetDlgItemText(5521), QStringLiteral("8 Bits per pixel"));

    QString name, location, size;
    editor::FileTexts(QString(), name, location, size);
    EXPECT_EQ(name, QStringLiteral("<untitled>"));
    EXPECT_EQ(location, QStringLiteral("<undefined>"));
    EXPECT_EQ(size, QStringLiteral("<undefined>"));
}

TEST_F(EditCommandsTest, AddSeveralFormatsFromTheCurrentImage) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(64, 64, 32, 5, 20, 30));
    images.push_back(cursortest::MakeImage(32, 32, 32, 6));
    CCursorView* view = Open(WriteCur("several.cur", images));
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(view->FindFormat(64, 64, 32), 0);
    view->GetFormatCombo()->setCurrentIndex(0);
    // Rows 0..11 but the 4-bit ones.
    DialogScript script([](CVtDialog& dlg) {
        // Sets all 16 rows, ticked or not, so that the result does not depend on what the dialog
        // ticked by itself. The condition leaves rows 0 to 5 and 9 to 11, nine in all.
        for (int row = 0; row < 16; ++row)
            dlg.CheckDlgButton(CDialStaticCursorFromImage::CheckId(row), row < 12 && (row < 6 || row > 8));
        PressOk(dlg);
    });
    view->onCommand(33344);
    EXPECT_EQ(script.shown, std::vector<int>{1309});
    EXPECT_EQ(doc->GetImageCount(), 2 + 8) << "nine ticked rows, 32 x 32 at 32 bits already there";
    EXPECT_EQ(view->FindFormat(48, 48, 4), -1);
    EXPECT_GE(view->FindFormat(16, 16, 1), 0);
    // Looked up again, since the new formats are sorted in and may have moved the one that was
    // current.
    const int big = view->FindFormat(64, 64, 32);
    EXPECT_EQ(view->m_nCurrentImage, big) << "the format that was current stays current";
    EXPECT_EQ(static_cast<int>(view->m_formatViewState.size()), doc->GetImageCount());
    EXPECT_EQ(doc->GetImage(view->FindFormat(32, 32, 32))->m_bmpImage.Width(), 32);
    const CCursorObject* made = doc->GetImage(view->FindFormat(16, 16, 8));
    // The source is 64 wide with its hot spot at x = 20, so at 16 pixels it lies at 20 x 16 / 64 =
    // 5.
    EXPECT_EQ(made->m_iconImage.m_wHotSpotX, 5) << "hot spot scaled from the source";
    EXPECT_TRUE(view->IsModified());
    // The request and the mode flag are globals that the command uses while it makes the formats.
    // Left set, they would affect the next new cursor.
    EXPECT_TRUE(NewCursorRequest.m_pSourceImage.IsNull());
    EXPECT_FALSE(AddFormatsFromImageMode);
}

TEST_F(EditCommandsTest, AFailedPasteKeepsTheSelectionAndSaysSo) {
    CCursorView* view = OpenOne("keep.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    f->m_bSelectionActive = true;
    f->m_rcSelection = Rect(1, 2, 5, 6);
    auto* data = new QMimeData;
    // The size is 40 + 4 x 4 x 4 = 104 bytes. The temporary block lives until the end of this
    // statement, by which time the byte array has made its own copy.
    data->setData(g_cfDib32, QByteArray(reinterpret_cast<const char*>(Block32(4, 4).Data()), 40 + 64));
    QGuiApplication::clipboard()->setMimeData(data);
    g_settings.ShowPasteOptions = 0;
    // A format the picture can't go into (its size no longer valid) makes the paste fail.
    f->m_nWidth = 0;
    box.prompts.messages.clear();
    view->onCommand(33065);
    // The real width is put back at once, before any check can leave the test, so that the view is
    // not closed or painted with a width of 0.
    f->m_nWidth = 16;
    EXPECT_TRUE(f->m_bSelectionActive);
    EXPECT_EQ(f->m_rcSelection, Rect(1, 2, 5, 6));
    // The selection must survive, and no half-made floating picture may remain from the attempt.
    EXPECT_FALSE(f->m_pFloatImage);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith(QStringLiteral("The picture on the Clipboard could not be pasted")));
    g_settings.ShowPasteOptions = 1;
}

// With several frames selected, Undo and Redo step every selected frame that has a history, also
// when the current frame has none: Frame 3 inverted, then Frame 2 clicked and Frame 3 added with
// Shift: the menu's Undo is enabled, Ctrl+Z brings Frame 3 back, Redo inverts it again.
TEST_F(EditCommandsTest, UndoOfSelectedFramesWhenTheCurrentOneHasNoHistory) {
    CCursorView* view = OpenAni({1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CAniFrameListBox* list = view->GetFrameListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ClickFrame(view, 2, {}, 2));
    // A copy of the pixels, not a reference: the inequality asserted below shows that it does not
    // follow the change.
    const DeviceBitmap before = doc->GetImage(2)->m_bmpImage;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    const DeviceBitmap inverted = doc->GetImage(2)->m_bmpImage;
    ASSERT_FALSE(inverted == before);

    ASSERT_TRUE(ClickFrame(view, 1, {}, 1));
    ASSERT_TRUE(ClickFrame(view, 2, Qt::ShiftModifier, 1));
    ASSERT_EQ(list->SelectedRows(), (std::vector<int>{1, 2}));
    // This is the state the test needs. If the current frame had a step of its own, Undo would be
    // enabled anyway and would prove nothing about the selected frame.
    ASSERT_FALSE(doc->GetImage(1)->CanUndo()) << "the current frame has no history";
    struct Step {
        int command;
        Qt::Key key;
        const DeviceBitmap* result;
    };
    // Undo must lead to the first picture and Redo to the second. The steps depend on one another,
    // as there is nothing to redo before the undo.
    for (const Step& step : {Step{57643, Qt::Key_Z, &before}, Step{57644, Qt::Key_Y, &inverted}}) {
        SCOPED_TRACE(step.command);
        QAction* item = apptest::MenuAction(box.Frame(), step.command);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        view->setFocus();
        QTest::keyClick(view, step.key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(doc->GetImage(2)->m_bmpImage == *step.result);
    }
    doc->SetModifiedFlag(false);
}

// An edit on one frame is not undone by an undo with several frames selected when a later step
// was made on another frame alone: Frame 5 inverted; Frame 4 clicked, Frame 6 added with Shift;
// Flip Horizontal (the current frame, Frame 4). Ctrl+Z takes back the flip alone, Frame 5 stays
// inverted; a second Ctrl+Z takes back the inversion; Ctrl+Y redoes the inversion first. The
// Frames menu names its title command as the user reads it.
TEST_F(EditCommandsTest, UndoOfSelectedFramesTakesBackTheLastStepOnly) {
    CCursorView* view = OpenAni({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CAniFrameListBox* list = view->GetFrameListBox();
    ASSERT_NE(list, nullptr);
    QAction* titleItem = apptest::MenuAction(box.Frame(), 33383);
    ASSERT_NE(titleItem, nullptr);
    // The ampersand marks the underlined letter of the menu item.
    EXPECT_EQ(titleItem->text(), QStringLiteral("Set Cursor &Title and Author..."));

    // Indexes count from 0, so the user's Frame 5 is index 4, Frame 4 is 3 and Frame 6 is 5.
    ASSERT_TRUE(ClickFrame(view, 4, {}, 4));
    const DeviceBitmap fifth = doc->GetImage(4)->m_bmpImage;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Invert Colors
    const DeviceBitmap fifthInverted = doc->GetImage(4)->m_bmpImage;
    ASSERT_FALSE(fifthInverted == fifth);

    ASSERT_TRUE(ClickFrame(view, 3, {}, 3));
    ASSERT_TRUE(ClickFrame(view, 5, Qt::ShiftModifier, 3));
    ASSERT_EQ(list->SelectedRows(), (std::vector<int>{3, 4, 5}));
    const DeviceBitmap fourth = doc->GetImage(3)->m_bmpImage;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32851));  // Flip Horizontal
    const DeviceBitmap fourthFlipped = doc->GetImage(3)->m_bmpImage;
    ASSERT_FALSE(fourthFlipped == fourth);
    // Three frames are selected, yet the flip changes the current one alone. The last step thus
    // belongs to index 3 and the one before it to index 4, both inside the selection.
    ASSERT_TRUE(doc->GetImage(4)->m_bmpImage == fifthInverted) << "the flip acts on the current frame";

    const auto press = [&](Qt::Key key) {
        view->setFocus();
        QTest::keyClick(view, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    // Both frames have a step to undo. The later one goes first, so the order in time decides
    // across frames, and frames whose last step is older are left alone.
    press(Qt::Key_Z);
    EXPECT_TRUE(doc->GetImage(3)->m_bmpImage == fourth) << "the flip is taken back";
    EXPECT_TRUE(doc->GetImage(4)->m_bmpImage == fifthInverted) << "Frame 5's edit is kept";
    press(Qt::Key_Z);
    EXPECT_TRUE(doc->GetImage(4)->m_bmpImage == fifth);
    EXPECT_TRUE(doc->GetImage(3)->m_bmpImage == fourth);
    // Redo runs the other way: the inversion was undone last and so returns first, then the flip.
    // After both, the pictures are those from before the first undo.
    press(Qt::Key_Y);
    EXPECT_TRUE(doc->GetImage(4)->m_bmpImage == fifthInverted) << "the last step undone is redone first";
    EXPECT_TRUE(doc->GetImage(3)->m_bmpImage == fourth);
    press(Qt::Key_Y);
    EXPECT_TRUE(doc->GetImage(3)->m_bmpImage == fourthFlipped);
    doc->SetModifiedFlag(false);
}
