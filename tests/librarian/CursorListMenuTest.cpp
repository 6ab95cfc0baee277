/*
 * Sends a context menu event to the librarian's cursor list and inspects the pop-up from a timer
 * while it is open. The timer records the command ids in menu order and triggers one command,
 * whose effect on the list's selection shows that it arrived.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>

#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"

// A right click in the librarian's cursor list shows the collection's pop-up of library cursors,
// Open cursor first and default; its commands reach the bar through the main window.
TEST(LibrarianCursorList, RightClickShowsTheLibraryPopupRoutedToTheBar) {
    libuitest::LibrarySandbox box;
    RegisterLibrarianBar(NewLibraryBar);
    ASSERT_TRUE(box.StartQuiet());
    CLibraryBar* bar = libtest::ShowLibraryInFrame(box, g_strLibrarianRoot + "Cursors/Menu.cul", {"a", "b"});
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->LibraryShownState(), 1);
    CIconListBox* list = bar->Cursors();
    ASSERT_EQ(list->GetCount(), 2);
    list->DeselectAll();
    // One of the two cursors is selected, so a count of 2 at the end has to come from the menu
    // command.
    list->SetSel(0, true);
    list->setFocus();

    std::vector<int> ids;
    bool defaultIsFirst = false;
    // Set before the event is sent, since `ids` is checked straight after sendEvent(): the
    // callback has to run while that call is still showing the menu.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        defaultIsFirst = menu->defaultAction() == menu->actions().front();
        QAction* selectAll = nullptr;
        for (QAction* a : menu->actions()) {
            // Separators are recorded as 0, which keeps `ids` in step with the menu's order.
            const int id = a->isSeparator() ? 0 : a->property(CCommandRouter::kCommandIdProperty).toInt();
            ids.push_back(id);
            if (id == 33153) selectAll = a;
        }
        if (selectAll) selectAll->trigger();
        menu->close();
    });
    const QPoint at = list->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    ASSERT_FALSE(ids.empty()) << "no pop-up was shown";
    EXPECT_EQ(ids.front(), 33038);
    EXPECT_TRUE(defaultIsFirst);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 32920), ids.end()) << "Save Now";
    EXPECT_EQ(list->GetSelCount(), 2) << "Select all reached the bar";
    box.Stop();
    RegisterLibrarianBar({});
}
