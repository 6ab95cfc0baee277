// A large picture fitted into a small cursor format, pasted with Ctrl+V ("Resize image to fit")
// or dragged from the File Browser onto the editor: the fit runs beside the window, which
// repaints and shows the progress. Esc stops it and leaves the cursor as it was (no floating
// picture, no undo step, not modified); left to run, the picture lands fitted in its proportions.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"
#include "LongWorkSupport.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMdiSubWindow>

#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "settings/AppSettings.h"
#include "ui/WinStyles.h"

namespace {

// A 4:3 picture, its left half red and its right half blue.
QImage HalvesPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(220, 30, 30));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line + width / 2, line + width, qRgb(30, 30, 220));
    }
    return picture;
}

// The format as a 32-bit picture with alpha, its floating picture merged.
std::vector<uint8_t> Rendering(const CCursorObject& format) {
    CDIB dib;
    format.GetDibWithAlpha(dib, true);
    return dib.IsEmpty() ? std::vector<uint8_t>{} : std::vector<uint8_t>(dib.m_hDIB.Data(), dib.m_hDIB.Data() + dib.m_hDIB.Size());
}

class LargePictureIntoAFormat : public editortest::EditorTest {
protected:
    // The File Browser on the folder in the left half of the main window, the cursor's window in
    // the right half.
    CExplorerView* FileBrowserBeside(const QString& folder, CCursorView* view) {
        g_settings.ActualDir.clear();
        g_settings.ActualPath = folder;
        if (!apptest::ChooseMenuCommand(box.Frame(), 32908)) return nullptr;  // File > File Browser
        QCoreApplication::processEvents();
        auto* browser = dynamic_cast<CExplorerView*>(box.Frame().ActiveChildFrame()->GetActiveView());
        if (!browser || !QTest::qWaitFor(
                            [&] {
                                box.Frame().OnTimer();
                                browser->IdleStep();
                                return browser->ShownFolder() == folder && browser->List()->Model()->rowCount() > 0;
                            },
                            orvtest::kEventWaitMs))
            return nullptr;
        auto* left = qobject_cast<QMdiSubWindow*>(browser->GetParentFrame());
        auto* right = qobject_cast<QMdiSubWindow*>(view->GetParentFrame());
        if (!left || !right) return nullptr;
        left->showNormal();
        right->showNormal();
        const QSize area = right->mdiArea()->viewport()->size();
        left->setGeometry(0, 0, area.width() / 2 - 4, area.height());
        right->setGeometry(area.width() / 2, 0, area.width() / 2, area.height());
        QCoreApplication::processEvents();
        return browser;
    }
};

}  // namespace

TEST_F(LargePictureIntoAFormat, EscLeavesTheCursorAndTheFitIsRightWhenLeftToRun) {
    CCursorView* view = OpenOne("small.cur", 16, 32);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    CCursorObject* format = view->GetCurrentObject();
    const QImage picture = HalvesPicture(6000, 4500);
    const QString folder = apptest::Q(box.dir / "pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + "/large.png"));
    g_settings.ShowPasteOptions = 1;
    editortest::DialogAnswers script;
    script.answers[1323] = [](CVtDialog& dlg) {
        QTest::mouseClick(dlg.GetDlgItem(5594), Qt::LeftButton, {}, QPoint(4, 4));  // Resize image to fit
        editortest::PressButton(dlg, IDOK);
    };
    CExplorerView* browser = nullptr;
    struct Case {
        const char* what;
        std::function<void()> insert;
    } const cases[] = {
        {"Ctrl+V of a picture of 6000 x 4500, resized to fit",
         [&] {
             QGuiApplication::clipboard()->setImage(picture);
             QApplication::setActiveWindow(&box.Frame());
             view->GetParentFrame()->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->GetParentFrame()));
             view->setFocus();
             QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
         }},
        {"a file of 6000 x 4500 dragged from the File Browser",
         [&] {
             if (!browser) browser = FileBrowserBeside(folder, view);
             ASSERT_NE(browser, nullptr);
             QAbstractItemView* list = browser->List()->CurrentView();
             const int row = browser->List()->FindRowByName("large.png");
             ASSERT_GE(row, 0);
             QWidget* from = list->viewport();
             const QPoint start = list->visualRect(list->model()->index(row, 0)).center();
             QTest::mousePress(from, Qt::LeftButton, {}, start);
             QTest::mouseMove(from, start + QPoint(12, 12));
             const QPoint over = from->mapFromGlobal(view->mapToGlobal(view->rect().center()));
             for (int step = 1; step <= 4; ++step)
                 QTest::mouseEvent(QTest::MouseMove, from, Qt::NoButton, Qt::NoModifier, start + (over - start) * step / 4);
             QTest::mouseRelease(from, Qt::LeftButton, {}, over);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> before = Rendering(*format);
        const std::array<uint8_t, 4> below = editortest::FormatPixel(*format, 8, 14);
        const int steps = format->m_undo.m_nUndoCurrent;
        {
            editortest::EscDuringLongWork user(box.Frame(), view);
            // On a machine whose cores are all busy the fit can end before this thread has seen its
            // progress drawn: that paste is undone and the picture given again.
            for (int attempt = 0; attempt < 5 && !user.pressed; ++attempt) {
                user.Again();
                c.insert();
                user.Done();
                QCoreApplication::processEvents();
                if (!user.pressed && format->m_undo.m_nUndoCurrent > steps) ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57643));
            }
            user.Stop();
            ASSERT_TRUE(user.pressed) << "no progress drawn while the window repainted";
        }
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_FALSE(format->HasFloatingSelection()) << "a partial paste";
        EXPECT_EQ(format->m_undo.m_nUndoCurrent, steps) << "an undo step";
        EXPECT_EQ(Rendering(*format), before) << "the cursor changed";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();

        // Left to run: fitted into the 16 x 16 editor area as 16 x 12, halves kept, one undo step.
        c.insert();
        QCoreApplication::processEvents();
        ASSERT_TRUE(format->HasFloatingSelection());
        EXPECT_EQ(format->m_undo.m_nUndoCurrent, steps + 1);
        EXPECT_EQ(format->m_rcSelection, Rect(0, 0, 15, 11));
        EXPECT_EQ(editortest::FormatPixel(*format, 3, 5), (std::array<uint8_t, 4>{220, 30, 30, 255}));
        EXPECT_EQ(editortest::FormatPixel(*format, 12, 5), (std::array<uint8_t, 4>{30, 30, 220, 255}));
        EXPECT_EQ(editortest::FormatPixel(*format, 8, 14), below) << "beyond the fitted picture";
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57643));  // Undo
        EXPECT_EQ(Rendering(*format), before);
        doc->SetModifiedFlag(false);
    }
    EXPECT_EQ(script.shown, std::vector<int>(script.shown.size(), 1323)) << "only the Paste dialog";
}
