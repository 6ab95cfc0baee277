// The adjustment, rotate and resize dialogs driven through their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "imagedoc/dialogs/DialBrightnessContrast.h"
#include "imagedoc/dialogs/DialHueSaturation.h"
#include "imagedoc/dialogs/DialOpacity.h"
#include "imagedoc/dialogs/DialResizeImage.h"
#include "imagedoc/dialogs/DialRotateImage.h"
#include "ui/DialogTemplate.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/WinStyles.h"

namespace {

// Drives the dialogs through their numbered controls, the way a user would, and checks what
// reaches the edits, the sliders, the public members and the preview target. A test sets the
// members first, then calls Create, which fills the controls from them; UpdateData(true) later
// reads the controls back and returns false when a value is refused. PreviewLog stands in as the
// preview target and MessageLog answers message boxes, so neither needs a person. The last test
// runs without that answer and works through the message box itself.
struct PreviewLog : LivePreviewTarget {
    struct Call {
        int kind;
        std::vector<int> values;
    };
    std::vector<Call> calls;
    // The callback passes a bare pointer with no length, so this must equal the number of values
    // the dialog sends: 2 for brightness and contrast, 4 for hue and saturation. Set it before the
    // first preview, or the copy reads past the end.
    int count = 4;
    void OnLivePreview(int kind, const int* values) override {
        // The numbers are copied, so an entry stays as it was sent whatever the dialog later does
        // with the memory behind the pointer.
        calls.push_back({kind, std::vector<int>(values, values + count)});
    }
};

// Messages the dialogs show, answered OK.
struct MessageLog {
    MessageLog() {
        // The hook holds a pointer to this object and is shared by the whole program, so the
        // destructor has to remove it before the object goes away.
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            texts.push_back(text);
            return IDOK;
        });
    }
    ~MessageLog() { SetMessageBoxHook({}); }
    std::vector<QString> texts;
};

// The cast gives null when the id belongs to another kind of control, and the callers use the
// result unchecked, so the id must name a slider.
QSlider* SliderOf(CVtDialog& d, int id) { return qobject_cast<QSlider*>(d.GetDlgItem(id)); }
QLineEdit* EditOf(CVtDialog& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id)); }
// A real click, as the toolkit's buttons see it (radio groups settle in the event loop).
void Click(CVtDialog& d, int id) {
    QWidget* w = d.GetDlgItem(id);
    // Aims near the left edge at half height, where a check box or radio button draws its mark.
    // The middle of a wide control with a short label may lie outside the area that reacts.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
    // Several passes, because handling one event can post another.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(AdjustDialogs, SlidersAndEditsStayInStepAndPreviewOnlyChanges) {
    // Slider positions start at 0 while the values start at -100, so a position is the value plus
    // 100: contrast -40 stands at 60, an untouched brightness at 100.
    CDialBrightnessContrast dlg;
    std::array<int, 2> record{};
    PreviewLog log;
    log.count = 2;
    dlg.m_pRecord = record.data();
    dlg.m_pTarget = &log;
    dlg.m_nContrast = -40;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(SliderOf(dlg, 5655)->maximum(), 200);
    EXPECT_EQ(SliderOf(dlg, 5655)->value(), 100);
    EXPECT_EQ(SliderOf(dlg, 5656)->value(), 60);
    EXPECT_EQ(EditOf(dlg, 5305)->text(), "-40");
    // Filling the controls during Create must not count as a change by the user.
    EXPECT_TRUE(log.calls.empty());

    // Typing past the range moves the slider to its end and previews the limit.
    EditOf(dlg, 5304)->setText("150");
    EXPECT_EQ(SliderOf(dlg, 5655)->value(), 200);
    // The edit keeps what was typed, although the slider (200 - 100) and the preview both use 100.
    // Rewriting the text here would disturb someone still typing.
    EXPECT_EQ(EditOf(dlg, 5304)->text(), "150");
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].kind, 2);
    EXPECT_EQ(log.calls[0].values, (std::vector<int>{100, -40}));
    // Text that is not a number previews as 0.
    EditOf(dlg, 5304)->setText("abc");
    EXPECT_EQ(SliderOf(dlg, 5655)->value(), 100);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].values, (std::vector<int>{0, -40}));

    // A slider move writes its edit; the same values again send nothing.
    SliderOf(dlg, 5656)->setValue(130);
    // 130 - 100 = 30; the same number also lands in the member and in the second slot of the
    // record.
    EXPECT_EQ(EditOf(dlg, 5305)->text(), "30");
    EXPECT_EQ(dlg.m_nContrast, 30);
    ASSERT_EQ(log.calls.size(), 3u);
    EditOf(dlg, 5305)->setText("30");
    EXPECT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(record[1], 30);

    // Clearing Preview sends zeros once; moves then send nothing; ticking it sends the sliders.
    Click(dlg, 5858);
    // An ASSERT rather than an EXPECT, because the next line indexes the log and must not run when
    // the entry is absent.
    ASSERT_EQ(log.calls.size(), 4u);
    EXPECT_EQ(log.calls[3].values, (std::vector<int>{0, 0}));
    SliderOf(dlg, 5655)->setValue(150);
    EXPECT_EQ(log.calls.size(), 4u);
    Click(dlg, 5858);
    ASSERT_EQ(log.calls.size(), 5u);
    // The brightness moved while Preview was off is picked up now: 150 - 100 = 50, next to the
    // contrast of 30 from before.
    EXPECT_EQ(log.calls[4].values, (std::vector<int>{50, 30}));
}

TEST(AdjustDialogs, OkLimitsNumbersToTheRangeAndRefusesOtherText) {
    MessageLog messages;
    CDialOpacity dlg;
    ASSERT_TRUE(dlg.Create());
    EditOf(dlg, 5304)->setText("150");
    EXPECT_TRUE(dlg.UpdateData(true));
    // A number outside -100 to 100 is pulled to the nearer end without a message; text that is no
    // number at all makes UpdateData fail.
    EXPECT_EQ(dlg.m_nOpacity, 100);
    EditOf(dlg, 5304)->setText("-150");
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nOpacity, -100);
    EXPECT_TRUE(messages.texts.empty());
    EditOf(dlg, 5304)->setText("x");
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts.back(), "Please enter an integer.");
    // A refusal leaves the dialog usable: the next good number is read normally.
    EditOf(dlg, 5304)->setText("-25");
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nOpacity, -25);
}

TEST(AdjustDialogs, ColorizeSetsItsTintAndClearingReturnsToNoChange) {
    CDialHueSaturation dlg;
    std::array<int, 4> record{};
    PreviewLog log;
    dlg.m_pRecord = record.data();
    dlg.m_pTarget = &log;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(SliderOf(dlg, 5655)->maximum(), 360);
    Click(dlg, 5859);
    // Hue positions run from 0 to 360 for -180 to 180, so position 0 reads as -180.
    EXPECT_EQ(SliderOf(dlg, 5655)->value(), 0);
    EXPECT_EQ(EditOf(dlg, 5304)->text(), "-180");
    EXPECT_EQ(EditOf(dlg, 5305)->text(), "20");
    EXPECT_EQ(EditOf(dlg, 5306)->text(), "-20");
    // One tick moves three sliders and sets the flag, yet must arrive as a single preview with the
    // final values, not one for each slider.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].kind, 1);
    EXPECT_EQ(log.calls[0].values, (std::vector<int>{-180, 20, -20, 1}));
    Click(dlg, 5859);
    EXPECT_EQ(log.calls.back().values, (std::vector<int>{0, 0, 0, 0}));
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_bColorize, 0);
    EXPECT_EQ(dlg.m_nHue, 0);
}

TEST(RotateDialog, FreeAngleIsEnabledOnlyForFreeAndChecked) {
    MessageLog messages;
    CDialRotateImage dlg;
    dlg.m_nDirection = 1;
    dlg.m_nAngle = 0;
    dlg.m_nFreeAngle = 45;
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QApplication::processEvents();
    // Angle choice 0 is a fixed one, so the free angle edit starts disabled even though it holds
    // 45.
    EXPECT_FALSE(dlg.GetDlgItem(5259)->isEnabled());
    Click(dlg, 5013);
    EXPECT_TRUE(dlg.GetDlgItem(5259)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(5663)->isEnabled());
    // 360 is the first value above the limit. Unlike the adjustment dialogs, this one refuses a
    // number out of range instead of limiting it.
    EditOf(dlg, 5259)->setText("360");
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Please enter an integer between 1 and 359.");
    EditOf(dlg, 5259)->setText("30");
    Click(dlg, 5575);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nDirection, 0);
    EXPECT_EQ(dlg.m_nAngle, 3);
    EXPECT_EQ(dlg.m_nFreeAngle, 30);
    // A double click on this choice picks it and ends the dialog as OK would. The notification is
    // handed straight to the handler.
    dlg.OnCommand(5011, BN_DOUBLECLICKED, nullptr);
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST(ResizeDialog, KeepsTheAspectRatioOfTheOpeningSize) {
    CDialResizeImage dlg;
    dlg.m_nWidth = 32;
    dlg.m_nHeight = 16;
    dlg.m_bKeepAspectRatio = 1;
    ASSERT_TRUE(dlg.Create());
    // The opening size of 32 by 16 fixes a ratio of 2 to 1: width 10 gives height 5, and height 3
    // gives width 6.
    EditOf(dlg, 5299)->setText("10");
    EXPECT_EQ(EditOf(dlg, 5272)->text(), "5");
    EditOf(dlg, 5272)->setText("3");
    EXPECT_EQ(EditOf(dlg, 5299)->text(), "6");
    Click(dlg, 5109);  // off: the sizes are free
    EditOf(dlg, 5299)->setText("100");
    EXPECT_EQ(EditOf(dlg, 5272)->text(), "3");
    Click(dlg, 5109);  // on again: the height follows the width
    EXPECT_EQ(EditOf(dlg, 5272)->text(), "50");
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nWidth, 100);
    EXPECT_EQ(dlg.m_nHeight, 50);
    EditOf(dlg, 5299)->setText("300");
    MessageLog messages;
    EXPECT_FALSE(dlg.UpdateData(true));
    // at() throws when no message came, which fails the test instead of reading an empty list.
    EXPECT_EQ(messages.texts.at(0), "Please enter an integer between 1 and 256.");
}

}  // namespace

// A value refused by Enter or by a click on OK leaves the edit with the keyboard: the next typing
// replaces it and Enter or Escape end the dialog.
TEST(RefusedValues, TheEditKeepsTheKeyboard) {
    // With no hook the message is not answered in code, so it really opens and takes the keyboard,
    // which is the situation under test.
    SetMessageBoxHook({});
    struct Case {
        const char* what;
        // A factory, because a run ends its dialog and the next combination needs a fresh one.
        std::function<std::unique_ptr<CVtDialog>()> make;
        int edit;
        const char *bad, *good, *message;
    } const cases[] = {
        {"rotate", [] {
             auto d = std::make_unique<CDialRotateImage>();
             d->m_nAngle = 3;  // a free angle
             return std::unique_ptr<CVtDialog>(std::move(d));
         },
         5259, "0", "45", "Please enter an integer between 1 and 359."},
        {"resize", [] { return std::unique_ptr<CVtDialog>(std::make_unique<CDialResizeImage>()); }, 5299, "0", "9",
         "Please enter an integer between 1 and 256."},
    };
    // Two dialogs, two ways to confirm the bad value and two closing keys make eight runs; the
    // trace below names the one that failed.
    for (const Case& c : cases)
        for (const bool byClick : {false, true})
            for (const int last : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
                SCOPED_TRACE(testing::Message() << c.what << (byClick ? " click" : " Enter") << " then " << last);
                const std::unique_ptr<CVtDialog> dlg = c.make();
                const uitest::RefusalRun run =
                    uitest::RefuseThenType(*dlg, c.edit, c.bad, c.good, byClick, Qt::Key_Return, last);
                EXPECT_EQ(run.message, c.message);
                EXPECT_EQ(run.focusAfter, QString::number(c.edit));
                EXPECT_EQ(run.textAfter, c.good);
                // Return accepts the good value typed over the refused one, while Escape still
                // cancels.
                EXPECT_EQ(run.result, last == Qt::Key_Return ? IDOK : IDCANCEL);
            }
}
