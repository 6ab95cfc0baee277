#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>

#include "app/Heartbeat.h"
#include "library/ui/FileCulDoc.h"
#include "librarian/LibrarianTestSupport.h"

// The program with its librarian: the dock holds the bar, the frame's commands reach it, a
// library window on the shown library greys its list, and the program ends with a changed
// library written.
TEST(LibrarianInFrame, TheDockHoldsTheBarAndTheProgramEndsWithTheLibraryWritten) {
    libuitest::LibrarySandbox box;
    RegisterLibrarianBar(NewLibraryBar);
    ASSERT_TRUE(box.StartQuiet());
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(qobject_cast<QDockWidget*>(bar->parentWidget()));
    const QString root = g_strLibrarianRoot;
    const QString library = root + "Cursors/Frame.cul";
    ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"a", "b"})));
    box.Frame().onCommand(32993);  // Refresh through the frame's routing
    bar->Tree()->SelectPath(library, false);
    bar->m_reload.RequestNow();
    bar->show();
    bar->IdleStep();
    bar->m_reload.RequestNow();
    bar->IdleStep();
    ASSERT_EQ(bar->LibraryShownState(), 1);
    ASSERT_EQ(bar->Cursors()->GetCount(), 2);

    // A library window on the same file takes the library from the bar.
    CFileCulView* view = box.Open(library);
    ASSERT_TRUE(view);
    EXPECT_TRUE(bar->IsLibraryOpenInWindow(QString()));
    bar->m_strCurrentPath = QStringLiteral("@");
    bar->m_reload.RequestNow();
    bar->IdleStep();
    EXPECT_FALSE(bar->Cursors()->isEnabled());
    view->GetParentFrame()->close();
    apptest::FlushDeletes();
    bar->m_strCurrentPath = QStringLiteral("@");
    bar->IdleStep();
    bar->m_reload.RequestNow();
    bar->IdleStep();
    EXPECT_TRUE(bar->Cursors()->isEnabled());

    bar->Cursors()->DeleteItem(0);
    box.Stop();
    RegisterLibrarianBar({});
    EXPECT_EQ(libuitest::LibraryNames(library), (std::vector<std::string>{"b"}));
}

// The folder the librarian shows is in the settings the main window's close writes, before the
// bar is torn down.
TEST(LibrarianInFrame, TheShownFolderIsSavedWithTheClose) {
    libuitest::LibrarySandbox box;
    RegisterLibrarianBar(NewLibraryBar);
    ASSERT_TRUE(box.StartQuiet());
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    ASSERT_TRUE(bar);
    bar->Tree()->SelectPath(g_strLibrarianRoot + "Objects", false);
    const QString shown = bar->Tree()->GetSelectedPath();
    ASSERT_TRUE(shown.contains("Objects"));
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
    QApplication::processEvents();
    EXPECT_EQ(CProfileStore(box.AppIni()).GetProfileString("folders", "LibrarianLastPath"), shown);
    box.Stop();
    RegisterLibrarianBar({});
}

#include <QMdiArea>

#include "app/WindowArrangement.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "platform/CommandIds.h"
#include "platform/MDIChildWnd.h"

// A cursor of the shown library opened linked: its save writes into the bar's list, and leaving
// the library with an edited window asks 1228 first.
TEST(LibrarianInFrame, LinkedCursorWindowsWriteBackAndAreAskedAboutOnLeaving) {
    libuitest::LibrarySandbox box;
    RegisterCursorEditorKinds();
    RegisterLibrarianBar(NewLibraryBar);
    ASSERT_TRUE(box.StartQuiet());
    const QString library = g_strLibrarianRoot + "Cursors/Linked.cul";
    CLibraryBar* bar = libtest::ShowLibraryInFrame(box, library, {"a", "b"});
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->Cursors()->GetCount(), 2);

    bar->Cursors()->DeselectAll();
    bar->Cursors()->SetSel(1, true);
    bar->Cursors()->m_fnOpen(false);
    QCoreApplication::processEvents();
    QMdiArea* area = box.Frame().MdiArea();
    auto* cursor = dynamic_cast<CCursorView*>(ChildFramesInOrder(area).front()->GetActiveView());
    ASSERT_TRUE(cursor);
    EXPECT_TRUE(cursor->IsEditingItemOf(bar, bar->Cursors()->GetGroup(1)->m_nId));
    cursor->GetDoc()->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
    cursor->GetDoc()->SetModifiedFlag(true);
    ASSERT_TRUE(cursor->GetDoc()->DoFileSave());
    EXPECT_EQ(bar->Cursors()->GetGroup(1)->GetImageCount(), 2);
    EXPECT_TRUE(bar->IsLibraryModified());

    // Edited again, then the library is left: 1228 asks, Yes writes the window back and closes it.
    cursor->GetDoc()->m_arrImages.pop_back();
    cursor->GetDoc()->SetModifiedFlag(true);
    box.libPrompts.saveDocsAnswer = 6;
    box.prompts.saveAnswer = kIdYes;
    EXPECT_TRUE(bar->SaveLibraryChanges(true));
    EXPECT_EQ(box.libPrompts.asked.last(), "savedocs:" + library);
    apptest::FlushDeletes();
    EXPECT_EQ(CountModifiedLinkedWindows(area, bar), 0);
    EXPECT_EQ(bar->Cursors()->GetGroup(1)->GetImageCount(), 1);
    box.Stop();
    RegisterLibrarianBar({});
}

// Cursors dragged with the mouse from a library window into the shown library, and back.
TEST(LibrarianInFrame, CursorsDragBetweenALibraryWindowAndTheLibrarian) {
    libuitest::LibrarySandbox box;
    RegisterLibrarianBar(NewLibraryBar);
    ASSERT_TRUE(box.StartQuiet());
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    ASSERT_TRUE(bar);
    // Within the offscreen screen (800 x 600): only the librarian's dock beside the documents.
    box.Frame().setGeometry(0, 0, 780, 580);
    for (QDockWidget* dock : box.Frame().findChildren<QDockWidget*>())
        if (dock->widget() != bar) dock->hide();
    box.Frame().show();
    const QString shown = g_strLibrarianRoot + "Cursors/Shown.cul";
    ASSERT_TRUE(libuitest::WriteLibrary(shown, libuitest::Named({"s"})));
    const QString other = box.Library("other.cul", libuitest::Named({"a", "b"}));
    box.Frame().onCommand(32993);
    bar->Tree()->SelectPath(shown, false);
    bar->IdleStep();
    bar->m_reload.RequestNow();
    bar->IdleStep();
    ASSERT_EQ(bar->Cursors()->GetCount(), 1);
    CFileCulView* view = box.Open(other);
    ASSERT_TRUE(view);
    view->GetParentFrame()->showNormal();
    view->GetParentFrame()->setGeometry(0, 0, 300, 300);
    QCoreApplication::processEvents();

    const auto drag = libtest::DragCursor;
    CIconListBox& source = view->List();
    source.DeselectAll();
    source.SetSel(0, true);
    const QPoint intoBar = bar->Cursors()->viewport()->mapToGlobal(bar->Cursors()->viewport()->rect().center());
    drag(source, 0, intoBar);
    // A library window's cursors move, as the librarian's do.
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"s", "a"}));
    EXPECT_EQ(libtest::CursorNames(source), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(bar->IsLibraryModified());
    EXPECT_TRUE(view->GetDocument()->IsModified());

    bar->Cursors()->DeselectAll();
    bar->Cursors()->SetSel(0, true);
    drag(*bar->Cursors(), 0, source.viewport()->mapToGlobal(source.viewport()->rect().center()));
    EXPECT_EQ(libtest::CursorNames(source), (std::vector<std::string>{"b", "s"}));
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), std::vector<std::string>{"a"});
    view->GetDocument()->SetModifiedFlag(false);
    box.Stop();
    RegisterLibrarianBar({});
}

// The library the librarian shows, edited and saved in a library window: the librarian reads it
// again after the save (greyed while the window has it) and once more when the window closes, and
// at once after a Save As under a new name.
TEST(LibrarianInFrame, ALibrarySavedInItsWindowIsReadAgainAtTheNextRefresh) {
    libuitest::LibrarySandbox box;
    RegisterLibrarianBar(NewLibraryBar);
    ASSERT_TRUE(box.StartQuiet());
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    ASSERT_TRUE(bar);
    uint32_t clock = 1000;
    bar->m_fnClock = [&clock] { return clock; };
    auto heartbeats = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock += 50;
            bar->IdleStep();
        }
    };
    const QString library = g_strLibrarianRoot + "Cursors/Edited.cul";
    ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"a", "b"})));
    bar->show();
    box.Frame().onCommand(32993);
    bar->Tree()->SelectPath(library, false);
    heartbeats(6);
    ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"a", "b"}));

    CFileCulView* view = box.Open(library);
    ASSERT_TRUE(view);
    view->List().DeselectAll();
    view->List().SetSel(0, true);
    box.libPrompts.renameTo = "Pointer";
    ASSERT_TRUE(view->onCommand(33124));
    ASSERT_TRUE(view->GetDocument()->DoFileSave());
    heartbeats(6);
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"Pointer", "b"}));
    EXPECT_FALSE(bar->Cursors()->isEnabled()) << "the window has it";
    view->GetParentFrame()->close();
    apptest::FlushDeletes();
    EXPECT_EQ(bar->m_strCurrentPath, QStringLiteral("@"));
    heartbeats(2);
    EXPECT_FALSE(bar->Cursors()->isEnabled()) << "200 ms not passed yet";
    heartbeats(4);
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"Pointer", "b"}));
    EXPECT_TRUE(bar->Cursors()->isEnabled());
    EXPECT_EQ(bar->ShownLibraryPath(), library);

    // Save As under a new name: the librarian reads its library again.
    view = box.Open(library);
    ASSERT_TRUE(view);
    box.libPrompts.saveNames = {g_strLibrarianRoot + "Cursors/Copy.cul"};
    ASSERT_TRUE(view->GetDocument()->onCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(view->GetDocument()->GetPathName(), g_strLibrarianRoot + "Cursors/Copy.cul");
    EXPECT_EQ(bar->m_strCurrentPath, QStringLiteral("@"));
    heartbeats(6);
    EXPECT_EQ(bar->m_strCurrentPath, library);
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"Pointer", "b"}));

    // A window on another library closes without a reload.
    view->GetParentFrame()->close();
    apptest::FlushDeletes();
    EXPECT_EQ(bar->m_strCurrentPath, library);
    box.Stop();
    RegisterLibrarianBar({});
}
