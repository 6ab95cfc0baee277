// File > New through the real main frame with the editor's project dialogs: the stored defaults
// reach the dialogs, and what the user accepts becomes the new cursor.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include "app/AppPrompts.h"
#include "app/MainFrame.h"
#include "bars/StatusBarEx.h"
#include "bars/StatusProgress.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/AnimatedFromSource.h"
#include "editor/DialStaticCursorFromImage.h"
#include "platform/DocManager.h"
#include "platform/MDIChildWnd.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

class NewProjectEndToEndTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("specs", "NewCursorSize", 6);
            store.WriteProfileInt("specs", "NewCursorWidth", 24);
            store.WriteProfileInt("specs", "NewCursorHeight", 20);
            store.WriteProfileInt("specs", "NewCursorProportion", 0);
            store.WriteProfileInt("specs", "NewCursorColors", 2);
            store.WriteProfileInt("specs", "NewAniFrames", 3);
            store.WriteProfileInt("specs", "NewAniJiffies", 9);
        }
        EditorTest::SetUp();
        SetPrompts(nullptr);  // the program's own chooser
    }
    void TearDown() override {
        SetPrompts(&box.prompts);
        EditorTest::TearDown();
    }
    static void Press(CVtDialog& dlg, int id) { editortest::PressButton(dlg, id); }
    CCursorDoc* ActiveCursorDoc() {
        CMDIChildWnd* frame = box.app->DocManager().GetActiveFrame();
        return frame ? dynamic_cast<CCursorDoc*>(frame->GetActiveDocument()) : nullptr;
    }
    editortest::DialogAnswers script;
    std::vector<int>& shown = script.shown;
    std::map<int, std::function<void(CVtDialog&)>>& answers = script.answers;
};

// A large square picture of varied colours, which takes long to fit into cursor formats.
QImage LargePicture(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgba(x * 7 & 255, y * 3 & 255, (x ^ y) & 255, 255);
    }
    return image;
}

}  // namespace

TEST_F(NewProjectEndToEndTest, FileNewShowsTheProjectDialogsWithTheStoredDefaults) {
    QStringList seen;
    answers[1504] = [](CVtDialog& dlg) { Press(dlg, 5936); };
    answers[1489] = [&](CVtDialog& dlg) {
        seen << dlg.GetDlgItemText(5291) << dlg.GetDlgItemText(5433) << dlg.GetDlgItemText(5367)
             << QString::number(dlg.IsDlgButtonChecked(5571)) << QString::number(dlg.IsDlgButtonChecked(5566));
        Press(dlg, IDOK);
    };
    box.Frame().RouteCommand(57600);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (std::vector<int>{1504, 1489}));
    EXPECT_EQ(seen, (QStringList{"Project1", "24", "20", "1", "1"}));
    CCursorDoc* doc = ActiveCursorDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Project1");
    ASSERT_EQ(doc->GetImageCount(), 1);
    EXPECT_EQ(doc->GetImage(0)->m_nWidth, 24);
    EXPECT_EQ(doc->GetImage(0)->m_nHeight, 20);
    EXPECT_EQ(doc->GetImage(0)->m_nBitCount, 8);
    EXPECT_TRUE(dynamic_cast<CCursorView*>(doc->GetFirstView()) != nullptr) << "the editor shows it";

    // The animated project: the same size, its own frames and jiffies; Cancel makes nothing.
    shown.clear();
    answers[1504] = [](CVtDialog& dlg) { Press(dlg, 5937); };
    answers[1488] = [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5946), "3");
        EXPECT_EQ(dlg.GetDlgItemText(5948), "9");
        Press(dlg, IDOK);
    };
    box.Frame().RouteCommand(57600);
    QCoreApplication::processEvents();
    doc = ActiveCursorDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Project2");
    ASSERT_EQ(doc->GetImageCount(), 3);
    EXPECT_EQ(doc->GetImage(2)->m_nWidth, 24);
    EXPECT_EQ(doc->GetImage(2)->m_iconImage.m_wRate, 9);

    answers[1488] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };
    box.Frame().RouteCommand(57600);
    QCoreApplication::processEvents();
    EXPECT_EQ(ActiveCursorDoc(), doc) << "no third project";
}

TEST_F(NewProjectEndToEndTest, CursorProjectFromImageShowsTwelvePreviews) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x) image.setPixelColor(x, y, QColor(220, 30, 40));
    QGuiApplication::clipboard()->setImage(image);
    int previews = 0;
    answers[1504] = [](CVtDialog& dlg) { Press(dlg, 5936); };
    answers[1309] = [&](CVtDialog& base) {
        auto& dlg = dynamic_cast<CDialStaticCursorFromImage&>(base);
        for (int i = 0; i < CDialStaticCursorFromImage::kPreviews; ++i) {
            QWidget* preview = dlg.GetDlgItem(CDialStaticCursorFromImage::PreviewId(i));
            if (dlg.Preview(i) && preview && !preview->isHidden()) ++previews;
        }
        // The defaults tick the four 32 x 32 formats; add 48 x 48 RGB/A.
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5098));
        EXPECT_FALSE(dlg.IsDlgButtonChecked(5101));
        Press(dlg, 5101);
        Press(dlg, IDOK);
    };
    box.Frame().RouteCommand(32904);  // File > New > from the clipboard
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (std::vector<int>{1504, 1309}));
    EXPECT_EQ(previews, 12);
    CCursorDoc* doc = ActiveCursorDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageCount(), 5);
    int big = 0;
    for (int i = 0; i < doc->GetImageCount(); ++i) {
        const CCursorObject* f = doc->GetImage(i);
        if (f->m_nWidth == 48 && f->GetNameDepth() == 32) ++big;
    }
    EXPECT_EQ(big, 1);
    EXPECT_TRUE(doc->IsModified()) << "made from the image";
}

// A cursor from a large picture on the clipboard: while its twelve previews are made, and again
// while the formats of the project are made from it, the status bar shows "Creating Images..." and
// keeps painting; Esc stops them, no project follows (nor the dialog, when the previews were
// stopped), and Ctrl+N typed meanwhile is not run afterwards.
TEST_F(NewProjectEndToEndTest, EscStopsTheFormatsMadeFromALargePicture) {
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    QGuiApplication::clipboard()->setImage(LargePicture(4000));
    struct PanePaints : QObject {
        CMainFrame& frame;
        bool armed = false;  // the work to stop has begun
        int paints = 0;
        explicit PanePaints(CMainFrame& f) : frame(f) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (armed && event->type() == QEvent::Paint && frame.Progress().Text().contains("Creating Images")) ++paints;
            return QObject::eventFilter(watched, event);
        }
    };
    struct Case {
        const char* what;
        bool confirm;  // the dialog confirmed: the project's formats are stopped
        std::vector<int> shown;
    } const cases[] = {
        {"the previews of the dialog", false, {1504}},
        {"the formats of the project", true, {1504, 1309}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanePaints paints(box.Frame());
        answers[1504] = [](CVtDialog& dlg) { Press(dlg, 5936); };  // Static Cursor
        answers[1309] = [&](CVtDialog& dlg) {
            paints.armed = true;
            Press(dlg, c.confirm ? IDOK : IDCANCEL);
        };
        answers[1489] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };  // a replayed Ctrl+N
        QWidget* pane = box.Frame().StatusBarEx()->MessagePane();
        pane->installEventFilter(&paints);
        bool pressed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pressed || paints.paints == 0 || !box.Frame().Progress().IsActive()) return;
            pressed = true;
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_Escape);
        });
        poll.start(10);
        // On a machine whose cores are all busy the work can end before this thread has seen it
        // drawn: what it made is closed and the command given again.
        for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
            shown.clear();
            paints.armed = !c.confirm;
            paints.paints = 0;
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32904));
            QCoreApplication::processEvents();
            if (!pressed)
                while (CCursorDoc* made = ActiveCursorDoc()) made->OnCloseDocument();
        }
        poll.stop();
        QCoreApplication::processEvents();
        pane->removeEventFilter(&paints);
        ASSERT_TRUE(pressed) << "no progress drawn while the work went on";
        EXPECT_EQ(shown, c.shown) << "a dialog after Esc, or the key typed meanwhile ran";
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_EQ(ActiveCursorDoc(), nullptr) << "a project was made";
    }
}

// SIGTERM while the previews of a large picture are made: they stop, and the program ends (the
// main window closes) on its own, with no dialog and no project.
TEST_F(NewProjectEndToEndTest, ASignalEndsTheProgramWhileFormatsAreMadeFromAPicture) {
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "the program does not catch SIGTERM";
    box.Frame().show();
    QImage image(4000, 4000, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 150));
    QGuiApplication::clipboard()->setImage(image);
    answers[1504] = [](CVtDialog& dlg) { Press(dlg, 5936); };      // Static Cursor
    answers[1309] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };  // shown only when not stopped
    bool raised = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (raised || !box.Frame().Progress().IsActive() || !box.Frame().Progress().Text().contains("Creating Images")) return;
        raised = true;
        ::raise(SIGTERM);
    });
    poll.start(10);
    for (int attempt = 0; attempt < 5 && !raised; ++attempt) {
        shown.clear();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32904));
        QCoreApplication::processEvents();
    }
    poll.stop();
    ASSERT_TRUE(raised) << "no progress shown while the previews were made";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.Frame().isVisible(); }, orvtest::kEventWaitMs));
    EXPECT_EQ(shown, (std::vector<int>{1504}));
    EXPECT_EQ(ActiveCursorDoc(), nullptr);
}

TEST(NewProjectAtStart, TheStartUpProjectTakesTheStoredDefaultsWithoutDialogs) {
    RegisterCursorEditorKinds();
    apptest::AppSandbox box;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("specs", "NewCursorSize", 1);
        store.WriteProfileInt("specs", "NewCursorColors", 3);
        store.WriteProfileInt("specs", "ReorganiseAuto", 0);
    }
    editortest::DialogAnswers script;
    SetPrompts(nullptr);
    ASSERT_TRUE(box.Start());
    SetPrompts(&box.prompts);
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.shown.empty()) << "no dialog at start";
    CMDIChildWnd* frame = box.app->DocManager().GetActiveFrame();
    auto* doc = frame ? dynamic_cast<CCursorDoc*>(frame->GetActiveDocument()) : nullptr;
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageCount(), 1);
    EXPECT_EQ(doc->GetImage(0)->m_nWidth, 16);
    EXPECT_EQ(doc->GetImage(0)->m_nBitCount, 4);
}

// A wide picture from the clipboard makes a square cursor with the picture padded, not
// stretched; "Custom Format..." of the static from-image dialog goes on to the static project
// dialog.
TEST_F(NewProjectEndToEndTest, CursorFromAWidePictureIsPaddedOrTakesACustomFormat) {
    QImage image(60, 32, QImage::Format_RGB32);  // no grid of square frames
    image.fill(QColor(220, 30, 40));
    struct Case {
        int type;    // the button of the project-type chooser 1504
        int button;  // of the from-image dialog
        std::vector<int> dialogs;
        int formats, width, height, bits;
        bool padded;
    };
    const Case cases[] = {{5936, IDOK, {1504, 1309}, 1, 32, 32, 32, true},
                          {5936, 5956, {1504, 1309, 1489}, 1, 24, 20, 8, false},
                          {5937, IDOK, {1504, 1490}, 3, 32, 32, 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogs.back());
        QGuiApplication::clipboard()->setImage(image);
        shown.clear();
        answers[1504] = [&](CVtDialog& dlg) { Press(dlg, c.type); };
        const auto fromImage = [&](CVtDialog& dlg) {
            if (dlg.GetTemplateId() == 1309)
                for (int row = 0; row < 16; ++row)
                    dlg.CheckDlgButton(CDialStaticCursorFromImage::CheckId(row), row == 1);
            auto* button = dlg.GetDlgItem(c.button);
            ASSERT_TRUE(button && button->isVisible());
            Press(dlg, c.button);
        };
        answers[1309] = fromImage;
        answers[1490] = fromImage;
        answers[1489] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32904));  // File > New > from the clipboard
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, c.dialogs);
        CCursorDoc* doc = ActiveCursorDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetImageCount(), c.formats);
        const CCursorObject* f = doc->GetImage(0);
        EXPECT_EQ(QSize(f->m_nWidth, f->m_nHeight), QSize(c.width, c.height));
        EXPECT_EQ(f->m_nBitCount, c.bits);
        if (c.padded) {
            // The top and bottom are the transparent padding; the middle is the picture.
            EXPECT_EQ(f->m_bmpMask.GetRaw(16, 2) & 0xFF, 0u);
            EXPECT_EQ(f->m_bmpMask.GetRaw(16, 29) & 0xFF, 0u);
            EXPECT_EQ(f->m_bmpMask.GetRaw(16, 16) & 0xFF, 255u);
            EXPECT_EQ(f->m_bmpImage.GetPixel(16, 16), 0x281EDCu);
        }
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        apptest::FlushDeletes();
    }
}

// Cursor projects take their names from one counter, whichever command makes them; an image
// project is named from the count of image projects instead; its dialog shows the preset of the
// size in its fields.
TEST_F(NewProjectEndToEndTest, NewProjectsCountOnOneCounter) {
    QStringList names;
    QString preset;
    const auto takeName = [&](CVtDialog& dlg) {
        names << dlg.GetDlgItemText(5291);
        Press(dlg, IDOK);
    };
    answers[1489] = takeName;
    answers[1309] = takeName;
    answers[1500] = [&](CVtDialog& dlg) {
        names << dlg.GetDlgItemText(5291);
        if (auto* list = qobject_cast<QComboBox*>(dlg.GetDlgItem(5160))) preset = list->currentText();
        Press(dlg, IDCANCEL);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33322));  // File > New > Static Cursor Project
    QCoreApplication::processEvents();
    CMDIChildWnd* frame = box.app->DocManager().GetActiveFrame();
    auto* view = frame ? dynamic_cast<CCursorView*>(frame->GetActiveView()) : nullptr;
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(&box.Frame());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);  // a project from this image
    QCoreApplication::processEvents();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33346));  // File > New > Image Project
    EXPECT_EQ(shown, (std::vector<int>{1489, 1309, 1500}));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"Project1", "Project2"}));
    EXPECT_TRUE(QRegularExpression("^Image[0-9]+$").match(names[2]).hasMatch()) << names[2].toStdString();
    EXPECT_EQ(preset, "256 x 256");
}

// Ctrl+I: the image project proposes "Image<n>" from the image projects made so far, a cancelled
// dialog uses up no number, and a name holding "/", or "." or "..", is refused with its reason, the
// dialog staying open with the focus in the name.
TEST_F(NewProjectEndToEndTest, ImageProjectsAreNumberedByThoseMadeAndRefuseNamesOfNoFile) {
    QStringList proposed;
    QWidget* focusAfterRefusal = nullptr;
    QWidget* nameField = nullptr;
    const auto type = [](QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // The name typed with a slash, then, once refused, the good one.
    const auto refuseThenName = [&](CVtDialog& dlg, const QString& refused, const QString& good) {
        nameField = dlg.GetDlgItem(5291);
        type(nameField, refused);
        focusAfterRefusal = QApplication::focusWidget();
        type(nameField, good);
    };
    const auto pressCtrlI = [this] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_I, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    const auto activeTitle = [this] {
        CMDIChildWnd* frame = box.app->DocManager().GetActiveFrame();
        return frame && frame->GetActiveDocument() ? frame->GetActiveDocument()->GetTitle() : QString();
    };
    answers[1500] = [&](CVtDialog& dlg) {
        proposed << dlg.GetDlgItemText(5291);
        Press(dlg, IDCANCEL);
    };
    QApplication::setActiveWindow(&box.Frame());
    pressCtrlI();
    // Names that name no file: each refused with its reason, the focus back in the name.
    const struct {
        const char* typed;
        const char* refusal;
    } kRefused[] = {
        {"a/b", "'a/b' cannot be used as a name: a name cannot hold \"/\"."},
        {"..", "'..' cannot be used as a name: \".\" and \"..\" stand for the folder itself and the folder above it."},
        {".", "'.' cannot be used as a name: \".\" and \"..\" stand for the folder itself and the folder above it."},
    };
    for (const auto& refused : kRefused) {
        SCOPED_TRACE(refused.typed);
        answers[1500] = [&](CVtDialog& dlg) {
            proposed << dlg.GetDlgItemText(5291);
            refuseThenName(dlg, refused.typed, "pic");
        };
        const int messages = box.prompts.messages.size();
        focusAfterRefusal = nullptr;
        pressCtrlI();
        ASSERT_EQ(box.prompts.messages.size(), messages + 1);
        EXPECT_EQ(box.prompts.messages.last(), refused.refusal);
        EXPECT_EQ(focusAfterRefusal, nameField);
        EXPECT_EQ(activeTitle(), "pic");
    }
    answers[1500] = [&](CVtDialog& dlg) {
        proposed << dlg.GetDlgItemText(5291);
        Press(dlg, IDOK);
    };
    pressCtrlI();
    ASSERT_EQ(proposed.size(), 5);
    const QRegularExpressionMatch first = QRegularExpression("^Image([0-9]+)$").match(proposed[0]);
    ASSERT_TRUE(first.hasMatch()) << proposed[0].toStdString();
    const auto image = [&](int made) { return "Image" + QString::number(first.captured(1).toInt() + made); };
    EXPECT_EQ(proposed, (QStringList{proposed[0], proposed[0], image(1), image(2), image(3)}));
    EXPECT_EQ(activeTitle(), image(3));
    EXPECT_EQ(shown, (std::vector<int>(5, 1500)));

    // The cursor project's name field refuses it alike.
    answers[1489] = [&](CVtDialog& dlg) { refuseThenName(dlg, "x/y", "arrow"); };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33322));  // File > New > Static Cursor Project
    QCoreApplication::processEvents();
    EXPECT_EQ(box.prompts.messages.last(), "'x/y' cannot be used as a name: a name cannot hold \"/\".");
    EXPECT_EQ(focusAfterRefusal, nameField);
    EXPECT_EQ(activeTitle(), "arrow");
}

namespace {

// The image window of a picture file, with the keyboard in its view.
CView* OpenPictureView(apptest::AppSandbox& box, const QString& path) {
    CDocument* doc = box.app->OpenDocumentFile(path);
    CView* view = doc ? doc->GetFirstView() : nullptr;
    if (!view) return nullptr;
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    view->setFocus();
    QCoreApplication::processEvents();
    return view;
}

// The image window of a large square picture of varied colours, made in the sandbox.
CView* OpenLargePictureView(apptest::AppSandbox& box, int side) {
    const QString path = apptest::Q(box.dir / "large.png");
    return LargePicture(side).save(path) ? OpenPictureView(box, path) : nullptr;
}

}  // namespace

// Static Cursor from Selection of a picture so long that a square of its side would be
// larger than a picture may be: the picture is brought to a cursor's size and padded, never
// squashed into the square.
TEST_F(NewProjectEndToEndTest, AStaticCursorFromALongPictureIsPaddedNotSquashed) {
    QImage image(17000, 600, QImage::Format_RGB32);
    image.fill(QColor(220, 30, 40));
    const QString path = apptest::Q(box.dir / "long.png");
    ASSERT_TRUE(image.save(path));
    image = QImage();
    answers[1309] = [&](CVtDialog& dlg) {
        for (int row = 0; row < 16; ++row) dlg.CheckDlgButton(CDialStaticCursorFromImage::CheckId(row), row == 1);
        Press(dlg, IDOK);
    };
    CView* view = OpenPictureView(box, path);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32862));  // Image > Static Cursor from Selection
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<int>{1309});
    CCursorDoc* doc = ActiveCursorDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageCount(), 1);
    const CCursorObject* f = doc->GetImage(0);
    ASSERT_EQ(QSize(f->m_nWidth, f->m_nHeight), QSize(32, 32));
    // A thin band across the middle (partly covering its row); above and below it the
    // transparent padding.
    EXPECT_EQ(f->m_bmpMask.GetRaw(16, 2) & 0xFF, 0u);
    EXPECT_EQ(f->m_bmpMask.GetRaw(16, 29) & 0xFF, 0u);
    EXPECT_GT(f->m_bmpMask.GetRaw(16, 16) & 0xFF, 64u);
    EXPECT_EQ(f->m_bmpImage.GetPixel(16, 16), 0x281EDCu);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
}

// Animated Cursor from Selection of an animation whose frames in one row would be wider than
// a picture may be (500 frames of 64 x 64, made by Pillow): the cursor gets every frame in order.
TEST_F(NewProjectEndToEndTest, AnAnimatedCursorFromALongAnimationTakesEveryFrame) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "needs Pillow";
    const std::filesystem::path gif = box.dir / "long.gif";
    orvtest::WriteText(box.dir / "make.py",
                       "from PIL import Image\n"
                       "frames = [Image.new('RGB', (64, 64), (i % 256, (i * 7) % 256, 255 - i % 256)) for i in range(500)]\n"
                       "for f in frames: f.putpixel((0, 0), (0, 0, 0))  # the background colour, keyed out\n"
                       "frames[0].save('" + gif.string() + "', save_all=True, append_images=frames[1:], duration=40, loop=0)\n");
    ASSERT_EQ(orvtest::RunCommand(python + " '" + (box.dir / "make.py").string() + "'"), 0);
    int shownFrames = -1;
    answers[1518] = [&](CVtDialog& dlg) {
        shownFrames = dlg.GetDlgItemText(5946).toInt();
        Press(dlg, IDOK);
    };
    CView* view = OpenPictureView(box, apptest::Q(gif));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33325));  // Image > Animated Cursor from Selection
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
    ASSERT_EQ(shown, std::vector<int>{1518});
    EXPECT_EQ(shownFrames, 500);
    CCursorDoc* doc = ActiveCursorDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetImageCount(), 500);
    // Frames in order, the last ones too (the second row of the source).
    for (const int i : {0, 1, 467, 468, 499}) {
        SCOPED_TRACE(i);
        const CCursorObject* f = doc->GetImage(i);
        const uint32_t pixel = f->m_bmpImage.GetPixel(f->m_nWidth / 2, f->m_nHeight / 2) & 0xFFFFFF;
        // Blue, green, red from the high byte down.
        const uint32_t expected = (static_cast<uint32_t>(255 - i % 256) << 16) |
                                  (static_cast<uint32_t>((i * 7) % 256) << 8) | static_cast<uint32_t>(i % 256);
        EXPECT_EQ(pixel, expected);
    }
}

// Animated Cursor from Selection of a large picture: while the dialog's preview is made, as the
// dialog opens and again on a change of its choices, the status bar shows "Creating Images..." and
// the windows keep painting. Esc before the dialog shows ends the command without it, and M (the
// command's key) typed meanwhile does not run it again; Esc in the open dialog stops only the
// preview: the dialog stays, F (its "Image is a &Filmstrip..." with the focus on a button) typed
// meanwhile is not run afterwards, and OK still makes the cursor.
TEST_F(NewProjectEndToEndTest, EscStopsTheAnimatedPreviewOfALargePicture) {
    CView* view = OpenLargePictureView(box, 4000);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    // Seen before the dialog, which paints its preview from the application's events.
    struct Paints : QObject {
        QPointer<QWidget> watched;  // the widget seen repainting while the preview is made
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o == watched) ++paints;
            return false;
        }
    } counter;
    QPointer<QWidget>& watched = counter.watched;
    Qt::Key typed = Qt::Key_M;
    int paintsAtProgress = -1;
    bool pressed = false;
    const auto watch = [&](QWidget* w) {
        qApp->removeEventFilter(&counter);
        watched = w;
        if (w) qApp->installEventFilter(&counter);
        paintsAtProgress = -1;
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !watched || !box.Frame().Progress().IsActive() ||
            !box.Frame().Progress().Text().contains("Creating Images"))
            return;
        if (paintsAtProgress < 0) {
            paintsAtProgress = counter.paints;
            watched->update();
            return;
        }
        if (counter.paints == paintsAtProgress) return;
        pressed = true;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : watched.data(), typed);
        QTest::keyClick(focus ? focus : watched.data(), Qt::Key_Escape);
    });
    poll.start(10);

    // The preview made as the dialog opens: the image window repaints; after Esc no dialog.
    answers[1490] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };  // shown only when not stopped
    for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
        shown.clear();
        watch(view);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33325));  // Image > Animated Cursor from Selection
        QCoreApplication::processEvents();
    }
    watch(nullptr);
    ASSERT_TRUE(pressed) << "the image window did not repaint while the preview was made";
    EXPECT_TRUE(shown.empty()) << "the dialog after Esc, or M typed meanwhile ran the command again";
    EXPECT_FALSE(box.Frame().Progress().IsActive());
    EXPECT_EQ(ActiveCursorDoc(), nullptr);

    // A size chosen in the open dialog: its preview repaints while the new one is made.
    pressed = false;
    typed = Qt::Key_F;
    bool open = false;
    int frames = -1;
    answers[1490] = [&](CVtDialog& dlg) {
        watch(dlg.GetDlgItem(5541));
        // 48 x 48, then 64 x 64: each click makes the preview again, until it is seen at work.
        for (int attempt = 0; attempt < 6 && !pressed; ++attempt) {
            paintsAtProgress = -1;
            // Clicked from the event loop, as the dialog's own loop hands the user's click on.
            bool clicked = false;
            QTimer::singleShot(0, &dlg, [&dlg, &clicked, id = attempt % 2 ? 5586 : 5939] {
                Press(dlg, id);
                clicked = true;
            });
            ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }, orvtest::kEventWaitMs));
        }
        watch(nullptr);
        open = dlg.isVisible();
        frames = dynamic_cast<CDialAnimatedFromSource&>(dlg).PreviewCount();
        Press(dlg, pressed ? IDOK : IDCANCEL);
    };
    shown.clear();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33325));
    QCoreApplication::processEvents();
    poll.stop();
    ASSERT_TRUE(pressed) << "the dialog did not repaint while its preview was made";
    EXPECT_TRUE(open) << "Esc closed the dialog";
    EXPECT_LE(frames, 1);
    EXPECT_EQ(shown, std::vector<int>{1490}) << "F typed meanwhile ran afterwards";
    CCursorDoc* doc = ActiveCursorDoc();
    ASSERT_NE(doc, nullptr) << "OK made no cursor";
    EXPECT_EQ(doc->GetImageCount(), 3);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
}

// The filter slider of Animated Cursor from Selection dragged on a large picture: each move makes
// the preview again, and the button let go while it is made ends the drag. The slider is not left
// held once the preview is made.
TEST_F(NewProjectEndToEndTest, ASliderLetGoWhileThePreviewIsMadeIsNotLeftHeld) {
    ASSERT_NE(OpenLargePictureView(box, 3000), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    bool letGoDuringWork = false, heldAfter = true;
    answers[1490] = [&](CVtDialog& dlg) {
        auto* filter = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(5828));
        auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(5829));
        ASSERT_TRUE(filter && slider);
        if (!filter->isChecked()) QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(4, filter->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isEnabled(); }, orvtest::kEventWaitMs));
        // Once the preview is being made with the button still down, the user lets it go.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (letGoDuringWork || !slider->isSliderDown() || !box.Frame().Progress().IsActive()) return;
            letGoDuringWork = true;
            QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center());
        });
        poll.start(10);
        // Dragged from its start; again while a busy machine makes the preview before it is seen.
        for (int attempt = 0; attempt < 5 && !letGoDuringWork; ++attempt) {
            slider->setValue(0);
            QStyleOptionSlider handle;
            handle.initFrom(slider);
            handle.orientation = slider->orientation();
            handle.minimum = slider->minimum();
            handle.maximum = slider->maximum();
            handle.sliderPosition = handle.sliderValue = slider->value();
            const QPoint grip = slider->style()->subControlRect(QStyle::CC_Slider, &handle, QStyle::SC_SliderHandle, slider).center();
            QTest::mousePress(slider, Qt::LeftButton, {}, grip);
            QTest::mouseMove(slider, grip + QPoint(slider->width() / 2, 0));
            if (!letGoDuringWork) QTest::mouseRelease(slider, Qt::LeftButton, {}, grip + QPoint(slider->width() / 2, 0));
        }
        poll.stop();
        heldAfter = slider->isSliderDown();
        Press(dlg, IDCANCEL);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33325));  // Image > Animated Cursor from Selection
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<int>{1490});
    ASSERT_TRUE(letGoDuringWork) << "the preview was not seen being made during the drag";
    EXPECT_FALSE(heldAfter) << "the slider stayed held";
}

// In the open dialog of a cursor from a large picture, the filter check box makes the first
// previews again: the status bar shows "Creating Images..." and keeps painting, Esc stops only
// that work (the dialog stays open), and Ctrl+N typed meanwhile is not run afterwards.
TEST_F(NewProjectEndToEndTest, EscInTheOpenDialogStopsOnlyThePreviewsMadeAgain) {
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    QGuiApplication::clipboard()->setImage(LargePicture(3000));
    int panePaints = 0;
    struct Counter : QObject {
        int& paints;
        explicit Counter(int& p) : paints(p) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter(panePaints);
    QWidget* pane = box.Frame().StatusBarEx()->MessagePane();
    pane->installEventFilter(&counter);
    bool armed = false, pressed = false, openAfter = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!armed || pressed || !box.Frame().Progress().IsActive() ||
            !box.Frame().Progress().Text().contains("Creating Images"))
            return;
        if (panePaints == 0) return;
        pressed = true;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_Escape);
    });
    poll.start(10);
    answers[1504] = [](CVtDialog& dlg) { Press(dlg, 5936); };  // Static Cursor
    answers[1489] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };  // a replayed Ctrl+N
    answers[1309] = [&](CVtDialog& dlg) {
        auto* filter = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(5828));
        ASSERT_NE(filter, nullptr);
        armed = true;
        // Each click makes the first previews again, until the work is seen.
        for (int attempt = 0; attempt < 6 && !pressed; ++attempt) {
            panePaints = 0;
            bool clicked = false;
            // Clicked from the event loop, as the dialog's own loop hands the user's click on.
            QTimer::singleShot(0, &dlg, [&] {
                QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(4, filter->height() / 2));
                clicked = true;
            });
            ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }, orvtest::kEventWaitMs));
        }
        openAfter = dlg.isVisible();
        Press(dlg, IDCANCEL);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32904));
    QCoreApplication::processEvents();
    poll.stop();
    pane->removeEventFilter(&counter);
    ASSERT_TRUE(pressed) << "no progress drawn while the previews were made again";
    EXPECT_TRUE(openAfter) << "Esc closed the dialog";
    EXPECT_EQ(shown, (std::vector<int>{1504, 1309})) << "Ctrl+N typed meanwhile ran afterwards";
    EXPECT_FALSE(box.Frame().Progress().IsActive());
    EXPECT_EQ(ActiveCursorDoc(), nullptr);
}
