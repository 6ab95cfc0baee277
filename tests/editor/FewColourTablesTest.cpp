// Formats of 16 and 2 colours on tables of their own, as other programs write them: what the
// editor shows after a paste, a stroke or an image command is, pixel for pixel, what Ctrl+S
// writes, as icotool extracts it and Pillow reads it; and a file saved back unchanged keeps its
// bytes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>

#include "AppTestSupport.h"
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "image/ColorCodes.h"
#include "platform/QtConvert.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "util/Colors.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/ui/ColorBar.h"
#include "ui/WinStyles.h"

namespace {

// Three colours none of the 16 standard ones has, and a transparent quarter; icotool keeps them
// in a 16-colour table of its own: black (for the transparent pixels), #FA8200, #20A040, #3060C0.
const char* kMakePicture = R"(import sys
from PIL import Image
im = Image.new('RGBA', (32, 32), (0, 0, 0, 0))
px = im.load()
for y in range(32):
    for x in range(32):
        if x < 16: px[x, y] = (0xFA, 0x82, 0x00, 255)
        elif y < 16: px[x, y] = (0x30, 0x60, 0xC0, 255)
        elif x < 24: px[x, y] = (0x20, 0xA0, 0x40, 255)
im.save(sys.argv[1])
)";

const char* kDumpPicture = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGBA')
print(im.size[0], im.size[1], im.tobytes().hex())
)";

constexpr COLORREF kOrange = RGB(0xFA, 0x82, 0x00);

class FewColourTablesTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        python = orvtest::PythonWithPillow();
        QGuiApplication::clipboard()->clear();
    }
    bool ToolsMissing() const { return python.empty() || !orvtest::HasProgram("icotool"); }
    std::string Path(const std::string& name) const { return (box.dir / name).string(); }

    QString IcotoolCursor(const std::string& name) {
        orvtest::WriteText(box.dir / "make.py", kMakePicture);
        std::string out;
        EXPECT_EQ(orvtest::RunCommand(python + " '" + Path("make.py") + "' '" + Path("tinted.png") + "' 2>&1", &out), 0)
            << out;
        EXPECT_EQ(orvtest::RunCommand("icotool -c --cursor -b 4 -o '" + Path(name) + "' '" + Path("tinted.png") +
                                          "' 2>&1",
                                      &out),
                  0)
            << out;
        // icotool counts no important colours and the writer's header counts them all: the file is
        // given that count, so that any byte a save without an edit changes is a fault.
        std::vector<uint8_t> bytes = orvtest::ReadAll(box.dir / name);
        EXPECT_GT(bytes.size(), 62u);
        if (bytes.size() > 62) {
            const size_t header = bytes[18] | bytes[19] << 8;
            if (header + 40 <= bytes.size()) bytes[header + 36] = 16;
        }
        orvtest::WriteAll(box.dir / name, bytes);
        return apptest::Q(box.dir / name);
    }

    // The window's picture, the format committed, against the file: icotool takes the image out
    // with the mask as alpha, Pillow reads its pixels.
    void ExpectSavedAsShown(const CCursorObject& f, const QString& file) {
        const std::string png = Path("written.png");
        std::string out;
        ASSERT_EQ(orvtest::RunCommand("icotool -x -o '" + png + "' '" + orv::ToStdString(file) + "' 2>&1", &out), 0)
            << out;
        orvtest::WriteText(box.dir / "dump.py", kDumpPicture);
        orvtest::PixelDump dump;
        ASSERT_TRUE(orvtest::RunPixelDump(python + " '" + Path("dump.py") + "' '" + png + "'", dump, &out)) << out;
        ASSERT_EQ(dump.width, f.m_nWidth);
        ASSERT_EQ(dump.height, f.m_nHeight);
        ASSERT_FALSE(f.m_bSelectionActive) << "the save committed the pasted picture";
        int differing = 0;
        std::string first;
        for (int y = 0; y < dump.height; ++y)
            for (int x = 0; x < dump.width; ++x) {
                const uint8_t* p = dump.At(x, y);
                const bool transparent = f.m_bmpMask.GetRaw(x, y) != 0;
                const COLORREF shown = f.m_bmpImage.GetPixel(x, y) & 0xFFFFFF;
                const COLORREF written = RGB(p[0], p[1], p[2]);
                const bool same = transparent ? p[3] == 0 : p[3] == 255 && shown == written;
                if (same) continue;
                if (differing++ == 0) {
                    std::ostringstream where;
                    where << "(" << x << ", " << y << ") shows " << std::hex << shown << " (transparent "
                          << transparent << "), the file holds " << written << " alpha " << int{p[3]};
                    first = where.str();
                }
            }
        EXPECT_EQ(differing, 0) << "pixels the file holds otherwise than shown; first " << first;
    }

    // A left-button drag over image pixels, through its middle.
    void Drag(CCursorView* view, QPoint from, QPoint to) {
        const QPoint middle = (from + to) / 2;
        QTest::mousePress(view, Qt::LeftButton, {}, PixelPoint(view, from.x(), from.y()));
        QTest::mouseMove(view, PixelPoint(view, middle.x(), middle.y()));
        QTest::mouseMove(view, PixelPoint(view, to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, {}, PixelPoint(view, to.x(), to.y()));
    }
    void PressCtrl(CCursorView* view, Qt::Key key) {
        view->setFocus();
        QTest::keyClick(view, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    static std::vector<uint8_t> Bytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    std::string python;
};

// A 32 x 32 image of 2 colours on a table of red and blue.
std::unique_ptr<CIconImage> RedAndBlue() {
    std::unique_ptr<CIconImage> image = cursortest::MakeImage(32, 32, 1, 5);
    uint8_t* table = image->m_hResource.Data() + kDibInfoHeaderSize;
    const uint8_t redBlue[8] = {0, 0, 200, 0, 200, 0, 0, 0};  // blue, green, red, 0
    std::memcpy(table, redBlue, sizeof redBlue);
    return image;
}

// A 32-bit picture of every hue, greys, pure red, teal and a see-through band.
QImage PastedPicture() {
    QImage picture(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            QColor c = QColor::fromHsv(x * 359 / 31, 255, 128 + y * 4);
            if (x < 8 && y < 8) c = QColor(255, 0, 0);
            else if (x >= 24 && y < 8) c = QColor(0, 128, 128);
            else if (y >= 8 && y < 12) c = QColor(x * 8, x * 8, x * 8);
            if (y >= 28) c.setAlpha(x < 16 ? 0 : 100);
            picture.setPixelColor(x, y, c);
        }
    return picture;
}

}  // namespace

// Ctrl+V of a 32-bit picture, the Paste dialog answered with and without dithering, then Ctrl+S:
// the file holds what the window shows, on the file's own table. The 16 colours are icotool's;
// the 2 colours (red and blue) lack the black the pasted transparent pixels need.
TEST_F(FewColourTablesTest, PastedPictureIsWrittenAsShown) {
    if (ToolsMissing()) GTEST_SKIP() << "icotool or Pillow is not installed";
    const struct {
        const char* name;
        int bits;
        bool dither;
        COLORREF red;  // what pure red becomes without dithering
    } cases[] = {
        {"plain.cur", 4, false, kOrange},
        {"dithered.cur", 4, true, kOrange},
        {"two.cur", 1, false, RGB(200, 0, 0)},
        {"two-dithered.cur", 1, true, RGB(200, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString path;
        if (c.bits == 4) {
            path = IcotoolCursor(c.name);
        } else {
            std::vector<std::unique_ptr<CIconImage>> images;
            images.push_back(RedAndBlue());
            path = WriteCur(c.name, images);
        }
        const std::vector<uint8_t> original = Bytes(path);
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        CCursorObject* f = view->GetCurrentObject();
        ASSERT_EQ(f->m_nBitCount, c.bits);

        PressCtrl(view, Qt::Key_S);
        EXPECT_EQ(Bytes(path), original) << "saved back unchanged";

        auto* data = new QMimeData;
        data->setImageData(PastedPicture());
        QGuiApplication::clipboard()->setMimeData(data);
        g_settings.ShowPasteOptions = 1;
        editortest::DialogAnswers answers;
        const bool dither = c.dither;
        answers.answers[1323] = [dither](CVtDialog& dlg) {
            editortest::PressButton(dlg, 5591);  // 1:1 in the editor area
            if ((dlg.IsDlgButtonChecked(33029) != 0) != dither) editortest::PressButton(dlg, 33029);
            editortest::PressButton(dlg, IDOK);
        };
        PressCtrl(view, Qt::Key_V);
        ASSERT_EQ(answers.shown, std::vector<int>{1323});
        ASSERT_TRUE(f->HasFloatingSelection());
        if (!c.dither) EXPECT_EQ(f->m_pFloatImage->GetPixel(2, 2) & 0xFFFFFF, c.red) << "red on this table";

        PressCtrl(view, Qt::Key_S);
        EXPECT_FALSE(view->IsModified());
        ExpectSavedAsShown(*f, path);
    }
}

// A 2-colour cursor on red and blue: pixels erased with the selection tool and Delete are
// transparent, which the file stores on black; the writer gives the table black in place of its
// less used colour and moves that colour's pixels. After Ctrl+S the window shows that table.
TEST_F(FewColourTablesTest, TableGivenBlackOnSaveIsShownAsWritten) {
    if (ToolsMissing()) GTEST_SKIP() << "icotool or Pillow is not installed";
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(RedAndBlue());
    const QString path = WriteCur("erased.cur", images);
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A);  // the selection tool
    QCoreApplication::processEvents();
    ASSERT_EQ(view->m_nTool, TOOL_SELECTION);
    Drag(view, {4, 4}, {12, 12});
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(f->m_bmpMask.GetRaw(8, 8), 1u) << "erased";
    ASSERT_EQ(f->m_bmpImage.GetPixel(8, 8) & 0xFFFFFF, 0u);

    PressCtrl(view, Qt::Key_S);
    EXPECT_FALSE(view->IsModified());
    ExpectSavedAsShown(*f, path);
}

// A pencil stroke in a colour of the colour bar the table lacks (pure red), then Image > Invert
// Colors from the menu bar: each shows at once the colours Ctrl+S writes.
TEST_F(FewColourTablesTest, StrokesAndImageCommandsShowTheWrittenColours) {
    if (ToolsMissing()) GTEST_SKIP() << "icotool or Pillow is not installed";
    const QString path = IcotoolCursor("drawn.cur");
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    box.Frame().RunUpdateOnce();  // the colour bar follows the view
    CColorBar* bar = box.Frame().ColorBar();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5 + 9 * 9 + 3, 32 + 3));  // swatch 9, "Pure Red"
    ASSERT_EQ(GetForegroundRgb(), RGB(255, 0, 0));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_P);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->m_nTool, TOOL_PENCIL);
    Drag(view, {18, 4}, {30, 4});
    EXPECT_EQ(f->m_bmpImage.GetPixel(24, 4) & 0xFFFFFF, kOrange) << "the stroke on the table";
    EXPECT_EQ(f->m_bmpMask.GetRaw(24, 4), 0u);

    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    PressCtrl(view, Qt::Key_S);
    EXPECT_FALSE(view->IsModified());
    ExpectSavedAsShown(*f, path);
}

namespace {

// An arrow-like shape as icotool makes cursors of it: a blue (30, 120, 220) body with a black
// outline on a transparent ground.
const char* kMakeArrow = R"(import sys
from PIL import Image
im = Image.new('RGBA', (32, 32), (0, 0, 0, 0))
px = im.load()
for y in range(2, 28):
    for x in range(2, 2 + (y - 2) // 2 + 2):
        edge = x == 2 or x == 2 + (y - 2) // 2 + 1 or y == 2 or y == 27
        px[x, y] = (0, 0, 0, 255) if edge else (30, 120, 220, 255)
im.save(sys.argv[1])
)";

// The colour table of a one-image cursor file, read from its bytes: {red, green, blue} each.
std::vector<std::array<int, 3>> TableOf(const std::vector<uint8_t>& file) {
    std::vector<std::array<int, 3>> table;
    if (file.size() < 22) return table;
    const size_t at = file[18] | file[19] << 8 | file[20] << 16 | size_t{file[21]} << 24;
    if (at + 40 > file.size()) return table;
    const int bits = file[at + 14];
    const size_t count = bits <= 8 ? size_t{1} << bits : 0;
    for (size_t i = 0; i < count && at + 40 + 4 * i + 3 <= file.size(); ++i) {
        const uint8_t* q = file.data() + at + 40 + 4 * i;
        table.push_back({q[2], q[1], q[0]});
    }
    return table;
}

}  // namespace

// One pixel drawn with the inverse swatch on a 2-colour cursor whose table is black and blue:
// Ctrl+S asks first, since white has no room; No writes nothing and changes nothing, Yes keeps
// the table and the blue body and writes the pixel as the window then shows it. A transparent
// pixel asks nothing; a 16-colour table with unused entries gives one of them white.
TEST_F(FewColourTablesTest, InversePixelKeepsTheTablesColours) {
    if (ToolsMissing()) GTEST_SKIP() << "icotool or Pillow is not installed";
    orvtest::WriteText(box.dir / "arrow.py", kMakeArrow);
    std::string out;
    ASSERT_EQ(orvtest::RunCommand(python + " '" + Path("arrow.py") + "' '" + Path("arrow.png") + "' 2>&1", &out), 0) << out;
    const std::array<int, 3> kBlack{0, 0, 0}, kBlue{30, 120, 220}, kWhite{255, 255, 255};
    // The questions of the document, answered by the test.
    int answer = kIdNo;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        return (style & 0x0F) == MB_YESNO ? answer : kIdOk;
    });
    struct Case {
        const char* name;
        int bits;
        QPoint swatch;  // on the colour bar
        bool asked;
    } const cases[] = {
        {"inverse.cur", 1, {100, 188}, true},
        {"transparent.cur", 1, {40, 188}, false},
        {"room.cur", 4, {100, 188}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor -b " + std::to_string(c.bits) + " -o '" + Path(c.name) +
                                          "' '" + Path("arrow.png") + "' 2>&1",
                                      &out),
                  0)
            << out;
        const QString path = apptest::Q(box.dir / c.name);
        const std::vector<uint8_t> original = Bytes(path);
        const auto table = TableOf(original);
        ASSERT_GE(table.size(), 2u);
        if (c.bits == 1) ASSERT_EQ(table, (std::vector<std::array<int, 3>>{kBlack, kBlue}));
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        CCursorObject* f = view->GetCurrentObject();
        ASSERT_EQ(f->m_bmpImage.GetPixel(4, 12) & 0xFFFFFF, RGB(30, 120, 220)) << "the body shows blue";
        box.Frame().RunUpdateOnce();
        CColorBar* bar = box.Frame().ColorBar();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, c.swatch);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_P);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->m_nTool, TOOL_PENCIL);
        Drag(view, {5, 14}, {5, 14});
        ASSERT_EQ(f->m_bmpMask.GetRaw(5, 14), 1u) << "a masked pixel";

        box.prompts.messages.clear();
        answer = kIdNo;
        PressCtrl(view, Qt::Key_S);
        ASSERT_EQ(box.prompts.messages.size(), c.asked ? 1 : 0) << box.prompts.messages.join(" / ").toStdString();
        if (c.asked) {
            EXPECT_TRUE(box.prompts.messages[0].startsWith(QStringLiteral("The color table of the format \"32x32 - Mono\" has "
                                                                          "no room for white")))
                << box.prompts.messages[0].toStdString();
            EXPECT_EQ(Bytes(path), original) << "No writes nothing";
            EXPECT_TRUE(view->IsModified());
            EXPECT_EQ(f->m_bmpImage.GetPixel(5, 14) & 0xFFFFFF, 0xFFFFFFu) << "and changes nothing";
            answer = kIdYes;
            PressCtrl(view, Qt::Key_S);
            EXPECT_EQ(box.prompts.messages.size(), 2);
        }
        EXPECT_FALSE(view->IsModified()) << "saved";
        const auto written = TableOf(Bytes(path));
        if (c.bits == 1) EXPECT_EQ(written, table) << "the table keeps its colours";
        else EXPECT_NE(std::find(written.begin(), written.end(), kWhite), written.end()) << "white in an unused entry";
        EXPECT_NE(std::find(written.begin(), written.end(), kBlue), written.end());
        EXPECT_EQ(f->m_bmpImage.GetPixel(4, 12) & 0xFFFFFF, RGB(30, 120, 220)) << "the body stays blue";
        ExpectSavedAsShown(*f, path);
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}

// Yes to the question, then a save that fails (Save As into a folder nobody may write to): the
// window still shows the inverse pixel, Ctrl+Z goes back to before the stroke and Ctrl+Y brings
// the inverse pixel back; the next save asks again. In an animated cursor, whose frames all have
// the same format name, the question names the frame.
TEST_F(FewColourTablesTest, FailedSaveAfterTheInverseQuestionKeepsTheInversePixel) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    int answer = kIdYes;
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        asked << text;
        return (style & 0x0F) == MB_YESNO ? answer : kIdOk;
    });
    const auto drawInverse = [&](CCursorView* view) {
        box.Frame().RunUpdateOnce();
        CColorBar* bar = box.Frame().ColorBar();
        if (!bar) return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 188));  // the inverse box
        view->setFocus();
        QTest::keyClick(view, Qt::Key_P);
        QCoreApplication::processEvents();
        Drag(view, {5, 14}, {5, 14});
        return view->m_nTool == TOOL_PENCIL;
    };
    const auto isInverse = [](const CCursorObject& f) {
        return f.m_bmpMask.GetRaw(5, 14) == 1u && (f.m_bmpImage.GetPixel(5, 14) & 0xFFFFFF) == 0xFFFFFFu;
    };

    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(RedAndBlue());
    const QString path = WriteCur("v2.cur", images);
    const std::vector<uint8_t> original = Bytes(path);
    CCursorView* view = Open(path);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    const DeviceBitmap beforeStroke = f->m_bmpImage;
    ASSERT_TRUE(drawInverse(view));
    ASSERT_TRUE(isInverse(*f));
    const DeviceBitmap afterStroke = f->m_bmpImage;

    apptest::AnswerSaveDialog(QStringLiteral("/proc/v2.cur"));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57604));  // File > Save As
    ASSERT_EQ(asked.size(), 2) << asked.join(" / ").toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("\"32x32 - Mono\" has no room for white")));
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Unable to save the document"))) << asked[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/v2.cur")));
    EXPECT_TRUE(isInverse(*f)) << "the window shows the pixel as drawn";
    EXPECT_TRUE(f->m_bmpImage == afterStroke);
    EXPECT_TRUE(view->IsModified());

    PressCtrl(view, Qt::Key_Z);
    EXPECT_TRUE(f->m_bmpImage == beforeStroke) << "Undo goes back to before the stroke";
    PressCtrl(view, Qt::Key_Y);
    EXPECT_TRUE(isInverse(*f)) << "Redo brings the inverse pixel back";
    EXPECT_TRUE(f->m_bmpImage == afterStroke);

    asked.clear();
    answer = kIdNo;
    PressCtrl(view, Qt::Key_S);
    EXPECT_EQ(asked.size(), 1) << "the next save asks again";
    EXPECT_EQ(Bytes(path), original);
    view->GetParentFrame()->close();
    QCoreApplication::processEvents();

    // Two frames of one format.
    std::vector<std::unique_ptr<CIconImage>> frames;
    frames.push_back(RedAndBlue());
    frames.push_back(RedAndBlue());
    std::vector<const CIconImage*> list{frames[0].get(), frames[1].get()};
    std::vector<uint8_t> ani;
    ASSERT_TRUE(WriteAniToMemory(ani, list, "", ""));
    view = Open(WriteBytes("v2.ani", ani));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetDoc()->IsAnimatedCursor());
    ASSERT_TRUE(drawInverse(view));
    asked.clear();
    PressCtrl(view, Qt::Key_S);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("\"Frame 1\" has no room for white"))) << asked[0].toStdString();
    SetMessageBoxHook({});
}

// While the question about the inverse pixel is open, another program changes the file Ctrl+S
// writes, or makes a file at the name chosen in Save As: after Yes the change is asked about
// ("changed by another program", or Overwrite?), and No keeps the other program's file. No to
// Overwrite? asks for another name: the save dialog comes back, and the save to the name typed
// there asks about the inverse pixel again.
TEST_F(FewColourTablesTest, AFileChangedWhileTheInverseQuestionIsOpenIsAskedAboutAgain) {
    apptest::RealCursorSaveDialog prompts;
    prompts.overwriteAnswer = kIdNo;
    SetPrompts(&prompts);
    const struct {
        const char* what;
        bool saveAs;
    } rows[] = {{"Ctrl+S, the file changed", false}, {"Save As, a file made at the name", true}};
    const QByteArray other = "another program's cursor";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(RedAndBlue());
        const QString path = WriteCur("asked.cur", images);
        const QString target = r.saveAs ? apptest::Q(box.dir / "made.cur") : path;
        const QString second = apptest::Q(box.dir / "second.cur");
        QFile::remove(apptest::Q(box.dir / "made.cur"));
        QFile::remove(second);
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        box.Frame().RunUpdateOnce();
        CColorBar* bar = box.Frame().ColorBar();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 188));  // the inverse box
        view->setFocus();
        QTest::keyClick(view, Qt::Key_P);
        QCoreApplication::processEvents();
        Drag(view, {5, 14}, {5, 14});

        QStringList asked;
        bool changed = false;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            asked << text;
            if (text.contains(QStringLiteral("has no room for white"))) {
                if (!changed) {
                    QFile file(target);
                    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    file.write(other);
                    file.close();
                    changed = true;
                }
                return kIdYes;
            }
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
        prompts.asked.clear();
        if (r.saveAs) {
            // The second name is for the dialog that No to Overwrite? brings back.
            apptest::AnswerSaveDialogInTurn({target, second});
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57604));  // File > Save As
        } else {
            PressCtrl(view, Qt::Key_S);
        }
        ASSERT_TRUE(changed) << "the inverse question came: " << asked.join(" | ").toStdString();
        if (r.saveAs) {
            EXPECT_EQ(prompts.asked.filter(QStringLiteral("overwrite:")),
                      QStringList{QStringLiteral("overwrite:") + target}) << prompts.asked.join(" | ").toStdString();
            EXPECT_TRUE(asked.size() == 2 && asked[1].contains(QStringLiteral("has no room for white")))
                << "asked again for the other name: " << asked.join(" | ").toStdString();
            EXPECT_TRUE(QFileInfo::exists(second)) << "saved under the name typed when the dialog came back";
            EXPECT_EQ(view->GetDocument()->GetPathName(), second);
            EXPECT_FALSE(view->IsModified());
        } else {
            EXPECT_TRUE(asked.size() == 2 && asked[1].contains(QStringLiteral("changed by another program")))
                << asked.join(" | ").toStdString();
            EXPECT_TRUE(view->IsModified());
        }
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll() == other) << "the other program's file stays";
        SetMessageBoxHook({});
        view->GetDocument()->SetModifiedFlag(false);
        view->GetParentFrame()->close();
        QCoreApplication::processEvents();
    }
}
