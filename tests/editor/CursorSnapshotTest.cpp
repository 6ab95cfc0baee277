// Cursor snapshots: the layout as a table, the pictures and texts where the layout puts them,
// the transparent background, and the command opening the result as an image document.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QImage>
#include <QMdiArea>
#include <QStandardPaths>

#include "EditorTestSupport.h"
#include "app/DocTemplates.h"
#include "app/ImageHandover.h"
#include "editor/CursorSnapshot.h"
#include "editor/CursorSnapshotDialogs.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using editortest::EditorTest;

TEST(CursorSnapshotLayout, SizesAndPlaces) {
    struct Case {
        std::vector<QSize> sizes;
        bool title, captions, compact;
        int width, height;
        std::vector<QPoint> pictures;
    };
    const Case cases[] = {
        // Two 32 x 32 formats with captions and title: cells of 48.
        {{{32, 32}, {32, 32}}, true, true, false, 126, 117, {{18, 45}, {76, 45}}},
        // One 16 x 16 without captions and title.
        {{{16, 16}}, false, false, false, 36, 31, {{10, 8}}},
        // A 64 x 64 beside a 32 x 32: one baseline, the smaller 32 pixels lower.
        {{{64, 64}, {32, 32}}, false, true, false, 142, 109, {{10, 5}, {92, 37}}},
        // Measuring and target modes keep 20 pixels for the title.
        {{{32, 32}}, true, true, true, 68, 97, {{18, 25}}},
        {{}, true, true, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, QSize>> pictures;
        for (size_t i = 0; i < c.sizes.size(); ++i) pictures.emplace_back(static_cast<int>(i), c.sizes[i]);
        const SnapshotLayout layout = LayoutCursorSnapshot(pictures, c.title, c.captions, c.compact, 0);
        EXPECT_EQ(layout.width, c.width) << c.sizes.size();
        EXPECT_EQ(layout.height, c.height) << c.sizes.size();
        ASSERT_EQ(layout.cells.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) EXPECT_EQ(layout.cells[i].picture, c.pictures[i]) << i;
    }
}

TEST(CursorSnapshotLayout, TakenDepths) {
    // Default switches: 32 and 8 bits.
    EXPECT_TRUE(SnapshotTakesDepth(32, true, false, true, false));
    EXPECT_TRUE(SnapshotTakesDepth(8, true, false, true, false));
    EXPECT_FALSE(SnapshotTakesDepth(4, true, false, true, false));
    EXPECT_TRUE(SnapshotTakesDepth(1, false, false, false, true));
    EXPECT_FALSE(SnapshotTakesDepth(24, true, false, true, true));
}

namespace {

CursorObjectList Formats(std::initializer_list<std::tuple<int, int>> list) {
    CursorObjectList formats;
    uint32_t seed = 1;
    for (const auto& [size, bits] : list) {
        const auto image = cursortest::MakeImage(size, size, bits, seed++);
        formats.push_back(std::make_unique<CCursorObject>(*image));
    }
    return formats;
}

QImage ToImage(const PackedDib& dib) { return orv::ui::DibToQImage(dib); }

}  // namespace

class CursorSnapshots : public EditorTest {};

TEST_F(CursorSnapshots, StaticSnapshotPicturesAndCaptions) {
    const CursorObjectList formats = Formats({{32, 32}, {32, 8}, {32, 4}});
    QSize measured;
    EXPECT_EQ(CreateStaticCursorSnapshot(formats, "Arrow", 0, true, false, true, false, true, true, 2, &measured), nullptr);
    EXPECT_EQ(measured, QSize(126, 97)) << "measuring keeps a 20-pixel title band";

    const PackedDib dib = CreateStaticCursorSnapshot(formats, "Arrow", 0, true, false, true, false, true, true, 3);
    ASSERT_TRUE(dib);
    const QImage image = ToImage(dib);
    ASSERT_EQ(image.size(), QSize(126, 117));
    // Black background; the 8-bit format's picture is opaque where the layout puts it (76, 45).
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0u);
    const CCursorObject& eight = *formats[1];
    int same = 0, opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (eight.m_bmpMask.GetPixel(x, y) != 0) continue;  // transparent or inverse
            ++opaque;
            same += (image.pixel(76 + x, 45 + y) & 0xFFFFFF) == (ColorRefToQColor(eight.m_bmpImage.GetPixel(x, y)).rgb() & 0xFFFFFF);
        }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(same, opaque);
    // Captions on black are light grey, with their line 4 pixels above.
    bool light = false;
    for (int y = 117 - 30; y < 117 - 2; ++y)
        for (int x = 68; x < 116; ++x) light = light || qGray(image.pixel(x, y)) > 150;
    EXPECT_TRUE(light);
    EXPECT_EQ(image.pixel(90, 117 - 34) & 0xFFFFFF, 0x808080u);
    // No format matched: nothing.
    EXPECT_EQ(CreateStaticCursorSnapshot(formats, "Arrow", 0, false, true, false, false, true, true, 2), nullptr);
}

TEST_F(CursorSnapshots, TransparentBackgroundKeepsAlpha) {
    const CursorObjectList frames = Formats({{32, 32}, {32, 32}});
    const PackedDib dib = CreateAnimatedCursorSnapshot(frames, "Busy", true, true, kSnapshotTransparent);
    ASSERT_TRUE(dib);
    const QImage image = ToImage(dib);
    ASSERT_TRUE(image.hasAlphaChannel());
    // Cells of 48 at least, wider where a caption ("10 Jiffies") needs it; measuring keeps 20
    // pixels for the title where the picture keeps 40.
    QSize measured;
    CreateAnimatedCursorSnapshot(frames, "Busy", true, true, kSnapshotTransparent, &measured);
    EXPECT_EQ(image.size(), measured + QSize(0, 20));
    EXPECT_GE(image.width(), 126);
    EXPECT_EQ(image.height(), 117);
    EXPECT_EQ(qAlpha(image.pixel(2, 60)), 0) << "background";
    // Caption texts stay visible.
    int inked = 0;
    for (int y = 117 - 30; y < 117 - 2; ++y)
        for (int x = 10; x < 58; ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 10);
}

// Every frame's caption reads "Frame N" over "1 Jiffies", also from frame 10 on: the second
// line of text is as wide in every cell, and no cell shows a third line.
TEST_F(CursorSnapshots, TwoDigitFrameNumbersKeepTheirCaptionsWhole) {
    CursorObjectList frames;
    for (int i = 0; i < 23; ++i) {
        const auto image = cursortest::MakeImage(32, 32, 32, static_cast<uint32_t>(i + 1));
        frames.push_back(std::make_unique<CCursorObject>(*image));
        frames.back()->m_iconImage.m_wRate = 1;
    }
    const PackedDib dib = CreateAnimatedCursorSnapshot(frames, "Busy", false, true, 2);
    ASSERT_TRUE(dib);
    const QImage image = ToImage(dib);
    const int h = image.height();
    // The cells, from the line drawn above each caption.
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < image.width(); ++x) {
        const bool line = (image.pixel(x, h - 34) & 0xFFFFFF) == 0x808080u;
        if (line && (cells.empty() || cells.back().second != x - 1)) cells.emplace_back(x, x);
        if (line) cells.back().second = x;
    }
    ASSERT_EQ(cells.size(), 23u);
    const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 200; };
    std::vector<int> secondLine;
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Runs of rows with ink in the caption rectangle, and how wide the ink of each is.
        std::vector<int> widths;
        bool inRun = false;
        for (int y = h - 30; y < h - 2; ++y) {
            int left = -1, right = -1;
            for (int x = cells[i].first; x <= cells[i].second; ++x)
                if (ink(x, y)) {
                    if (left < 0) left = x;
                    right = x;
                }
            if (left < 0) {
                inRun = false;
                continue;
            }
            if (!inRun) widths.push_back(0);
            inRun = true;
            widths.back() = std::max(widths.back(), right - left + 1);
        }
        ASSERT_EQ(widths.size(), 2u) << "two lines";
        secondLine.push_back(widths[1]);
    }
    for (size_t i = 1; i < secondLine.size(); ++i)
        EXPECT_NEAR(secondLine[i], secondLine[0], 1) << "the rate line of frame " << i + 1;
}

// The command asks 1415, opens the result as an image document and keeps the answers.
TEST_F(CursorSnapshots, CommandOpensAnImageDocument) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    images.push_back(cursortest::MakeImage(32, 32, 8, 2));
    CCursorView* view = Open(WriteCur("arrow.cur", images));
    ASSERT_NE(view, nullptr);
    const size_t before = box.DocsAt(kTplImage).size();
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        EXPECT_EQ(dlg.GetDlgItemText(5291), QStringLiteral("arrow"));
        EXPECT_FALSE(dlg.GetDlgItem(5292)->isEnabled()) << "no custom image yet";
        dlg.CheckDlgButton(5827, 0);
        dlg.CheckDlgButton(5834, 1);
        dlg.OnCommand(5834, BN_CLICKED, nullptr);
        dlg.SetDlgItemText(5291, QStringLiteral("My Arrow"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(view->onCommand(33303));
    SetModalDialogHook({});
    EXPECT_EQ(shown, std::vector<int>{1415});
    EXPECT_EQ(view->m_strSnapshotTitle, QStringLiteral("My Arrow"));
    const std::vector<CDocument*> docs = box.DocsAt(kTplImage);
    ASSERT_EQ(docs.size(), before + 1);
    EXPECT_EQ(docs.back()->GetTitle(), QStringLiteral("My Arrow Snapshot"));
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "CursorSnapshotBackground", -1), 2);
    EXPECT_FALSE(g_bNewImageTitle);
}

// Create Cursor Snapshot with a Custom Image that cannot be drawn: the snapshot is made on white
// and the user reads which file and why; a picture that reads gives no word.
TEST_F(CursorSnapshots, ACustomImageThatCannotBeReadIsNamed) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 1));
    CCursorView* view = Open(WriteCur("arrow.cur", images));
    ASSERT_NE(view, nullptr);
    QImage paper(8, 8, QImage::Format_RGB32);
    paper.fill(Qt::darkCyan);
    const QString good = box.Documents() + "/paper.png";
    ASSERT_TRUE(paper.save(good));
    const QString text = box.File("notes.png", QByteArray("plain words, no picture"));
    const QString gone = box.Documents() + "/gone.png";
    const QString folder = box.Documents() + "/folder.png";
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString file;
        QString says;  // empty: no message
    } const cases[] = {
        {good, {}},
        {gone, QStringLiteral("No such file or directory")},
        {folder, QStringLiteral("Is a directory")},
        {text, QStringLiteral("it is damaged or holds no picture this program reads")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        box.prompts.messages.clear();
        SetModalDialogHook([&c](CVtDialog& dlg) {
            dlg.CheckDlgButton(5827, 0);
            dlg.CheckDlgButton(5837, 1);
            dlg.OnCommand(5837, BN_CLICKED, nullptr);
            dlg.SetDlgItemText(5292, c.file);
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        const size_t before = box.DocsAt(kTplImage).size();
        view->GetParentFrame()->mdiArea()->setActiveSubWindow(view->GetParentFrame());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        EXPECT_EQ(box.DocsAt(kTplImage).size(), before + 1) << "the snapshot is made";
        if (c.says.isEmpty()) {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(box.prompts.messages.size(), 1);
        EXPECT_EQ(box.prompts.messages[0], QStringLiteral("The background image \"%1\" could not be read: %2. The "
                                                          "snapshot is made on white.")
                                               .arg(c.file, c.says));
    }
}

TEST_F(CursorSnapshots, BackgroundFolderDefaultsToPictures) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    GetAppProfile().WriteProfileString("specs", "CursorSnapshotBackgroundImageDefDir", QString());
    EXPECT_EQ(SnapshotBackgroundFolder(), pictures.isEmpty() ? QDir::homePath() : pictures);
    GetAppProfile().WriteProfileString("specs", "CursorSnapshotBackgroundImageDefDir", "C:\\");
    EXPECT_NE(SnapshotBackgroundFolder(), QStringLiteral("C:\\")) << "a folder that is not there is not used";
    GetAppProfile().WriteProfileString("specs", "CursorSnapshotBackgroundImageDefDir", box.Documents());
    EXPECT_EQ(SnapshotBackgroundFolder(), box.Documents());
}

// The background file: the "..." button opens in the stored folder, keeps the folder it ended
// in, and puts the chosen path in lower case into the edit, which is enabled only for
// "Custom Image:".
TEST_F(CursorSnapshots, BackgroundImageChoice) {
    GetAppProfile().WriteProfileString("specs", "CursorSnapshotBackgroundImageDefDir", box.Documents());
    QString askedFolder, askedCaption;
    SetSnapshotBackgroundChooser([&](const QString& caption, const QString& folder) {
        askedCaption = caption;
        askedFolder = folder;
        return SnapshotBackgroundChoice{box.Documents() + "/Tiles/Paper.PNG", box.Documents() + "/Tiles"};
    });
    CDialAnimatedCursorSnapshot dialog;
    dialog.m_nBackground = 0;
    dialog.m_bTitle = 0;
    SetModalDialogHook([](CVtDialog& dlg) {
        QApplication::setActiveWindow(&dlg);
        dlg.activateWindow();
        QApplication::processEvents();
        auto click = [&dlg](int id) {
            QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id)), Qt::LeftButton, {}, QPoint(4, 4));
            QApplication::processEvents();
        };
        EXPECT_FALSE(dlg.GetDlgItem(5291)->isEnabled()) << "no title";
        EXPECT_FALSE(dlg.GetDlgItem(5840)->isEnabled()) << "no custom colour";
        for (int id : {5292, 5044, 5696, 5838}) EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
        click(5837);
        for (int id : {5292, 5044, 5696, 5838}) EXPECT_TRUE(dlg.GetDlgItem(id)->isEnabled()) << id;
        click(5044);
        click(5829);
        EXPECT_TRUE(dlg.GetDlgItem(5291)->isEnabled());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetModalDialogHook({});
    SetSnapshotBackgroundChooser({});
    EXPECT_EQ(askedCaption, QStringLiteral("Choose a Background Image..."));
    EXPECT_EQ(askedFolder, box.Documents());
    EXPECT_EQ(dialog.m_nBackground, kSnapshotPicture);
    EXPECT_EQ(dialog.m_strBackgroundFile, box.Documents() + "/Tiles/Paper.PNG");
    EXPECT_EQ(GetAppProfile().GetProfileString("specs", "CursorSnapshotBackgroundImageDefDir"),
              box.Documents() + "/Tiles");
}
