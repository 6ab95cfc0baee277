#include <gtest/gtest.h>

#include "AppTestSupport.h"

#include <QApplication>
#include <QMenu>

using apptest::AppSandbox;

namespace {

// The files File > Open Recent lists, as the menu shows them when it opens.
QStringList OpenRecentEntries(CMainFrame& frame) {
    QStringList paths;
    if (QMenu* menu = apptest::MenuHolding(frame, 33900))
        for (QAction* a : menu->actions())
            if (a->isEnabled()) paths << a->statusTip();
    return paths;
}

}  // namespace

// A library opened from a folder under the librarian location stays out of File > Open Recent;
// one opened from anywhere else is listed, as a cursor under the location is.
TEST(OpenRecent, LibrariesUnderTheLibrarianLocationAreNotListed) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    g_settings.LibrarianLocation = apptest::Q(box.dir / "Librarian");
    struct Case {
        std::string file;
        bool listed;
    };
    const Case cases[] = {
        {"Librarian/Sets/kept.cul", false},
        {"Elsewhere/mine.cul", true},
        {"Librarian/Sets/arrow.cur", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = c.file.ends_with(".cur") ? box.CursorFile(c.file) : box.File(c.file);
        apptest::AnswerSaveDialog(path);  // typed into the open dialog's name box
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57601));  // File > Open...
        QApplication::processEvents();
        ASSERT_EQ(box.OpenCount(), 1);
        EXPECT_EQ(OpenRecentEntries(box.Frame()).contains(path), c.listed);
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
    }
}
