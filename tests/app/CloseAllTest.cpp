#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "common/SmallDisk.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "cursor/CurIcoFile.h"
#include "platform/ProfileStore.h"
#include "platform/RunningJob.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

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
    void TearDown() override {
        SetModalDialogHook({});
        SetPrompts(&box.prompts);
        box.Stop();
    }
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

// The titled document is asked about first, then the untitled one, which Yes saves through Save As.
TEST_F(CloseAllTest, AsksTitledThenUntitled) {
    CDocument* untitled = Modified("");
    CDocument* titled = Modified("a.cur");
    box.prompts.saveAnswer = kIdYes;
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "untitled.cur");
    const QString untitledName = untitled->GetTitle();
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(Asked("save:"), (QStringList{"save:" + titled->GetPathName(), "save:" + untitledName}))
        << "the titled one first";
    EXPECT_EQ(Asked("saveas:").size(), 1);
    EXPECT_EQ(CursorFormats("untitled.cur"), 1);
    EXPECT_EQ(Open(), 0);
}

// File > Close All on the menu bar asks "Save Changes?" once for a modified cursor, as closing
// it by itself does, whatever it came from; the answer is clicked in the real dialog. Yes saves
// (a new cursor through the save dialog, a cursor created by File > Open under its chosen name
// without asking again), No closes without saving, Cancel closes nothing.
TEST_F(CloseAllTest, FileCloseAllAsksEachModifiedCursorOnce) {
    struct RealQuestions : apptest::ScriptedPrompts {
        int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
        bool SaveCursorAs(QString& path, uint32_t caption, uint32_t filter, const QString& ext) override {
            asked << "saveas:" + path;
            return CAppPrompts::SaveCursorAs(path, caption, filter, ext);
        }
    } prompts;
    prompts.notFoundAnswer = kIdOk;  // File > Open of a missing name creates the cursor
    SetPrompts(&prompts);
    box.Frame().show();
    enum Source { fresh, file, missingName };
    struct Case {
        Source source;
        int answer;
        const char* written;  // the file the answer leaves written, or empty
        bool savedAs;         // the save dialog was shown
    };
    const Case cases[] = {
        {fresh, kIdYes, "named.cur", true},  {fresh, kIdNo, "", false},        {fresh, kIdCancel, "", false},
        {file, kIdYes, "a.cur", false},      {file, kIdNo, "", false},         {file, kIdCancel, "", false},
        {missingName, kIdYes, "typed.cur", false}, {missingName, kIdNo, "", false}, {missingName, kIdCancel, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << ", answer " << c.answer);
        prompts.asked.clear();
        QFile::remove(apptest::Q(box.dir / "named.cur"));
        QFile::remove(apptest::Q(box.dir / "typed.cur"));
        // A cursor made for a missing name asks its type first: static.
        SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); });
        CDocument* doc = nullptr;
        if (c.source == fresh) doc = box.app->OpenTemplate(kTplStaticCursor);
        if (c.source == file) doc = box.app->OpenDocumentFile(box.CursorFile("a.cur"));
        if (c.source == missingName) doc = box.app->OpenDocumentFile(apptest::Q(box.dir / "typed.cur"));
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        if (c.source == file) QFile::resize(doc->GetPathName(), 0);  // so that a save shows
        box.AnswerYesToChangedFiles();
        const QString name = doc->GetPathName().isEmpty() ? doc->GetTitle() : doc->GetPathName();
        QStringList shown;
        SetModalDialogHook([&](CVtDialog& d) {
            shown << QStringLiteral("%1:%2").arg(d.GetTemplateId()).arg(d.GetDlgItemText(5513));
            QTest::mouseClick(d.GetDlgItem(c.answer), Qt::LeftButton);
        });
        if (c.savedAs) apptest::AnswerSaveDialog(apptest::Q(box.dir / "named.cur"));
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33371));
        SetModalDialogHook({});
        EXPECT_EQ(shown, QStringList{"1229:" + name}) << "asked once";
        EXPECT_EQ(prompts.asked.filter("saveas:").size(), c.savedAs ? 1 : 0);
        if (*c.written) EXPECT_EQ(CursorFormats(c.written), c.source == file ? 2 : 1);
        EXPECT_FALSE(QFileInfo::exists(apptest::Q(box.dir / "typed.cur")) && c.answer != kIdYes);
        EXPECT_EQ(Open(), c.answer == kIdCancel ? 1 : 0);
        if (c.answer == kIdCancel) {
            EXPECT_TRUE(doc->IsModified());
            doc->SetModifiedFlag(false);
            box.app->OnFileCloseAll();
            EXPECT_EQ(Open(), 0);
        }
    }
}

// Cancel, or a failed save, closes nothing.
TEST_F(CloseAllTest, CancelClosesNothing) {
    Modified("a.cur");
    Modified("");
    box.prompts.saveAnswer = kIdCancel;
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(Open(), 2);
    box.prompts.saveAnswer = kIdYes;
    box.prompts.saveAsAnswer.clear();  // Save As cancelled
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(Open(), 2);
}

// A modified document whose file went read-only or missing is never closed unasked: it gets the
// question, and Yes saves the read-only one under a new name, the missing one where it was.
TEST_F(CloseAllTest, ReadOnlyAndMissingFilesAreAsked) {
    CDocument* readOnly = Modified("ro/ro.cur");
    CDocument* missing = Modified("gone.cur");
    QFile::remove(apptest::Q(box.dir / "gone.cur"));
    orvtest::ReadOnlyFolder guard(box.dir / "ro", {box.dir / "ro" / "ro.cur"});
    ASSERT_TRUE(guard.ok()) << "the folder could not be made read-only: " << std::strerror(errno);
    ASSERT_FALSE(QFileInfo(readOnly->GetPathName()).isWritable());
    box.prompts.saveAnswer = kIdYes;
    box.prompts.saveAsAnswer = apptest::Q(box.dir / "copy.cur");
    const QString readOnlyPath = readOnly->GetPathName();
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(Asked("save:").size(), 2);
    EXPECT_EQ(Asked("saveas:"), QStringList{"saveas:" + readOnlyPath});
    EXPECT_EQ(CursorFormats("copy.cur"), 2);
    EXPECT_EQ(CursorFormats("ro/ro.cur"), 2) << "the read-only file is as it was";
    EXPECT_EQ(CursorFormats("gone.cur"), 2) << missing->GetPathName().toStdString();
}

TEST_F(CloseAllTest, MissingFileIsAskedEvenWithRootRights) {
    CDocument* missing = Modified("gone.cur");
    const QString path = missing->GetPathName();
    QFile::remove(path);
    box.prompts.saveAnswer = kIdYes;
    EXPECT_TRUE(box.app->OnFileCloseAll());
    EXPECT_EQ(Asked("save:"), QStringList{"save:" + path});
    EXPECT_TRUE(Asked("saveas:").isEmpty()) << "written again under its own name";
    EXPECT_EQ(CursorFormats("gone.cur"), 2);
    EXPECT_EQ(Open(), 0);
}

TEST_F(CloseAllTest, SaveAllSavesWithoutClosing) {
    CDocument* titled = Modified("a.cur");
    QFile::resize(apptest::Q(box.dir / "a.cur"), 0);  // so that the save shows
    box.AnswerYesToChangedFiles();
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

// Closing the active window by Ctrl+F4 activates the window used before it, not the one made
// next after it (here the File Browser).
TEST_F(CloseAllTest, ClosingAWindowActivatesTheOneUsedBeforeIt) {
    box.Frame().show();
    CDocument* first = box.app->OpenTemplate(kTplStaticCursor);
    CDocument* browser = box.app->OpenTemplate(kTplExplorer);
    CDocument* last = box.app->OpenTemplate(kTplStaticCursor);
    ASSERT_TRUE(first && browser && last);
    QMdiArea* area = box.Frame().MdiArea();
    const auto frameOf = [](CDocument* doc) { return doc->GetFirstView()->GetParentFrame(); };
    area->setActiveSubWindow(frameOf(last));
    area->setActiveSubWindow(frameOf(first));
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    EXPECT_EQ(area->activeSubWindow(), frameOf(last));
}

// Save All with two documents changed by another program: No to the first question leaves that
// one as it is and Save All goes on to the second, which Yes saves.
TEST_F(CloseAllTest, SaveAllGoesOnPastADocumentNotWrittenOver) {
    CDocument* first = Modified("a.cur");
    CDocument* second = Modified("b.cur");
    QFile::resize(apptest::Q(box.dir / "a.cur"), 0);
    QFile::resize(apptest::Q(box.dir / "b.cur"), 0);
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        if (!text.contains(QStringLiteral("changed by another program"))) return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        questions << text;
        return questions.size() == 1 ? kIdNo : kIdYes;
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32917));  // File > Save All
    ASSERT_EQ(questions.size(), 2) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(questions[0].contains(apptest::Q(box.dir / "a.cur")));
    EXPECT_TRUE(questions[1].contains(apptest::Q(box.dir / "b.cur")));
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(QFileInfo(apptest::Q(box.dir / "a.cur")).size(), 0) << "No leaves the file as it is";
    EXPECT_FALSE(second->IsModified());
    EXPECT_EQ(CursorFormats("b.cur"), 2);
    first->SetModifiedFlag(false);
}

// Save All with an image on a full disk among other edited documents, another window in front:
// the image's window comes to the front before the message, which names its file.
TEST_F(CloseAllTest, SaveAllThatFailsShowsTheFailingWindowAndNamesItsFile) {
    const std::filesystem::path disk = box.dir / "full";
    testdisk::SmallDisk small(disk, 256);
    if (!small.mounted) GTEST_SKIP() << "no tmpfs of its own here";
    QImage noise(160, 160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate());
    const QString image = apptest::Q(disk / "noise.png");
    ASSERT_TRUE(noise.save(image));
    // What is left of the disk cannot take a second copy of the picture.
    {
        QFile filler(apptest::Q(disk / "filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    CDocument* picture = box.app->OpenDocumentFile(image);
    ASSERT_NE(picture, nullptr);
    picture->SetModifiedFlag(true);
    CDocument* cursor = Modified("a.cur");
    Modified("b.cur");
    QMdiArea* area = box.Frame().MdiArea();
    QMdiSubWindow* pictureFrame = picture->GetFirstView()->GetParentFrame();
    area->setActiveSubWindow(cursor->GetFirstView()->GetParentFrame());
    ASSERT_NE(area->activeSubWindow(), pictureFrame);

    QStringList failures;
    bool pictureInFront = false;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        if ((style & 0x0F) == MB_OK) {
            if (failures.isEmpty()) pictureInFront = area->activeSubWindow() == pictureFrame;
            failures << text;
        }
        return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32917));  // File > Save All
    // The failure, then, once the others are saved, the documents left unsaved.
    ASSERT_EQ(failures.size(), 2) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(failures[0].contains(image)) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains("No space left on device")) << failures[0].toStdString();
    EXPECT_TRUE(pictureInFront) << "the message came with another window in front";
    EXPECT_TRUE(failures[1].contains("were not saved") && failures[1].contains(image)) << failures[1].toStdString();
    EXPECT_TRUE(picture->IsModified());
    EXPECT_FALSE(cursor->IsModified()) << "Save All went on past the failure";
    picture->SetModifiedFlag(false);
}

// Esc during Save All stops the whole command: the save under way gives up with its old file
// kept, and the documents after it are not saved (no list of them follows: the user asked).
TEST_F(CloseAllTest, EscDuringTheFirstSaveOfSaveAllLeavesEveryDocumentUnsaved) {
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    struct Picture {
        QString path;
        QByteArray bytes;
        CDocument* doc = nullptr;
    } pictures[2];
    for (int i = 0; i < 2; ++i) {
        Picture& p = pictures[i];
        p.path = apptest::Q(box.dir / ("picture" + std::to_string(i) + ".png"));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(i == 0 ? Qt::red : Qt::blue);
        ASSERT_TRUE(image.save(p.path));
        p.bytes = read(p.path);
        p.doc = box.app->OpenDocumentFile(p.path);
        ASSERT_NE(p.doc, nullptr);
        p.doc->SetModifiedFlag(true);
    }
    // Esc as the first save's job begins (its guard stands, its work not yet begun).
    int jobs = 0;
    SetJobLoopHook([&] {
        if (++jobs == 1) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame(), Qt::Key_Escape);
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32917));  // File > Save All
    SetJobLoopHook({});

    EXPECT_EQ(jobs, 1) << "a save ran after Esc";
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.path.toStdString());
        EXPECT_TRUE(p.doc->IsModified());
        EXPECT_EQ(read(p.path), p.bytes) << "the file was written";
    }
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
    for (const Picture& p : pictures) p.doc->SetModifiedFlag(false);
}
