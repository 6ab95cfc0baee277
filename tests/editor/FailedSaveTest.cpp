// A save that fails leaves the document as it was: its kind, name, title and images, so that
// the window goes on working and the next save writes what the user sees.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "EditorTestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"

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

}  // namespace

// Save As to the other cursor kind in a folder nobody may write to: the window keeps its kind
// (a static one still offers New Image Format), its name and its images; Ctrl+S then writes the
// kind it shows.
TEST_F(FailedSaveTest, FailedSaveAsToTheOtherKindChangesNothing) {
    struct RealDialog : apptest::ScriptedPrompts {
        bool SaveCursorAs(QString& path, uint32_t caption, uint32_t filter, const QString& ext) override {
            return CAppPrompts::SaveCursorAs(path, caption, filter, ext);
        }
    } prompts;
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
