// A save that fails leaves the document as it was: its kind, name, title and images, so that
// the window goes on working and the next save writes what the user sees.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <unistd.h>

#include "EditorTestSupport.h"
#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"
#include "platform/ProfileStore.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdSaveAs = 57604;
constexpr int kCmdNewImageFormat = 33024;

class FailedSaveTest : public editortest::EditorTest {
protected:
    void TearDown() override {
        SetPrompts(&box.prompts);
        editortest::EditorTest::TearDown();
    }
};

// The program started with "Remember folder during Save As" on and a folder remembered.
class RememberedFolderTest : public FailedSaveTest {
protected:
    void SetUp() override {
        QDir().mkpath(remembered);
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "UseGlobalSaveDir", 1);
            store.WriteProfileString("folders", "CurrentSaveDirectory", remembered);
        }
        FailedSaveTest::SetUp();
    }
    const QString remembered = apptest::Q(box.dir / "remembered");
};

}  // namespace

// Save As to the other cursor kind in a folder nobody may write to: the window keeps its kind
// (a static one still offers New Image Format), its name and its images; Ctrl+S then writes the
// kind it shows.
TEST_F(FailedSaveTest, FailedSaveAsToTheOtherKindChangesNothing) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    struct Case {
        const char* source;
        const char* typed;
    };
    for (const Case& c : {Case{"arrow.cur", "/sys/y.ani"}, Case{"busy.ani", "/sys/w.cur"}}) {
        SCOPED_TRACE(c.source);
        const QString path = box.CursorFile(c.source);
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        CCursorDoc* doc = view->GetDoc();
        ASSERT_NE(doc, nullptr);
        view->setFocus();
        const bool animated = doc->IsAnimatedCursor();
        const QString title = doc->GetTitle();
        const int images = doc->GetImageCount();
        box.prompts.messages.clear();
        apptest::AnswerSaveDialog(QString::fromUtf8(c.typed));
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_EQ(box.prompts.messages.size(), 1) << "the failure is reported";
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(c.typed)));
        EXPECT_EQ(doc->IsAnimatedCursor(), animated);
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_EQ(doc->GetImageCount(), images);
        QAction* newFormat = apptest::MenuAction(box.Frame(), kCmdNewImageFormat);
        EXPECT_EQ(newFormat && newFormat->isEnabled(), !animated) << "New Image Format follows the window's kind";

        // Ctrl+S writes the file again in its own kind.
        QFile::resize(path, 0);
        box.AnswerYesToChangedFiles();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        IconImageList read;
        if (animated) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            std::string name, author;
            int rate = 0;
            ASSERT_TRUE(ReadAniFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size()), read, name, author, rate))
                << "still an animated cursor";
            EXPECT_EQ(static_cast<int>(read.size()), images);
        } else {
            ASSERT_TRUE(ReadCurIcoFile(orv::QStringToPath(path), read)) << "still a static cursor";
            EXPECT_EQ(static_cast<int>(read.size()), images);
        }
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// A Save As that fails writes nothing, so it forgets nothing: the edit before it can still be
// undone, and the next save dialog starts in the remembered folder, not in the refused one. The
// save that then succeeds remembers its folder and starts a new history.
TEST_F(RememberedFolderTest, FailedSaveAsKeepsTheUndoHistoryAndTheRememberedFolder) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    CCursorView* view = Open(box.CursorFile("arrow.cur"));
    ASSERT_NE(view, nullptr);
    view->setFocus();
    CCursorObject* format = view->GetCurrentObject();
    ASSERT_NE(format, nullptr);
    const DeviceBitmap before = format->m_bmpImage;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    ASSERT_FALSE(format->m_bmpImage == before);

    QString folder;
    box.prompts.messages.clear();
    apptest::AnswerSaveDialog(QStringLiteral("/sys/refused.cur"), 0, nullptr, &folder);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
    EXPECT_EQ(folder, remembered);
    EXPECT_EQ(box.prompts.messages.size(), 1) << "the failure is reported";
    EXPECT_EQ(g_settings.CurrentSaveDirectory, remembered);
    EXPECT_TRUE(view->IsModified());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57643));  // Undo
    EXPECT_TRUE(format->m_bmpImage == before);
    ASSERT_TRUE(format->CanRedo());

    const QString to = apptest::Q(box.dir / "to");
    QDir().mkpath(to);
    folder.clear();
    apptest::AnswerSaveDialog(to + "/kept.cur", 0, nullptr, &folder);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
    EXPECT_EQ(folder, remembered) << "the refused folder was not remembered";
    EXPECT_TRUE(QFileInfo::exists(to + "/kept.cur"));
    EXPECT_EQ(g_settings.CurrentSaveDirectory, to);
    EXPECT_FALSE(format->CanRedo()) << "a save that wrote ends the history";
}

// A cursor whose folder was removed: Ctrl+S asks to create it, and when that can't be done the
// message says why (a file now stands where a folder of the path was; a parent nobody may
// write to, where the test does not run with every right).
TEST_F(FailedSaveTest, FolderThatCannotBeCreatedSaysWhy) {
    struct Case {
        const char* name;
        const char* cause;
        bool needsLimitedRights;
    } const cases[] = {
        {"file", "Not a directory", false},
        {"locked", "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsLimitedRights && geteuid() == 0) continue;
        const QString top = apptest::Q(box.dir / c.name);
        ASSERT_TRUE(QDir().mkpath(top + "/sub"));
        const QString path = top + "/sub/c.cur";
        ASSERT_TRUE(QFile::copy(box.CursorFile(std::string(c.name) + ".cur"), path));
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
        ASSERT_TRUE(QDir(top).removeRecursively());
        if (c.needsLimitedRights) {
            ASSERT_TRUE(QDir().mkpath(top));
            ASSERT_TRUE(QFile::setPermissions(top, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            orvtest::WriteText(box.dir / c.name, "in the way");
        }
        QStringList messages;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            messages << text;
            return (style & 0x0F) == MB_YESNO ? kIdYes : kIdOk;
        });
        view->setFocus();
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        SetMessageBoxHook({});
        ASSERT_EQ(messages.size(), 2) << messages.join(" / ").toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("does not exist"))) << messages[0].toStdString();
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Unable to create the folder \"%1/sub\".").arg(top)))
            << messages[1].toStdString();
        EXPECT_TRUE(messages[1].contains(QString::fromUtf8(c.cause))) << messages[1].toStdString();
        EXPECT_TRUE(view->IsModified());
        QFile::setPermissions(top, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        view->GetDoc()->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// A cursor whose name is as long as a folder takes one (255 bytes) saves over itself with Ctrl+S,
// and Save As gives such a name to a new file: the working file beside it takes a shorter name.
// Nothing but the saved files is left in the folder.
TEST_F(FailedSaveTest, NamesAsLongAsAFolderTakesAreSaved) {
    apptest::RealCursorSaveDialog prompts;
    SetPrompts(&prompts);
    const QString folder = apptest::Q(box.dir / "long");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const int length : {240, 242, 248, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('a')) + QStringLiteral(".cur");
        const QString path = folder + "/" + name;
        ASSERT_TRUE(QFile::copy(box.CursorFile("arrow.cur"), path));
        QFile original(path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        CCursorView* view = Open(path);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
        box.prompts.messages.clear();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        EXPECT_FALSE(view->IsModified());
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_NE(saved.readAll(), before) << "the inverted cursor is in the file";

        const QString other = folder + "/" + QString(length - 4, QLatin1Char('b')) + QStringLiteral(".cur");
        apptest::AnswerSaveDialog(other);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_EQ(view->GetDoc()->GetPathName(), other);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no working file is left";
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    }
}
