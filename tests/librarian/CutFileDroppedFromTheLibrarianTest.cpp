// A file of the librarian's list that does not read, dragged onto a cursor window: it says so as
// File > Import says it, with the Load Error prompt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTest>

#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "editor/DialogScriptSupport.h"
#include "cursor/CursorObject.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/MDIChildWnd.h"
#include "ui/WinStyles.h"

// Drags a halved cursor file from the list to an open cursor window with plain mouse events, then
// checks that one prompt names the file and that the open cursor is unchanged.
TEST(CutFileFromTheLibrarian, DraggedOntoACursorWindowGetsTheLoadErrorPrompt) {
    libuitest::LibrarySandbox box;
    RegisterCursorEditorKinds();
    // A failed ASSERT returns from the test early, and the destructor still stops the application
    // then. Declared after `box`, it runs before `box` is destroyed.
    struct Unregister {
        libuitest::LibrarySandbox& box;
        ~Unregister() {
            box.Stop();
            RegisterLibrarianBar({});
        }
    } unregister{box};
    CLibraryBar* bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 900, 580));
    ASSERT_TRUE(bar);
    const QString folder = g_strLibrarianRoot + "Mine";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/whole.cur"));
    {
        QFile whole(folder + "/whole.cur"), cut(folder + "/cut.cur");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        const QByteArray bytes = whole.readAll();
        cut.write(bytes.left(bytes.size() / 2));
    }
    libtest::ShowPathInFrame(box, *bar, folder);
    bar->FileList()->SetViewMode(2);  // small rows: every item in sight

    const QString open = apptest::Q(box.dir / "open.cur");
    ASSERT_TRUE(libtest::WriteCursorFile(open));
    CDocument* doc = box.app->OpenDocumentFile(open);
    auto* view = doc ? dynamic_cast<CCursorView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(view, nullptr);
    auto* window = qobject_cast<QMdiSubWindow*>(view->GetParentFrame());
    ASSERT_NE(window, nullptr);
    window->showNormal();
    // The window fills the MDI area, so the centre of its view is in sight as the place to drop.
    window->setGeometry(QRect(QPoint(0, 0), window->mdiArea()->viewport()->size()));
    QCoreApplication::processEvents();
    CCursorObject* format = view->GetCurrentObject();
    ASSERT_NE(format, nullptr);
    const int undoBefore = format->m_undo.m_nUndoCurrent;

    QString shown;
    editortest::DialogAnswers answers;
    answers.answers[1296] = [&](CVtDialog& dlg) {
        // The prompt's file name is read before Cancel closes it.
        shown = dlg.GetDlgItemText(5513);
        editortest::PressButton(dlg, IDCANCEL);
    };
    CExplorerListCtrl& list = *bar->FileList();
    const int row = list.FindRowByName("cut.cur");
    ASSERT_GE(row, 0);
    list.SelectRow(row, true);
    QWidget* from = list.CurrentView()->viewport();
    const QPoint start = list.CurrentView()->visualRect(list.Model()->index(row, 0)).center();
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    // A move of 12 pixels each way goes past Qt's usual drag distance of 10, which turns the press
    // into a drag.
    QTest::mouseMove(from, start + QPoint(12, 12));
    ASSERT_TRUE(list.IsDragging());
    // The list's viewport got the press and gets the later events too, so the target is given in
    // its coordinates, even where that lies outside it.
    const QPoint over = from->mapFromGlobal(view->mapToGlobal(view->rect().center()));
    QTest::mouseMove(from, over);
    QTest::mouseRelease(from, Qt::LeftButton, {}, over);
    EXPECT_FALSE(list.IsDragging());
    // Comparing the whole list also rules out a second prompt or another dialog.
    EXPECT_EQ(answers.shown, std::vector<int>{1296}) << "the Load Error prompt";
    EXPECT_EQ(shown, folder + "/cut.cur");
    // An unmoved undo position shows that the failed drop recorded no step.
    EXPECT_EQ(format->m_undo.m_nUndoCurrent, undoBefore);
    EXPECT_FALSE(format->HasFloatingSelection()) << "nothing inserted";
}
