// The File Browser's batch commands through the window: the option dialogs, outputs beside the
// sources read back by Pillow and icotool, and the messages for selections without a usable file.
#include "ExplorerViewFixtures.h"
#include <QMetaObject>
#include <QKeyEvent>
#include <QThread>

#include <atomic>

#include "app/ImageHandover.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/BatchCommands.h"
#include "cursor/AniFile.h"
#include "formats/GifFixture.h"
#include "image/DisplayScaling.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace browsetest;

namespace {

struct ExplorerBatch : ExplorerFixture {
    void SetUp() override {
        ExplorerFixture::SetUp();
        SetProfileFilesForTesting(orv::ToQString((files / "app.ini").string()), orv::ToQString((files / "maker.ini").string()));
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetModalDialogHook({});
        SetProfileFilesForTesting({}, {});
        ExplorerFixture::TearDown();
    }
    static void Select(OpenView& v, std::initializer_list<const char*> names) {
        v.view.List()->SelectionModel()->clearSelection();
        for (const char* name : names) {
            const int row = v.view.List()->FindRowByName(name);
            ASSERT_GE(row, 0) << name;
            v.view.List()->SelectionModel()->select(v.view.List()->Model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        v.view.OnListFocused();
        v.view.CountSelection();
    }
    QStringList messages;
};

std::string Output(const std::string& command) {
    std::string out;
    orvtest::RunCommand(command, &out);
    return out;
}

// An animated GIF of `frames` frames of side x side: frame k shows a square of bright colour
// 1 + k % 7 on black.
void WriteLongGif(const fs::path& file, int frames, int side) {
    std::vector<fmttest::GifRecord> records;
    for (int k = 0; k < frames; ++k) {
        std::vector<uint8_t> pixels(size_t(side) * side, 0);
        for (int y = side / 4; y < side * 3 / 4; ++y)
            std::fill_n(pixels.begin() + y * side + side / 4, side / 2, uint8_t(1 + k % 7));
        records.push_back(fmttest::GifControl(0, 5, 0));
        records.push_back(fmttest::GifImage(0, 0, side, side, std::move(pixels)));
    }
    const std::vector<fmttest::GifColor> colours = {{0, 0, 0},     {255, 0, 0},   {0, 0, 255},   {255, 255, 0},
                                                    {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {255, 128, 0}};
    fmttest::WriteGif(file, side, side, colours, records);
}

}  // namespace

TEST_F(ExplorerBatch, ImagesAndCursorsBesideTheSources) {
    WriteCursorFile(files / "hand.cur", 2);
    orvtest::WriteAll(files / "arrow.png", {'o', 'l', 'd'});  // taken: the output becomes arrow (2).png
    OpenView v(files.path().string());
    Select(v, {"arrow.cur", "hand.cur", "wide.png"});
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(v.view.onCommand(33312));  // PNG, 32 x 32, transparency kept
    ASSERT_TRUE(v.view.onCommand(33310));  // the four 32 x 32 formats
    SetModalDialogHook({});
    EXPECT_EQ(shown, (std::vector<int>{1420, 1419}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(orvtest::ReadAll(files / "arrow.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    const std::string python = orvtest::PythonWithPillow();
    ASSERT_FALSE(python.empty());
    for (const char* png : {"arrow (2).png", "hand.png"}) {
        EXPECT_EQ(Output(python + " -c \"from PIL import Image; im = Image.open('" + (files / png).string() +
                      "'); print(im.format, im.mode, im.size)\""),
                  "PNG RGBA (32, 32)\n")
            << png;
    }
    // Cursors from the two cursors and the picture.
    for (const char* cur : {"arrow (2).cur", "hand (2).cur", "wide.cur"}) {
        const std::string listing = Output("icotool -l '" + (files / cur).string() + "' 2>/dev/null");
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << cur << listing;
    }
}

TEST_F(ExplorerBatch, NothingUsableSaysSo) {
    OpenView v(files.path().string());
    Select(v, {"wide.png"});
    int dialogs = 0;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ++dialogs;
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    v.view.onCommand(33312);
    v.view.onCommand(33330);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(messages, (QStringList{"No Static or Animated Cursor found in selection.", "No Windows icon found in selection."}));
    // Cancel writes nothing.
    Select(v, {"arrow.cur"});
    v.view.onCommand(33335);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(fs::exists(files / "arrow.ani"));
}

// The archive command (Alt+A) writes what The Unarchiver reads back and says nothing; a write that
// fails names the archive.
TEST_F(ExplorerBatch, SitArchiveOfTheSelectedIcons) {
    orvtest::WriteAll(files / "one.ico", cursortest::BuildCurIco(1, {{cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16)), 1, 16, 16, 32, 0}}));
    OpenView v(files.path().string());
    Select(v, {"one.ico", "wide.png"});
    const fs::path archive = files / "Sub" / "Icons.sit";
    QString chosen = orv::ToQString(archive.string());
    SetBatchArchiveChooser([&](const QString&) { return chosen; });
    v.view.List()->CurrentView()->setFocus();
    QTest::keyClick(v.view.List()->CurrentView(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    ASSERT_TRUE(fs::exists(archive));
    if (orvtest::HasProgram("unar")) {
        const fs::path out = files / "Sub" / "out";
        ASSERT_EQ(orvtest::RunCommand("unar -q -D -k visible -o '" + out.string() + "' '" + archive.string() + "'"), 0);
        EXPECT_EQ(orvtest::ReadAll(out / "one.ico"), orvtest::ReadAll(files / "one.ico"));
        EXPECT_FALSE(fs::exists(out / "wide.png")) << "only icon files go in";
    }

    chosen = orv::ToQString((files / "no such folder" / "Icons.sit").string());
    QTest::keyClick(v.view.List()->CurrentView(), Qt::Key_A, Qt::AltModifier);
    SetBatchArchiveChooser({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith("These files could not be written")) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains("Icons.sit"));
}

// A GIF whose frames together are wider than one bitmap may be still gives every frame, to the
// new animated cursor and to the batch of animated cursors.
TEST_F(ExplorerBatch, LongAnimationsStayAnimations) {
    constexpr int kFrames = 70;
    WriteLongGif(files / "long.gif", kFrames, 480);
    OpenView v(files.path().string());
    Select(v, {"long.gif"});
    ASSERT_TRUE(v.view.onCommand(33342));  // new animated cursor from the selection
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    const PackedDib strip = std::move(g_dibNewProjectSource.m_hDIB);
    g_dibNewProjectSource.Clear();
    ASSERT_TRUE(strip);
    const int width = GetDibWidth(strip.Data()), height = GetDibHeight(strip.Data());
    EXPECT_EQ(width, kFrames * height);
    for (int cell : {0, kFrames - 1}) {
        // The centre of each frame holds its square.
        const PackedDib frame = CutFilmstripCell(strip, kFrames, 1, cell);
        ASSERT_TRUE(frame);
        const uint8_t* centre = GetDibBits(frame.Data()) + DibRowBytes(height, 32) * size_t(height / 2) + 4 * size_t(height / 2);
        EXPECT_EQ(centre[3], 255) << cell;
    }

    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    ASSERT_TRUE(v.view.onCommand(33335));
    SetModalDialogHook({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    IconImageList steps;
    EXPECT_EQ(ReadAniFileImages(files / "long.ani", &steps, false, nullptr, nullptr), kFrames);
}

// A Photoshop file cut in half fails here as it fails to open: an Error tile, and no cursor
// made from the layer that could still be read.
TEST_F(ExplorerBatch, PhotoshopFileCutShortIsAnErrorAndMakesNoCursor) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    orvtest::TempDir work;
    ASSERT_EQ(orvtest::RunCommand("cd '" + work.path().string() +
                                  "' && convert -size 80x60 gradient:yellow-purple -depth 8 \\( -size 80x60 xc:none "
                                  "-fill '#00ff0080' -draw 'circle 40,30 40,10' \\) -depth 8 im8.psd && head -c 16878 "
                                  "im8.psd > '" + (files / "half.psd").string() + "'"),
              0);
    AgeFile(files / "half.psd", 100);
    OpenView v(files.path().string());
    const CExplorerElement* half = Find(v.view, "half.psd");
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(half->m_bLoadError);
    EXPECT_FALSE(half->m_pThumbnail);
    EXPECT_EQ(GetTileStatusText(*half, "half.psd"), "Error");

    Select(v, {"half.psd", "wide.png"});
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    ASSERT_TRUE(v.view.onCommand(33310));
    SetModalDialogHook({});
    EXPECT_TRUE(fs::exists(files / "wide.cur"));
    EXPECT_FALSE(fs::exists(files / "half.cur"));
}

// Esc during a batch stops it after the file being converted; the interface keeps running.
TEST(BatchRunner, EscStopsAfterTheCurrentFile) {
    QWidget target;
    target.show();
    std::atomic<int> started{0};
    const size_t done = RunBatchSteps(55950, 10, [&](size_t i) {
        ++started;
        // The key is made where the user's keys are: on the window's thread.
        if (i == 1)
            QMetaObject::invokeMethod(&target, [&target] {
                QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            });
        QThread::msleep(150);
    });
    EXPECT_EQ(done, static_cast<size_t>(started.load()));
    EXPECT_GE(done, 2u);
    EXPECT_LT(done, 10u);
}
