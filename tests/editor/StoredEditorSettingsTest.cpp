// Editor settings read from the settings file at start reach the cursor formats: what a drop, a
// paste without the Paste dialog, Add Several Image Formats and a new cursor from a picture file
// do with them. Also the Revert dialog and the hooks the editor installs for the cursor files.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QTest>

#include <set>

#include "common/EventWait.h"
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "browse/ui/NewFromSelection.h"
#include "cursor/CursorHooks.h"
#include "editor/DialStaticCursorFromImage.h"
#include "editor/FormatListBars.h"
#include "image/ColorCodes.h"
#include "platform/ProfileStore.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

constexpr uint32_t kKey = 0x00FF00FF;  // magenta, as COLORREF
constexpr int kCmdPaste = 33065, kCmdAddSeveral = 33344, kCmdRevert = 33372, kCmdTool = 33052;
constexpr int kCmdPreserveTransparency = 33235;
// Stored format rows: 32 x 32 RGB/A and 32 x 32 Mono.
const std::set<int> kStoredRows = {1, 10};

class StoredEditorSettingsTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("specs", "TransparentCopy", 0);
            store.WriteProfileInt("specs", "DitheringWhileCopyNewformatIcon", 0);
            store.WriteProfileInt("specs", "ApplyFilterToCreateCursorFromImage", 1);
            store.WriteProfileInt("specs", "ApplyFilterToCreateCursorFromImageValue", 20);
            store.WriteProfileInt("specs", "UseTransparentColorToCreateCursorFromImage", 1);
            store.WriteProfileString("specs", "UseTransparentColorToCreateCursorFromImageValue", QString::number(kKey));
            store.WriteProfileInt("prefs", "ShowPasteOptions", 0);
            for (int row = 0; row < 16; ++row)
                store.WriteProfileInt("specs", QStringLiteral("CreateFormatFromImage%1").arg(row + 1, 2, 10, QLatin1Char('0')),
                                      kStoredRows.count(row) ? 1 : 0);
        }
        EditorTest::SetUp();
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        EditorTest::TearDown();
    }
    // A 64 x 64 cursor of a detailed 32-bit picture, as its own file.
    CCursorView* OpenDetailed(const std::string& name) {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(64, 64, 32, 5, 20, 30));
        return Open(WriteCur(name, images));
    }
    // Add Several Image Formats on the current format; `answer` works the dialog before OK.
    void AddSeveral(CCursorView* view, const std::function<void(CVtDialog&)>& answer) {
        editortest::DialogAnswers dialogs;
        dialogs.answers[1309] = [&](CVtDialog& dlg) {
            answer(dlg);
            editortest::PressButton(dlg, IDOK);
        };
        view->onCommand(kCmdAddSeveral);
        ASSERT_EQ(dialogs.shown, std::vector<int>{1309});
    }
};

// The picture of a format as 32-bit pixels with alpha.
std::vector<uint32_t> Pixels(const CCursorObject& f) {
    CDIB picture;
    f.GetDibWithAlpha(picture, true);
    std::vector<uint32_t> out;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            int alpha = 0;
            const COLORREF c = picture.GetPixel(x, y, &alpha);
            out.push_back(c | (static_cast<uint32_t>(alpha) << 24));
        }
    return out;
}

}  // namespace

// Preserve Transparency stored off: a tool change drops a floating selection with its transparent
// pixels; the menu command turns it back on for the models too.
TEST_F(StoredEditorSettingsTest, DropFollowsTheStoredPreserveTransparency) {
    CCursorView* view = OpenOne("drop.cur", 16, 24);
    ASSERT_NE(view, nullptr);
    CCursorObject* f = view->GetCurrentObject();
    struct Case {
        bool toggleFirst;
        bool transparentLands;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.toggleFirst);
        if (c.toggleFirst) view->onCommand(kCmdPreserveTransparency);
        f->m_bmpImage.SetPixel(2, 2, 0x0000FF), f->m_bmpMask.SetPixel(2, 2, 0x000000);
        f->m_rcSelection = Rect(2, 2, 5, 5);
        f->m_bSelectionActive = true;
        f->m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(4, 4, 32));
        f->m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(4, 4, 1));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixelPair(*f->m_pFloatImage, *f->m_pFloatMask, x < 2 ? CLRCODE_TRANSPARENT : 0x00FF00u, x, y);
        view->onCommand(kCmdTool);
        ASSERT_FALSE(f->m_pFloatImage);
        EXPECT_EQ(GetPixelPair(f->m_bmpImage, f->m_bmpMask, 2, 2), c.transparentLands ? CLRCODE_TRANSPARENT : 0x0000FFu);
        EXPECT_EQ(GetPixelPair(f->m_bmpImage, f->m_bmpMask, 4, 2), 0x00FF00u);
    }
}

// Paste dithering stored off: a mid grey pasted into a mono format without the dialog stays one
// colour; with dithering on it becomes a pattern.
TEST_F(StoredEditorSettingsTest, PasteWithoutPromptFollowsTheStoredDithering) {
    CCursorView* view = OpenOne("mono.cur", 32, 1);
    ASSERT_NE(view, nullptr);
    for (const int dithering : {0, 1}) {
        SCOPED_TRACE(dithering);
        if (dithering) g_settings.DitheringWhileCopyNewformatIcon = 1;
        QImage grey(16, 16, QImage::Format_ARGB32);
        grey.fill(QColor(128, 128, 128));
        auto* data = new QMimeData;
        data->setImageData(grey);
        QGuiApplication::clipboard()->setMimeData(data);
        CCursorObject* f = view->GetCurrentObject();
        f->m_bSelectionActive = false;
        f->m_pFloatImage.reset(), f->m_pFloatMask.reset();
        view->onCommand(kCmdPaste);
        ASSERT_TRUE(f->m_pFloatImage && f->m_pFloatMask);
        std::set<uint32_t> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) colours.insert(GetPixelPair(*f->m_pFloatImage, *f->m_pFloatMask, x, y));
        EXPECT_EQ(colours.size() > 1, dithering != 0);
    }
}

// Add Several Image Formats offers the stored rows and rendering, stores the choices back, and
// makes the formats with the dialog's filter: on and off give different pixels.
TEST_F(StoredEditorSettingsTest, AddSeveralFormatsTakesAndKeepsTheDialogsChoices) {
    CCursorView* filtered = OpenDetailed("filtered.cur");
    ASSERT_NE(filtered, nullptr);
    AddSeveral(filtered, [](CVtDialog& dlg) {
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(dlg.IsDlgButtonChecked(CDialStaticCursorFromImage::CheckId(row)) != 0, kStoredRows.count(row) > 0)
                << row;
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5828));
        auto* slider = qobject_cast<QAbstractSlider*>(dlg.GetDlgItem(5829));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), 20);
        dlg.CheckDlgButton(CDialStaticCursorFromImage::CheckId(2), 1);  // 16 x 16 RGB/A as well
    });
    EXPECT_GE(filtered->FindFormat(32, 32, 32), 0);
    EXPECT_GE(filtered->FindFormat(32, 32, 1), 0);
    EXPECT_GE(filtered->FindFormat(16, 16, 32), 0);
    EXPECT_EQ(g_settings.CreateFormatFromImage[2], 1) << "the ticked row is stored";

    CCursorView* plain = OpenDetailed("plain.cur");
    ASSERT_NE(plain, nullptr);
    AddSeveral(plain, [](CVtDialog& dlg) {
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CDialStaticCursorFromImage::CheckId(2)));
        editortest::PressButton(dlg, 5828);  // Apply Filter off
    });
    EXPECT_EQ(g_settings.ApplyFilterToCreateCursorFromImage, 0);
    const CCursorObject* a = filtered->GetDoc()->GetImage(filtered->FindFormat(32, 32, 32));
    const CCursorObject* b = plain->GetDoc()->GetImage(plain->FindFormat(32, 32, 32));
    ASSERT_TRUE(a && b);
    EXPECT_NE(Pixels(*a), Pixels(*b));
}

// The stored key colour: a picture file's background becomes transparent in a new cursor made
// from it.
TEST_F(StoredEditorSettingsTest, NewCursorFromAPictureFileTakesTheStoredKeyColour) {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = QString::fromStdString((box.dir / "keyed.png").string());
    ASSERT_TRUE(picture.save(path));
    editortest::DialogAnswers dialogs;
    dialogs.answers[1309] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDOK); };
    ASSERT_TRUE(NewStaticProjectFromFile(path.toStdString()));
    // The File Browser hands the picture over to File > New, which the frame runs next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.DocsAt(kTplStaticCursor).empty(); }, orvtest::kEventWaitMs));
    EXPECT_EQ(dialogs.shown, std::vector<int>{1309});
    const std::vector<CDocument*> docs = box.DocsAt(kTplStaticCursor);
    auto* view = dynamic_cast<CCursorView*>(docs.back()->GetFirstView());
    ASSERT_NE(view, nullptr);
    const CCursorObject* f = view->GetDoc()->GetImage(view->FindFormat(32, 32, 32));
    ASSERT_NE(f, nullptr);
    CDIB made;
    f->GetDibWithAlpha(made, true);
    int alpha = -1;
    made.GetPixel(1, 1, &alpha);
    EXPECT_EQ(alpha, 0) << "the key colour is transparent";
    EXPECT_EQ(made.GetPixel(16, 16, &alpha), 0xFF0000u);
    EXPECT_GT(alpha, 128) << "the picture itself stays";
}

// Revert asks with the Revert dialog (path, size, date); No keeps the edits, Yes reopens the file.
TEST_F(StoredEditorSettingsTest, RevertAsksWithTheRevertDialog) {
    CCursorView* view = OpenOne("revert.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    const QString path = doc->GetPathName();
    view->SetModified(true);
    for (const int answer : {IDNO, IDYES}) {
        editortest::DialogAnswers dialogs;
        QString shownPath;
        dialogs.answers[1503] = [&](CVtDialog& dlg) {
            shownPath = dlg.GetDlgItemText(5513);
            editortest::PressButton(dlg, answer);
        };
        box.prompts.messages.clear();
        view->onCommand(kCmdRevert);
        apptest::FlushDeletes();
        ASSERT_EQ(dialogs.shown, std::vector<int>{1503});
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << "no message box besides the dialog";
        EXPECT_EQ(shownPath, path);
        ASSERT_FALSE(box.DocsAt(kTplStaticCursor).empty());
        if (answer == IDNO) {
            EXPECT_EQ(box.DocsAt(kTplStaticCursor).front(), doc);
            EXPECT_TRUE(doc->IsModified());
        } else {
            EXPECT_NE(box.DocsAt(kTplStaticCursor).front(), doc);
            EXPECT_FALSE(box.DocsAt(kTplStaticCursor).front()->IsModified());
        }
    }
}

// Registering the editor (as the program's start does) answers the cursor files' questions: the
// window colour of list cells and the out-of-memory warning.
TEST_F(StoredEditorSettingsTest, StartInstallsTheCursorHooks) {
    QPalette palette = QApplication::palette();
    const QPalette saved = palette;
    palette.setColor(QPalette::Base, QColor(10, 20, 30));
    QApplication::setPalette(palette);
    EXPECT_EQ(orv::CursorWindowColor(), orv::MakeColorRef(10, 20, 30));
    QApplication::setPalette(saved);

    QStringList shown;
    SetMessageBoxHook([&](const QString& caption, const QString& text, uint32_t style) {
        shown << caption + "|" + text + "|" + QString::number(style & MB_ICONMASK, 16);
        return IDOK;
    });
    orv::CursorWarnOutOfMemory();
    SetMessageBoxHook({});
    EXPECT_EQ(shown, QStringList{"Fatal error|Out of memory to perform operation.|10"});
}

namespace {

class TransparencyStyleTest : public editortest::EditorTest {};

}  // namespace

// The stored transparency style and colours build what the editor shows behind transparent
// pixels: a checkerboard of the style's cell size, first colour in the top-left cell, or the
// first colour alone for "None (Solid Color)".
TEST_F(TransparencyStyleTest, BackdropFollowsTheStoredStyle) {
    constexpr uint32_t kFirst = 0x0000C0, kSecond = 0x00C000;  // COLORREFs: dark red, dark green
    struct Case {
        int style;
        int cell;  // 0: solid
    };
    for (const Case c : {Case{0, 0}, Case{1, 4}, Case{3, 16}, Case{4, 32}}) {
        SCOPED_TRACE(c.style);
        box.Stop();
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "TransparencyStyle", c.style);
            store.WriteProfileString("prefs", "TransparentColor1", QString::number(kFirst));
            store.WriteProfileString("prefs", "TransparentColor2", QString::number(kSecond));
        }
        ASSERT_TRUE(box.Start());
        box.Frame().show();
        // A new 64 x 64 alpha format is transparent all over.
        CCursorObject blank(32, 64, 64, 0, true);
        ASSERT_TRUE(blank.UpdateIconImage());
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(std::make_unique<CIconImage>());
        images.back()->CopyFrom(blank.m_iconImage);
        CCursorView* view = Open(WriteCur("blank" + std::to_string(c.style) + ".cur", images));
        ASSERT_NE(view, nullptr);
        view->m_bShowGrid = false;
        view->InvalidateView();
        view->grab();
        const DeviceBitmap& shown = view->BackBuffer();
        ASSERT_GE(shown.Width(), 64);
        const uint32_t first = 0xC00000u, second = 0x00C000u;  // as raw B, G, R pixels
        // Sample points inside the cells and on both sides of each cell border.
        for (const int y : {0, 3, 4, 15, 16, 31, 32, 63})
            for (const int x : {0, 3, 4, 17, 31, 32, 62}) {
                const bool odd = c.cell && ((x / c.cell + y / c.cell) % 2);
                EXPECT_EQ(shown.GetRaw(x, y) & 0xFFFFFF, odd ? second : first) << x << "," << y;
            }
    }
}
