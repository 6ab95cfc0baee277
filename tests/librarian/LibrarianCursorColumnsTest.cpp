// The librarian's cursor list lays out its cells as a library window does: each column holds as
// many cells as the list's height holds, a sideways scroll bar taking room only when the columns
// do not fit beside each other.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <string>

#include "librarian/LibrarianTestSupport.h"

TEST(LibrarianCursorColumns, AColumnHoldsEveryCellTheHeightHolds) {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
    ASSERT_TRUE(bar);
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 0; i < 28; ++i) groups.push_back(libuitest::StaticGroup("c" + std::to_string(i), i + 1));
    const QString library = g_strLibrarianRoot + "Cursors/Columns.cul";
    ASSERT_TRUE(QDir().mkpath(g_strLibrarianRoot + "Cursors"));
    ASSERT_TRUE(libuitest::WriteLibrary(library, groups));
    libtest::ShowPathInFrame(box, *bar, library);
    CIconListBox& list = *bar->Cursors();
    ASSERT_EQ(list.GetCount(), 28);
    // Where the layout differs from columns of every cell the height holds: the first cell out
    // of place, or the scroll bar shown or hidden against the need; empty when none.
    const auto misplaced = [&list]() -> std::string {
        const QRect first = list.visualRect(list.model()->index(0, 0));
        const int perColumn = std::max(1, list.viewport()->height() / first.height());
        for (int i = 1; i < list.GetCount(); ++i) {
            const QPoint at = list.visualRect(list.model()->index(i, 0)).topLeft() - first.topLeft();
            if (at != QPoint((i / perColumn) * first.width(), (i % perColumn) * first.height()))
                return "cell " + std::to_string(i) + " of " + std::to_string(perColumn) + " a column";
        }
        const bool fits = (list.GetCount() + perColumn - 1) / perColumn * first.width() <= list.viewport()->width();
        return list.horizontalScrollBar()->isVisible() == !fits ? std::string() : "the scroll bar";
    };
    // The main window made higher step by step, as the user drags its edge; the list lays its
    // cells out again once the resize has reached it.
    for (int height = 300; height <= 900; height += 6) {
        SCOPED_TRACE(height);
        box.Frame().resize(780, height);
        (void)QTest::qWaitFor([&] { return misplaced().empty(); });
        ASSERT_EQ(misplaced(), "");
    }
    box.Stop();
    RegisterLibrarianBar({});
}
