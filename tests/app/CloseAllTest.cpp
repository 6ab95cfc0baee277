#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/ShellView.h"
#include "platform/ProfileStore.h"
#include "platform/View.h"
#include "platform/core/Archive.h"

#include <unistd.h>

using apptest::AppSandbox;

namespace {

QStringList g_saveAs;  // documents that were asked for a new name
QString g_saveAsAnswer;

class EditDoc : public CDocument {
public:
    std::string text = "edited";
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << text;
        else ar >> text;
    }

protected:
    bool PromptSaveFileName(QString& path) override {
        g_saveAs << GetTitle();
        if (g_saveAsAnswer.isEmpty()) return false;
        path = g_saveAsAnswer;
        return true;
    }
};

class EditView : public CView, public CShellView {
public:
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::staticCursor; }
};

class CloseAllTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDocumentKind(kTplStaticCursor, {[] { return new EditDoc; }, [] { return new EditView; }, {}});
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        ASSERT_TRUE(box.Start());
        g_saveAs.clear();
        g_saveAsAnswer.clear();
    }
    void TearDown() override {
        box.Stop();
        RegisterDocumentKind(kTplStaticCursor, {});
    }
    // A modified document; with a name, its file is written first.
    CDocument* Modified(const std::string& name, bool readOnly = false) {
        if (!name.empty()) {
            CArchive ar(CArchive::store);
            ar << std::string("saved");
            ar.SaveToFile(box.dir / name);
        }
        CDocument* doc = name.empty() ? box.app->OpenTemplate(kTplStaticCursor)
                                      : box.app->OpenTemplate(kTplStaticCursor, apptest::Q(box.dir / name));
        EXPECT_NE(doc, nullptr);
        static_cast<EditDoc*>(doc)->text = "edited";
        doc->SetModifiedFlag(true);
        if (readOnly) QFile::setPermissions(apptest::Q(box.dir / name), QFile::ReadOwner);
        return doc;
    }
    int Open() {
        apptest::FlushDeletes();
        return static_cast<int>(box.DocsAt(kTplStaticCursor).size());
    }
    AppSandbox box;
};

}  // namespace

// The titled document is asked about first, then the untitled one goes through Save As.
TEST_F(CloseAllTest, AsksTitledThenSavesUntitled) {
    Modified("");
    CDocument* titled = Modified("a.cur");
    box.prompts.saveAnswer = kIdNo;
    g_saveAsAnswer = apptest::Q(box.dir / "untitled.cur");
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(box.prompts.asked, QStringList{"save:" + titled->GetPathName()});
    EXPECT_EQ(g_saveAs.size(), 1);
    EXPECT_TRUE(QFile::exists(apptest::Q(box.dir / "untitled.cur")));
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
    g_saveAsAnswer.clear();  // Save As cancelled
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(Open(), 2);
}

// A modified document whose file went read-only or missing is never closed unasked: it gets the
// question, and Yes saves it under a new name.
TEST_F(CloseAllTest, ReadOnlyAndMissingFilesAreAsked) {
    if (::geteuid() == 0) GTEST_SKIP() << "read-only files are writable with these rights";
    CDocument* readOnly = Modified("ro.cur", true);
    CDocument* missing = Modified("gone.cur");
    QFile::remove(apptest::Q(box.dir / "gone.cur"));
    box.prompts.saveAnswer = kIdYes;
    g_saveAsAnswer = apptest::Q(box.dir / "copy.cur");
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(box.prompts.asked.size(), 2);
    EXPECT_EQ(g_saveAs.size(), 2);
    (void)readOnly;
    (void)missing;
}

TEST_F(CloseAllTest, MissingFileIsAskedEvenWithRootRights) {
    CDocument* missing = Modified("gone.cur");
    const QString path = missing->GetPathName();
    QFile::remove(path);
    box.prompts.saveAnswer = kIdYes;
    g_saveAsAnswer = apptest::Q(box.dir / "elsewhere.cur");
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(box.prompts.asked, QStringList{"save:" + path});
    EXPECT_EQ(g_saveAs.size(), 1) << "saved under a chosen name";
    EXPECT_TRUE(QFile::exists(apptest::Q(box.dir / "elsewhere.cur")));
    EXPECT_EQ(Open(), 0);
}

TEST_F(CloseAllTest, SaveAllSavesWithoutClosing) {
    CDocument* titled = Modified("a.cur");
    Modified("");
    g_saveAsAnswer = apptest::Q(box.dir / "new.cur");
    EXPECT_TRUE(box.app->OnFileSaveAll());
    EXPECT_TRUE(box.prompts.asked.isEmpty());
    EXPECT_FALSE(titled->IsModified());
    EXPECT_EQ(Open(), 2);
    CArchive ar(CArchive::load, orvtest::ReadAll(box.dir / "a.cur"));
    std::string text;
    ar >> text;
    EXPECT_EQ(text, "edited");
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
