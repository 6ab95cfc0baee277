// The image window's modified mark after Undo and Redo: the window is modified exactly when what
// it shows differs from what was last saved, so its close asks then, and only then.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"

using apptest::AppSandbox;

namespace {

constexpr int kInvert = 32849;

enum Step { invert, save, undo, redo };

}  // namespace

// Each row: the steps made on a freshly opened 24-bit picture (Invert colors from the menu,
// Ctrl+S, Ctrl+Z, Ctrl+Y), then Ctrl+F4; whether the close asks "Save Changes?", and what the
// file holds when No answers it.
TEST(UndoAfterSave, TheCloseAsksExactlyWhenTheWindowDiffersFromTheFile) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool asks;
    };
    const Case cases[] = {
        {"invert, save, undo", {invert, save, undo}, true},
        {"invert, undo, save, redo", {invert, undo, save, redo}, true},
        {"invert, save, undo, redo", {invert, save, undo, redo}, false},
        {"invert, save, invert, undo", {invert, save, invert, undo}, false},
        {"invert, save, invert, undo, undo", {invert, save, invert, undo, undo}, true},
        {"invert, undo", {invert, undo}, false},
        {"invert, invert, undo", {invert, invert, undo}, true},
        {"invert, undo, save, redo, undo", {invert, undo, save, redo, undo}, false},
    };
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = apptest::Q(box.dir / "pic.png");
        QImage picture(12, 8, QImage::Format_RGB888);
        picture.fill(QColor(10, 200, 60));
        ASSERT_TRUE(picture.save(path));
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr);
        const uint32_t original = doc->m_dib.GetPixel(0, 0);
        QWidget* view = doc->GetFirstView();
        view->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), view);
        bool inverted = false, savedInverted = false;
        std::vector<bool> history{false};  // what each undo step shows: inverted or not
        size_t at = 0;
        for (Step step : c.steps) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            switch (step) {
                case invert:
                    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kInvert));
                    inverted = !inverted;
                    history.resize(++at);
                    history.push_back(inverted);
                    break;
                case save:
                    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
                    savedInverted = inverted;
                    break;
                case undo:
                    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
                    inverted = history[--at];
                    break;
                case redo:
                    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
                    inverted = history[++at];
                    break;
            }
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(doc->m_dib.GetPixel(0, 0) != original, inverted) << "the window shows what the steps made";
        box.prompts.asked.clear();
        box.prompts.saveAnswer = kIdNo;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
        EXPECT_EQ(box.prompts.asked.filter("save:").size(), c.asks ? 1 : 0);
        EXPECT_EQ(box.OpenCount(), 0);
        const QImage file(path);
        EXPECT_EQ(file.pixelColor(0, 0) != QColor(10, 200, 60), savedInverted) << "a No leaves the file";
    }
}
