// Snapshots of several cursors: the quick sheet's geometry as a table, the pictures where the
// layout puts them, the detailed sheet (transparent one judged by Pillow), and the file flow
// through the real dialogs 1415-1418 opening image documents.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "app/DocTemplates.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "cursor/CurIcoFile.h"
#include "library/CursorLibrary.h"
#include "library/ui/FileCulView.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryDocumentKinds.h"
#include "settings/AppSettings.h"
#include "app/ImageHandover.h"
#include "editor/CursorSnapshot.h"
#include "editor/CursorSnapshotDialogs.h"
#include "editor/CursorSnapshotSheets.h"
#include "formats/PngFile.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "common/TestSupport.h"

using editortest::EditorTest;

TEST(QuickSnapshotLayout, Geometry) {
    struct Case {
        int width, sizeIndex;
        bool names, title;
        int count;
        int cw, ch, columns, x0, rows, sheetWidth, height;
    };
    const Case cases[] = {
        // 640 wide, 48-pixel pictures, names and main title, 20 cursors.
        {640, 5, true, true, 20, 64, 84, 9, 32, 3, 640, 322},
        // Names and title off: H = 30 + rows x (s_img + 16).
        {640, 5, false, false, 20, 64, 64, 9, 32, 3, 640, 30 + 3 * 64},
        // Large pictures take the 25-pixel name band.
        {800, 1, true, false, 3, 144, 169, 5, 40, 1, 800, 30 + 169},
        // Too narrow for one 256 cell: the sheet grows to one column.
        {100, 0, true, true, 2, 272, 297, 1, 30, 2, 332, 30 + 40 + 2 * 297},
        // Widths beyond 8192 are cut.
        {20000, 8, false, true, 1, 32, 32, 254, 32, 1, 8192, 30 + 40 + 32},
    };
    for (const Case& c : cases) {
        const QuickSnapshotLayout l = LayoutQuickCursorSnapshot(c.width, c.sizeIndex, c.names, c.title, c.count);
        SCOPED_TRACE(c.width * 100 + c.sizeIndex);
        EXPECT_EQ(l.cellWidth, c.cw);
        EXPECT_EQ(l.cellHeight, c.ch);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.x0, c.x0);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.width, c.sheetWidth);
        EXPECT_EQ(l.height, c.height);
    }
    // The last row of 20 on 9 columns holds 2 cursors, centred.
    const QuickSnapshotLayout l = LayoutQuickCursorSnapshot(640, 5, true, true, 20);
    EXPECT_EQ(QuickSnapshotCellOrigin(l, 0), QPoint(32, 55));
    EXPECT_EQ(QuickSnapshotCellOrigin(l, 10), QPoint(96, 55 + 84));
    EXPECT_EQ(QuickSnapshotCellOrigin(l, 18), QPoint(256, 55 + 168));
    EXPECT_EQ(QuickSnapshotCellOrigin(l, 19), QPoint(320, 55 + 168));
}

namespace {

SnapshotCursor OneFormatCursor(const QString& name, int size, int bits, uint32_t seed) {
    SnapshotCursor c;
    c.name = name;
    c.formats.push_back(std::make_unique<CCursorObject>(*cursortest::MakeImage(size, size, bits, seed)));
    return c;
}

int InkedPixels(const QImage& image, const QRect& r, QRgb background) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != background;
    return n;
}

}  // namespace

class CursorSnapshotSheets : public EditorTest {
protected:
    void SetUp() override {
        RegisterLibraryDocumentKinds();  // library windows, as the program has them
        EditorTest::SetUp();
    }
};

// A 32 x 32 cursor stands unscaled on the bottom of its 48 square; a 64 x 64 one is shrunk into it.
TEST_F(CursorSnapshotSheets, QuickSheetPlacesPictures) {
    SnapshotCursorList cursors;
    cursors.push_back(OneFormatCursor("small", 32, 32, 3));
    cursors.push_back(OneFormatCursor("large", 64, 32, 4));
    QuickSnapshotOptions o;
    o.names = false;
    o.mainTitle = false;
    o.look.background = 2;  // white
    const PackedDib dib = RenderQuickCursorSnapshot(cursors, o, "t");
    ASSERT_TRUE(dib);
    EXPECT_EQ(GetDibBitCount(dib.Data()), 24);
    const QImage image = orv::ui::DibToQImage(dib);
    const QuickSnapshotLayout l = LayoutQuickCursorSnapshot(640, 5, false, false, 2);
    ASSERT_EQ(image.size(), QSize(l.width, l.height));
    const QPoint small = QuickSnapshotCellOrigin(l, 0), large = QuickSnapshotCellOrigin(l, 1);
    const QRgb white = qRgb(255, 255, 255);
    // The small one: x + 16, y + 24, 32 x 32; nothing above it in the square.
    EXPECT_GT(InkedPixels(image, QRect(small + QPoint(16, 24), QSize(32, 32)), white), 200);
    EXPECT_EQ(InkedPixels(image, QRect(small + QPoint(8, 8), QSize(48, 16)), white), 0);
    // The large one fills the 48 square, and nothing of it spills beyond.
    EXPECT_GT(InkedPixels(image, QRect(large + QPoint(8, 8), QSize(48, 48)), white), 600);
    EXPECT_EQ(InkedPixels(image, QRect(large + QPoint(8, 57), QSize(48, 6)), white), 0);
}

// A transparent detailed sheet is 32-bit with alpha: clear around the pictures, opaque on them.
// Pillow reads the written PNG as RGBA.
TEST_F(CursorSnapshotSheets, DetailedTransparentSheetHasAlpha) {
    SnapshotCursorList cursors;
    cursors.push_back(OneFormatCursor("one", 32, 32, 5));
    cursors.push_back(OneFormatCursor("two", 32, 8, 6));
    DetailedSnapshotOptions o;
    o.look.background = kSnapshotTransparent;
    const PackedDib dib = RenderDetailedCursorSnapshot(cursors, o, "Sheet");
    ASSERT_TRUE(dib);
    ASSERT_EQ(GetDibBitCount(dib.Data()), 32);
    const QString png = box.Documents() + "/sheet.png";
    ASSERT_EQ(WritePngFile(dib, orv::ToStdString(png)), 0);
    const std::string python = orvtest::PythonWithPillow();
    ASSERT_FALSE(python.empty()) << "Pillow judges the sheet";
    QProcess py;
    py.start(QString::fromStdString(python), {"-c",
                         "import sys; from PIL import Image; im = Image.open(sys.argv[1]); a = im.getchannel('A');"
                         "print(im.mode, a.getpixel((0, 0)), max(a.getdata()))",
                         png});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("RGBA 0 255"));
    // The rows' height: the main title band then each measured row.
    QSize row;
    CreateStaticCursorSnapshot(cursors[0].formats, "one", 0, true, false, true, false, true, true, 4, &row);
    EXPECT_EQ(GetDibHeight(dib.Data()), 35 + 2 * row.height());
    // One narrow row still shows the whole main title.
    SnapshotCursorList one;
    one.push_back(OneFormatCursor("one", 32, 32, 5));
    const PackedDib titled = RenderDetailedCursorSnapshot(one, o, "A main title much wider than one cursor");
    ASSERT_TRUE(titled);
    EXPECT_GT(GetDibWidth(titled.Data()), row.width() + 100);
    // No cursor shows a chosen format: nothing.
    o.include32 = o.include8 = false;
    EXPECT_FALSE(RenderDetailedCursorSnapshot(cursors, o, "Sheet"));
}

// Three files, one damaged: kind 1416 (quick), sheet 1418; the sheet shows two cursors and opens
// titled after the confirmed main title, which the caller keeps; the damaged file is named.
TEST_F(CursorSnapshotSheets, FileFlowMakesQuickSheet) {
    const std::string a = orv::ToStdString(box.CursorFile("sheet/arrow.cur"));
    const std::string b = orv::ToStdString(box.CursorFile("sheet/busy.ani"));
    const std::string bad = orv::ToStdString(box.File("sheet/broken.cur", "not a cursor"));
    const std::string text = orv::ToStdString(box.File("sheet/readme.txt", "x"));
    const size_t before = box.DocsAt(kTplImage).size();
    std::vector<int> shown;
    QString proposedKindTitle;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        if (dlg.GetTemplateId() == 1416) {
            dlg.CheckDlgButton(5503, 0);
            dlg.CheckDlgButton(5502, 1);
        } else if (dlg.GetTemplateId() == 1418) {
            EXPECT_EQ(dlg.GetDlgItemText(5291), QStringLiteral("Pack"));
            dlg.SetDlgItemText(5160, "320");
            qobject_cast<QComboBox*>(dlg.GetDlgItem(5836))->setCurrentIndex(6);  // 32x32
            dlg.SetDlgItemText(5291, "My Pack");
        }
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return messages << text, IDOK; });
    QString title = "old";
    RunFileCursorSnapshot({a, text, bad, b}, title, [&](int kind, QString& t) {
        EXPECT_EQ(kind, kQuickSnapshot);
        t = "Pack";
    });
    SetModalDialogHook({});
    SetMessageBoxHook({});
    EXPECT_EQ(shown, (std::vector<int>{1416, 1418}));
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[0].contains("broken.cur")) << "the damaged file left out is named";
    EXPECT_EQ(title, QStringLiteral("My Pack"));
    const auto docs = box.DocsAt(kTplImage);
    ASSERT_EQ(docs.size(), before + 1);
    EXPECT_EQ(docs.back()->GetTitle(), QStringLiteral("My Pack Snapshot"));
    EXPECT_TRUE(docs.back()->GetPathName().isEmpty()) << "unsaved";
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "IconsQuickSnapshotWidth", -1), 320);
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "IconsQuickSnapshotIconSize", -1), 6);
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "IconsSnapshotOptions", -1), 0);
}

// One file: the single snapshot (1415). Cancel writes no setting; a damaged only file says 55943;
// no cursor file says 55942.
TEST_F(CursorSnapshotSheets, FileFlowSingleAndMessages) {
    const std::string a = orv::ToStdString(box.CursorFile("single/hand.ani"));
    GetAppProfile().WriteProfileInt("specs", "CursorSnapshotBackground", 1);
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        EXPECT_EQ(dlg.GetDlgItemText(5291), QStringLiteral("hand"));
        dlg.CheckDlgButton(5833, 0);
        dlg.CheckDlgButton(5835, 1);
        dlg.OnCommand(5835, BN_CLICKED, nullptr);  // takes the controls' values
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    QString title;
    const size_t before = box.DocsAt(kTplImage).size();
    RunFileCursorSnapshot({a}, title);
    EXPECT_EQ(shown, std::vector<int>{1415});
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "CursorSnapshotBackground", -1), 1) << "Cancel stores nothing";
    EXPECT_EQ(box.DocsAt(kTplImage).size(), before);

    SetModalDialogHook([&](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    RunFileCursorSnapshot({a}, title);
    ASSERT_EQ(box.DocsAt(kTplImage).size(), before + 1);
    EXPECT_EQ(box.DocsAt(kTplImage).back()->GetTitle(), QStringLiteral("hand Snapshot"));

    std::vector<QString> texts;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return texts.push_back(text), IDOK; });
    RunFileCursorSnapshot({orv::ToStdString(box.File("single/bad.cur", "xx"))}, title);
    RunFileCursorSnapshot({orv::ToStdString(box.File("single/pic.png", "xx"))}, title);
    SetMessageBoxHook({});
    SetModalDialogHook({});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].startsWith("No cursor image format found in file.")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("No Static or Animated Cursor found in selection."));
    EXPECT_EQ(box.DocsAt(kTplImage).size(), before + 1);
}

// The detailed dialog with no format ticked: it says so and opens no document.
TEST_F(CursorSnapshotSheets, EmptyDetailedSheetSaysSo) {
    SnapshotCursorList cursors;
    cursors.push_back(OneFormatCursor("one", 32, 32, 5));
    cursors.push_back(OneFormatCursor("two", 32, 32, 6));
    SetModalDialogHook([&](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetTemplateId(), 1417);
        for (int id : {5823, 5824, 5825, 5826}) dlg.CheckDlgButton(id, 0);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return messages << text, IDOK; });
    const size_t before = box.DocsAt(kTplImage).size();
    QString title = "T";
    EXPECT_FALSE(MakeCursorListSnapshot(kDetailedSnapshot, cursors, title));
    SetModalDialogHook({});
    SetMessageBoxHook({});
    EXPECT_EQ(messages, QStringList{"No image format of the chosen cursors is among the formats ticked for the snapshot."});
    EXPECT_EQ(box.DocsAt(kTplImage).size(), before);
}

namespace {

// A window shown on one monochrome cursor with its cursor selected as the user selects it, and
// the focus where Ctrl+Shift+P is typed.
struct SnapshotPlace {
    const char* name;
    std::function<QWidget*(const QString& cursorFile)> open;
};

QPoint ListItemCentre(QAbstractItemView& list, int row) { return list.visualRect(list.model()->index(row, 0)).center(); }

}  // namespace

// A cursor whose only format is 32 x 32 monochrome, Create Cursor Snapshot with the formats the
// dialog offers (RGB/Alpha and 256 Colors): the snapshot would show nothing, so the user is told
// so, wherever the command was given; ticking "16 / 2 Colors" makes it.
TEST_F(CursorSnapshotSheets, ASnapshotThatWouldShowNoFormatSaysSo) {
    const QString folder = box.Documents() + "/mono";
    QDir().mkpath(folder);
    const QString cursorFile = folder + "/mono.cur";
    if (orvtest::HasProgram("icotool")) {
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 0, 0));
        for (int i = 4; i < 28; ++i) picture.setPixel(i, i, qRgba(0, 0, 0, 255)), picture.setPixel(i, 4, qRgba(255, 255, 255, 255));
        const QString png = folder + "/../mono.png";
        ASSERT_TRUE(picture.save(png));
        ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor -b 1 -o '" + orv::ToStdString(cursorFile) + "' '" +
                                      orv::ToStdString(png) + "'"),
                  0);
    } else {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(32, 32, 1, 3));
        QFile::rename(WriteCur("mono.cur", images), cursorFile);
    }
    IconImageList read;
    ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(cursorFile), read));
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(CCursorObject(*read[0]).m_nBitCount, 1);
    GetAppProfile().WriteProfileInt("specs", "CursorSnapshotFormat4bpp", 0);

    const SnapshotPlace places[] = {
        {"library window",
         [this](const QString& file) -> QWidget* {
             auto group = std::make_unique<CIconGroup>();
             IconImageList images;
             ReadCurIcoFile(orv::QStringToPath(file), images);
             group->AddImage(*images[0]);
             group->m_strName = "Mono";
             std::vector<std::unique_ptr<CIconGroup>> groups;
             groups.push_back(std::move(group));
             const QString library = box.Documents() + "/mono.cul";
             if (!orv::WriteCursorLibrary(orv::QStringToPath(library), orv::GroupPointers(groups)).ok()) return nullptr;
             auto* view = dynamic_cast<CFileCulView*>(box.app->OpenDocumentFile(library)->GetFirstView());
             if (!view) return nullptr;
             QCoreApplication::processEvents();
             QTest::mouseClick(view->List().viewport(), Qt::LeftButton, {}, ListItemCentre(view->List(), 0));
             return view->List().viewport();
         }},
        {"File Browser",
         [this](const QString& file) -> QWidget* {
             g_settings.ActualDir.clear();
             g_settings.ActualPath = QFileInfo(file).path();
             if (!apptest::ChooseMenuCommand(box.Frame(), 32908)) return nullptr;
             QCoreApplication::processEvents();
             auto* view = dynamic_cast<CExplorerView*>(box.Frame().ActiveChildFrame()->GetActiveView());
             if (!view || !QTest::qWaitFor(
                              [&] {
                                  box.Frame().OnTimer();
                                  view->IdleStep();
                                  return view->List()->FindRowByName("mono.cur") >= 0 && view->List()->m_bThumbnailsDone;
                              },
                              orvtest::kEventWaitMs))
                 return nullptr;
             QAbstractItemView* list = view->List()->CurrentView();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               ListItemCentre(*list, view->List()->FindRowByName("mono.cur")));
             return list->viewport();
         }},
        {"cursor editor",
         [this](const QString& file) -> QWidget* { return Open(file); }},
    };
    for (const SnapshotPlace& place : places) {
        SCOPED_TRACE(place.name);
        box.Frame().activateWindow();
        QWidget* focus = place.open(cursorFile);
        ASSERT_NE(focus, nullptr);
        box.Frame().activateWindow();
        focus->setFocus();
        QCoreApplication::processEvents();
        for (const bool tickMonochrome : {false, true}) {
            SCOPED_TRACE(tickMonochrome ? "16 / 2 Colors ticked" : "as offered");
            std::vector<int> shown;
            SetModalDialogHook([&](CVtDialog& dlg) {
                shown.push_back(dlg.GetTemplateId());
                EXPECT_TRUE(dlg.IsDlgButtonChecked(5823) && dlg.IsDlgButtonChecked(5825)) << "RGB/Alpha and 256 Colors";
                if (tickMonochrome) QTest::mouseClick(dlg.GetDlgItem(5826), Qt::LeftButton, {}, QPoint(4, 4));
                editortest::PressButton(dlg, IDOK);
            });
            box.prompts.messages.clear();
            const size_t before = box.DocsAt(kTplImage).size();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
            QCoreApplication::processEvents();
            SetModalDialogHook({});
            EXPECT_EQ(shown, std::vector<int>{1415});
            if (tickMonochrome) {
                EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
                EXPECT_EQ(box.DocsAt(kTplImage).size(), before + 1) << "the snapshot opens";
                GetAppProfile().WriteProfileInt("specs", "CursorSnapshotFormat4bpp", 0);
            } else {
                EXPECT_EQ(box.prompts.messages,
                          QStringList{"No image format of the chosen cursors is among the formats ticked for the snapshot."});
                EXPECT_EQ(box.DocsAt(kTplImage).size(), before);
            }
            box.Frame().activateWindow();
            focus->setFocus();
            QCoreApplication::processEvents();
        }
    }
}

// 320 cursors of one 32 x 32 format selected in the File Browser, Ctrl+Shift+P: a detailed sheet
// (RGB/Alpha, 256 and 16 / 2 Colors ticked) or a quick sheet of one 256-pixel column would be
// taller than a picture can be. The user is told how large and how many cursors fit, and one
// sheet of that many cursors can be made.
TEST_F(CursorSnapshotSheets, ASheetTooLargeForAPictureSaysHowManyCursorsFit) {
    const QString folder = box.Documents() + "/many";
    QDir().mkpath(folder);
    constexpr int kCount = 320;
    std::vector<std::string> files;
    for (int i = 0; i < kCount; ++i) {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(32, 32, 32, static_cast<uint32_t>(i + 1)));
        const QString name = QString::asprintf("c%03d.cur", i);
        QFile::rename(WriteCur("m.cur", images), folder + "/" + name);
        files.push_back(orv::ToStdString(folder + "/" + name));
    }
    g_settings.ActualDir.clear();
    g_settings.ActualPath = folder;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32908));  // File > New > File Browser
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CExplorerView*>(box.Frame().ActiveChildFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box.Frame().OnTimer();
            view->IdleStep();
            return view->List()->FindRowByName("c319.cur") >= 0;
        },
        orvtest::kEventWaitMs));
    QAbstractItemView* list = view->List()->CurrentView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ListItemCentre(*list, 0));

    struct Case {
        const char* name;
        int kindButton;  // of dialog 1416
        std::function<void(CVtDialog&)> sheet;
    };
    const Case cases[] = {
        {"detailed", 5503,
         [](CVtDialog& dlg) {
             for (const int id : {5823, 5825, 5826})
                 if (!dlg.IsDlgButtonChecked(id)) QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton, {}, QPoint(4, 4));
         }},
        {"quick", 5502,
         [](CVtDialog& dlg) {
             auto* width = qobject_cast<QComboBox*>(dlg.GetDlgItem(5160));
             ASSERT_NE(width, nullptr);
             width->setFocus();
             width->lineEdit()->selectAll();
             QTest::keyClicks(width->lineEdit(), "100");
             qobject_cast<QComboBox*>(dlg.GetDlgItem(5836))->setCurrentIndex(0);  // 256x256
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> shown;
        SetModalDialogHook([&](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            if (dlg.GetTemplateId() == 1416)
                QTest::mouseClick(dlg.GetDlgItem(c.kindButton), Qt::LeftButton, {}, QPoint(4, 4));
            else
                c.sheet(dlg);
            editortest::PressButton(dlg, IDOK);
        });
        box.prompts.messages.clear();
        const size_t before = box.DocsAt(kTplImage).size();
        list->setFocus();
        QTest::keyClick(list->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list->viewport(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        EXPECT_EQ(shown, (std::vector<int>{1416, c.kindButton == 5503 ? 1417 : 1418}));
        EXPECT_EQ(box.DocsAt(kTplImage).size(), before);
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join("|").toStdString();
        const QRegularExpressionMatch said =
            QRegularExpression("^The snapshot of these 320 cursors would be ([0-9]+) x ([0-9]+) pixels, larger than a "
                               "picture can be\\. Only the first ([0-9]+) of them fit in one snapshot")
                .match(box.prompts.messages[0]);
        ASSERT_TRUE(said.hasMatch()) << box.prompts.messages[0].toStdString();
        EXPECT_GT(said.captured(2).toInt(), kMaxDibSide);
        const int fitting = said.captured(3).toInt();
        ASSERT_GT(fitting, 0);
        ASSERT_LT(fitting, kCount);

        // That many cursors make a sheet with the same options; one more does not.
        SnapshotCursorList cursors;
        for (int i = 0; i <= fitting; ++i) cursors.push_back(*LoadSnapshotCursor(files[static_cast<size_t>(i)], 1));
        SnapshotTooLarge tooLarge;
        if (c.kindButton == 5503) {
            DetailedSnapshotOptions o;
            o.include4 = true;
            EXPECT_FALSE(RenderDetailedCursorSnapshot(cursors, o, "many", &tooLarge));
            EXPECT_EQ(tooLarge.fitting, fitting);
            cursors.pop_back();
            EXPECT_TRUE(RenderDetailedCursorSnapshot(cursors, o, "many"));
        } else {
            QuickSnapshotOptions o;
            o.width = 100;
            o.sizeIndex = 0;
            EXPECT_FALSE(RenderQuickCursorSnapshot(cursors, o, "many", &tooLarge));
            EXPECT_EQ(tooLarge.fitting, fitting);
            cursors.pop_back();
            EXPECT_TRUE(RenderQuickCursorSnapshot(cursors, o, "many"));
        }
    }
}

// Ctrl+Shift+P in a cursor window and OK in its snapshot dialog: no snapshot is opened and the one
// message starts with `said` and says the picture would be too large.
static void ExpectSnapshotTooLargeSaid(apptest::AppSandbox& box, CCursorView* view, int dialog, const QString& said) {
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        editortest::PressButton(dlg, IDOK);
    });
    box.prompts.messages.clear();
    const size_t before = box.DocsAt(kTplImage).size();
    box.Frame().activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    EXPECT_EQ(shown, std::vector<int>{dialog});
    EXPECT_EQ(box.DocsAt(kTplImage).size(), before);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith(said)) << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(box.prompts.messages[0].contains("larger than a picture can be")) << box.prompts.messages[0].toStdString();
}

// An animation of 700 frames, Ctrl+Shift+P in its window: its frames side by side would be
// wider than a picture can be; the user is told so instead of nothing happening.
TEST_F(CursorSnapshotSheets, AnAnimationTooWideForOneSnapshotSaysSo) {
    using namespace cursortest;
    constexpr int kFrames = 700;
    std::vector<uint8_t> chunks, frames;
    PutChunk(chunks, "anih", AnihData(kFrames, kFrames, 6));
    for (int i = 0; i < kFrames; ++i)
        PutChunk(frames, "icon", IconChunkData(*MakeImage(16, 16, 4, static_cast<uint32_t>(i + 1))));
    PutChunk(chunks, "LIST", ListChunkData("fram", frames));
    CCursorView* view = Open(WriteBytes("long.ani", Riff(chunks)));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDoc()->GetImageCount(), kFrames);
    ExpectSnapshotTooLargeSaid(box, view, 1513, "The snapshot of these 700 frames would be ");
}

// A static cursor of 600 formats (1 x 2 to 600 x 2), Ctrl+Shift+P in its window and OK: its
// formats side by side would be wider than a picture can be; the user is told so.
TEST_F(CursorSnapshotSheets, AStaticCursorTooWideForOneSnapshotSaysSo) {
    constexpr int kFormats = 600;
    std::vector<std::unique_ptr<CIconImage>> images;
    for (int i = 1; i <= kFormats; ++i) images.push_back(cursortest::MakeImage(i, 2, 32, static_cast<uint32_t>(i)));
    CCursorView* view = Open(WriteCur("wide.cur", images));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDoc()->GetImageCount(), kFormats);
    ExpectSnapshotTooLargeSaid(box, view, 1415, "The snapshot of these 600 formats would be ");
}
