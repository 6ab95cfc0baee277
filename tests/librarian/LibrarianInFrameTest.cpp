#include <gtest/gtest.h>

#include <QDockWidget>

#include "app/Heartbeat.h"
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
