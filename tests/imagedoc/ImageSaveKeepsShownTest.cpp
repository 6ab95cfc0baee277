// Saves whose format holds less than the image window (one frame of an animation, alpha in a
// format without it, a project as a flat picture): each asks first or keeps all, and afterwards
// the window, the Scale 1:1 preview and the modified mark match the file. Pictures other programs
// put on the clipboard, and file names that are not UTF-8, as the image windows meet them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>

#include "../app/AppTestSupport.h"
#include "../app/ControlClicks.h"
#include "ImageDocPillow.h"
#include "ImageWindowsFixture.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "bars/StatusBarEx.h"
#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageObjectDoc.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "tools/ui/PreviewBar.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdSaveAs = 57604, kCmdInvert = 32849, kCmdPasteAsNewImage = 32896, kCmdNewProject = 33346,
              kCmdConvert32 = 32860, kCmdConvert24 = 32859, kCmdConvert8 = 32861, kCmdBlur = 32957,
              kCmdRotate = 33400, kCmdBrightnessContrast = 32952, kCmdHueSaturation = 32966, kCmdOpacity = 32968,
              kCmdRotatingFilmstrip = 33401;
constexpr int kGifOptions = 1487, kBackgroundColor = 1263, kConvertTo32 = 1264, kRotate = 1278, kBrightnessContrast = 1280,
              kHueSaturation = 1281, kOpacity = 1282, kFilmstrip = 1538;

class ImageSaveKeepsShownTest : public imagedoctest::ShownImageWindows {
protected:
    QString Path(const std::string& name) { return apptest::Q(box.dir / name); }
    bool Pillow(const std::string& script, std::string* out = nullptr) {
        return imagedoctest::RunPillow(box.dir.path(), script, out);
    }
    CDibDoc* Open(const QString& path) { return dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path)); }
    static CDibView* ViewOf(CDocument* doc) { return doc ? dynamic_cast<CDibView*>(doc->GetFirstView()) : nullptr; }
    // The file of the test's folder opened: its window's view (null when it did not open).
    CDibView* OpenView(const char* name, CDibDoc*& doc) {
        doc = Open(Path(name));
        return ViewOf(doc);
    }
    // A click on the picture, as the user gives the window the focus.
    QWidget* Focus(CDibView* view) { return imagedoctest::ClickPicture(box.Frame(), view); }
    static void ClickRow(CDibView* view, int row) { imagedoctest::ClickLayerRow(view, row); }
    // The preview shows what a fresh paint of the active window shows.
    bool PreviewIsCurrent() {
        CPreviewBar* bar = box.Frame().PreviewBar();
        if (!bar || !bar->isVisible()) return false;
        QCoreApplication::processEvents();
        const QImage shown = bar->BackBuffer();
        bar->repaint();
        return !shown.isNull() && shown == bar->BackBuffer();
    }
    // Ctrl+F4 answered No when it asks; whether it asked.
    bool CloseAsks() {
        box.prompts.asked.clear();
        box.prompts.saveAnswer = kIdNo;
        QApplication::setActiveWindow(&box.Frame());
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
        return !box.prompts.asked.filter("save:").isEmpty();
    }
};

// The status bar's progress, as each paint of its pane shows it.
struct ProgressPaints : QObject {
    CMainFrame& frame;
    std::vector<int> seen;
    explicit ProgressPaints(CMainFrame& f) : frame(f) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && frame.Progress().IsActive()) seen.push_back(frame.Progress().Percentage());
        return QObject::eventFilter(watched, event);
    }
};

// Numbers typed into a dialog's boxes, the last confirmed with Enter.
struct Typed {
    int dialog = 0;
    std::vector<std::pair<int, const char*>> edits;
};

// The modal dialogs of the program answered by a key each (Enter unless named) or by what is
// typed into them; the ids shown.
class DialogKeys {
public:
    std::vector<int> shown;
    explicit DialogKeys(std::map<int, Qt::Key> keys = {}, Typed typed = {}) {
        SetModalDialogHook([this, keys, typed](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            // The dialog comes up active before anything is typed, as the user meets it, so the
            // activation it asked for is not left to arrive after it has closed.
            ASSERT_TRUE(QTest::qWaitFor([&dlg] { return QApplication::activeWindow() == &dlg; }));
            if (dlg.GetTemplateId() == typed.dialog && !typed.edits.empty()) {
                for (size_t i = 0; i + 1 < typed.edits.size(); ++i) {
                    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(typed.edits[i].first));
                    ASSERT_NE(edit, nullptr);
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClicks(edit, typed.edits[i].second);
                }
                // The last box's keys one by one, as the window system gives them: what each key
                // starts (an adjustment's preview) runs from the event loop before the next comes.
                auto* last = qobject_cast<QLineEdit*>(dlg.GetDlgItem(typed.edits.back().first));
                ASSERT_NE(last, nullptr);
                last->setFocus();
                last->selectAll();
                for (const QChar ch : QString::fromUtf8(typed.edits.back().second)) {
                    QTest::keyClicks(last, QString(ch));
                    QCoreApplication::processEvents();
                }
                QTest::keyClick(last, Qt::Key_Return);
                return;
            }
            const auto it = keys.find(dlg.GetTemplateId());
            QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, it == keys.end() ? Qt::Key_Return : it->second);
        });
    }
    ~DialogKeys() { SetModalDialogHook({}); }
};

QByteArray PngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A picture another program offers (as xclip does): only its PNG bytes.
void OfferPng(const QByteArray& png) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QApplication::clipboard()->setMimeData(data);
}

// 16 x 8: the left half opaque (200, 40, 40), the right half transparent over (48, 57, 54).
QImage HalfTransparent() {
    QImage image(16, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 8 ? qRgba(200, 40, 40, 255) : qRgba(48, 57, 54, 0));
    return image;
}

uint32_t Rgb(const CDIB& dib, int x, int y) { return dib.GetPixel(x, y) & 0xFFFFFFu; }

}  // namespace

// Each row opens a picture, edits it as the user does, saves it through the keys, the menu and
// the real save dialog, answers what is asked, and then compares the window with the file (read
// by Pillow): its depth, its frames, its picture, the preview and whether closing asks.
TEST_F(ImageSaveKeepsShownTest, SavesThatCannotKeepAllAskOrKeepIt) {
    if (orvtest::PythonWithPillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "frames = [Image.new('RGB', (32, 24), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                       "frames[0].save('" + orv::ToStdString(Path("three.gif")) +
                       "', save_all=True, append_images=frames[1:], duration=100)\n"));
    ASSERT_TRUE(HalfTransparent().save(Path("a32.png")));
    QImage photo(16, 8, QImage::Format_RGB32);
    photo.fill(QColor(48, 57, 54));
    ASSERT_TRUE(photo.save(Path("photo.jpg"), "JPG", 100));
    QImage colours(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) colours.setPixel(x, y, qRgb(x * 16, y * 32, (x * y) % 256));
    ASSERT_TRUE(colours.save(Path("rgb.png")));

    struct Row {
        const char* what;
        const char* source;
        std::function<void(CDibView*)> edit;  // before the save
        bool saveAs;                          // File > Save As... (else Ctrl+S)
        const char* typed;                    // into the save dialog; null: no dialog
        std::map<int, Qt::Key> keys;          // the answers to the program's dialogs
        std::vector<int> asked;               // the dialogs that must come
        const char* written;                  // the file that must be there afterwards; null: none
        int bits;                             // the window's depth afterwards (-1: a GIF palette's)
        int frames;                           // the window's frames afterwards (0: a single picture)
        bool modified;                        // the window's mark afterwards: what no file holds
        const char* mode;                     // the file as Pillow opens it
    };
    const auto invertFirstOfThree = [this](CDibView* view) {
        ClickRow(view, 0);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
        ClickRow(view, 1);
    };
    const auto pickTransparent = [this](CDibView* view) {
        QWidget* focus = Focus(view);
        QTest::keyClick(focus, Qt::Key_T);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->MouseMode(), 2) << "T: the transparent-area pick";
        // A click at once after the one that gave the focus would be a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->Geometry().ImageToClient(QRect(2, 2, 1, 1)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(view->GetDoc()->m_nBitCount, 32) << "the picked colour is transparent";
    };
    const Row rows[] = {
        {"frame 1 inverted, frame 2 saved alone", "three.gif", invertFirstOfThree, false, "frame2.gif", {}, {kGifOptions},
         "frame2.gif", -1, 3, true, "P"},
        {"a frame saved as PNG", "three.gif", {}, true, "frame.png", {}, {}, "frame.png", -1, 3, true, "P"},
        {"alpha to JPEG, background cancelled", "a32.png", {}, true, "a32a.jpg", {{kBackgroundColor, Qt::Key_Escape}},
         {kBackgroundColor}, nullptr, 32, 0, false, ""},
        {"alpha to JPEG", "a32.png", {}, true, "a32b.jpg", {}, {kBackgroundColor}, "a32b.jpg", 24, 0, false, "RGB"},
        {"a JPEG made transparent, Ctrl+S", "photo.jpg", pickTransparent, false, nullptr, {}, {kBackgroundColor},
         "photo.jpg", 24, 0, false, "RGB"},
        {"alpha to BMP with alpha", "a32.png", {}, true, "a32.bmp", {}, {}, "a32.bmp", 32, 0, false, "RGBA"},
        {"alpha to GIF", "a32.png", {}, true, "a32.gif", {}, {kGifOptions}, "a32.gif", -1, 0, false, "P"},
        {"true colours to GIF", "rgb.png", {}, true, "rgb.gif", {}, {kGifOptions}, "rgb.gif", -1, 0, false, "P"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDibDoc* doc = Open(Path(r.source));
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        if (r.edit) r.edit(view);
        const bool editedBefore = doc->IsModified();
        box.prompts.messages.clear();
        if (r.typed) apptest::AnswerSaveDialog(Path(r.typed));
        {
            DialogKeys dialogs(r.keys);
            if (r.saveAs) {
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
            } else {
                QApplication::setActiveWindow(&box.Frame());
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : Focus(view), Qt::Key_S, Qt::ControlModifier);
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogs.shown, r.asked);
        }
        EXPECT_EQ(box.prompts.messages.filter("Error").size(), 0) << box.prompts.messages.join("|").toStdString();
        const int frames = doc->LayerCount();
        EXPECT_EQ(frames, r.frames);
        const int bits = doc->ShownBitCount();
        if (r.bits < 0) EXPECT_LE(bits, 8);
        else EXPECT_EQ(bits, r.bits);
        EXPECT_EQ(doc->IsModified(), r.modified);
        EXPECT_TRUE(PreviewIsCurrent()) << "the preview shows the window's picture";
        const QString title = view->GetParentFrame()->windowTitle();
        if (!r.written) {
            EXPECT_FALSE(QFileInfo::exists(Path(r.typed))) << "nothing written";
            EXPECT_TRUE(title.contains(QString::fromLatin1(r.source))) << title.toStdString();
            EXPECT_EQ(doc->IsModified(), editedBefore);
        } else {
            EXPECT_TRUE(title.contains(QString::fromLatin1(r.written))) << title.toStdString();
            EXPECT_TRUE(title.contains(QStringLiteral("%1 BPP").arg(bits))) << title.toStdString();
            // The file as Pillow reads it: one picture, its kind, and where the window shows a
            // picture of its own, the same pixels (a JPEG within its loss).
            std::string out;
            ASSERT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(Path(r.written)) + "')\n"
                               "print(getattr(im, 'n_frames', 1), im.mode, *im.size)\n"
                               "rgb = im.convert('RGB')\n"
                               "for x, y in ((1, 1), (5, 5), (12, 3)):\n"
                               "    print(*rgb.getpixel((x, y)))\n",
                               &out));
            const QStringList lines = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 4) << out;
            EXPECT_EQ(lines[0].section(' ', 0, 1), QStringLiteral("1 %1").arg(QString::fromLatin1(r.mode)));
            EXPECT_EQ(lines[0].section(' ', 2), QStringLiteral("%1 %2").arg(doc->m_nWidth).arg(doc->m_nHeight));
            const bool lossy = QString::fromLatin1(r.written).endsWith(".jpg");
            const QPoint points[] = {{1, 1}, {5, 5}, {12, 3}};
            for (int i = 0; i < 3; ++i) {
                const QStringList c = lines[i + 1].split(' ');
                const uint32_t shown = Rgb(doc->m_dib, points[i].x(), points[i].y());
                // A transparent pixel of the window has no colour a file without alpha shows.
                int alpha = 255;
                doc->m_dib.GetPixel(points[i].x(), points[i].y(), &alpha);
                if (doc->m_nBitCount == 32 && alpha == 0) continue;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(c[k].toInt(), static_cast<int>((shown >> (8 * k)) & 0xFF), lossy ? 8 : 0)
                        << "pixel " << i << " channel " << k;
            }
        }
        EXPECT_EQ(CloseAsks(), r.modified) << "the close asks exactly when no file holds the window";
        EXPECT_EQ(box.DocsAt(kTplImage).size(), 0u);
    }
}

// After one frame of an edited animation was saved as a PNG, Ctrl+F4 and Yes save that frame again
// and then ask before the other frames go: No keeps the window, Yes closes it.
TEST_F(ImageSaveKeepsShownTest, ClosingAfterOneFrameWasSavedAsksBeforeTheOthersGo) {
    if (orvtest::PythonWithPillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "frames = [Image.new('RGB', (32, 24), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                       "frames[0].save('" + orv::ToStdString(Path("three.gif")) +
                       "', save_all=True, append_images=frames[1:], duration=100)\n"));
    CDibDoc* doc = Open(Path("three.gif"));
    QPointer<CDibView> view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    ClickRow(view, 0);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
    ClickRow(view, 1);
    apptest::AnswerSaveDialog(Path("frame.png"));
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
    ASSERT_TRUE(doc->IsModified()) << "frame 1's edit is in no file";

    for (const int answer : {kIdNo, kIdYes}) {
        SCOPED_TRACE(answer == kIdYes ? "Yes: closed" : "No: kept");
        QStringList questions;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            questions << text;
            return (style & 0x0F) == MB_YESNO ? answer : kIdOk;
        });
        box.prompts.saveAnswer = kIdYes;
        QApplication::setActiveWindow(&box.Frame());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
        ASSERT_EQ(questions.size(), 1) << questions.join("|").toStdString();
        EXPECT_TRUE(questions[0].startsWith("Only the shown frame")) << questions[0].toStdString();
        EXPECT_EQ(view.isNull(), answer == kIdYes);
    }
    SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
    });
}

// A file that holds one frame or image of several, or a picture with more bits per channel than
// the window keeps: Ctrl+S over it asks first and names what it would write. Yes writes it, No
// saves it under another name, Cancel writes nothing; a save of the same frame asks nothing.
TEST_F(ImageSaveKeepsShownTest, ASaveOverAFileThatHoldsAnotherPictureAsksFirst) {
    if (orvtest::PythonWithPillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "frames = [Image.new('RGB', (32, 24), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                       "frames[0].save('" + orv::ToStdString(Path("three.gif")) +
                       "', save_all=True, append_images=frames[1:], duration=100)\n"
                       "Image.new('RGBA', (48, 48), (0, 0, 255, 128)).save('" + orv::ToStdString(Path("three.ico")) +
                       "', sizes=[(16, 16), (32, 32), (48, 48)])\n"));
    QImage deep(8, 4, QImage::Format_RGBX64);
    deep.fill(QColor(200, 40, 40));
    ASSERT_TRUE(deep.save(Path("deep.png"), "PNG"));

    struct Row {
        const char* what;
        const char* source;
        int savedRow;          // the row shown at the Save As (-1: no Save As, the file as opened)
        const char* savedAs;   // the name typed then
        int shownRow;          // the row shown at Ctrl+S (-1: a picture without rows)
        bool edit;             // Invert before Ctrl+S
        int answer;            // to the question (0: none must come)
        const char* question;  // what it must name
        const char* other;     // typed into the save dialog after No
        const char* expected;  // the file written last: "W H channels depth" as Pillow reads it
        const char* untouched; // the file that must still hold its first save ("W H ..."), or null
    };
    const Row rows[] = {
        {"GIF frame 2 over frame 1, Yes", "three.gif", 0, "g2.png", 1, false, kIdYes,
         "\"g2.png\" holds Frame 1, and the window shows Frame 2", nullptr, "g2.png 32 24 0 255 0 8", nullptr},
        {"GIF frame 2 over frame 1, Cancel", "three.gif", 0, "g3.png", 1, false, kIdCancel, "holds Frame 1", nullptr,
         "g3.png 32 24 255 0 0 8", nullptr},
        {"GIF frame 2 over frame 1, No: another name", "three.gif", 0, "g4.png", 1, false, kIdNo, "holds Frame 1",
         "g5.png", "g5.png 32 24 0 255 0 8", "g4.png 32 24 255 0 0 8"},
        {"GIF the same frame edited: nothing asked", "three.gif", 1, "g6.png", 1, true, 0, nullptr, nullptr,
         "g6.png 32 24 255 0 255 8", nullptr},
        {"icon image 1 over image 3, Cancel", "three.ico", 2, "ico3.png", 0, false, kIdCancel,
         "\"ico3.png\" holds Image 3, and the window shows Image 1", nullptr, "ico3.png 48 48 0 0 255 8", nullptr},
        {"icon image 1 over image 3, Yes", "three.ico", 2, "ico4.png", 0, false, kIdYes, "holds Image 3", nullptr,
         "ico4.png 16 16 0 0 255 8", nullptr},
        {"16 bits per channel edited, Cancel", "deep.png", -1, nullptr, -1, true, kIdCancel,
         "\"deep.png\" has 16 bits per channel", nullptr, "deep.png 8 4 200 40 40 16", nullptr},
        {"16 bits per channel edited, Yes", "deep.png", -1, nullptr, -1, true, kIdYes, "8 bits per channel", nullptr,
         "deep.png 8 4 55 215 215 8", nullptr},
    };
    const auto judge = [this](const std::string& file) {
        std::string out;
        EXPECT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(Path(file.c_str())) + "')\n"
                           "depth = open(im.filename, 'rb').read()[24]\n"
                           "print('" + file + "', *im.size, *im.convert('RGB').getpixel((1, 1)), depth)\n",
                           &out));
        return QString::fromStdString(out).trimmed().toStdString();
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDibDoc* doc = nullptr;
        CDibView* view = OpenView(r.source, doc);
        ASSERT_NE(view, nullptr);
        if (r.savedAs) {
            ClickRow(view, r.savedRow);
            apptest::AnswerSaveDialog(Path(r.savedAs));
            ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
            ASSERT_TRUE(QFileInfo::exists(Path(r.savedAs)));
        }
        if (r.shownRow >= 0) ClickRow(view, r.shownRow);
        if (r.edit) ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
        QStringList questions;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            questions << text;
            return (style & 0x0F) == MB_YESNOCANCEL ? r.answer : kIdOk;
        });
        if (r.other) apptest::AnswerSaveDialog(Path(r.other));
        QWidget* focus = Focus(view);
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            box.prompts.messages << text;
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
        if (r.answer) {
            ASSERT_EQ(questions.size(), 1) << questions.join("|").toStdString();
            EXPECT_TRUE(questions[0].contains(QString::fromUtf8(r.question))) << questions[0].toStdString();
        } else {
            EXPECT_TRUE(questions.isEmpty()) << questions.join("|").toStdString();
        }
        const std::string expected = r.expected;
        EXPECT_EQ(judge(expected.substr(0, expected.find(' '))), expected);
        if (r.untouched) {
            const std::string untouched = r.untouched;
            EXPECT_EQ(judge(untouched.substr(0, untouched.find(' '))), untouched);
        }
        if (r.other) EXPECT_TRUE(view->GetParentFrame()->windowTitle().contains(QString::fromLatin1(r.other)));
        doc->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// A picture whose name is as long as a folder takes one saves over itself with Ctrl+S, and Save As
// gives such a name to a new file; nothing else is left in the folder.
TEST_F(ImageSaveKeepsShownTest, NamesAsLongAsAFolderTakesAreSaved) {
    const QString folder = Path("long");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (const int length : {240, 242, 250, 255}) {
        SCOPED_TRACE(length);
        const QString path = folder + "/" + QString(length - 4, QLatin1Char('a')) + QStringLiteral(".png");
        ASSERT_TRUE(picture.save(path, "PNG"));
        CDibDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
        box.prompts.messages.clear();
        QTest::keyClick(Focus(view), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(QImage(path).pixelColor(1, 1), QColor(55, 215, 215));

        const QString other = folder + "/" + QString(length - 4, QLatin1Char('b')) + QStringLiteral(".bmp");
        apptest::AnswerSaveDialog(other);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        EXPECT_EQ(QImage(other).pixelColor(1, 1), QColor(55, 215, 215));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no working file is left";
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    }
}

// A BMP saved back keeps what other readers see in it: a 1-bit picture turned to 24 bits keeps
// its resolution, and a 32-bit picture with alpha under a version-5 header is written with a
// header that carries its alpha (Pillow reads it transparent, not opaque).
TEST_F(ImageSaveKeepsShownTest, ABmpSavedBackKeepsItsResolutionAndAlpha) {
    if (orvtest::PythonWithPillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "im = Image.new('1', (16, 8), 1)\n"
                       "im.save('" + orv::ToStdString(Path("mono.bmp")) + "', dpi=(96, 96))\n"));
    // 8 x 4 pixels of (200, 40, 40) at alpha 128, under a version-5 header with an alpha mask.
    QByteArray v5(14 + 124, '\0');
    const auto le32 = [&v5](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) v5[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    v5[0] = 'B', v5[1] = 'M';
    le32(2, 14 + 124 + 8 * 4 * 4);
    le32(10, 14 + 124);
    le32(14, 124), le32(18, 8), le32(22, 4);
    v5[26] = 1, v5[28] = 32;
    le32(30, 3);  // BI_BITFIELDS
    le32(34, 8 * 4 * 4);
    le32(54, 0x00FF0000), le32(58, 0x0000FF00), le32(62, 0x000000FF), le32(66, 0xFF000000);
    le32(70, 0x73524742);
    for (int i = 0; i < 32; ++i) v5 += QByteArray("\x28\x28\xC8\x80", 4);
    QFile file(Path("alpha.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(v5), v5.size());
    file.close();

    struct Row {
        const char* source;
        int command;           // an edit before Ctrl+S (0: none)
        const char* expected;  // Pillow: mode, dpi (rounded) or the alpha of a pixel
    } const rows[] = {
        {"mono.bmp", kCmdConvert24, "RGB dpi 96 96"},
        {"alpha.bmp", 0, "RGBA alpha 128"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        CDibDoc* doc = nullptr;
        CDibView* view = OpenView(r.source, doc);
        ASSERT_NE(view, nullptr);
        if (r.command) {
            DialogKeys dialogs;
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), r.command));
        }
        box.prompts.messages.clear();
        QTest::keyClick(Focus(view), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        std::string out;
        ASSERT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(Path(r.source)) + "')\n"
                           "if im.mode == 'RGBA':\n"
                           "    print(im.mode, 'alpha', im.getpixel((1, 1))[3])\n"
                           "else:\n"
                           "    print(im.mode, 'dpi', *[round(v) for v in im.info.get('dpi', (0, 0))])\n",
                           &out));
        EXPECT_EQ(QString::fromStdString(out).trimmed().toStdString(), r.expected);
        doc->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// An image project saved as a flat picture (PNG, or JPEG without its alpha) is an export: the
// window stays the project, named and marked as before, and its close still asks.
TEST_F(ImageSaveKeepsShownTest, AProjectSavedAsAFlatPictureStaysTheProject) {
    ASSERT_TRUE(box.Frame().RouteCommand(kCmdNewProject));
    ASSERT_EQ(box.DocsAt(kTplImageProject).size(), 1u);
    auto* doc = dynamic_cast<CImageObjectDoc*>(box.DocsAt(kTplImageProject)[0]);
    ASSERT_NE(doc, nullptr);
    const QString title = doc->GetTitle();
    doc->SetModifiedFlag(true);
    for (const char* name : {"flat.png", "flat.jpg"}) {
        SCOPED_TRACE(name);
        apptest::AnswerSaveDialog(Path(name));
        DialogKeys dialogs;
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.shown.empty()) << "nothing of the project is lost: nothing to ask";
        EXPECT_TRUE(QFileInfo::exists(Path(name)));
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_TRUE(doc->GetPathName().isEmpty());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->m_nBitCount, 32) << "the project keeps its alpha";
    }
    box.prompts.asked.clear();
    EXPECT_TRUE(CloseAsks());
}

// Paste as a New Image (Ctrl+Shift+V) of a transparent PNG another program offers keeps its
// alpha: a 32-bit picture with every pixel's alpha, hidden colours staying hidden.
TEST_F(ImageSaveKeepsShownTest, PastedTransparentPictureKeepsItsAlpha) {
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    picture.setPixel(0, 0, qRgba(140, 0, 100, 4));
    picture.setPixel(1, 0, qRgba(10, 200, 30, 255));
    OfferPng(PngBytes(picture));
    QTest::keyClick(&box.Frame(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    auto* doc = dynamic_cast<CDibDoc*>(box.DocsAt(kTplImage)[0]);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 32);
    const auto alphaAt = [doc](int x, int y) {
        int alpha = -1;
        doc->m_dib.GetPixel(x, y, &alpha);
        return alpha;
    };
    EXPECT_EQ(alphaAt(0, 0), 4);
    EXPECT_EQ(Rgb(doc->m_dib, 0, 0), 0x64008Cu) << "its colour kept beside its alpha";
    EXPECT_EQ(alphaAt(1, 0), 255);
    EXPECT_EQ(alphaAt(2, 1), 0);
    EXPECT_TRUE(doc->IsModified());
}

// A picture that is offered but does not read whole (another program's transfer cut short):
// Paste as a New Image and the project's Paste stay offered and say its size and why.
TEST_F(ImageSaveKeepsShownTest, APictureThatDoesNotReadWholeIsNamed) {
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) picture.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x * y) % 256));
    const QByteArray png = PngBytes(picture);
    OfferPng(png.left(png.size() / 2));
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "offered";
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith("The clipboard offers a picture of 300 x 200 pixels, but it cannot "
                                                   "be read whole"))
        << box.prompts.messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 0u);

    ASSERT_TRUE(box.Frame().RouteCommand(kCmdNewProject));
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57637)) << "the project's Paste offered";
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("300 x 200")) << box.prompts.messages[0].toStdString();
}

// Create Static Cursor from Selection (I) on a large picture of 24 bits: its turn to 32 bits shows
// the status bar's progress from 0 to 100, the pane gets its text back and the picture stays as
// it was (a dialog of the new cursor project, where there is one, is left with Esc).
TEST_F(ImageSaveKeepsShownTest, ACursorFromALargePictureShowsProgress) {
    QImage large(2400, 1800, QImage::Format_RGB888);
    large.fill(QColor(30, 90, 150));
    ASSERT_TRUE(large.save(Path("large.png")));
    CDibDoc* doc = Open(Path("large.png"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 24);
    const QString before = box.Frame().StatusPaneText(0);
    ProgressPaints paints(box.Frame());
    box.Frame().StatusBarEx()->MessagePane()->installEventFilter(&paints);
    SetModalDialogHook([](CVtDialog& dlg) { QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Escape); });
    CDibView* view = ViewOf(doc);
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_I);
    QCoreApplication::processEvents();  // the new cursor project the command posts
    SetModalDialogHook({});
    box.Frame().StatusBarEx()->MessagePane()->removeEventFilter(&paints);
    ASSERT_FALSE(paints.seen.empty()) << "no progress shown";
    EXPECT_EQ(paints.seen.front(), 0);
    EXPECT_EQ(paints.seen.back(), 100);
    EXPECT_EQ(box.Frame().StatusPaneText(0), before);
    EXPECT_EQ(doc->m_nBitCount, 24);
    EXPECT_FALSE(doc->IsModified());
}

// A PNG whose name is not UTF-8 opens as the picture it is, and Ctrl+S writes it back under its
// own bytes.
TEST_F(ImageSaveKeepsShownTest, ANameThatIsNotUtf8Opens) {
    const std::string name = "bad\xff\xfeutf.png";
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 60));
    QByteArray png = PngBytes(picture);
    orvtest::WriteText(box.dir / name, png.toStdString());
    const QString path = orv::PathToQString(box.dir / name);
    box.prompts.messages.clear();
    CDibDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr) << box.prompts.asked.join("|").toStdString();
    EXPECT_EQ(Rgb(doc->m_dib, 1, 1), 0x3CC80Au);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
    QTest::keyClick(Focus(ViewOf(doc)), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    std::string out;
    if (!Pillow("import os\nfrom PIL import Image\n"
                "print(*Image.open(os.fsdecode(b'" + (box.dir / "").string() + "bad\\xff\\xfeutf.png')).convert('RGB').getpixel((1, 1)))\n",
                &out))
        GTEST_SKIP() << "Pillow is not installed";
    EXPECT_EQ(out, "245 55 195\n");
}

// The depth conversions of a large picture, one after the other (to 32 bits, back to 24 over a
// background, to 8 on an optimal palette), a filter, a turn, the colour adjustments with numbers
// typed into their dialogs, the inversion (the last two also from depths they first convert), a
// transparent area picked with the mouse and a rotating filmstrip show the status bar's progress
// as one bar over all the passes of each piece of work, from its start to its end, change the
// picture or make the strip, then give the pane its text back.
TEST_F(ImageSaveKeepsShownTest, LongImageCommandsShowProgress) {
    QImage large(2400, 1800, QImage::Format_RGB888);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) large.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    ASSERT_TRUE(large.save(Path("large.png")));
    CDibDoc* doc = Open(Path("large.png"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 24);
    const QString before = box.Frame().StatusPaneText(0);
    constexpr int kClickTransparent = 0;  // T, then a click on the picture
    struct Case {
        const char* what;
        int command;
        std::vector<int> dialogs;
        int bits;  // 0: the picture stays and a new window holds the result
        Typed typed;
        // The bars shown: one for each piece of work, whatever its passes (a conversion before
        // the command's dialog, and the live preview of each number typed, are pieces of their own).
        int bars;
    } const cases[] = {
        {"to 32 bits", kCmdConvert32, {kConvertTo32}, 32, {}, 1},
        {"to 24 bits over a background", kCmdConvert24, {kBackgroundColor}, 24, {}, 1},
        {"to 8 bits: the palette, its diffusion", kCmdConvert8, {}, 8, {}, 1},
        {"Blur, back on true colours", kCmdBlur, {}, 24, {}, 1},
        {"Rotate Image by its free angle: to 32 bits, turned, sharpened", kCmdRotate, {kRotate}, 32, {}, 1},
        {"Brightness/Contrast", kCmdBrightnessContrast, {kBrightnessContrast}, 32, {kBrightnessContrast, {{5304, "40"}}}, 3},
        {"Hue/Saturation", kCmdHueSaturation, {kHueSaturation}, 32, {kHueSaturation, {{5304, "90"}}}, 3},
        {"to 24 bits again", kCmdConvert24, {kBackgroundColor}, 24, {}, 1},
        {"Opacity, on 32 bits before its dialog", kCmdOpacity, {kOpacity}, 32, {kOpacity, {{5304, "-40"}}}, 4},
        {"to 8 bits over a background", kCmdConvert8, {kBackgroundColor}, 8, {}, 1},
        {"Invert colors, back on true colours", kCmdInvert, {}, 24, {}, 1},
        {"a click in Create Transparent Areas: to 32 bits, the region softened, its alpha", kClickTransparent, {}, 32, {}, 1},
        {"Rotating filmstrip of two frames of 1000 pixels: to 32 bits before its dialog, the frames", kCmdRotatingFilmstrip,
         {kFilmstrip}, 0, {kFilmstrip, {{5299, "1000"}, {5946, "2"}}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedDib& dib = doc->m_dib.m_hDIB;
        const QByteArray earlier(reinterpret_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size()));
        ProgressPaints paints(box.Frame());
        box.Frame().StatusBarEx()->MessagePane()->installEventFilter(&paints);
        {
            DialogKeys dialogs({}, c.typed);
            if (c.command == kClickTransparent) {
                CDibView* view = ViewOf(doc);
                // The picture's window has the focus the commands before left it.
                ASSERT_EQ(QApplication::focusWidget(), view);
                QTest::keyClick(view, Qt::Key_T);
                QCoreApplication::processEvents();
                ASSERT_EQ(view->MouseMode(), 2) << "T: the transparent-area pick";
                QTest::mouseClick(view, Qt::LeftButton, {}, view->Geometry().ImageToClient(QRect(2, 2, 1, 1)).center());
                QCoreApplication::processEvents();
            } else {
                ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            }
            EXPECT_EQ(dialogs.shown, c.dialogs);
        }
        box.Frame().StatusBarEx()->MessagePane()->removeEventFilter(&paints);
        const std::vector<int>& p = paints.seen;
        ASSERT_FALSE(p.empty()) << "no progress shown";
        EXPECT_EQ(p.front(), 0);
        EXPECT_EQ(p.back(), 100);
        // Each bar counts up from 0 to 100 without going back; a new one starts at 0.
        int bars = 1;
        for (size_t i = 1; i < p.size(); ++i)
            if (p[i] < p[i - 1]) {
                EXPECT_EQ(p[i], 0) << i;
                EXPECT_EQ(p[i - 1], 100) << i;
                ++bars;
            }
        EXPECT_EQ(bars, c.bars);
        const PackedDib& now = doc->m_dib.m_hDIB;
        const QByteArray after(reinterpret_cast<const char*>(now.Data()), static_cast<qsizetype>(now.Size()));
        if (c.bits == 0) {
            EXPECT_EQ(after, earlier);
            const std::vector<CDocument*> windows = box.DocsAt(kTplImage);
            ASSERT_EQ(windows.size(), 2u);
            auto* strip = dynamic_cast<CDibDoc*>(windows.back());
            ASSERT_NE(strip, nullptr);
            // Keep Aspect gives the typed width to the height of the square frames.
            EXPECT_EQ(strip->m_nWidth, 2000);
            EXPECT_EQ(strip->m_nHeight, 1000);
            // The strip's window closes unasked.
            strip->SetModifiedFlag(false);
            strip->GetFirstView()->GetParentFrame()->close();
            apptest::FlushDeletes();
            ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
        } else {
            EXPECT_EQ(doc->m_nBitCount, c.bits);
            EXPECT_TRUE(doc->IsModified());
            EXPECT_NE(after, earlier);
        }
        EXPECT_EQ(box.Frame().StatusPaneText(0), before);
    }
}
