// The librarian's cursor list lays out its cells as a library window does: each column holds as
// many cells as the list's height holds, a sideways scroll bar taking room only when the columns
// do not fit beside each other.
#include <gtest/gtest.h>

#include <QScrollBar>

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
    for (const int height : {150, 260, 2000}) {
        SCOPED_TRACE(height);
        list.resize(list.width(), height);
        QCoreApplication::processEvents();
        const QRect first = list.visualRect(list.model()->index(0, 0));
        const int perColumn = std::max(1, list.viewport()->height() / first.height());
        for (int i = 1; i < list.GetCount(); ++i) {
            const QRect cell = list.visualRect(list.model()->index(i, 0));
            EXPECT_EQ(cell.x() - first.x(), (i / perColumn) * first.width()) << "cell " << i;
            EXPECT_EQ(cell.y() - first.y(), (i % perColumn) * first.height()) << "cell " << i;
        }
        const bool fits = (28 + perColumn - 1) / perColumn * first.width() <= list.viewport()->width();
        EXPECT_EQ(list.horizontalScrollBar()->isVisible(), !fits);
    }
    box.Stop();
    RegisterLibrarianBar({});
}
