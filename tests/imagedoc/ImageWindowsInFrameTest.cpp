// Image and project windows in the shown main frame: the Scale 1:1 bar shows the active window's
// picture as the user opens and switches windows and works on a project's layers, and a window
// opens at the zoom that fits it as it is laid out.

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "common/EventWait.h"
#include "../app/AppTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageObjectDoc.h"
#include "imagedoc/ImageObjectView.h"
#include "image/ColorCodes.h"
#include "imagedoc/ImageViewMath.h"
#include "platform/MDIChildWnd.h"
#include "tools/ui/PreviewBar.h"

namespace {

constexpr int kCmdNewProject = 33346;

class ImageWindowsInFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().resize(1100, 850);
        box.Frame().show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { box.Stop(); }

    QString SolidPng(const std::string& name, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = apptest::Q(box.dir / name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    // File > New > Image Project of a size, filled with a colour, without the dialog.
    CImageObjectDoc* NewProject(int side, uint32_t colour) {
        g_settings.NewPicWidth = g_settings.NewPicHeight = side;
        g_settings.NewPicTransparentBackground = 0;
        g_settings.NewPicBackgroundColor = colour;
        if (!box.Frame().RouteCommand(kCmdNewProject)) return nullptr;
        const auto docs = box.DocsAt(kTplImageProject);
        return docs.empty() ? nullptr : dynamic_cast<CImageObjectDoc*>(docs.back());
    }
    // The colour the bar last painted in the middle of its picture area.
    QRgb BarCentre() {
        const CPreviewBar* bar = box.Frame().PreviewBar();
        const QRect area = bar->PictureArea();
        return bar->BackBuffer().pixel(area.left() + area.width() / 2, area.top() + (area.height() - 15) / 2) &
               0xFFFFFFu;
    }
    // Waits (generously) for the bar to paint `colour` on its own.
    bool BarShows(QColor colour) {
        return QTest::qWaitFor([&] { return BarCentre() == (colour.rgb() & 0xFFFFFFu); }, 10000);
    }

    apptest::AppSandbox box;
};

CMDIChildWnd* FrameOf(CDocument* doc) {
    auto* view = doc ? dynamic_cast<CView*>(doc->GetFirstView()) : nullptr;
    return view ? view->GetParentFrame() : nullptr;
}

}  // namespace

TEST_F(ImageWindowsInFrameTest, ScaleBarFollowsTheActiveWindow) {
    ASSERT_NE(box.Frame().PreviewBar(), nullptr);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<CDocument*> docs;
    for (int i = 0; i < 3; ++i) {
        docs.push_back(box.app->OpenDocumentFile(SolidPng("p" + std::to_string(i) + ".png", {40, 30}, colours[i])));
        ASSERT_NE(docs.back(), nullptr);
        EXPECT_TRUE(BarShows(colours[i])) << "opened " << i;
    }
    CImageObjectDoc* project = NewProject(48, orv::MakeColorRef(255, 255, 0));
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(BarShows(Qt::yellow)) << "new project";

    QMdiArea* area = box.Frame().MdiArea();
    for (int i : {0, 2, 1}) {
        area->setActiveSubWindow(FrameOf(docs[static_cast<size_t>(i)]));
        EXPECT_TRUE(BarShows(colours[i])) << "switched to " << i;
    }
    area->setActiveSubWindow(FrameOf(project));
    ASSERT_TRUE(BarShows(Qt::yellow));

    // A layer operation of the project: with its only layer hidden the yellow goes.
    auto* view = dynamic_cast<CImageObjectView*>(project->GetFirstView());
    ASSERT_NE(view, nullptr);
    view->ToggleLayerVisible(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return BarCentre() != (QColor(Qt::yellow).rgb() & 0xFFFFFFu); }, orvtest::kEventWaitMs));
}

// The first zoom fits the picture into the client area the window has once it is laid out.
TEST_F(ImageWindowsInFrameTest, FirstZoomFitsTheLaidOutWindow) {
    struct Case {
        const char* what;
        QSize size;
    };
    for (const Case& c : {Case{"image 80 x 60", {80, 60}}, Case{"project 128 x 128", {128, 128}}}) {
        SCOPED_TRACE(c.what);
        CDibView* view = nullptr;
        int lowest = 100;
        if (c.size.width() == c.size.height()) {
            CImageObjectDoc* project = NewProject(c.size.width(), 0xFFFFFF);
            ASSERT_NE(project, nullptr);
            view = dynamic_cast<CDibView*>(project->GetFirstView());
            lowest = 0;
        } else {
            CDocument* doc = box.app->OpenDocumentFile(SolidPng("fit.png", c.size, Qt::gray));
            ASSERT_NE(doc, nullptr);
            view = dynamic_cast<CDibView*>(doc->GetFirstView());
        }
        ASSERT_NE(view, nullptr);
        const int first = view->Zoom();
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isVisible());
        EXPECT_EQ(first, imagedoc::InitialZoom(c.size, view->ClientSize(), lowest))
            << view->ClientSize().width() << " x " << view->ClientSize().height();
    }
}
