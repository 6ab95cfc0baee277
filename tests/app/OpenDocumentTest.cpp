#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>

#include <sys/stat.h>
#include <QMdiSubWindow>

#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "LocalHttpServer.h"
#include "network/DownloadName.h"
#include "network/HttpDownload.h"
#include "bars/MruFileManager.h"
#include "devices/OvpsFile.h"
#include "app/PlaceholderDocs.h"
#include "app/Templates.h"
#include "app/ShellView.h"
#include "app/WebBrowserHooks.h"
#include "app/ImageHandover.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/core/ImageObject.h"
#include "platform/CommandIds.h"
#include "platform/ProfileStore.h"
#include "app/NewProjectHooks.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

// A one-layer image project of 4 x 4 pixels.
QByteArray SmallImageProject() {
    ImageObjectFile file;
    auto image = std::make_unique<CLayeredImage>();
    const PackedDib dib = CreateDib(4, 4, 32);
    image->AddLayer(0, &dib, 0, 0);
    file.width = file.height = 4;
    file.images.push_back(std::move(image));
    const auto bytes = WriteImageObject(file);
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())) : QByteArray();
}

class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        ASSERT_TRUE(box.Start());
    }
    QString Png(const std::string& name, int w = 3, int h = 2) {
        const QString path = box.File(name);
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 200));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    int Position(CDocument* doc) { return box.PositionOf(doc); }
    AppSandbox box;
};

}  // namespace

// Which document (template position) a path opens in, or what the user is told instead.
TEST_F(OpenDocumentTest, DecisionTable) {
    const QString png = Png("pics/a.png");
    QDir().mkpath(apptest::Q(box.dir / "folder.cur"));
    struct Case {
        QString path;
        int position;          // -1: nothing opened
        QString messageStart;  // the beginning of the message shown, empty for none
    };
    const Case cases[] = {
        {png, kTplImage, {}},
        {"\"" + png + "\"", kTplImage, {}},  // quotes are dropped (and it is the same document)
        {apptest::Q(box.dir / "folder.cur"), kTplExplorer, {}},  // a folder, whatever its name
        {box.File("prog.exe"), kTplProgramFile, {}},
        {box.File("prog.scr"), kTplProgramFile, {}},
        {box.File("page.HTM"), kTplBrowser, {}},
        {box.File("objects.vio", SmallImageProject()), kTplImageProject, {}},
        {box.File("lib.cul"), kTplCursorLibrary, {}},
        {box.CursorFile("arrow.cur"), kTplStaticCursor, {}},
        {box.CursorFile("busy.ani"), kTplAnimatedCursor, {}},
        {box.File("control.ocx"), -1, {}},  // opens nothing and says nothing
        {box.File("README"), -1, "The file \""},
        {apptest::Q(box.dir / "missing.png"), -1, "The file \""},
        {box.File("old.pct"), -1, {}},  // dialog 1348
        {box.File("icons.icl"), -1, "Unable to locate"},  // after dialog 1515
        {"ftp://example.com/x.png", -1, {}},              // an address: downloaded (here it fails)
        {"ftp.example.com/y.png", -1, {}},
    };
    std::vector<int> dialogs;
    SetModalDialogHook([&](CVtDialog& dlg) {
        dialogs.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    for (const Case& c : cases) {
        box.prompts.messages.clear();
        CDocument* doc = box.app->OpenDocumentFile(c.path);
        EXPECT_EQ(doc ? Position(doc) : -1, c.position) << c.path.toStdString();
        if (c.messageStart.isEmpty()) {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << c.path.toStdString();
        } else {
            ASSERT_EQ(box.prompts.messages.size(), 1) << c.path.toStdString();
            EXPECT_TRUE(box.prompts.messages[0].startsWith(c.messageStart)) << box.prompts.messages[0].toStdString();
        }
    }
    SetModalDialogHook({});
    EXPECT_EQ(dialogs, (std::vector<int>{1348, 1515}));
    EXPECT_EQ(box.prompts.downloads, (QStringList{"ftp://example.com/x.png", "ftp://ftp.example.com/y.png"}));
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u) << "the quoted path found the open document";
}

// "Already open" compares the files themselves; names that differ in case are other files.
// A pipe bearing a picture's or a cursor's name, named on the command line or handed over by a
// later start: the message names it and says that it is a pipe, not the error of its refused
// open; no window opens and nothing waits on it.
TEST_F(OpenDocumentTest, APipeNamedOnTheCommandLineOrHandedOverIsSaidToBeOne) {
    const QStringList names = {QStringLiteral("fifo.png"), QStringLiteral("fifo.cur")};
    for (const QString& name : names) ASSERT_EQ(::mkfifo((box.dir / name.toStdString()).c_str(), 0600), 0);
    const auto told = [&](const QString& name) {
        return QStringLiteral("Unable to read the file \"%1\".\n\nit is a pipe, not a file.")
            .arg(apptest::Q(box.dir / name.toStdString()));
    };
    const auto expectTold = [&] {
        for (const QString& name : names)
            EXPECT_EQ(box.prompts.messages.count(told(name)), 1) << box.prompts.messages.join(" / ").toStdString();
        EXPECT_EQ(box.OpenCount(), 0);
    };
    {
        SCOPED_TRACE("command line");
        box.Stop();
        QStringList args;
        for (const QString& name : names) args << apptest::Q(box.dir / name.toStdString());
        ASSERT_TRUE(box.Start(args));
        QCoreApplication::processEvents();
        expectTold();
    }
    {
        SCOPED_TRACE("handed over");
        box.prompts.messages.clear();
        ASSERT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), names));
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.prompts.messages.size() >= names.size(); }, orvtest::kEventWaitMs));
        expectTold();
    }
}

TEST_F(OpenDocumentTest, AlreadyOpen) {
    const QString lower = Png("a.png");
    const QString upper = Png("A.png");
    QFile::link(lower, apptest::Q(box.dir / "link.png"));
    CDocument* first = box.app->OpenDocumentFile(lower);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(box.app->OpenDocumentFile(lower), first);
    EXPECT_EQ(box.app->OpenDocumentFile(apptest::Q(box.dir / "link.png")), first);
    EXPECT_EQ(box.app->OpenDocumentFile(apptest::Q(box.dir.path()) + "/sub/../a.png"), first);
    CDocument* second = box.app->OpenDocumentFile(upper);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(box.app->DocManager().GetActiveFrame(), second->GetFirstView()->GetParentFrame());
    box.app->OpenDocumentFile(lower);
    EXPECT_EQ(box.app->DocManager().GetActiveFrame(), first->GetFirstView()->GetParentFrame()) << "activated again";
}

TEST_F(OpenDocumentTest, MissingCursorCreatesOrForgets) {
    const QString missing = apptest::Q(box.dir / "gone.cur");
    g_astrRecentlyUsed = {missing, "/other"};
    box.prompts.notFoundAnswer = kIdCancel;
    EXPECT_EQ(box.app->OpenDocumentFile(missing), nullptr);
    EXPECT_EQ(g_astrRecentlyUsed, QStringList{"/other"});

    box.prompts.notFoundAnswer = kIdOk;
    CDocument* doc = box.app->OpenDocumentFile(missing);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Position(doc), kTplStaticCursor);
    EXPECT_EQ(doc->GetTitle(), "gone.cur");
    EXPECT_EQ(doc->GetPathName(), missing);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(box.prompts.asked.contains("type")) << "a new project asks its type";
}

TEST_F(OpenDocumentTest, WebAddresses) {
    // Without a browser that runs, the desktop's browser shows web pages.
    box.app->OpenDocumentFile("https://example.com/first");
    EXPECT_EQ(box.prompts.external, QStringList{"https://example.com/first"});
    EXPECT_TRUE(box.DocsAt(kTplBrowser).empty());
    box.prompts.external.clear();
    WebBrowserHooks hooks;
    hooks.available = [] { return true; };
    SetWebBrowserHooks(hooks);
    // Addresses without a file, and web pages, go to the browser.
    struct Case {
        QString address;
        bool toBrowser;
    };
    for (const Case& c : {Case{"HTTP://example.com", true}, Case{"https://example.com/x/index.htm", true},
                          Case{"www.example.com", true}}) {
        const size_t before = box.DocsAt(kTplBrowser).size();
        EXPECT_EQ(box.app->OpenDocumentFile(c.address), nullptr);
        EXPECT_EQ(box.DocsAt(kTplBrowser).size(), before + 1) << c.address.toStdString();
    }
    g_settings.BrowseExternally = 1;
    box.app->OpenDocumentFile("https://example.com/");
    EXPECT_EQ(box.prompts.external, QStringList{"https://example.com/"});
    g_settings.BrowseExternally = 0;
    SetWebBrowserHooks({});

    // A file address is downloaded under a safe name into the download folder and opened.
    QStringList localFiles;
    box.prompts.download = [&](const QString&, const QString& file) {
        localFiles << file;
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image.save(file, "PNG");
    };
    const QString address = "https://example.com/img/../pics/x%20y.png?size=2#top";
    CDocument* doc = box.app->OpenDocumentFile(address);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Position(doc), kTplImage);
    ASSERT_EQ(localFiles.size(), 1);
    EXPECT_EQ(QFileInfo(localFiles[0]).fileName(), "x y.png");
    EXPECT_EQ(QFileInfo(localFiles[0]).path() + "/", orv::ToQString(GetTempSubFolder()));
    EXPECT_EQ(g_astrRecentlyUsed.value(0), address) << "the address, not the local file";
    // The same address again: the open frame, no second download.
    EXPECT_EQ(box.app->OpenDocumentFile(address), doc);
    EXPECT_EQ(box.prompts.downloads.size(), 1);
    // A failed download opens nothing.
    box.prompts.download = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(box.app->OpenDocumentFile("https://example.com/other.png"), nullptr);
}

// A document downloaded from a web server lives in the temporary folder, which is emptied at
// exit: its edits are saved where the user says, and the temporary file is in no recent list.
TEST_F(OpenDocumentTest, DownloadedDocumentsSaveElsewhere) {
    const QString served = apptest::Q(box.dir / "served");
    QDir().mkpath(served);
    box.File("served/c.cur", AppSandbox::CursorBytes(false));
    Png("served/pic.png");
    CLocalHttpServer server;
    ASSERT_NE(server.ServeFolder(served), 0);
    box.prompts.download = [](const QString& url, const QString& file) {
        return HttpDownloadToFile(url, file) == kDownloadOk;
    };

    const QString cursorUrl = server.Url("/c.cur");
    CDocument* cursor = box.app->OpenDocumentFile(cursorUrl);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(box.prompts.downloads, QStringList{cursorUrl});
    EXPECT_EQ(cursor->GetTitle(), "c.cur");
    EXPECT_TRUE(cursor->GetPathName().isEmpty());
    const QString png = server.Url("/pic.png");
    CDocument* image = box.app->OpenDocumentFile(png);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetPathName().isEmpty());
    EXPECT_EQ(g_astrRecentlyUsed, (QStringList{png, cursorUrl}));
    for (const int id : {33900, 33920, 33940, 33960})
        if (CMruFileList* list = box.app->MruManager().FindList(id)) {
            for (const QString& entry : list->Entries()) EXPECT_FALSE(IsPrivateTemporaryPath(entry)) << entry.toStdString();
        }
    // The same address again finds the open document.
    EXPECT_EQ(box.app->OpenDocumentFile(png), image);

    // File > Save of the edited cursor asks for a name and writes there.
    box.app->OpenDocumentFile(cursorUrl);
    cursor->SetModifiedFlag(true);
    const QString kept = apptest::Q(box.dir / "kept.cur");
    box.prompts.saveAsAnswer = kept;
    box.prompts.asked.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(ID_FILE_SAVE));
    ASSERT_FALSE(box.prompts.asked.isEmpty());
    EXPECT_TRUE(box.prompts.asked[0].startsWith("saveas:")) << box.prompts.asked[0].toStdString();
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_EQ(cursor->GetPathName(), kept);
    EXPECT_FALSE(cursor->IsModified());
    // Saved under a real name, it joins the recent files.
    EXPECT_TRUE(box.app->MruManager().FindList(33900)->Entries().contains(kept));
}

TEST(DownloadNameTest, OneSafeNameInTheFolder) {
    struct Case {
        QString url, name;
    };
    const Case cases[] = {
        {"https://example.com/a/b/pic.png", "pic.png"},
        {"https://example.com/pic.png?x=1/../../evil#frag/..", "pic.png"},
        {"https://example.com/a/%2E%2E", "download"},
        {"https://example.com/a/..%2F..%2Fetc%2Fpasswd", "passwd"},  // one name, whatever the path said
        {"https://example.com/a/x%5Cy.png", "download"},
        {"https://example.com/", "download"},
        {"https://example.com/a%00b.png", "download"},
        {"https://example.com/" + QString(300, 'a') + ".png", "download"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeDownloadName(c.url), c.name) << c.url.toStdString();

    orvtest::TempDir dir;
    const QString folder = apptest::Q(dir.path());
    EXPECT_EQ(UniqueDownloadPath(folder, "pic.png"), folder + "/pic.png");
    QFile(folder + "/pic.png").open(QIODevice::WriteOnly);
    EXPECT_EQ(UniqueDownloadPath(folder, "pic.png"), folder + "/pic (2).png");
    EXPECT_EQ(UniqueDownloadPath(folder, ".hidden"), folder + "/.hidden");
}

// Files a file-opening request opened go to the recent files, except from the librarian (only
// cursors and libraries then); all go to the Recently Used box.
TEST_F(OpenDocumentTest, RecentLists) {
    const QString image = Png("img.png");
    const QString cursor = box.CursorFile("c.cur");
    g_bOpenFromLibrarian = true;
    ASSERT_NE(box.app->OpenDocumentFile(image), nullptr);
    g_bOpenFromLibrarian = true;
    ASSERT_NE(box.app->OpenDocumentFile(cursor), nullptr);
    EXPECT_EQ(box.app->MruManager().FindList(33900)->Entries(), QStringList{cursor});
    EXPECT_EQ(g_astrRecentlyUsed, (QStringList{cursor, image}));

    const QString other = Png("other.png");
    ASSERT_NE(box.app->OpenDocumentFile(other), nullptr);
    EXPECT_EQ(box.app->MruManager().FindList(33900)->Entries(), (QStringList{other, cursor}));
    // Choosing a recent entry whose file is gone removes it.
    QFile::remove(cursor);
    box.app->DocManager().CloseAllDocuments();
    apptest::FlushDeletes();
    box.prompts.notFoundAnswer = kIdCancel;
    EXPECT_TRUE(box.Frame().RouteCommand(33901));
    EXPECT_EQ(box.app->MruManager().FindList(33900)->Entries(), QStringList{other});
}

TEST_F(OpenDocumentTest, TransferFiles) {
    const std::string folder = GetOvpsTransferFolder();
    ASSERT_FALSE(folder.empty());
    const uint8_t rgba[] = {255, 0, 0, 128, 0, 255, 0, 255};
    ASSERT_TRUE(WriteOvpsFile(folder + "ovps00001.ovp", 2, 1, 4, rgba));
    ASSERT_TRUE(WriteOvpsFile(folder + "stale.ovp", 2, 1, 4, rgba));
    box.prompts.transferAction = 1;
    // The window waits minimised; the transfer brings it back.
    box.Frame().showMinimized();
    // The heartbeat finds it after the first 30 ticks, on a multiple of 10.
    for (int k = 0; k < 39; ++k) box.Frame().OnTimer();
    EXPECT_TRUE(box.DocsAt(kTplImage).empty());
    box.Frame().OnTimer();
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_FALSE(box.Frame().isMinimized());
    EXPECT_FALSE(QFile::exists(orv::ToQString(folder + "ovps00001.ovp")));
    EXPECT_FALSE(QFile::exists(orv::ToQString(folder + "stale.ovp")));
    auto* doc = dynamic_cast<CDibDoc*>(box.DocsAt(kTplImage)[0]);
    ASSERT_NE(doc, nullptr);
    int alpha = 0;
    EXPECT_EQ(doc->m_dib.GetPixel(0, 0, &alpha), 0x0000FFu);
    EXPECT_EQ(alpha, 128);

    // A transfer file opened from elsewhere is read but left where it is.
    const QString elsewhere = box.File("mine.ovp");
    ASSERT_TRUE(WriteOvpsFile(orv::QStringToPath(elsewhere), 2, 1, 4, rgba));
    box.app->OpenDocumentFile(elsewhere);
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 2u);

    // With ShowTransferOptions off every image becomes a cursor project (posted File > New).
    g_settings.ShowTransferOptions = 0;
    g_settings.ChooseInitialCursorType = 0;
    box.prompts.asked.clear();
    box.app->OpenDocumentFile(elsewhere);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.prompts.asked.isEmpty());
    EXPECT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    EXPECT_TRUE(g_dibNewProjectSource.IsEmpty()) << "the hand-over is cleared after use";

    // The type of a transferred image is asked with the transfer's own dialog (1492), even where
    // the editor installed its project chooser; its answer makes the project.
    g_settings.ChooseInitialCursorType = 1;
    NewProjectDialogHooks hooks = GetNewProjectDialogHooks();
    bool chooserShown = false;
    hooks.chooseProjectType = [&](int&, bool&) { return chooserShown = true; };
    SetNewProjectDialogHooks(hooks);
    std::vector<int> dialogs;
    SetModalDialogHook([&](CVtDialog& dlg) {
        dialogs.push_back(dlg.GetTemplateId());
        dlg.CheckDlgButton(5867, 0);
        dlg.CheckDlgButton(5868, 1);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    box.app->OpenDocumentFile(elsewhere);
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    hooks.chooseProjectType = {};
    SetNewProjectDialogHooks(hooks);
    EXPECT_EQ(dialogs, std::vector<int>{1492});
    EXPECT_FALSE(chooserShown);
    EXPECT_EQ(box.DocsAt(kTplAnimatedCursor).size(), 1u);
}

// A project from a numbered template of the program's "Templates" folder: the template is kept
// for the File > New it posts; a missing or broken description is told.
TEST_F(OpenDocumentTest, ProjectTemplatesAreLoadedOrTheirFaultTold) {
    const auto description = [](int ref, int x) {
        return QByteArray::fromStdString("<TEMPLATE>\n<REF>" + std::to_string(ref) +
                                         "</REF>\n<NAME>Set</NAME>\n<TYPE>Icon</TYPE>\n<TARGET_OS>Windows</TARGET_OS>\n"
                                         "<FORMAT><WIDTH>16</WIDTH><HEIGHT>16</HEIGHT><BPP>32</BPP><COMPRESSION>png"
                                         "</COMPRESSION><X_POS>" +
                                         std::to_string(x) + "</X_POS><Y_POS>0</Y_POS></FORMAT>\n</TEMPLATE>\n");
    };
    box.File("bin/Templates/good.xml", description(12, 0));
    const QString broken = box.File("bin/Templates/broken.xml", description(13, 30));  // past the picture
    EXPECT_FALSE(box.app->LoadProjectTemplates(99, CreateDib(32, 32, 32)));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("Template 099")) << box.prompts.messages[0].toStdString();
    EXPECT_FALSE(box.app->LoadProjectTemplates(13, CreateDib(32, 32, 32)));
    ASSERT_EQ(box.prompts.messages.size(), 2);
    EXPECT_TRUE(box.prompts.messages[1].contains("Template 013")) << box.prompts.messages[1].toStdString();
    EXPECT_TRUE(box.prompts.messages[1].contains(broken));
    EXPECT_EQ(box.app->TakePendingProjectTemplate(), nullptr);

    EXPECT_TRUE(box.app->LoadProjectTemplates(12, CreateDib(32, 32, 32)));
    std::unique_ptr<CSlTemplate> kept = box.app->TakePendingProjectTemplate();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetFormatCount(), 1);
    EXPECT_EQ(box.prompts.messages.size(), 2);
}
