#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/CursorDocumentKinds.h"
#include "bars/MruFileManager.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"
#include "platform/ProfileStore.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using apptest::AppSandbox;

namespace {

class CursorDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        }
        ASSERT_TRUE(box.Start());
    }
    int CursorFormats(const QString& path) {
        IconImageList images;
        return ReadCurIcoFile(orv::QStringToPath(path), images) ? static_cast<int>(images.size()) : -1;
    }
    AppSandbox box;
};

}  // namespace

// Cursor files open in the cursor document with their formats, a
// file that is no cursor says so and opens nothing.
TEST_F(CursorDocumentsTest, OpenFilesGiveTheCursorDocument) {
    auto* cur = dynamic_cast<CCursorDoc*>(box.app->OpenDocumentFile(box.CursorFile("arrow.cur")));
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(box.PositionOf(cur), kTplStaticCursor);
    EXPECT_FALSE(cur->IsAnimatedCursor());
    ASSERT_EQ(cur->GetImageCount(), 2);
    EXPECT_EQ(cur->GetImage(0)->m_nWidth, 32);
    EXPECT_EQ(cur->GetImage(1)->m_nWidth, 16);
    EXPECT_FALSE(cur->IsModified());
    ASSERT_NE(cur->GetFirstView(), nullptr);

    auto* ani = dynamic_cast<CCursorDoc*>(box.app->OpenDocumentFile(box.CursorFile("busy.ani")));
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(box.PositionOf(ani), kTplAnimatedCursor);
    EXPECT_TRUE(ani->IsAnimatedCursor());
    EXPECT_EQ(ani->GetImageCount(), 2);
    EXPECT_TRUE(box.prompts.messages.isEmpty());

    EXPECT_EQ(box.app->OpenDocumentFile(box.File("broken.cur", "not a cursor")), nullptr);
    EXPECT_EQ(box.prompts.messages.size(), 1) << "the load error";
}

// Save All rewrites a cursor in place; Close All saves an untitled cursor under the name the
// shell's prompts give, asking before it replaces a file.
TEST_F(CursorDocumentsTest, SavingAsksThroughTheShell) {
    const QString path = box.CursorFile("arrow.cur");
    CDocument* titled = box.app->OpenDocumentFile(path);
    ASSERT_NE(titled, nullptr);
    QFile::resize(path, 0);
    box.AnswerYesToChangedFiles();
    titled->SetModifiedFlag(true);
    EXPECT_TRUE(box.app->OnFileSaveAll());
    EXPECT_TRUE(box.prompts.asked.isEmpty());
    EXPECT_FALSE(titled->IsModified());
    EXPECT_EQ(CursorFormats(path), 2);

    CDocument* untitled = box.app->OpenTemplate(kTplStaticCursor);
    ASSERT_NE(untitled, nullptr);
    untitled->SetModifiedFlag(true);
    box.prompts.saveAnswer = kIdYes;
    box.prompts.saveAsAnswer = path;  // an existing file: the overwrite question comes first
    box.prompts.overwriteAnswer = kIdCancel;
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(box.prompts.asked.size(), 3);
    EXPECT_TRUE(box.prompts.asked.value(0).startsWith("save:"));
    EXPECT_TRUE(box.prompts.asked.value(2).startsWith("overwrite:")) << box.prompts.asked.join(" ").toStdString();
    EXPECT_EQ(CursorFormats(path), 2) << "left alone";

    box.prompts.asked.clear();
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "new.cur");
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(box.prompts.asked.size(), 2);
    EXPECT_TRUE(box.prompts.asked.value(1).startsWith("saveas:"));
    EXPECT_EQ(CursorFormats(box.prompts.saveAsAnswer), 1) << "the new project's one format";
    EXPECT_EQ(box.app->MruManager().FindList(33900)->Entries().value(0), box.prompts.saveAsAnswer);
    apptest::FlushDeletes();
    EXPECT_EQ(box.OpenCount(), 0);
}

// Save As through the program's own save dialog with typed names: both kinds are offered and the
// typed extension decides the kind written; a name without extension takes the document's own; a
// picture's extension or a folder that does not exist is refused and the dialog stays open.
TEST_F(CursorDocumentsTest, SaveAsWritesTheKindTheTypedNameSays) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    struct Case {
        const char* source;
        QStringList typed;
        const char* written;
        bool animated;
        int refusals;
        int formats;
    };
    // busy.ani's two frames are both 32x32 RGB/A: as a static cursor it keeps one of them.
    const Case cases[] = {
        {"arrow.cur", {"x.ani"}, "x.ani", true, 0, 2},
        {"busy.ani", {"y.cur"}, "y.cur", false, 0, 1},
        {"arrow.cur", {"z"}, "z.cur", false, 0, 2},
        {"busy.ani", {"w.png", "nowhere/w.ani", "w.ANI"}, "w.ANI", true, 2, 2},
    };
    // Yes to the question about the images a static cursor leaves out; refusals are counted apart.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        return (style & 0x0F) == MB_YESNO ? kIdYes : kIdOk;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        auto* doc = dynamic_cast<CCursorDoc*>(box.app->OpenDocumentFile(box.CursorFile(c.source)));
        ASSERT_NE(doc, nullptr);
        QStringList typed;
        for (const QString& name : c.typed) typed << apptest::Q(box.dir / name.toStdString());
        QStringList filters;
        prompts.messages.clear();
        apptest::AnswerSaveDialogInTurn(typed, 0, &filters);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57604));
        EXPECT_EQ(filters.size(), 2) << filters.join(" | ").toStdString();
        EXPECT_EQ(prompts.messages.size(), c.refusals) << prompts.messages.join(" | ").toStdString();
        const QString written = apptest::Q(box.dir / c.written);
        EXPECT_EQ(doc->GetPathName(), written);
        EXPECT_EQ(doc->IsAnimatedCursor(), c.animated);
        EXPECT_FALSE(QFileInfo::exists(apptest::Q(box.dir / "w.png")));
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        auto* reread = dynamic_cast<CCursorDoc*>(box.app->OpenDocumentFile(written));
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->IsAnimatedCursor(), c.animated);
        EXPECT_EQ(reread->GetImageCount(), c.formats) << "one frame per format, or one image per size and depth";
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
    SetPrompts(&box.prompts);
}

// A downloaded document is offered under its own name once: an address typed into the Recently
// Used box and Enter download it, and Ctrl+S proposes busy.ani (not busy.ani.ani) and writes the
// name typed, which the box then shows in place of the address.
TEST_F(CursorDocumentsTest, DownloadsAreOfferedUnderTheirOwnName) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    QByteArray png;
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The download writes what the address names.
    prompts.download = [&png](const QString& url, const QString& file) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return false;
        out.write(url.endsWith(".png") ? png : AppSandbox::CursorBytes(url.endsWith(".ani")));
        return true;
    };
    box.Frame().show();
    QComboBox* combo = box.Frame().RecentlyUsedBox();
    ASSERT_NE(combo, nullptr);
    for (const char* name : {"busy.ani", "arrow.cur", "pic.png"}) {
        SCOPED_TRACE(name);
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        QLineEdit* edit = combo->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Delete);
        QTest::keyClicks(focus, QStringLiteral("http://127.0.0.1:9/") + name);
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(prompts.downloads.size(), 1);
        prompts.downloads.clear();
        // The Recently Used box names the address until the document is saved as a file.
        box.Frame().UpdateUiOnTimer();
        EXPECT_EQ(edit->text(), QStringLiteral("http://127.0.0.1:9/") + name);
        QString proposed;
        const QString kept = apptest::Q(box.dir / (std::string("kept_") + name));
        apptest::AnswerSaveDialog(kept, 0, nullptr, nullptr, &proposed);
        focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(proposed, QString::fromLatin1(name));
        EXPECT_TRUE(QFileInfo::exists(kept));
        box.Frame().UpdateUiOnTimer();
        EXPECT_EQ(edit->text(), kept);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
    SetPrompts(&box.prompts);
}

// A new project titled like a path: Ctrl+S's Save As opens in the folder it would open in for any
// new project and proposes the title's name, never a folder worked out from the title.
TEST_F(CursorDocumentsTest, ATitleIsNeverAPath) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    const QString open = apptest::Q(box.dir / "open here");
    QDir().mkpath(open);
    g_settings.CurrentOpenDirectory = open;
    g_settings.UseGlobalSaveDir = false;
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    CDocument* doc = box.app->DocManager().GetTemplate(kTplStaticCursor)->OpenDocumentFile(QString(), true);
    ASSERT_NE(doc, nullptr);
    doc->SetTitle(QStringLiteral("../../projesc"));
    doc->GetFirstView()->setFocus();
    QString folder, proposed;
    const QString kept = apptest::Q(box.dir / "kept.cur");
    apptest::AnswerSaveDialog(kept, 0, nullptr, &folder, &proposed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(folder, open);
    EXPECT_EQ(proposed, QStringLiteral("projesc.cur"));
    EXPECT_TRUE(QFileInfo::exists(kept));
    box.app->OnFileCloseAll();
    apptest::FlushDeletes();
    SetPrompts(&box.prompts);
}
