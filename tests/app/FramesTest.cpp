#include <gtest/gtest.h>

#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QWidgetAction>

#include "AppTestSupport.h"
#include "bars/MenuResource.h"
#include "devices/OvpsFile.h"
#include "app/WindowArrangement.h"
#include "image/BmpFile.h"
#include "platform/ProfileStore.h"
#include "platform/ResourceStoreQt.h"

#include <cstring>
#include <set>

using apptest::AppSandbox;

TEST(WindowArrangementTest, PlacementRectangle) {
    const Rect client(0, 0, 1000, 700);
    struct Case {
        int minimized;
        bool theme;
        int caption;
        int bottom;
    };
    const Case cases[] = {
        {7, true, 22, 648},   // 6 per row, 2 rows of 26
        {7, false, 22, 652},  // 2 rows of 24
        {0, true, 22, 700},
        {6, true, 22, 674},
        {1, true, 50, 660},   // captions count at most 36
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeChildPlacementRect(client, c.minimized, c.theme, c.caption).bottom, c.bottom) << c.minimized;
    // A client narrower than 160 pixels still holds one per row.
    EXPECT_EQ(ComputeChildPlacementRect(Rect(0, 0, 100, 300), 3, false, 0).bottom, 300 - 72);
}

TEST(WindowArrangementTest, IndexCountAndReorganize) {
    AppSandbox box;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
    }
    ASSERT_TRUE(box.Start());
    QMdiArea* area = box.Frame().MdiArea();
    CDocument* a = box.app->OpenTemplate(kTplExplorer);
    CDocument* b = box.app->OpenTemplate(kTplExplorer);
    CDocument* c = box.app->OpenTemplate(kTplExplorer);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(CountChildFrames(area), 3);
    EXPECT_EQ(GetChildPlacementIndex(area, a->GetFirstView()), 0);
    EXPECT_EQ(GetChildPlacementIndex(area, c->GetFirstView()), 2);
    a->GetFirstView()->GetParentFrame()->showMinimized();
    int minimized = -1;
    EXPECT_EQ(CountChildFrames(area, &minimized), 2);
    EXPECT_EQ(minimized, 1);
    // Each state counts on its own: the oldest of each is 0.
    EXPECT_EQ(GetChildPlacementIndex(area, a->GetFirstView()), 0);
    EXPECT_EQ(GetChildPlacementIndex(area, b->GetFirstView()), 0);
    EXPECT_EQ(GetChildPlacementIndex(area, nullptr), 0);

    // Tile reorganization: the two open frames share the rectangle, side by side when it is wider
    // than high and one above the other when not (the File Browser's bands).
    g_settings.WindowOrganizationType = 1;
    ReorganizeDesktopNow(area);
    const QRect rb = b->GetFirstView()->GetParentFrame()->geometry();
    const QRect rc = c->GetFirstView()->GetParentFrame()->geometry();
    const Rect shared = GetChildPlacementRect(area, false);
    if (shared.Width() > shared.Height()) EXPECT_EQ(rb.top(), rc.top());
    else EXPECT_EQ(rb.left(), rc.left());
    EXPECT_FALSE(rb.intersects(rc));
    // A maximised child: nothing moves, every index is 0.
    c->GetFirstView()->GetParentFrame()->showMaximized();
    const QRect before = b->GetFirstView()->GetParentFrame()->geometry();
    ReorganizeDesktopNow(area);
    EXPECT_EQ(b->GetFirstView()->GetParentFrame()->geometry(), before);
    EXPECT_EQ(GetChildPlacementIndex(area, c->GetFirstView()), 0);
}

// "Reorganize icons" lines up only the minimised windows; the others keep their places.
TEST(WindowArrangementTest, ReorganizeIconsMovesOnlyMinimisedWindows) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QMdiArea* area = box.Frame().MdiArea();
    area->resize(800, 600);
    CDocument* a = box.app->OpenTemplate(kTplExplorer);
    CDocument* b = box.app->OpenTemplate(kTplExplorer);
    ASSERT_TRUE(a && b);
    CMDIChildWnd* open = b->GetFirstView()->GetParentFrame();
    CMDIChildWnd* icon = a->GetFirstView()->GetParentFrame();
    open->setGeometry(37, 41, 300, 200);
    icon->showMinimized();
    icon->move(250, 10);
    EXPECT_TRUE(box.Frame().RouteCommand(57649));
    EXPECT_EQ(open->geometry(), QRect(37, 41, 300, 200));
    EXPECT_EQ(icon->x(), 0);
    EXPECT_EQ(icon->geometry().bottom(), area->viewport()->rect().bottom());
}

TEST(FrameTitleTest, TitlesOfTheKinds) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    EXPECT_EQ(ImageFrameTitle("x.png", 32, 16, 8, {}), "x.png - 32x16 - 8 BPP (256 colors)");
    EXPECT_EQ(ImageFrameTitle("x.png", 32, 16, 32, "Lib"), "x.png - 32x16 - 32 BPP (Alpha Channel) (Librarian folder \"Lib\")");
    CDocument* lib = box.app->OpenTemplate(kTplCursorLibrary);
    ASSERT_NE(lib, nullptr);
    lib->SetTitle("set");
    EXPECT_EQ(lib->GetFirstView()->GetParentFrame()->windowTitle(), "set - Cursor Library");
    CDocument* exe = box.app->OpenTemplate(kTplProgramFile);
    exe->SetTitle("app.exe");
    EXPECT_EQ(exe->GetFirstView()->GetParentFrame()->windowTitle(), "app.exe - Program File");
    CDocument* search = box.app->OpenTemplate(kTplSearch);
    EXPECT_TRUE(search->GetFirstView()->GetParentFrame()->windowTitle().endsWith(" (Librarian)"));
    // Frames count from 1 in the order they are made.
    auto* first = dynamic_cast<CVantrelMDI*>(lib->GetFirstView()->GetParentFrame());
    auto* later = dynamic_cast<CVantrelMDI*>(exe->GetFirstView()->GetParentFrame());
    ASSERT_TRUE(first && later);
    EXPECT_LT(first->m_nCreationNumber, later->m_nCreationNumber);
}

TEST(MenuResourceTest, ParsesTheMenuText) {
    const std::vector<MenuEntry> menu = ParseMenuText(
        "# comment\n&File\n  57601\t&Open...\tCtrl+O\n  -\n  Open &Recent\n    33900\t(None)\n  57665\tE&xit\n"
        "&Help\n  bad line without id\n  0\tzero id\n      too deep\n  57664\t&About");
    ASSERT_EQ(menu.size(), 2u);
    ASSERT_EQ(menu[0].children.size(), 4u);
    EXPECT_EQ(menu[0].children[0].id, 57601);
    EXPECT_EQ(menu[0].children[0].shortcut, "Ctrl+O");
    EXPECT_TRUE(menu[0].children[1].separator);
    EXPECT_TRUE(menu[0].children[2].IsPopup());
    EXPECT_EQ(menu[0].children[2].children[0].id, 33900);
    // A line without an id is a pop-up of its own (empty); zero ids and lost lines are skipped.
    ASSERT_EQ(menu[1].children.size(), 2u);
    EXPECT_EQ(menu[1].children[1].id, 57664);
    orv::InstallProgramResources();
    EXPECT_FALSE(LoadMenuResource(1).empty()) << "the main menu is a program resource";
}

TEST(OvpsFileTest, ReadsOnlyWhatTheFileHolds) {
    auto file = [](uint32_t w, uint32_t h, uint32_t bpp, int64_t pixelBytes, const char* magic = "OVPS") {
        std::vector<uint8_t> b(16);
        std::memcpy(b.data(), magic, 4);
        orv::WriteLe32(b.data() + 4, w);
        orv::WriteLe32(b.data() + 8, h);
        orv::WriteLe32(b.data() + 12, bpp);
        for (int64_t k = 0; k < pixelBytes; ++k) b.push_back(static_cast<uint8_t>(k * 7));
        return b;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const Case cases[] = {
        {file(2, 2, 4, 16), true},
        {file(2, 2, 3, 12), true},
        {file(4096, 1, 3, 4096 * 3), true},
        {file(2, 2, 4, 15), true},  // one byte short: the top row, the other transparent
        {file(2, 2, 4, 0), true},
        {file(4097, 1, 3, 4097 * 3), false},
        {file(0, 1, 3, 0), false},
        {file(2, 2, 2, 8), false},
        {file(2, 2, 5, 20), true},
        {file(0x80000000u, 0x80000000u, 4, 16), false},
        {file(2, 2, 4, 16, "OVPX"), false},
        {std::vector<uint8_t>(10, 0), false},
    };
    for (const Case& c : cases) {
        PackedDib dib = ReadOvpsFromMemory(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(static_cast<bool>(dib), c.ok);
    }
}

// The image read from a transfer file, written as BMP, as Pillow sees it.
TEST(OvpsFileTest, PixelsJudgedByPillow) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no Pillow";
    orvtest::TempDir dir;
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};  // 2 x 2, top row first
    ASSERT_TRUE(WriteOvpsFile(dir / "t.ovp", 2, 2, 3, rgb));
    PackedDib dib = ReadOvpsFile(dir / "t.ovp");
    ASSERT_TRUE(dib);
    ASSERT_EQ(WriteBmpFile(dib, dir / "t.bmp"), kBmpWriteOk);
    std::string out;
    const std::string script = "from PIL import Image; im = Image.open('" + (dir / "t.bmp").string() +
                               "').convert('RGBA'); print([im.getpixel((x, y)) for y in range(2) for x in range(2)])";
    ASSERT_EQ(orvtest::RunCommand(python + " -c \"" + script + "\"", &out), 0);
    EXPECT_EQ(out, "[(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (10, 20, 30, 255)]\n");
    // Links are not followed.
    std::filesystem::create_symlink(dir / "t.ovp", dir / "link.ovp");
    EXPECT_FALSE(ReadOvpsFile(dir / "link.ovp"));
}

TEST(FrameTest, FirstActivationAddressBoxAndPrintOnly) {
    AppSandbox box;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        store.WriteProfileInt("prefs", "MaximizeOnOpen", 1);
    }
    ASSERT_TRUE(box.Start());
    // MaximizeOnOpen: a new frame opens maximised, once.
    CDocument* first = box.app->OpenTemplate(kTplExplorer);
    auto* frame = dynamic_cast<CVantrelMDI*>(first->GetFirstView()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_FALSE(frame->m_bFirstActivation);

    // A frame made for printing only is never shown.
    g_bPrintOnlyFrame = true;
    CDocument* hidden = box.app->OpenTemplate(kTplCursorLibrary);
    g_bPrintOnlyFrame = false;
    EXPECT_FALSE(hidden->GetFirstView()->GetParentFrame()->isVisible());

    // The browser frame's address box: Enter opens the trimmed address; a blank box does nothing.
    CDocument* page = box.app->OpenTemplate(kTplBrowser);
    auto* browser = dynamic_cast<CBrowserDocMDI*>(page->GetFirstView()->GetParentFrame());
    ASSERT_TRUE(browser && browser->AddressBox());
    browser->AddressBox()->setText("   ");
    emit browser->AddressBox()->returnPressed();
    EXPECT_EQ(page->GetTitle(), "Browser1");
    browser->AddressBox()->setText("  https://example.org/  ");
    emit browser->AddressBox()->returnPressed();
    EXPECT_EQ(page->GetTitle(), "https://example.org/");
    EXPECT_TRUE(g_strPendingUrl.isEmpty());
}

// Every button of every toolbar shows a picture: the main window's bars and the local bars of
// each kind of document window, the cursor and image windows among them.
TEST(FrameTest, EveryToolbarButtonHasAPicture) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    for (int k = 0; k < kTemplateCount; ++k) box.app->OpenTemplate(k);
    int buttons = 0;
    for (QToolBar* bar : box.Frame().findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || qobject_cast<QWidgetAction*>(action)) continue;
            ++buttons;
            const QImage picture = action->icon().pixmap(QSize(19, 18)).toImage();
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) > 64;
            EXPECT_TRUE(drawn) << bar->objectName().toStdString() << ": command "
                               << action->property("commandId").toInt();
        }
    }
    EXPECT_GT(buttons, 100);
}

// The document windows' bands: three windows in a tall area are two rows, the first with one
// window, the second with two; a wide area turns the bands into columns.
TEST(WindowArrangementTest, BandsOfDocumentWindows) {
    const Rect tall(0, 0, 300, 600);
    EXPECT_EQ(FitFrameCell(tall, 1, 0), tall);
    EXPECT_EQ(FitFrameCell(tall, 3, 0), Rect(0, 0, 300, 300));
    EXPECT_EQ(FitFrameCell(tall, 3, 1), Rect(0, 300, 150, 600));
    EXPECT_EQ(FitFrameCell(tall, 3, 2), Rect(150, 300, 300, 600));
    EXPECT_EQ(FitFrameCell(Rect(0, 0, 600, 300), 3, 0), Rect(0, 0, 300, 300));
    EXPECT_EQ(FitFrameCell(Rect(0, 0, 600, 300), 3, 2), Rect(300, 150, 600, 300));
    // Five windows: bands of 1, 2 and 2; the last band takes the rows left over.
    EXPECT_EQ(FitFrameCell(Rect(0, 0, 100, 301), 5, 4), Rect(50, 200, 100, 301));
}

// Window > Cascade gives every open window the same size whatever its contents, staggered from
// the top left; a minimised window stays where it is.
TEST(WindowArrangementTest, CascadeGivesEveryWindowTheSameSize) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QMdiArea* area = box.Frame().MdiArea();
    box.Frame().resize(1000, 760);
    const QString png = apptest::Q(box.dir / "wide.png");
    QImage strip(600, 20, QImage::Format_RGB32);
    strip.fill(Qt::red);
    ASSERT_TRUE(strip.save(png));
    CDocument* docs[] = {box.app->OpenDocumentFile(png), box.app->OpenDocumentFile(box.CursorFile("busy.ani")),
                         box.app->OpenTemplate(kTplExplorer), box.app->OpenTemplate(kTplExplorer)};
    for (CDocument* d : docs) ASSERT_NE(d, nullptr);
    CMDIChildWnd* icon = docs[3]->GetFirstView()->GetParentFrame();
    icon->showMinimized();
    const QPoint iconAt = icon->pos();
    docs[0]->GetFirstView()->GetParentFrame()->showMaximized();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57650));

    const QRect client = area->viewport()->rect();
    std::set<std::pair<int, int>> corners;
    for (int i = 0; i < 3; ++i) {
        const QRect r = docs[i]->GetFirstView()->GetParentFrame()->geometry();
        SCOPED_TRACE(i);
        EXPECT_EQ(r.size(), docs[0]->GetFirstView()->GetParentFrame()->size());
        EXPECT_GE(r.height() * 3, client.height() * 2 - 3);
        EXPECT_GE(r.width(), client.width() - client.height() / 3 - 1);
        EXPECT_TRUE(client.contains(r));
        corners.insert({r.x(), r.y()});
    }
    EXPECT_EQ(corners.size(), 3u) << "staggered";
    EXPECT_TRUE(icon->isMinimized());
    EXPECT_EQ(icon->pos(), iconAt);
}

// With Automatic Reorganization off (as a start-up reads it), a new window of every kind opens at
// the size the system gives a new document window, as Cascade gives it, each staggered from the
// one before: never a bare title bar that cuts the contents.
TEST(WindowArrangementTest, NewWindowsWithoutAutomaticReorganizationTakeTheDefaultSize) {
    AppSandbox box;
    CProfileStore(box.AppIni()).WriteProfileInt("specs", "ReorganiseAuto", 0);
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_EQ(g_settings.ReorganiseAuto, 0);
    box.Frame().resize(1000, 760);
    QApplication::processEvents();
    const QString png = apptest::Q(box.dir / "small.png");
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(png));
    const std::vector<std::pair<const char*, CDocument*>> docs = {
        {"cursor", box.app->OpenDocumentFile(box.CursorFile("arrow.cur"))},
        {"animated cursor", box.app->OpenDocumentFile(box.CursorFile("busy.ani"))},
        {"image", box.app->OpenDocumentFile(png)},
        {"library", box.app->OpenTemplate(kTplCursorLibrary)},
        {"file browser", box.app->OpenTemplate(kTplExplorer)},
    };
    const QRect client = box.Frame().MdiArea()->viewport()->rect();
    std::set<std::pair<int, int>> corners;
    for (const auto& [kind, doc] : docs) {
        SCOPED_TRACE(kind);
        ASSERT_NE(doc, nullptr);
        const QRect r = doc->GetFirstView()->GetParentFrame()->geometry();
        EXPECT_GE(r.height() * 3, client.height() * 2 - 3);
        EXPECT_GE(r.width(), client.width() - client.height() / 3 - 1);
        EXPECT_TRUE(client.contains(r));
        corners.insert({r.x(), r.y()});
    }
    EXPECT_EQ(corners.size(), docs.size()) << "staggered";
}
