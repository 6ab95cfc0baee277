// The dialogs of the image commands answer on a large picture: what the user types or drags in an
// adjustment dialog while its preview is made is kept (the newest values previewed, OK applies
// what was typed, Esc closes at once), and the GIF options preview the part their boxes show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <array>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "../editor/DialogScriptSupport.h"
#include "ImageWindowsFixture.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "image/ColorAdjust.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageViewDialogs.h"
#include "imagedoc/dialogs/GifOptionsDlg.h"
#include "platform/RunningJob.h"
#include "ui/DibImage.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

namespace {

constexpr int kCmdUndo = 57643, kCmdSaveAs = 57604;

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void Press(const Key& k) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, k.key, k.modifiers);
}

// The user in an adjustment dialog: once the status bar shows the progress of the preview a key
// started, types the rest of the keys into the widget with the focus.
class TypesOnWhileItPreviews {
public:
    explicit TypesOnWhileItPreviews(CMainFrame& frame) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, &frame] {
            if (!m_armed || typed || !frame.Progress().IsActive()) return;
            typed = true;
            whileTheFirstKey = inFirstKey;
            for (const Key& k : m_rest) Press(k);
        });
        m_poll.start(5);
    }
    void Arm(std::vector<Key> rest) {
        m_rest = std::move(rest);
        m_armed = true;
    }
    bool inFirstKey = false;        // set by the test while the key that starts a preview is handled
    bool typed = false;             // the rest was typed while a preview showed its progress
    bool whileTheFirstKey = false;  // and the first key's handling had not returned

private:
    QTimer m_poll;
    std::vector<Key> m_rest;
    bool m_armed = false;
};

std::vector<uint8_t> Bytes(const PackedDib& dib) { return {dib.Data(), dib.Data() + dib.Size()}; }

template <class F>
bool WaitUntilTrue(F condition) {
    for (int waited = 0; waited < 30000; waited += 10) {
        if (condition()) return true;
        QTest::qWait(10);
    }
    return condition();
}

using DialogsAnswerOnLargePictures = imagedoctest::ShownImageWindows;
using imagedoctest::Varied;

// Brightness/Contrast (B) and Hue/Saturation (U) of a large picture: the user double-clicks a box
// of the dialog (or goes to its slider with Shift+Tab) and types; the first key starts a preview
// (once its own event is over) whose progress the status bar shows, and the keys typed while it
// is made reach the dialog: the box shows them, the preview follows the newest values, Return
// applies what was typed, Esc closes the dialog with the picture as it was.
TEST_F(DialogsAnswerOnLargePictures, KeysTypedWhileTheAdjustmentPreviewsAreKept) {
    struct Case {
        const char* what;
        Qt::Key command;
        QSize size;
        int dialog, edit;
        int channel;         // the value the box holds (hue, saturation, brightness); -1: Esc
        bool toSlider;       // Shift+Tab from the box to its slider, whose keys start the preview
        std::vector<Key> rest;
    };
    const Key tab{Qt::Key_Tab}, zero{Qt::Key_0};
    const Case cases[] = {
        {"Brightness typed 50, Tab", Qt::Key_B, {4000, 3000}, 1280, 5304, 0, false, {zero, tab}},
        {"Hue typed 50, Tab", Qt::Key_U, {4000, 3000}, 1281, 5304, 0, false, {zero, tab}},
        {"Saturation typed 50, Tab", Qt::Key_U, {3000, 3000}, 1281, 5305, 1, false, {zero, tab}},
        {"Brightness slider Home, 3 x Right", Qt::Key_B, {4000, 3000}, 1280, 5304, 0, true,
         {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right}}},
        {"Esc while it previews", Qt::Key_B, {4000, 3000}, 1280, 5304, -1, false, {{Qt::Key_Escape}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibDoc* doc = Open(Varied(c.size, QImage::Format_RGB888), "big" + std::to_string(++n) + ".bmp");
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, 24);
        auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        CDIB original;
        original.CopyFromHandle(doc->m_dib.m_hDIB);
        const std::vector<uint8_t> before = Bytes(original.m_hDIB);
        // The picture as the values give it (the routines the command runs, on the original).
        const auto adjusted = [&](const std::array<int, 4>& v) {
            CDIB copy;
            copy.CopyFromHandle(original.m_hDIB);
            if (c.dialog == 1280) AdjustDibBrightnessContrast(copy.m_hDIB, v[0], v[1]);
            else AdjustDibHueSaturation(copy.m_hDIB, v[0], v[1], v[2], v[3] != 0);
            return Bytes(copy.m_hDIB);
        };

        TypesOnWhileItPreviews user(box.Frame());
        int previews = 0;
        SetJobLoopHook([&] { ++previews; });
        const struct LoopHookDropped {
            ~LoopHookDropped() { SetJobLoopHook({}); }
        } loopHookDropped;
        std::array<int, 4> typed{};
        bool previewShowsTheTyped = false;
        QString boxText;
        editortest::DialogAnswers script;
        script.answers[c.dialog] = [&](CVtDialog& dlg) {
            auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(c.edit));
            ASSERT_NE(edit, nullptr);
            QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), edit);
            if (c.toSlider) Press({Qt::Key_Tab, Qt::ShiftModifier});
            user.Arm(c.rest);
            // On a machine whose cores are all busy the preview can end before its progress was
            // seen: the user starts another (a digit that differs from the last one, or one more
            // step of the slider).
            int digit = 0;
            for (int attempt = 0; attempt < 6 && !user.typed; ++attempt) {
                if (!c.toSlider && attempt > 0) Press({Qt::Key_A, Qt::ControlModifier});
                digit = attempt % 2 ? 6 : 5;
                const int begun = previews;
                user.inFirstKey = true;
                Press({c.toSlider ? Qt::Key_Right : Qt::Key(Qt::Key_0 + digit)});
                user.inFirstKey = false;
                // The preview is made once the key's own event is over; the rest is typed meanwhile.
                EXPECT_TRUE(WaitUntilTrue([&] { return user.typed || !dlg.isVisible() || (previews > begun && !JobLoopRuns()); }));
                if (!dlg.isVisible()) break;
            }
            if (!user.typed || c.channel < 0) return;
            typed[c.channel] = c.toSlider ? -97 : digit * 10;
            boxText = edit->text();
            previewShowsTheTyped = Bytes(doc->m_dib.m_hDIB) == adjusted(typed);
            Press({Qt::Key_Return});
        };
        ASSERT_EQ(QApplication::focusWidget(), view);
        QTest::keyClick(view, c.command);
        QCoreApplication::processEvents();
        ASSERT_EQ(script.shown, std::vector<int>{c.dialog});
        EXPECT_TRUE(user.typed) << "no progress shown while it previewed";
        EXPECT_FALSE(user.whileTheFirstKey) << "the preview was made inside the event of the key that chose it";
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        if (c.channel >= 0 && user.typed) {
            EXPECT_EQ(boxText, QString::number(typed[c.channel]));
            EXPECT_TRUE(previewShowsTheTyped) << "the preview is not that of the values typed";
            EXPECT_TRUE(Bytes(doc->m_dib.m_hDIB) == adjusted(typed)) << "OK did not apply the values typed";
            EXPECT_TRUE(view->IsCommandEnabled(kCmdUndo));
        } else if (c.channel < 0) {
            EXPECT_TRUE(Bytes(doc->m_dib.m_hDIB) == before) << "the picture changed";
            EXPECT_FALSE(doc->IsModified());
            EXPECT_FALSE(view->IsCommandEnabled(kCmdUndo));
        }
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

// Brightness/Contrast (B) and Opacity (O) of a large picture, a value typed and previewed, then
// Cancel: the picture is never copied on the window's thread. The document's own picture is kept
// aside while the dialog runs and comes back as it is (the same block of memory, not a copy); the
// conversion to 32 bits that Opacity needs first runs as long work does (progress, Esc), before
// the dialog.
TEST_F(DialogsAnswerOnLargePictures, AdjustingALargePictureKeepsItAsideAndCancelGivesItBack) {
    struct Case {
        const char* what;
        Qt::Key command;
        int dialog;
    } const cases[] = {
        {"Brightness/Contrast, 24 bits", Qt::Key_B, 1280},
        {"Opacity, converted to 32 bits first", Qt::Key_O, 1282},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibDoc* doc = Open(Varied({4000, 3000}, QImage::Format_RGB888), "kept" + std::to_string(++n) + ".bmp");
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, 24);
        auto* view = dynamic_cast<CDibView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        const uint8_t* own = doc->m_dib.m_hDIB.Data();
        const std::vector<uint8_t> before = Bytes(doc->m_dib.m_hDIB);

        // Long work before the dialog: its end met while the job's guard still holds the input.
        bool longWorkBeforeDialog = false;
        editortest::DialogAnswers script;
        SetWorkEndedHook([&] {
            if (script.shown.empty() && JobLoopRuns()) longWorkBeforeDialog = true;
        });
        const struct HookDropped {
            ~HookDropped() { SetWorkEndedHook({}); }
        } hookDropped;
        bool previewed = false, ownKeptDuringDialog = false, closed = false;
        script.answers[c.dialog] = [&](CVtDialog& dlg) {
            auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5304));
            ASSERT_NE(edit, nullptr);
            QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
            Press({Qt::Key_4});
            Press({Qt::Key_0});
            previewed = WaitUntilTrue([&] { return doc->m_dib.GetBitCount() >= 24 && Bytes(doc->m_dib.m_hDIB) != before; });
            // The preview is on screen; the picture itself waits aside, untouched.
            ownKeptDuringDialog = doc->m_dib.m_hDIB.Data() != own;
            QWidget* cancel = dlg.GetDlgItem(IDCANCEL);
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            closed = !dlg.isVisible();
        };
        // The main window active again after the last case's dialog, the focus in the view.
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(WaitUntilTrue([&] { return QApplication::focusWidget() == view; }));
        QTest::keyClick(view, c.command);
        QCoreApplication::processEvents();
        EXPECT_EQ(longWorkBeforeDialog, c.command == Qt::Key_O) << "the conversion ran as long work";
        ASSERT_EQ(script.shown, std::vector<int>{c.dialog});
        EXPECT_TRUE(previewed) << "no preview shown";
        EXPECT_TRUE(ownKeptDuringDialog);
        EXPECT_TRUE(closed) << "Cancel did not close the dialog";
        EXPECT_EQ(doc->m_dib.m_hDIB.Data(), own) << "the picture was copied instead of given back";
        EXPECT_EQ(doc->m_nBitCount, 24);
        EXPECT_TRUE(Bytes(doc->m_dib.m_hDIB) == before) << "the picture changed";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(view->IsCommandEnabled(kCmdUndo));
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        doc->OnCloseDocument();
    }
}

// File > Save As GIF of a large picture: the options dialog previews the centre of the picture,
// the part its boxes show at 1:1, so it opens and follows each change (here Opaque and the colour
// count, chosen with keys) at once, the right box showing what the left one shows; Esc closes it
// and nothing is written.
TEST_F(DialogsAnswerOnLargePictures, GifOptionsPreviewWhatTheirBoxesShow) {
    struct Case {
        const char* what;
        QSize size;
        QImage::Format format;
    } const cases[] = {
        {"24 bits, 4000 x 3000", {4000, 3000}, QImage::Format_RGB888},
        {"32 bits with transparent pixels, 3000 x 2000", {3000, 2000}, QImage::Format_ARGB32},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight colours: the GIF holds them as they are, so both boxes show the same pixels.
        const QImage image = imagedoctest::Painted(c.size, c.format, [&c](int x, int y) {
            return qRgba(x / 7 % 2 * 255, y / 5 % 2 * 255, (x + y) / 11 % 2 * 255,
                         c.format == QImage::Format_ARGB32 && (x + 2 * y) / 13 % 3 == 0 ? 0 : 255);
        });
        CDibDoc* doc = Open(image, "gif" + std::to_string(++n) + (c.format == QImage::Format_ARGB32 ? ".png" : ".bmp"));
        ASSERT_NE(doc, nullptr);
        const QString target = apptest::Q(box.dir / ("gif" + std::to_string(n) + ".gif"));
        apptest::AnswerSaveDialog(target);
        std::vector<QSize> previews;
        std::vector<bool> boxesAlike;
        QString sourceSize;
        bool closed = false;
        editortest::DialogAnswers script;
        script.answers[1487] = [&](CVtDialog& dlg) {
            auto& gif = static_cast<CGifOptionsDlg&>(dlg);
            QApplication::setActiveWindow(&dlg);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
            const auto look = [&] {
                QCoreApplication::processEvents();
                previews.push_back(QSize(gif.m_btnOptimized.m_dib.GetWidth(), gif.m_btnOptimized.m_dib.GetHeight()));
                boxesAlike.push_back(gif.m_btnSource.GetWnd()->grab().toImage() ==
                                     gif.m_btnOptimized.GetWnd()->grab().toImage());
            };
            look();
            sourceSize = dlg.GetDlgItemText(5864);
            QWidget* opaque = dlg.GetDlgItem(5842);
            QTest::mouseClick(opaque, Qt::LeftButton, {}, QPoint(4, opaque->height() / 2));
            look();
            auto* colours = qobject_cast<QComboBox*>(dlg.GetDlgItem(5161));
            ASSERT_NE(colours, nullptr);
            Press({Qt::Key_C, Qt::AltModifier});  // "&Colors:"
            ASSERT_EQ(QApplication::focusWidget(), colours);
            Press({Qt::Key_End});  // "256"
            EXPECT_EQ(colours->currentIndex(), 6);
            look();
            Press({Qt::Key_Escape});
            closed = !dlg.isVisible();
        };
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        QCoreApplication::processEvents();
        ASSERT_EQ(script.shown, std::vector<int>{1487});
        EXPECT_TRUE(closed) << "Esc did not close the dialog";
        EXPECT_EQ(sourceSize, QString::fromStdString(FormatFileSizeShort(doc->m_dib.GetImageSize())));
        ASSERT_EQ(previews.size(), 3u);
        for (size_t i = 0; i < previews.size(); ++i) {
            EXPECT_EQ(previews[i], QSize(360, 360)) << i;
            EXPECT_TRUE(boxesAlike[i]) << "the boxes show different parts, change " << i;
        }
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        doc->OnCloseDocument();
    }
}

}  // namespace
