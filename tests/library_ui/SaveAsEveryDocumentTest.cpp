// Save As of every kind of document through the real save dialog: with "Remember folder during
// Save As" each one starts in the remembered folder, proposes its own name with one extension,
// and the folder the user saves in becomes the next one's start. Export as a library keeps the
// folder browsed to, also when the export is cancelled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "LibraryUiTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "editor/CursorEditorKinds.h"
#include "platform/ProfileStore.h"
#include "settings/AppSettings.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

constexpr int kCmdSaveAs = 57604, kCmdNewImageProject = 33346, kCmdSelectAll = 33149, kCmdExportAsLibrary = 32886;

struct RealSaveDialogs : ScriptedLibraryPrompts {
    bool SaveFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return CLibraryPrompts::SaveFileName(path, caption, filter, ext);
    }
    bool ExportFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return CLibraryPrompts::ExportFileName(path, caption, filter, ext);
    }
};

class SaveAsEveryDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& folder : {own, remembered}) QDir().mkpath(folder);
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "UseGlobalSaveDir", rememberFolder);
            store.WriteProfileString("folders", "CurrentSaveDirectory", remembered);
        }
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
        // The new image project's dialog gets a name typed; other dialogs close as Escape closes them.
        SetModalDialogHook([](CVtDialog& dlg) {
            auto* name = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5291));
            if (dlg.GetTemplateId() != 1500 || !name) return static_cast<QDialog&>(dlg).reject();
            name->setFocus();
            name->selectAll();
            name->insert(QStringLiteral("kname"));
            dlg.OnCommand(IDOK, BN_CLICKED, dlg.GetDlgItem(IDOK));
        });
        SetLibraryPrompts(&libraryPrompts);
        SetPrompts(&prompts);
        box.Frame().show();
    }
    void TearDown() override {
        SetPrompts(&box.prompts);
        SetLibraryPrompts(&box.libPrompts);
    }
    QString Folder(const std::string& name) { return apptest::Q(box.dir / name); }
    LibrarySandbox box;
    RealSaveDialogs libraryPrompts;
    apptest::RealCursorSaveDialog prompts;
    const QString own = Folder("own"), remembered = Folder("remembered");
    int rememberFolder = 1;  // "Remember folder during Save As"
};

// The same without "Remember folder during Save As".
class SaveAsOwnFolderTest : public SaveAsEveryDocumentTest {
protected:
    SaveAsOwnFolderTest() { rememberFolder = 0; }
};

// A document saved under a new name in another folder, then another document saved elsewhere,
// then the first one's Save As again: it starts in the folder the setting names, the
// remembered one when set, else the document's own, the one it was renamed into.
void SaveAsAfterRenameStartsByOneRule(LibrarySandbox& box, const QString& own, bool remember) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(own + "/pic.png"));
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_Indexed8).save(own + "/pic8.bmp"));
    const QString program = own + "/tools.dll";
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(program), orv::GroupPointers(Named({"a"}))).ok());
    const QString other = apptest::Q(box.dir / "other/pic.png");
    QDir().mkpath(QFileInfo(other).absolutePath());
    ASSERT_TRUE(picture.save(other));
    const QString paths[] = {own + "/pic.png", own + "/pic8.bmp", box.CursorFile("own/arrow.cur"),
                             box.Library("own/lib.cul", Named({"a"})), program};
    int n = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString renamed = apptest::Q(box.dir / ("renamed" + std::to_string(n)));
        const QString elsewhere = apptest::Q(box.dir / ("elsewhere" + std::to_string(n)));
        ++n;
        for (const QString& folder : {renamed, elsewhere}) QDir().mkpath(folder);
        const QString name = QFileInfo(path).fileName();
        ASSERT_NE(box.app->OpenDocumentFile(path), nullptr);
        apptest::AnswerSaveDialog(renamed + "/" + name);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        ASSERT_TRUE(QFileInfo::exists(renamed + "/" + name));
        ASSERT_NE(box.app->OpenDocumentFile(other), nullptr);
        apptest::AnswerSaveDialog(elsewhere + "/pic.png");
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        ASSERT_TRUE(QFileInfo::exists(elsewhere + "/pic.png"));
        // Back to the renamed document (opening its file again shows its window).
        ASSERT_NE(box.app->OpenDocumentFile(renamed + "/" + name), nullptr);
        QString folder;
        apptest::AnswerSaveDialog("again-" + name, 0, nullptr, &folder);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_EQ(folder, remember ? elsewhere : renamed);
        // The other picture is opened afresh from its own folder for the next kind.
        box.app->DocManager().CloseAllDocuments();
    }
}

}  // namespace

TEST_F(SaveAsEveryDocumentTest, AfterARenameSaveAsStartsInTheRememberedFolder) {
    SaveAsAfterRenameStartsByOneRule(box, own, true);
}

TEST_F(SaveAsOwnFolderTest, AfterARenameSaveAsStartsInTheDocumentsNewFolder) {
    SaveAsAfterRenameStartsByOneRule(box, own, false);
}

TEST_F(SaveAsEveryDocumentTest, EachStartsInTheRememberedFolderAndRemembersTheNext) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString png = own + "/pic.png";
    ASSERT_TRUE(picture.save(png));
    const QString library = box.Library("own/lib.cul", Named({"a"}));
    const QString cursor = box.CursorFile("own/arrow.cur");
    const QString image8 = own + "/pic8.bmp";
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_Indexed8).save(image8));
    const QString program = own + "/tools.dll";
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(program), orv::GroupPointers(Named({"a"}))).ok());

    struct Case {
        std::function<bool()> open;
        const char* proposed;
        const char* typed;
        const char* written;
    };
    auto opens = [this](const QString& path) { return [this, path] { return box.app->OpenDocumentFile(path) != nullptr; }; };
    const Case cases[] = {
        {opens(library), "lib.cul", "lib2.cul", "lib2.cul"},
        {opens(cursor), "arrow.cur", "arrow2.cur", "arrow2.cur"},
        {opens(png), "pic.png", "pic2.png", "pic2.png"},
        {opens(image8), "pic8.bmp", "pic3", "pic3.bmp"},
        // The name typed in the new project's dialog is the one proposed.
        {[this] { return apptest::ChooseMenuCommand(box.Frame(), kCmdNewImageProject); }, "kname.vio", "project",
         "project.vio"},
        {opens(program), "tools.dll", "tools2.dll", "tools2.dll"},
    };
    QString start = remembered;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(c.open());
        // The first typed name goes where the dialog starts; each later one into a new folder.
        const QString to = n == 0 ? QString() : Folder("to" + std::to_string(n));
        if (!to.isEmpty()) QDir().mkpath(to);
        QString folder, shown;
        apptest::AnswerSaveDialog(to.isEmpty() ? QString::fromLatin1(c.typed) : to + "/" + c.typed, 0, nullptr, &folder,
                                  &shown);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_EQ(folder, start);
        EXPECT_EQ(shown, QString::fromLatin1(c.proposed));
        EXPECT_TRUE(QFileInfo::exists((to.isEmpty() ? start : to) + "/" + c.written));
        if (!to.isEmpty()) start = to;
        ++n;
    }
    EXPECT_EQ(g_settings.CurrentSaveDirectory, start);
    EXPECT_EQ(QDir(own).entryList(QDir::Files).size(), 5) << "nothing saved beside the originals";
}

// A Save As that fails writes nothing and leaves the remembered folder as it was, in every kind
// of document: the next save dialog starts there again.
TEST_F(SaveAsEveryDocumentTest, FailedSaveAsKeepsTheRememberedFolder) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString png = own + "/pic.png";
    ASSERT_TRUE(picture.save(png));
    const QString program = own + "/tools.dll";
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(program), orv::GroupPointers(Named({"a"}))).ok());
    const QString paths[] = {box.Library("own/lib.cul", Named({"a"})), box.CursorFile("own/arrow.cur"), png, program};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NE(box.app->OpenDocumentFile(path), nullptr);
        const QString refused = "/sys/" + QFileInfo(path).fileName();
        apptest::AnswerSaveDialog(refused);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_FALSE(QFileInfo::exists(refused));
        EXPECT_EQ(g_settings.CurrentSaveDirectory, remembered);
        QString folder;
        apptest::AnswerSaveDialog(QFileInfo(path).fileName(), 0, nullptr, &folder);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_EQ(folder, remembered);
        EXPECT_TRUE(QFileInfo::exists(remembered + "/" + QFileInfo(path).fileName()));
    }
}

// Export as a library starts in the export folder; the folder browsed to is kept whatever the
// answer, Cancel included.
TEST_F(SaveAsEveryDocumentTest, ExportAsLibraryKeepsTheFolderBrowsedTo) {
    const QString browsed = Folder("browsed");
    QDir().mkpath(browsed);
    g_settings.CurrentExportDirectory = own;
    ASSERT_NE(box.Open(box.Library("lib.cul", Named({"a", "b"}))), nullptr);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSelectAll));
    QString startedIn;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&startedIn, browsed, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        startedIn = dialog->directory().absolutePath();
        dialog->setDirectory(browsed);
        dialog->reject();
    });
    poll->start(10);
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdExportAsLibrary));
    EXPECT_EQ(startedIn, own);
    EXPECT_EQ(g_settings.CurrentExportDirectory, browsed);
    EXPECT_TRUE(QDir(browsed).entryList(QDir::Files).isEmpty());
}
