#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "AppTestSupport.h"
#include "app/LibrarianBarBase.h"
#include "bars/StatusBarEx.h"
#include "bars/StatusLayouts.h"
#include "bars/StatusProgress.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "settings/AppGlobals.h"
#include "ui/DrawUtil.h"

using apptest::AppSandbox;

TEST(StatusProgressTest, BarLengthsAndPercentages) {
    struct Case {
        int paneWidth;
        uint64_t done, total;
        int barLength, filled, percent;
        bool draws;
    };
    const Case cases[] = {
        {600, 0, 10, 100, 0, 0, true},    // wider than 530: 100 units
        {530, 1, 2, 100, 50, 50, true},
        {133, 1, 2, 0, 0, 50, true},      // too narrow for a bar: only the percentage changes
        {330, 3, 0, 50, 0, 0, false},     // a total of 0 changes nothing
        {330, 9, 4, 50, 50, 100, true},   // more than the total: full, inside its frame
        {530, 3'000'000'000ull, 4'000'000'000ull, 100, 75, 75, true},  // counts beyond 32-bit products
        {530, UINT64_MAX, UINT64_MAX, 100, 100, 100, true},
    };
    for (const Case& c : cases) {
        CStatusProgress p;
        p.Begin({}, c.paneWidth, "before", QFontMetrics(QApplication::font()));
        EXPECT_EQ(p.Text(), "Please Wait ...");
        EXPECT_EQ(p.BarLength(), c.barLength) << c.paneWidth;
        EXPECT_EQ(p.Set(c.done, c.total), c.draws) << c.done << "/" << c.total;
        EXPECT_EQ(p.Filled(), c.filled) << c.done << "/" << c.total;
        EXPECT_EQ(p.Percentage(), c.percent) << c.done << "/" << c.total;
        EXPECT_EQ(p.End(), "before");
    }
    CStatusProgress p;
    p.Begin("Saving ...", 530, {}, QFontMetrics(QApplication::font()));
    EXPECT_EQ(p.TextRoom(), 90) << "a short text keeps the 90 pixels";
    p.Set(37, 100);
    EXPECT_EQ(p.PercentText(), "37%       ");
}

TEST(StatusBarTest, PaneMarkup) {
    struct Case {
        QString text;
        PaneMarkup::Kind kind;
        int value;
        QString shown;
    };
    const Case cases[] = {
        {"@0  12,34", PaneMarkup::symbolCell, 0, " 12,34"},
        {"  @1  32x32", PaneMarkup::symbolCell, 1, " 32x32"},
        {"@3 ", PaneMarkup::symbolCell, 3, ""},
        {"%1", PaneMarkup::gaugeBar, 1, ""},
        {"%0", PaneMarkup::blank, 0, ""},
        {"%100", PaneMarkup::blank, 100, ""},
        {"%250", PaneMarkup::blank, 250, ""},
        {"plain text", PaneMarkup::plain, 0, "plain text"},
    };
    for (const Case& c : cases) {
        const PaneMarkup m = ParsePaneMarkup(c.text);
        EXPECT_EQ(m.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(m.kind == PaneMarkup::symbolCell ? m.symbol : m.percent, c.value) << c.text.toStdString();
        EXPECT_EQ(m.text, c.shown) << c.text.toStdString();
    }
}

// The frame's progress draws only when the filled length changes and gives pane 0 its text back.
// Panes keep their layout width but widen for a text the font makes longer.
TEST(StatusBarTest, PanesWidenForTheirText) {
    CStatusBarEx bar;
    bar.SetPanes(StatusLayoutPanes(kStatusAnimatedCursor));
    const int formatWidth = bar.Pane(2)->width();
    bar.SetPaneText(2, QStringLiteral("3 Frames (1 selected) - 1 Kb 3 Frames (1 selected) - 1 Kb"));
    bar.SetPaneText(6, QStringLiteral("@3 190001, 190001"));
    bar.SetPaneText(3, QStringLiteral("32x32"));
    for (const int pane : {2, 3, 6}) {
        EXPECT_GE(bar.Pane(pane)->width(), bar.Pane(pane)->TextWidthNeeded()) << pane;
        EXPECT_GT(bar.Pane(pane)->TextWidthNeeded(), 0) << pane;
    }
    EXPECT_GT(bar.Pane(2)->width(), formatWidth);
    EXPECT_EQ(bar.Pane(3)->width(), StatusLayoutPanes(kStatusAnimatedCursor)[2].width) << "a short text keeps the width";
}

TEST(StatusBarTest, FrameProgress) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    CMainFrame& frame = box.Frame();
    frame.SetStatusPaneText(0, "Ready");
    frame.StatusBarEx()->MessagePane()->setFixedWidth(530);
    frame.BeginProgress({});
    EXPECT_EQ(frame.StatusPaneText(0), "Please Wait ...");
    const int draws = frame.ProgressDrawCount();
    for (uint32_t row = 0; row <= 1000; ++row) frame.SetProgress(row, 1000);
    EXPECT_EQ(frame.ProgressDrawCount() - draws, 100) << "one drawing per unit of the bar";
    frame.EndProgress();
    EXPECT_EQ(frame.StatusPaneText(0), "Ready");
    // Core code reaches the frame through the progress seam.
    ::BeginProgress("Reading BMP...");
    EXPECT_EQ(frame.StatusPaneText(0), "Reading BMP...");
    ::EndProgress();
    EXPECT_EQ(frame.StatusPaneText(0), "Ready");
}

// The texts long work shows in the main window's status bar are painted whole: the bar starts
// after the text, and every pixel of the text drawn alone is there in the pane.
TEST(StatusBarTest, ProgressTextsShowWhole) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    CMainFrame& frame = box.Frame();
    frame.resize(1000, 700);
    frame.show();
    QCoreApplication::processEvents();
    CStatusPane* pane = frame.StatusBarEx()->MessagePane();
    // Creating Cursors, Creating Snapshot, Creating Images, Updating Icons, Importing, Saving,
    // Loading, Please Wait, Reading / Writing a JPEG, PNG and BMP.
    for (const uint32_t id : {55950u, 55946u, 55147u, 55181u, 55481u, 55195u, 55073u, 55647u, 55521u, 55189u,
                              55190u, 55520u, 55188u}) {
        const QString text = orv::ToQString(orv::LoadString(id));
        SCOPED_TRACE(text.toStdString());
        ASSERT_FALSE(text.isEmpty());
        frame.BeginProgress(text);
        frame.SetProgress(1, 2);
        EXPECT_GT(frame.Progress().BarLength(), 0) << "a bar beside the text";
        const QImage shown = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int barLeft = frame.Progress().TextRoom() + 4;
        frame.EndProgress();
        QImage alone(shown.size(), QImage::Format_RGB32);
        const QColor face = ColorRefToQColor(g_clrFrameBorder);
        alone.fill(face);
        {
            QPainter p(&alone);
            p.setFont(pane->font());
            p.setPen(Qt::black);
            p.drawText(alone.rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        int ink = 0, missing = 0, inkRight = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x) {
                if (alone.pixel(x, y) == face.rgb()) continue;
                ++ink;
                inkRight = std::max(inkRight, x);
                missing += shown.pixel(x, y) != alone.pixel(x, y);
            }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(missing, 0) << "text pixels hidden; the text reaches x " << inkRight << ", the bar starts at x "
                              << barLeft;
    }
}

// The status-bar layout follows the window that has the focus.
TEST(StatusBarTest, LayoutsFollowTheActiveWindow) {
    AppSandbox box;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
    }
    ASSERT_TRUE(box.Start());
    CMainFrame& frame = box.Frame();
    QWidget* focus = nullptr;
    frame.SetFocusProvider([&] { return focus; });
    frame.RunUpdateOnce();
    EXPECT_EQ(frame.StatusLayout(), kStatusNoDocument);
    EXPECT_EQ(frame.StatusPaneCount(), 1) << "no document window: one pane";

    struct Case {
        int position, layout;
    };
    for (const Case& c : {Case{kTplStaticCursor, kStatusStaticCursor}, Case{kTplAnimatedCursor, kStatusAnimatedCursor},
                          Case{kTplCursorLibrary, kStatusCursorLibrary},
                          // A new File Browser is still building its thumbnails: the layout with progress.
                          Case{kTplExplorer, kStatusExplorerPreview},
                          Case{kTplBrowser, kStatusBrowser}, Case{kTplSearch, kStatusExplorer},
                          Case{kTplProgramFile, kStatusProgramFile}, Case{kTplImage, kStatusImage}}) {
        ASSERT_NE(box.app->OpenTemplate(c.position), nullptr);
        frame.RunUpdateOnce();
        EXPECT_EQ(frame.StatusLayout(), c.layout) << c.position;
        EXPECT_EQ(frame.StatusPaneCount(), 1 + static_cast<int>(StatusLayoutPanes(c.layout).size()));
    }
    // An image-object view keeps what the previous view left.
    ASSERT_NE(box.app->OpenTemplate(kTplImageProject), nullptr);
    frame.RunUpdateOnce();
    EXPECT_EQ(frame.StatusLayout(), kStatusImage);
    // The librarian's folder tree with the focus.
    frame.ShowLibrarian(true);
    focus = frame.LibrarianBar()->FolderTree();
    g_settings.LibrarianAutoPreview = 1;
    frame.RunUpdateOnce();
    EXPECT_EQ(frame.StatusLayout(), kStatusLibrarianPreview);
    focus = nullptr;
    box.app->DocManager().CloseAllDocuments();
    apptest::FlushDeletes();
    frame.RunUpdateOnce();
    EXPECT_EQ(frame.StatusLayout(), kStatusNoDocument);
}
