// A save name that is only an extension (".cul") names no file the user could open again: the
// save dialog refuses it, as it refuses other names it cannot save under, and stays open for
// another name. Libraries, cursors and pictures alike, typed into the real save dialog.

#include <gtest/gtest.h>

#include <QDir>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "settings/AppTexts.h"

using namespace libuitest;

namespace {

constexpr int kCmdSaveAs = 57604;

struct RealSaveDialogs : ScriptedLibraryPrompts {
    bool SaveFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return CLibraryPrompts::SaveFileName(path, caption, filter, ext);
    }
};

struct RealCursorSaveDialog : apptest::ScriptedPrompts {
    bool SaveCursorAs(QString& path, uint32_t caption, uint32_t filter, const QString& ext) override {
        return CAppPrompts::SaveCursorAs(path, caption, filter, ext);
    }
};

}  // namespace

TEST(OnlyExtensionNames, SaveDialogRefusesThem) {
    LibrarySandbox box;
    RealSaveDialogs libraryPrompts;
    RealCursorSaveDialog prompts;
    ASSERT_TRUE(box.StartQuiet());
    SetLibraryPrompts(&libraryPrompts);
    SetPrompts(&prompts);
    box.Frame().show();
    const QString folder = apptest::Q(box.dir / "saved");
    QDir().mkpath(folder);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString png = apptest::Q(box.dir / "picture.png");
    ASSERT_TRUE(picture.save(png));

    struct Case {
        QString source;
        const char* typed;  // refused
        int row;            // the type chosen in the dialog (0: as proposed)
        const char* then;   // accepted
    };
    const Case cases[] = {
        {box.Library("lib.cul", Named({"a"})), ".cul", 0, "lib2.cul"},
        {box.CursorFile("arrow.cur"), ".cur", 0, "arrow2.cur"},
        {png, ".png", 1, "picture2.bmp"},  // the BMP type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NE(box.app->OpenDocumentFile(c.source), nullptr);
        box.prompts.messages.clear();
        prompts.messages.clear();
        apptest::AnswerSaveDialogInTurn({folder + "/" + c.typed, folder + "/" + c.then}, c.row);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_EQ(box.prompts.messages + prompts.messages, QStringList{AppText(55486)});
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{c.then});
        QFile::remove(folder + "/" + c.then);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
    SetPrompts(&box.prompts);
    SetLibraryPrompts(&box.libPrompts);
}
