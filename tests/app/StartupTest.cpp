#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSettings>

#include "common/EventWait.h"
#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "settings/Language.h"
#include "bars/MruFileManager.h"
#include "desktop/SingleInstance.h"
#include "platform/CommandIds.h"
#include "platform/DocTemplate.h"

using apptest::AppSandbox;

namespace {

QString Stored(const QString& ini, const QString& key) { return QSettings(ini, QSettings::IniFormat).value(key).toString(); }

void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < orvtest::kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// A first start brings up the frame, the nine templates and the start-up project without any
// question; an orderly end writes the settings and the window placement.
TEST(StartupTest, StartAndOrderlyShutDown) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    EXPECT_TRUE(g_bMainFrameReady);
    EXPECT_TRUE(box.Frame().isVisible());
    EXPECT_EQ(box.Frame().objectName(), "VTOrvanetClass");
    EXPECT_EQ(box.app->DocManager().GetTemplateCount(), kTemplateCount);
    EXPECT_EQ(box.OpenCount(), 1) << "NewProjectAtStartup creates one cursor project";
    EXPECT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    EXPECT_TRUE(box.prompts.asked.isEmpty()) << "the start-up project asks nothing";
    EXPECT_EQ(box.DocsAt(kTplStaticCursor)[0]->GetTitle(), "Project1");
    EXPECT_TRUE(g_bDocWindowsChanged) << "ReorganiseAuto arranges at the first tick";
    EXPECT_TRUE(IsPrimaryInstance());

    // File > New afterwards asks the type again.
    box.Frame().RouteCommand(ID_FILE_NEW);
    EXPECT_EQ(box.prompts.asked, QStringList{"type"});
    EXPECT_EQ(box.OpenCount(), 2);

    box.Frame().close();
    EXPECT_FALSE(box.Frame().isVisible());
    box.Stop();
    EXPECT_FALSE(IsPrimaryInstance());
    EXPECT_EQ(Stored(box.AppIni(), "prefs/JpegQuality"), "80");
    EXPECT_FALSE(Stored(box.AppIni(), "mainwin/Pos").isEmpty());
    EXPECT_EQ(Stored(box.AppIni(), "specs/NewProjTitre"), "Project2");
}

TEST(StartupTest, NineTemplatesInTheirContractOrder) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    struct Row {
        int position, resourceId;
        QString docName;
        bool (*isFrame)(CMDIChildWnd*);
    };
    const Row rows[] = {
        {kTplStaticCursor, 102, "CUR File", [](CMDIChildWnd* f) { return dynamic_cast<CVantrelMDI*>(f) != nullptr; }},
        {kTplAnimatedCursor, 103, "ANI File", [](CMDIChildWnd* f) { return dynamic_cast<CVantrelMDI*>(f) != nullptr; }},
        {kTplCursorLibrary, 104, "Library ", [](CMDIChildWnd* f) { return dynamic_cast<CFileCulMDI*>(f) != nullptr; }},
        {kTplExplorer, 111, "Browse Explorer", [](CMDIChildWnd* f) { return dynamic_cast<CExplorerMDI*>(f) != nullptr; }},
        {kTplBrowser, 113, "Browser", [](CMDIChildWnd* f) { return dynamic_cast<CBrowserDocMDI*>(f) != nullptr; }},
        {kTplSearch, 112, "Found Media Files ", [](CMDIChildWnd* f) { return dynamic_cast<CSearchMDI*>(f) != nullptr; }},
        {kTplProgramFile, 106, "EXE File ", [](CMDIChildWnd* f) { return dynamic_cast<CFileExeMDI*>(f) != nullptr; }},
        {kTplImage, 110, "", [](CMDIChildWnd* f) { return dynamic_cast<CDibDocMDI*>(f) != nullptr; }},
        {kTplImageProject, 115, "VIO File ", [](CMDIChildWnd* f) { return dynamic_cast<CImageDocMDI*>(f) != nullptr; }},
    };
    for (const Row& r : rows) {
        CDocTemplate* tmpl = box.app->DocManager().GetTemplate(r.position);
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->GetResourceId(), r.resourceId);
        QString name;
        tmpl->GetDocString(name, CDocTemplate::docName);
        EXPECT_EQ(name, r.docName) << r.position;
        CDocument* doc = box.app->OpenTemplate(r.position);
        ASSERT_NE(doc, nullptr) << r.position;
        EXPECT_TRUE(r.isFrame(doc->GetFirstView()->GetParentFrame())) << r.position;
    }
}

// The window keeps its place across starts; a maximised window comes back maximised.
TEST(StartupTest, PlacementKeptAcrossStarts) {
    AppSandbox box;
    g_settings.NewProjectAtStartup = 0;
    {
        QSettings f(box.AppIni(), QSettings::IniFormat);
        f.setValue("prefs/NewProjectAtStartup", 0);
        f.setValue("mainwin/Maximized", 0);
        f.setValue("mainwin/Pos", "0040 0030 0840 0630");
    }
    ASSERT_TRUE(box.Start());
    EXPECT_EQ(box.Frame().geometry(), QRect(40, 30, 800, 600));
    box.Frame().setGeometry(60, 50, 700, 500);
    box.Frame().close();
    box.Stop();
    EXPECT_EQ(Stored(box.AppIni(), "mainwin/Pos"), "0060 0050 0760 0550");
    EXPECT_EQ(Stored(box.AppIni(), "mainwin/Maximized"), "0");

    ASSERT_TRUE(box.Start());
    EXPECT_EQ(box.Frame().geometry(), QRect(60, 50, 700, 500));
    box.Frame().showMaximized();
    box.Frame().close();
    box.Stop();
    EXPECT_EQ(Stored(box.AppIni(), "mainwin/Maximized"), "1");
    EXPECT_EQ(Stored(box.AppIni(), "mainwin/Pos"), "0060 0050 0760 0550") << "the normal rectangle is kept";
}

// A second start hands its arguments over: each opens on its own, relative to the sender's folder.
TEST(StartupTest, SecondStartHandsOver) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    const QString image = box.File("in/dot.png");
    QImage(4, 4, QImage::Format_ARGB32).save(image);
    QDir().mkpath(g_strLibrarianRoot + "Lib");
    box.File("docs/Vantrel Librarian/Lib/_Readme.html", "<html></html>");

    const int before = box.OpenCount();
    ASSERT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir / "in"), {"dot.png", "/librarian:\"Lib\""}));
    WaitFor([&] { return box.OpenCount() == before + 2; });
    ASSERT_EQ(box.OpenCount(), before + 2);
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_EQ(box.DocsAt(kTplImage)[0]->GetPathName(), image);
    ASSERT_EQ(box.DocsAt(kTplBrowser).size(), 1u) << "the folder's _Readme.html";
    EXPECT_TRUE(box.Frame().IsLibrarianVisible());

    // An empty hand-over only brings the window forward.
    ASSERT_TRUE(apptest::HandOver(box.Socket(), "/", {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.OpenCount(), before + 2);

    // The second start itself, beside an instance that answers from another thread as another
    // process would: nothing of its own comes up.
    COrvanetApp::Options options = box.Options();
    options.socketPath = apptest::Q(box.dir / "running");
    apptest::AnsweringInstance running(options.socketPath);
    ASSERT_TRUE(running.listening);
    COrvanetApp* first = g_pApp;
    {
        COrvanetApp second(options);
        EXPECT_FALSE(second.InitInstance({"x.cur"}));
        EXPECT_TRUE(second.HandedOver());
        EXPECT_EQ(second.MainFrame(), nullptr);
    }
    g_pApp = first;
    // The running instance takes the files up after it has answered.
    WaitFor([&] { return !running.Received().empty(); });
    EXPECT_EQ(running.Received(), std::vector<QStringList>{QStringList{"x.cur"}});
}

// The running instance accepts but never answers (hung, or a forked child of it kept the
// socket): a start does not hand its files into it and end without a word; it starts on its own
// and leaves the silent instance's temporary files alone.
TEST(StartupTest, AStartBesideAnInstanceThatNeverAnswersRunsOnItsOwn) {
    AppSandbox box;
    const apptest::UnservedSocket silent(box.Socket(), true);
    ASSERT_TRUE(silent.ok);
    const QString theirs = box.File("tmp/vtovtheirs.tmp");

    ASSERT_TRUE(box.Start());
    EXPECT_FALSE(box.app->HandedOver());
    EXPECT_TRUE(box.Frame().isVisible());
    EXPECT_EQ(box.OpenCount(), 1);
    EXPECT_TRUE(QFile::exists(theirs));
    // The starts after it hand over to it.
    ASSERT_TRUE(apptest::HandOver(box.Socket(), "/", {}));
    box.Stop();
    EXPECT_TRUE(QFile::exists(theirs));
}

TEST(StartupTest, SwitchesAtStart) {
    AppSandbox box;
    // "/delpatch:" deletes inside the program's own temporary folder only, and the start-up
    // actions still run.
    const QString inside = box.File("tmp/patch.bin");
    const QString outside = box.File("keep.bin");
    ASSERT_TRUE(box.Start({"/delpatch:" + inside}));
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_EQ(box.OpenCount(), 1);
    box.Stop();
    ASSERT_TRUE(box.Start({"/delpatch:" + outside}));
    EXPECT_TRUE(QFile::exists(outside));
    box.Stop();

    // "/librarian:" runs no start-up action; a command line naming a file neither.
    ASSERT_TRUE(box.Start({"/librarian:Nothing"}));
    EXPECT_EQ(box.OpenCount(), 0);
    EXPECT_EQ(g_strLibrarianSwitchFolder, "Nothing");
    box.Stop();
    const QString image = box.File("a.png");
    QImage(2, 2, QImage::Format_RGB32).save(image);
    ASSERT_TRUE(box.Start({image}));
    EXPECT_EQ(box.OpenCount(), 1);
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_FALSE(g_bWelcomePending);
}
