#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "cursor/CurIcoFile.h"
#include "platform/ProfileStore.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <string>

using apptest::AppSandbox;

namespace {

class CloseAllTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        ASSERT_TRUE(box.Start());
    }
    void TearDown() override { box.Stop(); }
    // A modified cursor document; with a name, its file is written first.
    CDocument* Modified(const std::string& name) {
        if (!name.empty()) box.CursorFile(name);
        CDocument* doc = name.empty() ? box.app->OpenTemplate(kTplStaticCursor)
                                      : box.app->OpenTemplate(kTplStaticCursor, apptest::Q(box.dir / name));
        EXPECT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        return doc;
    }
    // The questions of one kind ("save:", "saveas:") in their order.
    QStringList Asked(const QString& kind) const { return box.prompts.asked.filter(QRegularExpression("^" + kind)); }
    int Open() {
        apptest::FlushDeletes();
        return static_cast<int>(box.DocsAt(kTplStaticCursor).size());
    }
    int CursorFormats(const std::string& name) {
        IconImageList images;
        return ReadCurIcoFile(box.dir / name, images) ? static_cast<int>(images.size()) : -1;
    }
    AppSandbox box;
};

}  // namespace

// The titled document is asked about first, then the untitled one goes through Save As.
TEST_F(CloseAllTest, AsksTitledThenSavesUntitled) {
    Modified("");
    CDocument* titled = Modified("a.cur");
    box.prompts.saveAnswer = kIdNo;
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "untitled.cur");
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(Asked("save:"), QStringList{"save:" + titled->GetPathName()});
    EXPECT_EQ(Asked("saveas:").size(), 1);
    EXPECT_EQ(box.prompts.asked.value(0), "save:" + titled->GetPathName()) << "the titled one first";
    EXPECT_EQ(CursorFormats("untitled.cur"), 1);
    EXPECT_EQ(Open(), 0);
}

// Cancel, or a failed save, closes nothing.
TEST_F(CloseAllTest, CancelClosesNothing) {
    Modified("a.cur");
    Modified("");
    box.prompts.saveAnswer = kIdCancel;
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(Open(), 2);
    box.prompts.saveAnswer = kIdNo;
    box.prompts.saveAsAnswer.clear();  // Save As cancelled
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(Open(), 2);
}

// A modified document whose file went read-only or missing is never closed unasked: it gets the
// question, and Yes saves it under a new name.
TEST_F(CloseAllTest, ReadOnlyAndMissingFilesAreAsked) {
    CDocument* readOnly = Modified("ro/ro.cur");
    CDocument* missing = Modified("gone.cur");
    QFile::remove(apptest::Q(box.dir / "gone.cur"));
    orvtest::ReadOnlyFolder guard(box.dir / "ro", {box.dir / "ro" / "ro.cur"});
    ASSERT_TRUE(guard.ok()) << "the folder could not be made read-only: " << std::strerror(errno);
    ASSERT_FALSE(QFileInfo(readOnly->GetPathName()).isWritable());
    box.prompts.saveAnswer = kIdYes;
    // Each is saved under a chosen name: the second replaces the first's copy.
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "copy.cur");
    box.prompts.overwriteAnswer = kIdYes;
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(Asked("save:").size(), 2);
    EXPECT_EQ(Asked("saveas:").size(), 2);
    EXPECT_EQ(CursorFormats("copy.cur"), 2);
    EXPECT_EQ(CursorFormats("ro/ro.cur"), 2) << "the read-only file is as it was";
    (void)missing;
}

TEST_F(CloseAllTest, MissingFileIsAskedEvenWithRootRights) {
    CDocument* missing = Modified("gone.cur");
    const QString path = missing->GetPathName();
    QFile::remove(path);
    box.prompts.saveAnswer = kIdYes;
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "elsewhere.cur");
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(Asked("save:"), QStringList{"save:" + path});
    EXPECT_EQ(Asked("saveas:").size(), 1) << "saved under a chosen name";
    EXPECT_EQ(CursorFormats("elsewhere.cur"), 2);
    EXPECT_EQ(Open(), 0);
}

TEST_F(CloseAllTest, SaveAllSavesWithoutClosing) {
    CDocument* titled = Modified("a.cur");
    QFile::resize(apptest::Q(box.dir / "a.cur"), 0);  // so that the save shows
    Modified("");
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "new.cur");
    EXPECT_TRUE(box.app->OnFileSaveAll());
    EXPECT_TRUE(Asked("save:").isEmpty());
    EXPECT_EQ(Asked("saveas:").size(), 1) << "the untitled one only";
    EXPECT_FALSE(titled->IsModified());
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(CursorFormats("a.cur"), 2);
    EXPECT_EQ(CursorFormats("new.cur"), 1);
}

// Closing the main window asks about every modified document; Cancel keeps the program running.
TEST_F(CloseAllTest, ClosingTheWindowAsks) {
    Modified("");
    box.prompts.saveAnswer = kIdCancel;
    box.Frame().close();
    EXPECT_TRUE(box.Frame().isVisible());
    EXPECT_EQ(Open(), 1);
    box.prompts.saveAnswer = kIdNo;
    box.Frame().close();
    EXPECT_FALSE(box.Frame().isVisible());
}
