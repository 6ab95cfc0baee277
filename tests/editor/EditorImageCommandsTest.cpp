// The cursor editor's image commands and exports in the real main frame, offscreen: the
// adjustment dialogs preview on the view and Cancel restores it; exports are judged by Pillow.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QSlider>
#include <QTest>

#include "ControlClicks.h"
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "common/TestSupport.h"
#include "editor/CursorImageCommands.h"
#include "editor/CursorImageExports.h"
#include "editor/DialSaveFormatAsBitmap.h"
#include "image/BmpFile.h"
#include "image/Cdib.h"
#include "image/ColorAdjust.h"
#include "imagedoc/DibDoc.h"
#include "platform/QtConvert.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"

namespace {

// Modal dialogs answered by the test, one function per dialog in the order they open.
class DialogScript {
public:
    // The hook keeps a pointer to this object, so a script must stay where it was built for as
    // long as dialogs may open. Two scripts must not overlap, since the destructor of either one
    // clears the hook.
    explicit DialogScript(std::vector<std::function<void(CVtDialog&)>> steps) : m_steps(std::move(steps)) {
        SetModalDialogHook([this](CVtDialog& dlg) {
            // Recorded before any answer, so a dialog that has no step left still shows up in
            // `opened` and fails the comparison there.
            opened.push_back(dlg.GetTemplateId());
            // The index moves on before the step runs; a step that opens a further dialog
            // therefore gets the next function and not itself again.
            if (m_next < m_steps.size()) m_steps[m_next++](dlg);
        });
    }
    ~DialogScript() { SetModalDialogHook({}); }
    std::vector<int> opened;

private:
    std::vector<std::function<void(CVtDialog&)>> m_steps;
    size_t m_next = 0;
};

void PressOk(CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); }

// Replaces the save dialog by a queue: each request takes the first entry of `names` and the row
// in `nextRow`. With the queue empty the request counts as cancelled, but it is still counted in
// `saveDialogs`.
class EditorImageCommandsTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        editortest::EditorTest::SetUp();
        // The whole set of hooks is kept, not just the one changed here, so tests may replace
        // others, as the overwrite question, and TearDown puts them back.
        saved = GetImageDocHooks();
        GetImageDocHooks().saveAsDialog = [this](QString& path, int& row, const QString&, const QString&) {
            ++saveDialogs;
            if (names.empty()) return false;
            path = names.front();
            names.erase(names.begin());
            row = nextRow;
            return true;
        };
    }
    void TearDown() override {
        // The save hook points into this fixture and must be gone before the fixture is.
        GetImageDocHooks() = saved;
        editortest::EditorTest::TearDown();
    }
    // The image as the view shows it now.
    static QImage Shown(CCursorView* view) {
        // Paints at once, so the grab does not depend on an update still waiting in the event
        // queue.
        view->repaint();
        return view->grab().toImage();
    }
    CCursorView* Open32() { return OpenOne("hue.cur", 32, 32); }

    ImageDocHooks saved;
    std::vector<QString> names;
    // The row of the file type list the user would have chosen; it decides the format when the
    // name has no known extension.
    int nextRow = 1;
    int saveDialogs = 0;
};

TEST_F(EditorImageCommandsTest, HueSliderChangesTheViewAndCancelRestoresIt) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const DeviceBitmap image = f->m_bmpImage, mask = f->m_bmpMask;
    const QImage before = Shown(view);
    bool changedWhileOpen = false;
    // Runs inside the key press below, while the modal dialog is open, so the locals captured by
    // reference are still alive.
    DialogScript script({[&](CVtDialog& dlg) {
        auto* hue = qobject_cast<QSlider*>(dlg.GetDlgItem(5655));
        ASSERT_NE(hue, nullptr);
        // The slider counts from 0 and has its neutral point at 180: position 300 reads as a hue
        // of 120.
        hue->setValue(180 + 120);
        EXPECT_EQ(dlg.GetDlgItemText(5304), "120");
        // Both the painted view and the bitmap have to differ, since a preview could change one
        // without the other.
        changedWhileOpen = Shown(view) != before && f->m_bmpImage != image;
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    }});
    view->setFocus();
    QTest::keyClick(view, Qt::Key_U);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.opened, std::vector<int>{1281});
    EXPECT_TRUE(changedWhileOpen);
    EXPECT_TRUE(f->m_bmpImage == image);
    EXPECT_TRUE(f->m_bmpMask == mask);
    EXPECT_EQ(Shown(view), before);
    // Previews write to the real image, so Cancel must take back their undo and modified traces as
    // well as the pixels.
    EXPECT_FALSE(f->CanUndo());
    EXPECT_FALSE(view->IsModified());
}

TEST_F(EditorImageCommandsTest, AdjustmentOkAppliesOnceAndAllZeroAddsNoStep) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const DeviceBitmap image = f->m_bmpImage;
    {
        // OK with the sliders left at their neutral position.
        DialogScript script({PressOk});
        view->SendCommand(32952);
    }
    EXPECT_FALSE(f->CanUndo());
    EXPECT_FALSE(view->IsModified());
    {
        DialogScript script({[](CVtDialog& dlg) {
            // This slider's neutral point is 100, so 150 means a brightness of +50.
            qobject_cast<QSlider*>(dlg.GetDlgItem(5655))->setValue(150);
            PressOk(dlg);
        }});
        view->SendCommand(32952);
    }
    EXPECT_TRUE(f->CanUndo());
    EXPECT_TRUE(view->IsModified());
    // Computed from the untouched picture in one go. If OK worked on the previewed image, +50
    // would be applied twice and the comparison would fail.
    DeviceBitmap expected = image;
    AdjustBrightness(expected, 50);
    EXPECT_TRUE(f->m_bmpImage == expected) << "the previews are not applied on top of the result";
}

// The editor's adjustment dialogs are the image window's: a short click on a slider's track, its
// release coming at once, moves the slider one step, previews that step on the view, and leaves
// the slider still; OK applies that step.
TEST_F(EditorImageCommandsTest, AClickOnTheTrackPreviewsOneStep) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const DeviceBitmap image = f->m_bmpImage;
    DeviceBitmap expected = image;
    AdjustBrightness(expected, 10);
    int step = -1;
    bool releasedWhilePressing = true, previewed = false;
    {
        DialogScript script({[&](CVtDialog& dlg) {
            auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(5655));
            ASSERT_NE(slider, nullptr);
            // Three quarters along lies beyond the handle's starting point, so the step goes up.
            const QPoint onTrack(slider->width() * 3 / 4, slider->height() / 2);
            bool released = false, pressing = true;
            // A zero timer fires as soon as an event loop runs. If the press handler ran one
            // itself, `pressing` would still be true at that moment and the flag would record it;
            // otherwise the release comes after mousePress has returned.
            QTimer::singleShot(0, slider, [&] {
                releasedWhilePressing = pressing;
                QTest::mouseRelease(slider, Qt::LeftButton, {}, onTrack);
                released = true;
            });
            QTest::mousePress(slider, Qt::LeftButton, {}, onTrack);
            pressing = false;
            // The preview may arrive some time after the release, so the wait needs both, and
            // gives up at the time limit.
            EXPECT_TRUE(QTest::qWaitFor([&] { return released && f->m_bmpImage == expected; }, orvtest::kEventWaitMs));
            previewed = f->m_bmpImage == expected;
            // Neutral is 100, so a slider at 110 gives a step of 10.
            step = slider->value() - 100;
            PressOk(dlg);
        }});
        view->SendCommand(32952);
    }
    EXPECT_TRUE(previewed);
    EXPECT_EQ(step, 10);
    EXPECT_FALSE(releasedWhilePressing) << "the click's release was handled inside its press: the slider steps on by itself";
    EXPECT_TRUE(f->m_bmpImage == expected);
    EXPECT_TRUE(f->CanUndo());
}

// A number typed past its range and confirmed with Enter means the end of the range: the
// dialog closes without a message and gives what typing the limit gives.
TEST_F(EditorImageCommandsTest, AdjustmentNumbersPastTheRangeMeanItsEnd) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // Each row names the key that opens the dialog, the dialog and field numbers, a number past
    // the range and the limit it must be taken as.
    struct Case {
        Qt::Key key;
        int dialog, edit;
        const char *typed, *limit;
    } const cases[] = {
        {Qt::Key_B, 1280, 5304, "150", "100"},
        {Qt::Key_U, 1281, 5304, "-999", "-180"},
        {Qt::Key_U, 1281, 5305, "250", "100"},
        {Qt::Key_O, 1282, 5304, "-150", "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + c.typed);
        // Run 0 holds the result of the number out of range, run 1 that of the limit.
        DeviceBitmap results[2];
        for (int run = 0; run < 2; ++run) {
            editortest::DialogAnswers answers;
            // Answers are looked up by dialog number. The lambda is used within this pass, so
            // holding `c` and `run` by reference is enough.
            answers.answers[c.dialog] = [&](CVtDialog& dlg) {
                apptest::TypeAndEnter(dlg.GetDlgItem(c.edit), run == 0 ? c.typed : c.limit);
            };
            // Clears what earlier runs left, so the emptiness check below speaks for this dialog
            // alone.
            box.prompts.messages.clear();
            view->setFocus();
            QTest::keyClick(view, c.key);
            QCoreApplication::processEvents();
            ASSERT_EQ(answers.shown, std::vector<int>{c.dialog});
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
            ASSERT_TRUE(f->CanUndo()) << "the adjustment was applied";
            // Dialog 1282 changes the mask, the other two the colours; comparing the wrong bitmap
            // would find two equal, untouched pictures.
            results[run] = c.dialog == 1282 ? f->m_bmpMask : f->m_bmpImage;
            // Both runs must start from the same picture, and the next CanUndo check must not be
            // met by this step.
            f->Undo();
        }
        EXPECT_TRUE(results[0] == results[1]);
    }
}

// F (Last Filter) before any filter ran is disabled like its menu item: no undo step, no
// modified mark; after Blur it repeats Blur.
TEST_F(EditorImageCommandsTest, LastFilterKeyFollowsItsEnabledState) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // A global that outlives a test, so a filter run earlier in the process would otherwise leave
    // F enabled. -1 stands for no filter yet.
    g_nLastFilter = -1;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->CanUndo());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(g_nLastFilter, -1);
    view->SendCommand(32957);
    // The menu command stores the number of the filter it ran, and F repeats from that number.
    EXPECT_EQ(g_nLastFilter, 3);
    EXPECT_TRUE(view->IsModified());
    QTest::keyClick(view, Qt::Key_F);
    QCoreApplication::processEvents();
    // Takes back the step made by F; the step of the menu's Blur has to remain below it.
    f->Undo();
    EXPECT_TRUE(f->CanUndo()) << "F ran the filter again as a second step";
}

// Blur of one flat colour changes nothing: chosen from the menu it leaves no undo step, no
// modified mark, and what could be redone stays redoable.
TEST_F(EditorImageCommandsTest, FilterThatChangesNothingLeavesNoUndoStep) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // Written straight into the bitmaps, which records no undo step. The CanUndo checks below
    // therefore tell about the commands alone.
    f->m_bmpImage.FillRaw(f->m_bmpImage.Bounds(), 0xFF336699);
    f->m_bmpMask.FillRaw(f->m_bmpMask.Bounds(), 0);
    const DeviceBitmap flat = f->m_bmpImage;
    CMainFrame& frame = box.Frame();

    ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 32957));  // Blur
    EXPECT_FALSE(f->CanUndo());
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(f->m_bmpImage == flat);

    // Invert followed by Undo leaves the flat picture again, now with one step to redo. A new undo
    // step would normally discard it, which makes the lost redo visible.
    ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 32849));  // Invert Colors
    ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 57643));  // Undo
    ASSERT_TRUE(f->m_bmpImage == flat);
    ASSERT_TRUE(f->CanRedo());
    ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 32957));
    EXPECT_TRUE(f->CanRedo()) << "a blur that changed nothing threw away the redo";
    // Undo took the only step back, so one found here could come only from the second blur.
    EXPECT_FALSE(f->CanUndo());
}

TEST_F(EditorImageCommandsTest, RotationsFlipsAndInvertRoundTrip) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const DeviceBitmap image = f->m_bmpImage, mask = f->m_bmpMask;
    // RotateImage turns counter-clockwise, so this command equals 270°. Four turns by 90 then come
    // full circle and give the same picture; a fifth makes 360 in all and brings back the start.
    view->SendCommand(32944);  // 90° CW
    const DeviceBitmap cw = f->m_bmpImage;
    view->RotateImage(90);
    view->RotateImage(90);
    view->RotateImage(90);
    view->RotateImage(90);
    EXPECT_TRUE(f->m_bmpImage == cw);
    view->RotateImage(90);
    EXPECT_TRUE(f->m_bmpImage == image);
    EXPECT_TRUE(f->m_bmpMask == mask);
    // Inverting is its own opposite. The check between the two runs rules out a command that does
    // nothing.
    view->SendCommand(32849);
    EXPECT_FALSE(f->m_bmpImage == image);
    view->SendCommand(32849);
    EXPECT_TRUE(f->m_bmpImage == image);
    // Mirroring twice gives the picture back, so the start serves as the expected result.
    view->SendCommand(32851);
    view->SendCommand(32851);
    EXPECT_TRUE(f->m_bmpImage == image);

    // A free angle keeps the format's size and leaves the uncovered corners transparent.
    view->RotateImage(45);
    EXPECT_EQ(f->m_bmpImage.Width(), 32);
    EXPECT_EQ(f->m_bmpMask.Height(), 32);
    // On this 32-bit format a mask value of 0 is transparent. The corner lies outside the picture
    // turned by 45°.
    EXPECT_EQ(f->m_bmpMask.GetPixel(0, 0) & 0xFFFFFF, 0u);

    // "Rotate..." opens with the last choices; Right and 90° turn by 270° counter-clockwise.
    f->m_bmpImage = image;
    f->m_bmpMask = mask;
    DialogScript script({[](CVtDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(5575), 1);
        EXPECT_EQ(dlg.IsDlgButtonChecked(5010), 1);
        EXPECT_EQ(dlg.GetDlgItemText(5259), "45");
        // The direction is switched by setting both of its buttons, one off and one on; the angle
        // stays at its 90° choice.
        dlg.CheckDlgButton(5575, 0);
        dlg.CheckDlgButton(5579, 1);
        PressOk(dlg);
    }});
    view->SendCommand(32853);
    EXPECT_TRUE(f->m_bmpImage == cw);
    EXPECT_EQ(g_nRotateDirection, 1);
    // The dialog opens with the last direction, and this global outlives the test, so it goes back
    // to the value the checks above expect.
    g_nRotateDirection = 0;
}

// A quarter turn (key Z) of a 20 x 30 format keeps the format's size; the five rows above and
// below the turned picture are transparent in the saved file, as icotool and ImageMagick read it.
TEST_F(EditorImageCommandsTest, QuarterTurnOfANonSquareFormatLeavesTransparentBands) {
    if (!orvtest::HasProgram("icotool") || !orvtest::HasProgram("convert")) GTEST_SKIP() << "no icotool or convert";
    // Formats with a plain AND mask and one with alpha, since the uncovered bands have to be made
    // transparent in either kind.
    for (const int bits : {1, 4, 24, 32}) {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(20, 30, bits, 3));
        const std::string name = "turn" + std::to_string(bits);
        const QString path = WriteCur(name + ".cur", images);
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->IsModified()) << bits;
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57603));
        // The file "keep" is there to create the folder; the PNG is written next to it.
        const std::string png = orv::ToStdString(box.File(name + "/keep")) + ".png";
        std::string out;
        ASSERT_EQ(orvtest::RunCommand("icotool -x -o '" + png + "' '" + orv::ToStdString(path) + "' 2>&1", &out), 0) << out;
        // The largest alpha of each band: top rows, the turned picture, bottom rows.
        std::string bands;
        // A quarter turn makes the 20 x 30 picture 30 x 20. Centred in 30 rows it leaves (30 - 20)
        // / 2 = 5 above and 5 below, so it covers rows 5 to 24, and its sides are cut to the 20
        // columns.
        for (const char* crop : {"20x5+0+0", "20x20+0+5", "20x5+0+25"}) {
            ASSERT_EQ(orvtest::RunCommand("convert '" + png + "' -alpha extract -crop " + crop +
                                              " +repage -format '%[fx:round(maxima*255)] ' info:",
                                          &out),
                      0);
            bands += out;
        }
        // The format prints a space after each value, which explains the one at the end.
        EXPECT_EQ(bands, "0 255 0 ") << bits << " bits";
    }
}

TEST_F(EditorImageCommandsTest, FloatingSelectionGrowsWithTheShadowAndKeepsItsCentreWhenTurned) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // Both ends belong to the rectangle: 4 to 13 is 10 pixels.
    f->m_rcSelection = Rect(4, 4, 13, 13);
    f->m_bSelectionActive = true;
    view->RotateImage(90);  // a plain selection is lifted first
    ASSERT_TRUE(f->HasFloatingSelection());
    // A 10 x 10 square covers the same place after a quarter turn, so its left edge stays at 4.
    EXPECT_EQ(f->m_rcSelection.left, 4);
    // The shadow makes the piece 2 pixels wider. From 4 with a width of 12 the last column is 4 +
    // 12 - 1 = 15.
    view->SendCommand(32953);
    EXPECT_EQ(f->m_pFloatImage->Width(), 12);
    EXPECT_EQ(f->m_rcSelection.right, 15);
    view->RotateImage(30);
    const Rect s = f->m_rcSelection;
    EXPECT_GT(f->m_pFloatImage->Width(), 12);
    EXPECT_EQ(s.right - s.left + 1, f->m_pFloatImage->Width());
    // The selection spanned 4 to 15, so its middle is 19 / 2 = 9 in whole numbers; one pixel is
    // left for rounding the new size.
    EXPECT_LE(std::abs((s.left + s.right) / 2 - 9), 1) << "centred where it was";
}

// R, "Free:", 30 typed, Enter: a centred disc turns about its centre in 4, 8 and 32-bit formats
// alike; it stays centred and whole, and nothing reaches the edges. Quarter turns stay exact.
TEST_F(EditorImageCommandsTest, FreeAngleTurnsAboutTheCentre) {
    constexpr int kSide = 48;
    // Half the side is 24, which leaves 3.5 pixels around the disc. Turned about the true centre
    // it cannot reach the edge.
    constexpr double kRadius = 20.5;
    auto inDisc = [](int x, int y) {
        // Measures from the middle of each pixel; without the 0.5 the disc would sit half a pixel
        // off the centre of the image.
        const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
        return dx * dx + dy * dy <= kRadius * kRadius;
    };
    // Alpha formats keep a grey alpha (white opaque), the others an AND mask (black opaque).
    auto opacity = [](const DeviceBitmap& mask, bool alpha, int x, int y) {
        const uint32_t v = mask.GetRaw(x, y) & 0xFFFFFF;
        return alpha ? (v & 0xFF) / 255.0 : v == 0 ? 1.0 : 0.0;
    };
    for (const int bits : {4, 8, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(kSide, kSide, bits, 5));
        CCursorView* view = Open(WriteCur("disc" + std::to_string(bits) + ".cur", images));
        ASSERT_NE(view, nullptr);
        CCursorObject* f = view->GetCurrentObject();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool in = inDisc(x, y);
                f->m_bmpImage.SetRaw(x, y, in ? 0x00204080u : 0u);
                // The two kinds of mask are opposite: in the 1-bit mask 0 is opaque, in the alpha
                // mask white is.
                if (f->m_bmpMask.IsMonochrome()) f->m_bmpMask.SetRaw(x, y, in ? 0u : 1u);
                else f->m_bmpMask.SetRaw(x, y, in ? 0x00FFFFFFu : 0u);
            }
        const DeviceBitmap image = f->m_bmpImage, mask = f->m_bmpMask;

        editortest::DialogAnswers answers;
        answers.answers[1278] = [](CVtDialog& dlg) {
            // The free angle has to be chosen before its number is typed; Enter then confirms the
            // dialog.
            editortest::PressButton(dlg, 5013);
            apptest::TypeAndEnter(dlg.GetDlgItem(5259), "30");
        };
        view->setFocus();
        QTest::keyClick(view, Qt::Key_R);
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.shown, std::vector<int>{1278});
        ASSERT_TRUE(view->IsModified());

        // A reference to the live mask, so everything is measured before the old bitmaps are put
        // back below.
        const DeviceBitmap& turned = f->m_bmpMask;
        ASSERT_EQ(turned.Width(), kSide);
        ASSERT_EQ(turned.Height(), kSide);
        // `sum` is the turned disc's area, `sx` and `sy` its weighted position, `before` the area
        // it had, and `edges` whatever opacity lies on the outermost pixels.
        double sum = 0, sx = 0, sy = 0, before = 0, edges = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double a = opacity(turned, f->m_bAlpha, x, y);
                sum += a;
                sx += a * (x + 0.5);
                sy += a * (y + 0.5);
                before += opacity(mask, f->m_bAlpha, x, y);
                if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) edges += a;
            }
        // The divisions below need some opacity left.
        ASSERT_GT(sum, 0);
        // Tight enough to notice a wrong pivot: turning by 30° about a point half a pixel off on
        // both axes would move the disc by about 0.32 on one axis and 0.18 on the other.
        EXPECT_NEAR(sx / sum, kSide / 2.0, 0.15);
        EXPECT_NEAR(sy / sum, kSide / 2.0, 0.15);
        // The area is about 1320 pixels, so roughly 40 may change through the new edge pixels.
        EXPECT_NEAR(sum, before, before * 0.03) << "the disc is whole";
        EXPECT_EQ(edges, 0) << "nothing reaches the edges";

        // Quarter and half turns stay exact: four quarter turns and two half turns give it back.
        f->m_bmpImage = image;
        f->m_bmpMask = mask;
        // 4 x 90° and then 2 x 180° each come to a full circle. An error in any single turn would
        // remain in the bitmaps, as they are compared with the start bit by bit.
        for (int k = 0; k < 4; ++k) QTest::keyClick(view, Qt::Key_Z);
        view->SendCommand(32943);
        view->SendCommand(32943);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f->m_bmpImage == image);
        EXPECT_TRUE(f->m_bmpMask == mask);
        // Clears the mark so that closing has no changes to ask about.
        view->GetDoc()->SetModifiedFlag(false);
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}

TEST(ExportKinds, NamesAreSettledByTheListShown) {
    struct Case {
        const char* name;
        int row;
        bool withAlpha;
        int kind;
        const char* settled;
    };
    // Each row gives the typed name, the chosen row, which list is shown, the kind expected and
    // the name afterwards. A kind of 0 means refused, and then the name stays as typed.
    const Case cases[] = {
        {"a.png", 1, true, 15, "a.png"},
        {"a", 4, true, 7, "a.gif"},       // row 4 of the list with alpha is GIF, not JPEG
        {"a", 4, false, 10, "a.jpg"},     // and JPEG in the list without
        {"a", 5, true, 36, "a.jp2"},
        {"a", 6, false, 36, "a.jp2"},
        {"a.xyz", 3, true, 15, "a.xyz.png"},  // an unknown extension gets the row's
        {"a.GIF", 1, true, 7, "a.GIF"},
        {"a.jpg", 1, true, 0, "a.jpg"},   // JPEG cannot keep alpha: refused
        {"a.tif", 1, false, 0, "a.tif"},
        {"a", 9, true, 3, "a.bmp"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because ExportKindOfName writes the added extension into the
        // string it is given.
        QString name = c.name;
        const int kind = c.withAlpha ? ExportKindOfName(name, c.row, kExportKindsWithAlpha)
                                     : ExportKindOfName(name, c.row, kExportKindsWithoutAlpha);
        EXPECT_EQ(kind, c.kind) << c.name << " row " << c.row;
        EXPECT_EQ(name, QString(c.settled)) << c.name;
    }
}

TEST_F(EditorImageCommandsTest, PngAndGifExportsReadBackWithAlpha) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no python3 with Pillow";
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    // A known picture: left half opaque red, right half transparent.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Colours keep red in the lowest byte, so 0x0000FF is red. The mask is an alpha mask
            // here: white is opaque, 0 transparent.
            f->m_bmpImage.SetPixel(x, y, x < 16 ? 0x0000FF : 0);
            f->m_bmpMask.SetPixel(x, y, x < 16 ? 0xFFFFFF : 0);
        }
    const QString png = box.File("out/e.png"), gif = QFileInfo(png).path() + "/e.gif";
    // Creating the folder through box.File left a file at this name; without it the export has
    // nothing to overwrite.
    QFile::remove(png);
    names = {png};
    view->SendCommand(33302);
    // Set up after the PNG export, so `opened` lists what the GIF export alone shows: its options
    // dialog.
    DialogScript script({PressOk});
    names = {gif};
    view->SendCommand(33319);
    EXPECT_EQ(script.opened, std::vector<int>{1487});
    ASSERT_TRUE(QFileInfo::exists(png));
    ASSERT_TRUE(QFileInfo::exists(gif));
    // Samples one pixel from each half: x = 3 lies in the red part below 16, x = 25 in the
    // transparent one. For the latter only the alpha is printed, as its colour does not matter.
    const std::string check =
        "from PIL import Image\n"
        "for p in ['" + orv::ToStdString(png) + "', '" + orv::ToStdString(gif) + "']:\n"
        "    im = Image.open(p)\n"
        "    a = im.convert('RGBA')\n"
        "    print(im.format, a.size, a.getpixel((3, 5)), a.getpixel((25, 5))[3])\n";
    const QString script_path = box.File("check.py", QByteArray::fromStdString(check));
    std::string out;
    ASSERT_EQ(orvtest::RunCommand(python + " " + orv::ToStdString(script_path), &out), 0) << out;
    EXPECT_EQ(out,
              "PNG (32, 32) (255, 0, 0, 255) 0\n"
              "GIF (32, 32) (255, 0, 0, 255) 0\n");
    EXPECT_TRUE(box.prompts.messages.isEmpty());
}

TEST_F(EditorImageCommandsTest, ImageExportWritesTheKindOfTheRowAndRefusesOthersAloud) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    const QString folder = QFileInfo(box.File("x/keep")).path();
    // Row 4 of the list with transparency is GIF: the file is a GIF (the options dialog asks).
    {
        // Two answers, because this export asks its own options first and then those of the GIF
        // kind that the row leads to.
        DialogScript script({PressOk, PressOk});
        names = {folder + "/noext"};
        nextRow = 4;
        view->SendCommand(33300);
        EXPECT_EQ(script.opened, (std::vector<int>{1363, 1487}));
    }
    const std::vector<uint8_t> bytes = orvtest::ReadAll(orv::QStringToPath(folder + "/noext.gif"));
    // The six signature bytes are copied next, which needs at least that many.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    // A kind the list does not write is refused with a message, nothing written.
    {
        DialogScript script({PressOk});
        // The extension of the name goes before the row, which still stands at 4; otherwise this
        // would be written as a GIF as well.
        names = {folder + "/pic.tif"};
        view->SendCommand(33300);
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/pic.tif"));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("pic.tif"));
    // The GIF export asks its options first: Cancel there shows no save dialog.
    const int before = saveDialogs;
    {
        DialogScript script({[](CVtDialog& dlg) { dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr); }});
        names = {folder + "/never.gif"};
        view->SendCommand(33319);
        EXPECT_EQ(script.opened, std::vector<int>{1487});
    }
    // The count has not moved, so Cancel ended the export before any name was asked for, and the
    // queued one went unused.
    EXPECT_EQ(saveDialogs, before);
    EXPECT_FALSE(QFileInfo::exists(folder + "/never.gif"));
}

TEST_F(EditorImageCommandsTest, FailedExportKeepsTheOldFileAndSaysSo) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    // A folder at the name: refused in words, what is in it stays.
    const QString blocked = QFileInfo(box.File("y/e.png/inside", "old")).path();
    // Answers the overwrite question at once, so the export gets as far as finding a folder in its
    // way.
    GetImageDocHooks().overwriteImage = [](const QString&, const QString&, const QString&) { return IDYES; };
    names = {blocked};
    view->SendCommand(33302);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_EQ(box.prompts.messages[0], "\"" + blocked + "\" cannot be written: it is a folder, not a file.");
    EXPECT_EQ(orvtest::ReadAll(orv::QStringToPath(blocked + "/inside")), (std::vector<uint8_t>{'o', 'l', 'd'}));

    // A folder that takes no change: the write fails, the old file stays, and the cause is said.
    const QString old = box.File("w/e.png", "old");
    // Made read-only after the old file has been written into it; the other way round the test
    // could not set itself up.
    orvtest::ReadOnlyFolder locked(orv::QStringToPath(QFileInfo(old).path()));
    if (!locked.ok()) GTEST_SKIP() << "the folder cannot be made read-only here";
    names = {old};
    view->SendCommand(33302);
    // The list was not cleared, so it holds the folder's message and the one for this failed
    // write.
    ASSERT_EQ(box.prompts.messages.size(), 2);
    EXPECT_TRUE(box.prompts.messages[1].startsWith(
        "Error while saving the image. Please check destination drive and try again.\n\n"))
        << box.prompts.messages[1].toStdString();
    EXPECT_EQ(orvtest::ReadAll(orv::QStringToPath(old)), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// A filmstrip refused by a folder that takes no change names the file it could not write.
TEST_F(EditorImageCommandsTest, FailedFilmstripNamesItsFile) {
    CCursorView* view = Open(box.CursorFile("strip.ani"));
    ASSERT_NE(view, nullptr);
    const QString folder = QFileInfo(box.File("ro/keep")).path();
    orvtest::ReadOnlyFolder locked(orv::QStringToPath(folder));
    if (!locked.ok()) GTEST_SKIP() << "the folder cannot be made read-only here";
    names = {folder + "/strip.png"};
    // Row 3 is the PNG entry of this export's list.
    nextRow = 3;
    box.prompts.messages.clear();
    view->SendCommand(33389);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    // Compared by its start alone: the text after the file name gives the cause, which the system
    // words.
    EXPECT_TRUE(box.prompts.messages[0].startsWith(
        "Error while saving the image. Please check destination drive and try again.\n\n" + folder + "/strip.png"))
        << box.prompts.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/strip.png"));
}

TEST_F(EditorImageCommandsTest, ImageWithoutTransparencyIs24BitsOverTheChosenColour) {
    CCursorView* view = Open32();
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    f->m_bmpMask.SetPixel(5, 5, 0);  // transparent
    DialogScript script({[](CVtDialog& dlg) {
        // The cast relies on this being the first dialog the command opens, since a script hands
        // out its steps by order and not by type.
        auto& options = static_cast<CDialSaveFormatAsBitmap&>(dlg);
        dlg.CheckDlgButton(5502, 0);
        dlg.CheckDlgButton(5503, 1);
        // Green is unlike the picture's own colour at that spot, so the pixel read below shows
        // that the background came through.
        options.m_btnBackground.SetColor(0x00FF00);
        PressOk(dlg);
    }});
    const QString bmp = QFileInfo(box.File("z/keep")).path() + "/flat.bmp";
    names = {bmp};
    view->SendCommand(33300);
    CDIB read;
    read.Attach(ReadDibFile(orv::QStringToPath(bmp)));
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_EQ(read.GetBitCount(), 24);
    EXPECT_EQ(read.GetPixel(5, 5), 0x00FF00u);
    // OK also stores the choice and the colour for the next time. The colour is kept as decimal
    // text: 0x00FF00 becomes "65280".
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "SaveIcoToBmpMode", 0), 1);
    EXPECT_EQ(GetAppProfile().GetProfileString("colors", "SaveIcoToBmpTransparent"), QString::number(0x00FF00));
}

// The program's own save dialog of an export opens in the cursor's folder, wherever the program
// was started from.
TEST_F(EditorImageCommandsTest, ExportDialogsOpenInTheCursorsFolder) {
    // Without the replacement the program shows its own file dialog; TearDown puts the fixture's
    // one back.
    GetImageDocHooks().saveAsDialog = nullptr;
    struct Case {
        const char* file;
        int command;
    };
    for (const Case& c : {Case{"here/one.cur", 33302}, Case{"there/two.ani", 33389}}) {
        SCOPED_TRACE(c.file);
        const QString path = box.CursorFile(c.file);
        ASSERT_NE(Open(path), nullptr);
        QString folder;
        // The menu command does not return while the dialog is open, so something running inside
        // the dialog's event loop has to read and close it.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The dialog is not up yet; the timer tries again 10 ms later.
            if (!dialog) return;
            folder = dialog->directory().canonicalPath();
            // Stopped before the dialog is rejected, so no further tick can act on it. `folder` is
            // still alive, as the menu command returns after that.
            poll->stop();
            poll->deleteLater();
            dialog->reject();
        });
        poll->start(10);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
        // Both sides are resolved to canonical paths, so a temporary folder reached through a link
        // compares equal.
        EXPECT_EQ(folder, QFileInfo(path).canonicalPath());
    }
}

TEST_F(EditorImageCommandsTest, FilmstripHoldsEveryFrameSideBySide) {
    CCursorView* view = Open(box.CursorFile("strip.ani"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsAnimated());
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(doc->GetImageCount(), 2);
    const QString png = QFileInfo(box.File("s/keep")).path() + "/strip";
    names = {png};
    nextRow = 3;  // PNG: the name gets its extension
    view->SendCommand(33389);
    CDIB strip;
    strip.LoadFromFile(orv::ToStdString(png + ".png"));
    ASSERT_FALSE(strip.IsEmpty());
    // Two frames of 32 pixels side by side give 64, with the height of one frame.
    EXPECT_EQ(strip.GetWidth(), 64);
    EXPECT_EQ(strip.GetHeight(), 32);
    CDIB second;
    // Index 1 is the second frame, which starts at x = 32 in the strip.
    doc->GetImageDib(second, 0xFFFFFF, 1, true, true);
    // Different starting values, so two alphas that were left unset would not compare equal.
    int alpha = -1, expectedAlpha = -2;
    for (const QPoint p : {QPoint(3, 4), QPoint(20, 17)}) {
        // The point 3,4 of the frame is 35,4 in the strip, and 20,17 is 52,17.
        EXPECT_EQ(strip.GetPixel(32 + p.x(), p.y(), &alpha), second.GetPixel(p.x(), p.y(), &expectedAlpha));
        EXPECT_EQ(alpha, expectedAlpha);
    }
}

}  // namespace
